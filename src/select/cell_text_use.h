// The character a screen cell stands for in copied text.
#pragma once

#include <cstdint>

#include "screen/presentation_space.h"

namespace pelko::select {

// Nulls and the characters of non-display fields are blanks, so that no hidden input leaves the
// screen as text; graphic-escape positions are blanks until the shared cell text gives their
// look-alikes.
inline std::uint8_t cell_text(const screen::Planes& planes, int address, std::uint8_t attribute) {
  const auto i = static_cast<std::size_t>(address);
  if (planes.field_attribute[i] != 0) return ' ';
  if (screen::attr::is_non_display(attribute)) return ' ';
  if (planes.charset[i] == screen::kGraphicEscapeSet) return ' ';
  const std::uint8_t c = planes.character[i];
  return c == 0 ? ' ' : c;
}

}  // namespace pelko::select
