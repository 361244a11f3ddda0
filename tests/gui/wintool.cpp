// A helper for the GUI tests, run under Wine beside pelko32.exe: it finds a top-level window by
// its exact title and acts on it from inside Windows, where X events cannot reach (WM_CLOSE) or
// cannot tell (client-area origin, window longs).
//   wintool close TITLE      posts WM_CLOSE; exit 0, or 1 when no such window
//   wintool origin TITLE     prints the client area's screen origin as "X Y"
//   wintool sessions         prints one line per session window (long 0 is "PELK"), in letter
//                            order: "LETTER STATE LEFT TOP TITLE"
//   wintool user-all N       posts WM_USER with wParam N to every session window
//   wintool close-letter L   posts WM_CLOSE to the session window of letter L
//   wintool press TITLE ID   presses the button ID (1 OK, 2 Cancel, 4 Retry) of a dialog
//   wintool child TITLE CLASS  prints the client area of the window's child of that class in
//                            screen pixels as "LEFT TOP WIDTH HEIGHT"
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr DWORD kSessionTag = 0x50454C4B;

struct SessionWindow {
  HWND hwnd;
  DWORD index_and_state;
};

BOOL CALLBACK collect(HWND hwnd, LPARAM lp) {
  if (static_cast<DWORD>(GetWindowLongW(hwnd, 0)) == kSessionTag) {
    reinterpret_cast<std::vector<SessionWindow>*>(lp)->push_back(
        {hwnd, static_cast<DWORD>(GetWindowLongW(hwnd, 4))});
  }
  return TRUE;
}

std::vector<SessionWindow> sessions() {
  std::vector<SessionWindow> found;
  EnumWindows(collect, reinterpret_cast<LPARAM>(&found));
  std::sort(found.begin(), found.end(), [](const SessionWindow& a, const SessionWindow& b) {
    return (a.index_and_state & 0xFFFF) < (b.index_and_state & 0xFFFF);
  });
  return found;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wcscmp(argv[1], L"sessions") == 0) {
    for (const auto& s : sessions()) {
      const DWORD index = s.index_and_state & 0xFFFF;
      RECT r{};
      GetWindowRect(s.hwnd, &r);
      wchar_t title[512] = {};
      GetWindowTextW(s.hwnd, title, 512);
      std::wprintf(L"%lc %lu %ld %ld %ls\n", index < 26 ? static_cast<wchar_t>(L'A' + index) : L'?',
                   static_cast<unsigned long>(s.index_and_state >> 16), static_cast<long>(r.left),
                   static_cast<long>(r.top), title);
    }
    return 0;
  }
  if (argc == 4 && std::wcscmp(argv[1], L"press") == 0) {
    HWND dialog = FindWindowW(nullptr, argv[2]);
    if (dialog == nullptr) return 1;
    const auto id = static_cast<WPARAM>(std::wcstoul(argv[3], nullptr, 10));
    return PostMessageW(dialog, WM_COMMAND, id, 0) ? 0 : 1;
  }
  if (argc == 4 && std::wcscmp(argv[1], L"child") == 0) {
    HWND window = FindWindowW(nullptr, argv[2]);
    if (window == nullptr) return 1;
    // By enumeration: another process's class names are not known to FindWindowEx here.
    struct Search {
      const wchar_t* name;
      HWND found;
    } search{argv[3], nullptr};
    EnumChildWindows(
        window,
        [](HWND h, LPARAM lp) -> BOOL {
          auto* s = reinterpret_cast<Search*>(lp);
          std::array<wchar_t, 64> name{};
          GetClassNameW(h, name.data(), static_cast<int>(name.size()));
          if (std::wcscmp(name.data(), s->name) != 0) return TRUE;
          s->found = h;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    HWND child = search.found;
    if (child == nullptr) return 1;
    RECT r;
    GetClientRect(child, &r);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    std::printf("%ld %ld %ld %ld\n", static_cast<long>(p.x), static_cast<long>(p.y),
                static_cast<long>(r.right), static_cast<long>(r.bottom));
    return 0;
  }
  if (argc != 3) {
    std::fwprintf(stderr, L"usage: wintool close|origin TITLE | close-letter L | sessions | user-all N | press TITLE ID | child TITLE CLASS\n");
    return 2;
  }
  if (std::wcscmp(argv[1], L"user-all") == 0) {
    const auto code = static_cast<WPARAM>(std::wcstoul(argv[2], nullptr, 10));
    for (const auto& s : sessions()) PostMessageW(s.hwnd, WM_USER, code, 0);
    return 0;
  }
  if (std::wcscmp(argv[1], L"close-letter") == 0) {
    for (const auto& s : sessions()) {
      if ((s.index_and_state & 0xFFFF) == static_cast<DWORD>(argv[2][0] - L'A')) {
        return PostMessageW(s.hwnd, WM_CLOSE, 0, 0) ? 0 : 1;
      }
    }
    return 1;
  }
  HWND window = FindWindowW(nullptr, argv[2]);
  if (window == nullptr) return 1;
  if (std::wcscmp(argv[1], L"close") == 0) {
    return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
  }
  if (std::wcscmp(argv[1], L"origin") == 0) {
    POINT p{0, 0};
    ClientToScreen(window, &p);
    std::printf("%ld %ld\n", static_cast<long>(p.x), static_cast<long>(p.y));
    return 0;
  }
  return 2;
}
