/*
 * Builds one session and ties its parts together. Members are constructed in the order session.h
 * declares them, so each initialiser takes references to parts that already exist, and the
 * constructor body then fills in the links that run back the other way.
 */
#include "app/session.h"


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
      host_actions(screen, connection, platform.ui),
      keys(screen),
      editor(screen, *keys.hooks().selection, no_event_macros(), typing),
      link_(connection) {
  replies.take_read_buffer_start_from(&dispatcher);
  auto& c = dispatcher.collaborators();
  c.replies = &replies;
  c.structured_fields = &structured_fields;
  c.host_actions = &host_actions;
  structured_fields.host_actions = &host_actions;
  c.keyboard = &keyboard_link_;
  // The adapters are members too, so these pointers hold for as long as the session does.
  keys.hooks().replies = &reply_link_;
  keys.hooks().link = &link_;
  keys.hooks().editor = &editor;
}

}  // namespace pelko::app
