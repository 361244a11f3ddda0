/*
 * Prints the records a replay sends, and loads the country tables its options ask for. The named
 * entry is checked before any table is loaded, so a wrong name leaves the screen and the tables as
 * they were.
 */
#include "posix/country_option.h"

#include <algorithm>
#include <cstdio>

namespace pelko::posix {

void PrintingSender::send_record(std::span<const std::uint8_t> record) {
  std::string line = "sent ";
  // Two digits and the terminating null; the bytes 0A FF print as "sent 0AFF".
  char b[3];
  for (const std::uint8_t c : record) {
    std::snprintf(b, sizeof b, "%02X", c);
    line += b;
  }
  out_ << line << '\n';
}

std::string default_country_file() {
  return std::string(PELKO_DIST_DIR) + "/" + std::string(intl::kCountryFileName);
}

bool apply_country_options(const Arguments& args, screen::Screen& screen,
                           intl::CountryTables& tables, HeadlessUi& ui, std::string& error) {
  const auto name = args.option("country");
  const auto file = args.option("country-file");
  if (!name && !file) return true;
  const std::string path = file.value_or(default_country_file());
  // With --country-file alone the selection keeps its default name, which must then be found in
  // that file as well.
  intl::CountrySelection selection;
  if (name) selection.screen_code_page = *name;
  const auto choices = intl::load_country_choices(path, selection, ui);
  if (!choices) {
    error = "cannot read " + path;
    return false;
  }
  if (!choices->selected_screen_code_page) {
    error = "no screen code page \"" + selection.screen_code_page + "\" in " + path;
    return false;
  }
  if (!intl::load_country_tables(path, intl::CountryMode::CodePages, selection, tables, ui)) {
    error = "cannot read " + path;
    return false;
  }
  screen.code_page = tables.screen;
  return true;
}

}  // namespace pelko::posix
