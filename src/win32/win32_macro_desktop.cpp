#include "win32/win32_macro_desktop.h"

#include <mmsystem.h>
#include <shellapi.h>

#include <vector>

#include "win32/pelko_resources.h"
#include "win32/win32_text.h"

namespace pelko::win32 {
namespace {

struct EditBoxData {
  const platform::EditBoxRequest* request;
  std::string text;
};

INT_PTR CALLBACK edit_box_procedure(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  auto* data = reinterpret_cast<EditBoxData*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lp);
      data = reinterpret_cast<EditBoxData*>(lp);
      const platform::EditBoxRequest& r = *data->request;
      SetWindowTextW(dialog, widen(r.title).c_str());
      SetDlgItemTextW(dialog, IDC_MACRO_EDIT_PROMPT, widen(r.prompt).c_str());
      HWND edit = GetDlgItem(dialog, IDC_MACRO_EDIT_TEXT);
      SendMessageW(edit, EM_LIMITTEXT, static_cast<WPARAM>(r.max_length), 0);
      if (r.password != '\0') {
        const std::wstring mask = widen(std::string(1, r.password));
        SendMessageW(edit, EM_SETPASSWORDCHAR, mask.empty() ? L'*' : mask[0], 0);
      }
      RECT place{};
      GetWindowRect(edit, &place);
      MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
      SetWindowPos(edit, nullptr, 0, 0, r.width, place.bottom - place.top,
                   SWP_NOMOVE | SWP_NOZORDER);
      SetFocus(edit);
      return FALSE;  // the focus is set
    }
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        std::vector<wchar_t> buffer(256, L'\0');
        GetDlgItemTextW(dialog, IDC_MACRO_EDIT_TEXT, buffer.data(),
                        static_cast<int>(buffer.size()));
        data->text = narrow(buffer.data());
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

std::wstring or_empty(std::string_view s) { return widen(s); }

}  // namespace

int Win32MacroDesktop::message_box(std::string_view text, std::string_view title, unsigned style) {
  // Only the box's own bits: no service or desktop flags from a macro.
  const UINT bits = static_cast<UINT>(style) & 0xFFFFu;
  return MessageBoxW(owner_, widen(text).c_str(), widen(title).c_str(), bits);
}

std::optional<std::string> Win32MacroDesktop::edit_box(const platform::EditBoxRequest& request) {
  EditBoxData data{&request, {}};
  const INT_PTR r = DialogBoxParamW(instance_, L"MacroEditBox", owner_, edit_box_procedure,
                                    reinterpret_cast<LPARAM>(&data));
  if (r != 1) return std::nullopt;
  return data.text;
}

int Win32MacroDesktop::run_program(std::string_view command_line) {
  std::wstring command = widen(command_line);
  command.push_back(L'\0');
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return static_cast<int>(GetLastError());
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}

int Win32MacroDesktop::shell_execute(std::string_view operation, std::string_view file,
                                     std::string_view parameters, std::string_view directory,
                                     int show) {
  const std::wstring op = or_empty(operation);
  const std::wstring f = or_empty(file);
  const std::wstring p = or_empty(parameters);
  const std::wstring d = or_empty(directory);
  const HINSTANCE r =
      ShellExecuteW(owner_, op.empty() ? nullptr : op.c_str(), f.c_str(),
                    p.empty() ? nullptr : p.c_str(), d.empty() ? nullptr : d.c_str(), show);
  return static_cast<int>(reinterpret_cast<INT_PTR>(r));
}

void Win32MacroDesktop::beep(int frequency, int milliseconds) {
  if (frequency < 37 || frequency > 32767 || milliseconds <= 0) return;
  Beep(static_cast<DWORD>(frequency), static_cast<DWORD>(milliseconds));
}

void Win32MacroDesktop::play_sound_file(std::string_view file) {
  PlaySoundW(widen(file).c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
}

bool Win32MacroDesktop::activate_session(char letter) {
  if (letter < 'A' || letter > 'Z' || !activate_) return false;
  activate_(letter - 'A');
  return true;
}

bool Win32MacroDesktop::take_break_key() {
  MSG msg{};
  if (!PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) return false;
  return (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) &&
         (msg.wParam == VK_PAUSE || msg.wParam == VK_CANCEL);
}

}  // namespace pelko::win32
