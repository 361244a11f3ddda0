// The country tables: how host bytes are shown, how PC file bytes travel in text-mode transfers,
// and how the keyboard follows a national layout. All of them come from one text file,
// "country.lst", chosen by three names of the session profile. The session owns one
// CountryTables for its life and reloads it when the profile's names change.
//
// The reader never trusts the file: it reads what it can token by token, ignores what it cannot
// place, and never writes outside a table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "intl/code_page.h"
#include "platform/ui.h"

namespace pelko::intl {

inline constexpr std::string_view kCountryFileName = "country.lst";
// Anything beyond this is not read; the shipped file is far smaller.
inline constexpr std::size_t kMaxCountryFileBytes = 65535;

// What a load builds. Choices fills the three lists of the options notebook; CodePages builds the
// screen and transfer tables and the host code page number; Keyboard builds the keyboard lists.
enum class CountryMode : std::uint8_t { Choices = 1, CodePages = 2, Keyboard = 4 };

// The three names of the session profile that select the blocks.
struct CountrySelection {
  std::string screen_code_page = "United States";
  std::string pc_code_page = "DOS (US 437)";
  std::string keyboard = "United States";
};

// One key of the national layout: the characters for the normal, Shift and Ctrl/Alt states, and
// room for the keyboard table to keep the key words the layout replaced.
struct LayoutEntry {
  std::uint8_t position = 0;
  std::array<std::uint8_t, 3> characters{};
  std::array<std::uint8_t, 8> save{};
};

// A virtual-key code that the national Windows layout gives a key, and the code it stands for.
struct ScanRemap {
  std::uint8_t code = 0;
  std::uint8_t replacement = 0;
};

inline constexpr std::size_t kMaxDeadKeyCharacters = 8;

// A dead key: pressed at position in shift state, it waits for the next character and composes
// base[i] into composed[i].
struct DeadKeyEntry {
  std::uint8_t position = 0;
  std::uint8_t shift_state = 0;
  std::uint8_t dead_character = 0;
  std::uint8_t count = 0;
  std::array<std::uint8_t, kMaxDeadKeyCharacters> base{};
  std::array<std::uint8_t, kMaxDeadKeyCharacters> composed{};
};

inline constexpr std::uint8_t kNoKeyPosition = 0xFF;

struct CountryTables {
  CountryTables();

  // Until a file is read: host code page 037 in Windows-1252, transfers unchanged.
  ScreenCodePage screen = builtin_us_screen_code_page();
  ByteTable transfer_pc_to_host_text{};
  ByteTable transfer_host_text_to_pc{};
  ByteTable scan_codes{};  // virtual-key code → key position, kNoKeyPosition for none
  std::vector<LayoutEntry> layout;
  std::vector<ScanRemap> scan_remaps;
  std::vector<DeadKeyEntry> dead_keys;
  int host_code_page = 0;
};

struct ScreenChoice {
  std::string name;
  int code_page = 0;  // shown as "Code Page %d"; 0 when the block names none
};

// The options notebook's lists, each with the index of the profile's name when it is there.
struct CountryChoices {
  std::vector<ScreenChoice> screen_code_pages;
  std::vector<std::string> pc_code_pages;
  std::vector<std::string> keyboards;
  std::optional<std::size_t> selected_screen_code_page;
  std::optional<std::size_t> selected_pc_code_page;
  std::optional<std::size_t> selected_keyboard;
};

// The built-in tables the country blocks use: the host transfer program's text for each host
// byte, and the DOS character for each screen character.
extern const ByteTable kHostTransferText;
extern const ByteTable kScreenToDos;

// Reads the contents of a country file into tables (CodePages or Keyboard). Parts of the file
// that the mode or the selection does not ask for are skipped; what the file does not set keeps
// its previous value.
void read_country_text(std::span<const std::uint8_t> text, CountryMode mode,
                       const CountrySelection& selection, CountryTables& tables);
// The same for the options notebook's lists.
CountryChoices read_country_choices(std::span<const std::uint8_t> text,
                                    const CountrySelection& selection);

// Loads the file at path. A missing file shows the "not found" message and gives false (the
// session cannot start without it).
bool load_country_tables(const std::string& path, CountryMode mode,
                         const CountrySelection& selection, CountryTables& tables,
                         platform::Ui& ui);
std::optional<CountryChoices> load_country_choices(const std::string& path,
                                                   const CountrySelection& selection,
                                                   platform::Ui& ui);

}  // namespace pelko::intl
