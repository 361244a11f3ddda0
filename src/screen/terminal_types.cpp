/*
 * Fills the terminal type table with its starting names and sizes, and normalises names set later.
 */
#include "screen/terminal_types.h"

#include <algorithm>
#include <cctype>

namespace pelko::screen {

TerminalTypeTable::TerminalTypeTable()
    : entries_{{{"IBM-3278-2-E", {24, 80}},
                {"IBM-3278-3-E", {32, 80}},
                {"IBM-3278-4-E", {43, 80}},
                {"IBM-3278-5-E", {27, 132}},
                {"IBM-3278-2-E", {56, 127}}}} {}

void TerminalTypeTable::set_name(TerminalModel model, std::string_view name) {
  std::string upper(name.substr(0, kMaxTerminalTypeName));
  // Taking unsigned char keeps bytes above 0x7F from reaching toupper as negative values, which it
  // does not accept.
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  entries_[static_cast<std::size_t>(model) % kTerminalModelCount].name = std::move(upper);
}

}  // namespace pelko::screen
