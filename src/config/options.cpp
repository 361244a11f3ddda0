/*
 * Finds a table entry from a section and item keyword, then uses its offset, width and type to
 * read or write the raw bytes of a SessionProfile. get_option and set_option both start with
 * find_option, so keyword errors are the same for reading and writing. A set then checks the
 * value, stores it and finally hands the entry's effect to run_change_effect, which calls the
 * matching ChangeEffects method. The profile and the effects object belong to the caller.
 */
#include "config/options.h"

#include <algorithm>
#include <cstring>

namespace pelko::config {
namespace {

// Only the given text is folded, and only a to z, so the keyword must already be in upper case.
// The size test comes first because std::equal takes its length from the keyword alone.
bool equal_upper(std::string_view keyword, std::string_view given) {
  return keyword.size() == given.size() &&
         std::equal(keyword.begin(), keyword.end(), given.begin(), [](char k, char g) {
           const char upper = g >= 'a' && g <= 'z' ? static_cast<char>(g - 'a' + 'A') : g;
           return k == upper;
         });
}

}  // namespace

std::string_view option_result_text(OptionResult result) {
  switch (result) {
    case OptionResult::Ok:
      return "ok";
    case OptionResult::UnknownSection:
      return "unknown section";
    case OptionResult::UnknownItem:
      return "unknown item";
    case OptionResult::WrongKind:
      return "wrong kind of value";
    case OptionResult::TooLong:
      return "text too long";
    case OptionResult::OutOfRange:
      return "number out of range";
  }
  return "unknown result";
}

const OptionItem* find_option(std::string_view section, std::string_view item,
                              OptionResult* why) {
  const auto s = std::find_if(kOptionSections.begin(), kOptionSections.end(),
                              [&](std::string_view k) { return equal_upper(k, section); });
  if (s == kOptionSections.end()) {
    if (why != nullptr) *why = OptionResult::UnknownSection;
    return nullptr;
  }
  for (const auto& o : kOptionTable) {
    // The section is compared with the listed spelling found above, so its case is folded just
    // once. A listed section without table entries, such as COLORS, passes the first search and
    // ends as UnknownItem.
    if (o.section == *s && equal_upper(o.item, item)) return &o;
  }
  if (why != nullptr) *why = OptionResult::UnknownItem;
  return nullptr;
}

OptionValue option_value(const SessionProfile& profile, const OptionItem& item) {
  const std::uint8_t* field = profile_bytes(profile) + item.offset;
  switch (item.type) {
    case OptionType::Text: {
      std::size_t n = 0;
      while (n < item.width && field[n] != 0) ++n;
      return std::string(reinterpret_cast<const char*>(field), n);
    }
    case OptionType::Bool:
    case OptionType::Byte:
      return static_cast<long>(field[0]);
    case OptionType::Word: {
      std::int16_t w = 0;
      // The bytes are copied because the offset need not be aligned for a 16-bit read.
      std::memcpy(&w, field, sizeof w);
      return static_cast<long>(w);
    }
  }
  return 0L;
}

OptionResult get_option(const SessionProfile& profile, std::string_view section,
                        std::string_view item, OptionValue& out) {
  OptionResult why = OptionResult::Ok;
  const OptionItem* o = find_option(section, item, &why);
  if (o == nullptr) return why;
  out = option_value(profile, *o);
  return OptionResult::Ok;
}

void UiChangeEffects::reconnect_notice() {
  ui_->message_box(kReconnectNoticeText, kReconnectNoticeCaption,
                   platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
  reloads_->start_reconnect();
}

void run_change_effect(ChangeEffect effect, ChangeEffects& effects) {
  switch (effect) {
    case ChangeEffect::None:
      return;
    case ChangeEffect::ReconnectNotice:
      return effects.reconnect_notice();
    case ChangeEffect::StatusLine:
      return effects.redraw_status_line();
    case ChangeEffect::Repaint:
      return effects.repaint_terminal();
    case ChangeEffect::WindowResize:
      return effects.refit_window();
    case ChangeEffect::KeyboardReload:
      return effects.reload_keyboard();
    case ChangeEffect::ToolbarReload:
      return effects.reload_toolbar();
    case ChangeEffect::KeypadReload:
      return effects.reload_keypad();
  }
}

OptionResult set_option(SessionProfile& profile, std::string_view section, std::string_view item,
                        const OptionValue& value, ChangeEffects& effects) {
  OptionResult why = OptionResult::Ok;
  const OptionItem* o = find_option(section, item, &why);
  if (o == nullptr) return why;
  std::uint8_t* field = profile_bytes(profile) + o->offset;

  if (o->type == OptionType::Text) {
    const std::string text = std::holds_alternative<long>(value)
                                 ? std::to_string(std::get<long>(value))
                                 : std::get<std::string>(value);
    // The limit is at most width - 1, so the copy below leaves a terminating zero. A number counts
    // by its digits: 12345 has length 5.
    if (text.size() > static_cast<std::size_t>(o->limit)) return OptionResult::TooLong;
    // A zero inside the text would end it early and leave the rest behind the terminator.
    if (text.find('\0') != std::string::npos) return OptionResult::WrongKind;
    std::memset(field, 0, o->width);
    std::memcpy(field, text.data(), text.size());
  } else {
    if (!std::holds_alternative<long>(value)) return OptionResult::WrongKind;
    const long n = std::get<long>(value);
    // Bool entries have limit 1, so 2 is refused. A Word limit is at most 32767, which makes the
    // narrowing below lossless.
    if (n < 0 || n > o->limit) return OptionResult::OutOfRange;
    if (o->type == OptionType::Word) {
      const auto w = static_cast<std::int16_t>(n);
      std::memcpy(field, &w, sizeof w);
    } else {
      field[0] = static_cast<std::uint8_t>(n);
    }
  }
  // The effect runs after the store so that it can work from the new value. It also runs when the
  // new value equals the old one.
  run_change_effect(o->effect, effects);
  return OptionResult::Ok;
}

}  // namespace pelko::config
