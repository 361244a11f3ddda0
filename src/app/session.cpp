#include "app/session.h"

#include "config/profile_apply.h"

namespace pelko::app {
namespace {

// Stateless, so one of each serves every session.
keyboard::NullEventMacros& no_event_macros() {
  static keyboard::NullEventMacros macros;
  return macros;
}

}  // namespace

Session::Session(SessionPlatform platform, std::string trace_path)
    : screen(platform.ui),
      dispatcher(screen, platform.clock),
      trace(std::move(trace_path)),
      connection(screen, dispatcher, platform.socket, platform.clock, trace,
                 platform.connection_hooks),
      replies(screen, connection),
      structured_fields(screen, connection, replies, dispatcher),
      keys(screen),
      editor(screen, *keys.hooks().selection, no_event_macros(), typing),
      link_(connection) {
  replies.take_read_buffer_start_from(&dispatcher);
  auto& c = dispatcher.collaborators();
  c.replies = &replies;
  c.structured_fields = &structured_fields;
  c.keyboard = &keyboard_link_;
  keys.hooks().replies = &reply_link_;
  keys.hooks().link = &link_;
  keys.hooks().editor = &editor;
}

void Session::apply(const config::SessionProfile& profile,
                    const config::ProgramSettings& settings) {
  config::apply_terminal_type_names(settings, screen.terminal_types);
  config::apply_profile_to_screen(profile, screen);
  dispatcher.options = config::write_options_from(profile, settings);

  net::ConnectionOptions& o = connection.options;
  o.host = std::string(config::text_of(profile.host_name));
  o.port = profile.port;
  o.tn3270e = profile.tn3270e_requested != 0;
  o.lu_name = std::string(config::text_of(profile.lu_name));
  o.connect_timeout = profile.connect_timeout;
  o.auto_reconnect = profile.auto_reconnect != 0;
  o.keep_alive_time = settings.keep_alive_time;
  o.close_on_disconnect = settings.close_on_disconnect != 0;
  o.no_macro_on_reconnect = settings.no_macro_on_reconnect != 0;

  keyboard::KeyOptions& k = keys.options;
  k.type_ahead = profile.type_ahead != 0;
  k.reset_insert_on_action_key = profile.reset_insert_on_action_key != 0;
  k.toggle_insert_key = profile.toggle_insert_key != 0;
  k.attention_reset = settings.attention_reset != 0;
  k.attention_method = settings.attention_method;
  k.no_reset_clock = settings.no_reset_clock != 0;
  k.startup_macro = std::string(config::text_of(profile.startup_macro));

  keyboard::EditOptions& e = editor.options;
  e.all_upper_case = profile.all_upper_case != 0;
  e.all_upper_case_input = settings.all_upper_case_input != 0;
  e.numeric_field_lock = profile.numeric_field_lock != 0;
  e.prefix_input_with_spaces = profile.prefix_input_with_spaces != 0;
  e.enable_auto_skip = profile.enable_auto_skip != 0;
  e.auto_skip_all_fields = settings.auto_skip_all_fields != 0;
  e.skip_at_end_of_field = profile.skip_at_end_of_field != 0;
  e.keyclick_on_error = profile.keyclick_on_error != 0;
  e.keyclick_sound = std::string(config::text_of(profile.keyclick_sound));
  e.normal_cursor_backspace = profile.normal_cursor_backspace;
  e.insert_cursor_backspace = profile.insert_cursor_backspace;

  structured_fields.options.transfer_block_size = profile.transfer_block_size;
  structured_fields.options.reply_code_page = settings.reply_codepage != 0;
  structured_fields.options.dft_mode = profile.dft_mode != 0;
}

void connect_at_first_paint(Session& session, const FirstPaintAction& action,
                            config::SessionProfile& profile, platform::Ui& ui) {
  net::Connection& connection = session.connection;
  if (action.kind == FirstPaintAction::Kind::ConnectToHost) {
    config::set_text(profile.host_name, action.host);
    if (action.also_last_host) config::set_text(profile.last_host_name, action.host);
    connection.options.host = action.host;
    if (connection.start_connection(action.host)) return;
    session.screen.set_status(screen::Status::NotConnected);
    if (ui.message_box(connection.message(), "Pelko Connection Error", platform::MessageIcon::None,
                       platform::MessageButtons::RetryCancel) != platform::MessageAnswer::Retry) {
      return;
    }
    config::set_text(profile.session_file, "");
  } else if (action.clear_session_file) {
    config::set_text(profile.session_file, "");
  }
  connection.connect_session(net::ConnectReason::Interactive);
}

bool load_profile_country_tables(const config::SessionProfile& profile, const std::string& path,
                                 intl::CountryTables& tables, platform::Ui& ui) {
  intl::CountrySelection selection;
  selection.screen_code_page = std::string(config::text_of(profile.screen_code_page));
  selection.pc_code_page = std::string(config::text_of(profile.pc_code_page));
  const std::string keyboard(config::text_of(profile.keyboard_modifications));
  if (!keyboard.empty()) selection.keyboard = keyboard;
  intl::CountryTables loaded;
  if (!intl::load_country_tables(path, intl::CountryMode::CodePages, selection, loaded, ui) ||
      !intl::load_country_tables(path, intl::CountryMode::Keyboard, selection, loaded, ui)) {
    return false;
  }
  tables = std::move(loaded);
  return true;
}

}  // namespace pelko::app
