// Tool bar and keypad files through the loader's parser. An accepted block must keep every button
// and name inside itself, give each face its pixels, write back to the same bytes, and convert
// once at most.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "keypad/bar_files.h"
#include "keypad/bar_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelko::keypad;
  const std::span<const std::uint8_t> input(data, size);
  for (const BlockKind kind : {BlockKind::Toolbar, BlockKind::Keypad}) {
    // The fuzzer's bytes as a block after either header, and as a whole file.
    std::vector<std::uint8_t> file(header_of(kind).begin(), header_of(kind).end());
    file.insert(file.end(), input.begin(), input.end());
    for (const auto& bytes : {file, std::vector<std::uint8_t>(input.begin(), input.end())}) {
      auto block = parse_bar_file(kind, bytes);
      if (!block) continue;
      const auto saved = block->saved_bytes();
      if (saved.size() > kBlockBytes) std::abort();
      for (const Button& b : block->buttons()) {
        if (b.offset + static_cast<std::size_t>(b.length) > saved.size()) std::abort();
        if (face_pixels(*block, b, 0).size() != static_cast<std::size_t>(b.width * b.height)) {
          std::abort();
        }
        for (const auto& word : b.words) (void)macro_file_of(*block, word);
      }
      for (int i = 0; i < 256; ++i) (void)block->macro_name(static_cast<std::uint8_t>(i));
      (void)hit_test(block->buttons(), 10, 10);
      const auto again = parse_bar_file(kind, block->file_bytes(kind));
      if (!again || !(*again == *block)) std::abort();
      const bool was_converted = (block->flags() & kConvertedFlag) != 0;
      if (block->convert_immediate_bits() == was_converted) std::abort();
      if ((block->flags() & kConvertedFlag) == 0 || block->convert_immediate_bits()) std::abort();
    }
  }
  return 0;
}
