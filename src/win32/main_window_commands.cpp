// The main window's commands: menu items, the Oper functions whose work is the window's, help,
// the mouse wheel and the locator animation.
#include <algorithm>

#include "app/menus.h"
#include "config/session_profile.h"
#include "display/snapshot.h"
#include "win32/main_window.h"
#include "win32/main_window_parts.h"
#include "win32/win32_text.h"

namespace pelko::win32 {

using namespace main_window;

// The tests run in order and the first lookup that gives a value takes the code; a code that
// matches none of them does nothing. There is no running() check here, and from the font face test
// on the frame is dereferenced, so the frame must exist before this is called.
void MainWindow::run_window_function(std::uint8_t oper_code) {
  if (const auto command = app::session_command_for(oper_code)) {
    run_session_command(*command);
  } else if (const auto step = app::font_step_for_oper(oper_code)) {
    step_font(*step);
  } else if (const auto face =
                 app::switched_font_family(config::text_of(frame_->profile().font_name), oper_code)) {
    config::set_text(frame_->profile().font_name, *face);
    // Passing the current cell makes layout() keep it instead of choosing one; the fonts are still
    // made again, because the face now differs from font_face_.
    layout(terminal_fonts_.cell());
  } else if (const auto line = app::new_session_command_line(
                 oper_code, config::text_of(frame_->profile().session_file))) {
    start_new_session(*line);
  } else if (oper_code == keyboard::code_of(keyboard::Oper::HelpContents)) {
    open_help(HELP_FINDER, 0);
  } else if (oper_code == keyboard::code_of(keyboard::Oper::HelpSearch)) {
    // Static because only its address travels on, as an integer, through open_help() to WinHelp.
    static const wchar_t kNoKeyword[] = L"";
    open_help(HELP_PARTIALKEY, reinterpret_cast<ULONG_PTR>(kNoKeyword));
  } else if (oper_code == keyboard::code_of(keyboard::Oper::ToolBarOnOff)) {
    toggle_tool_bar();
  } else if (oper_code == keyboard::code_of(keyboard::Oper::MenuBarOnOff)) {
    toggle_menu_bar();
  }
}

// Until the macro language exists the window carries out the one statement form the wheel's
// settings hold by default, Key("name"); other statements wait for the macro engine.
void MainWindow::run_wheel(int delta) {
  if (!running()) return;
  frame_->wheel(delta);
}

void MainWindow::on_command(unsigned id) {
  if (!running()) return;
  keyboard::KeyDispatcher& keys = frame_->session().keys;
  if (id > app::kLastMenuCommand) {
    if (const auto key = app::context_menu_key(id)) keys.dispatch(*key, true);
    return;
  }
  const app::MenuCommand command = app::menu_command(static_cast<std::uint16_t>(id));
  switch (command.kind) {
    case app::MenuCommandKind::KeyFunction:
      if (command.options_page != 0) frame_->set_options_page(command.options_page);
      keys.dispatch(command.key, true);
      break;
    case app::MenuCommandKind::ActivateSession:
      enumerate_sessions();
      activate_session(command.session_index);
      break;
    case app::MenuCommandKind::Trace:
      // The mark changes before the message box shows, and then follows the outcome.
      menu_bar_.set_trace_checked(!frame_->session().trace.on());
      menu_bar_.set_trace_checked(frame_->toggle_trace());
      break;
    case app::MenuCommandKind::DumpBuffers:
      frame_->dump_buffers();
      break;
    case app::MenuCommandKind::About:
      MenuBar::show_about(hwnd_, instance_);
      break;
    case app::MenuCommandKind::SaveDebugScreen:
      frame_->save_debug_screen();
      break;
    case app::MenuCommandKind::LoadDebugScreen:
      frame_->load_debug_screen();
      break;
    case app::MenuCommandKind::MakeAsmStatements:
      frame_->write_assembler_dump();
      break;
    case app::MenuCommandKind::None:
      break;
  }
}

// In the system's text editor, in a normal window; the file name is quoted, so that a folder
// with blanks (or anything else in it) stays one argument.
void MainWindow::show_text_file(const std::filesystem::path& path) {
  std::wstring command = L"notepad.exe \"" + path.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return;
  }
  ui_.message_box("Could not start notepad.exe: " + system_error_text(GetLastError()),
                  "Pelko Error", platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
}

void MainWindow::on_help(const HELPINFO& help) {
  // For a menu item iCtrlId holds the item's id, so the type is tested as well as the number.
  if (help.iContextType == HELPINFO_WINDOW && help.iCtrlId == kMessageBoxHelpButton) {
    open_help(HELP_CONTEXT, help_context_);
  }
}

void MainWindow::open_help(UINT command, ULONG_PTR data) {
  if (GetFileAttributesW((widen(program_directory_) + L"\\" + kHelpFile).c_str()) ==
      INVALID_FILE_ATTRIBUTES) {
    ui_.message_box("File \"PELKO.HLP\" was not found.\nYou may need to re-install Pelko.",
                    "Pelko - file not found", platform::MessageIcon::Exclamation,
                    platform::MessageButtons::Ok);
    return;
  }
  // The call stands left of the || so that it runs each time; the other way round, one success
  // would keep help from opening again. Once true, the flag stays true.
  help_opened_ = WinHelpW(hwnd_, kHelpFile, command, data) != FALSE || help_opened_;
}

void MainWindow::locate_cursor() {
  if (!running() || terminal_.handle() == nullptr) return;
  // A running animation has to take back its inverted rectangles before start() begins a new one.
  stop_locator();
  const display::CellSize cell = terminal_fonts_.cell();
  const display::DisplaySnapshot snapshot = display::take_snapshot(frame_->session().screen);
  // At least 1, since the column count divides below.
  const int columns = std::max(1, snapshot.columns());
  // With 80 columns, an 8 by 16 cell and the cursor at 165, the column is 5 and the row 2, so x is
  // 40 and y is 32.
  const int x = (snapshot.cursor % columns) * cell.width;
  const int y = (snapshot.cursor / columns) * cell.height;
  const auto style = frame_->profile().locate_cursor != 0 ? display::LocatorStyle::Explode
                                                       : display::LocatorStyle::Blink;
  invert_on_terminal(locator_.start(style, {x, y, x + cell.width, y + cell.height}).invert);
  locator_timer_ = SetTimer(hwnd_, kLocatorTimer, kLocatorMs, nullptr) != 0;
}

void MainWindow::locator_tick() {
  const display::Locator::Step step = locator_.tick();
  // Inverted before the stop test, so the last step's rectangles are drawn too.
  invert_on_terminal(step.invert);
  if (step.stop_timer || !locator_.running()) {
    KillTimer(hwnd_, kLocatorTimer);
    locator_timer_ = false;
  }
}

void MainWindow::stop_locator() {
  if (locator_timer_) {
    KillTimer(hwnd_, kLocatorTimer);
    locator_timer_ = false;
  }
  // Tested apart from the timer, because the locator can be running when SetTimer failed and
  // locator_timer_ is false.
  if (locator_.running()) invert_on_terminal(locator_.stop().invert);
}

// Inverting the same pixels twice restores them, so this one method both draws and removes the
// locator's marks.
void MainWindow::invert_on_terminal(const std::vector<display::Rect>& rects) {
  if (rects.empty() || terminal_.handle() == nullptr) return;
  HDC dc = GetDC(terminal_.handle());
  if (dc == nullptr) return;
  for (const display::Rect& r : rects) {
    const RECT rect{r.left, r.top, r.right, r.bottom};
    // The right and bottom edges are left out: a cell from 40 to 48 flips pixels 40 to 47.
    InvertRect(dc, &rect);
  }
  ReleaseDC(terminal_.handle(), dc);
}

}  // namespace pelko::win32
