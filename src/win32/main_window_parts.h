// What the files of the main window share: the window's extra bytes and timers, and small
// conversions between Windows values and the core's. Only main_window*.cpp include it.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/session_list.h"
#include "app/startup.h"
#include "display/cursor.h"
#include "display/pixels.h"
#include "keyboard/key_translator.h"

namespace pelko::win32::main_window {

// Long offsets of the main window's extra bytes.
inline constexpr int kLongTag = 0;
inline constexpr int kLongIndex = 4;
inline constexpr int kLongIdentityFirst = 8;
inline constexpr int kLongIdentitySecond = 12;
inline constexpr int kWindowExtraBytes = 16;

inline constexpr UINT_PTR kFrameTimer = app::kFrameTimerId;
inline constexpr UINT_PTR kStartupTimer = app::kStartupActionsTimerId;
inline constexpr UINT_PTR kLocatorTimer = 3;
inline constexpr UINT_PTR kMacroTimer = 4;
inline constexpr UINT kLocatorMs = 100;
inline constexpr wchar_t kHelpFile[] = L"PELKO.HLP";
// The Help button of a message box.
inline constexpr int kMessageBoxHelpButton = 9;

inline LONG as_long(std::uint32_t value) { return static_cast<LONG>(value); }
inline std::uint32_t long_at(HWND hwnd, int offset) {
  return static_cast<std::uint32_t>(GetWindowLongW(hwnd, offset));
}
inline app::SessionLongs longs_of(HWND hwnd) {
  return {long_at(hwnd, kLongTag), long_at(hwnd, kLongIndex), long_at(hwnd, kLongIdentityFirst),
          long_at(hwnd, kLongIdentitySecond)};
}

inline display::Rect rect_of(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

inline bool key_down(int virtual_key) { return (GetKeyState(virtual_key) & 0x8000) != 0; }

}  // namespace pelko::win32::main_window
