// A helper for the GUI tests, run under Wine beside pelko32.exe: it finds a top-level window by
// its exact title and acts on it from inside Windows, where X events cannot reach (WM_CLOSE) or
// cannot tell (client-area origin).
//   wintool close TITLE    posts WM_CLOSE; exit 0, or 1 when no such window
//   wintool origin TITLE   prints the client area's screen origin as "X Y"
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fwprintf(stderr, L"usage: wintool close|origin TITLE\n");
    return 2;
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
