// What macros ask of the desktop beyond the session's own window: message boxes with every
// button set, the macro's edit box, starting programs, the speaker and sound files, the other
// session windows, and the Break key waiting in the window's queue. pelko32.exe answers with
// Windows; `pelko` answers on the terminal; tests record.
//
// The dialogs run a nested message loop on Windows: the core may be re-entered before they
// return.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelko::platform {

struct EditBoxRequest {
  std::string prompt;
  std::string title = "Pelko EditBox";
  char password = '\0';  // masks the input when not NUL
  int max_length = 50;
  int width = 150;  // of the input field, in pixels
};

class MacroDesktop {
 public:
  virtual ~MacroDesktop() = default;
  // A message box in the Windows style word: the icon in bits 4..6 (16 stop, 32 question,
  // 48 exclamation, 64 information), the buttons in bits 0..3 (0 OK, 1 OK Cancel, 2 Abort Retry
  // Ignore, 3 Yes No Cancel, 4 Yes No, 5 Retry Cancel). Answers 1 OK, 2 Cancel, 3 Abort,
  // 4 Retry, 5 Ignore, 6 Yes, 7 No.
  virtual int message_box(std::string_view text, std::string_view title, unsigned style) = 0;
  // The text typed (at most 254 characters), nothing when the user cancelled.
  virtual std::optional<std::string> edit_box(const EditBoxRequest& request) = 0;
  // A command line started with a normal window; the system's result (0: started).
  virtual int run_program(std::string_view) { return 2; }
  // The shell's operation on a file; its return value (above 32 means done).
  virtual int shell_execute(std::string_view, std::string_view, std::string_view, std::string_view,
                            int) {
    return 2;
  }
  virtual void beep(int /*frequency*/, int /*milliseconds*/) {}
  // A sound file, played without waiting.
  virtual void play_sound_file(std::string_view) {}
  // Brings the session window with this letter ('A'..'Z') to the front; false when none runs.
  virtual bool activate_session(char) { return false; }
  // Removes one keystroke waiting for the session window; true when it was the Break (Pause)
  // key. Typing while a macro executes is lost, as the keyboard is the macro's.
  virtual bool take_break_key() { return false; }
};

// The first button of each set, the edit box cancelled, nothing started: for sessions without a
// user.
class FirstButtonDesktop : public MacroDesktop {
 public:
  int message_box(std::string_view, std::string_view, unsigned style) override {
    static constexpr int kFirst[] = {1, 1, 3, 6, 6, 4};
    const unsigned buttons = style & 0x0F;
    return buttons < 6 ? kFirst[buttons] : 1;
  }
  std::optional<std::string> edit_box(const EditBoxRequest&) override { return std::nullopt; }
};

}  // namespace pelko::platform
