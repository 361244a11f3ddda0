#include "keyboard/key_dispatcher.h"

#include <array>
#include <utility>

#include "keyboard/key_functions.h"

namespace pelko::keyboard {

using screen::Status;

DispatcherHooks DispatcherHooks::nulls() {
  static NullAidReplies replies;
  static NullHostLink link;
  static NullFieldEditor editor;
  static NullSelectionHooks selection;
  static NullBarWindows bars;
  static NullMacroHooks macro;
  static NullOperHooks oper;
  return {&replies, &link, &editor, &selection, &bars, &macro, &oper};
}

namespace {

// The Edit functions of selection, copy, paste and find; the rest of the Edit kind is editing and
// movement, apart from the few the dispatcher carries out itself.
constexpr std::array<bool, kEditCodes> kSelectionFunctions = [] {
  std::array<bool, kEditCodes> t{};
  for (const Edit f :
       {Edit::Copy, Edit::Cut, Edit::Delete, Edit::PasteOverlay, Edit::SelectAll,
        Edit::SelectField, Edit::SelectLine, Edit::SelectWord, Edit::ClearCopyBuffers,
        Edit::PasteRepeat, Edit::PasteField, Edit::Paste, Edit::SelectLocation1,
        Edit::SelectLocation2, Edit::PasteContinue, Edit::PasteWindow, Edit::CopyAppend,
        Edit::EditMenu, Edit::SelectUp, Edit::SelectDown, Edit::SelectLeft, Edit::SelectRight,
        Edit::SelectJCL, Edit::SelectText, Edit::PasteJCL, Edit::PasteInsert, Edit::CopyFields,
        Edit::Find, Edit::FindRepeat, Edit::FindClear, Edit::PasteFlow, Edit::PasteByTyping,
        Edit::CopyAppendNoCR}) {
    t[code_of(f)] = true;
  }
  return t;
}();

// Paste functions keep a paste in progress alive (Reset among them, so that a Reset after an
// overflowing paste still lets PasteContinue carry on).
constexpr bool keeps_paste_state(KeyWord key) {
  if (key.kind() != KeyKind::Edit) return false;
  switch (static_cast<Edit>(key.code)) {
    case Edit::PasteOverlay:
    case Edit::Reset:
    case Edit::PasteRepeat:
    case Edit::PasteField:
    case Edit::Paste:
    case Edit::PasteJCL:
    case Edit::PasteInsert:
    case Edit::PasteByTyping:
      return true;
    default:
      return false;
  }
}

// Functions recorded with the cursor position, because they act on a place on the screen.
constexpr bool recorded_with_position(KeyWord key) {
  return key.is(Edit::SelectField) || key.is(Edit::SelectLine) || key.is(Edit::SelectWord) ||
         key.is(Edit::SelectLocation1) || key.is(Edit::SelectLocation2) ||
         key.is(Oper::MoveCursorToMouse) || key.is(Oper::MoveCursorToMouseEnter);
}

std::string trimmed_macro_name(std::string name) {
  if (name.size() > 8) name.resize(8);
  if (const auto nul = name.find('\0'); nul != std::string::npos) name.resize(nul);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

}  // namespace

KeyDispatcher::KeyDispatcher(screen::Screen& screen, DispatcherHooks hooks)
    : screen_(screen), hooks_(hooks) {}

void KeyDispatcher::dispatch(KeyWord key, bool forced) {
  if (!hooks_.selection->mouse_drag_in_progress()) hooks_.bars->key_handled();
  hooks_.selection->destroy_context_menu();

  const KeyKind kind = key.kind();
  const Status status = screen_.status();
  if (!forced && !key.immediate() && (kind == KeyKind::Action || kind == KeyKind::Edit) &&
      status != Status::NotConnected && status != Status::Unlocked) {
    if (options.type_ahead) queue_.push(key);  // a full queue drops the key
    return;
  }

  if (key.is(Edit::NoFunction)) return;
  // Without a connection there is no host to type for: the blank screen of a session that is
  // not (or no longer) connected takes no characters.
  if (!screen::is_connected(status) &&
      (kind == KeyKind::Char || key.is(Edit::Dup) || key.is(Edit::FieldMark))) {
    return;
  }
  switch (kind) {
    case KeyKind::Action:
    case KeyKind::Edit:
    case KeyKind::Char:
    case KeyKind::Oper:
    case KeyKind::Macro:
      break;
    default:
      return;  // shift keys and the unused kinds
  }

  hooks_.oper->key_starting(key);
  if (!key.is(Edit::Undo) && !key.is(Edit::Reset)) {
    screen_.ps.undo.available = true;
  }
  if (!keeps_paste_state(key)) hooks_.selection->reset_paste_state();
  if (kind != KeyKind::Macro) keypad_source_ = toolbar_source_ = false;
  hooks_.selection->end_captured_selection_drag();

  if (screen_.modes.line_mode && kind != KeyKind::Oper && kind != KeyKind::Macro) {
    line_mode_key(key);
  } else {
    switch (kind) {
      case KeyKind::Action: action_key(key.code); break;
      case KeyKind::Edit: edit_key(key.code); break;
      case KeyKind::Char: hooks_.editor->type_character(key.code); break;
      case KeyKind::Oper: oper_key(key.code); break;
      case KeyKind::Macro: macro_key(key.code); break;
      default: break;
    }
  }

  record(key);

  if (key.is(Oper::MoveCursorToMouseEnter)) dispatch_internal(KeyWord::make(Action::Enter));
}

void KeyDispatcher::dispatch_internal(KeyWord key) {
  const bool saved = recording_suppressed_;
  recording_suppressed_ = true;
  dispatch(key, true);
  recording_suppressed_ = saved;
}

void KeyDispatcher::record(KeyWord key) {
  if (recording_suppressed_) return;
  // The recorder's own controls are not part of a recording.
  if (key.kind() == KeyKind::Oper && key.code >= code_of(Oper::MacroRecord) &&
      key.code <= code_of(Oper::MacroPause)) {
    return;
  }
  if (!hooks_.macro->recording()) return;
  int row = 0;
  int column = 0;
  if (recorded_with_position(key)) {
    const auto rc = screen_.ps.cursor_row_column();
    row = rc.row + 1;
    column = rc.column + 1;
  }
  hooks_.macro->record_key(key, row, column);
}

void KeyDispatcher::line_mode_key(KeyWord key) {
  HostLink& link = *hooks_.link;
  if (key.is(Action::Enter)) {
    link.send_direct(kCrLf);
    if (!link.remote_echo()) link.show_line_mode(kCrLf);
  } else if (key.is(Action::Attn) || key.is(Edit::Backspace)) {
    link.send_direct(kLineBackspace);
  } else if (key.kind() == KeyKind::Char) {
    // The character goes as typed: line-mode servers speak the PC's own code.
    const std::uint8_t c[] = {key.code};
    link.send_direct(c);
    if (!link.remote_echo()) link.show_line_mode(c);
  }
}

void KeyDispatcher::action_key(std::uint8_t code) {
  // An Action code the catalogue does not have would lock the keyboard with nothing sent to the
  // host, leaving only Reset as a way out.
  if (code >= kActionCodes) return;
  hooks_.selection->stop_selection_flash();
  hooks_.selection->take_down_selection();
  if (screen_.status() != Status::NotConnected) screen_.set_status(Status::SysLock);
  if (options.reset_insert_on_action_key) screen_.insert_mode = false;
  screen_.ui().redraw_status();
  if (const auto aid = aid_of(code)) screen_.aid = *aid;

  const Action function = static_cast<Action>(code);
  switch (function) {
    case Action::Attn:
      attention();
      break;
    case Action::Clear:
      // The erase repaints the terminal before the AID goes out.
      screen_.erase_and_set_mode(screen_.ps.mode);
      hooks_.replies->aid_only(screen_.aid);
      break;
    case Action::SysReq:
      hooks_.link->send_direct(kIacAo);
      break;
    default:
      if (function >= Action::PA1 && function <= Action::PA3) {
        hooks_.replies->aid_only(screen_.aid);
      } else {
        hooks_.replies->read_modified(screen_.aid);
      }
      break;
  }
}

void KeyDispatcher::attention() {
  // Unlocking while not connected would show a connected keyboard on the status line.
  if (options.attention_reset && screen_.status() != Status::NotConnected) {
    screen_.set_status(Status::Unlocked);
  }
  screen_.aid = screen::kNoAid;
  if (screen_.modes.tn3270e) {
    hooks_.link->send_direct(kIacIp);
    return;
  }
  switch (options.attention_method) {
    case 1:
      hooks_.link->send_record_with_time(kIacBrk);
      screen_.aid = kAttnPa2Aid;
      break;
    case 2:
      hooks_.link->send_direct(kIacIp);
      break;
    default:
      hooks_.link->send_record_with_time(kIacBrk);
      break;
  }
}

void KeyDispatcher::edit_key(std::uint8_t code) {
  SelectionHooks& selection = *hooks_.selection;
  const Edit function = static_cast<Edit>(code);
  bool had_selection = false;
  // EditMenu and the functions that extend a selection keep it.
  if (function != Edit::EditMenu &&
      !(function >= Edit::SelectUp && function <= Edit::SelectRight)) {
    had_selection = selection.take_down_selection();
  }
  selection.stop_selection_flash();

  switch (function) {
    case Edit::Undo: undo(); return;
    case Edit::Reset: reset(); return;
    case Edit::Insert: insert(); return;
    // Windows toggles these locks itself when the keys are bound to them.
    case Edit::CapsLock:
    case Edit::NumLock:
      return;
    case Edit::Delete:  // the selection when there was one, else the character at the cursor
      if (had_selection) {
        selection.run(function, true);
      } else {
        hooks_.editor->edit(function);
      }
      return;
    default:
      break;
  }
  // Unassigned codes and those beyond the table do nothing.
  if (catalogue_name(KeyWord::make(KeyKind::Edit, code)).empty()) return;
  if (kSelectionFunctions[code]) {
    selection.run(function, had_selection);
  } else {
    hooks_.editor->edit(function);
  }
}

void KeyDispatcher::undo() {
  screen::PresentationSpace& ps = screen_.ps;
  if (ps.undo.available) {
    live_planes_ = ps.planes;
    live_cursor_ = ps.cursor;
    live_saved_ = true;
    ps.planes = ps.undo.planes;
    ps.cursor = ps.undo.cursor;
    ps.undo.available = false;
  } else {
    // Before anything was put aside there is no live screen to bring back; copying the empty
    // copy would wipe the screen.
    if (!live_saved_) return;
    ps.planes = live_planes_;
    ps.cursor = live_cursor_;
    ps.undo.available = true;
  }
  // The snapshot may come from a screen of another size.
  if (!ps.geometry.contains(ps.cursor)) ps.cursor = 0;
  screen_.ui().invalidate_screen();
  screen_.ui().redraw_cursor();
}

void KeyDispatcher::reset() {
  // With NoResetClock a running screen print keeps the keyboard locked.
  if (options.no_reset_clock && screen_.status() == Status::Locked) return;
  if (screen_.status() != Status::NotConnected) screen_.set_status(Status::Unlocked);
  screen_.insert_mode = false;
  screen_.ui().redraw_status();
  screen_.ui().redraw_cursor();
}

void KeyDispatcher::insert() {
  screen_.insert_mode = options.toggle_insert_key ? !screen_.insert_mode : true;
  screen_.ui().redraw_status();
  screen_.ui().redraw_cursor();
}

void KeyDispatcher::erase_to_default_size() {
  screen_.set_status(Status::NotConnected);
  screen_.erase_and_set_mode(screen::ScreenMode::Default);
  screen_.ui().redraw_status();
}

void KeyDispatcher::oper_key(std::uint8_t code) {
  const Oper function = static_cast<Oper>(code);
  // Printing may print the selection, so it keeps it.
  if (function != Oper::PrintScreen && function != Oper::PrintScreenAsk) {
    hooks_.selection->take_down_selection();
  }
  hooks_.selection->stop_selection_flash();
  const bool line_mode = screen_.modes.line_mode;
  OperHooks& oper = *hooks_.oper;

  switch (function) {
    case Oper::ScreenCapture:
      screen_capture_ = !screen_capture_;
      if (screen_capture_) dispatch_internal(KeyWord::make(Oper::SaveScreenToDisk, true));
      screen_.ui().redraw_status();
      break;
    case Oper::ReceiveFromHost:
    case Oper::SendToHost:
      if (line_mode) break;
      if (oper.transfer_dialog(code) == OperHooks::Transfer::Multiple) {
        hooks_.macro->play("pko$xfer.mac");
      }
      break;
    case Oper::Options:
      if (oper.options_notebook()) oper.reconfigure();
      break;
    case Oper::MoveCursorToMouse:
    case Oper::MoveCursorToMouseEnter:
      if (line_mode) break;
      if (!hooks_.selection->position_from_macro()) hooks_.selection->move_cursor_to_mouse();
      screen_.ui().redraw_cursor();
      break;
    case Oper::SaveScreenToDisk:
    case Oper::AppendScreenToDisk:
      oper.save_screen_to_disk(code);
      break;
    case Oper::SaveSessionAs:
      oper.save_session_as();
      break;
    case Oper::ShowAttributes:
      if (line_mode) break;
      oper.toggle_show_attributes();
      screen_.ui().invalidate_screen();
      break;
    case Oper::RunStartupMacro:
      // A name in parentheses is a placeholder such as "(none)".
      if (!options.startup_macro.empty() && options.startup_macro.front() != '(') {
        hooks_.macro->play(options.startup_macro);
      }
      break;
    case Oper::KeyboardEdit:
      oper.keyboard_editor();
      oper.refresh_menu();
      break;
    case Oper::ReconnectAsk:
    case Oper::Reconnect:
      if (function == Oper::ReconnectAsk && screen_.status() == Status::Connecting) {
        hooks_.link->release();
        erase_to_default_size();
      }
      if (oper.session_file_name().starts_with('$')) oper.clear_session_file_name();
      oper.save_session();
      hooks_.link->reconnect(function == Oper::ReconnectAsk);
      break;
    case Oper::PreviousSession:
    case Oper::NextSession:
      oper.activate_neighbour_session(function == Oper::PreviousSession);
      break;
    case Oper::LocateCursor:
      oper.locate_cursor();
      break;
    case Oper::MacroRecord:
    case Oper::MacroPlay:
    case Oper::MacroStop:
    case Oper::MacroPause:
      hooks_.macro->control(function);
      break;
    case Oper::Disconnect:
      hooks_.link->release();
      erase_to_default_size();
      break;
    case Oper::ShowKeyPad:
      hooks_.bars->toggle_keypad();
      break;
    case Oper::PrintPCFile:
      oper.print_pc_file();
      break;
    default:
      // Unassigned codes and those beyond the table do nothing.
      if (!catalogue_name(KeyWord::make(KeyKind::Oper, code)).empty()) oper.run(code);
      break;
  }
}

void KeyDispatcher::macro_key(std::uint8_t code) {
  hooks_.selection->take_down_selection();
  std::string name;
  if (toolbar_source_) {
    name = hooks_.bars->toolbar_macro_name(code);
  } else if (keypad_source_) {
    name = hooks_.bars->keypad_macro_name(code);
  } else {
    name = hooks_.macro->keyboard_macro_name(code);
  }
  keypad_source_ = toolbar_source_ = false;
  name = trimmed_macro_name(std::move(name));
  if (name.empty()) return;  // no name at that index
  hooks_.macro->play(name + ".mac");
}

}  // namespace pelko::keyboard
