// Debug screen files through the loader: a file that is accepted gives back a record that saves
// to the very same file, and the assembler dump of it has one line for every 16 bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "diagnostics/debug_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelko::diagnostics;
  const std::span<const std::uint8_t> file(data, size);
  const DebugScreen screen = read_debug_screen(file);
  if (screen.fault != DebugScreenFault::None) {
    if (!screen.record.empty()) std::abort();
    return 0;
  }
  const auto saved = debug_screen_file(screen.record);
  // What follows the block in the file is not read, and the two bytes that end the block are
  // always written as the end-of-record mark.
  if (saved.size() > size || !std::equal(saved.begin(), saved.end() - 2, file.begin())) std::abort();
  const auto dump = assembler_dump(screen.record);
  const auto lines = static_cast<std::size_t>(std::count(dump.begin(), dump.end(), '\n'));
  if (lines != 1 + (screen.record.size() + 15) / 16) std::abort();
  return 0;
}
