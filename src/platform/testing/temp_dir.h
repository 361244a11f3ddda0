// A folder of one test's own under the system's temporary folder, removed with the object.
//
// The same case runs side by side in more than one build (native and sanitizer, in one ctest), so
// a name made from the test's name alone, or from a clock, is shared sooner or later. The name
// here is taken by creating the folder: creation fails on a name that exists, whoever made it,
// and the next one is tried.
#pragma once

#include <cstdint>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace pelko::platform::testing {

class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "pelko-test") {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device seed;
    std::mt19937_64 random((static_cast<std::uint64_t>(seed()) << 32) ^ seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::filesystem::path candidate = base / (std::string(prefix) + "-" + hex(random()));
      std::error_code error;
      if (std::filesystem::create_directory(candidate, error)) {
        path_ = std::move(candidate);
        return;
      }
      if (error) throw std::filesystem::filesystem_error("no temporary folder", candidate, error);
    }
    throw std::runtime_error("no free temporary folder name under " + base.string());
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
  // The path of a file in the folder, as the interfaces that take strings want it.
  std::string file(std::string_view name) const { return (path_ / name).string(); }

 private:
  static std::string hex(std::uint64_t v) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) out[static_cast<std::size_t>(i)] = kDigits[v & 15];
    return out;
  }

  std::filesystem::path path_;
};

}  // namespace pelko::platform::testing
