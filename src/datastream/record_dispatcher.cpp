#include "datastream/record_dispatcher.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>

#include "screen/address_codec.h"
#include "screen/fields.h"

namespace pelko::datastream {

using screen::PresentationSpace;
using screen::Screen;
namespace attr = screen::attr;

Collaborators Collaborators::nulls() {
  static NullStructuredFieldProcessor structured_fields;
  static NullCutTransferReceiver cut_transfer;
  static NullReadReplySender replies;
  static NullHostActionHooks host_actions;
  static NullTransferDialogHooks transfer_dialogs;
  static NullMacroWaitHooks macro;
  static NullKeyboardHooks keyboard;
  return {&structured_fields, &cut_transfer, &replies, &host_actions,
          &transfer_dialogs,  &macro,        &keyboard};
}

WriteResult RecordDispatcher::replay_record(Bytes record) {
  const Collaborators live = collab_;
  const Collaborators nulls = Collaborators::nulls();
  collab_.structured_fields = nulls.structured_fields;
  collab_.cut_transfer = nulls.cut_transfer;
  collab_.replies = nulls.replies;
  collab_.host_actions = nulls.host_actions;
  collab_.transfer_dialogs = nulls.transfer_dialogs;
  const WriteResult result = receive_record(record);
  collab_ = live;
  return result;
}

namespace {

// The host's end frame of a CUT-mode transfer, found from the third byte of the record on.
constexpr std::array<std::uint8_t, 10> kCutEndFrame = {0x11, 0x5D, 0x7F, 0x11, 0x40,
                                                       0x40, 0xC3, 0x81, 0x81, 0x94};

bool is_cut_end_frame(Bytes record) {
  return record.size() >= 2 + kCutEndFrame.size() &&
         std::equal(kCutEndFrame.begin(), kCutEndFrame.end(), record.begin() + 2);
}

// The data type of 3270-DATA records in TN3270E; other types never reach the screen.
constexpr std::uint8_t kTn3270eData = 0x00;

constexpr std::size_t kWord = sizeof(std::uint64_t);
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;

std::uint64_t load_word(const std::uint8_t* p) {
  std::uint64_t w;
  std::memcpy(&w, p, kWord);
  return w;
}
void store_word(std::uint8_t* p, std::uint64_t w) { std::memcpy(p, &w, kWord); }

// The top bit of every byte of w that is below 0x40, that is whose two top bits are clear.
constexpr std::uint64_t below_0x40(std::uint64_t w) { return ~(w | w << 1) & (kOnes * 0x80); }

// The index in memory order of the first byte of w whose top bit is set (w not zero).
std::size_t first_marked_byte(std::uint64_t marks) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
  } else {
    return static_cast<std::size_t>(std::countl_zero(marks)) / 8;
  }
}

// The translation of eight characters, for a single store: one table lookup each, indexed by
// the bytes as they stand in memory (taking them out of a word costs more than loading them),
// in two independent halves.
[[gnu::always_inline]] inline std::uint64_t translate_word(const std::uint8_t* in,
                                                          const std::uint8_t* table) {
  const auto half = [&](const std::uint8_t* b) -> std::uint64_t {
    return std::uint64_t{table[b[0]]} | std::uint64_t{table[b[1]]} << 8 |
           std::uint64_t{table[b[2]]} << 16 | std::uint64_t{table[b[3]]} << 24;
  };
  return half(in) | half(in + 4) << 32;
}

// The translation of data characters that go in as received.
constexpr std::array<std::uint8_t, 256> kAsReceived = [] {
  std::array<std::uint8_t, 256> t{};
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<std::uint8_t>(i);
  return t;
}();

static_assert(std::all_of(kOrders.begin(), kOrders.end(), [](const OrderInfo& o) {
  return static_cast<std::uint8_t>(o.order) < 0x40;
}));

// Writes the data characters of in[0 .. limit) at positions a, a+1, ... up to the first order
// among them, with the attribute registers' colour, highlight and character set; returns how many
// were written. The caller keeps a + limit inside the planes.
//
// Apart from the record dispatcher's other work, so that everything this loop needs stays in
// registers: every plane is reached from the one presentation space at a fixed distance.
[[gnu::noinline]] std::size_t write_stretch(PresentationSpace& ps, const std::uint8_t* in,
                                            std::size_t limit, std::size_t a,
                                            const std::uint8_t* to_pc) {
  screen::Planes& pl = ps.planes;
  const std::uint64_t c8 = kOnes * ps.registers.colour;
  const std::uint64_t h8 = kOnes * ps.registers.highlight;
  const std::uint64_t cs8 = kOnes * ps.registers.charset;
  const auto put_word = [&](std::size_t k, std::uint64_t w) {
    const std::size_t i = a + k;
    store_word(&pl.character[i], translate_word(in + k, to_pc));
    store_word(&pl.host_byte[i], w);
    store_word(&pl.field_attribute[i], 0);
    store_word(&pl.colour[i], c8);
    store_word(&pl.highlight[i], h8);
    store_word(&pl.charset[i], cs8);
    store_word(&ps.changed[i], kOnes);
  };
  // Sixteen positions of a plane in one store: the compilers' vector type, which becomes the
  // target's vector registers where it has them.
  using Block = std::uint8_t __attribute__((vector_size(16)));
  const auto fill = [](std::uint8_t v) {
    Block b;
    for (int j = 0; j < 16; ++j) b[j] = v;
    return b;
  };
  const Block c16 = fill(ps.registers.colour);
  const Block h16 = fill(ps.registers.highlight);
  const Block cs16 = fill(ps.registers.charset);
  const Block zero16 = fill(0);
  const Block one16 = fill(1);
  const auto put_block = [&](std::uint8_t* p, const Block& b) { std::memcpy(p, &b, sizeof b); };
  std::size_t k = 0;
  for (;;) {
    while (k + 2 * kWord <= limit) {
      const std::uint64_t w0 = load_word(in + k);
      const std::uint64_t w1 = load_word(in + k + kWord);
      if ((below_0x40(w0) | below_0x40(w1)) != 0) break;
      const std::size_t i = a + k;
      store_word(&pl.character[i], translate_word(in + k, to_pc));
      store_word(&pl.character[i + kWord], translate_word(in + k + kWord, to_pc));
      Block host;
      std::memcpy(&host, in + k, sizeof host);
      put_block(&pl.host_byte[i], host);
      put_block(&pl.field_attribute[i], zero16);
      put_block(&pl.colour[i], c16);
      put_block(&pl.highlight[i], h16);
      put_block(&pl.charset[i], cs16);
      put_block(&ps.changed[i], one16);
      k += 2 * kWord;
    }
    if (k + kWord <= limit) {
      const std::uint64_t w = load_word(in + k);
      const std::uint64_t low = below_0x40(w);
      if (low == 0) {
        put_word(k, w);
        k += kWord;
        continue;
      }
      // The bytes before the first one below 0x40 are data. A word that ends with them writes
      // them, and again the positions before them, which hold the same already.
      const std::size_t j = first_marked_byte(low);
      if (j > 0 && k + j >= kWord) {
        put_word(k + j - kWord, load_word(in + k + j - kWord));
        k += j;
      }
    }
    // The next byte is below 0x40 and may be an order, or one of the last few of the stretch.
    if (k == limit) return k;
    const std::uint8_t b = in[k];
    if (kIsOrder[b]) return k;
    const std::size_t i = a + k;
    pl.host_byte[i] = b;
    pl.character[i] = to_pc[b];
    pl.field_attribute[i] = 0;
    pl.colour[i] = ps.registers.colour;
    pl.highlight[i] = ps.registers.highlight;
    pl.charset[i] = ps.registers.charset;
    ps.changed[i] = 1;
    ++k;
  }
}

// Interprets the orders and data of one write record. The after-order flag tells Program Tab
// whether it follows data characters.
class OrderInterpreter {
 public:
  OrderInterpreter(Screen& screen, Bytes record) : s_(screen), ps_(screen.ps), r_(record) {}

  WriteResult run(std::size_t p) {
    after_order_ = true;
    while (p < r_.size()) {
      const auto order = order_from_byte(r_[p]);
      if (!order) {
        p = write_characters(p);
        continue;
      }
      // The orders of nearly every screen at branches of their own: through the switch alone,
      // the one jump that serves every order is mispredicted at most of them.
      const std::optional<std::size_t> next = *order == Order::SBA_SetBufferAddress
                                                  ? set_buffer_address(p)
                                                  : *order == Order::SF_StartField
                                                        ? start_field_order(p)
                                                        : interpret(*order, p);
      if (!next) return truncated_ ? WriteResult::Ok : WriteResult::InvalidAddress;
      p = *next;
    }
    return WriteResult::Ok;
  }

 private:
  // Returns the position after the order, or nothing when the rest of the record is dropped.
  std::optional<std::size_t> interpret(Order order, std::size_t p) {
    switch (order) {
      case Order::GE_GraphicEscape:
        if (p + 1 >= r_.size()) return r_.size();
        write_graphic_escape(r_[p + 1]);
        return p + 2;
      case Order::SBA_SetBufferAddress:
        return set_buffer_address(p);
      case Order::SF_StartField:
        return start_field_order(p);
      case Order::SFE_StartFieldExtended:
        return start_field_extended(p);
      case Order::MF_ModifyField:
        return modify_field(p);
      case Order::SA_SetAttribute:
        if (p + 2 >= r_.size()) return r_.size();
        apply_set_attribute(r_[p + 1], r_[p + 2]);
        after_order_ = true;
        return p + 3;
      case Order::IC_InsertCursor:
        ps_.cursor = ps_.buffer_address;
        s_.ui().redraw_cursor();
        after_order_ = true;
        return p + 1;
      case Order::PT_ProgramTab:
        program_tab();
        return p + 1;
      case Order::EUA_EraseUnprotectedToAddress: {
        const auto stop = operand_address(p);
        if (!stop) return std::nullopt;
        screen::find_field_attribute(ps_, ps_.buffer_address);
        do {
          screen::erase_unprotected_step(ps_);
        } while (ps_.buffer_address != *stop);
        after_order_ = true;
        return p + 3;
      }
      case Order::RA_RepeatToAddress:
        return repeat_to_address(p);
    }
    return p + 1;
  }

  std::optional<std::size_t> set_buffer_address(std::size_t p) {
    const auto a = operand_address(p);
    if (!a) return std::nullopt;
    ps_.buffer_address = *a;
    after_order_ = true;
    return p + 3;
  }

  std::size_t start_field_order(std::size_t p) {
    if (p + 1 >= r_.size()) return r_.size();
    start_field(r_[p + 1]);
    return p + 2;
  }

  // The address operand of SBA, EUA or RA. A record cut short inside it ends quietly; an address
  // outside the screen is reported and ends the record.
  std::optional<int> operand_address(std::size_t p) {
    if (p + 2 >= r_.size()) {
      truncated_ = true;
      return std::nullopt;
    }
    const std::uint8_t hi = r_[p + 1];
    const std::uint8_t lo = r_[p + 2];
    const int a = screen::decode_address(hi, lo);
    if (a >= ps_.size()) {
      report_invalid_address(r_[p], hi, lo, a);
      return std::nullopt;
    }
    return a;
  }

  void report_invalid_address(std::uint8_t order, std::uint8_t hi, std::uint8_t lo, int a) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "Invalid buffer address received, code = %02X %02X %02X.\n"
                  "Application attempted to address location %d on the screen,\n"
                  "but there are only %d positions on the current screen.",
                  order, hi, lo, a, ps_.size());
    s_.ui().message_box(text, "Invalid buffer address", platform::MessageIcon::Exclamation,
                        platform::MessageButtons::Ok);
  }

  std::size_t at() const { return static_cast<std::size_t>(ps_.buffer_address); }
  void advance() { ps_.buffer_address = ps_.geometry.next(ps_.buffer_address); }

  // Data positions are written a plane at a time over a run of positions: per position and plane
  // the work is one store. A chunk of the run reaches at most the end of the screen and the next
  // one starts at position 0, so a run longer than the screen leaves what writing character by
  // character would. write_chunk(a, done, n) fills the character and host byte planes of
  // positions a .. a+n-1, done being how many positions of the run came before them.
  template <typename WriteChunk>
  void write_data_positions(std::size_t count, std::uint8_t charset, WriteChunk write_chunk) {
    auto& pl = ps_.planes;
    const int size = ps_.size();
    std::size_t done = 0;
    while (done < count) {
      const int a = ps_.buffer_address;
      // An address beyond the screen is written once, and the next position is 0 (as stepping
      // does).
      const auto room = static_cast<std::size_t>(std::max(1, size - a));
      const std::size_t n = std::min(count - done, room);
      const auto i = static_cast<std::ptrdiff_t>(a);
      const auto m = static_cast<std::ptrdiff_t>(n);
      std::fill_n(pl.field_attribute.begin() + i, m, std::uint8_t{0});
      std::fill_n(pl.colour.begin() + i, m, ps_.registers.colour);
      std::fill_n(pl.highlight.begin() + i, m, ps_.registers.highlight);
      std::fill_n(pl.charset.begin() + i, m, charset);
      std::fill_n(ps_.changed.begin() + i, m, std::uint8_t{1});
      write_chunk(static_cast<std::size_t>(a), done, n);
      const int next = a + static_cast<int>(n);
      ps_.buffer_address = next >= size ? 0 : next;
      done += n;
    }
  }

  // The data characters from r_[p] on, up to the next order or the end of the record: translated,
  // unless the character set register says Graphic Escape. Returns where they end.
  //
  // Every byte of a screen passes through here, so the search for the next order, the host byte,
  // the translation and the other planes are done in one pass, sixteen or eight positions at a
  // time while none of their bytes can be an order (every order code is below 0x40 and text
  // rarely is). A stretch reaches at most the end of the screen and the next one starts at
  // position 0, so that data longer than the screen leaves what writing character by character
  // would.
  std::size_t write_characters(std::size_t p) {
    const bool as_received =
        ps_.registers.charset == screen::kGraphicEscapeSet || s_.modes.no_translation;
    const std::uint8_t* to_pc = as_received ? kAsReceived.data() : s_.code_page.host_to_pc.data();
    const int size = ps_.size();
    const std::size_t end = r_.size();
    while (p < end) {
      const int a = ps_.buffer_address;
      // An address beyond the screen is written once, and the next position is 0 (as stepping
      // does).
      const auto room = static_cast<std::size_t>(std::max(1, size - a));
      const std::size_t limit = std::min(end - p, room);
      const std::size_t n =
          write_stretch(ps_, r_.data() + p, limit, static_cast<std::size_t>(a), to_pc);
      p += n;
      const int next = a + static_cast<int>(n);
      ps_.buffer_address = next >= size ? 0 : next;
      if (n < limit) break;  // an order
    }
    after_order_ = false;
    return p;
  }

  // One character count times: a data character, or (graphic) a Graphic Escape character.
  void repeat_character(std::uint8_t c, bool graphic, std::size_t count) {
    const bool as_received = graphic || ps_.registers.charset == screen::kGraphicEscapeSet;
    const std::uint8_t shown = as_received ? c : s_.host_to_pc(c);
    auto& pl = ps_.planes;
    write_data_positions(
        count, graphic ? screen::kGraphicEscapeSet : ps_.registers.charset,
        [&](std::size_t a, std::size_t, std::size_t n) {
          const auto i = static_cast<std::ptrdiff_t>(a);
          const auto m = static_cast<std::ptrdiff_t>(n);
          std::fill_n(pl.host_byte.begin() + i, m, c);
          std::fill_n(pl.character.begin() + i, m, shown);
        });
    after_order_ = graphic;  // a Graphic Escape is an order, a data character is not
  }

  void write_graphic_escape(std::uint8_t c) { repeat_character(c, true, 1); }

  void start_field(std::uint8_t a) {
    const std::size_t i = at();
    auto& pl = ps_.planes;
    pl.character[i] = ' ';
    pl.field_attribute[i] = a | attr::kPresent;
    pl.colour[i] = s_.field_colour(a);
    pl.highlight[i] = 0;
    pl.charset[i] = 0;
    ps_.changed[i] = 1;
    advance();
    after_order_ = true;
  }

  // The pairs of SFE or MF: a count, then that many type/value pairs. A count larger than what
  // the record holds applies the pairs that are there.
  std::size_t apply_pairs(std::size_t p, bool extended_start) {
    if (p + 1 >= r_.size()) return r_.size();
    const std::size_t count = r_[p + 1];
    std::size_t q = p + 2;
    for (std::size_t n = 0; n < count; ++n, q += 2) {
      if (q + 1 >= r_.size()) return r_.size();
      apply_position_pair(r_[q], r_[q + 1], extended_start);
    }
    return q;
  }

  std::size_t start_field_extended(std::size_t p) {
    const std::size_t i = at();
    auto& pl = ps_.planes;
    pl.character[i] = ' ';
    pl.field_attribute[i] = attr::kPresent;
    pl.colour[i] = 0;
    pl.highlight[i] = 0;
    pl.charset[i] = 0;
    ps_.last_extended.colour = 0;
    ps_.last_extended.highlight = 0;
    const std::size_t next = apply_pairs(p, true);
    pl.character[i] = ' ';
    ps_.changed[i] = 1;
    advance();
    after_order_ = true;
    return next;
  }

  std::size_t modify_field(std::size_t p) {
    const std::size_t i = at();
    const std::size_t next = apply_pairs(p, false);
    auto& pl = ps_.planes;
    pl.colour[i] = s_.field_colour(pl.field_attribute[i]);
    pl.character[i] = ' ';
    ps_.changed[i] = 1;
    advance();
    after_order_ = true;
    return next;
  }

  void apply_position_pair(std::uint8_t type, std::uint8_t v, bool extended_start) {
    const std::size_t i = at();
    auto& pl = ps_.planes;
    switch (static_cast<AttributeType>(type)) {
      case AttributeType::AllReset:
        ps_.registers = {};
        break;
      case AttributeType::Highlighting:
        pl.highlight[i] = v & 7;
        ps_.last_extended.highlight = v & 7;
        break;
      case AttributeType::ForegroundColour:
        if (v == 0) {
          ps_.registers.colour = 0;
        } else {
          pl.colour[i] = s_.colour_item(v & 0x0F);
          ps_.last_extended.colour = pl.colour[i];
        }
        break;
      case AttributeType::CharacterSet:
        pl.charset[i] = v;
        ps_.last_extended.charset = v;
        break;
      case AttributeType::FieldAttribute:
        pl.field_attribute[i] = v | attr::kPresent;
        if (extended_start && pl.colour[i] == 0) {
          pl.colour[i] = (v & 0x80) != 0 ? s_.field_colour(v) : 0;
        }
        break;
      default:
        break;  // outlining, background colour, transparency and the rest: not shown
    }
  }

  void apply_set_attribute(std::uint8_t type, std::uint8_t v) {
    switch (static_cast<AttributeType>(type)) {
      case AttributeType::AllReset:
        ps_.registers = {};
        break;
      case AttributeType::Highlighting:
        ps_.registers.highlight = v & 7;
        break;
      case AttributeType::ForegroundColour:
        ps_.registers.colour = v == 0 ? 0 : s_.colour_item(v & 0x0F);
        break;
      case AttributeType::CharacterSet:
        ps_.registers.charset = v;
        break;
      case AttributeType::FieldAttribute:
        ps_.planes.field_attribute[at()] = v | attr::kPresent;
        break;
      default:
        break;
    }
  }

  void clear_data_positions(int from, int to) {
    auto& pl = ps_.planes;
    const auto i = static_cast<std::ptrdiff_t>(from);
    const auto n = static_cast<std::ptrdiff_t>(to - from);
    for (screen::Plane* p : {&pl.character, &pl.colour, &pl.highlight, &pl.charset}) {
      std::fill_n(p->begin() + i, n, std::uint8_t{0});
    }
    std::fill_n(ps_.changed.begin() + i, n, std::uint8_t{1});
  }

  bool is_unprotected_attribute(int a) const {
    const std::uint8_t v = ps_.attribute_at(a);
    return v != 0 && !attr::is_protected(v);
  }

  void program_tab() {
    const int size = ps_.size();
    int b = ps_.buffer_address;
    if (is_unprotected_attribute(b)) {
      ps_.buffer_address = ps_.geometry.next(b);
      after_order_ = true;
      return;
    }
    int start;  // where the forward search for an unprotected attribute begins
    if (!ps_.is_attribute(b)) {
      if (!after_order_) {
        // Following data, the tab nulls the rest of the field first.
        int end = b;
        while (end < size && !ps_.is_attribute(end)) ++end;
        clear_data_positions(b, end);
        b = end;
        if (b >= size) {
          ps_.buffer_address = 0;
          after_order_ = true;
          return;
        }
      }
      start = b;
    } else {
      start = b + 1;  // a protected attribute
    }
    ps_.buffer_address = 0;
    for (int a = start; a < size; ++a) {
      if (is_unprotected_attribute(a)) {
        ps_.buffer_address = ps_.geometry.next(a);
        break;
      }
    }
    after_order_ = true;
  }

  std::optional<std::size_t> repeat_to_address(std::size_t p) {
    const auto stop = operand_address(p);
    if (!stop) return std::nullopt;
    std::size_t q = p + 3;
    if (q >= r_.size()) return r_.size();
    const std::uint8_t c = r_[q];
    // An address order as the character to repeat means a damaged record.
    if (c == static_cast<std::uint8_t>(Order::SBA_SetBufferAddress)) return std::nullopt;
    const bool graphic = c == static_cast<std::uint8_t>(Order::GE_GraphicEscape);
    if (graphic && q + 1 >= r_.size()) return r_.size();
    const std::uint8_t ch = graphic ? r_[q + 1] : c;
    // Other order codes are repeated as plain characters: hosts do not send them here, and
    // interpreting an order thousands of times would only multiply the damage.
    // At least once, then up to the stop address: all the way round when it is where the
    // repeat starts.
    const int size = ps_.size();
    const int start = ps_.buffer_address;
    const int count = start < size ? (*stop - start + size - 1) % size + 1 : 1 + *stop;
    repeat_character(ch, graphic, static_cast<std::size_t>(count));
    after_order_ = true;
    return q + (graphic ? 2 : 1);
  }

  Screen& s_;
  PresentationSpace& ps_;
  Bytes r_;
  bool after_order_ = true;
  bool truncated_ = false;
};

}  // namespace

RecordDispatcher::RecordDispatcher(Screen& screen, platform::Clock& clock,
                                   Collaborators collaborators)
    : screen_(screen), clock_(clock), collab_(collaborators) {}

WriteResult RecordDispatcher::receive_record(Bytes record) {
  if (record.empty()) return WriteResult::Ok;
  PresentationSpace& ps = screen_.ps;

  if (screen_.modes.sscp_lu) {
    write_sscp_lu_data(record);
    ps.recount_fields();
    return WriteResult::Ok;
  }
  if (screen_.modes.tn3270e && screen_.modes.last_data_type != kTn3270eData) {
    return WriteResult::Ok;
  }
  const std::optional<Command> command = command_from_byte(record[0]);
  if (command == Command::WriteStructuredField) {
    collab_.structured_fields->process_structured_fields(record);
    ps.recount_fields();
    return WriteResult::Ok;
  }
  if (is_cut_end_frame(record)) {
    screen_.set_status(screen::Status::TrReady);
    collab_.cut_transfer->receive_end_frame(record);
    return WriteResult::Ok;
  }
  if (screen::is_transfer(screen_.status()) &&
      collab_.cut_transfer->accept_transfer_record(record)) {
    return WriteResult::Ok;
  }

  ps.buffer_address = ps.cursor;
  ps.registers = {};
  ps.last_extended = {};
  WriteResult result = WriteResult::Ok;
  bool post_write_done = false;
  if (command) {
    process_command(*command, record);
    switch (*command) {
      case Command::Write:
      case Command::EraseWrite:
      case Command::EraseWriteAlternate:
        result = OrderInterpreter(screen_, record).run(2);
        break;
      case Command::EraseAllUnprotected:
        post_write_done = true;
        break;
      default:
        break;
    }
  }
  if (!post_write_done) post_write_step();

  if (options.show_window_on_update && !screen_.ui().has_focus()) {
    screen_.ui().show_window_in_front();
  }
  screen_.repaint_changed(screen::Screen::ChangeSource::Host);
  return result;
}

void RecordDispatcher::take_wcc(Command command, Bytes record) {
  const bool erase_first = command != Command::Write;
  const std::uint8_t w = record.size() > 1 ? record[1] : 0;
  if ((w & wcc::kKeyboardRestore) != 0) screen_.aid = screen::kNoAid;
  if (erase_first) {
    screen_.erase_and_set_mode(command == Command::EraseWriteAlternate
                                   ? screen::ScreenMode::Alternate
                                   : screen::ScreenMode::Default);
    collab_.host_actions->check_session_manager_screen(record);
  }
  screen_.wcc = w;
  // After an erase there is no attribute whose tag could be reset.
  if (!erase_first && !screen::is_transfer(screen_.status()) && (w & wcc::kResetModified) != 0) {
    screen::reset_all_modified_tags(screen_.ps);
  }
  if (erase_first) collab_.host_actions->finish_pending_host_file();
}

void RecordDispatcher::process_command(Command command, Bytes record) {
  PresentationSpace& ps = screen_.ps;
  switch (command) {
    case Command::Write:
      if (options.cmd_chaining && record.size() == 5 && record[1] == 0x40 && record[2] == 0x11) {
        const int a = screen::decode_address(record[3], record[4]);
        if (a < ps.size()) read_buffer_start_ = a;
      }
      take_wcc(command, record);
      break;
    case Command::EraseWrite:
    case Command::EraseWriteAlternate:
      take_wcc(command, record);
      break;
    case Command::ReadBuffer:
      screen_.wcc = 0;
      collab_.replies->send_read_buffer();
      break;
    case Command::ReadModified:
      if (aid::wants_short_read(screen_.aid)) {
        collab_.replies->send_short_read();
        screen_.wcc = 0;
      } else {
        collab_.replies->send_read_modified();
        screen::reset_all_modified_tags(ps);
      }
      break;
    case Command::ReadModifiedAll:
      collab_.replies->send_read_modified();
      screen::reset_all_modified_tags(ps);
      break;
    case Command::EraseAllUnprotected:
      screen::erase_all_unprotected(screen_);
      screen_.aid = screen::kNoAid;
      screen_.wcc = wcc::kKeyboardRestore;
      // The cursor goes to the first input field before the keyboard is restored, so that keys
      // typed ahead land where the user will see them.
      ps.cursor = screen::next_unprotected_field(ps, 0);
      screen_.ui().redraw_cursor();
      post_write_step();
      break;
    case Command::WriteStructuredField:
      break;  // routed before commands are processed
  }
}

void RecordDispatcher::write_sscp_lu_data(Bytes record) {
  PresentationSpace& ps = screen_.ps;
  screen_.ui().redraw_cursor();
  for (const std::uint8_t c : record) {
    const screen::Geometry& g = ps.geometry;
    switch (c) {
      case 0x0C:
        screen_.erase_and_set_mode(ps.mode, screen::Screen::Keep::Nothing);
        break;
      case 0x0D:
        ps.cursor = g.to_row_column(ps.cursor).row * g.columns;
        break;
      case 0x15: {
        const int next_row = g.to_row_column(ps.cursor).row + 1;
        ps.cursor = next_row >= g.rows ? 0 : next_row * g.columns;
        break;
      }
      default: {
        const auto i = static_cast<std::size_t>(ps.cursor);
        ps.planes.character[i] = screen_.host_to_pc(c);
        ps.planes.field_attribute[i] = 0;
        ps.planes.colour[i] = 0;
        ps.planes.highlight[i] = 0;
        ps.planes.charset[i] = 0;
        ps.changed[i] = 1;
        ps.cursor = g.next(ps.cursor);
      }
    }
  }
  screen_.ui().redraw_cursor();
  screen_.repaint_changed(screen::Screen::ChangeSource::Host);
}

void RecordDispatcher::post_write_step() {
  PresentationSpace& ps = screen_.ps;
  ++screen_.generation;
  ps.recount_fields();
  if (screen::is_transfer(screen_.status())) return;

  if (collab_.transfer_dialogs->transfer_ended_flag() == 2) {
    collab_.transfer_dialogs->clear_transfer_ended_flag();
    if (!collab_.transfer_dialogs->transfer_error_recorded()) {
      collab_.transfer_dialogs->close_transfer_dialog();
    }
  }
  if ((screen_.wcc & wcc::kSoundAlarm) != 0 && options.alarm) {
    screen_.ui().play_sound(options.alarm_sound);
  }
  if ((screen_.wcc & wcc::kKeyboardRestore) == 0) return;

  screen_.set_status(screen::Status::Unlocked);
  ++keyboard_restore_count_;
  if (collab_.keyboard->screen_capture_on()) {
    // AppendScreenToDisk, run at once rather than queued behind typed-ahead keys.
    collab_.keyboard->dispatch_key(
        keyboard::KeyWord::make(keyboard::Oper::AppendScreenToDisk, true));
  }
  collab_.macro->keyboard_restored();

  if (response.send_time_recorded &&
      (response.aid_sent || options.always_update_transaction_time)) {
    response.last_ms = clock_.now_ms() - response.send_time_ms;
    if (options.update_notification &&
        response.last_ms >= static_cast<std::uint32_t>(std::max(0, options.update_after_seconds)) *
                                 1000u) {
      screen_.ui().play_sound(options.update_sound);
    }
  }

  ps.take_undo_snapshot();
  if (options.convert_nulls_to_blanks) {
    const auto n = static_cast<std::ptrdiff_t>(ps.size());
    std::replace(ps.planes.character.begin(), ps.planes.character.begin() + n, std::uint8_t{0},
                 std::uint8_t{' '});
  }

  if (collab_.keyboard->find_on_every_screen()) {
    // FindRepeat, forced, at once.
    collab_.keyboard->dispatch_key(keyboard::KeyWord::make(keyboard::Edit::FindRepeat, true));
  }
  while (const auto key = collab_.keyboard->take_type_ahead()) {
    collab_.keyboard->dispatch_key(*key);
    if (key->is_action()) break;
  }
  screen_.ui().redraw_status();
  response.aid_sent = false;
}

}  // namespace pelko::datastream
