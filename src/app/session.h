// One terminal session: the presentation space, the write path, the replies, the connection and
// the key dispatcher, wired to each other. The session frame (session_frame.h) owns one and
// gives it its options; front ends deliver events to it (socket events to `connection`, keys to
// `keys`). Tests create as many as they like.
#pragma once

#include <string>

#include "app/keyboard_adapters.h"
#include "datastream/host_actions.h"
#include "datastream/inbound_replies.h"
#include "datastream/record_dispatcher.h"
#include "datastream/structured_fields.h"
#include "keyboard/field_editor.h"
#include "keyboard/key_dispatcher.h"
#include "net/connection.h"
#include "net/trace.h"
#include "platform/clock.h"
#include "platform/socket.h"
#include "platform/ui.h"

namespace pelko::app {

// The key dispatcher's way to the host, through the session's connection.
class ConnectionLink final : public keyboard::HostLink {
 public:
  explicit ConnectionLink(net::Connection& connection) : connection_(connection) {}
  void send_direct(keyboard::Bytes bytes) override { connection_.send_unframed(bytes); }
  void send_record_with_time(keyboard::Bytes bytes) override {
    connection_.send_record_with_time(bytes);
  }
  bool remote_echo() override { return connection_.negotiator().remote_echo(); }
  void show_line_mode(keyboard::Bytes bytes) override { connection_.show_line_mode(bytes); }
  void release() override { connection_.release(); }
  void reconnect(bool) override { connection_.connect_session(net::ConnectReason::Interactive); }

 private:
  net::Connection& connection_;
};

// The editor's view of the keyboard: the front end's key translator once it has one, else no
// shift held and no dead key.
class TypingRelay final : public keyboard::TypingContext {
 public:
  void set(const keyboard::TypingContext* target) { target_ = target; }
  bool shift_held() const override { return target_ != nullptr && target_->shift_held(); }
  bool dead_key_pending() const override {
    return target_ != nullptr && target_->dead_key_pending();
  }

 private:
  const keyboard::TypingContext* target_ = nullptr;
};

struct SessionPlatform {
  platform::Ui& ui;
  platform::Clock& clock;
  platform::Socket& socket;
  net::ConnectionHooks& connection_hooks;
};

class Session {
 public:
  // trace_path: the trace file used when tracing is switched on (empty: none).
  Session(SessionPlatform platform, std::string trace_path = {});
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  screen::Screen screen;
  datastream::RecordDispatcher dispatcher;
  net::Trace trace;
  net::Connection connection;
  datastream::InboundReplies replies;
  datastream::StructuredFields structured_fields;
  datastream::HostActions host_actions;
  keyboard::KeyDispatcher keys;
  // Point it at the front end's key translator (`typing.set(&translator)`).
  TypingRelay typing;
  // Typing and the editing keys; selection and the event macros are the null ones until their
  // subsystems exist.
  keyboard::ScreenFieldEditor editor;

 private:
  ConnectionLink link_;
  KeyboardLink keyboard_link_{keys};
  ReplyLink reply_link_{replies};
};

}  // namespace pelko::app
