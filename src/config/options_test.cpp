/*
 * Checks setting, reading back and change effects of table options on profiles held in memory.
 * Where old contents matter, a test fills the bytes first, so that a refused value can be shown to
 * leave them alone and a stored text to clear them. Effects are observed through recording
 * implementations of ChangeEffects, Ui and SessionReloads instead of a real window. Further tests
 * look at the byte order of number fields and at the table itself.
 */
#include "config/options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "platform/testing/recording_ui.h"

namespace pelko::config {
namespace {

// Appends one entry per call, so a test sees both which effect ran and how often.
class RecordingEffects : public ChangeEffects {
 public:
  void reconnect_notice() override { ran.push_back(ChangeEffect::ReconnectNotice); }
  void redraw_status_line() override { ran.push_back(ChangeEffect::StatusLine); }
  void repaint_terminal() override { ran.push_back(ChangeEffect::Repaint); }
  void refit_window() override { ran.push_back(ChangeEffect::WindowResize); }
  void reload_keyboard() override { ran.push_back(ChangeEffect::KeyboardReload); }
  void reload_toolbar() override { ran.push_back(ChangeEffect::ToolbarReload); }
  void reload_keypad() override { ran.push_back(ChangeEffect::KeypadReload); }
  std::vector<ChangeEffect> ran;
};

// The keywords, the value to set and the expected outcome. After an Ok the same value must come
// back from get_option.
struct SetCase {
  const char* section;
  const char* item;
  OptionValue value;
  OptionResult result;
  ChangeEffect effect;  // None: nothing runs
};

TEST(OptionTable, SetValidatesAndRunsTheEffectOnlyOnSuccess) {
  // HOSTNAME accepts 64 characters: this length passes, and one more gives TooLong.
  const std::string s64(64, 'h');
  // Several rows sit on either side of a limit: FILENAME takes 12 characters, so abcdefgh.txt fits
  // and abcdefghi.txt, with 13, does not. The text with a zero inside needs its length of 3 given,
  // or the string would end after the a.
  const std::vector<SetCase> cases = {
      {"DISPLAY", "BLINKINGTEXT", 3L, OptionResult::OutOfRange, ChangeEffect::None},
      {"DISPLAY", "BLINKINGTEXT", 2L, OptionResult::Ok, ChangeEffect::Repaint},
      {"display", "blinkingText", 1L, OptionResult::Ok, ChangeEffect::Repaint},
      {"DISPLAY", "ALARM", 2L, OptionResult::OutOfRange, ChangeEffect::None},
      {"DISPLAY", "ALARM", -1L, OptionResult::OutOfRange, ChangeEffect::None},
      {"DISPLAY", "ALARM", std::string("1"), OptionResult::WrongKind, ChangeEffect::None},
      {"DISPLAY", "ALARM", 1L, OptionResult::Ok, ChangeEffect::None},
      {"GENERAL", "HOSTNAME", s64, OptionResult::Ok, ChangeEffect::ReconnectNotice},
      {"GENERAL", "HOSTNAME", s64 + "x", OptionResult::TooLong, ChangeEffect::None},
      {"GENERAL", "FILENAME", std::string("abcdefgh.txt"), OptionResult::Ok, ChangeEffect::None},
      {"GENERAL", "FILENAME", std::string("abcdefghi.txt"), OptionResult::TooLong,
       ChangeEffect::None},
      {"GENERAL", "STATUSLINE", std::string("a\0b", 3), OptionResult::WrongKind,
       ChangeEffect::None},
      {"GENERAL", "STATUSLINE", std::string(""), OptionResult::Ok, ChangeEffect::StatusLine},
      {"GENERAL", "EDITKEYBOARD", std::string("my.key"), OptionResult::Ok,
       ChangeEffect::KeyboardReload},
      {"GENERAL", "EDITTOOLBAR", std::string("my.bar"), OptionResult::Ok,
       ChangeEffect::ToolbarReload},
      {"GENERAL", "EDITKEYPAD", std::string("my.pad"), OptionResult::Ok,
       ChangeEffect::KeypadReload},
      {"GENERAL", "CONNECTTIMEOUT", 232L, OptionResult::OutOfRange, ChangeEffect::None},
      {"FONT", "BORDERSIZE", 99L, OptionResult::Ok, ChangeEffect::WindowResize},
      {"MISC", "TRANSFERBLOCKSIZE", 32000L, OptionResult::Ok, ChangeEffect::None},
      {"MISC", "TRANSFERBLOCKSIZE", 32001L, OptionResult::OutOfRange, ChangeEffect::None},
      {"MISC", "TRANSFERBLOCKSIZE", std::string("2500"), OptionResult::WrongKind,
       ChangeEffect::None},
      {"COLORS", "ANYTHING", 1L, OptionResult::UnknownItem, ChangeEffect::None},
      {"DISPLAY", "FONTNAME", std::string("x"), OptionResult::UnknownItem, ChangeEffect::None},
      {"DISPLAYS", "ALARM", 1L, OptionResult::UnknownSection, ChangeEffect::None},
  };
  for (const SetCase& c : cases) {
    SessionProfile p{};
    std::memset(profile_bytes(p), 0x41, kProfileSize);  // texts and numbers other than any set
    const SessionProfile before = p;
    RecordingEffects effects;
    const OptionResult r = set_option(p, c.section, c.item, c.value, effects);
    SCOPED_TRACE(std::string(c.section) + " " + c.item);
    EXPECT_EQ(r, c.result);
    if (c.result != OptionResult::Ok) {
      // The comparison covers the whole profile, so a stray write to another field would show too.
      EXPECT_EQ(std::memcmp(&before, &p, kProfileSize), 0);
      EXPECT_TRUE(effects.ran.empty());
      continue;
    }
    OptionValue back;
    ASSERT_EQ(get_option(p, c.section, c.item, back), OptionResult::Ok);
    // The variants must hold the same kind as well as the same value: a number that came back as
    // text would fail.
    EXPECT_EQ(back, c.value);
    if (c.effect == ChangeEffect::None) {
      EXPECT_TRUE(effects.ran.empty());
    } else {
      EXPECT_EQ(effects.ran, std::vector<ChangeEffect>{c.effect});
    }
  }
}

TEST(OptionTable, TextItemsTakeNumbersAsDecimalTextAndAreZeroPadded) {
  SessionProfile p{};
  // The old text is longer than the new one, so leftovers would show up after the digits.
  std::memset(p.session_name.data(), 'z', p.session_name.size());
  NullChangeEffects none;
  ASSERT_EQ(set_option(p, "GENERAL", "SESSIONNAME", 12345L, none), OptionResult::Ok);
  EXPECT_EQ(text_of(p.session_name), "12345");
  // The five digits fill indexes 0 to 4, and the rest must be zero up to the end of the field.
  for (std::size_t i = 5; i < p.session_name.size(); ++i) EXPECT_EQ(p.session_name[i], '\0');
  // Just past the field, nothing is touched.
  EXPECT_EQ(p.host_name[0], '\0');
}

TEST(OptionTable, WordItemsAreLittleEndianSixteenBitFields) {
  SessionProfile p{};
  NullChangeEffects none;
  ASSERT_EQ(set_option(p, "MISC", "TRANSFERBLOCKSIZE", 0x1234L, none), OptionResult::Ok);
  // 0x1234 is 4660, within the limit of 32000. Its low byte 0x34 comes first.
  EXPECT_EQ(profile_bytes(p)[0x98A], 0x34);
  EXPECT_EQ(profile_bytes(p)[0x98B], 0x12);
  OptionValue v;
  ASSERT_EQ(get_option(p, "misc", "transferblocksize", v), OptionResult::Ok);
  EXPECT_EQ(std::get<long>(v), 0x1234L);
}

TEST(OptionTable, EveryItemAddressesItsOwnFieldInAListedSection) {
  std::set<std::size_t> offsets;
  for (const auto& o : kOptionTable) {
    // insert reports false for an offset seen before, which means that two entries share a field.
    EXPECT_TRUE(offsets.insert(o.offset).second) << o.item;
    // Comparing addresses catches a repeated keyword pair, because the search would return the
    // earlier entry.
    EXPECT_EQ(find_option(o.section, o.item), &o) << o.item;
  }
  EXPECT_EQ(kOptionTable.size(), 66U);
}

TEST(OptionTable, ReconnectNoticeTellsTheUserAndStartsTheReconnect) {
  platform::testing::RecordingUi ui;
  // The other hooks keep their empty defaults, since this test needs the reconnect alone.
  struct Reloads : SessionReloads {
    void start_reconnect() override { ++reconnects; }
    int reconnects = 0;
  } reloads;
  UiChangeEffects effects(ui, reloads);
  SessionProfile p{};
  ASSERT_EQ(set_option(p, "DISPLAY", "TERMINALMODEL", 4L, effects), OptionResult::Ok);
  ASSERT_EQ(ui.messages.size(), 1U);
  EXPECT_EQ(ui.messages[0].text, "A Reconnect is necessary to put your changes into effect.");
  EXPECT_EQ(ui.messages[0].caption, "Pelko Connection/Session Change");
  EXPECT_EQ(ui.messages[0].icon, platform::MessageIcon::Exclamation);
  EXPECT_EQ(reloads.reconnects, 1);

  // RULER carries Repaint, and the count of 1 also shows that the reconnect before it did not
  // invalidate the screen.
  ASSERT_EQ(set_option(p, "CURSOR", "RULER", 3L, effects), OptionResult::Ok);
  EXPECT_EQ(ui.screen_invalidations, 1);
  ASSERT_EQ(set_option(p, "DISPLAY", "ROW/COLONSTATUSLINE", 1L, effects), OptionResult::Ok);
  EXPECT_EQ(ui.status_redraws, 1);
}

}  // namespace
}  // namespace pelko::config
