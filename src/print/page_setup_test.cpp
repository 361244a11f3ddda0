/*
 * Starts from a setup that page_setup_refusal accepts, spoils one value per case and checks which
 * message comes back.
 */
#include "print/page_setup.h"

#include <gtest/gtest.h>

namespace pelko::print {
namespace {

// All six layouts share margins that give an area in all four cases, so a refusal below comes from
// the value a case changed.
platform::PageSetupValues valid_setup() {
  platform::PageSetupValues v;
  const std::vector<std::uint8_t> mod2 = {0x00, 0x01, 0x00, 0x00, 0x06, 0x03, 0x04,
                                          0x09, 0x08, 0x03, 0x0f, 0x64, 0x62, 0x61,
                                          0x64, 0x3d, 0x5e, 0x64, 0x54};
  for (int i = 0; i < 6; ++i) v.layouts.push_back({"Courier New", mod2});
  v.printer_name = "<default>";
  return v;
}

TEST(PageSetup, RefusesValuesThatCannotGiveAPage) {
  EXPECT_EQ(page_setup_refusal(valid_setup()), "");
  struct Case {
    void (*change)(platform::PageSetupValues&);
    std::string refusal_start;
  };
  const Case cases[] = {
      {[](platform::PageSetupValues& v) {
         // Bytes 13 and 5 are the right and left edges of portrait two-up; making them equal
         // leaves a width of zero.
         v.layouts[1].values[11 + 2] = v.layouts[1].values[3 + 2];
       },
       "The Mod 3 layout cannot give a page"},
      {[](platform::PageSetupValues& v) { v.layouts[5].values[15] = 5; },  // bottom above top
       "The PC Print layout cannot give a page"},
      {[](platform::PageSetupValues& v) { v.layouts[4].values[1] = 3; },
       "The User size layout has no such orientation"},
      {[](platform::PageSetupValues& v) { v.layouts[0].font.clear(); },
       "The Mod 2 layout needs a font name"},
      {[](platform::PageSetupValues& v) { v.layouts.pop_back(); }, "The page setup is incomplete"},
      {[](platform::PageSetupValues& v) { v.user_name.assign(41, 'u'); }, "The user name"},
      {[](platform::PageSetupValues& v) { v.printer_name.clear(); }, "The printer name"},
      {[](platform::PageSetupValues& v) { v.print_setting = 3; }, "There is no such highlighting"},
  };
  for (const Case& c : cases) {
    // A fresh setup for each case, so one change cannot cause the refusal of the next.
    platform::PageSetupValues v = valid_setup();
    c.change(v);
    // rfind with position 0 can match only at the start, so this compares the beginning of the
    // message.
    EXPECT_EQ(page_setup_refusal(v).rfind(c.refusal_start, 0), 0u) << c.refusal_start;
  }
}

}  // namespace
}  // namespace pelko::print
