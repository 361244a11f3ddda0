// Loaded into a session process by wintool's message hook. Under Wine the items of a menu live in
// the process that made it: another process gets the menu's handle but cannot read its items, so
// the menus are read here, inside the session, and the text goes back to wintool by WM_COPYDATA.
#include <windows.h>

#include <array>
#include <string>

namespace {

// One line per item, depth first: "DEPTH ID KIND TEXT", KIND p (popup), s (separator),
// c (checked item), g (greyed item) or - (item). False when an item cannot be read.
bool describe_menu(HMENU menu, int depth, std::wstring& out) {
  const int count = GetMenuItemCount(menu);
  if (count < 0) return false;
  for (int i = 0; i < count; ++i) {
    std::array<wchar_t, 256> text{};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    info.dwTypeData = text.data();
    info.cch = static_cast<UINT>(text.size() - 1);
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) return false;
    const wchar_t* kind = info.hSubMenu != nullptr            ? L"p"
                          : (info.fType & MFT_SEPARATOR) != 0 ? L"s"
                          : (info.fState & MFS_CHECKED) != 0  ? L"c"
                          : (info.fState & MFS_GRAYED) != 0   ? L"g"
                                                              : L"-";
    out += std::to_wstring(depth) + L' ' +
           std::to_wstring(info.hSubMenu != nullptr ? 0U : info.wID) + L' ' + kind + L' ' +
           text.data() + L'\n';
    if (info.hSubMenu != nullptr && !describe_menu(info.hSubMenu, depth + 1, out)) return false;
  }
  return true;
}

std::wstring describe(HWND window) {
  std::wstring out;
  if (HMENU bar = GetMenu(window); bar == nullptr) {
    out += L"no menu bar\n";
  } else {
    out += L"menu bar\n";
    if (!describe_menu(bar, 0, out)) return L"";
  }
  out += L"system menu\n";
  HMENU system = GetSystemMenu(window, FALSE);
  if (system == nullptr || !describe_menu(system, 0, out)) return L"";
  return out;
}

}  // namespace

// wParam of the request is wintool's receiving window.
extern "C" __declspec(dllexport) LRESULT CALLBACK wintool_get_message(int code, WPARAM wp,
                                                                       LPARAM lp) {
  static const UINT request = RegisterWindowMessageW(L"PelkoWintoolMenu");
  if (code == HC_ACTION && wp == PM_REMOVE) {
    auto* msg = reinterpret_cast<MSG*>(lp);
    if (msg->message == request) {
      const std::wstring text = describe(msg->hwnd);
      COPYDATASTRUCT data{};
      data.dwData = text.empty() ? 0 : 1;
      data.cbData = static_cast<DWORD>(text.size() * sizeof(wchar_t));
      data.lpData = const_cast<wchar_t*>(text.data());
      SendMessageW(reinterpret_cast<HWND>(msg->wParam), WM_COPYDATA,
                   reinterpret_cast<WPARAM>(msg->hwnd), reinterpret_cast<LPARAM>(&data));
      msg->message = WM_NULL;  // the session itself never sees the request
    }
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}
