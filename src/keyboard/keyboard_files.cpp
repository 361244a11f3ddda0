/*
 * Loads keyboard files into the shared table and saves it back, reporting failures in message
 * boxes. load_keyboard() picks the name from the profile or a file chooser, then hands it to
 * load_file() or save_file(). The table in memory has the national layout applied while files hold
 * it without, so loading applies the layout after parsing and saving takes it off for the moment
 * the bytes are made.
 */
#include "keyboard/keyboard_files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "platform/file_writer.h"

namespace pelko::keyboard {
namespace {

struct FileCloser {
  // unique_ptr calls this only for a non-null pointer, so a failed open is never closed.
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File open(const std::filesystem::path& path, const char* mode) {
  return File(std::fopen(path.string().c_str(), mode));
}

std::string lower(std::string_view s) {
  std::string out(s);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // plain char can give for accented letters.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The header and at most a whole table; the rest of a longer file is not the table's.
std::vector<std::uint8_t> read_table_bytes(std::FILE* f) {
  std::vector<std::uint8_t> bytes(kKeyFileHeaderSize + kKeyTableBytes);
  const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
  // A short or empty file yields just the bytes read, leaving parse_key_file to judge the length.
  bytes.resize(n);
  return bytes;
}

std::string with_key_extension(std::string name) {
  // Only a dot after the last slash or backslash counts: "a.b/main" becomes "a.b/main.key", while
  // "main.old" stays as it is.
  const auto slash = name.find_last_of("/\\");
  const auto base = slash == std::string::npos ? 0 : slash + 1;
  if (name.find('.', base) == std::string::npos) name += ".key";
  return name;
}

}  // namespace

std::string format_message(std::string_view pattern, std::string_view name) {
  std::string out(pattern);
  // Only the first "%s" is replaced, and a pattern without one comes back unchanged.
  if (const auto at = out.find("%s"); at != std::string::npos) out.replace(at, 2, name);
  return out;
}

std::string format_message(std::string_view pattern, int number, std::string_view name) {
  std::string out(pattern);
  if (const auto at = out.find("%d"); at != std::string::npos) {
    out.replace(at, 2, std::to_string(number));
  }
  // The name goes in last, so a "%d" inside a file name is not mistaken for the number's place.
  return format_message(out, name);
}

KeyboardFiles::KeyboardFiles(std::filesystem::path directory, KeyboardTable& table,
                             std::span<intl::LayoutEntry> layout, platform::Ui& ui,
                             platform::FileChooser& chooser, KeyboardProfile& profile)
    : directory_(std::move(directory)),
      table_(table),
      layout_(layout),
      ui_(ui),
      chooser_(chooser),
      profile_(profile) {}

std::filesystem::path KeyboardFiles::resolve(std::string_view name) const {
  const std::filesystem::path p(name);
  return p.is_absolute() ? p : directory_ / p;
}

// Returns 1 when a table was loaded or saved, and 0 when the user cancelled or the work failed.
int KeyboardFiles::load_keyboard(Mode mode) {
  switch (mode) {
    case Mode::Profile:
      return load_profile_file() ? 1 : 0;
    case Mode::Choose: {
      const auto name = chooser_.choose(kKeyFileFilter, kLoadChooserTitle, {}, false);
      if (!name || name->empty()) return 0;
      return load_file(with_key_extension(*name)) ? 1 : 0;
    }
    case Mode::SaveAs: {
      const auto name =
          chooser_.choose(kKeyFileFilter, kSaveChooserTitle, profile_.keyboard_file(), true);
      if (!name || name->empty()) return 0;
      return save_file(with_key_extension(*name)) ? 1 : 0;
    }
  }
  return 0;
}

bool KeyboardFiles::load_profile_file() {
  const std::string name = profile_.keyboard_file();
  if (File f = open(resolve(name), "rb"); f) {
    // The open only tests that the file is there; it is closed before load_file() opens it again
    // by name.
    f.reset();
    return load_file(name);
  }
  using platform::MessageButtons;
  using platform::MessageIcon;
  // When the missing file is itself the standard one there is nothing to fall back on, so this
  // check comes before the search for an alternate.
  if (lower(name) == kStandardKeyFile) {
    ui_.message_box(kStandardKeyMissingText, kFileNotFoundCaption, MessageIcon::Exclamation,
                    MessageButtons::Ok);
    return false;
  }
  if (File f = open(resolve(kStandardKeyFile), "rb"); !f) {
    ui_.message_box(format_message(kNoAlternateText, name), kFileNotFoundCaption,
                    MessageIcon::Exclamation, MessageButtons::Ok);
    return false;
  }
  ui_.message_box(format_message(kAlternateText, name), kFileNotFoundCaption,
                  MessageIcon::Exclamation, MessageButtons::Ok);
  // The profile is switched and saved before the load, so the standard name stays recorded even if
  // its contents turn out to be invalid.
  profile_.set_keyboard_file(kStandardKeyFile);
  profile_.save_session();
  return load_file(std::string(kStandardKeyFile));
}

bool KeyboardFiles::load_file(const std::string& name) {
  std::vector<std::uint8_t> bytes;
  bool opened = false;
  if (File f = open(resolve(name), "rb"); f) {
    opened = true;
    bytes = read_table_bytes(f.get());
  }
  KeyFileError error = KeyFileError::None;
  std::optional<KeyboardTable> loaded;
  // Parsing goes into a separate table, so a failed load leaves the current keyboard as it was.
  if (opened) loaded = parse_key_file(bytes, &error);
  if (!loaded) {
    // A file that vanished since it was found reads as nothing: not a keyboard file either.
    ui_.message_box(format_message(kInvalidKeyFileText, name), kFileErrorCaption,
                    platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
    return false;
  }
  table_ = std::move(*loaded);
  apply_layout(table_, layout_);
  return true;
}

bool KeyboardFiles::save_file(const std::string& name) {
  // The layout must be back on before the write is tried, so that a failed save still leaves the
  // keyboard in use with its national layout.
  undo_layout(table_, layout_);
  const auto bytes = key_file_bytes(table_);
  apply_layout(table_, layout_);

  platform::FileWriteError error;
  const bool ok = platform::write_file_atomically(resolve(name), bytes, error);
  if (!ok) {
    ui_.message_box(format_message(kSaveErrorText, error.code, name) + ": " + error.text,
                    kSaveErrorCaption, platform::MessageIcon::Exclamation,
                    platform::MessageButtons::Ok);
  }
  return ok;
}

}  // namespace pelko::keyboard
