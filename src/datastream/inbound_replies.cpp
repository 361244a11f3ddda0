#include "datastream/inbound_replies.h"

#include "datastream/codes.h"
#include "datastream/record_dispatcher.h"
#include "screen/address_codec.h"
#include "screen/fields.h"

namespace pelko::datastream {

namespace {

constexpr std::uint8_t kSba = static_cast<std::uint8_t>(Order::SBA_SetBufferAddress);
constexpr std::uint8_t kSf = static_cast<std::uint8_t>(Order::SF_StartField);
constexpr std::uint8_t kSfe = static_cast<std::uint8_t>(Order::SFE_StartFieldExtended);
constexpr std::uint8_t kSa = static_cast<std::uint8_t>(Order::SA_SetAttribute);
constexpr std::uint8_t kGe = static_cast<std::uint8_t>(Order::GE_GraphicEscape);
constexpr std::uint8_t kHighlight = static_cast<std::uint8_t>(AttributeType::Highlighting);
constexpr std::uint8_t kForeground = static_cast<std::uint8_t>(AttributeType::ForegroundColour);
constexpr std::uint8_t kBackground = 0x45;
constexpr std::uint8_t kFieldAttribute = static_cast<std::uint8_t>(AttributeType::FieldAttribute);

// Read Buffer in character mode is the longest answer: every data position three SA orders, a GE
// and its byte. The buffer holds that for the largest screen, so no answer is ever cut short.
constexpr std::size_t kLongestAnswer = 3 + static_cast<std::size_t>(screen::kMaxPositions) * 11;

// Read Buffer sends a position untranslated when its character set value shares any bit with
// the Graphic Escape set; Read Modified only when it is that set, so a field written under
// another character set (SA 0x43 0x40) comes back as the host bytes it was written with.
constexpr bool untranslated(InboundReplies::CharsetRule rule, std::uint8_t charset) {
  return rule == InboundReplies::CharsetRule::AnyGraphicEscapeBit
             ? (charset & screen::kGraphicEscapeSet) != 0
             : charset == screen::kGraphicEscapeSet;
}

}  // namespace

// put() drops bytes past the end instead of growing the buffer, so the size given here decides
// whether a long answer goes out whole.
InboundReplies::InboundReplies(screen::Screen& screen, RecordSender& sender)
    : screen_(screen), sender_(sender), buffer_(kLongestAnswer) {}

void InboundReplies::set_reply_mode(std::uint8_t mode, Bytes attribute_types) {
  reply_mode_ = mode;
  reply_types_.assign(attribute_types.begin(), attribute_types.end());
}

void InboundReplies::put_address(int address) {
  // The screen size picks the address form: on 1920 positions address 81 goes as C1 D1, on 14400
  // positions 14399 goes as plain binary 38 3F.
  const auto e = screen::encode_address(address, screen_.ps.size());
  put(e.high);
  put(e.low);
}

void InboundReplies::put_data_character(std::size_t i, CharsetRule rule, GePrefix prefix) {
  const auto& pl = screen_.ps.planes;
  if (untranslated(rule, pl.charset[i])) {
    if (prefix == GePrefix::Yes) put(kGe);
    put(pl.character[i]);
  } else {
    put(screen_.pc_to_host(pl.character[i]));
  }
}

void InboundReplies::read_modified(std::uint8_t aid) {
  if (screen_.modes.sscp_lu) {
    read_modified_sscp_lu();
    return;
  }
  begin();
  put(aid);
  put_address(screen_.ps.cursor);
  read_modified_fields();
  sender_.send_record_with_time(record());
}

void InboundReplies::read_modified_sscp_lu() {
  auto& ps = screen_.ps;
  begin();
  const auto n = static_cast<std::size_t>(ps.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Host characters set the changed mark too, but the repaint at the end of their record clears
    // it, so a 1 here means typed since then. Characters go in screen order, not in typing order.
    if (ps.planes.character[i] == 0 || ps.changed[i] != 1) continue;
    put(screen_.pc_to_host(ps.planes.character[i]));
    // Without this a second read would send the same character again.
    ps.changed[i] = 0;
  }
  sender_.send_record_with_time(record());
  screen::reset_all_modified_tags(ps);
}

void InboundReplies::read_modified_fields() {
  const auto& ps = screen_.ps;
  const auto& pl = ps.planes;
  const int size = ps.size();
  // The formatted flag is recounted only after host writes; the attribute plane is the truth.
  bool formatted = false;
  for (int a = 0; a < size && !formatted; ++a) formatted = ps.is_attribute(a);
  if (!formatted) {
    // With no fields, no addresses are sent: nulls are left out, so a gap between two words on the
    // screen closes up in the record.
    for (int a = 0; a < size; ++a) {
      const auto i = static_cast<std::size_t>(a);
      if (pl.character[i] != 0) put(screen_.pc_to_host(pl.character[i]));
    }
    return;
  }
  int a = 0;
  while (a < size) {
    const std::uint8_t fa = ps.attribute_at(a);
    if (fa == 0 || (fa & screen::attr::kModified) == 0) {
      ++a;
      continue;
    }
    // The address sent is the first data position, one past the attribute, and it goes out even
    // when the field holds only nulls, so the host still learns that the field was modified.
    int p = ps.geometry.next(a);
    put(kSba);
    put_address(p);
    bool wrapped = p == 0;
    for (int steps = 0; !ps.is_attribute(p) && steps < size; ++steps) {
      const auto i = static_cast<std::size_t>(p);
      if (pl.character[i] != 0) {
        put_data_character(i, CharsetRule::ExactlyGraphicEscape, GePrefix::Yes);
      }
      p = ps.geometry.next(p);
      if (p == 0) wrapped = true;
    }
    // A field that passes the end of the screen began at the last attribute, so the fields after
    // it were visited already; going on from p would send them again.
    if (wrapped) break;
    a = p;
  }
}

void InboundReplies::short_read(std::uint8_t aid) {
  begin();
  put(aid);
  put_address(screen_.ps.cursor);
  sender_.send_record(record());
}

void InboundReplies::aid_only(std::uint8_t aid) {
  begin();
  put(aid);
  sender_.send_record_with_time(record());
}

void InboundReplies::read_buffer() {
  const auto& ps = screen_.ps;
  const auto& pl = ps.planes;
  const int size = ps.size();
  begin();
  put(screen_.aid);
  put_address(ps.cursor);
  int start = 0;
  if (dispatcher_ != nullptr) {
    if (const auto s = dispatcher_->read_buffer_start(); s && *s >= 0 && *s < size) start = *s;
  }
  const bool field_mode = reply_mode_ == reply_mode::kField;
  const bool extended = reply_mode_ == reply_mode::kExtendedField ||
                        reply_mode_ == reply_mode::kCharacter;
  const bool character_mode = reply_mode_ == reply_mode::kCharacter;
  std::uint8_t last_colour = 0;
  std::uint8_t last_highlight = 0;
  for (int a = start; a < size && (field_mode || extended); ++a) {
    const auto i = static_cast<std::size_t>(a);
    const std::uint8_t fa = pl.field_attribute[i];
    if (field_mode) {
      if (fa != 0) {
        put(kSf);
        put(fa);
      } else {
        put_data_character(i, CharsetRule::AnyGraphicEscapeBit, GePrefix::No);
      }
      continue;
    }
    const std::uint8_t fg = pl.colour[i] & 0x0F;
    const std::uint8_t bg = static_cast<std::uint8_t>(pl.colour[i] >> 4);
    const std::uint8_t hl = screen::highlight::host_value(pl.highlight[i]);
    if (fa != 0) {
      const std::uint8_t count =
          static_cast<std::uint8_t>(1 + (fg != 0 ? 1 : 0) + (bg != 0 ? 1 : 0) + (hl != 0 ? 1 : 0));
      put(kSfe);
      put(count);
      put(kFieldAttribute);
      put(static_cast<std::uint8_t>(fa & ~screen::attr::kPresent));
      if (fg != 0) {
        put(kForeground);
        put(static_cast<std::uint8_t>(0xF0 | fg));
      }
      if (bg != 0) {
        put(kBackground);
        put(static_cast<std::uint8_t>(0xF0 | bg));
      }
      if (hl != 0) {
        put(kHighlight);
        put(static_cast<std::uint8_t>(0xF0 | hl));
      }
      continue;
    }
    if (character_mode && (pl.colour[i] != last_colour || hl != last_highlight)) {
      put(kSa);
      put(kForeground);
      put(fg != 0 ? static_cast<std::uint8_t>(0xF0 | fg) : std::uint8_t{0});
      put(kSa);
      put(kBackground);
      put(bg != 0 ? static_cast<std::uint8_t>(0xF0 | bg) : std::uint8_t{0});
      put(kSa);
      put(kHighlight);
      put(hl != 0 ? static_cast<std::uint8_t>(0xF0 | hl) : std::uint8_t{0});
      last_colour = pl.colour[i];
      last_highlight = hl;
    }
    put_data_character(i, CharsetRule::AnyGraphicEscapeBit, GePrefix::Yes);
  }
  sender_.send_record_with_time(record());
}

}  // namespace pelko::datastream
