// The screen as text for people and scripts: each row in UTF-8, with nulls, attribute positions
// and the characters of non-display fields shown as blanks, so that a password never leaves the
// screen this way.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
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

// One code point from the front of UTF-8 `text`; advances `at`. Nothing for a malformed
// sequence (overlong forms, surrogates, truncation), which callers report rather than guess at.
std::optional<char32_t> next_utf8_code_point(std::string_view text, std::size_t& at);

// The Windows-1252 character that shows as this code point on the screen; nothing for control
// characters and for what Windows-1252 has no character for.
std::optional<std::uint8_t> pc_char_of(char32_t c);

}  // namespace pelko::screen
