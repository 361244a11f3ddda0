/*
 * Carries out the core's requests for message boxes, repaints and sounds on the windows given to
 * attach(). Row, cursor and status repaints go to the redraw target when there is one; otherwise a
 * whole window is invalidated. Null windows or settings make a request do less or nothing, so the
 * order of setup does not matter. A message box or a tone holds the caller until it ends.
 */
#include "win32/win32_ui.h"

#include <mmsystem.h>

#include <algorithm>

#include "win32/win32_text.h"

namespace pelko::win32 {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

platform::MessageAnswer Win32Ui::message_box(std::string_view text, std::string_view caption,
                                             MessageIcon icon, MessageButtons buttons) {
  // Icon and buttons use separate bits of the style, so the two choices combine with OR.
  UINT style = 0;
  switch (icon) {
    case MessageIcon::None: break;
    case MessageIcon::Information: style |= MB_ICONINFORMATION; break;
    case MessageIcon::Exclamation: style |= MB_ICONEXCLAMATION; break;
    case MessageIcon::Question: style |= MB_ICONQUESTION; break;
    case MessageIcon::Stop: style |= MB_ICONSTOP; break;
  }
  switch (buttons) {
    case MessageButtons::Ok: style |= MB_OK; break;
    case MessageButtons::OkCancel: style |= MB_OKCANCEL; break;
    case MessageButtons::YesNo: style |= MB_YESNO; break;
    case MessageButtons::YesNoCancel: style |= MB_YESNOCANCEL; break;
    case MessageButtons::RetryCancel: style |= MB_RETRYCANCEL; break;
  }
  // A window that is being created or destroyed cannot own a box.
  HWND owner = main_ != nullptr && IsWindowVisible(main_) ? main_ : nullptr;
  switch (MessageBoxW(owner, widen(text).c_str(), widen(caption).c_str(), style)) {
    case IDOK: return MessageAnswer::Ok;
    case IDYES: return MessageAnswer::Yes;
    case IDNO: return MessageAnswer::No;
    case IDRETRY: return MessageAnswer::Retry;
    // IDCANCEL, and also the 0 that MessageBoxW returns when it cannot show the box.
    default: return MessageAnswer::Cancel;
  }
}

void Win32Ui::invalidate_screen() {
  // Given a null window, InvalidateRect would repaint every window on the desktop.
  if (terminal_ != nullptr) InvalidateRect(terminal_, nullptr, FALSE);
}
void Win32Ui::invalidate_rows(std::span<const std::uint8_t> rows) {
  if (target_ != nullptr) {
    target_->invalidate_rows(rows);
  } else {
    invalidate_screen();
  }
}
void Win32Ui::redraw_cursor() {
  if (target_ != nullptr) {
    target_->redraw_cursor();
  } else {
    invalidate_screen();
  }
}
void Win32Ui::redraw_status() {
  if (target_ != nullptr) {
    target_->redraw_status_line();
  } else if (status_ != nullptr) {
    InvalidateRect(status_, nullptr, FALSE);
  }
}
// The cell grid decides the window size once the terminal fonts exist; until then the terminal
// window shows whatever fits.
void Win32Ui::resize_to_grid(int, int) { invalidate_screen(); }
// Wave files play without waiting; a speaker tone holds the session for its length, as the
// speaker itself would.
void Win32Ui::play_sound(std::string_view sound) {
  if (settings_ == nullptr) return;
  const config::SoundAction action = config::sound_for(sound, *settings_);
  switch (action.kind) {
    case config::SoundAction::Kind::None:
      break;
    case config::SoundAction::Kind::WaveFile:
      // SND_NODEFAULT keeps a missing file silent instead of playing the system's default sound.
      PlaySoundW(widen(action.wave_file).c_str(), nullptr,
                 SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
      break;
    case config::SoundAction::Kind::Tone:
      // Beep takes 37 to 32767 Hz, so 20 becomes 37. A length of -1 becomes 0; the cast alone
      // would make it 4294967295 ms.
      Beep(static_cast<DWORD>(std::clamp(action.frequency_hz, 37, 32767)),
           static_cast<DWORD>(std::max(action.duration_ms, 0)));
      break;
  }
}
bool Win32Ui::has_focus() {
  HWND focus = GetFocus();
  // Only the main window and its direct children count, not windows nested deeper.
  return focus != nullptr && (focus == main_ || GetParent(focus) == main_);
}
void Win32Ui::show_window_in_front() {
  if (main_ == nullptr) return;
  // SetForegroundWindow alone would leave a minimised window minimised.
  if (IsIconic(main_)) ShowWindow(main_, SW_RESTORE);
  SetForegroundWindow(main_);
}

}  // namespace pelko::win32
