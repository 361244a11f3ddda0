// What macros ask of the Windows desktop: message boxes in the Windows style word, the macro's
// edit box (the "MacroEditBox" dialog), programs through CreateProcess and the shell, the
// speaker, sound files, the other session windows and the Break key in the queue.
#pragma once

#include <windows.h>

#include <functional>

#include "platform/macro_desktop.h"

namespace pelko::win32 {

class Win32MacroDesktop final : public platform::MacroDesktop {
 public:
  // `activate` brings the session with a letter's index (0 for A) to the front.
  void attach(HINSTANCE instance, HWND owner, std::function<void(int)> activate) {
    instance_ = instance;
    owner_ = owner;
    activate_ = std::move(activate);
  }
  int message_box(std::string_view text, std::string_view title, unsigned style) override;
  std::optional<std::string> edit_box(const platform::EditBoxRequest& request) override;
  int run_program(std::string_view command_line) override;
  int shell_execute(std::string_view operation, std::string_view file, std::string_view parameters,
                    std::string_view directory, int show) override;
  void beep(int frequency, int milliseconds) override;
  void play_sound_file(std::string_view file) override;
  bool activate_session(char letter) override;
  bool take_break_key() override;

 private:
  HINSTANCE instance_ = nullptr;
  HWND owner_ = nullptr;
  std::function<void(int)> activate_;
};

}  // namespace pelko::win32
