// What the portable core asks of the window system: message boxes, invalidation of screen areas,
// the window's size and state, sounds. The Win32 front end implements it with real windows; the
// native front end answers headlessly; tests use a recording fake.
//
// Every call comes from the one session thread. A message box runs a nested message loop on
// Windows, so the core may be re-entered (socket data, timers) before message_box returns: callers
// must leave their state consistent before they ask.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pelko::platform {

enum class MessageIcon { None, Information, Exclamation, Question, Stop };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No, Retry };

class Ui {
 public:
  virtual ~Ui() = default;

  // A modal message box. The texts are the system's own and are shown as given.
  virtual MessageAnswer message_box(std::string_view text, std::string_view caption,
                                    MessageIcon icon, MessageButtons buttons) = 0;

  // The whole terminal area must be repainted (after an erase or a size change).
  virtual void invalidate_screen() = 0;
  // These rows of the terminal must be repainted: one flag per row of the current screen, 1 for
  // a row with a changed position. The core has already decided what the map keeps.
  virtual void invalidate_rows(std::span<const std::uint8_t> rows) = 0;
  // The cursor moved or changed shape.
  virtual void redraw_cursor() = 0;
  // The status line must be rebuilt.
  virtual void redraw_status() = 0;
  // The cell grid changed size; the window follows it, keeping a maximised or minimised state.
  virtual void resize_to_grid(int rows, int columns) = 0;

  // Plays a sound setting of the session profile ("(pc speaker - low)" or a wave file name).
  virtual void play_sound(std::string_view sound) = 0;

  // Whether the session's main window has the keyboard focus, and bringing it to the front.
  virtual bool has_focus() = 0;
  virtual void show_window_in_front() = 0;
};

// Answers every question with the safe default and shows nothing. For code paths that run without
// a user (replays, benchmarks, fuzzing) and as the base of test fakes.
class NullUi : public Ui {
 public:
  MessageAnswer message_box(std::string_view, std::string_view, MessageIcon,
                            MessageButtons buttons) override {
    return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
  }
  void invalidate_screen() override {}
  void invalidate_rows(std::span<const std::uint8_t>) override {}
  void redraw_cursor() override {}
  void redraw_status() override {}
  void resize_to_grid(int, int) override {}
  void play_sound(std::string_view) override {}
  bool has_focus() override { return true; }
  void show_window_in_front() override {}
};

}  // namespace pelko::platform
