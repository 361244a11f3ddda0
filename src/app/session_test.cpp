// The session's subsystems talk to each other: a host query is answered through the connection,
// an Enter key sends the modified fields, and the host's keyboard restore drains type-ahead.
#include "app/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "keyboard/key_functions.h"
#include "net/testing/connection_fixture.h"

namespace pelko::app {
namespace {

using net::testing::ByteVector;

using net::testing::framed;

struct SessionTest : ::testing::Test {
  platform::testing::RecordingUi ui;
  platform::ManualClock clock;
  net::testing::FakeSocket socket;
  net::testing::RecordingHooks hooks;
  Session session{{ui, clock, socket, hooks}};

  void SetUp() override {
    session.connection.options.host = "10.0.0.1";
    session.connection.connect_session(net::ConnectReason::Interactive);
    session.connection.lookup_finished(0, "10.0.0.1");
    session.connection.connect_completed(0);
    feed(net::testing::plain_negotiation());
  }
  void feed(const ByteVector& bytes) {
    socket.inbound.push_back(bytes);
    session.connection.readable();
  }
  // The last record the session sent, without its IAC EOR.
  ByteVector last_record() const {
    for (auto it = socket.sent.rbegin(); it != socket.sent.rend(); ++it) {
      if (it->size() >= 2 && (*it)[it->size() - 2] == 0xFF && it->back() == 0xEF) {
        return ByteVector(it->begin(), it->end() - 2);
      }
    }
    return {};
  }
  keyboard::KeyWord key(std::string_view name) {
    const auto k = keyboard::catalogue_find(name);
    EXPECT_TRUE(k.has_value()) << name;
    return *k;
  }
};

TEST_F(SessionTest, ReadPartitionQueryIsAnsweredWithQueryReplies) {
  feed(framed({0xF3, 0x00, 0x05, 0x01, 0xFF, 0x02}));
  const ByteVector reply = last_record();
  ASSERT_FALSE(reply.empty());
  EXPECT_EQ(reply[0], 0x88) << "structured-field AID";
}

TEST_F(SessionTest, EnterSendsTheModifiedFieldAndLocksTheKeyboard) {
  // Erase/Write: protected label, an unprotected field holding "ABC" with its modified tag set.
  feed(framed({0xF5, 0xC2, 0x11, 0x40, 0x40, 0x1D, 0x60, 0xC1, 0x1D, 0x41, 0xC1, 0xC2, 0xC3,
               0x1D, 0x60, 0x11, 0x40, 0xC3, 0x13}));
  ASSERT_EQ(session.screen.status(), screen::Status::Unlocked);
  session.keys.dispatch(key("Enter"), true);
  EXPECT_EQ(session.screen.status(), screen::Status::SysLock);
  const ByteVector sent = last_record();
  // AID Enter, cursor at 3 (12-bit 40 C3), SBA to the field's first position 3, then ABC.
  EXPECT_EQ(sent, (ByteVector{0x7D, 0x40, 0xC3, 0x11, 0x40, 0xC3, 0xC1, 0xC2, 0xC3}));
}

TEST_F(SessionTest, KeysTypedAheadRunAfterTheHostRestoresTheKeyboard) {
  session.keys.options.type_ahead = true;
  feed(framed({0xF5, 0xC2, 0x1D, 0x40}));
  session.keys.dispatch(key("PF3"), true);
  session.keys.dispatch(key("PF8"), false);  // locked: queued, as a keypad button would be
  const auto sent_before = socket.sent.size();
  feed(framed({0xF1, 0xC2}));
  ASSERT_GT(socket.sent.size(), sent_before);
  EXPECT_EQ(last_record()[0], 0xF8) << "PF8 went out after the restore";
  EXPECT_EQ(session.screen.status(), screen::Status::SysLock);
}

TEST_F(SessionTest, TypedCharactersGoIntoTheFieldAndOutWithEnter) {
  // A protected label "A", then an empty unprotected field whose data starts at 3, the cursor
  // in it.
  feed(framed({0xF5, 0xC2, 0x11, 0x40, 0x40, 0x1D, 0x60, 0xC1, 0x1D, 0x40, 0x13}));
  ASSERT_EQ(session.screen.status(), screen::Status::Unlocked);
  for (const char c : std::string_view("hi")) {
    session.keys.dispatch(keyboard::KeyWord::make(keyboard::KeyKind::Char,
                                                  static_cast<std::uint8_t>(c)),
                          true);
  }
  session.keys.dispatch(key("Enter"), true);
  // AID, the cursor after the typed text (address 5), SBA 3 and "hi" in the host code page.
  EXPECT_EQ(last_record(), (ByteVector{0x7D, 0x40, 0xC5, 0x11, 0x40, 0xC3, 0x88, 0x89}));
}

// The front end's key translator reaches the editor through the session: with the numeric field
// lock on, a letter goes into a numeric field only while Shift is held.
TEST_F(SessionTest, TheEditorAsksTheFrontEndsTypingContextAboutShift) {
  struct Shift final : keyboard::TypingContext {
    bool held = false;
    bool shift_held() const override { return held; }
    bool dead_key_pending() const override { return false; }
  } shift;
  session.editor.options.numeric_field_lock = true;
  // A numeric unprotected field from 1, the cursor in it.
  feed(framed({0xF5, 0xC2, 0x11, 0x40, 0x40, 0x1D, 0x50, 0x13}));
  const auto type_a = [&] {
    session.keys.dispatch(keyboard::KeyWord::make(keyboard::KeyKind::Char, 'a'), true);
  };
  type_a();
  EXPECT_EQ(session.screen.status(), screen::Status::Protected) << "no context: no Shift";
  session.keys.dispatch(key("Reset"), true);
  session.typing.set(&shift);
  shift.held = true;
  type_a();
  EXPECT_EQ(session.screen.status(), screen::Status::Unlocked);
  EXPECT_EQ(session.screen.ps.cursor, 2) << "the letter was typed";
  shift.held = false;
  type_a();
  EXPECT_EQ(session.screen.status(), screen::Status::Protected);
}

// The keyboard and the data stream reach each other only through the session's links: a PA key's
// lone AID goes out through the replies, and with screen capture on every keyboard restore of a
// host write has the key dispatcher append the screen.
TEST_F(SessionTest, KeysAndHostWritesReachEachOtherThroughTheSession) {
  struct Saves final : keyboard::NullOperHooks {
    std::vector<std::uint8_t> codes;
    void save_screen_to_disk(std::uint8_t code) override { codes.push_back(code); }
  } saves;
  session.keys.hooks().oper = &saves;
  feed(framed({0xF5, 0xC2, 0x1D, 0x40}));
  session.keys.dispatch(keyboard::KeyWord::make(keyboard::Action::PA1), true);
  EXPECT_EQ(last_record(), ByteVector{0x6C});

  session.keys.dispatch(keyboard::KeyWord::make(keyboard::Oper::ScreenCapture), true);
  feed(framed({0xF1, 0xC2}));
  feed(framed({0xF1, 0x00}));  // no keyboard restore: nothing saved
  EXPECT_EQ(saves.codes,
            (std::vector<std::uint8_t>{keyboard::code_of(keyboard::Oper::SaveScreenToDisk),
                                       keyboard::code_of(keyboard::Oper::AppendScreenToDisk)}));
}

}  // namespace
}  // namespace pelko::app
