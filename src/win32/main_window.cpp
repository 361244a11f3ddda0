#include "win32/main_window.h"

#include <algorithm>
#include <array>
#include <cwchar>

#include "app/menus.h"
#include "config/profile_apply.h"
#include "config/session_profile.h"
#include "display/cursor.h"
#include "display/font_layout.h"
#include "display/palette.h"
#include "display/snapshot.h"
#include "display/text_pass.h"
#include "intl/country_tables.h"
#include "screen/status.h"
#include "win32/win32_text.h"

namespace pelko::win32 {
namespace {

constexpr wchar_t kInitialTitle[] = L"Pelko 3270 Terminal Emulator";
// Long offsets of the main window's extra bytes.
constexpr int kLongTag = 0;
constexpr int kLongIndex = 4;
constexpr int kLongIdentityFirst = 8;
constexpr int kLongIdentitySecond = 12;
constexpr int kWindowExtraBytes = 16;
constexpr UINT_PTR kFrameTimer = app::kFrameTimerId;
constexpr UINT_PTR kStartupTimer = app::kStartupActionsTimerId;
constexpr UINT_PTR kLocatorTimer = 3;
constexpr UINT_PTR kMacroTimer = 4;
constexpr UINT kLocatorMs = 100;
constexpr wchar_t kHelpFile[] = L"PELKO.HLP";
// The Help button of a message box.
constexpr int kMessageBoxHelpButton = 9;

// Blocks the other subsystems fill (keyboard table, clipboard, transfer, macro and trace
// buffers); made here, at their final sizes, so that a session's memory is claimed up front.
constexpr std::array<std::size_t, 13> kStartupBlocks = {
    3001, 32760, 32760, 1000, 90000, 90000, 90000, 90000, 15000, 27336, 32767, 65536, 65536};

// Every process's sessions must take different letters: the choice and the claim of a letter
// happen under this mutex, so no two starting sessions see the same free slot.
constexpr wchar_t kLetterMutex[] = L"Local\\PelkoSessionLetters";


LONG as_long(std::uint32_t value) { return static_cast<LONG>(value); }
std::uint32_t long_at(HWND hwnd, int offset) {
  return static_cast<std::uint32_t>(GetWindowLongW(hwnd, offset));
}

app::SessionLongs longs_of(HWND hwnd) {
  return {long_at(hwnd, kLongTag), long_at(hwnd, kLongIndex), long_at(hwnd, kLongIdentityFirst),
          long_at(hwnd, kLongIdentitySecond)};
}

BOOL CALLBACK collect_top_level(HWND hwnd, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
  return TRUE;
}

std::tm local_now() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_s(&t, &now);
  return t;
}

display::CursorStyle cursor_style(std::uint8_t shape, std::uint8_t size, std::uint8_t blink) {
  return {shape != 0 ? display::CursorShape::Vertical : display::CursorShape::Horizontal, size,
          blink};
}

display::Rect rect_of(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

bool key_down(int virtual_key) { return (GetKeyState(virtual_key) & 0x8000) != 0; }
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
  // The editors, tool tips, keypad and debug window come with their own issues; their classes
  // exist from the start so that every window of the program has its class at hand.
  const std::array<ClassSpec, 11> classes = {{
      {main_class.c_str(), MainWindow::procedure, 0, nullptr},
      {kToolClass, ChildWindow::procedure, 0, face},
      {kTerminalClass, ChildWindow::procedure, CS_DBLCLKS, nullptr},
      {kStatusClass, ChildWindow::procedure, CS_DBLCLKS, nullptr},
      {L"PelkoToolScroll", DefWindowProcW, 0, face},
      {L"PelkoToolSelect", DefWindowProcW, 0, face},
      {L"PelkoPadScroll", DefWindowProcW, 0, face},
      {L"PelkoPadSelect", DefWindowProcW, 0, face},
      {L"PelkoButtonHelp", DefWindowProcW, 0, nullptr},
      {L"PelkoKeyPad", DefWindowProcW, 0, face},
      {L"PelkoDebugWindow", DefWindowProcW, 0, face},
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
    : instance_(instance),
      command_line_(std::move(command_line)),
      ini_(std::make_unique<PrivateProfileStore>(std::string(config::kIniFileName))),
      file_(ui_, *ini_, *this) {}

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

bool MainWindow::use_alt_for_menu() const { return file_.profile.use_alt_for_menu != 0; }
bool MainWindow::menu_bar_shown() const { return GetMenu(hwnd_) != nullptr; }

LRESULT MainWindow::handle(UINT msg, WPARAM wp, LPARAM lp) {
  if (socket_ != nullptr && session_ != nullptr &&
      socket_->handle_message(msg, wp, lp, session_->connection)) {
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
        file_.profile.window_left = static_cast<std::int16_t>(r.left);
        file_.profile.window_top = static_cast<std::int16_t>(r.top);
      }
      return 0;
    case WM_SIZE:
      if (wp == SIZE_RESTORED || wp == SIZE_MAXIMIZED) layout();
      return 0;
    case WM_SETFOCUS:
      has_focus_ = true;  // the window is shown, and may be focused, before it is initialised
      cursor_blink_shown_ = true;
      if (initialised_) {
        if (keyboard_ != nullptr) keyboard_->activated();
        ui_.redraw_status();
        ui_.redraw_cursor();
        if (file_.profile.move_cursor_on_activate == 0) ignore_next_click_ = true;
      }
      return 0;
    case WM_KILLFOCUS:
      has_focus_ = false;
      if (initialised_) {
        stop_locator();
        // The toolbar (and the keypad, once it exists) takes its tool tip down.
        if (tool_.handle() != nullptr) {
          PostMessageW(tool_.handle(), WM_USER, app::kDropToolTips, 0);
        }
        ui_.redraw_cursor();
        save_profile_if_changed();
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
      if (const auto key = app::system_menu_key(static_cast<unsigned>(wp));
          key && session_ != nullptr) {
        session_->keys.dispatch(*key, true);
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
  file_ = config::SessionFile(ui_, *ini_, *this);

  ui_.attach(hwnd_, nullptr, nullptr);
  socket_ = std::make_unique<WinsockSocket>(hwnd_);
  session_ = std::make_unique<app::Session>(
      app::SessionPlatform{ui_, clock_, *socket_, *this}, std::string{});
  session_->keys.hooks().oper = this;
  session_->typing.set(&translator_);
  keyboard_files_ = std::make_unique<keyboard::KeyboardFiles>(
      std::filesystem::path(directory), keyboard_table_, country_.layout, ui_, file_chooser_,
      *this);
  keyboard_ = std::make_unique<keyboard::KeyboardInput>(session_->screen, session_->keys,
                                                         translator_, keyboard_table_,
                                                         keyboard_macros_, *this);
  variables_ = std::make_unique<app::SessionVariables>(session_->screen);
  status_expander_ = std::make_unique<app::SessionTemplateExpander>(*variables_, local_now);

  const app::StartupResult result =
      app::run_startup({ui_, *ini_, file_, settings_, command_line_}, *this, metrics());
  switch (result.kind) {
    case app::StartupResult::Kind::Fatal:
      return -1;  // the window goes, and with it the process
    case app::StartupResult::Kind::Quit:
      PostQuitMessage(result.exit_code);
      return 0;
    case app::StartupResult::Kind::Running:
      break;
  }
  session_loaded_ = true;
  session_from_command_line_ = result.session_file_from_command_line;
  event_macros_ = result.event_macros;
  own_index_ = result.session_index;
  variables_->session_letter = app::session_letter(own_index_);
  session_->trace = net::Trace(net::trace_file_name(app::session_letter(own_index_)));
  SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
  initialised_ = true;
  keyboard_->set_initialised();
  return 0;
}

// --- start-up steps

bool MainWindow::program_file_exists(std::string_view name) {
  const std::wstring path = widen(program_directory_ + "\\" + std::string(name));
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool MainWindow::load_key_list() {
  key_list_ = keyboard::load_key_list(program_directory_ + "\\key.lst", ui_);
  return key_list_.has_value();
}

void MainWindow::create_interface_fonts() {
  const auto make = [](int height, int weight, const wchar_t* face) {
    return CreateFontW(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, face);
  };
  interface_font_ = make(8, FW_NORMAL, L"MS Sans Serif");
  interface_bold_font_ = make(8, 700, L"MS Sans Serif");
  interface_large_font_ = make(14, FW_NORMAL, L"Arial");
}

void MainWindow::add_program_fonts() {
  // Installations without the font files still run, in the system's fixed font.
  program_fonts_.add(widen(program_directory_), settings_.font_already_loaded != 0);
}

void MainWindow::create_child_windows() {
  tool_.create(kToolClass, hwnd_, instance_, *this);
  terminal_.create(kTerminalClass, hwnd_, instance_, *this);
  status_.create(kStatusClass, hwnd_, instance_, *this);
  ui_.attach(hwnd_, terminal_.handle(), status_.handle(), this);
}

void MainWindow::apply_profile() { apply_to_session(); }

void MainWindow::apply_to_session() {
  const config::SessionProfile& p = file_.profile;
  session_->apply(p, settings_);
  translator_.options.toggle_shift_caps = p.toggle_shift_caps != 0;
  translator_.options.keytronics_keyboard = settings_.key_tronics_keyboard != 0;
  if (keyboard_ != nullptr) {
    keyboard::KeyboardInputOptions& k = keyboard_->options;
    k.auto_keyboard_unlock = p.auto_keyboard_unlock != 0;
    k.type_ahead = p.type_ahead != 0;
    k.keyclick_on_error = p.keyclick_on_error != 0;
    k.keyclick_sound = std::string(config::text_of(p.keyclick_sound));
  }
  variables_->host_name = std::string(config::text_of(p.host_name));
  variables_->session_name = std::string(config::text_of(p.session_name));
  session_->screen.erase_and_set_mode(screen::ScreenMode::Default);
  create_palette();
}

bool MainWindow::load_country_tables() {
  const std::string path = program_directory_ + "\\" + std::string(intl::kCountryFileName);
  if (!app::load_profile_country_tables(file_.profile, path, country_, ui_)) {
    return false;
  }
  session_->screen.code_page = country_.screen;
  keyboard_files_->set_layout(country_.layout);
  return true;
}

void MainWindow::start_frame_timer() { SetTimer(hwnd_, kFrameTimer, app::kFrameTimerMs, nullptr); }

// The toolbar and keypad files come with their bars; a session without its keyboard cannot type.
bool MainWindow::load_keyboard_toolbar_keypad() {
  return keyboard_files_->load_keyboard(keyboard::KeyboardFiles::Mode::Profile) == 1;
}

void MainWindow::create_terminal_fonts() { layout(); }

void MainWindow::build_menus() {
  menu_bar_.build(hwnd_, app::build_menu_bar(keyboard_table_),
                  session_ != nullptr && session_->trace.on());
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

void MainWindow::allocate_copy_buffers(int count, std::size_t bytes) {
  copy_buffers_.assign(static_cast<std::size_t>(count), std::vector<std::uint8_t>(bytes, 0));
}

int MainWindow::take_session_index(int window_state) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kLetterMutex);
  if (mutex != nullptr) WaitForSingleObject(mutex, 10000);
  enumerate_sessions();
  int index = -1;
  for (int i = 0; i < app::kSessionLetters; ++i) {
    if (slots_[static_cast<std::size_t>(i)] == nullptr) {
      index = i;
      break;
    }
  }
  if (index >= 0) {
    slots_[static_cast<std::size_t>(index)] = hwnd_;
    SetWindowLongW(hwnd_, kLongIndex, as_long(app::index_and_state(index, window_state)));
    own_index_ = index;
    variables_->session_letter = app::session_letter(index);
  }
  if (mutex != nullptr) {
    ReleaseMutex(mutex);
    CloseHandle(mutex);
  }
  return index;
}

void MainWindow::notify_sessions() { notify_sessions_with(0); }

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

void MainWindow::create_palette() {
  const config::SessionProfile& p = file_.profile;
  display::ProfilePalette colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = {p.palette[i].red, p.palette[i].green, p.palette[i].blue};
  }
  painter_.rebuild_palette(display::build_palette(colours, p.brightness));
}

int MainWindow::shared_file_count() { return enumerate_sessions(); }

void MainWindow::set_title() { update_title(); }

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

// The keypad window comes with the keypad.
void MainWindow::open_keypad() {}

// --- sessions

std::vector<HWND> MainWindow::session_windows() const {
  std::vector<HWND> out;
  for (HWND h : slots_) {
    if (h != nullptr) out.push_back(h);
  }
  return out;
}

int MainWindow::enumerate_sessions() {
  slots_.fill(nullptr);
  std::vector<HWND> all;
  EnumWindows(collect_top_level, reinterpret_cast<LPARAM>(&all));
  const config::SessionIdentity own{long_at(hwnd_, kLongIdentityFirst),
                                    long_at(hwnd_, kLongIdentitySecond)};
  int shared = 0;
  for (HWND h : all) {
    const app::SessionLongs longs = longs_of(h);
    const auto index = app::session_index_of(longs);
    if (!index) continue;
    slots_[static_cast<std::size_t>(*index)] = h;
    if (h != hwnd_ && app::shares_session_file(longs, own)) ++shared;
  }
  return shared;
}

int MainWindow::notify_sessions_with(LPARAM ending) {
  enumerate_sessions();
  int posted = 0;
  for (HWND h : session_windows()) {
    if (PostMessageW(h, WM_USER, app::kSessionListChanged, ending)) ++posted;
  }
  return posted;
}

void MainWindow::cascade(app::Point origin) {
  enumerate_sessions();
  int moved = 0;
  for (HWND h : session_windows()) {
    if (IsIconic(h) || IsZoomed(h)) ShowWindow(h, SW_RESTORE);
    const app::Point at = app::cascade_position(origin, moved++);
    SetWindowPos(h, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetForegroundWindow(h);
    Sleep(50);
  }
}

void MainWindow::run_session_command(app::SessionCommand command) {
  using C = app::SessionCommand;
  switch (command) {
    case C::Cascade:
      cascade(app::kCascadeOrigin);
      break;
    case C::CascadeFromHere:
      cascade({file_.profile.window_left, file_.profile.window_top});
      break;
    case C::MinimizeAll:
      enumerate_sessions();
      for (HWND h : session_windows()) ShowWindow(h, SW_MINIMIZE);
      break;
    case C::MaximizeAll:
      enumerate_sessions();
      for (HWND h : session_windows()) ShowWindow(h, SW_MAXIMIZE);
      BringWindowToTop(hwnd_);
      break;
    case C::ExitAll:
      enumerate_sessions();
      for (HWND h : session_windows()) PostMessageW(h, WM_USER, app::kCloseWithoutQuestions, 0);
      break;
    case C::Exit:
      PostMessageW(hwnd_, WM_CLOSE, 0, 0);
      break;
    case C::Minimize:
      ShowWindow(hwnd_, SW_MINIMIZE);
      break;
    case C::Maximize:
      ShowWindow(hwnd_, SW_MAXIMIZE);
      break;
    case C::Restore:
      ShowWindow(hwnd_, SW_RESTORE);
      break;
    case C::ShowNormal:
      ShowWindow(hwnd_, SW_SHOWNORMAL);
      break;
  }
}

void MainWindow::run(std::uint8_t oper_code) {
  if (const auto command = app::session_command_for(oper_code)) {
    run_session_command(*command);
  } else if (const auto step = app::font_step_for_oper(oper_code)) {
    step_font(*step);
  } else if (const auto face =
                 app::switched_font_family(config::text_of(file_.profile.font_name), oper_code)) {
    config::set_text(file_.profile.font_name, *face);
    layout(terminal_fonts_.cell());
  } else if (const auto line = app::new_session_command_line(
                 oper_code, config::text_of(file_.profile.session_file))) {
    start_new_session(*line);
  } else if (oper_code == app::kHelpContents) {
    open_help(HELP_FINDER, 0);
  } else if (oper_code == app::kHelpSearch) {
    static const wchar_t kNoKeyword[] = L"";
    open_help(HELP_PARTIALKEY, reinterpret_cast<ULONG_PTR>(kNoKeyword));
  } else if (oper_code == app::kToolBarOnOff) {
    toggle_tool_bar();
  } else if (oper_code == app::kMenuBarOnOff) {
    toggle_menu_bar();
  }
}

void MainWindow::step_font(display::FontStep step) {
  const display::FontSizeList sizes = font_sizes();
  const auto next = display::step_font(sizes.sizes(), terminal_fonts_.cell(), step);
  if (!next) return;
  if (IsIconic(hwnd_) || IsZoomed(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
  layout(*next);
}

// Another process of this program: the new session takes its own letter and, on the same file,
// its window 22 pixels further on. The file is saved first so that it starts from this state.
void MainWindow::start_new_session(const std::string& command_line) {
  if (session_loaded_) file_.save(config::SaveMode::Always, false, metrics());
  std::array<wchar_t, MAX_PATH> module{};
  GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
  std::wstring line = L"\"" + std::wstring(module.data()) + L"\"";
  if (!command_line.empty()) line += L" " + widen(command_line);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const std::wstring directory = widen(program_directory_);
  if (!CreateProcessW(module.data(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      directory.c_str(), &startup, &process)) {
    ui_.message_box("A new session could not be started (error " +
                        std::to_string(GetLastError()) + ").",
                    app::kErrorCaption, platform::MessageIcon::Exclamation,
                    platform::MessageButtons::Ok);
    return;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

void MainWindow::toggle_tool_bar() {
  config::SessionProfile& p = file_.profile;
  p.tool_bar_hidden = p.tool_bar_hidden != 0 ? 0 : 1;
  toolbar_height_ = p.tool_bar_hidden != 0 ? 0 : display::kToolbarHeight;
  update_system_menu();
  layout();
}

void MainWindow::toggle_menu_bar() {
  config::SessionProfile& p = file_.profile;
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
  MenuBar::update_system_menu(hwnd_, file_.profile.tool_bar_hidden != 0,
                              file_.profile.menu_bar_hidden != 0);
}

// Until the macro language exists the window carries out the one statement form the wheel's
// settings hold by default, Key("name"); other statements wait for the macro engine.
void MainWindow::run_wheel(int delta) {
  if (session_ == nullptr || !key_list_) return;
  const auto name = app::key_statement_name(
      app::wheel_statement(delta, settings_.wheel_up, settings_.wheel_down));
  if (!name) return;
  if (const auto key = key_list_->find_function(*name)) session_->keys.dispatch(*key, false);
}

void MainWindow::on_command(unsigned id) {
  if (session_ == nullptr) return;
  if (id > app::kLastMenuCommand) {
    if (const auto key = app::context_menu_key(id)) session_->keys.dispatch(*key, true);
    return;
  }
  const app::MenuCommand command = app::menu_command(static_cast<std::uint16_t>(id));
  switch (command.kind) {
    case app::MenuCommandKind::KeyFunction:
      if (command.options_page != 0) options_page_ = command.options_page;
      session_->keys.dispatch(command.key, true);
      break;
    case app::MenuCommandKind::ActivateSession:
      enumerate_sessions();
      activate_session(command.session_index);
      break;
    case app::MenuCommandKind::Trace:
      toggle_trace();
      break;
    case app::MenuCommandKind::About:
      MenuBar::show_about(hwnd_, instance_);
      break;
    case app::MenuCommandKind::DumpBuffers:
    case app::MenuCommandKind::SaveDebugScreen:
    case app::MenuCommandKind::LoadDebugScreen:
    case app::MenuCommandKind::MakeAsmStatements:
      // The diagnostics come with the debug window.
    case app::MenuCommandKind::None:
      break;
  }
}

void MainWindow::toggle_trace() {
  net::Trace& trace = session_->trace;
  const char letter = app::session_letter(own_index_);
  if (trace.on()) {
    trace.stop();
    menu_bar_.set_trace_checked(false);
    ui_.message_box(app::trace_stopped_text(letter), app::kTraceStoppedCaption,
                    platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
    return;
  }
  menu_bar_.set_trace_checked(true);
  ui_.message_box(app::trace_started_text(letter), app::kTraceStartedCaption,
                  platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
  trace.start();
}

void MainWindow::on_help(const HELPINFO& help) {
  if (help.iContextType == HELPINFO_WINDOW && help.iCtrlId == kMessageBoxHelpButton) {
    open_help(HELP_CONTEXT, help_context_);
  }
}

void MainWindow::open_help(UINT command, ULONG_PTR data) {
  if (!program_file_exists(narrow(kHelpFile))) {
    ui_.message_box("File \"PELKO.HLP\" was not found.\nYou may need to re-install Pelko.",
                    "Pelko - file not found", platform::MessageIcon::Exclamation,
                    platform::MessageButtons::Ok);
    return;
  }
  help_opened_ = WinHelpW(hwnd_, kHelpFile, command, data) != FALSE || help_opened_;
}

void MainWindow::toggle_show_attributes() {
  config::SessionProfile& p = file_.profile;
  p.show_attribute_positions = p.show_attribute_positions != 0 ? 0 : 1;
  ui_.invalidate_screen();
}

void MainWindow::locate_cursor() {
  if (session_ == nullptr || terminal_.handle() == nullptr) return;
  stop_locator();
  const display::CellSize cell = terminal_fonts_.cell();
  const display::DisplaySnapshot snapshot = display::take_snapshot(session_->screen);
  const int columns = std::max(1, snapshot.columns());
  const int x = (snapshot.cursor % columns) * cell.width;
  const int y = (snapshot.cursor / columns) * cell.height;
  const auto style = file_.profile.locate_cursor != 0 ? display::LocatorStyle::Explode
                                                       : display::LocatorStyle::Blink;
  invert_on_terminal(locator_.start(style, {x, y, x + cell.width, y + cell.height}).invert);
  locator_timer_ = SetTimer(hwnd_, kLocatorTimer, kLocatorMs, nullptr) != 0;
}

void MainWindow::locator_tick() {
  const display::Locator::Step step = locator_.tick();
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
  if (locator_.running()) invert_on_terminal(locator_.stop().invert);
}

void MainWindow::invert_on_terminal(const std::vector<display::Rect>& rects) {
  if (rects.empty() || terminal_.handle() == nullptr) return;
  HDC dc = GetDC(terminal_.handle());
  if (dc == nullptr) return;
  for (const display::Rect& r : rects) {
    const RECT rect{r.left, r.top, r.right, r.bottom};
    InvertRect(dc, &rect);
  }
  ReleaseDC(terminal_.handle(), dc);
}

void MainWindow::activate_session(int index) {
  if (index < 0 || index >= app::kSessionLetters) return;
  HWND h = slots_[static_cast<std::size_t>(index)];
  if (h == nullptr) return;
  if (IsIconic(h)) {
    ShowWindow(h, SW_RESTORE);
  } else {
    BringWindowToTop(h);
    SetForegroundWindow(h);
  }
}

void MainWindow::activate_neighbour_session(bool lower) {
  enumerate_sessions();
  if (own_index_ < 0) return;
  for (int step = 1; step < app::kSessionLetters; ++step) {
    const int i = (own_index_ + (lower ? -step : step) + app::kSessionLetters) % app::kSessionLetters;
    if (slots_[static_cast<std::size_t>(i)] != nullptr) {
      activate_session(i);
      return;
    }
  }
}

// --- painting and timers

// Chooses the cell for the window (the largest of the profile face that fits, or the window
// follows the font) and places the children; the terminal fonts are made again when the cell
// changes.
display::FontSizeList MainWindow::font_sizes() {
  display::FontSizeList sizes;
  if (HDC dc = GetDC(hwnd_); dc != nullptr) {
    enumerate_font_sizes(dc, widen(config::text_of(file_.profile.font_name)), sizes);
    ReleaseDC(hwnd_, dc);
  }
  return sizes;
}

void MainWindow::layout(std::optional<display::CellSize> keep_cell) {
  if (session_ == nullptr) return;
  config::SessionProfile& p = file_.profile;
  const std::wstring face = widen(config::text_of(p.font_name));
  const display::FontSizeList sizes = font_sizes();
  RECT outer;
  GetWindowRect(hwnd_, &outer);
  display::LayoutRequest request;
  request.state = IsIconic(hwnd_) ? -1 : (IsZoomed(hwnd_) ? 2 : 0);
  if (keep_cell && request.state >= 0) request.state = static_cast<int>(display::WindowState::KeepCell);
  request.window = rect_of(outer);
  request.columns = session_->screen.ps.geometry.columns;
  request.rows = session_->screen.ps.geometry.rows;
  request.border = std::max<int>(0, p.border_size);
  request.toolbar_hidden = toolbar_height_ == 0;
  request.menu_hidden = GetMenu(hwnd_) == nullptr;
  request.size_window_to_font = p.size_window_to_font != 0;
  request.screen = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  request.current_cell = keep_cell ? *keep_cell : terminal_fonts_.cell();
  request.test_ruler_fix = settings_.test_ruler_fix != 0 && p.ruler != 0;
  const std::string forced = ini_ != nullptr ? config::read_force_font_size(*ini_) : std::string{};
  request.force_font_size = forced;
  request.frame.width = 2 * GetSystemMetrics(SM_CXFRAME);
  request.frame.height_without_menu =
      GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
  request.frame.height = request.frame.height_without_menu + GetSystemMetrics(SM_CYMENU);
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
    SetWindowPos(hwnd_, nullptr, l->window.left, l->window.top, l->window.width(),
                 l->window.height(), SWP_NOZORDER | SWP_NOACTIVATE);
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

void MainWindow::on_paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  RECT client;
  GetClientRect(hwnd_, &client);
  for (HWND child : {tool_.handle(), terminal_.handle(), status_.handle()}) {
    if (child == nullptr || !IsWindowVisible(child)) continue;
    RECT cr;
    GetWindowRect(child, &cr);
    MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&cr), 2);
    ExcludeClipRect(dc, cr.left, cr.top, cr.right, cr.bottom);
  }
  const display::Rgb border =
      session_ != nullptr
          ? display::resolve_colour_byte(
                painter_.palette(), session_->screen.colour_item(display::kColourItemScreenBorder))
                .background
          : display::Rgb{};
  painter_.select_palette(dc);
  HBRUSH brush = CreateSolidBrush(palette_colour(border));
  FillRect(dc, &client,
           brush != nullptr ? brush : static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  if (brush != nullptr) DeleteObject(brush);
  EndPaint(hwnd_, &ps);
  if (initialised_ && !first_paint_done_) {
    first_paint_done_ = true;
    first_paint();
  }
}

void MainWindow::first_paint() {
  const app::FirstPaintAction action =
      app::first_paint_action(command_line_, session_from_command_line_);
  app::connect_at_first_paint(*session_, action, file_.profile, ui_);
  variables_->host_name = std::string(config::text_of(file_.profile.host_name));
  refresh_session_window();
}

void MainWindow::on_timer(WPARAM id) {
  if (session_ == nullptr) return;
  if (id == kFrameTimer) {
    const auto duties = ticker_.tick(app::MacroActivity::None);
    if (duties.redraw_status) ui_.redraw_status();
    blink_tick(ticker_.counter());
    if (duties.tick_zero) {
      session_->connection.tick_cycle();
      update_title();
    }
  } else if (id == kStartupTimer) {
    session_->connection.first_record_timer_fired();
  } else if (id == kLocatorTimer) {
    locator_tick();
  } else if (id == kMacroTimer) {
    KillTimer(hwnd_, kMacroTimer);  // macro waits belong to the macro engine, which is not here
  }
}

void MainWindow::blink_tick(int tick) {
  if (terminal_.handle() == nullptr || terminal_fonts_.cell().width <= 0) return;
  const display::CellSize cell = terminal_fonts_.cell();
  // Blinking characters are blanked on tick 0 and come back on tick 1; only their rows repaint.
  if (screen_blinks_ && (tick == 0 || tick == 1)) {
    const display::DisplaySnapshot snapshot = display::take_snapshot(session_->screen);
    const display::TextPass pass = display::build_text_pass(snapshot, text_options(), cell, tick);
    RECT client;
    GetClientRect(terminal_.handle(), &client);
    int last_row = -1;
    for (const display::TextRun& run : pass.runs) {
      if ((run.highlight & screen::highlight::kBlink) == 0 || run.row == last_row) continue;
      last_row = run.row;
      const RECT row{0, run.row * cell.height, client.right, (run.row + 1) * cell.height};
      InvalidateRect(terminal_.handle(), &row, FALSE);
    }
    screen_blinks_ = pass.has_blinking_text;
  }
  // No selection exists in this window yet, so only the focus holds the blink back.
  if (!has_focus_) return;
  const display::CursorOptions options = cursor_options();
  if (!display::cursor_blink_toggles(options.style(session_->screen.insert_mode).blink, tick)) {
    return;
  }
  cursor_blink_shown_ = !cursor_blink_shown_;
  const display::DisplaySnapshot snapshot = display::take_snapshot(session_->screen);
  const display::Rect r = display::cursor_rect(snapshot, cell, options);
  if (!r.empty()) invalidate(terminal_.handle(), {r});
}

display::CursorOptions MainWindow::cursor_options() const {
  const config::SessionProfile& p = file_.profile;
  display::CursorOptions options;
  options.normal = cursor_style(p.normal_cursor, p.normal_cursor_size, p.normal_cursor_blink);
  options.insert = cursor_style(p.insert_cursor, p.insert_cursor_size, p.insert_cursor_blink);
  options.cursor_colour = p.cursor_colour;
  options.ruler = p.ruler;
  options.test_ruler_fix = settings_.test_ruler_fix != 0;
  options.patblt_cursor = settings_.patblt_cursor != 0;
  options.always_show_crosshairs = settings_.always_show_crosshairs != 0;
  return options;
}

display::TextOptions MainWindow::text_options() const {
  const config::SessionProfile& p = file_.profile;
  display::TextOptions options;
  options.all_upper_case = p.all_upper_case != 0;
  options.blinking_text = static_cast<display::BlinkingText>(std::min<int>(p.blinking_text, 2));
  options.show_attribute_positions = p.show_attribute_positions != 0;
  options.ruler_fix_shift = settings_.test_ruler_fix != 0 && p.ruler != 0;
  return options;
}

std::string MainWindow::expanded_title() {
  return app::expand_template(config::text_of(file_.profile.window_title), *variables_,
                              local_now());
}

void MainWindow::update_title() {
  if (variables_ == nullptr) return;
  const std::wstring title = widen(expanded_title());
  std::array<wchar_t, 512> current{};
  GetWindowTextW(hwnd_, current.data(), static_cast<int>(current.size()));
  if (title != current.data()) SetWindowTextW(hwnd_, title.c_str());
}

void MainWindow::paint_terminal(HDC dc, const RECT& clip) {
  if (session_ == nullptr || terminal_fonts_.cell().width <= 0) {
    FillRect(dc, &clip, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return;
  }
  const display::DisplaySnapshot snapshot = display::take_snapshot(session_->screen);
  TerminalPaintInputs in;
  in.snapshot = &snapshot;
  in.text = text_options();
  in.cursor = cursor_options();
  in.frame_tick = ticker_.counter();
  in.has_focus = has_focus_;
  // A cursor that never blinks must not stay hidden in the phase it had before the change.
  in.cursor_shown = cursor_blink_shown_ || in.cursor.style(session_->screen.insert_mode).blink == 0;
  painter_.select_palette(dc);
  // A paint looks no further down than its clip; the frame timer's full pass is the one that
  // finds the blinking gone.
  if (painter_.paint(dc, clip, terminal_fonts_, in).blinking_text) screen_blinks_ = true;
  // Where this paint put the cursor, so that the next move also repaints the cell it leaves.
  cursor_tracker_.update(display::cursor_op::kShow, snapshot, terminal_fonts_.cell(), in.cursor);
}

void MainWindow::paint_status(HDC dc, const RECT& client) {
  if (session_ == nullptr || terminal_fonts_.cell().width <= 0) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    return;
  }
  const std::string face(config::text_of(file_.profile.font_name));
  win32::paint_status(
      dc, client,
      {status_line_.text(), session_->screen.ps.geometry.columns, terminal_fonts_.cell(),
       layout_.terminal.left, face, terminal_fonts_.font(display::FontKind::Normal),
       display::resolve_colour_byte(painter_.palette(),
                                    session_->screen.colour_item(display::kColourItemStatusBar))});
}

display::StatusInputs MainWindow::status_inputs() const {
  const config::SessionProfile& p = file_.profile;
  display::StatusInputs in;
  in.columns = session_->screen.ps.geometry.columns;
  in.status = session_->screen.status();
  in.connect_timeout = p.connect_timeout;
  in.status_template = config::text_of(p.status_line);
  in.insert_mode = session_->screen.insert_mode;
  in.caps_lock = keyboard_ != nullptr && keyboard_->caps_lock();
  in.num_lock = keyboard_ != nullptr && keyboard_->num_lock();
  in.shift_state = std::clamp(translator_.table_shift_state(), 0, 3);
  in.macro_indicator = ticker_.macro_indicator();
  return in;
}

void MainWindow::redraw_status_line() {
  if (session_ == nullptr || status_.handle() == nullptr || status_expander_ == nullptr) return;
  invalidate(status_.handle(), status_line_.redraw(status_inputs(), *status_expander_,
                                                   terminal_fonts_.cell(), layout_.terminal.left));
}

void MainWindow::redraw_cursor() {
  if (session_ == nullptr || terminal_.handle() == nullptr || terminal_fonts_.cell().width <= 0) {
    return;
  }
  const display::DisplaySnapshot snapshot = display::take_snapshot(session_->screen);
  invalidate(terminal_.handle(),
             cursor_tracker_.update(display::cursor_op::kHide | display::cursor_op::kShow, snapshot,
                                    terminal_fonts_.cell(), cursor_options()));
}

void MainWindow::invalidate_changed_rows() {
  if (session_ == nullptr || terminal_.handle() == nullptr) return;
  screen::Screen& screen = session_->screen;
  invalidate(terminal_.handle(),
             display::redraw_changed_rows(screen.ps.changed, screen.ps.geometry,
                                          terminal_fonts_.cell(), false, false));
}

bool MainWindow::handle_key(UINT msg, WPARAM wp, LPARAM lp) {
  if (keyboard_ == nullptr) return false;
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
      keyboard_->key_down(virtual_key, key_data, keyboard_state());
      return true;
    case WM_KEYUP:
      keyboard_->key_up(virtual_key, key_data, keyboard_state());
      // The system takes the release of any other key as the end of a pending Alt, which then
      // opens no menu when it comes up; it sees the releases only if they are passed on.
      if (wp != VK_MENU) DefWindowProcW(hwnd_, msg, wp, lp);
      return true;
    case WM_CHAR:
      if (const auto c = windows_1252(static_cast<wchar_t>(wp))) keyboard_->character(*c);
      return true;
    default:
      return false;
  }
}

void MainWindow::switch_lock_off(Lock lock) {
  std::array<BYTE, 256> keys{};
  if (!GetKeyboardState(keys.data())) return;
  keys[lock == Lock::Caps ? VK_CAPITAL : VK_NUMLOCK] &= static_cast<BYTE>(~1u);
  SetKeyboardState(keys.data());
}

std::string MainWindow::keyboard_file() {
  return std::string(config::text_of(file_.profile.keyboard_file));
}

void MainWindow::set_keyboard_file(std::string_view name) {
  config::set_text(file_.profile.keyboard_file, name);
}

// --- closing and ending

void MainWindow::on_close() {
  if (!initialised_) {
    DestroyWindow(hwnd_);
    return;
  }
  const auto decision = app::decide_close(config::read_shutdown_macro(*ini_), last_played_macro_,
                                          file_.profile.ask_before_closing != 0, own_index_, ui_);
  switch (decision.kind) {
    case app::CloseDecision::Kind::PlayShutdownMacro:
      // The macro engine plays it and is expected to close the window again; without one the
      // next close request goes on to the question.
      last_played_macro_ = decision.macro;
      PostMessageW(hwnd_, WM_CLOSE, 0, 0);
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
  if (session_loaded_) file_.save(config::SaveMode::Always, true, metrics());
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
  if (session_ != nullptr) session_->connection.release();
  PostQuitMessage(0);
}

config::WindowMetrics MainWindow::metrics() const {
  config::WindowMetrics m;
  m.current_screen = session_ != nullptr ? session_->screen.ps.geometry : screen::Geometry{};
  // The cell the window was last laid out with (the fallback cell before the first layout).
  const display::CellSize cell =
      terminal_fonts_.cell().width > 0 ? terminal_fonts_.cell() : display::kFallbackCell;
  m.cell_width = cell.width;
  m.cell_height = cell.height;
  return m;
}

// --- connection hooks

bool MainWindow::session_file_named() { return !config::text_of(file_.profile.session_file).empty(); }

bool MainWindow::reload_session_file() {
  if (!file_.load()) return false;
  apply_to_session();
  return true;
}

void MainWindow::clear_session_file_name() { config::set_text(file_.profile.session_file, ""); }

// The connect dialog comes with the host list; without it there is nothing to ask.
bool MainWindow::run_connect_dialog() { return false; }

void MainWindow::refresh_session_window() {
  update_title();
  ui_.invalidate_screen();
  ui_.redraw_status();
}

void MainWindow::save_profile_if_changed() {
  if (session_loaded_) file_.save(config::SaveMode::IfChanged, false, metrics());
}

void MainWindow::close_main_window() { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }
void MainWindow::show_main_window() { ShowWindow(hwnd_, SW_SHOW); }
void MainWindow::start_first_record_timer(int ms) {
  SetTimer(hwnd_, kStartupTimer, static_cast<UINT>(ms), nullptr);
}
void MainWindow::kill_first_record_timer() { KillTimer(hwnd_, kStartupTimer); }

// Macros are played by the macro engine; the command line's macro is used once, so it is
// forgotten here either way.
void MainWindow::play_command_line_macro() {
  if (!command_line_.slots[app::kMacroSlot].empty()) {
    last_played_macro_ = command_line_.slots[app::kMacroSlot];
    command_line_.slots[app::kMacroSlot].clear();
  }
}

void MainWindow::dispatch_key(keyboard::KeyWord key) {
  if (session_ != nullptr) session_->keys.dispatch(key, true);
}

void MainWindow::line_mode_record_written() { ui_.invalidate_screen(); }

void MainWindow::set_session_identity(std::uint32_t first, std::uint32_t second) {
  SetWindowLongW(hwnd_, kLongIdentityFirst, as_long(first));
  SetWindowLongW(hwnd_, kLongIdentitySecond, as_long(second));
}

std::string MainWindow::session_file_name() {
  return std::string(config::text_of(file_.profile.session_file));
}

void MainWindow::save_session() { file_.save(config::SaveMode::Always, true, metrics()); }

}  // namespace pelko::win32
