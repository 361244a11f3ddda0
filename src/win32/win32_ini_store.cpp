/*
 * Reads and writes initialisation values through the Windows private-profile calls and finds the
 * file they work on. Narrow texts are widened on the way in and results narrowed on the way out,
 * both in the ANSI code page. The store keeps only the path, so each read or write goes to the
 * system anew.
 */
#include "win32/win32_ini_store.h"

#include <windows.h>

#include <vector>

#include "config/ini_file.h"
#include "config/program_settings.h"

namespace pelko::win32 {
namespace {

// The first call measures and the second converts. An empty text returns early because the
// conversion reports a length of zero as an error.
std::wstring widen(std::string_view s) {
  if (s.empty()) return {};
  const int n = MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

// A character the code page lacks is replaced by a substitute, so such text does not survive a
// round trip.
std::string narrow(std::wstring_view s) {
  if (s.empty()) return {};
  const int n = WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

}  // namespace

PrivateProfileStore::PrivateProfileStore(std::string path) : path_(widen(path)) {}

std::string PrivateProfileStore::get_string(std::string_view section, std::string_view key,
                                            std::string_view default_value) {
  const std::wstring s = widen(section);
  const std::wstring k = widen(key);
  const std::wstring d = widen(default_value);
  // The call cuts a value to the buffer without saying so; a result that fills the buffer may
  // have been cut, so try again with more room.
  std::vector<wchar_t> buffer(256);
  while (true) {
    const DWORD n = GetPrivateProfileStringW(s.c_str(), k.c_str(), d.c_str(), buffer.data(),
                                             static_cast<DWORD>(buffer.size()), path_.c_str());
    // A value of 254 characters fits the first buffer; one of 255 fills it and is read again with
    // 1024. At 65536 the result is taken as it is, which ends the loop.
    if (n + 1 < buffer.size() || buffer.size() >= 65536) {
      return narrow(std::wstring_view(buffer.data(), n));
    }
    buffer.resize(buffer.size() * 4);
  }
}

bool PrivateProfileStore::write_string(std::string_view section, std::string_view key,
                                       std::string_view value) {
  // The system would write a line break into the file as it stands, making new lines of it.
  if (!config::ini_can_store(section, key, value)) return false;
  // An empty value arrives as an empty string, not as null, so the key is kept with nothing after
  // it; null would delete it.
  return WritePrivateProfileStringW(widen(section).c_str(), widen(key).c_str(),
                                    widen(value).c_str(), path_.c_str()) != 0;
}

std::string locate_ini_file() {
  std::wstring module(MAX_PATH, L'\0');
  DWORD n = 0;
  // A result equal to the buffer size means the path was cut. Doubling from 260 stops at 33280 at
  // the latest.
  while ((n = GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()))) ==
             module.size() &&
         module.size() < 32768) {
    module.resize(module.size() * 2);
  }
  module.resize(n);
  const auto slash = module.find_last_of(L"\\/");
  const std::wstring dir = slash == std::wstring::npos ? L"." : module.substr(0, slash);
  const std::wstring beside = dir + L"\\pelko.ini";
  const DWORD attributes = GetFileAttributesW(beside.c_str());
  // A directory of that name does not count as the file.
  const bool exists =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  return config::ini_file_location(narrow(dir), exists, '\\');
}

}  // namespace pelko::win32
