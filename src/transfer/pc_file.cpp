#include "transfer/pc_file.h"

#include "transfer/request.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>
#include <vector>

namespace pelko::transfer {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

class UploadFile final : public PcFile {
 public:
  explicit UploadFile(FileHandle file) : buffer_(kBuffer), file_(std::move(file)) {
    // Blocks of a few kilobytes are read one after the other: one system read for many.
    std::setvbuf(file_.get(), buffer_.data(), _IOFBF, buffer_.size());
  }
  long read(std::span<std::uint8_t> into) override {
    if (!file_) return 0;
    const std::size_t n = std::fread(into.data(), 1, into.size(), file_.get());
    if (n == 0 && std::ferror(file_.get()) != 0) {
      error_ = system_error_text(errno);
      return -1;
    }
    return static_cast<long>(n);
  }
  bool write(std::span<const std::uint8_t>) override { return false; }
  bool finish() override {
    file_.reset();
    return true;
  }
  bool commit() override {
    file_.reset();
    return true;
  }
  void discard() override { file_.reset(); }
  const std::string& error() const override { return error_; }

 private:
  static constexpr std::size_t kBuffer = std::size_t{1} << 16;
  // Before the file, so that it outlives the stream that uses it.
  std::vector<char> buffer_;
  FileHandle file_;
  std::string error_;
};

class DownloadFile final : public PcFile {
 public:
  DownloadFile(FileHandle file, std::filesystem::path temporary, std::filesystem::path target)
      : file_(std::move(file)), temporary_(std::move(temporary)), target_(std::move(target)) {}
  ~DownloadFile() override { discard(); }

  long read(std::span<std::uint8_t>) override { return -1; }

  bool write(std::span<const std::uint8_t> bytes) override {
    if (!file_) {
      if (error_.empty()) error_ = "The file is closed";
      return false;
    }
    if (bytes.empty()) return true;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) {
      error_ = system_error_text(errno);
      return false;
    }
    return true;
  }

  bool finish() override {
    if (!file_) return error_.empty();
    const bool ok = std::fflush(file_.get()) == 0;
    const int flush_error = errno;
    const bool closed = std::fclose(file_.release()) == 0;
    if (!ok || !closed) {
      error_ = system_error_text(ok ? errno : flush_error);
      return false;
    }
    return true;
  }

  bool commit() override {
    if (!finish()) return false;
    if (temporary_.empty()) return error_.empty();
    std::error_code ec;
    // A replaced file keeps its permissions.
    const auto old = std::filesystem::status(target_, ec);
    if (!ec && std::filesystem::exists(old)) {
      std::filesystem::permissions(temporary_, old.permissions(), ec);
    }
    ec.clear();
    std::filesystem::rename(temporary_, target_, ec);
    if (ec) {
      error_ = ec.message();
      discard();
      return false;
    }
    temporary_.clear();
    return true;
  }

  void discard() override {
    file_.reset();
    if (!temporary_.empty()) {
      std::error_code ec;
      std::filesystem::remove(temporary_, ec);
      temporary_.clear();
    }
  }

  const std::string& error() const override { return error_; }

 private:
  FileHandle file_;
  std::filesystem::path temporary_;
  std::filesystem::path target_;
  std::string error_;
};

// A new file that nobody else has opened: created exclusively, under a name not in use.
FileHandle create_new(const std::filesystem::path& path) {
  std::FILE* f = std::fopen(path.string().c_str(), "wbx");
  if (f == nullptr && errno == EINVAL) {
    // A C library without exclusive creation: the name was chosen at random and is checked.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) f = std::fopen(path.string().c_str(), "wb");
  }
  if (f != nullptr) std::setvbuf(f, nullptr, _IONBF, 0);
  return FileHandle(f);
}

}  // namespace

std::string system_error_text(int code) {
  std::string text = std::strerror(code);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

std::unique_ptr<PcFile> open_upload_file(const std::filesystem::path& path, std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = system_error_text(EISDIR);
    return nullptr;
  }
  FileHandle f(std::fopen(path.string().c_str(), "rb"));
  if (!f) {
    error = system_error_text(errno);
    return nullptr;
  }
  return std::make_unique<UploadFile>(std::move(f));
}

std::unique_ptr<PcFile> open_download_file(const std::filesystem::path& target, bool append,
                                           std::string& error) {
  std::error_code ec;
  const auto st = std::filesystem::status(target, ec);
  if (std::filesystem::exists(st) && !std::filesystem::is_regular_file(st)) {
    error = std::filesystem::is_directory(st) ? system_error_text(EISDIR)
                                              : "It is not a plain file";
    return nullptr;
  }
  const std::filesystem::path directory =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  std::random_device random;
  FileHandle file;
  std::filesystem::path temporary;
  int last_error = EEXIST;
  for (int attempt = 0; attempt < 16 && !file; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".pko$%08x", random());
    temporary = directory / concat({".", target.filename().string(), suffix});
    file = create_new(temporary);
    if (!file) last_error = errno;
    if (!file && last_error != EEXIST) break;
  }
  if (!file) {
    error = system_error_text(last_error);
    return nullptr;
  }
  auto download = std::make_unique<DownloadFile>(std::move(file), temporary, target);
  if (append && std::filesystem::exists(st)) {
    FileHandle old(std::fopen(target.string().c_str(), "rb"));
    if (!old) {
      error = system_error_text(errno);
      return nullptr;  // the new file is removed with `download`
    }
    std::uint8_t buffer[65536];
    for (;;) {
      const std::size_t n = std::fread(buffer, 1, sizeof buffer, old.get());
      if (n == 0) break;
      if (!download->write(std::span<const std::uint8_t>(buffer, n))) {
        error = download->error();
        return nullptr;
      }
    }
    if (std::ferror(old.get()) != 0) {
      error = system_error_text(errno);
      return nullptr;
    }
  }
  return download;
}

}  // namespace pelko::transfer
