// The screen code page: how host (EBCDIC) bytes are shown as PC characters and how typed PC
// characters go back to the host. The tables normally come from "country.lst"; the built-in table
// here is host code page 037 shown in Windows-1252, used until that file is read and by tools
// that run without an installation folder.
#pragma once

#include <array>
#include <cstdint>

namespace pelko::intl {

using ByteTable = std::array<std::uint8_t, 256>;

// PC characters that stand for the host's DUP and FIELD MARK controls, in every table.
inline constexpr std::uint8_t kPcDup = 0x8E;
inline constexpr std::uint8_t kPcFieldMark = 0x8F;

struct ScreenCodePage {
  ByteTable host_to_pc{};
  ByteTable pc_to_host{};
};

// Rebuilds pc_to_host from host_to_pc: every host byte whose PC character is not 0 becomes the
// reverse entry of that character, a later host byte winning over an earlier one; characters that
// no host byte shows translate to 0.
void rebuild_reverse(ScreenCodePage& page);

// Host code page 037 (United States) shown in Windows-1252. Host controls show as nulls except
// DUP and FIELD MARK.
const ScreenCodePage& builtin_us_screen_code_page();

}  // namespace pelko::intl
