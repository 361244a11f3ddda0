/*
 * Checks the translation of window messages into key functions with literal ids, statements and
 * font names, so that a changed constant or a reordered table shows up as a failure. The last test
 * also passes its result through the command line parser, because the two must agree on what a
 * plain session file name is.
 */
#include "app/frame_commands.h"

#include <gtest/gtest.h>

#include "app/command_line.h"

namespace pelko::app {
namespace {

using keyboard::code_of;
using keyboard::Edit;
using keyboard::KeyWord;
using keyboard::Oper;

TEST(FrameCommands, ContextMenuItemsRunTheirEditFunctions) {
  EXPECT_EQ(context_menu_key(5001), KeyWord::make(Edit::Undo));
  EXPECT_EQ(context_menu_key(5003), KeyWord::make(Edit::Copy));
  EXPECT_EQ(context_menu_key(5008), KeyWord::make(Edit::PasteContinue));
  // 5000 and 5009 lie just outside the two ends of the context menu's range.
  EXPECT_FALSE(context_menu_key(5000));
  EXPECT_FALSE(context_menu_key(5009));
  EXPECT_EQ(system_menu_key(6001), KeyWord::make(Oper::ToolBarOnOff));
  EXPECT_EQ(system_menu_key(6002), KeyWord::make(Oper::MenuBarOnOff));
  EXPECT_FALSE(system_menu_key(6003));
}

TEST(FrameCommands, TheWheelTowardsTheUserRunsWheelDown) {
  // 120 is the delta of one wheel notch on Windows; only the sign matters here.
  EXPECT_EQ(wheel_statement(-120, "up", "down"), "down");
  EXPECT_EQ(wheel_statement(120, "up", "down"), "up");
}

TEST(FrameCommands, OnlyAKeyStatementIsUnderstood) {
  // In the raw strings the last parenthesis before the closing quote belongs to the literal. The
  // row with three in a row therefore tests a statement with one parenthesis too many: removing
  // the outer pair leaves a text that ends in ')' and not in a quote.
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
  EXPECT_EQ(font_step_for_oper(code_of(Oper::SmallerFont)), FontStep::Smaller);
  EXPECT_EQ(font_step_for_oper(code_of(Oper::LargerFont)), FontStep::Larger);
  EXPECT_EQ(font_step_for_oper(code_of(Oper::NarrowerFont)), FontStep::Narrower);
  EXPECT_EQ(font_step_for_oper(code_of(Oper::WiderFont)), FontStep::Wider);
  EXPECT_EQ(font_step_for_oper(code_of(Oper::ShorterFont)), FontStep::Shorter);
  EXPECT_EQ(font_step_for_oper(code_of(Oper::TallerFont)), FontStep::Taller);
  // ThinFonts changes the family and not the cell size, so it is no step.
  EXPECT_FALSE(font_step_for_oper(code_of(Oper::ThinFonts)));

  const auto thin = code_of(Oper::ThinFonts);
  const auto thick = code_of(Oper::ThickFonts);
  EXPECT_EQ(switched_font_family("Pelko Thick Fonts", thin), kThinFontFace);
  // The face matches without regard to case, and the result has the constant's own spelling.
  EXPECT_EQ(switched_font_family("pelko thin fonts", thick), kThickFontFace);
  // The wanted face is already in use, so there is nothing to switch.
  EXPECT_FALSE(switched_font_family("Pelko Thin Fonts", thin));
  EXPECT_FALSE(switched_font_family("Courier", thin));
}

TEST(FrameCommands, NewSessionPassesTheSessionFileOnlyWhenItReadsBackAsOne) {
  const auto new_session = code_of(Oper::NewSession);
  EXPECT_EQ(new_session_command_line(new_session, "work.ses"), "work.ses");
  EXPECT_EQ(new_session_command_line(code_of(Oper::NewSessionAsk), "work.ses"), "");
  // Each name would be misread on the way back: "my work.ses" splits at the blank, "/H evil" would
  // set a host, and the tab ends a value as a blank does.
  for (const char* name : {"", "my work.ses", "/H evil", "-s x", "tab\tname"}) {
    EXPECT_EQ(new_session_command_line(new_session, name), "") << name;
  }
  // Another function's code gives nullopt, which differs from the empty command line above.
  EXPECT_FALSE(new_session_command_line(code_of(Oper::PrintScreen), "work.ses"));
  // What the new program makes of it: the same file, and no option.
  const CommandLine line = parse_command_line(*new_session_command_line(new_session, "a.ses"));
  EXPECT_EQ(line.session_file(), "a.ses");
}

}  // namespace
}  // namespace pelko::app
