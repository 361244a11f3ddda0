// Writing a file that may hold secrets, a record at a time: the trace, which holds everything
// the user types, passwords included, and lies in the program directory where others may have
// put things first. Every write opens the file by its name, writes, and closes it again (so that
// it is complete on disk after each record), and every open makes sure of what it writes into:
//
// - a symbolic link (on Windows any reparse point: a link, a junction) is never followed, so a
//   link planted under the file's name cannot lead the writes into another file;
// - a file the open creates is the user's alone from the first moment (mode 0600 on POSIX, on
//   Windows a protected access list that grants the user alone), not made private afterwards;
// - an existing file must be a plain file of the user's own with no other name (hard link);
//   anything else is refused with the reason and left as it is;
// - an existing file of the user's that others may read is made private before anything is
//   written; when it is started anew, POSIX replaces it with a new private file, so that a
//   reader who opened it while it was readable does not read on.
//
// The POSIX implementation is src/posix/posix_private_file.cpp, the Windows one
// src/win32/win32_private_file.cpp; the build links the one for its system into pelko_platform.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/file_writer.h"

namespace pelko::platform {

enum class PrivateStart : std::uint8_t {
  Empty,   // the file is emptied (or created) before the bytes are written
  Append,  // the bytes go at its end (it is created when missing)
};

enum class PrivateWrite : std::uint8_t {
  Written,
  Refused,  // not a file to write into (see above); error.text says why ("it is a symbolic link")
  Failed,   // the system could not open or write it; error holds its code and text
};

PrivateWrite write_private_file(const std::filesystem::path& path, PrivateStart start,
                                std::span<const std::uint8_t> bytes, FileWriteError& error);

}  // namespace pelko::platform
