// A user interface for tests: remembers what the core asked for and answers as the test says.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace pelko::platform::testing {

class RecordingUi : public Ui {
 public:
  struct Message {
    std::string text;
    std::string caption;
    MessageIcon icon;
    MessageButtons buttons;
  };

  MessageAnswer message_box(std::string_view text, std::string_view caption, MessageIcon icon,
                            MessageButtons buttons) override {
    messages.push_back({std::string(text), std::string(caption), icon, buttons});
    return answer;
  }
  void invalidate_screen() override { ++screen_invalidations; }
  void invalidate_rows(std::span<const std::uint8_t> rows) override {
    ++changed_invalidations;
    invalidated_rows.assign(rows.begin(), rows.end());
    if (on_invalidate_rows) on_invalidate_rows();
  }
  void redraw_cursor() override { ++cursor_redraws; }
  void redraw_status() override { ++status_redraws; }
  void resize_to_grid(int rows, int columns) override { resizes.push_back({rows, columns}); }
  void play_sound(std::string_view sound) override { sounds.emplace_back(sound); }
  bool has_focus() override { return focus; }
  void show_window_in_front() override { ++shown_in_front; }

  MessageAnswer answer = MessageAnswer::Ok;
  bool focus = true;
  std::vector<Message> messages;
  std::vector<std::string> sounds;
  struct Size { int rows, columns; };
  std::vector<Size> resizes;
  int screen_invalidations = 0;
  int changed_invalidations = 0;
  std::vector<std::uint8_t> invalidated_rows;  // of the last invalidate_rows
  // Runs at each invalidate_rows, before the core goes on (to look at the map it repaints).
  std::function<void()> on_invalidate_rows;
  int cursor_redraws = 0;
  int status_redraws = 0;
  int shown_in_front = 0;
};

}  // namespace pelko::platform::testing
