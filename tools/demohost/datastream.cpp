/*
 * Builds outbound 3270 records and takes inbound ones apart, keeping no state about a terminal.
 * ScreenBuilder appends to one buffer in call order, so command() comes first, then orders and
 * text, and take() hands the bytes over at the end. Its rows and columns drive all address
 * arithmetic. Inbound, parse_inbound() files text under buffer addresses; input() returned that
 * same number when the field was drawn, so field_at() can match the two. parse_query_replies()
 * gathers what the terminal can do.
 */
#include "datastream.h"

#include "intl/code_page.h"
#include "screen/address_codec.h"

namespace demohost {

namespace {
const pelko::intl::ScreenCodePage& page() { return pelko::intl::builtin_us_screen_code_page(); }
}  // namespace

// PF keys lie in four separate runs of codes, each with its own base: 0x7B gives 0x7B - 0x7A + 10
// = 11, and 0x4C gives 24.
int pf_number(std::uint8_t aid) {
  if (aid >= 0xF1 && aid <= 0xF9) return aid - 0xF0;
  if (aid >= 0x7A && aid <= 0x7C) return aid - 0x7A + 10;
  if (aid >= 0xC1 && aid <= 0xC9) return aid - 0xC1 + 13;
  if (aid >= 0x4A && aid <= 0x4C) return aid - 0x4A + 22;
  return 0;
}

std::uint8_t to_ebcdic(char c) {
  const auto u = static_cast<std::uint8_t>(c);
  // Zero is passed through before the lookup, because a zero found in the table means that the
  // character has no host code.
  if (u == 0) return 0;
  const std::uint8_t h = page().pc_to_host[u];
  return h == 0 ? 0x6F : h;  // '?' for what 037 cannot show
}

// Bytes without a PC character, the null among them, become blanks.
char from_ebcdic(std::uint8_t b) {
  const std::uint8_t p = page().host_to_pc[b];
  return p == 0 ? ' ' : static_cast<char>(p);
}

Bytes ebcdic(std::string_view text) {
  Bytes out;
  out.reserve(text.size());
  for (char c : text) out.push_back(to_ebcdic(c));
  return out;
}

// Nulls stay nulls here instead of turning into blanks, and each byte gives one character, so
// offsets in the string match offsets in the data. A range past the end is cut short.
std::string ascii(const Bytes& data, std::size_t from, std::size_t to) {
  std::string s;
  for (std::size_t i = from; i < to && i < data.size(); ++i) {
    s += data[i] == 0 ? '\0' : from_ebcdic(data[i]);
  }
  return s;
}

std::uint8_t attribute_byte(std::uint8_t bits) {
  // The mask keeps the index within the 64 codes.
  return pelko::screen::kAddressCodes[bits & 0x3F];
}

ScreenBuilder& ScreenBuilder::command(std::uint8_t cmd, std::uint8_t wcc) {
  out_.push_back(cmd);
  out_.push_back(wcc);
  return *this;
}

// The screen size goes to the encoder, so the builder must be made with the size the terminal is
// really using.
void ScreenBuilder::put_address(int address) {
  const auto e = pelko::screen::encode_address(address, size());
  out_.push_back(e.high);
  out_.push_back(e.low);
}

ScreenBuilder& ScreenBuilder::sba(int row, int column) { return sba_address(address(row, column)); }

ScreenBuilder& ScreenBuilder::sba_address(int a) {
  out_.push_back(ds::SBA);
  // The double remainder also wraps negative addresses: on a 24 by 80 screen, -1 becomes (-1 +
  // 1920) % 1920 = 1919, the last position.
  put_address(((a % size()) + size()) % size());
  return *this;
}

ScreenBuilder& ScreenBuilder::sf(std::uint8_t bits) {
  out_.push_back(ds::SF);
  out_.push_back(attribute_byte(bits));
  return *this;
}

ScreenBuilder& ScreenBuilder::sfe(std::uint8_t bits, std::uint8_t color, std::uint8_t highlight) {
  out_.push_back(ds::SFE);
  // Counts the type and value pairs that follow, not bytes: the field attribute alone gives 1,
  // with a colour 2, with both 3. It must agree with the pushes below, or the terminal would take
  // the wrong bytes as pairs.
  const std::uint8_t count = static_cast<std::uint8_t>(1 + (color != 0) + (highlight != 0));
  out_.push_back(count);
  out_.push_back(ds::XA_3270);
  out_.push_back(attribute_byte(bits));
  if (color != 0) {
    out_.push_back(ds::XA_FOREGROUND);
    out_.push_back(color);
  }
  if (highlight != 0) {
    out_.push_back(ds::XA_HIGHLIGHT);
    out_.push_back(highlight);
  }
  return *this;
}

ScreenBuilder& ScreenBuilder::sa(std::uint8_t type, std::uint8_t value) {
  out_.insert(out_.end(), {ds::SA, type, value});
  return *this;
}

ScreenBuilder& ScreenBuilder::text(std::string_view s) {
  for (char c : s) out_.push_back(to_ebcdic(c));
  return *this;
}

// The graphic byte is sent as given, without translation through the code page.
ScreenBuilder& ScreenBuilder::ge(std::uint8_t graphic) {
  out_.push_back(ds::GE);
  out_.push_back(graphic);
  return *this;
}

ScreenBuilder& ScreenBuilder::ic() {
  out_.push_back(ds::IC);
  return *this;
}

ScreenBuilder& ScreenBuilder::pt() {
  out_.push_back(ds::PT);
  return *this;
}

// Repeats ch, already a host code, from the current position up to but not including to_address.
// An address equal to size() wraps to 0, which fills through the end of the screen.
ScreenBuilder& ScreenBuilder::ra(int to_address, std::uint8_t ch, bool graphic_escape) {
  out_.push_back(ds::RA);
  put_address(to_address % size());
  if (graphic_escape) out_.push_back(ds::GE);
  out_.push_back(ch);
  return *this;
}

ScreenBuilder& ScreenBuilder::eua(int to_address) {
  out_.push_back(ds::EUA);
  put_address(to_address % size());
  return *this;
}

ScreenBuilder& ScreenBuilder::raw(std::uint8_t b) {
  out_.push_back(b);
  return *this;
}

// Draws an input field and closes it. On 80 columns, row 5, column 10 and width 8 put the
// attribute at 410, the data at 411 to 418 and the stopper at 419, so a field takes width + 2
// positions.
int ScreenBuilder::input(int row, int column, int width, std::uint8_t bits,
                         std::string_view initial) {
  sba(row, column).sf(bits);
  const int first = (address(row, column) + 1) % size();
  // Cut to the width, so that a long initial value cannot run over the stopper's place.
  text(initial.substr(0, static_cast<std::size_t>(width)));
  // Addressed explicitly, because the initial text may be shorter than the field and leave the
  // position before its end.
  sba_address(first + width).sf(ds::FA_PROTECT);
  return first;
}

// The pointer refers into fields, so it holds only while this Inbound lives and its fields are
// unchanged. Null means that the terminal did not send the field.
const InField* Inbound::field_at(int a) const {
  for (const auto& f : fields) {
    if (f.address == a) return &f;
  }
  return nullptr;
}

// Expects the AID, two cursor bytes, then data in which each SBA opens a new field. Any truncated
// order or address off the screen rejects the whole record, rather than returning part of it.
std::optional<Inbound> parse_inbound(const Bytes& r, int screen_size) {
  if (r.empty()) return std::nullopt;
  Inbound in;
  in.aid = r[0];
  if (r.size() == 1) return in;  // short reads: Clear, PA keys
  if (r.size() < 3) return std::nullopt;
  in.cursor = pelko::screen::decode_address(r[1], r[2]);
  if (in.cursor >= screen_size) return std::nullopt;
  std::size_t i = 3;
  InField* current = nullptr;
  while (i < r.size()) {
    const std::uint8_t b = r[i];
    if (b == ds::SBA) {
      if (i + 2 >= r.size()) return std::nullopt;
      const int a = pelko::screen::decode_address(r[i + 1], r[i + 2]);
      if (a >= screen_size) return std::nullopt;
      in.fields.push_back({a, {}});
      // Taken anew after each push_back, since growth of the vector may move the earlier fields.
      current = &in.fields.back();
      i += 3;
      continue;
    }
    char c;
    if (b == ds::GE) {
      if (i + 1 >= r.size()) return std::nullopt;
      c = from_ebcdic(r[i + 1]);
      i += 2;
    } else {
      c = from_ebcdic(b);
      i += 1;
    }
    // Text that arrives before any SBA belongs to no field and is collected apart.
    if (current != nullptr) {
      current->text += c;
    } else {
      in.unformatted += c;
    }
  }
  return in;
}

// Walks the structured fields after the 0x88 byte: a two-byte length that includes itself, 0x81,
// the query code, then data. Values the terminal does not report keep what caps held before.
bool parse_query_replies(const Bytes& r, Capabilities& caps) {
  if (r.empty() || r[0] != 0x88) return false;
  std::size_t i = 1;
  bool any = false;
  while (i + 4 <= r.size()) {
    const std::size_t len = static_cast<std::size_t>(r[i] << 8 | r[i + 1]);
    // A length under 4 could not cover the header, and 0 would keep the loop in place for ever.
    // Parsing stops there, with the replies read so far kept.
    if (len < 4 || i + len > r.size()) break;
    if (r[i + 2] != 0x81) {  // not a query reply: a transfer reply or something else
      i += len;
      continue;
    }
    const std::uint8_t code = r[i + 3];
    const std::uint8_t* q = &r[i];
    caps.codes.push_back(code);
    any = true;
    switch (code) {
      case 0x81:  // usable area: width at 6..7, height at 8..9
        if (len >= 10) {
          const int w = q[6] << 8 | q[7];
          const int h = q[8] << 8 | q[9];
          // Each side is limited before the product is formed: two 16-bit values could overflow an
          // int when multiplied. An implausible size leaves the earlier one standing.
          if (w >= 80 && h >= 24 && w <= 16384 && h <= 16384 && w * h <= 16384) {
            caps.columns = w;
            caps.rows = h;
          }
        }
        break;
      case 0x86:
        caps.color = true;
        break;
      case 0x87:
        caps.highlight = true;
        break;
      case 0x95:  // DDM: inbound limit at 6..7, outbound at 8..9
        caps.dft = true;
        if (len >= 10) {
          caps.ddm_inbound = q[6] << 8 | q[7];
          caps.ddm_outbound = q[8] << 8 | q[9];
        }
        break;
      case 0xA6:  // implicit partition: default size at 10..13
        if (len >= 17) {
          const int dw = q[10] << 8 | q[11];
          const int dh = q[12] << 8 | q[13];
          if (dw >= 80 && dh >= 24 && dw <= 16384 && dh <= 16384 && dw * dh <= 16384) {
            caps.default_columns = dw;
            caps.default_rows = dh;
          }
        }
        break;
      default:
        break;
    }
    i += len;
  }
  // A bare 0x88 counts as an answer from a terminal with nothing to report. A record holding only
  // other structured fields does not, though it still returns true.
  caps.replied = any || r.size() == 1;
  return true;
}

std::string to_hex(const Bytes& data) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(data.size() * 3);
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (i) s += ' ';
    s += kDigits[data[i] >> 4];
    s += kDigits[data[i] & 15];
  }
  return s;
}

// Pairs may touch or be spaced, so "0AFF" and "0A FF" are equal, but a blank inside a pair is
// refused. Empty text gives an empty record, not nullopt.
std::optional<Bytes> from_hex(std::string_view text) {
  Bytes out;
  // Holds the high digit of a pair until its partner arrives, with -1 for none: "A3" stores 10,
  // then pushes 10 << 4 | 3 = 0xA3.
  int pending = -1;
  for (char c : text) {
    int v;
    if (c >= '0' && c <= '9') {
      v = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      v = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      v = c - 'A' + 10;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      if (pending >= 0) return std::nullopt;  // a lone digit
      continue;
    } else {
      return std::nullopt;
    }
    if (pending < 0) {
      pending = v;
    } else {
      out.push_back(static_cast<std::uint8_t>(pending << 4 | v));
      pending = -1;
    }
  }
  if (pending >= 0) return std::nullopt;
  return out;
}

}  // namespace demohost
