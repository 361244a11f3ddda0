/*
 * Checks the built-in US screen code page in both directions, first on chosen pairs and then on
 * each of the 256 host bytes. It also checks how rebuild_reverse derives the PC-to-host table from
 * a small host-to-PC one. The tests share no state of their own.
 */
#include "intl/code_page.h"

#include <gtest/gtest.h>

namespace pelko::intl {
namespace {

TEST(BuiltinUsCodePage, TranslatesLettersDigitsAndNationalCharacters) {
  const auto& cp = builtin_us_screen_code_page();
  struct Case { std::uint8_t host, pc; };
  for (const Case c : {Case{0xC1, 'A'}, Case{0x81, 'a'}, Case{0xF0, '0'}, Case{0x40, ' '},
                       Case{0x4A, 0xA2 /* cent */}, Case{0x5F, 0xAC /* not */}, Case{0xBA, '['},
                       Case{0xBB, ']'}, Case{0x4F, '|'}, Case{0x7C, '@'}, Case{0xE0, '\\'},
                       Case{0x1C, kPcDup}, Case{0x1E, kPcFieldMark}}) {
    EXPECT_EQ(cp.host_to_pc[c.host], c.pc) << std::hex << int(c.host);
    EXPECT_EQ(cp.pc_to_host[c.pc], c.host) << std::hex << int(c.pc);
  }
}

TEST(BuiltinUsCodePage, EveryShownCharacterRoundTrips) {
  const auto& cp = builtin_us_screen_code_page();
  for (unsigned h = 0; h < 256; ++h) {
    const auto p = cp.host_to_pc[h];
    // Zero marks a host byte without a shown character. Several host bytes can hold it, so it has
    // no single way back and is left out.
    if (p != 0) {
      EXPECT_EQ(cp.pc_to_host[p], h) << "host " << h;
    }
  }
}

TEST(RebuildReverse, LaterHostByteWinsAndUnmappedCharactersGiveZero) {
  ScreenCodePage page;
  page.host_to_pc[0x10] = 'X';
  page.host_to_pc[0x20] = 'X';
  page.host_to_pc[0x30] = 0;
  rebuild_reverse(page);
  EXPECT_EQ(page.pc_to_host['X'], 0x20);
  EXPECT_EQ(page.pc_to_host['Y'], 0);
  EXPECT_EQ(page.pc_to_host[0], 0);
}

}  // namespace
}  // namespace pelko::intl
