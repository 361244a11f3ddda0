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
constexpr std::array<bool, 64> kSelectionFunctions = [] {
  std::array<bool, 64> t{};
  for (const int c :
       {0x03, 0x04, 0x05, 0x14, 0x18, 0x19, 0x1A, 0x1B, 0x25, 0x27, 0x28, 0x29, 0x2A, 0x2B,
        0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x38, 0x39, 0x3A,
        0x3B, 0x3C, 0x3D, 0x3E, 0x3F}) {
    t[static_cast<std::size_t>(c)] = true;
  }
  return t;
}();

// Paste functions keep a paste in progress alive (Reset among them, so that a Reset after an
// overflowing paste still lets PasteContinue carry on).
constexpr bool keeps_paste_state(KeyWord key) {
  if (key.kind() != KeyKind::Edit) return false;
  switch (key.code) {
    case edit::kPasteOverlay:
    case edit::kReset:
    case edit::kPasteRepeat:
    case edit::kPasteField:
    case edit::kPaste:
    case edit::kPasteJCL:
    case edit::kPasteInsert:
    case edit::kPasteByTyping:
      return true;
    default:
      return false;
  }
}

// Functions recorded with the cursor position, because they act on a place on the screen.
constexpr bool recorded_with_position(KeyWord key) {
  if (key.kind() == KeyKind::Edit) {
    return key.code == 0x19 || key.code == 0x1A || key.code == 0x1B || key.code == 0x2A ||
           key.code == 0x2B;
  }
  if (key.kind() == KeyKind::Oper) {
    return key.code == oper::kMoveCursorToMouse || key.code == oper::kMoveCursorToMouseEnter;
  }
  return false;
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

  if (key.is(KeyKind::Edit, edit::kNoFunction)) return;
  // Without a connection there is no host to type for: the blank screen of a session that is
  // not (or no longer) connected takes no characters.
  if (!screen::is_connected(status) &&
      (kind == KeyKind::Char || key.is(KeyKind::Edit, edit::kDup) ||
       key.is(KeyKind::Edit, edit::kFieldMark))) {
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

  if (!key.is(KeyKind::Edit, edit::kUndo) && !key.is(KeyKind::Edit, edit::kReset)) {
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

  if (key.is(KeyKind::Oper, oper::kMoveCursorToMouseEnter)) {
    dispatch_internal(KeyWord::make(KeyKind::Action, action::kEnter));
  }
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
  if (key.kind() == KeyKind::Oper && key.code >= oper::kMacroRecord &&
      key.code <= oper::kMacroPause) {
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
  if (key.is(KeyKind::Action, action::kEnter)) {
    link.send_direct(kCrLf);
    if (!link.remote_echo()) link.show_line_mode(kCrLf);
  } else if (key.is(KeyKind::Action, action::kAttn) ||
             key.is(KeyKind::Edit, edit::kBackspace)) {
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
  if (code > action::kSysReq) return;
  hooks_.selection->stop_selection_flash();
  hooks_.selection->take_down_selection();
  if (screen_.status() != Status::NotConnected) screen_.set_status(Status::SysLock);
  if (options.reset_insert_on_action_key) screen_.insert_mode = false;
  screen_.ui().redraw_status();
  if (const auto aid = aid_of(code)) screen_.aid = *aid;

  switch (code) {
    case action::kAttn:
      attention();
      break;
    case action::kClear:
      // The erase repaints the terminal before the AID goes out.
      screen_.erase_and_set_mode(screen_.ps.mode);
      hooks_.replies->aid_only(screen_.aid);
      break;
    case action::kSysReq:
      hooks_.link->send_direct(kIacAo);
      break;
    default:
      if (code >= action::kPA1 && code <= action::kPA3) {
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
  bool had_selection = false;
  if (code != edit::kEditMenu && !(code >= edit::kSelectUp && code <= edit::kSelectRight)) {
    had_selection = selection.take_down_selection();
  }
  selection.stop_selection_flash();

  switch (code) {
    case edit::kUndo: undo(); return;
    case edit::kReset: reset(); return;
    case edit::kInsert: insert(); return;
    // Windows toggles these locks itself when the keys are bound to them.
    case edit::kCapsLock:
    case edit::kNumLock:
    case 0x1C:  // not assigned
      return;
    case 0x05:  // Delete: the selection when there was one, else the character at the cursor
      if (had_selection) {
        selection.run(code, true);
      } else {
        hooks_.editor->edit(code);
      }
      return;
    default:
      break;
  }
  if (code >= kSelectionFunctions.size()) return;
  if (kSelectionFunctions[code]) {
    selection.run(code, had_selection);
  } else {
    hooks_.editor->edit(code);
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
  // Printing may print the selection, so it keeps it.
  if (code != oper::kPrintScreen && code != oper::kPrintScreenAsk) {
    hooks_.selection->take_down_selection();
  }
  hooks_.selection->stop_selection_flash();
  const bool line_mode = screen_.modes.line_mode;
  OperHooks& oper = *hooks_.oper;

  switch (code) {
    case oper::kScreenCapture:
      screen_capture_ = !screen_capture_;
      if (screen_capture_) {
        dispatch_internal(KeyWord::make(KeyKind::Oper, oper::kSaveScreenToDisk, true));
      }
      screen_.ui().redraw_status();
      break;
    case oper::kReceiveFromHost:
    case oper::kSendToHost:
      if (line_mode) break;
      if (oper.transfer_dialog(code) == OperHooks::Transfer::Multiple) {
        hooks_.macro->play("pko$xfer.mac");
      }
      break;
    case oper::kOptions:
      if (oper.options_notebook()) oper.reconfigure();
      break;
    case oper::kMoveCursorToMouse:
    case oper::kMoveCursorToMouseEnter:
      if (line_mode) break;
      if (!hooks_.selection->position_from_macro()) hooks_.selection->move_cursor_to_mouse();
      screen_.ui().redraw_cursor();
      break;
    case oper::kSaveScreenToDisk:
    case oper::kAppendScreenToDisk:
      oper.save_screen_to_disk(code);
      break;
    case oper::kSaveSessionAs:
      oper.save_session_as();
      break;
    case oper::kShowAttributes:
      if (line_mode) break;
      oper.toggle_show_attributes();
      screen_.ui().invalidate_screen();
      break;
    case oper::kRunStartupMacro:
      // A name in parentheses is a placeholder such as "(none)".
      if (!options.startup_macro.empty() && options.startup_macro.front() != '(') {
        hooks_.macro->play(options.startup_macro);
      }
      break;
    case oper::kKeyboardEdit:
      oper.keyboard_editor();
      oper.refresh_menu();
      break;
    case oper::kReconnectAsk:
    case oper::kReconnect:
      if (code == oper::kReconnectAsk && screen_.status() == Status::Connecting) {
        hooks_.link->release();
        erase_to_default_size();
      }
      if (oper.session_file_name().starts_with('$')) oper.clear_session_file_name();
      oper.save_session();
      hooks_.link->reconnect(code == oper::kReconnectAsk);
      break;
    case oper::kPreviousSession:
    case oper::kNextSession:
      oper.activate_neighbour_session(code == oper::kPreviousSession);
      break;
    case oper::kLocateCursor:
      oper.locate_cursor();
      break;
    case oper::kMacroRecord:
    case oper::kMacroPlay:
    case oper::kMacroStop:
    case oper::kMacroPause:
      hooks_.macro->control(code);
      break;
    case oper::kDisconnect:
      hooks_.link->release();
      erase_to_default_size();
      break;
    case oper::kShowKeyPad:
      hooks_.bars->toggle_keypad();
      break;
    case oper::kPrintPCFile:
      oper.print_pc_file();
      break;
    default:
      if (code < kOperNames.size() && !kOperNames[code].empty()) oper.run(code);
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
