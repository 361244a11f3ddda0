// Arbitrary text as an initialisation file: lookups never fail, and a write of a storable key
// reads back as written while another key of another section keeps its value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/ini_file.h"
#include "config/program_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelko;
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  // The last line names what to write: section, key and value separated by 0x01.
  const auto cut = all.rfind('\n');
  const std::string_view text = cut == std::string_view::npos ? all : all.substr(0, cut);
  const std::string_view command = cut == std::string_view::npos ? "" : all.substr(cut + 1);

  config::MemoryIniStore store{std::string(text)};
  config::read_program_settings(store);
  const auto other_before = config::ini_lookup(store.text, "UserVariables", "Name");

  const auto a = command.find('\x01');
  const auto b = a == std::string_view::npos ? a : command.find('\x01', a + 1);
  if (b == std::string_view::npos) return 0;
  const std::string_view section = command.substr(0, a);
  const std::string_view key = command.substr(a + 1, b - a - 1);
  std::string_view value = command.substr(b + 1);
  // Reads trim blanks and one pair of quotes, which a write does not add: keep values that read
  // back as themselves.
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t' ||
                            value.front() == '"' || value.front() == '\'')) {
    value.remove_prefix(1);
  }
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '"' ||
                            value.back() == '\'')) {
    value.remove_suffix(1);
  }
  if (!store.write_string(section, key, value)) return 0;
  const auto back = config::ini_lookup(store.text, section, key);
  if (!back || *back != value) std::abort();
  const bool same_place = config::ini_lookup("[" + std::string(section) + "]\nName=x\n",
                                             "UserVariables", "Name")
                              .has_value();
  if (!same_place && config::ini_lookup(store.text, "UserVariables", "Name") != other_before) {
    std::abort();
  }
  return 0;
}
