// Key list files through the loader. A list that is accepted must answer every lookup from
// inside its block: names and records of every code, search by every name it holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "keyboard/key_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelko::keyboard;
  const auto list = KeyList::parse(std::span(data, size), nullptr);
  if (!list) return 0;
  for (const KeyKind kind : {KeyKind::Action, KeyKind::Edit, KeyKind::Oper, KeyKind::Macro}) {
    for (unsigned code = 0; code < 256; ++code) {
      const auto key = KeyWord::make(kind, static_cast<std::uint8_t>(code));
      const std::string_view name = list->function_name(key);
      if (name.size() > kKeyNameSize) std::abort();
      if (list->description(key, name).size() > kKeyNameSize + 2) std::abort();
    }
    for (std::size_t i = 0; i < list->record_count(kind); ++i) {
      const auto r = list->record(kind, i);
      if (!r || r->name.size() > kKeyNameSize || r->description.size() > kKeyDescriptionSize) {
        std::abort();
      }
      // The first record with a name is the one search finds, so it must find something.
      if (!r->name.empty() && !list->find_function(r->name)) std::abort();
    }
  }
  list->find_function(std::string_view(reinterpret_cast<const char*>(data), size > 40 ? 40 : size));
  return 0;
}
