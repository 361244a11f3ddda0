/*
 * Gives macros numbered slots through which they read and write text files or the clipboard line
 * by line. An input slot holds its next line read ahead, so get hands that one out and fetches the
 * following one, and eof can answer without touching the file. Output to a file is written at each
 * put, while clipboard text collects in the slot's buffer and is handed over only by close. The
 * handle is the index of the first free slot.
 */
#include "macro/file_handles.h"

namespace pelko::macro {
namespace {

// Only the first text is upper-cased; the second must already be in capitals, as a small letter in
// it can never match.
bool equal_upper(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != b[i]) return false;
  }
  return true;
}

}  // namespace

MacroError FileHandles::open(std::string_view name, std::string_view action_text, int& handle) {
  int free = -1;
  for (int i = 0; i < kFileHandleCount; ++i) {
    if (slots_[static_cast<std::size_t>(i)].state == State::Free) {
      free = i;
      break;
    }
  }
  if (free < 0) return MacroError::NoFileHandles;
  Action action = Action::Input;
  if (equal_upper(action_text, "INPUT")) {
    action = Action::Input;
  } else if (equal_upper(action_text, "OUTPUT")) {
    action = Action::Output;
  } else if (equal_upper(action_text, "APPEND")) {
    action = Action::Append;
  } else {
    return MacroError::InvalidOpenAction;
  }
  Slot& slot = slots_[static_cast<std::size_t>(free)];
  slot = Slot{};
  slot.action = action;
  if (equal_upper(name, "CLIPBOARD")) {
    slot.state = State::Clipboard;
    // Append starts from the clipboard's present text, so that close puts back old and new text
    // together; Output starts empty.
    if (action != Action::Output && clipboard_ != nullptr) {
      if (auto text = clipboard_->text()) slot.buffer = std::move(*text);
      if (slot.buffer.size() > kClipboardLimit) slot.buffer.resize(kClipboardLimit);
    }
    if (action == Action::Input) read_ahead(slot);
  } else {
    std::filesystem::path path{std::string(name)};
    if (path.is_relative()) path = directory_ / path;
    // Binary mode everywhere: lines end in CR LF on disk whatever the system.
    const char* mode = action == Action::Input ? "rb" : action == Action::Output ? "wb" : "ab";
    slot.file = std::fopen(path.string().c_str(), mode);
    if (slot.file == nullptr) {
      slot = Slot{};
      return MacroError::FileOpenError;
    }
    slot.state = State::File;
    if (action == Action::Input) read_ahead(slot);
  }
  // Set only on success; after an error the caller's variable is untouched and the slot is still
  // free.
  handle = free;
  return MacroError::None;
}

// Lines longer than the value limit come in pieces, from files and the clipboard alike.
void FileHandles::read_ahead(Slot& slot) {
  slot.ahead.clear();
  if (slot.state == State::File) {
    int c = std::fgetc(slot.file);
    if (c == EOF) {
      // release also resets the action, which falls back to Input, so get still gets as far as
      // EndOfFile. AtEnd instead of Free keeps the slot taken until it is closed.
      release(slot);
      slot.state = State::AtEnd;
      return;
    }
    while (c != EOF && c != '\n') {
      slot.ahead.push_back(static_cast<char>(c));
      // A line of 300 characters is cut here: this call keeps 255, and the next one reads the
      // other 45.
      if (slot.ahead.size() == kLineLimit) break;
      c = std::fgetc(slot.file);
    }
    // A CR is dropped only in front of the LF; one elsewhere, or at the very end of the file,
    // stays in the line.
    if (!slot.ahead.empty() && slot.ahead.back() == '\r' && c == '\n') slot.ahead.pop_back();
    return;
  }
  if (slot.state == State::Clipboard) {
    if (slot.position >= slot.buffer.size()) {
      slot.state = State::AtEnd;
      slot.buffer.clear();
      return;
    }
    std::size_t end = slot.buffer.find_first_of("\r\n", slot.position);
    if (end == std::string::npos) end = slot.buffer.size();
    if (end - slot.position > kLineLimit) {
      slot.ahead = slot.buffer.substr(slot.position, kLineLimit);
      slot.position += kLineLimit;
      return;
    }
    slot.ahead = slot.buffer.substr(slot.position, end - slot.position);
    slot.position = end;
    if (slot.position < slot.buffer.size() && slot.buffer[slot.position] == '\r') ++slot.position;
    if (slot.position < slot.buffer.size() && slot.buffer[slot.position] == '\n') ++slot.position;
  }
}

void FileHandles::release(Slot& slot) {
  if (slot.file != nullptr) std::fclose(slot.file);
  slot = Slot{};
}

MacroError FileHandles::get(int handle, std::string& line) {
  if (handle < 0 || handle >= kFileHandleCount) return MacroError::InvalidFileHandle;
  Slot& slot = slots_[static_cast<std::size_t>(handle)];
  if (slot.state == State::Free) return MacroError::FileNotOpen;
  if (slot.action != Action::Input) return MacroError::GetOnOutputFile;
  if (slot.state == State::AtEnd) return MacroError::EndOfFile;
  // The copy comes first because read_ahead overwrites the line. After the last line it meets the
  // end at once, so eof turns 1 before a further get is tried.
  line = slot.ahead;
  read_ahead(slot);
  return MacroError::None;
}

MacroError FileHandles::put(int handle, std::string_view line,
                            std::optional<std::string_view> option) {
  if (handle < 0 || handle >= kFileHandleCount) return MacroError::InvalidFileHandle;
  Slot& slot = slots_[static_cast<std::size_t>(handle)];
  if (slot.state == State::Free) return MacroError::FileNotOpen;
  if (slot.action == Action::Input) return MacroError::PutOnInputFile;
  if (line.size() > kLineLimit) return MacroError::RecordTooLong;
  bool line_end = true;
  if (option) {
    if (!equal_upper(*option, "NOCRLF")) return MacroError::InvalidOpenAction;
    line_end = false;
  }
  if (slot.state == State::Clipboard) {
    // The line end counts too: with 65,400 characters held, a line of 99 needs 101 more, which
    // makes 65,501 and is refused with the buffer unchanged.
    if (slot.buffer.size() + line.size() + (line_end ? 2 : 0) > kClipboardLimit) {
      return MacroError::ClipboardFull;
    }
    slot.buffer.append(line);
    if (line_end) slot.buffer.append("\r\n");
    return MacroError::None;
  }
  // Flushed each time so that a failed write is reported by the put that caused it; release
  // ignores the result of fclose.
  if (std::fwrite(line.data(), 1, line.size(), slot.file) != line.size() ||
      (line_end && std::fwrite("\r\n", 1, 2, slot.file) != 2) || std::fflush(slot.file) != 0) {
    return MacroError::FileWriteError;
  }
  return MacroError::None;
}

MacroError FileHandles::close(int handle) {
  if (handle < 0 || handle >= kFileHandleCount) return MacroError::InvalidFileHandle;
  Slot& slot = slots_[static_cast<std::size_t>(handle)];
  // This must run before release, which throws the buffer away.
  if (slot.state == State::Clipboard && slot.action != Action::Input && clipboard_ != nullptr) {
    clipboard_->clear();
    clipboard_->set_text(slot.buffer);
  }
  release(slot);
  return MacroError::None;
}

int FileHandles::eof(int handle) const {
  if (handle < 0 || handle >= kFileHandleCount) return 1;
  const Slot& slot = slots_[static_cast<std::size_t>(handle)];
  return slot.state == State::Free || slot.state == State::AtEnd ? 1 : 0;
}

void FileHandles::close_all() {
  for (Slot& slot : slots_) release(slot);
}

}  // namespace pelko::macro
