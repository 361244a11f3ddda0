/*
 * Checks the debug screen bytes against a layout built by hand, reads them back, and compares the
 * assembler dump with its exact text. The header helper writes identification and length without
 * calling debug_screen_file, so a test can also claim a length that its block does not have.
 * Damaged files must leave the record empty as well as set the fault.
 */
#include "diagnostics/debug_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelko::diagnostics {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes header(std::size_t n) {
  Bytes b(kDebugScreenIdentification.begin(), kDebugScreenIdentification.end());
  b.push_back(static_cast<std::uint8_t>(n & 0xFF));
  b.push_back(static_cast<std::uint8_t>(n >> 8));
  return b;
}

TEST(DebugScreenFile, KeepsTheRecordAndItsEndOfRecordMark) {
  // The 0xFF inside the record must come back unchanged: the end of the block follows from the
  // length, not from a search for the mark.
  const Bytes record = {0xF5, 0xC2, 0x11, 0x40, 0x40, 0xFF, 0x00};
  const Bytes file = debug_screen_file(record);
  Bytes expected = header(record.size() + 2);
  expected.insert(expected.end(), record.begin(), record.end());
  expected.insert(expected.end(), {0xFF, 0xEF});
  EXPECT_EQ(file, expected);
  const DebugScreen back = read_debug_screen(file);
  EXPECT_EQ(back.fault, DebugScreenFault::None);
  EXPECT_EQ(back.record, record);

  // Nothing received yet: n is 2, and loading gives an empty record.
  const Bytes empty = debug_screen_file({});
  // 24 bytes of identification, 2 of length and 2 of mark.
  EXPECT_EQ(empty.size(), 28u);
  EXPECT_EQ(empty[24], 2);
  EXPECT_EQ(empty[25], 0);
  EXPECT_TRUE(read_debug_screen(empty).record.empty());
}

TEST(DebugScreenFile, RefusesWhatIsNotAWholeDebugScreen) {
  const Bytes good = debug_screen_file(Bytes{0xF1, 0xC2});
  // Any byte of the identification, the trailing blanks included.
  for (std::size_t i = 0; i < kDebugScreenIdentification.size(); ++i) {
    Bytes bad = good;
    bad[i] ^= 0x01;
    EXPECT_EQ(read_debug_screen(bad).fault, DebugScreenFault::NotADebugScreen) << i;
  }
  // Too short to hold the identification, so this counts as a foreign file and not as a damaged
  // one.
  EXPECT_EQ(read_debug_screen(Bytes(good.begin(), good.begin() + 10)).fault,
            DebugScreenFault::NotADebugScreen);
  struct Case {
    const char* what;
    Bytes file;
  };
  Bytes past_end = header(5);
  past_end.insert(past_end.end(), {0xF1, 0xC2, 0xFF, 0xEF});  // one byte short of 5
  Bytes below_two = header(1);
  below_two.push_back(0xF1);
  // 25 bytes hold the identification and just one of the two length bytes.
  for (const Case& c : {Case{"no length", Bytes(good.begin(), good.begin() + 25)},
                        Case{"length below 2", below_two}, Case{"length past the end", past_end},
                        Case{"length 0", header(0)}}) {
    const DebugScreen s = read_debug_screen(c.file);
    EXPECT_EQ(s.fault, DebugScreenFault::Damaged) << c.what;
    EXPECT_TRUE(s.record.empty()) << c.what;
  }
}

TEST(AssemblerDump, SixteenBytesALine) {
  Bytes record;
  // The values start again at F0 after 16 bytes, and the second line holds the remaining four.
  for (int i = 0; i < 20; ++i) record.push_back(static_cast<std::uint8_t>(0xF0 + i % 16));
  EXPECT_EQ(assembler_dump(record),
            "STRING   DS    0F\r\n"
            "         DC    X'F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF'\r\n"
            "         DC    X'F0F1F2F3'\r\n");
  EXPECT_EQ(assembler_dump({}), "STRING   DS    0F\r\n");
}

}  // namespace
}  // namespace pelko::diagnostics
