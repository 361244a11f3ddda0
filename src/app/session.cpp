#include "app/session.h"

#include "config/profile_apply.h"

namespace pelko::app {

Session::Session(SessionPlatform platform, std::string trace_path)
    : screen(platform.ui),
      dispatcher(screen, platform.clock),
      trace(std::move(trace_path)),
      connection(screen, dispatcher, platform.socket, platform.clock, trace,
                 platform.connection_hooks),
      replies(screen, connection),
      structured_fields(screen, connection, replies, dispatcher),
      keys(screen),
      link_(connection) {
  replies.take_read_buffer_start_from(&dispatcher);
  auto& c = dispatcher.collaborators();
  c.replies = &replies;
  c.structured_fields = &structured_fields;
  c.keyboard = &keys;
  keys.hooks().replies = &replies;
  keys.hooks().link = &link_;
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

  structured_fields.options.transfer_block_size = profile.transfer_block_size;
  structured_fields.options.reply_code_page = settings.reply_codepage != 0;
  structured_fields.options.dft_mode = profile.dft_mode != 0;
}

}  // namespace pelko::app
