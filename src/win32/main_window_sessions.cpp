// The main window among the other sessions: the slot table built from the tagged top-level
// windows, the letter taken under a mutex, the session list messages, cascading and activating,
// and new session processes.
#include <array>

#include "config/session_profile.h"
#include "win32/main_window.h"
#include "win32/main_window_parts.h"
#include "win32/win32_text.h"

namespace pelko::win32 {

using namespace main_window;

namespace {

// Every process's sessions must take different letters: the choice and the claim of a letter
// happen under this mutex, so no two starting sessions see the same free slot.
constexpr wchar_t kLetterMutex[] = L"Local\\PelkoSessionLetters";

// Only gathers handles into the vector that lp points to, so the windows are examined after the
// enumeration is over. Returning TRUE keeps EnumWindows going to the last window.
BOOL CALLBACK collect_top_level(HWND hwnd, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
  return TRUE;
}

}  // namespace

// Claims the lowest free slot for this window and returns its index, or -1 when no slot is free.
// With sessions in slots 0 and 2 the result is 1.
int MainWindow::take_session_index(int window_state) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kLetterMutex);
  if (mutex != nullptr) WaitForSingleObject(mutex, 10000);
  enumerate_sessions();
  int index = -1;
  for (int i = 0; i < app::kSessionLetters; ++i) {
    if (slots_[static_cast<std::size_t>(i)] == nullptr) {
      index = i;
      break;
    }
  }
  if (index >= 0) {
    slots_[static_cast<std::size_t>(index)] = hwnd_;
    // This long is what enumerate_sessions in another process reads, so it must be written before
    // the mutex is released; otherwise the next session to start could pick the same slot.
    SetWindowLongW(hwnd_, kLongIndex, as_long(app::index_and_state(index, window_state)));
    own_index_ = index;
  }
  if (mutex != nullptr) {
    ReleaseMutex(mutex);
    CloseHandle(mutex);
  }
  return index;
}

// Returns a copy in slot order, so a caller's loop is not disturbed if slots_ is rebuilt
// meanwhile. It is as fresh as the last enumerate_sessions, which the callers here run first.
std::vector<HWND> MainWindow::session_windows() const {
  std::vector<HWND> out;
  for (HWND h : slots_) {
    if (h != nullptr) out.push_back(h);
  }
  return out;
}

// Rebuilds slots_ from nothing, so ended sessions drop out, and returns how many other windows
// share this session's file.
int MainWindow::enumerate_sessions() {
  slots_.fill(nullptr);
  std::vector<HWND> all;
  EnumWindows(collect_top_level, reinterpret_cast<LPARAM>(&all));
  const config::SessionIdentity own{long_at(hwnd_, kLongIdentityFirst),
                                    long_at(hwnd_, kLongIdentitySecond)};
  int shared = 0;
  for (HWND h : all) {
    const app::SessionLongs longs = longs_of(h);
    const auto index = app::session_index_of(longs);
    if (!index) continue;
    // Should two windows carry the same index, the one enumerated later keeps the slot.
    slots_[static_cast<std::size_t>(*index)] = h;
    if (h != hwnd_ && app::shares_session_file(longs, own)) ++shared;
  }
  return shared;
}

int MainWindow::notify_sessions_with(LPARAM ending) {
  enumerate_sessions();
  int posted = 0;
  for (HWND h : session_windows()) {
    // Posting does not wait for the receiver, so a session that hangs cannot hold this one up. The
    // count is of messages queued, not handled.
    if (PostMessageW(h, WM_USER, app::kSessionListChanged, ending)) ++posted;
  }
  return posted;
}

void MainWindow::cascade(app::Point origin) {
  enumerate_sessions();
  int moved = 0;
  for (HWND h : session_windows()) {
    if (IsIconic(h) || IsZoomed(h)) ShowWindow(h, SW_RESTORE);
    // The step counts windows, not slots, so free letters leave no gaps: sessions in slots 0 and 2
    // get positions 0 and 1.
    const app::Point at = app::cascade_position(origin, moved++);
    // The flags make Windows ignore the zero size and the null insert-after handle; the stacking
    // comes from the SetForegroundWindow calls that follow in slot order.
    SetWindowPos(h, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetForegroundWindow(h);
    Sleep(50);
  }
}

void MainWindow::run_session_command(app::SessionCommand command) {
  using C = app::SessionCommand;
  switch (command) {
    case C::Cascade:
      cascade(app::kCascadeOrigin);
      break;
    case C::CascadeFromHere:
      cascade({frame_->profile().window_left, frame_->profile().window_top});
      break;
    case C::MinimizeAll:
      enumerate_sessions();
      for (HWND h : session_windows()) ShowWindow(h, SW_MINIMIZE);
      break;
    case C::MaximizeAll:
      enumerate_sessions();
      for (HWND h : session_windows()) ShowWindow(h, SW_MAXIMIZE);
      // SW_MAXIMIZE activates the window it is used on, so this one has to be raised again after
      // the loop.
      BringWindowToTop(hwnd_);
      break;
    case C::ExitAll:
      enumerate_sessions();
      // Posted, so the loop gets through the whole list before this window handles its own copy.
      for (HWND h : session_windows()) PostMessageW(h, WM_USER, app::kCloseWithoutQuestions, 0);
      break;
    case C::Exit:
      PostMessageW(hwnd_, WM_CLOSE, 0, 0);
      break;
    case C::Minimize:
      ShowWindow(hwnd_, SW_MINIMIZE);
      break;
    case C::Maximize:
      ShowWindow(hwnd_, SW_MAXIMIZE);
      break;
    case C::Restore:
      ShowWindow(hwnd_, SW_RESTORE);
      break;
    case C::ShowNormal:
      ShowWindow(hwnd_, SW_SHOWNORMAL);
      break;
  }
}

// Relies on slots_ as last enumerated; an index out of range or a free slot does nothing.
void MainWindow::activate_session(int index) {
  if (index < 0 || index >= app::kSessionLetters) return;
  HWND h = slots_[static_cast<std::size_t>(index)];
  if (h == nullptr) return;
  if (IsIconic(h)) {
    ShowWindow(h, SW_RESTORE);
  } else {
    BringWindowToTop(h);
    SetForegroundWindow(h);
  }
}

void MainWindow::activate_neighbour_session(bool lower) {
  enumerate_sessions();
  if (own_index_ < 0) return;
  for (int step = 1; step < app::kSessionLetters; ++step) {
    // Adding kSessionLetters before the remainder keeps the value from going negative: from slot 0
    // one step lower gives the last slot. The loop stops one short of a full round, so the own
    // slot is not tried.
    const int i = (own_index_ + (lower ? -step : step) + app::kSessionLetters) % app::kSessionLetters;
    if (slots_[static_cast<std::size_t>(i)] != nullptr) {
      activate_session(i);
      return;
    }
  }
}

// Another process of this program: the new session takes its own letter and, on the same file,
// its window 22 pixels further on. The file is saved first so that it starts from this state.
void MainWindow::start_new_session(const std::string& command_line) {
  frame_->save_session_file(false);
  std::array<wchar_t, MAX_PATH> module{};
  GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
  std::wstring line = L"\"" + std::wstring(module.data()) + L"\"";
  if (!command_line.empty()) line += L" " + widen(command_line);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const std::wstring directory = widen(program_directory_);
  // CreateProcessW may write into its command line, hence the modifiable buffer of line.
  if (!CreateProcessW(module.data(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      directory.c_str(), &startup, &process)) {
    ui_.message_box("A new session could not be started (error " +
                        std::to_string(GetLastError()) + ").",
                    app::kErrorCaption, platform::MessageIcon::Exclamation,
                    platform::MessageButtons::Ok);
    return;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace pelko::win32
