// Any file as country.lst, in every mode and with selections taken from the file's own names:
// the reader must stay inside its tables and its lists must be consistent with them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "intl/country_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelko::intl;
  const std::span<const std::uint8_t> text(data, size);
  CountrySelection sel;
  const CountryChoices choices = read_country_choices(text, sel);
  // Select the last names the file offers, so that its blocks are read and not skipped.
  if (!choices.screen_code_pages.empty()) sel.screen_code_page = choices.screen_code_pages.back().name;
  if (!choices.pc_code_pages.empty()) sel.pc_code_page = choices.pc_code_pages.back();
  if (!choices.keyboards.empty()) sel.keyboard = choices.keyboards.back();
  CountryTables tables;
  read_country_text(text, CountryMode::CodePages, sel, tables);
  read_country_text(text, CountryMode::Keyboard, sel, tables);
  for (unsigned p = 1; p < 256; ++p) {
    const std::uint8_t h = tables.screen.pc_to_host[p];
    if (h != 0 && tables.screen.host_to_pc[h] != p) std::abort();
  }
  for (const auto& d : tables.dead_keys) {
    if (d.count == 0 || d.count > kMaxDeadKeyCharacters) std::abort();
  }
  return 0;
}
