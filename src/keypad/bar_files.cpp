/*
 * Loads and saves the button blocks of the tool bar and the keypad. A request enters through run,
 * which gets the file name from the profile or the chooser and hands it to load_file or save_file.
 * Loading reads a bounded number of bytes, checks the header for the kind of block and replaces
 * the held block once parsing has succeeded, so a failed load keeps the old one. A missing tool
 * bar file falls back to the standard one, while the keypad has no fallback. Tool lists use the
 * same parser but go back to the caller without touching the held blocks.
 */
#include "keypad/bar_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "keyboard/keyboard_files.h"
#include "platform/file_writer.h"

namespace pelko::keypad {
namespace {

using keyboard::format_message;

// unique_ptr skips the deleter for a null pointer, so fclose is not called when the open failed.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Binary mode keeps Windows from translating line ends inside the block. The result is null when
// the open fails for whatever reason.
File open(const std::filesystem::path& path) { return File(std::fopen(path.string().c_str(), "rb")); }

std::string lower(std::string_view s) {
  std::string out(s);
  // The unsigned char parameter matters: tolower is undefined for the negative values that a plain
  // char above 0x7F can have.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The header and at most a whole block; the rest of a longer file is not the block's.
std::vector<std::uint8_t> read_file_bytes(std::FILE* f) {
  std::vector<std::uint8_t> bytes(kHeaderSize + kBlockBytes);
  // With an element size of 1 fread returns the bytes read, so a short file gives a short vector
  // and parse_bar_file can judge its length.
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  return bytes;
}

// Looks for a dot after the last slash, so "v1.2/pad" still gets the extension and "pad.old" stays
// as it is.
std::string with_extension(std::string name, std::string_view extension) {
  const auto slash = name.find_last_of("/\\");
  const auto base = slash == std::string::npos ? 0 : slash + 1;
  if (name.find('.', base) == std::string::npos) name += extension;
  return name;
}

}  // namespace

std::optional<ButtonBlock> parse_bar_file(BlockKind kind, std::span<const std::uint8_t> bytes,
                                          BlockError* error) {
  const std::string_view header = header_of(kind);
  // The length test has to come first, because this form of std::equal does not check where the
  // file's bytes end.
  if (bytes.size() < kHeaderSize || !std::equal(header.begin(), header.end(), bytes.begin())) {
    if (error != nullptr) *error = BlockError::Header;
    return std::nullopt;
  }
  return ButtonBlock::parse(bytes.subspan(kHeaderSize), error);
}

BarFiles::BarFiles(std::filesystem::path directory, platform::Ui& ui,
                   platform::FileChooser& chooser, BarProfile& profile)
    : directory_(std::move(directory)), ui_(ui), chooser_(chooser), profile_(profile) {}

// Relative names belong to directory_, not to the process's current directory.
std::filesystem::path BarFiles::resolve(std::string_view name) const {
  const std::filesystem::path p(name);
  return p.is_absolute() ? p : directory_ / p;
}

void BarFiles::message(std::string_view text, std::string_view caption) {
  ui_.message_box(text, caption, platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
}

int BarFiles::run(BlockKind kind, Mode mode) {
  const bool toolbar = kind == BlockKind::Toolbar;
  const std::string_view filter = toolbar ? kToolbarFilter : kKeypadFilter;
  // Drops the filter's first character, as "*.key" would become ".key".
  const std::string_view extension = filter.substr(1);
  switch (mode) {
    case Mode::Profile:
      return (toolbar ? load_profile_toolbar() : load_profile_keypad()) ? 1 : 0;
    case Mode::Choose: {
      const auto name =
          chooser_.choose(filter, toolbar ? kLoadToolbarTitle : kLoadKeypadTitle, {}, false);
      // A cancelled chooser gives 0 without a message.
      if (!name || name->empty()) return 0;
      return load_file(kind, with_extension(*name, extension)) ? 1 : 0;
    }
    case Mode::SaveAs: {
      const std::string current = toolbar ? profile_.toolbar_file() : profile_.keypad_file();
      const auto name =
          chooser_.choose(filter, toolbar ? kSaveToolbarTitle : kSaveKeypadTitle, current, true);
      if (!name || name->empty()) return 0;
      return save_file(kind, with_extension(*name, extension)) ? 1 : 0;
    }
  }
  return 0;
}

bool BarFiles::load_profile_toolbar() {
  const std::string name = profile_.toolbar_file();
  // This open just tests that the file is there; it is closed again before load_file opens it by
  // name.
  if (File f = open(resolve(name)); f) {
    f.reset();
    return load_file(BlockKind::Toolbar, name);
  }
  // Without this case a missing standard file would be tried as its own alternate. The name is
  // lowered first, so its case does not matter.
  if (lower(name) == kStandardToolbarFile) {
    message(kStandardToolbarMissingText, kFileNotFoundCaption);
    return false;
  }
  if (File f = open(resolve(kStandardToolbarFile)); !f) {
    message(format_message(kNoAlternateToolbarText, name), kFileNotFoundCaption);
    return false;
  }
  message(format_message(kAlternateToolbarText, name), kFileNotFoundCaption);
  // The new name is stored and saved before the load, so it stays in the profile even if the
  // standard file then proves invalid.
  profile_.set_toolbar_file(kStandardToolbarFile);
  profile_.save_session();
  return load_file(BlockKind::Toolbar, std::string(kStandardToolbarFile));
}

bool BarFiles::load_profile_keypad() { return load_file(BlockKind::Keypad, profile_.keypad_file()); }

bool BarFiles::load_file(BlockKind kind, const std::string& name) {
  const bool toolbar = kind == BlockKind::Toolbar;
  File f = open(resolve(name));
  if (!f) {
    // The tool bar's profile load has looked for its file and its fallback already; a file
    // that is gone now reads as nothing, which is no tool file either.
    message(format_message(toolbar ? kInvalidToolbarText : kKeypadMissingText, name),
            kFileErrorCaption);
    return false;
  }
  const std::vector<std::uint8_t> bytes = read_file_bytes(f.get());
  // Closed before the rewrite below, since Windows may refuse to replace a file that is still
  // open.
  f.reset();
  std::optional<ButtonBlock> loaded = parse_bar_file(kind, bytes);
  if (!loaded) {
    message(format_message(toolbar ? kInvalidToolbarText : kInvalidKeypadText, name),
            kFileErrorCaption);
    return false;
  }
  // A converted block is written back to its file. A failed write is ignored because the block in
  // memory is already converted and the load can go on.
  if (loaded->convert_immediate_bits()) {
    platform::FileWriteError ignored;
    platform::write_file_atomically(resolve(name), loaded->file_bytes(kind), ignored);
  }
  block(kind) = std::move(*loaded);
  return true;
}

// Writes the block now in memory; on failure the message joins the error number, the name and the
// system's reason.
bool BarFiles::save_file(BlockKind kind, const std::string& name) {
  platform::FileWriteError error;
  const bool ok =
      platform::write_file_atomically(resolve(name), block(kind).file_bytes(kind), error);
  if (!ok) {
    message(format_message(kSaveErrorText, error.code, name) + ": " + error.text,
            kSaveErrorCaption);
  }
  return ok;
}

std::optional<ButtonBlock> BarFiles::load_tool_list(std::string_view name) {
  // Decides between the fixed text for the tool list itself and the text that names the file.
  const bool tool_list = lower(name) == kToolListFile;
  File f = open(resolve(name));
  if (!f) {
    message(format_message(kToolListMissingText, name), kFileNotFoundCaption);
    return std::nullopt;
  }
  const std::vector<std::uint8_t> bytes = read_file_bytes(f.get());
  f.reset();
  auto loaded = parse_bar_file(BlockKind::Toolbar, bytes);
  if (!loaded) {
    message(tool_list ? std::string(kInvalidToolListText)
                      : format_message(kInvalidToolWordListText, name),
            kInstallationErrorCaption);
  }
  // Empty after the invalid-file message, so the caller need not report it again.
  return loaded;
}

}  // namespace pelko::keypad
