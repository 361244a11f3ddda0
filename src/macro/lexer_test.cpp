#include "macro/lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelko::macro {
namespace {

struct Lexed {
  TokenKind kind;
  std::string text;
  MacroError error = MacroError::None;
};

// The tokens of one statement (a CR ends it), as the lexer hands them out.
std::vector<Lexed> lex(const std::string& statement, const CharClasses& classes = CharClasses()) {
  const std::string text = statement + "\r\n\x1A";
  std::vector<Lexed> out;
  std::uint32_t at = 0;
  for (;;) {
    const LexedToken t = next_token(text, at, classes);
    out.push_back({t.kind, t.text, t.error});
    if (t.kind == TokenKind::End || t.error != MacroError::None) break;
    at = t.end;
  }
  return out;
}

constexpr auto W = TokenKind::Word;
constexpr auto Nm = TokenKind::Number;
constexpr auto Op = TokenKind::Operator;
constexpr auto S = TokenKind::String;
constexpr auto E = TokenKind::End;

TEST(MacroLexer, TokensOfStatements) {
  struct Case {
    std::string text;
    std::vector<std::pair<TokenKind, std::string>> tokens;
  };
  const std::vector<Case> cases = {
      {"x<=5", {{W, "X"}, {Op, "<="}, {Nm, "5"}}},
      {"Len(a)>3", {{W, "LEN"}, {Op, "("}, {W, "A"}, {Op, ")"}, {Op, ">"}, {Nm, "3"}}},
      {"a=-1", {{W, "A"}, {Op, "=-"}, {Nm, "1"}}},
      {"a = -1", {{W, "A"}, {Op, "="}, {Op, "-"}, {Nm, "1"}}},
      {"12ab", {{Nm, "12"}, {W, "AB"}}},
      {"\"a\"\"b\"", {{S, "a\"b"}}},
      {"Type(\"a;b\")", {{W, "TYPE"}, {Op, "("}, {S, "a;b"}, {Op, ")"}}},
      {"((x", {{Op, "("}, {Op, "("}, {W, "X"}}},
      {"f(,)", {{W, "F"}, {Op, "("}, {Op, ","}, {Op, ")"}}},
      {"_a#b@c%d$e", {{W, "_A#B@C%D$E"}}},
      {"\t x \t", {{W, "X"}}},
      {"x;y", {{W, "X"}}},
      {"\"abc", {{Op, "abc"}}},
      {"\"ab\tc\"", {{Op, "ab"}, {W, "C"}, {Op, ""}}},
  };
  for (const auto& c : cases) {
    const auto got = lex(c.text);
    ASSERT_EQ(got.size(), c.tokens.size() + 1) << c.text;
    for (std::size_t i = 0; i < c.tokens.size(); ++i) {
      EXPECT_EQ(got[i].kind, c.tokens[i].first) << c.text << " token " << i;
      EXPECT_EQ(got[i].text, c.tokens[i].second) << c.text << " token " << i;
    }
    EXPECT_EQ(got.back().kind, E) << c.text;
  }
}

TEST(MacroLexer, LimitsAreErrors) {
  struct Case {
    std::string text;
    MacroError error;
  };
  const std::vector<Case> cases = {
      {"123456789", MacroError::NumberTooLong},
      {std::string(31, 'a'), MacroError::NameTooLong},
      {std::string(31, '+'), MacroError::OperatorTooLong},
      {"\"" + std::string(256, 'x') + "\"", MacroError::TextTooLong},
  };
  for (const auto& c : cases) EXPECT_EQ(lex(c.text).back().error, c.error) << c.text;
  EXPECT_EQ(lex("99999999")[0].kind, Nm);
  EXPECT_EQ(lex(std::string(30, 'a'))[0].kind, W);
  EXPECT_EQ(lex(std::string(30, '+'))[0].kind, Op);
  EXPECT_EQ(lex("\"" + std::string(255, 'x') + "\"")[0].kind, S);
}

TEST(MacroLexer, TheHostDollarIsALetter) {
  // A code page whose host 0x5B shows as the pound sign makes that sign a letter and "$" special.
  const CharClasses pound(0xA3);
  EXPECT_TRUE(pound.letter('\xA3'));
  EXPECT_TRUE(pound.special('$'));
  EXPECT_TRUE(CharClasses().letter('$'));
  EXPECT_TRUE(CharClasses().special('\xA3'));
  EXPECT_TRUE(CharClasses().letter('\xC0'));
  EXPECT_TRUE(CharClasses().special('\xBF'));
}

TEST(MacroLexer, KeywordAndOperatorTables) {
  EXPECT_EQ(keyword_of("MID"), Keyword::Mid);
  EXPECT_EQ(keyword_of("DATATYPE"), Keyword::DataType);
  EXPECT_EQ(keyword_of("ENDSELECT"), Keyword::EndSelect);
  EXPECT_EQ(keyword_of("TO"), Keyword::None);
  EXPECT_EQ(keyword_of("+"), Keyword::None);
  EXPECT_EQ(operator_of("//"), Operator::Remainder);
  EXPECT_EQ(operator_of("=="), Operator::ExactEqual);
  EXPECT_EQ(operator_of("<>"), Operator::None);
  EXPECT_EQ(operator_of("\xFF"), Operator::None);
}

TEST(MacroLexer, NumberConversion) {
  EXPECT_EQ(convert_number("  -42x", true), -42);
  EXPECT_EQ(convert_number("-42", false), 0);
  EXPECT_EQ(convert_number("abc", true), 0);
  EXPECT_EQ(convert_number("+7", true), 7);
  // Past the range it saturates instead of wrapping.
  EXPECT_EQ(convert_number("99999999999999999999", true), INT32_MAX);
  EXPECT_EQ(convert_number("-99999999999999999999", true), -INT32_MAX);
}

}  // namespace
}  // namespace pelko::macro
