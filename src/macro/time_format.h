// The local time written into a user's text with the C time formatter's codes (window title,
// status line, print headers, the macro function TimeDate). The text is the user's: only codes
// that every C library accepts are handed on; any other "%" is shown as written.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace pelko::macro {

std::string format_time_codes(std::string_view text, const std::tm& local_time);

}  // namespace pelko::macro
