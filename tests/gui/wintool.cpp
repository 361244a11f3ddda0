// A helper for the GUI tests, run under Wine beside pelko32.exe: it finds a top-level window by
// its exact title and acts on it from inside Windows, where X events cannot reach (WM_CLOSE) or
// cannot tell (client-area origin, window longs).
//   wintool close TITLE      posts WM_CLOSE; exit 0, or 1 when no such window
//   wintool origin TITLE     prints the client area's screen origin as "X Y"
//   wintool rect TITLE       prints the window's outer rectangle as "LEFT TOP RIGHT BOTTOM"
//   wintool sessions         prints one line per session window (long 0 is "PELK"), in letter
//                            order: "LETTER STATE LEFT TOP TITLE"
//   wintool user-all N       posts WM_USER with wParam N to every session window
//   wintool close-letter L   posts WM_CLOSE to the session window of letter L
//   wintool press TITLE ID   presses the button ID (1 OK, 2 Cancel, 4 Retry) of a dialog
//   wintool set-item TITLE ID TEXT  sets the text of a dialog's control ID
//   wintool edit-text TITLE ID  prints the whole text of a dialog's edit control ID as UTF-8
//                            (asked with WM_GETTEXT: GetWindowText does not ask another
//                            process's edit control)
//   wintool click TITLE ID   clicks a dialog's button ID (a radio button is checked as by the
//                            mouse)
//   wintool item-text TITLE ID  prints the text of a dialog's control ID as UTF-8 (a message
//                            box's text is control 65535)
//   wintool child TITLE CLASS  prints the client area of the window's child of that class in
//                            screen pixels as "LEFT TOP WIDTH HEIGHT"
//   wintool text TITLE CLASS  prints the window text of that child as UTF-8 (the status line
//                            window's text is the status line, byte for character)
//   wintool zorder           prints the session windows' letters from the top of the Z order
//                            down, each with "i" when minimised: "C A Di"
//   wintool post TITLE MSG WPARAM LPARAM  posts the message (numbers in decimal)
//   wintool size TITLE WIDTH HEIGHT  gives the window that outer size
//   wintool menu TITLE       prints the menu bar, then the system menu, one line per item
//                            (read inside the window's process by wintool_hook.dll):
//                            "DEPTH ID KIND TEXT" with KIND p (popup), s (separator), c (checked
//                            item), g (greyed item) or - (item); a window without a menu bar
//                            prints "no menu bar"
//   wintool font-sizes DIR FACE  adds DIR's PKTHIN.FON, PKTHICK.FON and PKGE.FON to this process
//                            and prints the face's raster cells as the system enumerates them:
//                            "WxH WxH ..."
//   wintool dpi TITLE        prints the window's dpi
// wintool is DPI aware itself, so that the pixels it reads are the program's own at any dpi.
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

// The menus of another process's window, as wintool_hook.dll describes them from inside that
// process (Wine keeps a menu's items in the process that made it). Empty when no answer came.
std::wstring menu_text;

LRESULT CALLBACK receive(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    if (data->dwData == 1) {
      menu_text.assign(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t));
    }
    PostQuitMessage(0);
    return TRUE;
  }
  if (msg == WM_TIMER) {
    PostQuitMessage(1);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

bool read_menus(HWND window) {
  HMODULE hook_module = LoadLibraryW(L"wintool_hook.dll");
  if (hook_module == nullptr) return false;
  auto* proc = reinterpret_cast<HOOKPROC>(
      reinterpret_cast<void*>(GetProcAddress(hook_module, "wintool_get_message")));
  if (proc == nullptr) return false;
  WNDCLASSW cls{};
  cls.lpfnWndProc = receive;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.lpszClassName = L"WintoolReceiver";
  RegisterClassW(&cls);
  HWND receiver = CreateWindowW(L"WintoolReceiver", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                cls.hInstance, nullptr);
  HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, proc, hook_module,
                                 GetWindowThreadProcessId(window, nullptr));
  if (receiver == nullptr || hook == nullptr) return false;
  PostMessageW(window, RegisterWindowMessageW(L"PelkoWintoolMenu"),
               reinterpret_cast<WPARAM>(receiver), 0);
  SetTimer(receiver, 1, 10000, nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  UnhookWindowsHookEx(hook);
  return !menu_text.empty();
}

std::vector<SessionWindow> sessions() {
  std::vector<SessionWindow> found;
  EnumWindows(collect, reinterpret_cast<LPARAM>(&found));
  std::sort(found.begin(), found.end(), [](const SessionWindow& a, const SessionWindow& b) {
    return (a.index_and_state & 0xFFFF) < (b.index_and_state & 0xFFFF);
  });
  return found;
}


// A child window by class, found by enumeration: another process's class names are not known
// to FindWindowEx here.
HWND find_child(HWND window, const wchar_t* class_name) {
  struct Search {
    const wchar_t* name;
    HWND found;
  } search{class_name, nullptr};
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
  return search.found;
}

// A window's text as UTF-8 on one line (line breaks in it are kept).
void print_text(HWND window) {
  std::array<wchar_t, 512> text{};
  GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  std::array<char, 2048> utf8{};
  WideCharToMultiByte(CP_UTF8, 0, text.data(), -1, utf8.data(), static_cast<int>(utf8.size()),
                      nullptr, nullptr);
  std::printf("%s\n", utf8.data());
}

int CALLBACK print_cell(const LOGFONTW* /*lf*/, const TEXTMETRICW* tm, DWORD type,
                        LPARAM /*data*/) {
  if ((type & RASTER_FONTTYPE) != 0) {
    std::printf("%ldx%ld ", static_cast<long>(tm->tmAveCharWidth),
                static_cast<long>(tm->tmHeight));
  }
  return 1;
}

template <typename Fn>
Fn user32_function(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 == nullptr
             ? nullptr
             : reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  using SetAwareFn = BOOL(WINAPI*)();
  if (const auto aware = user32_function<SetAwareFn>("SetProcessDPIAware")) aware();
  if (argc == 4 && std::wcscmp(argv[1], L"font-sizes") == 0) {
    for (const wchar_t* file : {L"PKTHIN.FON", L"PKTHICK.FON", L"PKGE.FON"}) {
      const std::wstring path = std::wstring(argv[2]) + L"\\" + file;
      AddFontResourceW(path.c_str());
    }
    HDC dc = GetDC(nullptr);
    EnumFontFamiliesW(dc, argv[3], print_cell, 0);
    ReleaseDC(nullptr, dc);
    std::printf("\n");
    return 0;
  }
  if (argc == 3 && std::wcscmp(argv[1], L"dpi") == 0) {
    HWND window = FindWindowW(nullptr, argv[2]);
    using DpiFn = UINT(WINAPI*)(HWND);
    const auto for_window = user32_function<DpiFn>("GetDpiForWindow");
    if (window == nullptr || for_window == nullptr) return 1;
    std::printf("%u\n", for_window(window));
    return 0;
  }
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
  if (argc == 2 && std::wcscmp(argv[1], L"zorder") == 0) {
    const auto all = sessions();
    const wchar_t* gap = L"";
    for (HWND h = GetTopWindow(nullptr); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
      for (const auto& s : all) {
        const DWORD index = s.index_and_state & 0xFFFF;
        if (s.hwnd != h || index >= 26) continue;
        std::wprintf(L"%ls%lc%ls", gap, static_cast<wchar_t>(L'A' + index),
                     IsIconic(h) ? L"i" : L"");
        gap = L" ";
      }
    }
    std::wprintf(L"\n");
    return 0;
  }
  if (argc == 4 && std::wcscmp(argv[1], L"press") == 0) {
    HWND dialog = FindWindowW(nullptr, argv[2]);
    if (dialog == nullptr) return 1;
    const auto id = static_cast<WPARAM>(std::wcstoul(argv[3], nullptr, 10));
    return PostMessageW(dialog, WM_COMMAND, id, 0) ? 0 : 1;
  }
  if (argc == 5 && std::wcscmp(argv[1], L"set-item") == 0) {
    HWND dialog = FindWindowW(nullptr, argv[2]);
    if (dialog == nullptr) return 1;
    return SetDlgItemTextW(dialog, static_cast<int>(std::wcstol(argv[3], nullptr, 10)), argv[4])
               ? 0
               : 1;
  }
  if (argc == 4 && std::wcscmp(argv[1], L"edit-text") == 0) {
    HWND dialog = FindWindowW(nullptr, argv[2]);
    if (dialog == nullptr) return 1;
    HWND item = GetDlgItem(dialog, static_cast<int>(std::wcstol(argv[3], nullptr, 10)));
    if (item == nullptr) return 1;
    const auto n = static_cast<std::size_t>(SendMessageW(item, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(n + 1, L'\0');
    SendMessageW(item, WM_GETTEXT, n + 1, reinterpret_cast<LPARAM>(text.data()));
    text.resize(n);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(n), nullptr, 0,
                                          nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0) {
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(n), utf8.data(), bytes,
                          nullptr, nullptr);
    }
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::printf("\n");
    return 0;
  }
  if (argc == 4 && std::wcscmp(argv[1], L"click") == 0) {
    HWND dialog = FindWindowW(nullptr, argv[2]);
    if (dialog == nullptr) return 1;
    HWND item = GetDlgItem(dialog, static_cast<int>(std::wcstol(argv[3], nullptr, 10)));
    if (item == nullptr) return 1;
    return PostMessageW(item, BM_CLICK, 0, 0) ? 0 : 1;
  }
  if (argc == 4 && std::wcscmp(argv[1], L"item-text") == 0) {
    HWND dialog = FindWindowW(nullptr, argv[2]);
    if (dialog == nullptr) return 1;
    HWND item = GetDlgItem(dialog, static_cast<int>(std::wcstol(argv[3], nullptr, 10)));
    if (item == nullptr) return 1;
    print_text(item);
    return 0;
  }
  if (argc == 4 && std::wcscmp(argv[1], L"child") == 0) {
    HWND window = FindWindowW(nullptr, argv[2]);
    if (window == nullptr) return 1;
    HWND child = find_child(window, argv[3]);
    if (child == nullptr) return 1;
    RECT r;
    GetClientRect(child, &r);
    POINT p{0, 0};
    ClientToScreen(child, &p);
    std::printf("%ld %ld %ld %ld\n", static_cast<long>(p.x), static_cast<long>(p.y),
                static_cast<long>(r.right), static_cast<long>(r.bottom));
    return 0;
  }
  // The window text of a child (by class), as UTF-8 on one line.
  if (argc == 4 && std::wcscmp(argv[1], L"text") == 0) {
    HWND window = FindWindowW(nullptr, argv[2]);
    if (window == nullptr) return 1;
    HWND child = find_child(window, argv[3]);
    if (child == nullptr) return 1;
    print_text(child);
    return 0;
  }
  // The text of another process's control (an edit field, a combo box): asked of the control
  // itself, since GetWindowText does not reach into another process's controls.
  if (argc == 4 && std::wcscmp(argv[1], L"field") == 0) {
    HWND window = FindWindowW(nullptr, argv[2]);
    if (window == nullptr) return 1;
    HWND child = find_child(window, argv[3]);
    if (child == nullptr) return 1;
    std::array<wchar_t, 512> text{};
    DWORD_PTR copied = 0;
    if (SendMessageTimeoutW(child, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                            SMTO_ABORTIFHUNG, 5000, &copied) == 0) {
      return 1;
    }
    std::array<char, 2048> utf8{};
    WideCharToMultiByte(CP_UTF8, 0, text.data(), -1, utf8.data(), static_cast<int>(utf8.size()),
                        nullptr, nullptr);
    std::printf("%s\n", utf8.data());
    return 0;
  }
  if (argc == 6 && std::wcscmp(argv[1], L"post") == 0) {
    HWND window = FindWindowW(nullptr, argv[2]);
    if (window == nullptr) return 1;
    const auto msg = static_cast<UINT>(std::wcstoul(argv[3], nullptr, 10));
    const auto wp = static_cast<WPARAM>(std::wcstoull(argv[4], nullptr, 10));
    const auto lp = static_cast<LPARAM>(std::wcstoll(argv[5], nullptr, 10));
    return PostMessageW(window, msg, wp, lp) ? 0 : 1;
  }
  if (argc == 5 && std::wcscmp(argv[1], L"size") == 0) {
    // As a user's drag of the frame would: the window gets its size messages.
    HWND window = FindWindowW(nullptr, argv[2]);
    if (window == nullptr) return 1;
    const int width = static_cast<int>(std::wcstol(argv[3], nullptr, 10));
    const int height = static_cast<int>(std::wcstol(argv[4], nullptr, 10));
    return SetWindowPos(window, nullptr, 0, 0, width, height,
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)
               ? 0
               : 1;
  }
  if (argc != 3) {
    std::fwprintf(stderr, L"usage: wintool close|origin|menu TITLE | close-letter L | sessions | zorder | user-all N | press TITLE ID | item-text TITLE ID | child TITLE CLASS | text TITLE CLASS | field TITLE CLASS | post TITLE MSG WPARAM LPARAM | size TITLE WIDTH HEIGHT\n");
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
  if (std::wcscmp(argv[1], L"menu") == 0) {
    // A menu that cannot be read (exit 3) must not pass for an empty one.
    if (!read_menus(window)) return 3;
    std::wprintf(L"%ls", menu_text.c_str());
    return 0;
  }
  if (std::wcscmp(argv[1], L"rect") == 0) {
    RECT r;
    if (!GetWindowRect(window, &r)) return 1;
    std::printf("%ld %ld %ld %ld\n", static_cast<long>(r.left), static_cast<long>(r.top),
                static_cast<long>(r.right), static_cast<long>(r.bottom));
    return 0;
  }
  if (std::wcscmp(argv[1], L"origin") == 0) {
    POINT p{0, 0};
    ClientToScreen(window, &p);
    std::printf("%ld %ld\n", static_cast<long>(p.x), static_cast<long>(p.y));
    return 0;
  }
  return 2;
}
