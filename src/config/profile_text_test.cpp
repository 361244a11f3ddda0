/*
 * Checks that a profile written as text and read back is the same record, and pins down how values
 * are spelled and how bad lines are reported. varied_profile fills a record with values the reader
 * accepts; the round trip describes it, applies the text to a zeroed record and compares the two
 * byte by byte. A separate count over the option table and the named fields shows that no byte is
 * left out or described twice. The other tests use small hand-made profiles and texts.
 */
#include "config/profile_text.h"

#include <gtest/gtest.h>

#include <cstring>

#include "config/options.h"

namespace pelko::config {
namespace {

// A profile with a different value in every field, each one a value the option table accepts.
SessionProfile varied_profile() {
  SessionProfile p{};
  std::uint8_t* bytes = profile_bytes(p);
  // The step 13 is odd, so the low byte runs through all 256 values before repeating: offset 0
  // gets 5, offset 1 gets 18, offset 20 gets 265 - 256 = 9. Bytes the loops below leave alone keep
  // this pattern.
  for (std::size_t i = 0; i < kProfileSize; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + 5);
  NullChangeEffects none;
  long n = 0;
  for (const auto& o : kOptionTable) {
    ++n;
    if (o.type == OptionType::Text) {
      // Appended rather than "v" + ...: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal
      // put before a temporary string.
      std::string text = "v";
      text += std::to_string(n);
      // Where the limit leaves room, the quotes, the backslash and the byte 0xE9 bring the escapes
      // into the round trip.
      text += " \"q\" \\ \xE9";
      text.resize(std::min<std::size_t>(text.size(), static_cast<std::size_t>(o.limit)));
      EXPECT_EQ(set_option(p, o.section, o.item, text, none), OptionResult::Ok) << o.item;
    } else {
      // The remainder stays within 0 to limit: with a limit of 2, the fourth option gets 4 % 3 =
      // 1.
      EXPECT_EQ(set_option(p, o.section, o.item, n % (o.limit + 1), none), OptionResult::Ok);
    }
  }
  for (const auto& f : named_fields()) {
    if (f.kind == FieldKind::Text) {
      // A description ends at a text's first zero, so pattern bytes behind it would not come back.
      // Clearing the full width and copying at most width - 1 characters leaves a terminator and a
      // tail of zeros.
      std::memset(bytes + f.offset, 0, f.width);
      const std::string text = std::string(f.name).substr(0, f.width - 1);
      std::memcpy(bytes + f.offset, text.data(), text.size());
    }
    if (f.kind == FieldKind::ColourPair) {
      // The reader refuses colours above 15, so only the low four bits of the pattern are kept:
      // 0x12 becomes 2.
      p.colour_foreground[f.offset] &= 0x0F;
      p.colour_background[f.offset] &= 0x0F;
    }
  }
  return p;
}

TEST(ProfileText, DescriptionReadsBackToTheSameRecord) {
  const SessionProfile original = varied_profile();
  const std::string text = describe_profile(original);
  SessionProfile back{};
  DescriptionReader reader(back);
  DescriptionError error;
  ASSERT_TRUE(reader.apply(text, error)) << error.line << ": " << error.reason;
  EXPECT_TRUE(reader.missing().empty());
  for (std::size_t i = 0; i < kProfileSize; ++i) {
    ASSERT_EQ(profile_bytes(back)[i], profile_bytes(original)[i]) << "offset 0x" << std::hex << i;
  }
}

TEST(ProfileText, EveryByteOfTheRecordIsDescribedOnce) {
  std::vector<int> covered(kProfileSize, 0);
  for (const auto& o : kOptionTable) {
    for (std::size_t i = 0; i < o.width; ++i) ++covered[o.offset + i];
  }
  for (const auto& f : named_fields()) {
    // A colour pair owns one byte in each of two arrays, and its offset is an index into both:
    // item 16 counts byte 16 of each.
    if (f.kind == FieldKind::ColourPair) {
      ++covered[offsetof(SessionProfile, colour_foreground) + f.offset];
      ++covered[offsetof(SessionProfile, colour_background) + f.offset];
      continue;
    }
    for (std::size_t i = 0; i < f.width; ++i) ++covered[f.offset + i];
  }
  for (std::size_t i = 0; i < kProfileSize; ++i) {
    // A count of 0 is a byte that no line describes; 2 is a byte that two lines would both set.
    EXPECT_EQ(covered[i], 1) << "offset 0x" << std::hex << i;
  }
}

TEST(ProfileText, ReadableFormsOfTheFieldKinds) {
  SessionProfile p{};
  p.palette[5] = {0xFF, 0xFF, 0x40, 0};  // blue, green, red
  p.colour_foreground[16] = 5;
  p.colour_background[16] = 0;
  p.port = 23;
  set_text(p.host_name, "host \"a\"\\");
  const std::string text = describe_profile(p);
  // The newlines on both sides make this match a whole line, so a longer name or value cannot
  // satisfy it.
  EXPECT_NE(text.find("\nPalette5 = #40ffff\n"), std::string::npos);
  EXPECT_NE(text.find("\nColourLowUnprotected = 5 0\n"), std::string::npos);
  EXPECT_NE(text.find("\nPort = 23\n"), std::string::npos);
  EXPECT_NE(text.find("\nGENERAL HOSTNAME = \"host \\\"a\\\"\\\\\"\n"), std::string::npos);
  EXPECT_NE(text.find("\nReserved2F6 = 00 00\n"), std::string::npos);
}

TEST(ProfileText, BadLinesNameTheirLineAndReason) {
  struct Case {
    const char* text;
    int line;
    const char* reason_part;
  };
  const Case cases[] = {
      {"# c\n\nDISPLAY BLINKINGTEXT = 3\n", 3, "out of range"},
      {"GENERAL HOSTNAME = unquoted words\n", 1, "expected a number or a text"},
      {"Port = 65536\n", 1, "out of range"},
      {"Port = 2x\n", 1, "expected a number"},
      {"Nonsense = 1\n", 1, "unknown field"},
      {"DISPLAY NOSUCH = 1\n", 1, "unknown item"},
      {"LuName = \"123456789A\"\n", 1, "too long"},
      {"Palette0 = #12345\n", 1, "#rrggbb"},
      {"ColourBlue = 16 0\n", 1, "0 to 15"},
      {"Reserved2F6 = 00\n", 1, "2 hexadecimal bytes"},
      {"Port 23\n", 1, "NAME = VALUE"},
  };
  for (const Case& c : cases) {
    SessionProfile p{};
    DescriptionReader reader(p);
    DescriptionError error;
    EXPECT_FALSE(reader.apply(c.text, error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_NE(error.reason.find(c.reason_part), std::string::npos) << c.text << error.reason;
  }
}

TEST(ProfileText, LaterLinesWinAndMissingFieldsAreNamed) {
  SessionProfile p{};
  DescriptionReader reader(p);
  DescriptionError error;
  ASSERT_TRUE(reader.apply("Port = 23\nPort = 992\nGENERAL HOSTNAME = 1234\n", error));
  EXPECT_EQ(p.port, 992);
  // A bare number is accepted for a text option and stored as its digits, while the bare words in
  // the test above are refused.
  EXPECT_EQ(text_of(p.host_name), "1234");
  const auto missing = reader.missing();
  EXPECT_EQ(std::count(missing.begin(), missing.end(), "Port"), 0);
  EXPECT_EQ(std::count(missing.begin(), missing.end(), "GENERAL HOSTNAME"), 0);
  EXPECT_EQ(std::count(missing.begin(), missing.end(), "WindowState"), 1);
}

}  // namespace
}  // namespace pelko::config
