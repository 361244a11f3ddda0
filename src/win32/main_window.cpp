#include "win32/main_window.h"

#include "app/session_macros.h"

#include <algorithm>
#include <array>
#include <cwchar>

#include "app/frame_commands.h"
#include "config/session_profile.h"
#include "display/palette.h"
#include "win32/dpi.h"
#include "win32/main_window_parts.h"
#include "win32/win32_text.h"

namespace pelko::win32 {

using namespace main_window;

namespace {

// Blocks the other subsystems fill (keyboard table, clipboard, transfer, macro and trace
// buffers); made here, at their final sizes, so that a session's memory is claimed up front.
constexpr std::array<std::size_t, 13> kStartupBlocks = {
    3001, 32760, 32760, 1000, 90000, 90000, 90000, 90000, 15000, 27336, 32767, 65536, 65536};

bool toggled(int virtual_key) { return (GetKeyState(virtual_key) & 1) != 0; }

keyboard::KeyboardState keyboard_state() {
  return {key_down(VK_SHIFT), key_down(VK_CONTROL), key_down(VK_MENU), toggled(VK_CAPITAL),
          toggled(VK_NUMLOCK)};
}

// The character messages come in UTF-16; the screen's code page tables work in Windows-1252.
std::optional<std::uint8_t> windows_1252(wchar_t c) {
  char out = 0;
  BOOL lost = FALSE;
  if (WideCharToMultiByte(1252, 0, &c, 1, &out, 1, nullptr, &lost) != 1 || lost) {
    return std::nullopt;
  }
  return static_cast<std::uint8_t>(out);
}

struct ClassSpec {
  const wchar_t* name;
  WNDPROC procedure;
  UINT style;
  HBRUSH background;
};

}  // namespace

std::wstring register_window_classes(HINSTANCE instance) {
  const std::wstring main_class = L"PelkoMain-" + std::to_wstring(GetTickCount());
  const HBRUSH face = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  // The editors, tool tips, keypad and debug window come with their own subsystems; their
  // classes exist from the start so that every window of the program has its class at hand.
  const std::array<ClassSpec, 11> classes = {{
      {main_class.c_str(), MainWindow::procedure, 0, nullptr},
      {kToolClass, ChildWindow::procedure, 0, face},
      {kTerminalClass, ChildWindow::procedure, CS_DBLCLKS, nullptr},
      {kStatusClass, ChildWindow::procedure, CS_DBLCLKS, nullptr},
      {L"PelkoToolScroll", DefWindowProcW, 0, face},
      {L"PelkoToolSelect", DefWindowProcW, 0, face},
      {L"PelkoPadScroll", DefWindowProcW, 0, face},
      {L"PelkoPadSelect", DefWindowProcW, 0, face},
      {kButtonHelpClass, ButtonPanel::tip_procedure, 0, nullptr},
      {kKeypadClass, KeypadWindow::procedure, 0, face},
      {kDebugWindowClass, DebugWindow::procedure, 0, face},
  }};
  for (const auto& window_class : classes) {
    WNDCLASSW wc{};
    wc.style = window_class.style;
    wc.lpfnWndProc = window_class.procedure;
    wc.cbWndExtra = kWindowExtraBytes;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, L"pelko00");
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = window_class.background;
    wc.lpszClassName = window_class.name;
    if (RegisterClassW(&wc) == 0) return {};
  }
  return main_class;
}

MainWindow::MainWindow(HINSTANCE instance, app::CommandLine command_line)
    : instance_(instance), command_line_(std::move(command_line)) {}

MainWindow::~MainWindow() {
  for (HFONT f : {interface_font_, interface_bold_font_, interface_large_font_}) {
    if (f != nullptr) DeleteObject(f);
  }
}

LRESULT CALLBACK MainWindow::procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
    auto* self = static_cast<MainWindow*>(create->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return self != nullptr ? self->handle(msg, wp, lp) : DefWindowProcW(hwnd, msg, wp, lp);
}

bool MainWindow::use_alt_for_menu() const {
  return frame_ != nullptr && frame_->profile().use_alt_for_menu != 0;
}
bool MainWindow::menu_bar_shown() const { return GetMenu(hwnd_) != nullptr; }
bool MainWindow::alt_key_opens_menu_too(bool right_alt) const {
  return frame_ != nullptr && app::alt_key_opens_menu_too(frame_->keyboard_table(), right_alt);
}

LRESULT MainWindow::handle(UINT msg, WPARAM wp, LPARAM lp) {
  if (socket_ != nullptr && frame_ != nullptr &&
      socket_->handle_message(msg, wp, lp, frame_->session().connection)) {
    return 0;
  }
  if (handle_key(msg, wp, lp)) return 0;
  switch (msg) {
    case WM_CREATE:
      return on_create();
    case WM_MOVE:
      if (first_paint_done_ && !IsIconic(hwnd_) && !IsZoomed(hwnd_)) {
        RECT r;
        GetWindowRect(hwnd_, &r);
        frame_->profile().window_left = static_cast<std::int16_t>(r.left);
        frame_->profile().window_top = static_cast<std::int16_t>(r.top);
      }
      return 0;
    case WM_SIZE:
      if (wp == SIZE_RESTORED || wp == SIZE_MAXIMIZED) layout();
      return 0;
    case WM_DPICHANGED:
      // Moved to a monitor of another dpi: take the place the system proposes, then lay out for
      // the new dpi (bars and border; the cell is chosen again for the new size).
      if (const auto* suggested = reinterpret_cast<const RECT*>(lp); suggested != nullptr) {
        SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      }
      layout();
      return 0;
    case WM_SETFOCUS:
      has_focus_ = true;  // the window is shown, and may be focused, before it is initialised
      cursor_blink_shown_ = true;
      if (running()) {
        frame_->keyboard().activated();
        ui_.redraw_status();
        ui_.redraw_cursor();
        if (frame_->profile().move_cursor_on_activate == 0) ignore_next_click_ = true;
      }
      return 0;
    case WM_KILLFOCUS:
      has_focus_ = false;
      if (running()) {
        stop_locator();
        // The tool bar and the keypad take their tool tips down.
        button_windows_.tell_bars(app::kDropToolTips);
        ui_.redraw_cursor();
        frame_->save_if_changed();
      }
      return 0;
    case WM_MOUSEWHEEL:
      run_wheel(GET_WHEEL_DELTA_WPARAM(wp));
      return 0;
    case WM_HELP:
      on_help(*reinterpret_cast<const HELPINFO*>(lp));
      return TRUE;
    case WM_COMMAND:
      on_command(LOWORD(wp));
      return 0;
    case WM_SYSCOMMAND:
      // The two bar items are ours; everything else, and then these too, is the system's.
      if (const auto key = app::system_menu_key(static_cast<unsigned>(wp)); key && running()) {
        frame_->session().keys.dispatch(*key, true);
      }
      return DefWindowProcW(hwnd_, msg, wp, lp);
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
      ignore_next_click_ = false;
      return DefWindowProcW(hwnd_, msg, wp, lp);
    case WM_PAINT:
      on_paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_CLOSE:
      on_close();
      return 0;
    case WM_DESTROY:
    case WM_ENDSESSION:
      end_session();
      return 0;
    case WM_SYSCOLORCHANGE:
    case WM_QUERYNEWPALETTE:
    case WM_PALETTEISCHANGING:
    case WM_PALETTECHANGED:
      InvalidateRect(hwnd_, nullptr, msg == WM_SYSCOLORCHANGE);
      return msg == WM_QUERYNEWPALETTE ? TRUE : 0;
    case WM_TIMER:
      on_timer(wp);
      return 0;
    case kFrameWorkMessage:
      if (running()) frame_->run_posted_work();
      return 0;
    case WM_USER:
      if (wp == app::kSessionListChanged) {
        enumerate_sessions();
        menu_bar_.update_session_items(slots_, own_index_, reinterpret_cast<HWND>(lp));
        return 0;
      }
      if (wp == app::kCloseWithoutQuestions) {
        end_session();
        return 0;
      }
      if (wp == kFreeRetiredKeypads) {
        button_windows_.free_retired();
        return 0;
      }
      return 0;
    default:
      return DefWindowProcW(hwnd_, msg, wp, lp);
  }
}

LRESULT MainWindow::on_create() {
  for (std::size_t size : kStartupBlocks) allocations_.emplace_back(size, std::uint8_t{0});
  SetWindowLongW(hwnd_, kLongTag, as_long(app::kSessionTag));
  SetWindowLongW(hwnd_, kLongIndex, as_long(app::kNoSessionIndex));
  toolbar_height_ = 28;

  std::array<wchar_t, MAX_PATH> module{};
  GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
  std::wstring directory(module.data());
  directory = directory.substr(0, directory.rfind(L'\\'));
  SetCurrentDirectoryW(directory.c_str());
  program_directory_ = narrow(directory);
  ini_ = std::make_unique<PrivateProfileStore>(locate_ini_file());

  ui_.attach(hwnd_, nullptr, nullptr);
  clipboard_.attach(hwnd_);
  socket_ = std::make_unique<WinsockSocket>(hwnd_);
  file_chooser_.attach(hwnd_);
  macro_desktop_.attach(instance_, hwnd_, [this](int index) {
    enumerate_sessions();
    activate_session(index);
  });
  printers_ = std::make_unique<Win32Printers>(hwnd_, instance_);
  frame_ = std::make_unique<app::SessionFrame>(
      app::FramePlatform{ui_, clock_, *socket_, *ini_, *this, std::filesystem::path(directory),
                         &file_chooser_, printers_.get(), &tls_, &macro_desktop_},
      command_line_);
  ui_.set_sound_settings(&frame_->settings());
  transfer_dialogs_ = std::make_unique<TransferDialogs>(instance_, *frame_);
  transfer_dialogs_->set_owner(hwnd_);
  app::Subsystems subsystems;
  subsystems.transfers = transfer_dialogs_.get();
  subsystems.keypad = &button_windows_;
  frame_->set_subsystems(subsystems);

  const app::StartupResult result = frame_->start();
  switch (result.kind) {
    case app::StartupResult::Kind::Fatal:
      return -1;  // the window goes, and with it the process
    case app::StartupResult::Kind::Quit:
      PostQuitMessage(result.exit_code);
      return 0;
    case app::StartupResult::Kind::Running:
      break;
  }
  own_index_ = result.session_index;
  debug_window_.attach(instance_, frame_.get(), frame_->letter());
  dialogs_ = std::make_unique<Win32ConfigurationDialogs>(instance_, hwnd_, interface_font_, *frame_,
                                                         *ini_, ui_, program_directory_);
  app::Subsystems dialogs;
  dialogs.dialogs = dialogs_.get();
  frame_->set_subsystems(dialogs);
  SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
  initialised_ = true;
  return 0;
}

// --- start-up steps

void MainWindow::create_interface_fonts() {
  const int dpi = window_dpi(hwnd_);
  const auto make = [dpi](int height, int weight, const wchar_t* face) {
    return CreateFontW(-display::for_dpi(height, dpi), 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, face);
  };
  interface_font_ = make(8, FW_NORMAL, L"MS Sans Serif");
  interface_bold_font_ = make(8, 700, L"MS Sans Serif");
  interface_large_font_ = make(14, FW_NORMAL, L"Arial");
}

void MainWindow::add_program_fonts() {
  // Installations without the font files still run, in the system's fixed font.
  program_fonts_.add(widen(program_directory_), frame_->settings().font_already_loaded != 0);
}

void MainWindow::create_child_windows() {
  tool_.create(kToolClass, hwnd_, instance_, *this);
  tool_.attach_panel(*frame_, hwnd_, interface_font_);
  button_windows_.attach(instance_, *frame_, hwnd_, tool_.handle(), interface_font_);
  terminal_.create(kTerminalClass, hwnd_, instance_, *this);
  status_.create(kStatusClass, hwnd_, instance_, *this);
  ui_.attach(hwnd_, terminal_.handle(), status_.handle(), this);
}

void MainWindow::start_frame_timer() { SetTimer(hwnd_, kFrameTimer, app::kFrameTimerMs, nullptr); }

void MainWindow::allocate_copy_buffers(int count, std::size_t bytes) {
  copy_buffers_.assign(static_cast<std::size_t>(count), std::vector<std::uint8_t>(bytes, 0));
}

void MainWindow::hide_toolbar() {
  toolbar_height_ = 0;
  layout();
}

void MainWindow::set_class_icon(int icon_number) {
  std::array<wchar_t, 16> name{};
  std::swprintf(name.data(), name.size(), L"pelko%02d", icon_number);
  HICON icon = LoadIconW(instance_, name.data());
  if (icon != nullptr) SetClassLongPtrW(hwnd_, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
}

void MainWindow::place_window(const config::SessionProfile& p) {
  if (p.window_state == 2) ShowWindow(hwnd_, SW_MAXIMIZE);
  const int width = p.window_width > 0 ? p.window_width : 800;
  const int height = p.window_height > 0 ? p.window_height : 500;
  SetWindowPos(hwnd_, nullptr, p.window_left, p.window_top, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  if (p.window_state == 0) ShowWindow(hwnd_, SW_SHOWNORMAL);
  window_placed_ = true;
  layout();
}

// The palette follows the profile's colours and brightness.
void MainWindow::profile_applied() {
  const config::SessionProfile& p = frame_->profile();
  display::ProfilePalette colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = {p.palette[i].red, p.palette[i].green, p.palette[i].blue};
  }
  painter_.rebuild_palette(display::build_palette(colours, p.brightness));
}

// The session dialog chose a file: the window shows its state, bars, menus and layout at once.
void MainWindow::preview_session() {
  const config::SessionProfile& p = frame_->profile();
  toolbar_height_ = p.tool_bar_hidden != 0 ? 0 : display::kToolbarHeight;
  if (p.menu_bar_hidden != 0) {
    menu_bar_.destroy(hwnd_);
  } else {
    show_menu_bar();
  }
  update_system_menu();
  set_class_icon(p.window_icon & 0x7F);
  // A maximised window shown for a normal one becomes normal first.
  if (p.window_state == 0 && IsZoomed(hwnd_)) ShowWindow(hwnd_, SW_SHOWNORMAL);
  place_window(p);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void MainWindow::show_title(std::string_view title) {
  const std::wstring wide = widen(title);
  std::array<wchar_t, 512> current{};
  GetWindowTextW(hwnd_, current.data(), static_cast<int>(current.size()));
  if (wide != current.data()) SetWindowTextW(hwnd_, wide.c_str());
}

// The cell the window was last laid out with (the fallback cell before the first layout).
display::CellSize MainWindow::cell() const {
  return terminal_fonts_.cell().width > 0 ? terminal_fonts_.cell() : display::kFallbackCell;
}

void MainWindow::start_first_record_timer(int ms) {
  SetTimer(hwnd_, kStartupTimer, static_cast<UINT>(ms), nullptr);
}
void MainWindow::kill_first_record_timer() { KillTimer(hwnd_, kStartupTimer); }

void MainWindow::set_session_identity(std::uint32_t first, std::uint32_t second) {
  SetWindowLongW(hwnd_, kLongIdentityFirst, as_long(first));
  SetWindowLongW(hwnd_, kLongIdentitySecond, as_long(second));
}

// --- keys

bool MainWindow::handle_key(UINT msg, WPARAM wp, LPARAM lp) {
  if (!running()) return false;
  keyboard::KeyboardInput& keyboard = frame_->keyboard();
  // The message loop hands the keyboard every system key it wants as a plain one; a system key
  // that arrives as such is the menu's: with USEALTFORMENU, or the copy of an Alt key that has no
  // function in the keyboard table.
  if (msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP || msg == WM_SYSCHAR) {
    if (msg == WM_SYSKEYDOWN && wp == VK_MENU) alt_held_another_key_ = false;
    // An Alt that was held for another key was the terminal's (Alt+1 is PA1): its release must
    // not open the menu.
    return msg == WM_SYSKEYUP && wp == VK_MENU && alt_held_another_key_ && !use_alt_for_menu();
  }
  const auto virtual_key = static_cast<std::uint8_t>(wp & 0xFF);
  const auto key_data = static_cast<std::uint32_t>(lp);
  switch (msg) {
    case WM_KEYDOWN:
      if (wp != VK_MENU && key_down(VK_MENU)) alt_held_another_key_ = true;
      keyboard.key_down(virtual_key, key_data, keyboard_state());
      renew_tips_on_shift_change();
      return true;
    case WM_KEYUP:
      keyboard.key_up(virtual_key, key_data, keyboard_state());
      renew_tips_on_shift_change();
      // The system takes the release of any other key as the end of a pending Alt, which then
      // opens no menu when it comes up; it sees the releases only if they are passed on.
      if (wp != VK_MENU) DefWindowProcW(hwnd_, msg, wp, lp);
      return true;
    case WM_CHAR:
      if (const auto c = windows_1252(static_cast<wchar_t>(wp))) keyboard.character(*c);
      return true;
    default:
      return false;
  }
}

// A shown tip names the function of the shift state; a held shift key changes it.
void MainWindow::renew_tips_on_shift_change() {
  const int state = current_shift_state(*frame_);
  if (state == last_shift_state_) return;
  last_shift_state_ = state;
  button_windows_.tell_bars(kRenewTip);
}

bool MainWindow::run_program(std::string_view command_line) {
  const std::string command(command_line);
  return WinExec(command.c_str(), SW_SHOWNORMAL) > 31;
}

void MainWindow::switch_lock_off(keyboard::KeyboardWindow::Lock lock) {
  std::array<BYTE, 256> keys{};
  if (!GetKeyboardState(keys.data())) return;
  keys[lock == keyboard::KeyboardWindow::Lock::Caps ? VK_CAPITAL : VK_NUMLOCK] &=
      static_cast<BYTE>(~1u);
  SetKeyboardState(keys.data());
}

// --- closing and ending

void MainWindow::on_close() {
  if (!running()) {
    DestroyWindow(hwnd_);
    return;
  }
  // A macro statement still runs (its dialog is open): the window closes once it has returned.
  if (frame_->macro_engine().defer_close()) return;
  const auto decision =
      app::decide_close(config::read_shutdown_macro(*ini_), frame_->last_played_macro(),
                        frame_->profile().ask_before_closing != 0, own_index_, ui_);
  switch (decision.kind) {
    case app::CloseDecision::Kind::PlayShutdownMacro:
      // The macro plays instead of closing; the next close request goes on to the question.
      frame_->set_last_played_macro(decision.macro);
      frame_->play_macro(decision.macro);
      return;
    case app::CloseDecision::Kind::Keep:
      return;
    case app::CloseDecision::Kind::Destroy:
      DestroyWindow(hwnd_);
      return;
  }
}

void MainWindow::end_session() {
  if (ended_) return;
  ended_ = true;
  KillTimer(hwnd_, kFrameTimer);
  KillTimer(hwnd_, kStartupTimer);
  // The keypad puts its place into the profile as it goes, before the session file is saved.
  button_windows_.close();
  debug_window_.close();
  if (frame_ != nullptr) frame_->end();
  terminal_fonts_.destroy();
  program_fonts_.remove();
  copy_buffers_.clear();
  allocations_.clear();
  // Leave the session list before telling the others, so that their enumeration skips us.
  SetWindowLongW(hwnd_, kLongTag, 0);
  // The help viewer is shared by the sessions: the last one to go closes it.
  if (notify_sessions_with(reinterpret_cast<LPARAM>(hwnd_)) == 0 && help_opened_) {
    WinHelpW(hwnd_, kHelpFile, HELP_QUIT, 0);
  }
  PostQuitMessage(0);
}

}  // namespace pelko::win32
