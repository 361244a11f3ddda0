// The catalogue tables, lookup by name and the key descriptions.
#include <gtest/gtest.h>

#include "keyboard/key_functions.h"

namespace pelko::keyboard {
namespace {

// The codes here are written out by hand: they are what the tables must hold.
TEST(Catalogue, TablesHaveEveryCodeAndTheAidsOfTheActionKeys) {
  // A function added to or removed from the end of a table changes these counts, so the literals
  // here have to be changed by hand along with it.
  EXPECT_EQ(kActionCodes, 31u);
  EXPECT_EQ(kEditCodes, 64u);
  EXPECT_EQ(kOperCodes, 57u);
  EXPECT_EQ(function_names(KeyKind::Action).size(), 31u);
  EXPECT_EQ(function_names(KeyKind::Edit).size(), 64u);
  EXPECT_EQ(function_names(KeyKind::Oper).size(), 57u);
  // Unassigned codes keep a place in the span with an empty name, so the codes after them still
  // match their index.
  EXPECT_EQ(function_names(KeyKind::Edit)[0x1C], "");
  EXPECT_EQ(function_names(KeyKind::Oper)[0x06], "");
  EXPECT_EQ(function_names(KeyKind::Oper)[0x13], "");
  // A Char word carries the character itself and has no table behind it.
  EXPECT_TRUE(function_names(KeyKind::Char).empty());
  // The rows sit at the edges where the AID sequence jumps: PF9 is 0xF9 but PF10 is 0x7A, and PF21
  // is 0xC9 but PF22 is 0x4A. SysReq has a name but no AID.
  struct Case {
    Action function;
    std::uint8_t code;
    std::string_view name;
    std::optional<std::uint8_t> aid;
  };
  for (const Case c :
       {Case{Action::Clear, 0x01, "Clear", 0x6D}, Case{Action::Enter, 0x02, "Enter", 0x7D},
        Case{Action::PA1, 0x03, "PA1", 0x6C}, Case{Action::PA3, 0x05, "PA3", 0x6B},
        Case{Action::PF1, 0x06, "PF1", 0xF1}, Case{Action::PF9, 0x0E, "PF9", 0xF9},
        Case{Action::PF10, 0x0F, "PF10", 0x7A}, Case{Action::PF12, 0x11, "PF12", 0x7C},
        Case{Action::PF13, 0x12, "PF13", 0xC1}, Case{Action::PF21, 0x1A, "PF21", 0xC9},
        Case{Action::PF22, 0x1B, "PF22", 0x4A}, Case{Action::PF24, 0x1D, "PF24", 0x4C},
        Case{Action::SysReq, 0x1E, "SysReq", std::nullopt}}) {
    // Checks the enum value, the name and the AID separately, so a shifted row shows which of them
    // went wrong.
    EXPECT_EQ(code_of(c.function), c.code) << c.name;
    EXPECT_EQ(function_names(KeyKind::Action)[c.code], c.name);
    EXPECT_EQ(aid_of(c.code), c.aid) << c.name;
  }
  // 0x40 is 64, well past the 31 Action codes, and must give nothing instead of reading beyond the
  // table.
  EXPECT_EQ(aid_of(0x40), std::nullopt);
  struct Named {
    KeyWord key;
    std::uint8_t code;
    std::string_view name;
  };
  for (const Named& c : {Named{KeyWord::make(Edit::Backspace), 0x00, "Backspace"},
                         Named{KeyWord::make(Edit::NoFunction), 0x13, "NoFunction"},
                         Named{KeyWord::make(Edit::Tab), 0x1D, "Tab"},
                         Named{KeyWord::make(Edit::Paste), 0x29, "Paste"},
                         Named{KeyWord::make(Edit::FindRepeat), 0x3B, "FindRepeat"},
                         Named{KeyWord::make(Edit::CopyAppendNoCR), 0x3F, "CopyAppendNoCR"},
                         Named{KeyWord::make(Oper::ShorterFont), 0x07, "ShorterFont"},
                         Named{KeyWord::make(Oper::AppendScreenToDisk), 0x15, "AppendScreenToDisk"},
                         Named{KeyWord::make(Oper::RunStartupMacro), 0x18, "RunStartupMacro"},
                         Named{KeyWord::make(Oper::Disconnect), 0x2C, "Disconnect"},
                         Named{KeyWord::make(Oper::ShowNormal), 0x38, "ShowNormal"}}) {
    EXPECT_EQ(c.key.code, c.code) << c.name;
    EXPECT_EQ(catalogue_name(c.key), c.name);
  }
}

// Letter case is ignored but length is not: "Paste " with its trailing blank is not found. The
// empty name must be refused, or it would match an unassigned code.
TEST(Catalogue, FindByNameIsCaseBlindAndCarriesNoFlags) {
  struct Case { std::string_view name; std::optional<KeyWord> key; };
  for (const Case& c : {
           Case{"PF8", KeyWord::make(Action::PF8)},
           Case{"pf8", KeyWord::make(Action::PF8)},
           Case{"paste", KeyWord::make(Edit::Paste)},
           Case{"RESET", KeyWord::make(Edit::Reset)},
           Case{"copyappendnocr", KeyWord::make(Edit::CopyAppendNoCR)},
           Case{"ScreenCapture", KeyWord::make(Oper::ScreenCapture)},
           Case{"shownormal", KeyWord::make(Oper::ShowNormal)},
           Case{"", std::nullopt},
           Case{"PF25", std::nullopt},
           Case{"Paste ", std::nullopt},
       }) {
    EXPECT_EQ(catalogue_find(c.name), c.key) << c.name;
  }
  // The result of a search feeds the AID lookup directly, since the code in the word is the Action
  // code.
  EXPECT_EQ(aid_of(catalogue_find("pf8")->code), 0xF8);
}

TEST(Catalogue, NamesByKeyWordIgnoreFlagsAndStayInsideTheTables) {
  // 0x41 is the Action kind with both flags set, and the lookup must look past them.
  EXPECT_EQ(catalogue_name(KeyWord{0x41, code_of(Action::Enter)}), "Enter")
      << "repeat and immediate bits";
  EXPECT_EQ(catalogue_name(KeyWord::make(Edit::Paste)), "Paste");
  EXPECT_EQ(catalogue_name(KeyWord::make(Oper::MoveCursorToMouseEnter)), "MoveCursorToMouseEnter");
  // The count is 31, one more than the code of SysReq, 30, so this is the first code outside the
  // table.
  EXPECT_EQ(catalogue_name(KeyWord::make(KeyKind::Action, kActionCodes)), "") << "beyond SysReq";
  EXPECT_EQ(catalogue_name(KeyWord::make(KeyKind::Oper, 0x13)), "") << "not assigned";
  EXPECT_EQ(catalogue_name(KeyWord::make(KeyKind::Edit, 0xFF)), "");
  EXPECT_EQ(catalogue_name(KeyWord::make(KeyKind::Char, 'a')), "");
}

TEST(Catalogue, KeyWordBitsAndGroups) {
  const KeyWord k{0x47, 0x10};  // Oper, immediate, repeat
  EXPECT_EQ(k.kind(), KeyKind::Oper);
  EXPECT_TRUE(k.immediate());
  EXPECT_TRUE(k.repeat());
  EXPECT_FALSE(k.assigned());
  // Unlike kind, the group takes the immediate flag in: a Macro word without it gives 8, an Oper
  // word with it 7.
  EXPECT_EQ(KeyWord::make(KeyKind::Macro, 1).group(), 8);
  EXPECT_EQ(KeyWord::make(Oper::ReceiveFromHost, true).group(), 7);
  EXPECT_TRUE(KeyWord::make(Edit::Tab, true).is(Edit::Tab)) << "flags do not matter";
  // Comparing the code alone would make these equal, so the kind has to be compared as well.
  EXPECT_FALSE(KeyWord::make(Edit::Tab).is(Oper::Cascade)) << "the same code of another kind";
  // 0x1E and 0x1F differ in the lowest bit and yet give the same kind, so that bit is not part of
  // the kind. The kind number of 0x0A is accordingly 5, half its value.
  EXPECT_EQ((KeyWord{0x1E, 1}.kind()), KeyKind::ShiftKey);
  EXPECT_EQ((KeyWord{0x1F, 1}.kind()), KeyKind::ShiftKey);
  EXPECT_EQ((KeyWord{0x0A, 0}.kind_number()), 5u);
}

// Macro names are cut to eight characters before blanks and NULs are dropped, so "TWELVECHARSX"
// ends as "TWELVECH". The name with NULs is given an explicit length of 8, because a view made
// from the bare literal would end at the first NUL. Kinds without a description ignore the name,
// as the row with "x" shows.
TEST(Catalogue, Descriptions) {
  struct Case { KeyWord key; std::string_view name; std::string_view text; };
  for (const Case& c : {
           Case{KeyWord::make(KeyKind::Char, 'a'), "", "C:a"},
           Case{KeyWord::make(Edit::Paste), "Paste", "E:Paste"},
           Case{KeyWord::make(Action::Enter, true), "Enter", "A:Enter"},
           Case{KeyWord::make(Oper::Exit), "Exit", "O:Exit"},
           Case{KeyWord::make(KeyKind::Macro, 0), "LOGON   ", "M:LOGON"},
           Case{KeyWord::make(KeyKind::Macro, 0), std::string_view("AB\0\0\0\0\0\0", 8), "M:AB"},
           Case{KeyWord::make(KeyKind::Macro, 0), "TWELVECHARSX", "M:TWELVECH"},
           Case{KeyWord{0x1E, 2}, "", ""},
           Case{KeyWord{0x0C, 2}, "x", ""},
       }) {
    EXPECT_EQ(key_description(c.key, c.name), c.text);
  }
}

}  // namespace
}  // namespace pelko::keyboard
