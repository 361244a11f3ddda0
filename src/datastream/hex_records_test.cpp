/*
 * Checks the record reader on in-memory text, with both accepted input and rejected lines.
 */
#include "datastream/hex_records.h"

#include <gtest/gtest.h>

#include <sstream>

namespace pelko::datastream {
namespace {

TEST(HexRecords, ReadsRecordsSkippingCommentsAndBlankLines) {
  std::istringstream in("# a comment\n\nF5C3 11 40 40\r\n   \n  # indented comment\nf1 00\n");
  std::vector<HexRecord> records;
  HexParseError error;
  ASSERT_TRUE(read_hex_records(in, records, error));
  ASSERT_EQ(records.size(), 2u);
  // Skipped lines still count, so the first record carries number 3.
  EXPECT_EQ(records[0].line, 3);
  EXPECT_EQ(records[0].bytes, (std::vector<std::uint8_t>{0xF5, 0xC3, 0x11, 0x40, 0x40}));
  EXPECT_EQ(records[1].bytes, (std::vector<std::uint8_t>{0xF1, 0x00}));
}

TEST(HexRecords, NamesTheBadLine) {
  // Each text reaches a different failure: a digit left over at the end, a character that is not
  // hex, a blank inside a byte.
  for (const char* bad : {"F5 C\n", "F5 ZZ\n", "F 5\n"}) {
    std::istringstream in(std::string("F1 00\n") + bad);
    std::vector<HexRecord> records;
    HexParseError error;
    EXPECT_FALSE(read_hex_records(in, records, error)) << bad;
    EXPECT_EQ(error.line, 2);
    EXPECT_FALSE(error.reason.empty());
  }
}

}  // namespace
}  // namespace pelko::datastream
