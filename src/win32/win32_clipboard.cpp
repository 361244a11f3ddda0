#include "win32/win32_clipboard.h"

#include <cstring>
#include <string>

namespace pelko::win32 {

namespace {

std::wstring wide_of(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                    nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) {
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  }
  return out;
}

std::string utf8_of(const wchar_t* text, std::size_t length) {
  if (length == 0) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), n, nullptr,
                        nullptr);
  }
  return out;
}

// A movable global block holding bytes and a terminating null of the same width.
HGLOBAL global_copy(const void* data, std::size_t bytes, std::size_t terminator) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes + terminator);
  if (block == nullptr) return nullptr;
  void* p = GlobalLock(block);
  if (p == nullptr) {
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(p, data, bytes);
  std::memset(static_cast<char*>(p) + bytes, 0, terminator);
  GlobalUnlock(block);
  return block;
}

}  // namespace

bool Win32Clipboard::open() {
  // Another program may hold the clipboard for a moment.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (OpenClipboard(owner_)) return true;
    Sleep(20);
  }
  return false;
}

std::optional<std::string> Win32Clipboard::text() {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !open()) return std::nullopt;
  std::optional<std::string> result;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
    if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data)); p != nullptr) {
      // The block may be larger than its text, and a damaged one may lack the null.
      const std::size_t limit = GlobalSize(data) / sizeof(wchar_t);
      std::size_t length = 0;
      while (length < limit && p[length] != L'\0') ++length;
      result = utf8_of(p, length);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return result;
}

bool Win32Clipboard::set_text(std::string_view utf8) {
  const std::wstring wide = wide_of(utf8);
  // CF_TEXT in the system's code page, characters it lacks as question marks.
  std::string ansi;
  if (!wide.empty()) {
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    ansi.assign(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) {
      WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), ansi.data(), n,
                          nullptr, nullptr);
    }
  }
  if (!open()) return false;
  EmptyClipboard();
  bool ok = false;
  if (HGLOBAL u = global_copy(wide.data(), wide.size() * sizeof(wchar_t), sizeof(wchar_t))) {
    ok = SetClipboardData(CF_UNICODETEXT, u) != nullptr;
    if (!ok) GlobalFree(u);
  }
  if (HGLOBAL a = global_copy(ansi.data(), ansi.size(), 1)) {
    if (SetClipboardData(CF_TEXT, a) == nullptr) GlobalFree(a);
  }
  CloseClipboard();
  return ok;
}

void Win32Clipboard::clear() {
  if (!open()) return;
  EmptyClipboard();
  CloseClipboard();
}

}  // namespace pelko::win32
