// Saving a file whole or not at all. Every file the program saves goes through here: the new
// contents go to a temporary file of a unique name beside the target, created exclusively (a
// name that is taken, by a file or a symbolic link, is never opened), are written and flushed
// to the disk, and only then take the target's name in one rename. Until that rename the target
// is as it was; after any failure the temporary file is gone and the caller gets the system's
// reason ("No space left on device") to show.
//
// A target that exists keeps its permissions (and, where the system lets us, its owner and
// group); a new one gets the mode the caller asks for, owner read and write always included and
// the umask applied. Windows has no such modes: there a replaced file keeps its attributes and
// security, and a new one gets its folder's.
//
// A target that is a symbolic link stays a link: the file it leads to is replaced, by a rename
// in that file's own folder, so that a pelko.ini kept elsewhere and linked in stays where it is.
// A link in a directory that anyone may write to and only owners may delete from (/tmp) is
// followed only when it is ours or the directory owner's, as the system does for an open; a
// dangling link and a target that is not a plain file (a directory, a device) are refused. A
// file with more than one hard link loses the link: the other names keep the old contents.
//
// The POSIX implementation is src/posix/posix_file_writer.cpp, the Windows one
// src/win32/win32_file_writer.cpp; the build links the one for its system into pelko_platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelko::platform {

// Permissions of a new file: readable by everybody, or by its owner alone (files that may hold
// passwords).
inline constexpr unsigned kPublicFileMode = 0644;
inline constexpr unsigned kPrivateFileMode = 0600;

struct FileWriteError {
  int code = 0;      // errno on POSIX, GetLastError() on Windows
  std::string text;  // the system's text for it, or ours for a refusal
};

bool write_file_atomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                           FileWriteError& error, unsigned new_file_mode = kPublicFileMode);

inline bool write_file_atomically(const std::filesystem::path& target, std::string_view text,
                                  FileWriteError& error, unsigned new_file_mode = kPublicFileMode) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
  return write_file_atomically(target, std::span<const std::uint8_t>(data, text.size()), error,
                               new_file_mode);
}

// For tests: while set, every file written holds at most `room` bytes and the write past that
// fails as it does on a full disk, with the system's own code and text for it.
void set_disk_room_for_testing(std::optional<std::size_t> room);
// For tests: the temporary names to try first, in order, in the target's folder, before the
// random ones; each is used up when tried.
void set_temporary_names_for_testing(std::vector<std::string> names);

}  // namespace pelko::platform
