// The core's user interface on real windows: message boxes owned by the main window, the
// invalidations that make the terminal and status line windows repaint, and the sounds.
#pragma once

#include <windows.h>

#include <span>

#include "config/program_settings.h"
#include "platform/clock.h"
#include "platform/ui.h"

namespace pelko::win32 {

// The window that knows the cell grid: it turns the changed positions and a new status text into
// the few rectangles that need painting. Without one every change repaints the whole window.
class RedrawTarget {
 public:
  virtual ~RedrawTarget() = default;
  // One flag per row of the screen, 1 for a row to repaint.
  virtual void invalidate_rows(std::span<const std::uint8_t> rows) = 0;
  virtual void redraw_status_line() = 0;
  // The cursor moved or changed shape: its old and new places repaint, nothing more.
  virtual void redraw_cursor() = 0;
};

class Win32Ui final : public platform::Ui {
 public:
  void attach(HWND main, HWND terminal, HWND status, RedrawTarget* target = nullptr) {
    main_ = main;
    terminal_ = terminal;
    status_ = status;
    target_ = target;
  }
  // The settings that give the speaker tones their pitch and length.
  void set_sound_settings(const config::ProgramSettings* settings) { settings_ = settings; }

  platform::MessageAnswer message_box(std::string_view text, std::string_view caption,
                                      platform::MessageIcon icon,
                                      platform::MessageButtons buttons) override;
  void invalidate_screen() override;
  void invalidate_rows(std::span<const std::uint8_t> rows) override;
  void redraw_cursor() override;
  void redraw_status() override;
  void resize_to_grid(int rows, int columns) override;
  void play_sound(std::string_view sound) override;
  bool has_focus() override;
  void show_window_in_front() override;

 private:
  HWND main_ = nullptr;
  HWND terminal_ = nullptr;
  HWND status_ = nullptr;
  RedrawTarget* target_ = nullptr;
  const config::ProgramSettings* settings_ = nullptr;
};

class TickClock final : public platform::Clock {
 public:
  std::uint32_t now_ms() override { return static_cast<std::uint32_t>(GetTickCount()); }
};

}  // namespace pelko::win32
