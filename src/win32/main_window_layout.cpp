// The main window's layout: the cell that fits the window (or the window that fits the cell),
// the places of the tool bar, terminal and status line, the font steps, and the two bars.
#include <algorithm>

#include "app/menus.h"
#include "config/session_profile.h"
#include "win32/dpi.h"
#include "win32/main_window.h"
#include "win32/main_window_parts.h"
#include "win32/win32_text.h"

namespace pelko::win32 {

using namespace main_window;

// Chooses the cell for the window (the largest of the profile face that fits, or the window
// follows the font) and places the children; the terminal fonts are made again when the cell
// changes.
display::FontSizeList MainWindow::font_sizes() {
  display::FontSizeList sizes;
  if (HDC dc = GetDC(hwnd_); dc != nullptr) {
    enumerate_font_sizes(dc, widen(config::text_of(frame_->profile().font_name)), sizes);
    ReleaseDC(hwnd_, dc);
  }
  return sizes;
}

void MainWindow::layout(std::optional<display::CellSize> keep_cell) {
  // The size message of the window's own resize below comes back here: the cell is chosen
  // already, and choosing again would trade a cell whose window does not fit the screen (a
  // step to a large cell) for another, under the fonts this call is making.
  if (frame_ == nullptr || sizing_to_cell_) return;
  config::SessionProfile& p = frame_->profile();
  const std::wstring face = widen(config::text_of(p.font_name));
  const display::FontSizeList sizes = font_sizes();
  RECT outer;
  GetWindowRect(hwnd_, &outer);
  display::LayoutRequest request;
  request.state = IsIconic(hwnd_) ? -1 : (IsZoomed(hwnd_) ? 2 : 0);
  if (keep_cell && request.state >= 0) request.state = static_cast<int>(display::WindowState::KeepCell);
  request.window = rect_of(outer);
  request.columns = frame_->session().screen.ps.geometry.columns;
  request.rows = frame_->session().screen.ps.geometry.rows;
  request.border = std::max<int>(0, p.border_size);
  request.toolbar_hidden = toolbar_height_ == 0;
  request.menu_hidden = GetMenu(hwnd_) == nullptr;
  request.size_window_to_font = p.size_window_to_font != 0;
  request.screen = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  const int dpi = window_dpi(hwnd_);
  request.dpi = dpi;
  request.current_cell = keep_cell ? *keep_cell : terminal_fonts_.cell();
  request.test_ruler_fix = frame_->settings().test_ruler_fix != 0 && p.ruler != 0;
  const std::string forced = ini_ != nullptr ? config::read_force_font_size(*ini_) : std::string{};
  request.force_font_size = forced;
  request.frame.width = 2 * system_metric_for_dpi(SM_CXFRAME, dpi);
  request.frame.height_without_menu =
      system_metric_for_dpi(SM_CYCAPTION, dpi) + 2 * system_metric_for_dpi(SM_CYFRAME, dpi);
  request.frame.height =
      request.frame.height_without_menu + system_metric_for_dpi(SM_CYMENU, dpi);
  const auto l = display::lay_out(request, sizes.sizes());
  if (!l) return;
  layout_ = *l;
  const display::CellSize current = terminal_fonts_.cell();
  if (current.width != l->cell.width || current.height != l->cell.height ||
      l->fallback_face != fallback_face_ || face != font_face_) {
    fallback_face_ = l->fallback_face;
    font_face_ = face;
    terminal_fonts_.create(l->fallback_face ? widen(display::kFallbackFace) : face, l->cell);
  }
  // Before the window has its place from the profile, its size is the creation's and not one to
  // keep.
  if (window_placed_) {
    p.window_state = static_cast<std::uint16_t>(l->stored_state);
    if (l->store_size) {
      p.window_width = static_cast<std::int16_t>(l->window.width());
      p.window_height = static_cast<std::int16_t>(l->window.height());
    }
  }
  if (l->resized) {
    sizing_to_cell_ = true;
    SetWindowPos(hwnd_, nullptr, l->window.left, l->window.top, l->window.width(),
                 l->window.height(), SWP_NOZORDER | SWP_NOACTIVATE);
    sizing_to_cell_ = false;
  }
  const auto place = [](HWND child, const display::Rect& r) {
    if (child != nullptr) MoveWindow(child, r.left, r.top, r.width(), r.height(), TRUE);
  };
  if (tool_.handle() != nullptr) {
    place(tool_.handle(), l->toolbar);
    ShowWindow(tool_.handle(), toolbar_height_ > 0 ? SW_SHOW : SW_HIDE);
  }
  place(terminal_.handle(), l->terminal);
  place(status_.handle(), l->status);
  InvalidateRect(hwnd_, nullptr, FALSE);
  ui_.invalidate_screen();
  if (status_.handle() != nullptr) InvalidateRect(status_.handle(), nullptr, FALSE);
}

void MainWindow::step_font(display::FontStep step) {
  const display::FontSizeList sizes = font_sizes();
  const auto next = display::step_font(sizes.sizes(), terminal_fonts_.cell(), step);
  if (!next) return;
  if (IsIconic(hwnd_) || IsZoomed(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
  layout(*next);
}

void MainWindow::toggle_tool_bar() {
  config::SessionProfile& p = frame_->profile();
  p.tool_bar_hidden = p.tool_bar_hidden != 0 ? 0 : 1;
  toolbar_height_ = p.tool_bar_hidden != 0 ? 0 : display::kToolbarHeight;
  update_system_menu();
  layout();
}

void MainWindow::toggle_menu_bar() {
  config::SessionProfile& p = frame_->profile();
  p.menu_bar_hidden = p.menu_bar_hidden != 0 ? 0 : 1;
  if (p.menu_bar_hidden != 0) {
    menu_bar_.destroy(hwnd_);
  } else {
    show_menu_bar();
  }
  update_system_menu();
  layout();
}

void MainWindow::update_system_menu() {
  MenuBar::update_system_menu(hwnd_, frame_->profile().tool_bar_hidden != 0,
                              frame_->profile().menu_bar_hidden != 0);
}

void MainWindow::build_menus() {
  // Items of subsystems this session does not have yet are greyed with their reason.
  const app::SessionFrame& frame = *frame_;
  menu_bar_.build(hwnd_,
                  app::build_menu_bar(frame.keyboard_table(),
                                      [&frame](app::Subsystem s) { return frame.has(s); }),
                  frame_->session().trace.on());
}

void MainWindow::show_menu_bar() {
  build_menus();
  enumerate_sessions();
  menu_bar_.update_session_items(slots_, own_index_);
}

// The accelerator texts follow the keyboard table, so a changed table rebuilds a shown bar.
void MainWindow::refresh_menu() {
  if (menu_bar_.shown()) show_menu_bar();
}

}  // namespace pelko::win32
