// The local editing model: what a typed character does to the presentation space, and the Edit
// functions that erase and move the cursor. Input goes only into unprotected fields, sets the
// field's modified data tag, and insert mode needs a free position at the end of the field;
// session options tune the rest. Nothing here talks to the host.
//
// Every position whose character changes is marked in the changed-position map, then the painter
// is asked for the changed rows (or the cursor alone after a move).
#pragma once

#include <cstdint>
#include <string>

#include "keyboard/dispatcher_hooks.h"
#include "keyboard/event_macros.h"
#include "screen/presentation_space.h"

namespace pelko::keyboard {

// Characters that the Dup and FieldMark keys type; the code page carries them to the host.
inline constexpr std::uint8_t kDupCharacter = 0x8E;
inline constexpr std::uint8_t kFieldMarkCharacter = 0x8F;

// The characters a numeric field takes while NUMERICFIELDLOCK is on.
inline constexpr std::string_view kNumericLockSet = "0123456789!@#$%^&*()_-+{}|<>,.?";

// Options of the session profile and the program settings that editing reads. The owner of the
// profile refreshes them after a change.
struct EditOptions {
  bool all_upper_case = false;            // ALLUPPERCASE
  bool all_upper_case_input = false;      // AllUpperCaseInput (program setting)
  bool numeric_field_lock = false;        // NUMERICFIELDLOCK
  bool prefix_input_with_spaces = false;  // PREFIXINPUTWITHSPACES
  bool enable_auto_skip = false;          // ENABLEAUTOSKIP
  bool auto_skip_all_fields = false;      // AutoSkipAllFields (program setting)
  bool skip_at_end_of_field = false;      // SKIPATENDOFFIELD
  bool keyclick_on_error = false;         // KEYCLICKONERROR
  std::string keyclick_sound;             // the sound KEYCLICKONERROR plays
  int normal_cursor_backspace = 0;        // NORMALCURSORBACKSPACE, 0..2
  int insert_cursor_backspace = 0;        // INSERTCURSORBACKSPACE, 0..2
};

// What typing needs to know about the keyboard at the moment of the key.
class TypingContext {
 public:
  virtual ~TypingContext() = default;
  virtual bool shift_held() const = 0;
  // A dead key waits for its second character: the cursor stays under the dead character.
  virtual bool dead_key_pending() const = 0;
};

class NullTypingContext final : public TypingContext {
 public:
  bool shift_held() const override { return false; }
  bool dead_key_pending() const override { return false; }
};

class ScreenFieldEditor final : public FieldEditor {
 public:
  ScreenFieldEditor(screen::Screen& screen, SelectionHooks& selection, EventMacros& macros,
                    const TypingContext& typing);
  // The session's macro engine, once it has one.
  void set_event_macros(EventMacros& macros) { macros_ = &macros; }

  EditOptions options;

  void type_character(std::uint8_t c) override;
  void edit(Edit function) override;

  // The operations other functions build on (paste, macros).
  void delete_character(int address);
  void home();

 private:
  void type(std::uint8_t c, bool dup);
  // Whether some host byte shows the character (every character when nothing is translated).
  bool host_can_take(std::uint8_t c) const;
  bool refuse_or_retry(bool& protect_tried);
  void operator_error(screen::Status code);
  void keyclick();
  bool insert_room();
  void prefix_with_spaces();
  void skip_at_end_of_field();

  void backspace();
  void delete_word();
  void erase_eof();
  void new_line();
  bool line_input_field();
  void previous_input_line();
  void end_of_field();
  void word_left();
  void word_right();
  void move_cursor(int address);

  bool in_protected_field(int address);
  // The first attribute position after address, or the screen size when the field runs to the
  // end of the screen.
  int field_end(int address) const;
  void repaint() { screen_.repaint_changed(screen::Screen::ChangeSource::Typing); }

  screen::Screen& screen_;
  screen::PresentationSpace& ps_;
  SelectionHooks& selection_;
  EventMacros* macros_;
  const TypingContext& typing_;
};

}  // namespace pelko::keyboard
