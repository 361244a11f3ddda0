// The main window's keyboard: what happens to a key-down, a character and a key-up message
// before the key word reaches the dispatcher. It drops unwanted auto-repeats, stops a macro with
// the Pause key, lets Windows supply the characters when the profile wants its layout, keeps the
// lock states for the status line, runs shift keys on release, and applies the locked-keyboard
// rules of the keyboard path: the immediate bit, the automatic unlock after an operator error,
// the "locked.ext" event macro, type-ahead and the keyclick.
//
// The Win32 window procedure calls these with the message's values and the key states it reads
// from the system; the window is the only caller and everything runs on the session thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "keyboard/event_macros.h"
#include "keyboard/key_dispatcher.h"
#include "keyboard/key_translator.h"
#include "keyboard/keyboard_table.h"
#include "screen/presentation_space.h"

namespace pelko::keyboard {

inline constexpr std::string_view kMacroStoppedText = "Macro stopped by Break key";
inline constexpr std::string_view kMacroStoppedCaption = "Macro Stopped";

struct KeyboardInputOptions {
  bool auto_keyboard_unlock = false;  // AUTOKEYBOARDUNLOCK
  bool type_ahead = false;            // TYPEAHEAD
  bool keyclick_on_error = false;     // KEYCLICKONERROR
  std::string keyclick_sound;
};

// What the keyboard path asks of the window and the rest of the session.
class KeyboardWindow {
 public:
  virtual ~KeyboardWindow() = default;
  // A macro is playing, paused or waiting.
  virtual bool macro_active() = 0;
  virtual bool drag_and_drop_in_progress() = 0;
  // Shift or Ctrl changed during a drag-and-drop: the drag shows move or copy anew.
  virtual void refresh_drag() = 0;
  enum class Lock { Caps, Num };
  // Switches the system's lock key off again (the key is not bound to toggle it).
  virtual void switch_lock_off(Lock lock) = 0;
};

class NullKeyboardWindow final : public KeyboardWindow {
 public:
  bool macro_active() override { return false; }
  bool drag_and_drop_in_progress() override { return false; }
  void refresh_drag() override {}
  void switch_lock_off(Lock) override {}
};

class KeyboardInput {
 public:
  KeyboardInput(screen::Screen& screen, KeyDispatcher& dispatcher, KeyTranslator& translator,
                const KeyboardTable& table, EventMacros& macros, KeyboardWindow& window);

  KeyboardInputOptions options;

  // The window has finished its creation; messages before it are ignored.
  void set_initialised() { initialised_ = true; }
  // The window was activated again: the next key-down is a fresh press.
  void activated() { fresh_press_ = true; }

  void key_down(std::uint8_t virtual_key, std::uint32_t key_data, const KeyboardState& state);
  void character(std::uint8_t c);
  void key_up(std::uint8_t virtual_key, std::uint32_t key_data, const KeyboardState& state);

  // Runs a key word that came from the keyboard, with the locked-keyboard rules.
  void run(KeyWord key);

  bool caps_lock() const { return caps_lock_; }
  bool num_lock() const { return num_lock_; }
  bool character_deferred() const { return deferred_; }

 private:
  void keyclick();
  std::string description(KeyWord key) const;

  screen::Screen& screen_;
  KeyDispatcher& dispatcher_;
  KeyTranslator& translator_;
  const KeyboardTable& table_;
  EventMacros& macros_;
  KeyboardWindow& window_;
  bool initialised_ = false;
  bool fresh_press_ = false;
  bool deferred_ = false;
  bool caps_lock_ = false;
  bool num_lock_ = false;
};

}  // namespace pelko::keyboard
