/*
 * Checks page setup values in a fixed order and returns the message for the first one that fails,
 * or an empty string when all pass.
 */
#include "print/page_setup.h"

#include <algorithm>

#include "print/layout.h"

namespace pelko::print {

std::string page_setup_refusal(const platform::PageSetupValues& v) {
  // The count is settled first, because m also indexes kPrintModeNames, which has six entries.
  if (v.layouts.size() != kPrintModes) return "The page setup is incomplete.";
  for (std::size_t m = 0; m < v.layouts.size(); ++m) {
    const auto& given = v.layouts[m];
    const std::string name(kPrintModeNames[m]);
    // Must come before the copy below: more than 19 values would run past the array in
    // PrintLayout, fewer would leave zeros at its end.
    if (given.values.size() != kLayoutValues) return "The page setup is incomplete.";
    if (given.font.empty() || given.font.size() > 31) {
      return "The " + name + " layout needs a font name of 1 to 31 characters.";
    }
    PrintLayout layout;
    std::copy(given.values.begin(), given.values.end(), layout.values.begin());
    if (layout.orientation() > 2) return "The " + name + " layout has no such orientation.";
    if (!layout_gives_page(layout)) {
      return "The " + name +
             " layout cannot give a page: each right edge must lie beyond its left margin and "
             "each bottom edge below its top margin, at most 100 percent of the page.";
    }
  }
  if (v.user_name.size() > 40) return "The user name is longer than 40 characters.";
  if (v.printer_name.empty() || v.printer_name.size() > 33) {
    return "The printer name must have 1 to 33 characters.";
  }
  if (v.print_setting > 2) return "There is no such highlighting setting.";
  return {};
}

}  // namespace pelko::print
