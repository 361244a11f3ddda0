// Key scripts: typed characters, catalogue names in braces, escaped braces and the errors that
// keep a faulty script from sending anything.
#include <gtest/gtest.h>

#include "keyboard/key_functions.h"
#include "keyboard/key_script.h"

namespace pelko::keyboard {
namespace {

KeyWord ch(std::uint8_t c) { return KeyWord::make(KeyKind::Char, c); }
// Dereferences without a check, so the name must be in the catalogue. The word lacks the default
// flags a script adds, which is why Reset is written out with `true` below.
KeyWord named(std::string_view name) { return *catalogue_find(name); }

// The names are written in mixed case on purpose, as the catalogue lookup must not depend on it.
TEST(KeyScript, TypesCharactersAndRunsNamedKeysInOrder) {
  const auto s = parse_key_script("ab{Tab}x{ENTER}{pf3}{Reset}{Clear}");
  ASSERT_EQ(s.error, "");
  const std::vector<KeyWord> want = {ch('a'), ch('b'), named("Tab"), ch('x'),
                                     KeyWord::make(Action::Enter),
                                     named("PF3"), KeyWord::make(Edit::Reset, true),
                                     named("Clear")};
  EXPECT_EQ(s.keys, want);
  EXPECT_TRUE(s.keys[4].is_action());
  EXPECT_FALSE(s.keys[2].is_action());
  EXPECT_TRUE(parse_key_script("").keys.empty());
}

TEST(KeyScript, AttnSysReqAndResetAreImmediateAsTheirKeysAre) {
  const auto s = parse_key_script("{Attn}{SysReq}{Reset}{Enter}{Tab}");
  ASSERT_EQ(s.error, "");
  // Has to be an ASSERT, since the lines below index the vector.
  ASSERT_EQ(s.keys.size(), 5u);
  EXPECT_EQ(s.keys[0], KeyWord::make(Action::Attn, true));
  EXPECT_EQ(s.keys[1], KeyWord::make(Action::SysReq, true));
  EXPECT_EQ(s.keys[2], KeyWord::make(Edit::Reset, true));
  EXPECT_FALSE(s.keys[3].immediate());
  EXPECT_FALSE(s.keys[4].immediate());
}

// Braces pair up from the left: "{{" types one, "x" follows, "}}" types one, then "{{" again,
// "{Enter}" runs the key, and the last "}}" types a brace.
TEST(KeyScript, DoubledBracesTypeABrace) {
  const auto s = parse_key_script("{{x}}{{{Enter}}}");
  ASSERT_EQ(s.error, "");
  const std::vector<KeyWord> want = {ch('{'), ch('x'), ch('}'), ch('{'), named("Enter"), ch('}')};
  EXPECT_EQ(s.keys, want);
}

// C3 A9 decodes to 0xE9 and is kept as it is. E2 82 AC decodes to U+20AC, which has to be looked
// up and becomes 0x80.
TEST(KeyScript, Utf8BecomesTheCharacterTheScreenShows) {
  // é is Latin-1 as it is; the euro sign and the curly quote live in 0x80..0x9F.
  const auto s = parse_key_script("\xC3\xA9\xE2\x82\xAC\xE2\x80\x9C ~");
  ASSERT_EQ(s.error, "");
  const std::vector<KeyWord> want = {ch(0xE9), ch(0x80), ch(0x93), ch(' '), ch('~')};
  EXPECT_EQ(s.keys, want);
}

// Messages are compared as substrings because some go on with a hint. Positions count characters,
// not bytes: in the last case the bad byte is the third, but é before it counts once, so character
// 2 is reported. The first case has already read "a" and "b" when it fails, and they must be
// dropped as well.
TEST(KeyScript, FaultsAreReportedAndNothingIsKept) {
  struct Case { std::string_view text; std::string_view message; };
  for (const Case& c : {
           Case{"ab{Nonsense}", "unknown key name 'Nonsense' at character 3"},
           Case{"{}", "unknown key name '' at character 1"},
           Case{"{Enter", "'{' at character 1 has no closing '}'"},
           Case{"a}b", "unmatched '}' at character 2"},
           Case{"x}", "unmatched '}' at character 2"},
           Case{"a\tb", "character 2 cannot be typed"},
           Case{"\x7F", "character 1 cannot be typed"},
           Case{"\xC2\x85", "character 1 cannot be typed"},          // C1 control NEL
           Case{"\xE4\xB8\x80", "character 1 cannot be typed"},      // not in Windows-1252
           Case{"\xC3", "malformed UTF-8 at character 1"},           // truncated
           Case{"\xC0\xAF", "malformed UTF-8 at character 1"},       // overlong '/'
           Case{"\xED\xA0\x80", "malformed UTF-8 at character 1"},   // a surrogate
           Case{"\xC3\xA9\xFF", "malformed UTF-8 at character 2"},
       }) {
    const auto s = parse_key_script(c.text);
    EXPECT_NE(s.error.find(c.message), std::string::npos) << c.text << " -> " << s.error;
    EXPECT_TRUE(s.keys.empty()) << c.text;
  }
}

// The name has 34 characters, just over the 32 up to which an unknown name is quoted, so the
// message gives its position alone.
TEST(KeyScript, AnUnknownLongNameIsNotEchoed) {
  // A brace typed by mistake before a password must not put the password into a message.
  const auto s = parse_key_script("{secretpassword-that-is-long-enough}");
  EXPECT_NE(s.error.find("unknown key name at character 1"), std::string::npos) << s.error;
  EXPECT_EQ(s.error.find("secret"), std::string::npos);
}

}  // namespace
}  // namespace pelko::keyboard
