/*
 * Runs parse_arguments on one command line that mixes all accepted forms, then on its two error
 * cases, looking for a piece of each message rather than its full wording.
 */
#include "posix/command_line.h"

#include <gtest/gtest.h>

namespace pelko::posix {
namespace {

TEST(CommandLine, OptionsWithSpaceOrEqualsAndPositionals) {
  Arguments a;
  std::string error;
  // --print-each stands last on purpose: declared as taking no value, it parses with nothing after
  // it.
  ASSERT_TRUE(parse_arguments({"file.txt", "--model", "3", "--user-size=30x100", "--send", "A",
                               "--send", "B", "--print-each"},
                              {{"model"}, {"user-size"}, {"send"}, {"print-each", false}}, a,
                              error))
      << error;
  EXPECT_EQ(a.positional, std::vector<std::string>{"file.txt"});
  EXPECT_EQ(a.option("model"), "3");
  EXPECT_EQ(a.option("user-size"), "30x100");
  EXPECT_EQ(a.options.count("send"), 2u);
  EXPECT_EQ(a.options.find("send")->second, "A") << "repeated options keep their order";
  EXPECT_TRUE(a.option("print-each").has_value());
}

TEST(CommandLine, UnknownOptionAndMissingValueAreErrors) {
  Arguments a;
  std::string error;
  EXPECT_FALSE(parse_arguments({"--colour", "x"}, {{"model"}}, a, error));
  EXPECT_NE(error.find("--colour"), std::string::npos);
  // `error` still holds the first failure's text here, so the next check passes only if this call
  // overwrites it.
  EXPECT_FALSE(parse_arguments({"--model"}, {{"model"}}, a, error));
  EXPECT_NE(error.find("needs a value"), std::string::npos);
}

}  // namespace
}  // namespace pelko::posix
