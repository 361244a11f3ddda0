/*
 * Joins one terminal session to its session file, program settings, keyboard and bar files, macro
 * engine, printing and window. start() runs the start-up steps through the Startup adapter,
 * first_paint() makes the first connection, frame_tick() then drives macros, posted work and
 * connection timing, and end() saves and disconnects. The profile in file_ is the state they
 * share: many of its values act only once apply_profile has copied them into the subsystems'
 * options. Replaceable subsystems are reached through pointers that stand on null objects or on
 * the frame's own parts until set_subsystems changes them.
 */
#include "app/session_frame.h"

#include "app/frame_commands.h"
#include "app/session_macros.h"

#include <algorithm>
#include <system_error>

#include "app/menus.h"
#include "app/transfer_requests.h"
#include "config/profile_apply.h"
#include "config/session_profile.h"
#include "config/host_list.h"
#include "dialogs/session_icons.h"
#include "display/position_display.h"
#include "display/snapshot.h"
#include "keypad/bar_layout.h"
#include "net/trace.h"
#include "print/layout.h"
#include "print/page_setup.h"

namespace pelko::app {

std::tm local_time_now() {
  const std::time_t now = std::time(nullptr);
  // One session thread: the shared buffer of localtime cannot be overwritten under us.
  const std::tm* t = std::localtime(&now);
  // The zeroed fallback has day of the month 0, so it is no real date, but it can still be read
  // field by field.
  return t != nullptr ? *t : std::tm{};
}

namespace {

// The host last connected to is the one to connect to again: an alias chosen in the session
// dialog stands there, while HOSTNAME keeps the name the list shows.
std::string connect_host_of(const config::SessionProfile& p) {
  const std::string_view last = config::text_of(p.last_host_name);
  return std::string(last.empty() ? config::text_of(p.host_name) : last);
}

bool is_file(const std::filesystem::path& path) {
  // With the error code given, a path that cannot be examined counts as no file instead of
  // throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

// The start-up sequence's view of the frame: the portable steps are the frame's own, the others
// the host's.
class SessionFrame::Startup final : public StartupFrame {
 public:
  // Lives only for the length of start(), so plain references to the frame and its host are
  // enough.
  explicit Startup(SessionFrame& frame) : f_(frame), h_(frame.host_) {}
  bool program_file_exists(std::string_view name) override { return is_file(f_.path_of(name)); }
  bool load_key_list() override {
    // The list is kept as an optional: a failed load leaves it empty, and that is what the step
    // reports.
    f_.key_list_ = keyboard::load_key_list(f_.path_of("key.lst").string(), f_.ui_);
    return f_.key_list_.has_value();
  }
  void create_interface_fonts() override { h_.create_interface_fonts(); }
  void add_program_fonts() override { h_.add_program_fonts(); }
  void create_child_windows() override { h_.create_child_windows(); }
  void apply_profile() override { f_.apply_profile(); }
  bool load_country_tables() override {
    return f_.load_country_tables(f_.path_of(intl::kCountryFileName));
  }
  void start_frame_timer() override { h_.start_frame_timer(); }
  // A session without its keyboard cannot type; the toolbar and keypad files come with their bars.
  // The keypad is not needed to start: a keypad file that fails has said why and stays empty.
  bool load_keyboard_toolbar_keypad() override {
    // Only a result of 1 is success. The keyboard goes first, and if it fails the bar files are
    // not read at all.
    if (f_.keyboard_files_.load_keyboard(keyboard::KeyboardFiles::Mode::Profile) != 1) return false;
    if (f_.bar_files_.load_toolbar(keypad::BarFiles::Mode::Profile) != 1) return false;
    f_.bar_files_.load_keypad(keypad::BarFiles::Mode::Profile);
    return true;
  }
  void create_terminal_fonts() override { h_.create_terminal_fonts(); }
  void build_menus() override { h_.build_menus(); }
  void allocate_copy_buffers(int count, std::size_t bytes) override {
    h_.allocate_copy_buffers(count, bytes);
  }
  int take_session_index(int window_state) override {
    const int index = h_.take_session_index(window_state);
    // Stored as soon as the host hands it out, so that later start-up steps already find it in the
    // frame; start() sets it again from the result.
    f_.session_index_ = index;
    return index;
  }
  void notify_sessions() override { h_.notify_sessions(); }
  void hide_toolbar() override { h_.hide_toolbar(); }
  void add_bar_items_to_system_menu() override { h_.add_bar_items_to_system_menu(); }
  void set_class_icon(int icon_number) override { h_.set_class_icon(icon_number); }
  // The host has no separate palette call; being told that the profile was applied covers it.
  void create_palette() override { h_.profile_applied(); }
  int shared_file_count() override { return h_.shared_file_count(); }
  void set_title() override { h_.show_title(f_.expanded_title()); }
  void place_window(const config::SessionProfile& profile) override { h_.place_window(profile); }
  void open_keypad() override { f_.open_keypad(); }

 private:
  SessionFrame& f_;
  FrameHost& h_;
};

SessionFrame::SessionFrame(FramePlatform platform, CommandLine command_line)
    : ui_(platform.ui),
      host_(platform.host),
      ini_(platform.ini),
      directory_(std::move(platform.program_directory)),
      command_line_(std::move(command_line)),
      file_(ui_, ini_, *this),
      session_({ui_, platform.clock, platform.socket, *this, platform.tls}),
      file_chooser_(platform.file_chooser != nullptr ? *platform.file_chooser : null_chooser_),
      keyboard_files_(directory_, keyboard_table_, country_.layout, ui_, file_chooser_, *this),
      bar_files_(directory_, ui_, file_chooser_, *this),
      keyboard_(session_.screen, session_.keys, translator_, keyboard_table_, *this, *this),
      status_expander_(template_variables_, local_time_now),
      printers_(platform.printers != nullptr ? *platform.printers : no_printers_),
      core_output_(session_.screen, printers_, status_expander_),
      debug_window_(host_.debug_window_view()) {
  screen_output_ = &core_output_;
  session_.keys.hooks().oper = this;
  session_.keys.hooks().bars = this;
  session_.typing.set(&translator_);
  session_.host_actions.set_sink(this);
  // Called here and once more in start(), after the session index is known.
  set_host_action_files();
  session_.selection.attach(host_.clipboard(), host_.selection_window());
  session_.selection.set_find_options_byte(file_.profile.find_options);
  session_.structured_fields.transfer = &transfer_;
  auto& collaborators = session_.dispatcher.collaborators();
  collaborators.cut_transfer = &transfer_;
  collaborators.transfer_dialogs = &transfer_;
  // These point into country_ itself. load_country_tables assigns new contents to that same
  // object, so the pointers go on working and a transfer sees the new tables without being told.
  transfer_.options.pc_to_host_text = &country_.transfer_pc_to_host_text;
  transfer_.options.host_text_to_pc = &country_.transfer_host_text_to_pc;
  // The engine comes after the wiring above because it is handed the whole frame. It is then
  // entered in three places: macros_ for the frame, the key dispatcher's hooks, and the record
  // dispatcher's collaborators. The destructor has to undo the last two.
  engine_ = std::make_unique<SessionMacros>(
      *this, MacroEngineParts{ui_, platform.clock, ini_, file_chooser_,
                              platform.macro_desktop != nullptr ? *platform.macro_desktop
                                                                : first_button_desktop_,
                              host_.clipboard(), directory_});
  macros_ = engine_.get();
  session_.keys.hooks().macro = engine_.get();
  session_.dispatcher.collaborators().macro = engine_.get();
  // Replaces the null event macros that the session gave its editor; from here on the editor
  // raises them through the frame.
  session_.editor.set_event_macros(*this);
}

SessionFrame::~SessionFrame() {
  // Saving and disconnecting come first, while the engine and all hooks are still there to receive
  // whatever the disconnect sets off.
  end();
  // The engine goes first: nothing may reach it through the session's hooks afterwards.
  session_.keys.hooks().macro = keyboard::DispatcherHooks::nulls().macro;
  // Both hooks go back to null objects and not to nullptr, so a call that still comes lands on
  // something that exists.
  session_.dispatcher.collaborators().macro = datastream::Collaborators::nulls().macro;
  engine_.reset();
}

// A null entry means "leave this one as it is", so subsystems can be handed over one at a time in
// several calls. The frame keeps the bare pointers and owns none of them; each must live for as
// long as the frame may call it.
void SessionFrame::set_subsystems(const Subsystems& s) {
  if (s.macros != nullptr) macros_ = s.macros;
  if (s.transfers != nullptr) transfers_ = s.transfers;
  if (s.screen_output != nullptr) screen_output_ = s.screen_output;
  if (s.dialogs != nullptr) dialogs_ = s.dialogs;
  if (s.keypad != nullptr) keypad_ = s.keypad;
  // Menu items of a subsystem that has just arrived are no longer greyed.
  host_.refresh_menu();
}

StartupResult SessionFrame::start() {
  Startup steps(*this);
  const StartupResult result =
      run_startup({ui_, ini_, file_, settings_, command_line_}, steps, metrics());
  // On this path loaded_ stays false, so end() does not write a session file from a start that
  // failed.
  if (result.kind != StartupResult::Kind::Running) return result;
  loaded_ = true;
  session_from_command_line_ = result.session_file_from_command_line;
  session_index_ = result.session_index;
  event_switches_ = result.event_macros;
  // Repeated from the constructor, now that session_index_ has its final value.
  set_host_action_files();
  // The file name is made from letter(), so the trace is replaced once the index is stored, and
  // before first_paint() opens a connection that could be traced.
  session_.trace = net::Trace(path_of(net::trace_file_name(letter())).string());
  keyboard_.set_initialised();
  return result;
}

// Opens a session without tying it to its file. With file_backed_ off, the save functions write
// nothing, session_file_named() is true whatever the name, and reload_session_file() keeps the
// profile in memory. The options are not applied here; that is left to reload_session_file() or
// another call of apply_profile(). On failure the profile already carries the new name, and
// loaded_ is as it was before.
bool SessionFrame::open_session_file(const std::string& path, std::string& error) {
  file_backed_ = false;
  config::set_text(file_.profile.session_file, path);
  if (!file_.load()) {
    error = "cannot load the session file " + path;
    return false;
  }
  loaded_ = true;
  keyboard_.set_initialised();
  return true;
}

// Reads the file twice, once for the code pages and once for the keyboard, into a local set of
// tables. Only when both succeed does the set replace country_, so a failure leaves the session on
// its earlier tables.
bool SessionFrame::load_country_tables(const std::filesystem::path& country_file) {
  const config::SessionProfile& p = file_.profile;
  intl::CountrySelection selection;
  selection.screen_code_page = std::string(config::text_of(p.screen_code_page));
  selection.pc_code_page = std::string(config::text_of(p.pc_code_page));
  const std::string keyboard(config::text_of(p.keyboard_modifications));
  // A blank modification name leaves the selection's keyboard unset, which is not the same as
  // asking for a keyboard with an empty name.
  if (!keyboard.empty()) selection.keyboard = keyboard;
  intl::CountryTables loaded;
  const std::string path = country_file.string();
  if (!intl::load_country_tables(path, intl::CountryMode::CodePages, selection, loaded, ui_) ||
      !intl::load_country_tables(path, intl::CountryMode::Keyboard, selection, loaded, ui_)) {
    return false;
  }
  country_ = std::move(loaded);
  // These parts are told of the new tables here; the transfer options need nothing, since they
  // point into country_.
  session_.screen.code_page = country_.screen;
  session_.structured_fields.options.host_code_page = country_.host_code_page;
  keyboard_files_.set_layout(country_.layout);
  return true;
}

// Every option of the profile and the settings reaches its subsystem here, and only here.
void SessionFrame::apply_profile() {
  // Reads only the profile, the settings and the loaded country tables, so it can be run again
  // after any of them changes. It ends by erasing the screen, so each call costs whatever the host
  // has drawn; changes that must keep the screen need a narrower path, such as
  // apply_print_options().
  const config::SessionProfile& p = file_.profile;
  const config::ProgramSettings& settings = settings_;
  screen::Screen& screen = session_.screen;
  config::apply_terminal_type_names(settings, screen.terminal_types);
  config::apply_profile_to_screen(p, screen);
  session_.dispatcher.options = config::write_options_from(p, settings);

  net::ConnectionOptions& o = session_.connection.options;
  o.host = connect_host_of(p);
  o.port = p.port;
  o.tn3270e = p.tn3270e_requested != 0;
  o.lu_name = std::string(config::text_of(p.lu_name));
  o.connect_timeout = p.connect_timeout;
  o.auto_reconnect = p.auto_reconnect != 0;
  o.keep_alive_time = settings.keep_alive_time;
  o.close_on_disconnect = settings.close_on_disconnect != 0;
  o.no_macro_on_reconnect = settings.no_macro_on_reconnect != 0;
  // Kept in its own method because a newly accepted certificate has to renew these settings
  // without the rest of this one.
  apply_tls_settings();

  keyboard::KeyOptions& keys = session_.keys.options;
  keys.type_ahead = p.type_ahead != 0;
  keys.reset_insert_on_action_key = p.reset_insert_on_action_key != 0;
  keys.toggle_insert_key = p.toggle_insert_key != 0;
  keys.attention_reset = settings.attention_reset != 0;
  keys.attention_method = settings.attention_method;
  keys.no_reset_clock = settings.no_reset_clock != 0;
  keys.startup_macro = std::string(config::text_of(p.startup_macro));

  keyboard::EditOptions& e = session_.editor.options;
  e.all_upper_case = p.all_upper_case != 0;
  e.all_upper_case_input = settings.all_upper_case_input != 0;
  e.numeric_field_lock = p.numeric_field_lock != 0;
  e.prefix_input_with_spaces = p.prefix_input_with_spaces != 0;
  e.enable_auto_skip = p.enable_auto_skip != 0;
  e.auto_skip_all_fields = settings.auto_skip_all_fields != 0;
  e.skip_at_end_of_field = p.skip_at_end_of_field != 0;
  e.keyclick_on_error = p.keyclick_on_error != 0;
  e.keyclick_sound = std::string(config::text_of(p.keyclick_sound));
  e.normal_cursor_backspace = p.normal_cursor_backspace;
  e.insert_cursor_backspace = p.insert_cursor_backspace;

  datastream::QueryReplyOptions& sf = session_.structured_fields.options;
  sf.transfer_block_size = p.transfer_block_size;
  sf.reply_code_page = settings.reply_codepage != 0;
  sf.dft_mode = p.dft_mode != 0;
  sf.host_code_page = country_.host_code_page;
  // A damaged or hand-edited value is pulled into range: 100 becomes 200 and 40000 becomes 32000.
  transfer_.options.block_size = std::clamp<int>(p.transfer_block_size, 200, 32000);

  translator_.options.toggle_shift_caps = p.toggle_shift_caps != 0;
  translator_.options.keytronics_keyboard = settings_.key_tronics_keyboard != 0;
  keyboard::KeyboardInputOptions& k = keyboard_.options;
  k.auto_keyboard_unlock = p.auto_keyboard_unlock != 0;
  k.type_ahead = p.type_ahead != 0;
  k.keyclick_on_error = p.keyclick_on_error != 0;
  k.keyclick_sound = std::string(config::text_of(p.keyclick_sound));
  select::SelectOptions& sel = session_.selection.options;
  // At least one buffer and at most nine: 0 becomes 1 and 12 becomes 9.
  sel.copy_buffers = std::clamp<int>(p.number_of_copy_buffers, 1, 9);
  // The limit stays 8 bytes under the configured size, so 4096 would allow 4088.
  sel.buffer_limit = config::copy_buffer_bytes(settings) - 8;
  // Only the value 1 switches this on; other non-zero values do not, unlike most of the flags
  // around it.
  sel.cut_blanks = p.cut_delete == 1;
  sel.paste_mode = p.paste_mode;
  sel.notify_insert_error = p.notify_user_on_insert_error != 0;
  sel.move_cursor_to_end = p.move_cursor_to_end_on_paste != 0;
  sel.prefix_input_with_spaces = p.prefix_input_with_spaces != 0;
  sel.paste_by_typing = settings.paste_by_typing != 0;
  sel.mouse_move_before_selection = p.mouse_move_before_selection;
  sel.drag_and_drop = p.enable_drag_and_drop != 0;
  // The two never act together; drag-and-drop wins, as the options notebook keeps them.
  sel.auto_copy = p.enable_auto_cut_copy != 0 && !sel.drag_and_drop;
  sel.keyclick_on_error = p.keyclick_on_error != 0;
  sel.keyclick_sound = std::string(config::text_of(p.keyclick_sound));
  apply_print_options();
  // A new profile chooses its screen anew: the mode is "none chosen" until the erase below
  // switches to the default size, so an edited default size takes effect at once.
  session_.screen.ps.mode = screen::ScreenMode::None;
  session_.screen.erase_and_set_mode(screen::ScreenMode::Default);
  // The host is told last, so that it finds the new options and the new screen size already in
  // place.
  host_.profile_applied();
}

// Takes one of two roads. A host from the command line is connected to directly; otherwise the
// session change runs, which uses the session file or asks. The session change also follows a
// failed direct connection when the user chooses Retry.
void SessionFrame::first_paint() {
  const FirstPaintAction action = first_paint_action(command_line_, session_from_command_line_);
  config::SessionProfile& profile = file_.profile;
  net::Connection& connection = session_.connection;
  bool session_change = true;
  if (action.kind == FirstPaintAction::Kind::ConnectToHost) {
    config::set_text(profile.host_name, action.host);
    // connect_host_of prefers the last host, so setting it too makes a later Reconnect return here
    // and not to the host the session file remembers.
    if (action.also_last_host) config::set_text(profile.last_host_name, action.host);
    // Set by hand because apply_profile(), which normally derives it from the profile, is not run
    // on this road.
    connection.options.host = action.host;
    if (connection.start_connection(action.host)) {
      session_change = false;
    } else {
      session_.screen.set_status(screen::Status::NotConnected);
      // Retry goes on to the session change, which asks for another session.
      session_change = ui_.message_box(connection.message(), "Pelko Connection Error",
                                       platform::MessageIcon::None,
                                       platform::MessageButtons::RetryCancel) ==
                       platform::MessageAnswer::Retry;
      // With the name empty, session_file_named() is false for a session kept in a file, which is
      // how the session change learns that it has to ask.
      if (session_change) config::set_text(profile.session_file, "");
    }
  } else if (action.clear_session_file) {
    config::set_text(profile.session_file, "");
  }
  if (session_change) connection.connect_session(net::ConnectReason::Interactive);
  // Runs on every road, connected or not, so that icon, title and status line match the profile as
  // it now stands.
  refresh_session_window();
}

// The engine is ticked before its state is read, so the status indicator shows what the macro is
// doing after this step. Work posted meanwhile runs later in the same tick, and the slower duties
// wait for tick zero.
void SessionFrame::frame_tick() {
  transfer_.check_connection();
  engine_->tick();
  MacroActivity activity = macros_->active() ? MacroActivity::Running : MacroActivity::None;
  // Another macro subsystem can say only whether it is active. The frame's own engine tells more,
  // so its state replaces the plain answer above.
  if (macros_ == engine_.get()) {
    switch (engine_->state()) {
      case MacroRunState::Idle: activity = MacroActivity::None; break;
      case MacroRunState::Recording: activity = MacroActivity::Recording; break;
      case MacroRunState::Paused: activity = MacroActivity::Paused; break;
      case MacroRunState::Running: activity = MacroActivity::Running; break;
      // Every engine state not named above is shown as waiting, and a newly added state would be
      // too.
      default: activity = MacroActivity::Waiting; break;
    }
  }
  const auto duties = ticker_.tick(activity);
  if (duties.redraw_status) ui_.redraw_status();
  run_posted_work();
  if (duties.tick_zero) {
    session_.connection.tick_cycle();
    // The countdown falls on the tick cycle; the status line shows it.
    if (session_.screen.status() == screen::Status::Connecting) ui_.redraw_status();
    // Renewed on tick zero because the title is a template expanded with the current time.
    host_.show_title(expanded_title());
  }
}

void SessionFrame::mouse_left_down(screen::RowColumn cell, const keyboard::KeyboardState& state) {
  // The selection sees the click first and its answer decides whether the click also counts as a
  // key.
  if (session_.selection.left_down(cell)) mouse_key(MouseKey::LeftClick, state);
}

void SessionFrame::mouse_move(screen::RowColumn cell) { session_.selection.mouse_move(cell); }

void SessionFrame::mouse_left_up() {
  // Has to be read before left_up(), which ends the drag that it reports.
  const bool selecting = session_.selection.selecting();
  session_.selection.left_up();
  // A finished selection box is recorded as the two corners it was drawn between.
  if (selecting && session_.selection.shown() && engine_->recording()) {
    const select::Box b = session_.selection.box();
    // The box counts from 0 and the recorded statement from 1, so a box starting at row 4, column
    // 9 is recorded as 5, 10.
    engine_->record_selection(b.top + 1, b.left + 1, b.bottom + 1, b.right + 1);
  }
}

// Sends a mouse action through the keyboard as a key code with scan code 0, so it can be assigned
// like a key. The selection and the engine are told before and after; the calls come in pairs, so
// a return added between them would leave both believing that the mouse key is still running.
void SessionFrame::mouse_key(MouseKey key, const keyboard::KeyboardState& state) {
  session_.selection.begin_mouse_key();
  engine_->set_mouse_position(true);
  keyboard_.key_down(static_cast<std::uint8_t>(key), 0, state);
  engine_->set_mouse_position(false);
  session_.selection.end_mouse_key();
}

void SessionFrame::end() {
  // Both the front end and the destructor may call this, and the second call must neither save nor
  // disconnect again.
  if (ended_) return;
  ended_ = true;
  // The save comes before the release, so the file gets the profile as it was while the session
  // still ran.
  if (loaded_) save_session_file();
  session_.connection.release();
}

// Measured afresh for each start or save, since the cell size changes with the font and the
// geometry with the host's screen.
config::WindowMetrics SessionFrame::metrics() const {
  config::WindowMetrics m;
  m.current_screen = session_.screen.ps.geometry;
  const display::CellSize cell = host_.cell();
  m.cell_width = cell.width;
  m.cell_height = cell.height;
  return m;
}

// Does nothing until a session is loaded, or for one opened by open_session_file(). The outcome is
// dropped here; save_chosen_session() is the variant that returns it.
void SessionFrame::save_session_file(bool explicit_save) {
  if (loaded_ && file_backed_) file_.save(config::SaveMode::Always, explicit_save, metrics());
}

// For routine saves: the file is left untouched if the profile is as it was.
void SessionFrame::save_if_changed() {
  if (loaded_ && file_backed_) file_.save(config::SaveMode::IfChanged, false, metrics());
}

void SessionFrame::dump_buffers() {
  net::Trace& trace = session_.trace;
  // A refused dump leaves its reason in the trace, which the message then shows.
  if (!trace.snapshot(session_.screen.ps)) {
    ui_.message_box(trace.refusal(), net::kTraceRefusedCaption, platform::MessageIcon::Exclamation,
                    platform::MessageButtons::Ok);
    return;
  }
  ui_.message_box(buffers_dumped_text(letter()), kBuffersDumpedCaption,
                  platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
}

// Returns whether tracing is on afterwards, so a refused start gives false just as stopping does.
bool SessionFrame::toggle_trace() {
  net::Trace& trace = session_.trace;
  if (trace.on()) {
    trace.stop();
    ui_.message_box(trace_stopped_text(letter()), kTraceStoppedCaption,
                    platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
    return false;
  }
  // Started before the message, which must not promise a trace that a refused file prevents.
  if (!trace.start()) {
    ui_.message_box(trace.refusal(), net::kTraceRefusedCaption, platform::MessageIcon::Exclamation,
                    platform::MessageButtons::Ok);
    return false;
  }
  // A trace started inside a secure session says so after its header, as one started before
  // the handshake does.
  if (const std::string security = session_.connection.security().text(); !security.empty()) {
    trace.write_text(net::TraceType::Text, "TLS " + security);
  }
  ui_.message_box(trace_started_text(letter()), kTraceStartedCaption,
                  platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
  return true;
}

// Gathers all that the status line shows into one value and changes nothing, so it can be called
// on every repaint.
display::StatusInputs SessionFrame::status_inputs(const StatusExtras& extras) const {
  const config::SessionProfile& p = file_.profile;
  const screen::Screen& screen = session_.screen;
  display::StatusInputs in;
  in.columns = screen.ps.geometry.columns;
  in.status = screen.status();
  in.connect_countdown = session_.connection.countdown();
  in.connect_timeout = p.connect_timeout;
  in.reconnect_wait = session_.connection.reconnect_wait_seconds();
  in.screen_capture = session_.keys.screen_capture();
  in.status_template = config::text_of(p.status_line);
  in.insert_mode = screen.insert_mode;
  in.caps_lock = keyboard_.caps_lock();
  in.num_lock = keyboard_.num_lock();
  // The front end's number is held to 0 through 3, whatever it passes.
  in.shift_state = std::clamp(extras.shift_state, 0, 3);
  in.macro_indicator = ticker_.macro_indicator();
  in.copy_buffer = session_.selection.copy_buffer_digit();
  // The byte count is filled in only while a transfer is the current status; otherwise the field
  // keeps its default.
  if (screen.status() == screen::Status::TrData) in.transfer_bytes = transfer_.status_byte_count();
  in.show_position = p.row_column_on_status_line != 0;
  if (in.show_position) {
    // A selection passed in by the caller wins; the session's own box is used only when there is
    // none.
    std::optional<display::SelectionSize> selection = extras.selection;
    if (!selection && session_.selection.shown()) {
      const select::Box b = session_.selection.box();
      selection = display::SelectionSize{select::box_rows(b), select::box_columns(b)};
    }
    // The screen is copied for this text, so it is done only when the profile asks for the
    // position.
    in.position_text = display::position_text(display::take_snapshot(screen), selection,
                                              p.modify_column_in_ispf_edit != 0);
  }
  return in;
}

std::string SessionFrame::expanded_title() {
  return expand_template(config::text_of(file_.profile.window_title), template_variables_,
                         local_time_now());
}

// --- connection hooks

bool SessionFrame::session_file_named() {
  // A session opened for one command has no file to fall back on but is complete as it stands, so
  // it counts as named and no dialog is needed.
  return !file_backed_ || !config::text_of(file_.profile.session_file).empty();
}

bool SessionFrame::reload_session_file() {
  // A session opened on a file for one command keeps what the command set in its profile.
  if (file_backed_ && !file_.load()) return false;
  apply_profile();
  return true;
}

void SessionFrame::clear_session_file_name() { config::set_text(file_.profile.session_file, ""); }

bool SessionFrame::run_connect_dialog() {
  // Cancel returns before anything is applied, so keyboard, window and options stay those of the
  // current session.
  if (!dialogs_->connect()) return false;
  // The dialog may have chosen another session file: its options, keyboard and window.
  apply_profile();
  // The result is not looked at: a keyboard file that fails to load does not stop the connection.
  keyboard_files_.load_keyboard(keyboard::KeyboardFiles::Mode::Profile);
  host_.preview_session();
  return true;
}

void SessionFrame::refresh_session_window() {
  // The top bit of the stored byte is not part of the icon number: 0x81 selects icon 1.
  host_.set_class_icon(file_.profile.window_icon & 0x7F);
  host_.profile_applied();
  host_.show_title(expanded_title());
  ui_.invalidate_screen();
  ui_.redraw_status();
}

// The command line's macro is used once, whether or not a macro engine plays it.
void SessionFrame::play_command_line_macro() {
  // A reference into the command line, so clearing it below is what makes the macro play once. The
  // clear must come after play(), which is handed the same string.
  std::string& macro = command_line_.slots[kMacroSlot];
  if (macro.empty()) return;
  last_played_macro_ = macro;
  macros_->play(macro);
  macro.clear();
}

void SessionFrame::dispatch_key(keyboard::KeyWord key) { session_.keys.dispatch(key, true); }

void SessionFrame::line_mode_record_written() {
  ui_.invalidate_screen();
  // A macro that waits for a condition looks at it after every line-mode block.
  engine_->keyboard_restored();
}

void SessionFrame::wheel(int delta) {
  // The turn becomes a macro statement, chosen from the two wheel settings, and goes straight to
  // the frame's own engine.
  engine_->play_text(wheel_statement(delta, settings_.wheel_up, settings_.wheel_down));
}

void SessionFrame::apply_tls_settings() {
  net::ConnectionOptions& o = session_.connection.options;
  // A file set for this run takes precedence over the one in the ini.
  o.tls_ca_file = !tls_ca_file_.empty()
                      ? tls_ca_file_
                      : ini_.get_string(config::kSettingsSection, config::kTlsCaFileKey, "");
  // The list is rebuilt from the ini each time, which would drop certificates accepted only for
  // this run; the loop below puts those back and skips any the ini already holds.
  o.trusted_certificates = net::parse_fingerprint_list(
      ini_.get_string(config::kSettingsSection, config::kTrustedCertificatesKey, ""));
  for (const std::string& fingerprint : trusted_this_run_) {
    if (std::find(o.trusted_certificates.begin(), o.trusted_certificates.end(), fingerprint) ==
        o.trusted_certificates.end()) {
      o.trusted_certificates.push_back(fingerprint);
    }
  }
}

void SessionFrame::trust_for_this_run(std::string fingerprint) {
  trusted_this_run_.push_back(std::move(fingerprint));
  apply_tls_settings();
}

// Kept in pelko.ini for every later session; a file that cannot be written still lets this
// session go on with it.
bool SessionFrame::trust_certificate(std::string_view fingerprint) {
  // Comparing and storing use the normal form, so one fingerprint written in two ways is kept
  // once. Text that yields no fingerprint gives an empty string and is turned down.
  const std::string fp = net::normal_fingerprint(fingerprint);
  if (fp.empty()) return false;
  std::vector<std::string> kept = net::parse_fingerprint_list(
      ini_.get_string(config::kSettingsSection, config::kTrustedCertificatesKey, ""));
  if (std::find(kept.begin(), kept.end(), fp) == kept.end()) {
    kept.push_back(fp);
    std::string value;
    // The comma goes in front of every entry but the first, so A and B give "A,B".
    for (const std::string& one : kept) value += (value.empty() ? "" : ",") + one;
    ini_.write_string(config::kSettingsSection, config::kTrustedCertificatesKey, value);
  }
  // Also added to this run's list, so the certificate still counts when apply_tls_settings reads
  // back an ini that did not take the write.
  trusted_this_run_.push_back(fp);
  apply_tls_settings();
  return true;
}

// --- keyboard profile and oper hooks

std::string SessionFrame::keyboard_file() {
  return std::string(config::text_of(file_.profile.keyboard_file));
}

void SessionFrame::set_keyboard_file(std::string_view name) {
  config::set_text(file_.profile.keyboard_file, name);
}

keyboard::OperHooks::Transfer SessionFrame::transfer_dialog(std::uint8_t oper_code) {
  // Only the code of SendToHost means an upload; any other code that arrives here is taken as a
  // download.
  return transfers_->run(oper_code == keyboard::code_of(keyboard::Oper::SendToHost)
                             ? transfer::Direction::Upload
                             : transfer::Direction::Download);
}

bool SessionFrame::options_notebook() {
  // Page Setup changes the print options alone, which take effect at once: the reconfiguring
  // of a notebook's OK would erase the host's screen for a margin.
  if (options_page_ == kPrintPage) {
    options_page_ = 0;  // the next Options without a page is the notebook's
    page_setup();
    // False tells the caller that there is nothing to reconfigure, though page_setup() may have
    // changed the print options.
    return false;
  }
  return dialogs_->options_notebook(options_page_);
}

// Offers the function to the frame's own parts in turn: printing, the transfer log, then the
// diagnostics, which report whether they took it. What remains belongs to the window, so a new
// function handled by the frame needs its branch before the last line.
void SessionFrame::run(std::uint8_t oper_code) {
  using keyboard::Oper;
  if (oper_code == keyboard::code_of(Oper::PrintScreen) ||
      oper_code == keyboard::code_of(Oper::PrintScreenAsk)) {
    screen_output_->print_screen(oper_code == keyboard::code_of(Oper::PrintScreenAsk),
                                 session_.keys.hooks().selection->shown_selection());
    return;
  }
  if (oper_code == keyboard::code_of(Oper::TransferLog)) {
    transfers_->show_log();
    return;
  }
  if (run_diagnostics_oper(oper_code)) return;
  host_.run_window_function(oper_code);
}

void SessionFrame::key_starting(keyboard::KeyWord key) {
  // Only PrintScreen itself is kept back. PrintScreenAsk is reported like any other key, although
  // run() treats the two together.
  if (!key.is(keyboard::Oper::PrintScreen)) screen_output_->key_pressed();
}

// Copies the print part of the profile into the printing options. It stands apart from
// apply_profile() so that page_setup() can use it without erasing the screen. The loop uses one
// index for both lists, so the profile must hold at least as many layouts as the options.
void SessionFrame::apply_print_options() {
  const config::SessionProfile& p = file_.profile;
  print::PrintOptions& o = core_output_.printing().options;
  for (std::size_t m = 0; m < o.layouts.size(); ++m) {
    print::PrintLayout& layout = o.layouts[m];
    layout.font = std::string(config::text_of(p.print_layouts[m].font));
    layout.values = p.print_layouts[m].values;
    // A damaged file's layout that cannot give a page prints with the standard one.
    if (!print::layout_gives_page(layout) || layout.font.empty()) {
      const config::PrintLayout standard = config::default_print_layout(static_cast<int>(m));
      layout.font = std::string(config::text_of(standard.font));
      layout.values = standard.values;
    }
  }
  o.print_setting = p.print_setting;
  o.user_name = std::string(config::text_of(p.user_name));
  o.printer_name = std::string(config::text_of(p.printer_name));
  if (o.printer_name.empty()) o.printer_name = std::string(platform::kDefaultPrinterName);
  o.save_file_name = std::string(config::text_of(p.save_screen_file));
  o.save_append = p.save_screen_append != 0;
}

// Lets the dialog work on a copy of the values. The profile is written only after the dialog was
// accepted and the whole set passed the check, so a cancelled or refused setup changes nothing.
void SessionFrame::page_setup() {
  config::SessionProfile& p = file_.profile;
  platform::PageSetupValues v;
  for (const config::PrintLayout& layout : p.print_layouts) {
    v.layouts.push_back({std::string(config::text_of(layout.font)),
                         {layout.values.begin(), layout.values.end()}});
  }
  v.user_name = std::string(config::text_of(p.user_name));
  // Taken from the applied options and not from the profile, so a blank name appears as the
  // default printer. Accepting the dialog then stores that name.
  v.printer_name = core_output_.printing().options.printer_name;
  v.print_setting = p.print_setting;
  const screen::Screen& screen = session_.screen;
  v.mode = static_cast<int>(
      print::screen_print_mode(screen.ps.geometry, screen.options.model, screen.default_size()));
  if (!printers_.page_setup(v)) return;
  if (const std::string refusal = print::page_setup_refusal(v); !refusal.empty()) {
    ui_.message_box(refusal, print::kPageSetupCaption, platform::MessageIcon::Exclamation,
                    platform::MessageButtons::Ok);
    return;
  }
  // Copies back by position, so v must still have its layouts in the order in which they were
  // filled in above.
  for (std::size_t m = 0; m < p.print_layouts.size(); ++m) {
    config::set_text(p.print_layouts[m].font, v.layouts[m].font);
    std::copy(v.layouts[m].values.begin(), v.layouts[m].values.end(),
              p.print_layouts[m].values.begin());
  }
  config::set_text(p.user_name, v.user_name);
  config::set_text(p.printer_name, v.printer_name);
  p.print_setting = v.print_setting;
  apply_print_options();
}
transfer::TransferRequest SessionFrame::transfer_request(transfer::Direction direction) const {
  return transfer_request_from(file_.profile, direction);
}

void SessionFrame::remember_transfer_request(const transfer::TransferRequest& request) {
  store_transfer_request(file_.profile, request);
}

// Starts from the request remembered in the profile, puts in the macro's file names and then
// applies its options one by one. The first unknown word ends the call before any transfer starts
// and is returned to the macro. The request is a local copy, so nothing here alters what the
// transfer dialog offers next.
SessionFrame::MacroTransfer SessionFrame::run_macro_transfer(
    transfer::Direction direction, std::string_view pc_file, std::string_view host_file,
    std::span<const std::string_view> options) {
  MacroTransfer result;
  transfer::TransferRequest request = transfer_request(direction);
  request.pc_file = std::string(pc_file);
  request.host_file = std::string(host_file);
  // A member remembered from an earlier request would otherwise be combined with the macro's host
  // file.
  request.member.clear();
  for (const std::string_view word : options) {
    if (!transfer::apply_transfer_option(request, word)) {
      result.unknown_option = std::string(word);
      return result;
    }
  }
  result.result = transfers_->run_for_macro(request);
  return result;
}

transfer::FileTransfer::Started SessionFrame::start_transfer(
    const transfer::TransferRequest& request, bool remember) {
  // Stored before the start, so the request is remembered even when the transfer cannot begin.
  if (remember) store_transfer_request(file_.profile, request);
  // XFERHLI is the macro engine's variable; until it has one, names go as they are typed.
  return transfer_.start(request, {});
}

void SessionFrame::keyboard_editor() { dialogs_->keyboard_editor(); }

void SessionFrame::save_screen_to_disk(std::uint8_t oper_code) {
  screen_output_->save_screen_to_disk(oper_code);
}

void SessionFrame::print_pc_file() { screen_output_->print_pc_file(); }

std::string SessionFrame::session_file_name() {
  return std::string(config::text_of(file_.profile.session_file));
}

void SessionFrame::save_session_as() { dialogs_->save_session_as(); }

void SessionFrame::save_session_as_named(std::string_view name, bool make_shortcut) {
  std::string chosen(config::trim_blanks(name));
  // A name of blanks only is ignored, and the session keeps its current file.
  if (chosen.empty()) return;
  if (chosen.find('.') == std::string::npos) chosen += ".ses";
  config::set_text(file_.profile.session_file, chosen);
  // The profile already carries the new name, so this writes the new file and leaves the old one
  // as it was last saved.
  save_session_file(true);
  if (make_shortcut) dialogs_->make_session_shortcut();
}

void SessionFrame::apply_icon(int icon, bool use_colour) {
  // An icon number outside 0 to kIconCount - 1 is dropped before it can reach the profile or the
  // file.
  if (icon < 0 || icon >= dialogs::kIconCount) return;
  const bool palette_changed = dialogs::apply_icon_to_profile(file_.profile, icon, use_colour);
  host_.set_class_icon(icon);
  // The screen is repainted only if the colours really changed; the window icon is set either way.
  if (palette_changed) {
    host_.profile_applied();
    ui_.invalidate_screen();
  }
  save_session_file(true);
}

// --- session dialog host

std::vector<std::string> SessionFrame::session_files() {
  return dialogs::session_files_in(directory_);
}

void SessionFrame::preview_session() {
  // Applying erases the session's screen, so a preview costs its contents even if the user then
  // picks no other session.
  apply_profile();
  host_.preview_session();
}

void SessionFrame::clear_screen() {
  session_.screen.erase_and_set_mode(screen::ScreenMode::Default);
  ui_.invalidate_screen();
}

bool SessionFrame::save_chosen_session() {
  // False here means that there was no file to write to; past this line the result is that of the
  // write itself.
  if (!loaded_ || !file_backed_) return false;
  return file_.save(config::SaveMode::Always, true, metrics());
}

void SessionFrame::toggle_show_attributes() {
  config::SessionProfile& p = file_.profile;
  // Any non-zero value becomes 0, so a stored 2 is switched off and not flipped to another bit.
  // The change stays in memory until the next save.
  p.show_attribute_positions = p.show_attribute_positions != 0 ? 0 : 1;
  ui_.invalidate_screen();
}

}  // namespace pelko::app

// --- the tool bar and the keypad

namespace pelko::app {

void SessionFrame::open_keypad() {
  // An empty keypad is explained in a message and not opened. This also covers a keypad file that
  // failed at start-up, since that failure does not stop the start.
  if (bar_files_.keypad().buttons().empty()) {
    ui_.message_box(keypad::no_keys_text(config::text_of(file_.profile.keypad_file)),
                    keypad::kNoKeysCaption, platform::MessageIcon::Exclamation,
                    platform::MessageButtons::Ok);
    return;
  }
  keypad_->open(file_.profile.keypad_setting[0] != 0);
}

void SessionFrame::toggle_keypad() {
  if (keypad_->is_open()) {
    keypad_->close();
  } else {
    open_keypad();
  }
}

void SessionFrame::run_button(keypad::BlockKind kind, keyboard::KeyWord word) {
  keyboard::KeyDispatcher& keys = session_.keys;
  // The source has to be set before the dispatch, so that the dispatcher knows which bar's block
  // the word belongs to. The word goes in with false, where typed keys pass true.
  if (kind == keypad::BlockKind::Toolbar) {
    keys.set_toolbar_source();
  } else {
    keys.set_keypad_source();
  }
  keys.dispatch(word, false);
}

void SessionFrame::edit_button_macro(keypad::BlockKind kind, keyboard::KeyWord word) {
  const auto& block = kind == keypad::BlockKind::Toolbar ? bar_files_.toolbar() : bar_files_.keypad();
  // A name that could leave the program folder or change the command line starts nothing.
  if (const auto file = keypad::macro_file_of(block, word)) {
    host_.run_program(keypad::editor_command(*file));
  }
}

void SessionFrame::record_button_macro(keypad::BlockKind kind, keyboard::KeyWord word) {
  // A button cannot start a recording while a macro is active.
  if (macros_->active()) return;
  const auto& block = kind == keypad::BlockKind::Toolbar ? bar_files_.toolbar() : bar_files_.keypad();
  if (const auto file = keypad::macro_file_of(block, word)) macros_->record_into(*file);
}

void SessionFrame::reload_toolbar() {
  bar_files_.load_toolbar(keypad::BarFiles::Mode::Profile);
  // Called after a toolbar reload as well, since the keypad subsystem is the one told when either
  // bar's block changes.
  keypad_->blocks_changed();
}

void SessionFrame::reload_keypad() {
  bar_files_.load_keypad(keypad::BarFiles::Mode::Profile);
  keypad_->blocks_changed();
}

std::string SessionFrame::toolbar_macro_name(std::uint8_t index) {
  return bar_files_.toolbar().macro_name(index);
}

std::string SessionFrame::keypad_macro_name(std::uint8_t index) {
  return bar_files_.keypad().macro_name(index);
}

std::string SessionFrame::toolbar_file() {
  return std::string(config::text_of(file_.profile.toolbar_file));
}

void SessionFrame::set_toolbar_file(std::string_view name) {
  config::set_text(file_.profile.toolbar_file, name);
}

std::string SessionFrame::keypad_file() {
  return std::string(config::text_of(file_.profile.keypad_file));
}

// Tells whether a subsystem is really there by comparing its pointer with the null object it would
// otherwise stand on. Macros are present from construction on, because the constructor installs
// the frame's own engine and set_subsystems() ignores null.
bool SessionFrame::has(Subsystem subsystem) const {
  switch (subsystem) {
    case Subsystem::None: return true;
    case Subsystem::Clipboard:
      return session_.keys.hooks().selection != keyboard::DispatcherHooks::nulls().selection;
    // Printing and saving the screen are the frame's own; without printers they say so.
    case Subsystem::ScreenOutput: return true;
    case Subsystem::Transfers: return transfers_ != &null_transfers_;
    case Subsystem::Macros: return macros_ != &null_macros_;
    case Subsystem::SessionDialogs: return dialogs_ != &null_dialogs_;
    case Subsystem::Keypad: return keypad_ != &null_keypad_;
    // The debug screens, the dump and the debug window are the frame's own.
    case Subsystem::Diagnostics: return true;
    // Nothing builds these yet; each says so here until it arrives with its interface.
    case Subsystem::OptionsNotebook:
    case Subsystem::KeyboardEditor:
    case Subsystem::BarEditors:
      return false;
  }
  // Reached only by a value outside the enumeration. The switch has no default, so a compiler can
  // warn when a new subsystem is added without a case.
  return false;
}

}  // namespace pelko::app
