// The key function dispatcher: carries out one key word, whatever its source (keyboard, menus,
// keypad and toolbar buttons, the mouse, macros, the type-ahead queue). It decides whether the
// key may run now, queues it while the keyboard is locked, runs the function of its kind (the
// Action keys and their AIDs, telnet line mode, Undo, Reset, Insert, the Oper and Macro kinds),
// and finally reports the key to the macro recorder. Typing and the editing functions, selection
// and paste, and the Oper functions of other subsystems are reached through DispatcherHooks.
//
// A host write that restores the keyboard runs queued keys through it; the session's adapter
// (app::KeyboardLink) gives the record dispatcher that view of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "keyboard/dispatcher_hooks.h"
#include "keyboard/type_ahead.h"
#include "keyword/function_codes.h"
#include "keyword/key_word.h"
#include "screen/presentation_space.h"

namespace pelko::keyboard {

// Options of the session profile and the program settings that the dispatcher reads. The owner
// of the profile refreshes them after a change.
struct KeyOptions {
  bool type_ahead = false;                  // TYPEAHEAD
  bool reset_insert_on_action_key = false;  // RESETINSERTONACTIONKEY
  bool toggle_insert_key = false;           // TOGGLEINSERTKEY
  bool attention_reset = false;             // AttentionReset
  int attention_method = 0;                 // AttentionMethod: 0 break, 1 break as PA2, 2 IP
  bool no_reset_clock = false;              // NoResetClock
  std::string startup_macro;                // STARTUPMACRO
};

// Telnet sequences that some keys send instead of a 3270 record.
inline constexpr std::uint8_t kIacIp[] = {0xFF, 0xF4};
inline constexpr std::uint8_t kIacBrk[] = {0xFF, 0xF3};
inline constexpr std::uint8_t kIacAo[] = {0xFF, 0xF5};
inline constexpr std::uint8_t kCrLf[] = {0x0D, 0x0A};
inline constexpr std::uint8_t kLineBackspace[] = {0x08};
// The AID that method 1 gives Attn, so that the host's next Read Modified sees PA2.
inline constexpr std::uint8_t kAttnPa2Aid = 0x6E;

class KeyDispatcher final {
 public:
  explicit KeyDispatcher(screen::Screen& screen, DispatcherHooks hooks = DispatcherHooks::nulls());

  KeyOptions options;

  // forced: the caller has already dealt with a locked keyboard (the keyboard path, menus, the
  // type-ahead drain, dialogs); keypad and toolbar buttons and paste by typing pass false.
  void dispatch(KeyWord key, bool forced);

  // The keyboard path queues keys itself while the keyboard is locked; false when full.
  bool queue_key(KeyWord key) { return queue_.push(key); }
  // An immediate key from the keyboard empties the queue first.
  void clear_type_ahead() { queue_.clear(); }
  const TypeAheadQueue& type_ahead() const { return queue_; }

  // Set by the keypad or the toolbar just before it dispatches a button, so that a Macro word
  // takes its name from that table; every non-Macro key clears them.
  void set_keypad_source() { keypad_source_ = true; }
  void set_toolbar_source() { toolbar_source_ = true; }

  bool screen_capture() const { return screen_capture_; }

  DispatcherHooks& hooks() { return hooks_; }
  const DispatcherHooks& hooks() const { return hooks_; }

  // What a host write asks of the keyboard: find marks renewed on every new screen, and the
  // queued keys in order.
  bool find_on_every_screen() { return hooks_.selection->find_on_every_screen(); }
  std::optional<KeyWord> take_type_ahead() { return queue_.pop(); }

 private:
  void line_mode_key(KeyWord key);
  void action_key(std::uint8_t code);
  void attention();
  void edit_key(std::uint8_t code);
  void oper_key(std::uint8_t code);
  void macro_key(std::uint8_t code);
  void undo();
  void reset();
  void insert();
  void record(KeyWord key);
  // A key the dispatcher starts itself: forced and not recorded.
  void dispatch_internal(KeyWord key);
  void erase_to_default_size();

  screen::Screen& screen_;
  DispatcherHooks hooks_;
  TypeAheadQueue queue_;
  bool keypad_source_ = false;
  bool toolbar_source_ = false;
  bool screen_capture_ = false;
  bool recording_suppressed_ = false;

  // The screen that Undo put aside while the snapshot is shown.
  screen::Planes live_planes_;
  int live_cursor_ = 0;
  bool live_saved_ = false;
};

}  // namespace pelko::keyboard
