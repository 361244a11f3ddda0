/*
 * Feeds whole command lines to the parser and compares the slots it fills. A table of inputs
 * covers the option forms, so a new form needs only a new row, and two further tests cover an
 * unknown option and the ways a value ends. The parser keeps nothing between calls, so the order
 * of the rows does not matter.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace pelko::app {
namespace {

// An empty string demands that the slot is empty; it does not mean "not checked".
struct Case {
  const char* text;
  const char* session;
  const char* macro;
  const char* url;
  const char* host;
  const char* invalid;
};

TEST(CommandLine, FillsTheSlotOfEachOption) {
  const Case cases[] = {
      {"-s work", "work", "", "", "", ""},
      {"/S work", "work", "", "", "", ""},
      {"work", "work", "", "", "", ""},
      {"/swork", "work", "", "", "", ""},
      {"  -Swork.ses  ", "work.ses", "", "", "", ""},
      {"/M logon.mac work", "work", "logon.mac", "", "", ""},
      {"/mlogon.mac /h host1", "", "logon.mac", "", "host1", ""},
      {"TN3270://myhost:2323/", "", "", "myhost:2323/", "", ""},
      {"tn3270://myhost/", "", "", "myhost/", "", ""},
      {"/H 127.0.0.1:4000", "", "", "", "127.0.0.1:4000", ""},
      {"-h10.0.0.1 other", "other", "", "", "10.0.0.1", ""},
      // Only the first value after an option belongs to it; the next goes to slot 0.
      {"/H a b", "b", "", "", "a", ""},
      // A later bare name replaces an earlier one.
      {"one two", "two", "", "", "", ""},
      {"/X work", "", "", "", "", "/X"},
      {"work -q", "work", "", "", "", "/q"},
      {"/", "", "", "", "", "/"},
      {"", "", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CommandLine line = parse_command_line(c.text);
    EXPECT_EQ(line.slots[kSessionSlot], c.session);
    EXPECT_EQ(line.slots[kMacroSlot], c.macro);
    EXPECT_EQ(line.slots[kUrlSlot], c.url);
    EXPECT_EQ(line.slots[kHostSlot], c.host);
    EXPECT_EQ(line.invalid_option, c.invalid);
    // No option leads to slots 4 and up, so text there would mean a wrong slot index.
    for (std::size_t i = 4; i < kCommandLineSlots; ++i) EXPECT_TRUE(line.slots[i].empty());
  }
}

TEST(CommandLine, AnInvalidOptionDropsTheSessionFileAndStopsParsing) {
  const CommandLine line = parse_command_line("work /Z /H host");
  // "work" was stored before /Z was reached and stays in its slot; only session_file() hides it.
  EXPECT_EQ(line.slots[kSessionSlot], "work");
  EXPECT_TRUE(line.session_file().empty());
  EXPECT_TRUE(line.slots[kHostSlot].empty());
  EXPECT_EQ(option_error_text(line.invalid_option),
            "Error, command line option '/Z' is invalid.\nPlease check the Help doc under\n"
            "'Command line options' after Pelko starts");
}

TEST(CommandLine, ValuesEndAtControlCharactersAndAreCutAt64) {
  const CommandLine tabbed = parse_command_line("/H host\tsecond");
  // The tab ends "host" and is stepped over, and the next value falls back to the session slot.
  EXPECT_EQ(tabbed.slots[kHostSlot], "host");
  EXPECT_EQ(tabbed.slots[kSessionSlot], "second");
  const std::string long_name(100, 'a');
  // The 36 characters past the limit are skipped, not read as a second value.
  EXPECT_EQ(parse_command_line(long_name).slots[kSessionSlot], std::string(64, 'a'));
}

}  // namespace
}  // namespace pelko::app
