#include "app/menus.h"

#include <cstddef>
#include <utility>

#include "keyboard/key_positions.h"

namespace pelko::app {

namespace {

using keyboard::KeyKind;
using keyboard::KeyWord;

bool is_separator(const MenuRecord& r) { return (r.flags & kMenuSeparatorFlag) != 0; }
// Separators of level 2 also have id 0; the flags tell the two apart.
bool is_nested_header(const MenuRecord& r) { return r.level == 2 && r.id == 0 && r.flags == 0; }

MenuItem text_item(const MenuRecord& r, const keyboard::KeyboardTable& table,
                   const SubsystemPresence& present) {
  MenuItem m;
  m.kind = MenuItem::Kind::Text;
  m.id = r.id;
  const Subsystem needed = menu_subsystem(r);
  m.enabled = !present || present(needed);
  m.text = std::string(r.label);
  if (m.enabled) {
    m.text += accelerator_text(table, r.key);
  } else {
    m.text += '\t';
    m.text += unavailable_reason(needed);
  }
  return m;
}

MenuItem separator_item() {
  MenuItem m;
  m.kind = MenuItem::Kind::Separator;
  return m;
}

MenuItem popup_item(std::string_view label, std::vector<MenuItem> items) {
  MenuItem m;
  m.kind = MenuItem::Kind::Popup;
  m.text = std::string(label);
  m.items = std::move(items);
  return m;
}

// Indexed by shift state, in the order of the words in a keyboard table entry.
constexpr std::array<std::string_view, keyboard::kShiftStates> kStatePrefixes = {"", "Shift+",
                                                                                 "Ctrl+", "Alt+"};

// Begins with the full stop that ends the caller's sentence, so the texts put before it must not
// bring their own.
constexpr std::string_view kKeepPrivate =
    ".\n\nMake sure this file is not accessible to others, since\nit may contain passwords or "
    "other important data.";

std::string with_letter(std::string_view before, char letter, std::string_view after) {
  std::string text(before);
  text += letter;
  text += after;
  return text;
}

}  // namespace

std::string accelerator_text(const keyboard::KeyboardTable& table, KeyWord key) {
  // Without this test, a position that holds NoFunction would match and show up as an accelerator.
  if (key.is(keyboard::Edit::NoFunction)) return {};
  // The first match wins, and positions come before states: a function on Alt of an early position
  // and alone on a later one shows the "Alt+" form.
  for (int p = 0; p < keyboard::kKeyPositions; ++p) {
    const auto& entry = table.entries[static_cast<std::size_t>(p)];
    // A shift key pressed alone runs its other word as the plain key would.
    const bool normal_ignored = entry[0].kind() == KeyKind::ShiftKey;
    for (int s = 0; s < keyboard::kShiftStates; ++s) {
      const KeyWord w = entry[static_cast<std::size_t>(s)];
      if (w.kind_number() != key.kind_number() || w.code != key.code) continue;
      std::string text = "\t";
      if (!normal_ignored) text += kStatePrefixes[static_cast<std::size_t>(s)];
      text += keyboard::key_position_name(p);
      return text;
    }
  }
  return {};
}

Subsystem menu_subsystem(const MenuRecord& r) {
  using keyboard::Edit;
  using keyboard::Oper;
  switch (r.id) {
    case kSaveDebugScreenId:
    case kLoadDebugScreenId:
    case kMakeAsmStatementsId:
      return Subsystem::Diagnostics;
    default:
      break;
  }
  const KeyWord k = r.key;
  if (k == kMenuOwnFunction) return Subsystem::None;
  if (k.kind() == KeyKind::Edit) return k.is(Edit::Undo) ? Subsystem::None : Subsystem::Clipboard;
  if (k.kind() != KeyKind::Oper) return Subsystem::None;
  switch (static_cast<Oper>(k.code)) {
    case Oper::SaveSessionAs:
    case Oper::ReconnectAsk:
      return Subsystem::SessionDialogs;
    case Oper::PrintScreen:
    case Oper::PrintScreenAsk:
    case Oper::SaveScreenToDisk:
      return Subsystem::ScreenOutput;
    case Oper::Options:
      return Subsystem::OptionsNotebook;
    case Oper::SendToHost:
    case Oper::ReceiveFromHost:
    case Oper::TransferLog:
      return Subsystem::Transfers;
    case Oper::MacroRecord:
    case Oper::MacroPlay:
    case Oper::MacroPause:
    case Oper::MacroStop:
      return Subsystem::Macros;
    case Oper::KeyboardEdit:
      return Subsystem::KeyboardEditor;
    case Oper::ToolBarEdit:
    case Oper::KeyPadEdit:
      return Subsystem::BarEditors;
    case Oper::ShowKeyPad:
      return Subsystem::Keypad;
    case Oper::MacroDebugWindow:
      return Subsystem::Diagnostics;
    default:
      return Subsystem::None;
  }
}

std::string_view unavailable_reason(Subsystem subsystem) {
  switch (subsystem) {
    case Subsystem::None: return "";
    case Subsystem::Clipboard: return "(no copy and paste yet)";
    case Subsystem::ScreenOutput: return "(no printing yet)";
    case Subsystem::Transfers: return "(no file transfer yet)";
    case Subsystem::Macros: return "(no macros yet)";
    case Subsystem::SessionDialogs: return "(no session dialogs yet)";
    case Subsystem::OptionsNotebook: return "(no options notebook yet)";
    case Subsystem::KeyboardEditor: return "(no keyboard editor yet)";
    case Subsystem::BarEditors: return "(no toolbar and keypad editors yet)";
    case Subsystem::Keypad: return "(no keypad window here)";
    case Subsystem::Diagnostics: return "(no diagnostics yet)";
  }
  return "";
}

std::vector<MenuItem> build_menu_bar(const keyboard::KeyboardTable& table,
                                     const SubsystemPresence& present) {
  // First pass: every run of level-3 records is one nested popup, taken by the headers of the
  // second pass in the same order.
  std::vector<std::vector<MenuItem>> nested;
  bool in_run = false;
  for (const MenuRecord& r : kMenuTable) {
    if (r.level != 3) {
      in_run = false;
      continue;
    }
    if (!in_run) nested.emplace_back();
    in_run = true;
    nested.back().push_back(is_separator(r) ? separator_item() : text_item(r, table, present));
  }

  std::vector<MenuItem> bar;
  std::vector<MenuItem> current;
  std::size_t next_nested = 0;
  for (const MenuRecord& r : kMenuTable) {
    if (r.level == 1) {
      bar.push_back(popup_item(r.label, std::move(current)));
      current.clear();
    } else if (r.level == 2) {
      if (is_separator(r)) {
        current.push_back(separator_item());
      } else if (is_nested_header(r)) {
        std::vector<MenuItem> items;
        if (next_nested < nested.size()) items = std::move(nested[next_nested++]);
        current.push_back(popup_item(r.label, std::move(items)));
      } else {
        current.push_back(text_item(r, table, present));
      }
    }
  }
  return bar;
}

const MenuRecord* find_menu_record(std::uint16_t id) {
  // Separators and popup headers all have id 0, so a search would return the first of them.
  if (id == 0) return nullptr;
  for (const MenuRecord& r : kMenuTable) {
    if (r.id == id) return &r;
  }
  return nullptr;
}

MenuCommand menu_command(std::uint16_t id) {
  MenuCommand c;
  if (id >= kFirstKeyFunctionId && id <= kLastKeyFunctionId) {
    const MenuRecord* r = find_menu_record(id);
    // An id in the range but not in the table gives the kind None.
    if (r == nullptr) return c;
    c.kind = MenuCommandKind::KeyFunction;
    c.key = r->key;
    c.options_page = r->options_page >= 1 && r->options_page <= 9 ? r->options_page : 0;
    return c;
  }
  if (id >= kSessionItemBase && id < kSessionItemBase + kSessionLetters) {
    c.kind = MenuCommandKind::ActivateSession;
    // The reverse of session_menu_items: id 2002 gives index 2.
    c.session_index = id - kSessionItemBase;
    return c;
  }
  switch (id) {
    case kTraceId: c.kind = MenuCommandKind::Trace; break;
    case kDumpBuffersId: c.kind = MenuCommandKind::DumpBuffers; break;
    case kSaveDebugScreenId: c.kind = MenuCommandKind::SaveDebugScreen; break;
    case kLoadDebugScreenId: c.kind = MenuCommandKind::LoadDebugScreen; break;
    case kAboutId: c.kind = MenuCommandKind::About; break;
    case kMakeAsmStatementsId: c.kind = MenuCommandKind::MakeAsmStatements; break;
    default: break;
  }
  return c;
}

std::vector<SessionMenuItem> session_menu_items(const std::array<bool, kSessionLetters>& occupied,
                                                int own_index) {
  std::vector<SessionMenuItem> items;
  for (int i = 0; i < kSessionLetters; ++i) {
    if (!occupied[static_cast<std::size_t>(i)]) continue;
    // The id comes from the slot, not from the place in the list: with slots 0 and 2 occupied the
    // ids are 2000 and 2002, so menu_command finds the right session despite the gap.
    items.push_back({static_cast<std::uint16_t>(kSessionItemBase + i),
                     with_letter("Session &", session_letter(i), ""), i == own_index});
  }
  return items;
}

std::string trace_started_text(char session_letter) {
  return with_letter("Screen data will now be traced to file SESSION", session_letter,
                     std::string(".TRC") + std::string(kKeepPrivate));
}

std::string trace_stopped_text(char session_letter) {
  return with_letter("File SESSION", session_letter,
                     std::string(".TRC contains trace data") + std::string(kKeepPrivate));
}

std::string buffers_dumped_text(char session_letter) {
  return with_letter("Screen buffers were dumped to file SESSION", session_letter,
                     std::string(".TRC") + std::string(kKeepPrivate));
}

}  // namespace pelko::app
