/*
 * Drives a connection through lookup, opening, countdown, received data, close and reconnect
 * against the fixture's recording socket, user interface, hooks and clock. The tests play the
 * socket's events themselves by calling lookup_finished, connect_completed, readable and closed,
 * and they call tick_cycle for the passing of time. They then compare the status, the messages
 * shown and the counts of socket and hook calls. The order of these calls is the scenario, so
 * moving one usually changes what is tested.
 */
#include <gtest/gtest.h>

#include "net/testing/connection_fixture.h"

namespace pelko::net::testing {
namespace {

using ::testing::ElementsAreArray;
using platform::MessageAnswer;
using platform::OpenStep;

TEST_F(ConnectionTest, DottedAddressConnectsWithoutLookup) {
  c.options.port = 3270;
  connect();
  EXPECT_TRUE(socket.lookups.empty());
  ASSERT_EQ(socket.opened.size(), 1u);
  EXPECT_EQ(socket.opened[0].address, "10.0.0.1");
  EXPECT_EQ(socket.opened[0].port, 3270);
  EXPECT_EQ(s.status(), screen::Status::Connecting);  // until data arrives
  EXPECT_TRUE(socket.watching);
  EXPECT_TRUE(c.connected());
  EXPECT_EQ(c.local_host().address, "10.0.0.9");
  EXPECT_EQ(hooks.refreshes, 1);
  // 0xFF 0xF1 is a telnet IAC NOP. It carries no screen data, yet receiving it is enough to move
  // the status from Connecting to Connected.
  socket.inbound.push_back({0xFF, 0xF1});
  c.readable();
  EXPECT_EQ(s.status(), screen::Status::Connected);
}

TEST_F(ConnectionTest, HostNamesPortsAndIpv6) {
  struct Case {
    const char* host;
    const char* lookup;  // "" when none
    const char* address;
    int port;
  };
  const Case cases[] = {
      {"mainframe.example", "mainframe.example", "192.0.2.7", 23},
      {"mainframe.example:3270", "mainframe.example", "192.0.2.7", 3270},
      {"10.1.2.3:992", "", "10.1.2.3", 992},
      {"::1", "", "::1", 23},
      {"[fe80::1]:2323", "", "fe80::1", 2323},
  };
  for (const auto& k : cases) {
    // The rows share one connection, so the records are emptied to let the size checks count this
    // row alone.
    socket.lookups.clear();
    socket.opened.clear();
    c.options.host = k.host;
    ASSERT_TRUE(c.start_connection(c.options.host)) << k.host;
    // A named host opens its socket only after the lookup answer, which the test gives by hand. A
    // numeric host must have opened already inside start_connection. The ":3270" row also shows
    // that the typed port survives the wait for the lookup.
    if (*k.lookup != 0) {
      ASSERT_EQ(socket.lookups.size(), 1u) << k.host;
      EXPECT_EQ(socket.lookups[0], k.lookup);
      c.lookup_finished(0, k.address);
    } else {
      EXPECT_TRUE(socket.lookups.empty()) << k.host;
    }
    ASSERT_EQ(socket.opened.size(), 1u) << k.host;
    EXPECT_EQ(socket.opened[0].address, k.address);
    EXPECT_EQ(socket.opened[0].port, k.port);
  }
}

TEST_F(ConnectionTest, UnresolvedHostShowsLookupError) {
  c.options.host = "nowhere.invalid";
  connect();
  c.lookup_finished(11001, "");
  EXPECT_EQ(s.status(), screen::Status::NotConnected);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "Error connecting to host, code=11001\nThe IP connection may not be active,\nor the "
            "host cannot be found");
  EXPECT_EQ(ui.messages[0].caption, "Pelko Connection Error 2");
  EXPECT_EQ(ui.messages[0].icon, platform::MessageIcon::Exclamation);
  // Each start of the socket layer must be matched by a cleanup, also when the connection never
  // opened.
  EXPECT_EQ(socket.cleanups, socket.starts);
  EXPECT_TRUE(socket.opened.empty());
}

TEST_F(ConnectionTest, OpeningErrorsHaveTheirTexts) {
  struct Case {
    OpenStep step;
    const char* text;
  };
  const Case cases[] = {{OpenStep::CreateSocket, "Error obtaining socket, code=7"},
                        {OpenStep::RequestNotification, "Error setting Windows interrupt, code=7"},
                        {OpenStep::Connect, "Error connecting to host, code=7"}};
  for (const auto& k : cases) {
    // Without this the single-message check would also count the earlier rows.
    ui.messages.clear();
    // Makes one opening step fail with code 7. The address is numeric, so connect_session reaches
    // the opening without a lookup, and the step alone selects the text.
    socket.open_result = {k.step, 7};
    c.connect_session(ConnectReason::Interactive);
    EXPECT_EQ(s.status(), screen::Status::NotConnected);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, k.text);
    EXPECT_EQ(ui.messages[0].caption, "Pelko Connection Error 2");
    EXPECT_EQ(socket.cleanups, socket.starts);
  }
}

TEST_F(ConnectionTest, StartFailuresAskRetryOrCancel) {
  socket.start_error = 10091;
  // Cancel ends the operation after one message; a Retry would open the dialog.
  ui.answer = MessageAnswer::Cancel;
  c.connect_session(ConnectReason::Interactive);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "Connection startup error, code=10091\nThe IP connection may not be active,\nor the "
            "host was not found");
  EXPECT_EQ(ui.messages[0].caption, "Pelko Connection Error");
  EXPECT_EQ(ui.messages[0].buttons, platform::MessageButtons::RetryCancel);
  EXPECT_EQ(s.status(), screen::Status::NotConnected);
  EXPECT_EQ(hooks.dialogs, 0);
  EXPECT_EQ(hooks.refreshes, 1);

  // Retry opens the connect dialog; a failure there asks again, and Cancel then ends it.
  socket.start_error = 0;
  // The startup now succeeds and the lookup fails instead, which is why the host must be a name: a
  // numeric address would skip the lookup.
  socket.lookup_start_error = 10050;
  c.options.host = "host.example";
  ui.messages.clear();
  ui.answer = MessageAnswer::Retry;
  hooks.dialog_ok = true;
  // The second dialog switches the answer to Cancel, as the lookup goes on failing and Retry would
  // never end. Traced: message 1, Retry, dialog 1, message 2, Retry, dialog 2, message 3, Cancel.
  // That makes two dialogs and three messages.
  hooks.on_dialog = [this] {
    if (hooks.dialogs == 2) ui.answer = MessageAnswer::Cancel;
  };
  c.connect_session(ConnectReason::Interactive);
  EXPECT_EQ(hooks.dialogs, 2);
  ASSERT_EQ(ui.messages.size(), 3u);
  EXPECT_EQ(ui.messages.back().text,
            "Error getting host name, code=10050\nThe IP connection may not be active,\nor the "
            "host was not found");
  EXPECT_EQ(s.status(), screen::Status::NotConnected);
  // One more than before: the whole chain of retries counts as one operation and refreshes once.
  EXPECT_EQ(hooks.refreshes, 2);
}

TEST_F(ConnectionTest, WithoutSessionFileTheDialogComesFirst) {
  hooks.session_file = false;
  hooks.dialog_ok = false;
  c.connect_session(ConnectReason::Interactive);
  EXPECT_EQ(s.status(), screen::Status::Start);
  EXPECT_EQ(hooks.dialogs, 1);
  // The dialog was cancelled before the socket layer was touched.
  EXPECT_EQ(socket.starts, 0);
  EXPECT_EQ(hooks.refreshes, 0);  // Cancel in the dialog ends the operation

  // With the dialog accepted the same call goes on to connect, so the first start and the first
  // refresh appear here.
  hooks.dialog_ok = true;
  c.connect_session(ConnectReason::Interactive);
  EXPECT_EQ(socket.starts, 1);
  EXPECT_EQ(hooks.refreshes, 1);

  hooks.session_file = true;
  hooks.reload_ok = false;
  c.connect_session(ConnectReason::Interactive);
  EXPECT_EQ(socket.starts, 1);  // a session file that cannot be reloaded stops the connect
}

TEST_F(ConnectionTest, CountdownEndsInTimeoutMessage) {
  c.options.host = "slow.example";
  c.options.connect_timeout = 30;
  // The host is a name and no lookup answer is given, so the attempt stays in the lookup while the
  // countdown runs.
  c.connect_session(ConnectReason::Interactive);
  ui.answer = MessageAnswer::Cancel;
  // Each tick takes one off the countdown: 29 of 30 leave 1 and the session is still connecting.
  // The thirtieth tick gives the timeout.
  for (int i = 0; i < 29; ++i) c.tick_cycle();
  EXPECT_EQ(s.status(), screen::Status::Connecting);
  EXPECT_EQ(c.countdown(), 1);
  EXPECT_TRUE(ui.messages.empty());
  c.tick_cycle();
  EXPECT_EQ(s.status(), screen::Status::NotConnected);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Timeout while connecting to slow.example");
  EXPECT_EQ(ui.messages[0].caption, "Pelko Connection Error 1");
  EXPECT_EQ(hooks.window_shows, 1);
  EXPECT_EQ(socket.lookup_cancels, 1);
  // A lookup answer that comes after the timeout is stale.
  c.lookup_finished(0, "192.0.2.1");
  EXPECT_TRUE(socket.opened.empty());
  EXPECT_EQ(s.status(), screen::Status::NotConnected);
}

TEST_F(ConnectionTest, TimeoutRetryConnectsAgainThroughTheDialog) {
  c.options.connect_timeout = 2;
  c.connect_session(ConnectReason::Interactive);
  ui.answer = MessageAnswer::Retry;
  hooks.dialog_ok = true;
  // Two ticks use up the timeout of 2. The Retry has the session file cleared and goes through the
  // dialog, and the new attempt begins with a full countdown of 2 again.
  c.tick_cycle();
  c.tick_cycle();
  EXPECT_EQ(hooks.session_file_clears, 1);
  EXPECT_EQ(hooks.dialogs, 1);
  EXPECT_EQ(s.status(), screen::Status::Connecting);
  EXPECT_EQ(c.countdown(), 2);
}

TEST_F(ConnectionTest, TimeoutOnReconnectIsSilent) {
  c.options.auto_reconnect = true;
  c.options.connect_timeout = 1;
  connect();
  socket.open_result = {};
  // A close without error starts the reconnect by itself, so the attempt that times out on the
  // next tick was not asked for by the user and shows no message.
  c.closed(0);
  ASSERT_EQ(s.status(), screen::Status::Connecting);
  c.tick_cycle();
  EXPECT_EQ(s.status(), screen::Status::NotConnected);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ConnectionTest, AsynchronousConnectFailureWaitsForTheCountdown) {
  c.options.connect_timeout = 3;
  c.connect_session(ConnectReason::Interactive);
  // The failure drops the connection and stops the watching, but does not end the attempt: the one
  // message after three ticks has the timeout caption, "Error 1", and not the "Error 2" of an
  // opening that fails at once.
  c.connect_completed(10061);
  EXPECT_FALSE(c.connected());
  EXPECT_FALSE(socket.watching);
  for (int i = 0; i < 3; ++i) c.tick_cycle();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].caption, "Pelko Connection Error 1");
}

TEST_F(ConnectionTest, KeepAliveEveryKeepAliveTimeCycles) {
  trace.start();
  c.options.keep_alive_time = 90;
  // Long enough that the 100 ticks below do not end the attempt in a timeout.
  c.options.connect_timeout = 1000;
  connect();
  for (int i = 0; i < 100; ++i) c.tick_cycle();
  EXPECT_TRUE(socket.sent.empty());  // CONNECTING is not connected yet
  socket.inbound.push_back({0xFF, 0xF1});
  c.readable();
  // The 100 ticks spent connecting do not count towards the interval. From Connected on, 89 ticks
  // send nothing and the ninetieth sends the first IAC NOP; another 90 bring the second.
  for (int i = 0; i < 89; ++i) c.tick_cycle();
  EXPECT_TRUE(socket.sent.empty());
  c.tick_cycle();
  ASSERT_EQ(socket.sent.size(), 1u);
  EXPECT_THAT(socket.sent[0], ElementsAreArray({0xFF, 0xF1}));
  for (int i = 0; i < 90; ++i) c.tick_cycle();
  EXPECT_EQ(socket.sent.size(), 2u);
  const auto commands = traced(TraceType::Command);
  ASSERT_EQ(commands.size(), 3u);  // the NOP received, two sent
  EXPECT_THAT(commands[1], ElementsAreArray({0xFF, 0xF1}));
}

TEST_F(ConnectionTest, HostCloseTracesErasesAndReconnects) {
  trace.start();
  c.options.auto_reconnect = true;
  connect();
  // A mark in the first cell makes the erase on close visible.
  s.ps.planes.character[0] = 'x';
  // Read before the close, since the reconnect starts the socket layer inside closed().
  const int starts = socket.starts;
  c.closed(0);
  const auto texts = traced(TraceType::Text);
  ASSERT_EQ(texts.size(), 1u);
  // In the Winsock message layout l carries the event in its low half, 0x20 for FD_CLOSE, and the
  // error in its high half, here 0.
  EXPECT_EQ(std::string(texts[0].begin(), texts[0].end()), "FD_CLOSE w=00001234 l=00000020");
  EXPECT_EQ(s.ps.planes.character[0], 0);
  EXPECT_EQ(hooks.profile_saves, 1);
  EXPECT_EQ(socket.starts, starts + 1);
  EXPECT_EQ(c.reason(), ConnectReason::Reconnect);
  EXPECT_EQ(s.status(), screen::Status::Connecting);
  EXPECT_EQ(socket.closes, 1);
}

// A host that accepts and closes at once: the first reconnect is at once, the ones after it
// wait twice as long each time up to a minute, with the wait on the status line; a session that
// lasts makes the next reconnect immediate again.
TEST_F(ConnectionTest, ReconnectsAfterShortSessionsBackOff) {
  c.options.auto_reconnect = true;
  connect();
  c.closed(0);
  EXPECT_EQ(s.status(), screen::Status::Connecting) << "the first at once";
  c.connect_completed(0);
  // One millisecond short of the 30 seconds that count as a lasting session, so this close is
  // followed by a wait.
  clock.now += 29'999;
  c.closed(0);
  // Each round begins with a wait running. One millisecond before its end a tick must not connect
  // and the display still says 1, so the seconds are rounded up; at the exact end the tick
  // connects.
  for (const std::uint32_t wait : {1000u, 2000u, 4000u, 8000u, 16000u, 32000u, 60000u, 60000u}) {
    const int starts = socket.starts;
    EXPECT_EQ(s.status(), screen::Status::NotConnected) << wait;
    EXPECT_EQ(c.reconnect_wait_seconds(), static_cast<int>(wait / 1000)) << wait;
    clock.now += wait - 1;
    c.tick_cycle();
    EXPECT_EQ(socket.starts, starts) << wait;
    EXPECT_EQ(c.reconnect_wait_seconds(), 1) << wait;
    clock.now += 1;
    c.tick_cycle();
    EXPECT_EQ(socket.starts, starts + 1) << wait;
    EXPECT_EQ(s.status(), screen::Status::Connecting) << wait;
    EXPECT_FALSE(c.reconnect_wait_seconds().has_value()) << wait;
    // The clock does not move between these two calls, so the session lasts no time and the next
    // wait doubles: 1000, 2000 and so on to 32000, then 60000 in place of 64000.
    c.connect_completed(0);
    c.closed(0);
  }
  EXPECT_TRUE(ui.messages.empty());

  // The user's own connect ends the wait.
  c.connect_session(ConnectReason::Interactive);
  EXPECT_EQ(s.status(), screen::Status::Connecting);
  EXPECT_FALSE(c.reconnect_wait_seconds().has_value());

  // A session of 30 seconds: the reconnect after it is at once, and the waits start again.
  c.connect_completed(0);
  // Exactly 30 seconds is already a lasting session.
  clock.now += 30'000;
  c.closed(0);
  EXPECT_EQ(s.status(), screen::Status::Connecting);
  c.connect_completed(0);
  c.closed(0);
  // The wait is back to one second, not the 60 reached above.
  EXPECT_EQ(c.reconnect_wait_seconds(), 1);
}

TEST_F(ConnectionTest, CloseOnDisconnectOnlyWithoutError) {
  c.options.close_on_disconnect = true;
  connect();
  // A close with an error code leaves the window open, so that only the clean close after the
  // second connect closes it.
  c.closed(10054);
  EXPECT_EQ(hooks.window_closes, 0);
  EXPECT_EQ(s.status(), screen::Status::NotConnected);
  connect();
  c.closed(0);
  EXPECT_EQ(hooks.window_closes, 1);
}

TEST_F(ConnectionTest, CloseDuringAScanWaitsForTheScanToEnd) {
  // The host's write raises an invalid-address box; the host closes while it is open.
  struct ClosingUi : platform::testing::RecordingUi {
    Connection* connection = nullptr;
    MessageAnswer message_box(std::string_view text, std::string_view caption,
                              platform::MessageIcon icon, platform::MessageButtons b) override {
      // Runs the close in the middle of readable(), while the record that raised the box is still
      // being processed.
      if (connection != nullptr) connection->closed(0);
      return RecordingUi::message_box(text, caption, icon, b);
    }
  };
  // The screen takes its user interface when it is built, so this one needs its own screen,
  // dispatcher and connection; socket, clock, trace and hooks are the fixture's.
  ClosingUi closing;
  screen::Screen screen(closing);
  datastream::RecordDispatcher dispatcher(screen, clock);
  Connection conn(screen, dispatcher, socket, clock, trace, hooks);
  conn.options.host = "10.0.0.1";
  conn.connect_session(ConnectReason::Interactive);
  conn.connect_completed(0);
  // Set only now, so that no box before the received data can trigger the close.
  closing.connection = &conn;
  // IAC DO END-OF-RECORD, then an Erase/Write record whose Set Buffer Address order (0x11) has the
  // address 0x7F 0x7F. In 12-bit form that is 63 * 64 + 63 = 4095, beyond the screen. A second
  // record in the same chunk leaves the scan with work to do after the box closes.
  socket.inbound.push_back({0xFF, 0xFD, 0x19, 0xF5, 0xC3, 0x11, 0x7F, 0x7F, 0xC1, 0xFF, 0xEF,
                            0xF1, 0xC3, 0xC2, 0xFF, 0xEF});
  conn.readable();
  ASSERT_EQ(closing.messages.size(), 1u);
  EXPECT_EQ(closing.messages[0].caption, "Invalid buffer address");
  EXPECT_EQ(screen.status(), screen::Status::NotConnected);
  EXPECT_EQ(socket.closes, 1);
}

TEST_F(ConnectionTest, ConnectResetsTheSession) {
  c.options.tn3270e = true;
  connect();
  // IAC DO TN3270E, which turns the mode on and line mode off, so the reset has both to undo.
  socket.inbound.push_back({0xFF, 0xFD, 0x28});
  c.readable();
  EXPECT_TRUE(s.modes.tn3270e);
  // The values up to the close are leftovers planted by hand; with auto reconnect not asked for
  // here, the connect() after the close is what must clear them.
  c.negotiator().sequence = 9;
  s.lu_name = "LU9";
  clock.now = 5000;
  d.response.aid_sent = true;
  c.closed(0);
  connect();
  EXPECT_FALSE(s.modes.tn3270e);
  EXPECT_TRUE(s.modes.line_mode);
  EXPECT_EQ(c.negotiator().sequence, 0);
  EXPECT_EQ(s.lu_name, "");
  // The send time is not zeroed but set to the clock, 5000, at the new connect.
  EXPECT_EQ(d.response.send_time_ms, 5000u);
  EXPECT_FALSE(d.response.aid_sent);
}

// The first connection is left with no translation (DO 102) and an SSCP-LU record as the last
// one received; the next, a TN3270E connection without DO END-OF-RECORD, starts clean.
TEST_F(ConnectionTest, NextConnectionForgetsNoTranslationAndTheLastDataType) {
  c.options.tn3270e = true;
  connect();
  feed({0xFF, 0xFD, 0x66, 0xFF, 0xFD, 0x28});
  feed(framed({0x07, 0x00, 0x00, 0x00, 0x00, 0xC1}));
  ASSERT_TRUE(s.modes.no_translation);
  ASSERT_EQ(s.modes.last_data_type, 7);
  c.closed(0);
  // DO END-OF-RECORD would clear no_translation as well, so this connection goes without it to
  // show that the reset does the clearing.
  connect();
  EXPECT_FALSE(s.modes.no_translation);
  EXPECT_EQ(s.modes.last_data_type, 0);

  // Line-mode text first; the SSCP-LU record that follows other data erases the screen.
  feed(ascii("hi"));
  feed({0xFF, 0xFD, 0x28});
  // The type before this record is 0, not 7, so its header erases "hi" and row 0 holds only "A".
  // Had the 7 survived from the first connection, the erase would be skipped.
  feed(framed({0x07, 0x00, 0x00, 0x00, 0x00, 0xC1}));
  EXPECT_EQ(row_text(0), "A");
  // 3270 data is translated: host 0xC1 is the PC's "A", not 0xC1.
  feed(framed({0x00, 0x00, 0x00, 0x00, 0x01, 0xF5, 0xC3, 0xC1}));
  EXPECT_EQ(s.ps.planes.character[0], 'A');
}

}  // namespace
}  // namespace pelko::net::testing
