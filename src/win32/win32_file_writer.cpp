// The Windows side of platform/file_writer.h: CreateFileW(CREATE_NEW) beside the target, written
// through to the disk, then ReplaceFileW over a file that exists (it keeps that file's attributes
// and security) or MoveFileExW for a new one.
#include "platform/file_writer.h"

#include <windows.h>

#include <algorithm>
#include <random>

#include "win32/win32_handle.h"
#include "win32/win32_text.h"

namespace pelko::platform {
namespace {

namespace fs = std::filesystem;

std::optional<std::size_t> test_room;
std::vector<std::string> test_names;

bool fail(FileWriteError& error, DWORD code) {
  error.code = static_cast<int>(code);
  error.text = win32::system_error_text(code);
  return false;
}

bool refuse(FileWriteError& error, DWORD code, std::string text) {
  error.code = static_cast<int>(code);
  error.text = std::move(text);
  return false;
}

using win32::Handle;

// The file the bytes replace: the target, or the file a symbolic link or junction leads to, as
// the system resolves it.
bool resolve(const fs::path& target, fs::path& file, bool& exists, FileWriteError& error) {
  // ReplaceFileW takes a relative name for a folder of its own ("Directory name invalid").
  std::error_code ec;
  file = fs::absolute(target, ec);
  if (ec) return refuse(error, static_cast<DWORD>(ec.value()), ec.message());
  exists = false;
  DWORD attributes = GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    // A missing folder shows when the temporary file cannot be made there.
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return true;
    return fail(error, code);
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    Handle h(CreateFileW(file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h.valid()) {
      const DWORD code = GetLastError();
      if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
        return refuse(error, code, "it is a symbolic link to a file that does not exist");
      }
      return fail(error, code);
    }
    std::wstring final_name(MAX_PATH, L'\0');
    for (;;) {
      const DWORD n = GetFinalPathNameByHandleW(h.get(), final_name.data(),
                                                static_cast<DWORD>(final_name.size()),
                                                FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
      if (n == 0) return fail(error, GetLastError());
      if (n < final_name.size()) {
        final_name.resize(n);
        break;
      }
      final_name.resize(n + 1);
    }
    file = fs::path(final_name);
    attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return fail(error, GetLastError());
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return refuse(error, ERROR_DIRECTORY, "it is not a plain file");
  }
  exists = true;
  return true;
}

// "NAME.0123456789abcdef.tmp" beside the file.
fs::path temporary_name(const fs::path& file) {
  if (!test_names.empty()) {
    const fs::path name(test_names.front());
    test_names.erase(test_names.begin());
    return file.parent_path() / name;
  }
  thread_local std::mt19937_64 random{(static_cast<std::uint64_t>(std::random_device{}()) << 32) ^
                                      std::random_device{}() ^ GetCurrentProcessId()};
  constexpr std::size_t kMaxBase = 200;
  std::wstring name = file.filename().wstring().substr(0, kMaxBase) + L".";
  std::uint64_t word = random();
  for (int i = 0; i < 16; ++i, word >>= 4) name += L"0123456789abcdef"[word & 0xF];
  return file.parent_path() / (name + L".tmp");
}

bool write_all(HANDLE h, std::span<const std::uint8_t> bytes, FileWriteError& error) {
  constexpr std::size_t kMaxChunk = 1U << 30;
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t chunk = std::min(bytes.size() - done, kMaxChunk);
    if (test_room) {
      if (done >= *test_room) return fail(error, ERROR_DISK_FULL);
      chunk = std::min(chunk, *test_room - done);
    }
    DWORD written = 0;
    if (WriteFile(h, bytes.data() + done, static_cast<DWORD>(chunk), &written, nullptr) == 0) {
      return fail(error, GetLastError());
    }
    if (written == 0) return fail(error, ERROR_DISK_FULL);
    done += written;
  }
  return true;
}

bool replace_once(const fs::path& temp, const fs::path& file, bool exists, DWORD& code) {
  if (exists) {
    if (ReplaceFileW(file.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                     nullptr) != 0) {
      return true;
    }
    code = GetLastError();
    // Gone since we looked: then it is a new file after all.
    if (code != ERROR_FILE_NOT_FOUND) return false;
  }
  if (MoveFileExW(temp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
      0) {
    return true;
  }
  code = GetLastError();
  return false;
}

// Another process that has the file open for a moment (a second session saving the same file,
// a virus scanner, an indexer) makes the replacement fail; it is tried again for about a second.
bool put_in_place(const fs::path& temp, const fs::path& file, bool exists, FileWriteError& error) {
  constexpr int kAttempts = 20;
  constexpr DWORD kPauseMs = 50;
  DWORD code = 0;
  for (int attempt = 1;; ++attempt) {
    if (replace_once(temp, file, exists, code)) return true;
    const bool busy = code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ||
                      code == ERROR_ACCESS_DENIED || code == ERROR_UNABLE_TO_REMOVE_REPLACED ||
                      code == ERROR_UNABLE_TO_MOVE_REPLACEMENT;
    if (!busy || attempt == kAttempts) return fail(error, code);
    Sleep(kPauseMs);
  }
}

}  // namespace

void set_disk_room_for_testing(std::optional<std::size_t> room) { test_room = room; }
void set_temporary_names_for_testing(std::vector<std::string> names) {
  test_names = std::move(names);
}

// Windows keeps no POSIX modes: a new file gets its folder's security whatever the caller asks.
bool write_file_atomically(const fs::path& target, std::span<const std::uint8_t> bytes,
                           FileWriteError& error, unsigned /*new_file_mode*/) {
  error = {};
  fs::path file;
  bool exists = false;
  if (!resolve(target, file, exists, error)) return false;

  fs::path temp;
  Handle out(INVALID_HANDLE_VALUE);
  for (int attempt = 0;; ++attempt) {
    temp = temporary_name(file);
    out.reset(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr));
    if (out.valid()) break;
    const DWORD code = GetLastError();
    if ((code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) || attempt == 100) {
      return fail(error, code);
    }
  }

  bool ok = write_all(out.get(), bytes, error);
  if (ok && FlushFileBuffers(out.get()) == 0) ok = fail(error, GetLastError());
  if (!out.close() && ok) ok = fail(error, GetLastError());
  if (ok) ok = put_in_place(temp, file, exists, error);
  if (!ok) DeleteFileW(temp.c_str());
  return ok;
}

}  // namespace pelko::platform
