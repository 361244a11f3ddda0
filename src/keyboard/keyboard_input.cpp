/*
 * Turns keyboard messages into key words and decides whether each word is dispatched now, queued
 * or answered with a click. Key-downs and key-ups go through the same translator and end in run(),
 * which applies the locked-keyboard rules. When a translation is deferred, the key-down runs
 * nothing and the next character message supplies the word instead. The deferred flag ties the
 * three entry points together: a key-down sets it, a character clears it, and key-ups are ignored
 * while it is set.
 */
#include "keyboard/keyboard_input.h"

#include "keyboard/key_functions.h"
#include "keyboard/key_positions.h"

namespace pelko::keyboard {

using screen::Status;

KeyboardInput::KeyboardInput(screen::Screen& screen, KeyDispatcher& dispatcher,
                             KeyTranslator& translator, const KeyboardTable& table,
                             EventMacros& macros, KeyboardWindow& window)
    : screen_(screen),
      dispatcher_(dispatcher),
      translator_(translator),
      table_(table),
      macros_(macros),
      window_(window) {}

void KeyboardInput::key_down(std::uint8_t virtual_key, std::uint32_t key_data,
                             const KeyboardState& state) {
  if (virtual_key == vk::kNone || !initialised_) return;
  // After activated(), one key-down counts as a first press even if its data says repeat. The flag
  // is used up here, before the early returns below.
  const bool repeated = key_data::repeated(key_data) && !fresh_press_;
  fresh_press_ = false;

  if (virtual_key == vk::kPause && window_.macro_active()) {
    dispatcher_.dispatch(KeyWord::make(Oper::MacroStop, true), true);
    screen_.ui().message_box(kMacroStoppedText, kMacroStoppedCaption,
                             platform::MessageIcon::Information, platform::MessageButtons::Ok);
    return;
  }

  caps_lock_ = state.caps_lock;
  num_lock_ = state.num_lock;
  if (window_.drag_and_drop_in_progress() &&
      (virtual_key == vk::kShift || virtual_key == vk::kControl)) {
    if (!repeated) window_.refresh_drag();
    return;
  }

  const Translation t = translator_.translate(KeyTransition::Down, virtual_key, key_data, state);
  screen_.ui().redraw_status();
  // Dropped only after translation, so the translator still sees the auto-repeats; a dropped one
  // cannot set the deferred flag either.
  if (repeated && !t.key.repeat()) return;
  if (t.deferred) {
    deferred_ = true;
    return;
  }
  run(t.key);
}

void KeyboardInput::character(std::uint8_t c) {
  // A character with no deferred key-down before it is ignored, and clearing the flag first means
  // one key-down yields at most one character.
  if (!deferred_) return;
  deferred_ = false;
  run(KeyWord::make(KeyKind::Char, c));
}

void KeyboardInput::key_up(std::uint8_t virtual_key, std::uint32_t key_data,
                           const KeyboardState& state) {
  if (virtual_key == vk::kNone || !initialised_ || deferred_) return;
  if (window_.drag_and_drop_in_progress() &&
      (virtual_key == vk::kShift || virtual_key == vk::kControl)) {
    window_.refresh_drag();
    return;
  }

  const Translation t = translator_.translate(KeyTransition::Up, virtual_key, key_data, state);
  caps_lock_ = state.caps_lock;
  num_lock_ = state.num_lock;
  // This must follow the copies from the state above: the state was read while the lock was still
  // on, so copying it later would overwrite the false set here.
  if (t.position == position::kCapsLock && !t.key.is(Edit::CapsLock) &&
      state.caps_lock) {
    window_.switch_lock_off(KeyboardWindow::Lock::Caps);
    caps_lock_ = false;
  }
  if (t.position == position::kNumLock && !t.key.is(Edit::NumLock) &&
      state.num_lock) {
    window_.switch_lock_off(KeyboardWindow::Lock::Num);
    num_lock_ = false;
  }
  screen_.ui().redraw_status();

  if (t.run_on_release) {
    run(t.key);
  } else if (t.shift_key) {
    // Copied out and cleared before running, so the translator no longer holds the word while it
    // is being carried out.
    const KeyWord pending = translator_.pending();
    translator_.clear_pending();
    run(pending);
  }
}

void KeyboardInput::run(KeyWord key) {
  if (key.immediate()) {
    // The codes of PreviousSession and NextSession spare the queue whatever the word's kind: an
    // immediate WordRight, LastInputLine, '!' or '"' keeps it too.
    if (key.kind() != KeyKind::Oper && key.code != code_of(Oper::PreviousSession) &&
        key.code != code_of(Oper::NextSession)) {
      dispatcher_.clear_type_ahead();
    }
    dispatcher_.dispatch(key, true);
    return;
  }
  const Status before = screen_.status();
  if (options.auto_keyboard_unlock &&
      (before == Status::Protected || before == Status::InsertOverflow)) {
    screen_.set_status(screen_.previous_status());
  }
  // Read again because the unlock above may have changed it: if Protected gives way to a previous
  // status of Unlocked, this same key is dispatched at once.
  const Status status = screen_.status();
  if (status == Status::Unlocked || status == Status::NotConnected) {
    dispatcher_.dispatch(key, true);
    return;
  }
  // A word that does nothing needs no queue slot and no complaint.
  if (key.is(Edit::NoFunction) || key.kind() == KeyKind::ShiftKey) return;

  if (macros_.ready(EventMacro::Locked)) {
    // A nonzero result means the macro took the key over; on 0 the key goes on to type-ahead or
    // the click.
    if (macros_.play(EventMacro::Locked, description(key)) != 0) return;
  }
  if (options.type_ahead) {
    // With type-ahead on, a click sounds just for a key the queue refuses, and the click-on-error
    // option is not consulted.
    if (!dispatcher_.queue_key(key)) keyclick();
  } else if (options.keyclick_on_error) {
    keyclick();
  }
}

void KeyboardInput::keyclick() { screen_.ui().play_sound(options.keyclick_sound); }

std::string KeyboardInput::description(KeyWord key) const {
  if (key.kind() == KeyKind::Macro) return key_description(key, table_.macro_name(key.code));
  return key_description(key, catalogue_name(key));
}

}  // namespace pelko::keyboard
