#include "app/frame_commands.h"

#include <gtest/gtest.h>

#include "app/command_line.h"

namespace pelko::app {
namespace {

using keyboard::KeyKind;
using keyboard::KeyWord;

TEST(FrameCommands, ContextMenuItemsRunTheirEditFunctions) {
  EXPECT_EQ(context_menu_key(5001), KeyWord::make(KeyKind::Edit, 0x24));  // Undo
  EXPECT_EQ(context_menu_key(5003), KeyWord::make(KeyKind::Edit, 0x03));  // Copy
  EXPECT_EQ(context_menu_key(5008), KeyWord::make(KeyKind::Edit, 0x2C));  // Paste Continue
  EXPECT_FALSE(context_menu_key(5000));
  EXPECT_FALSE(context_menu_key(5009));
  EXPECT_EQ(system_menu_key(6001), KeyWord::make(KeyKind::Oper, 0x2E));
  EXPECT_EQ(system_menu_key(6002), KeyWord::make(KeyKind::Oper, 0x2F));
  EXPECT_FALSE(system_menu_key(6003));
}

TEST(FrameCommands, TheWheelTowardsTheUserRunsWheelDown) {
  EXPECT_EQ(wheel_statement(-120, "up", "down"), "down");
  EXPECT_EQ(wheel_statement(120, "up", "down"), "up");
}

TEST(FrameCommands, OnlyAKeyStatementIsUnderstood) {
  const struct {
    const char* statement;
    std::optional<std::string> name;
  } cases[] = {
      {R"(Key("PF8"))", "PF8"},
      {R"(  key ( "Enter" )  )", "Enter"},
      {R"(KEY("PA1"))", "PA1"},
      {R"(Key(PF8))", std::nullopt},
      {R"(Key(""))", std::nullopt},
      {R"(Key("PF8") Key("PF7"))", std::nullopt},
      {R"(Type("x"))", std::nullopt},
      {R"(Key("PF8")))", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(key_statement_name(c.statement), c.name) << c.statement;
  }
}

TEST(FrameCommands, FontFunctionsStepTheCellOrSwitchTheFamily) {
  using display::FontStep;
  EXPECT_EQ(font_step_for_oper(0x08), FontStep::Smaller);
  EXPECT_EQ(font_step_for_oper(0x04), FontStep::Larger);
  EXPECT_EQ(font_step_for_oper(0x05), FontStep::Narrower);
  EXPECT_EQ(font_step_for_oper(0x0C), FontStep::Wider);
  EXPECT_EQ(font_step_for_oper(0x07), FontStep::Shorter);
  EXPECT_EQ(font_step_for_oper(0x09), FontStep::Taller);
  EXPECT_FALSE(font_step_for_oper(0x0A));

  EXPECT_EQ(switched_font_family("Pelko Thick Fonts", kThinFonts), kThinFontFace);
  EXPECT_EQ(switched_font_family("pelko thin fonts", kThickFonts), kThickFontFace);
  EXPECT_FALSE(switched_font_family("Pelko Thin Fonts", kThinFonts));
  EXPECT_FALSE(switched_font_family("Courier", kThinFonts));
}

TEST(FrameCommands, NewSessionPassesTheSessionFileOnlyWhenItReadsBackAsOne) {
  EXPECT_EQ(new_session_command_line(kNewSession, "work.ses"), "work.ses");
  EXPECT_EQ(new_session_command_line(kNewSessionAsk, "work.ses"), "");
  for (const char* name : {"", "my work.ses", "/H evil", "-s x", "tab\tname"}) {
    EXPECT_EQ(new_session_command_line(kNewSession, name), "") << name;
  }
  EXPECT_FALSE(new_session_command_line(0x11, "work.ses"));
  // What the new program makes of it: the same file, and no option.
  const CommandLine line = parse_command_line(*new_session_command_line(kNewSession, "a.ses"));
  EXPECT_EQ(line.session_file(), "a.ses");
}

}  // namespace
}  // namespace pelko::app
