// What the Page Setup dialog may set: the six layouts, the user name, the printer and the print
// setting. Values that cannot give a page are refused when they are set, so that printing never
// divides by an empty area.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/printer.h"

namespace pelko::print {

inline constexpr std::string_view kPageSetupCaption = "Page Setup";
inline constexpr std::array<std::string_view, 6> kPrintModeNames = {
    "Mod 2", "Mod 3", "Mod 4", "Mod 5", "User size", "PC Print"};

// Empty when the values may be stored; otherwise the message that says what is wrong.
std::string page_setup_refusal(const platform::PageSetupValues& values);

}  // namespace pelko::print
