// The screen as text for people and scripts: each row in UTF-8, with nulls, attribute positions
// and the characters of non-display fields shown as blanks, so that a password never leaves the
// screen this way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screen/presentation_space.h"

namespace pelko::screen {

// One Windows-1252 character as UTF-8; DUP and FIELD MARK show as "*" and ";" as on a terminal.
std::string pc_char_to_utf8(std::uint8_t pc);

// A character of the graphic-escape set (a host byte written by Graphic Escape or under
// character set 0xF1) as Unicode, and as UTF-8.
char32_t graphic_escape_to_unicode(std::uint8_t host);
std::string graphic_escape_to_utf8(std::uint8_t host);

std::vector<std::string> screen_rows_utf8(const PresentationSpace& ps);

}  // namespace pelko::screen
