// The catalogue tables, lookup by name and the key descriptions.
#include <gtest/gtest.h>

#include "keyboard/key_functions.h"

namespace pelko::keyboard {
namespace {

TEST(Catalogue, TablesHaveEveryCodeAndTheAidsOfTheActionKeys) {
  EXPECT_EQ(kActionNames.size(), 31u);
  EXPECT_EQ(kEditNames.size(), 64u);
  EXPECT_EQ(kOperNames.size(), 57u);
  EXPECT_EQ(kEditNames[0x1C], "");
  EXPECT_EQ(kOperNames[0x06], "");
  EXPECT_EQ(kOperNames[0x13], "");
  EXPECT_EQ(kOperNames[0x38], "ShowNormal");
  struct Case { std::uint8_t code; std::string_view name; std::optional<std::uint8_t> aid; };
  for (const Case c : {Case{0x01, "Clear", 0x6D}, Case{0x02, "Enter", 0x7D}, Case{0x03, "PA1", 0x6C},
                       Case{0x05, "PA3", 0x6B}, Case{0x06, "PF1", 0xF1}, Case{0x0E, "PF9", 0xF9},
                       Case{0x0F, "PF10", 0x7A}, Case{0x11, "PF12", 0x7C},
                       Case{0x12, "PF13", 0xC1}, Case{0x1A, "PF21", 0xC9},
                       Case{0x1B, "PF22", 0x4A}, Case{0x1D, "PF24", 0x4C},
                       Case{0x1E, "SysReq", std::nullopt}}) {
    EXPECT_EQ(kActionNames[c.code], c.name);
    EXPECT_EQ(aid_of(c.code), c.aid) << c.name;
  }
  EXPECT_EQ(aid_of(0x40), std::nullopt);
}

TEST(Catalogue, FindByNameIsCaseBlindAndCarriesNoFlags) {
  struct Case { std::string_view name; std::optional<KeyWord> key; };
  for (const Case& c : {
           Case{"PF8", KeyWord::make(KeyKind::Action, 0x0D)},
           Case{"pf8", KeyWord::make(KeyKind::Action, 0x0D)},
           Case{"paste", KeyWord::make(KeyKind::Edit, 0x29)},
           Case{"RESET", KeyWord::make(KeyKind::Edit, 0x15)},
           Case{"copyappendnocr", KeyWord::make(KeyKind::Edit, 0x3F)},
           Case{"ScreenCapture", KeyWord::make(KeyKind::Oper, 0x00)},
           Case{"shownormal", KeyWord::make(KeyKind::Oper, 0x38)},
           Case{"", std::nullopt},
           Case{"PF25", std::nullopt},
           Case{"Paste ", std::nullopt},
       }) {
    EXPECT_EQ(catalogue_find(c.name), c.key) << c.name;
  }
  EXPECT_EQ(aid_of(catalogue_find("pf8")->code), 0xF8);
}

TEST(Catalogue, NamesByKeyWordIgnoreFlagsAndStayInsideTheTables) {
  EXPECT_EQ(catalogue_name(KeyWord{0x41, 0x02}), "Enter") << "repeat and immediate bits";
  EXPECT_EQ(catalogue_name(KeyWord::make(KeyKind::Edit, 0x29)), "Paste");
  EXPECT_EQ(catalogue_name(KeyWord::make(KeyKind::Oper, 0x0E)), "MoveCursorToMouseEnter");
  EXPECT_EQ(catalogue_name(KeyWord::make(KeyKind::Action, 0x1F)), "");
  EXPECT_EQ(catalogue_name(KeyWord::make(KeyKind::Edit, 0xFF)), "");
  EXPECT_EQ(catalogue_name(KeyWord::make(KeyKind::Char, 'a')), "");
}

TEST(Catalogue, KeyWordBitsAndGroups) {
  const KeyWord k{0x47, 0x10};  // Oper, immediate, repeat
  EXPECT_EQ(k.kind(), KeyKind::Oper);
  EXPECT_TRUE(k.immediate());
  EXPECT_TRUE(k.repeat());
  EXPECT_FALSE(k.assigned());
  EXPECT_EQ(KeyWord::make(KeyKind::Macro, 1).group(), 8);
  EXPECT_EQ(KeyWord::make(KeyKind::Oper, 1, true).group(), 7);
  EXPECT_EQ((KeyWord{0x1E, 1}.kind()), KeyKind::ShiftKey);
  EXPECT_EQ((KeyWord{0x1F, 1}.kind()), KeyKind::ShiftKey);
  EXPECT_EQ((KeyWord{0x0A, 0}.kind_number()), 5u);
}

TEST(Catalogue, Descriptions) {
  struct Case { KeyWord key; std::string_view name; std::string_view text; };
  for (const Case& c : {
           Case{KeyWord::make(KeyKind::Char, 'a'), "", "C:a"},
           Case{KeyWord::make(KeyKind::Edit, 0x29), "Paste", "E:Paste"},
           Case{KeyWord::make(KeyKind::Action, 0x02, true), "Enter", "A:Enter"},
           Case{KeyWord::make(KeyKind::Oper, 0x03), "Exit", "O:Exit"},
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
