// The PC side of a transfer: the file an upload reads, or the file a download writes. A download
// never writes into the file it replaces: it writes a new file of a unique name beside it (for
// an append, a copy of the old file first), and only when the host has confirmed the transfer
// does that file take the target's name, in one rename. Until then the target is as it was; a
// failed or cancelled download removes the new file and leaves nothing behind.
//
// Writes go to the system at once, so a full disk shows at the block that meets it, while the
// host can still be told (the data-error reply), and not later at a close that cannot be
// answered any more.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace pelko::transfer {

class PcFile {
 public:
  virtual ~PcFile() = default;
  // Upload: up to into.size() bytes; 0 at the end; -1 on a read error (error() says why).
  virtual long read(std::span<std::uint8_t> into) = 0;
  // Download: false on a write error.
  virtual bool write(std::span<const std::uint8_t> bytes) = 0;
  // Download: the data is complete (the host's close); false when it could not be flushed.
  virtual bool finish() = 0;
  // Download: the host confirmed; the new file takes the target's name.
  virtual bool commit() = 0;
  // The transfer failed or was cancelled: a download's new file is removed.
  virtual void discard() = 0;
  virtual const std::string& error() const = 0;
};

// The system's text for errno, without a line end.
std::string system_error_text(int code);

// Opens the PC file of an upload; nothing with the reason in `error`.
std::unique_ptr<PcFile> open_upload_file(const std::filesystem::path& path, std::string& error);
// Starts the new file of a download beside `target` (a copy of it for append).
std::unique_ptr<PcFile> open_download_file(const std::filesystem::path& target, bool append,
                                           std::string& error);

}  // namespace pelko::transfer
