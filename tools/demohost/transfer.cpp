#include "transfer.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "datastream.h"
#include "intl/country_tables.h"

namespace demohost {

namespace {

// Changes only a to z, by plain arithmetic ('a' is 97, 'A' is 65), so the locale plays no part and
// other bytes stay as they are.
std::string upper(std::string s) {
  for (auto& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

// Splits at blanks and parentheses, with one exception: a parenthesis directly after a word stays
// part of it. "A.B RECFM(V)" gives two words, while "A B (ASCII CRLF)" gives A, B, "(", ASCII and
// CRLF, the closing parenthesis being dropped.
std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  std::string w;
  bool operand = false;  // inside the parentheses of a TSO option such as RECFM(V)
  for (char c : s) {
    if (c == '(' && !w.empty()) {
      operand = true;
      w += c;
    } else if (operand) {
      // Blanks inside the operand are kept too, so SPACE(5 5) stays one word. An operand that is
      // never closed runs to the end of the command.
      w += c;
      if (c == ')') operand = false;
    } else if (c == ' ' || c == '(' || c == ')') {
      if (!w.empty()) out.push_back(w);
      w.clear();
      // The opening parenthesis becomes a word of its own because parse_indfile uses it to find
      // the end of a CMS name.
      if (c == '(') out.emplace_back("(");
    } else {
      w += c;
    }
  }
  if (!w.empty()) out.push_back(w);
  return out;
}

// High byte first; anything above 16 bits is cut off, so callers must keep v at 65535 or less.
void put16(Bytes& b, std::size_t v) {
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
}


// A Write Structured Field record holding the given fields.
Bytes wsf(std::initializer_list<Bytes> fields) {
  Bytes r{ds::CMD_WSF};
  for (const auto& f : fields) r.insert(r.end(), f.begin(), f.end());
  return r;
}

// A structured field: length (counting itself), 0xD0, then the body.
Bytes ddm(std::initializer_list<std::uint8_t> body, const Bytes& tail = {}) {
  Bytes f;
  // The 3 stands for the two length bytes and the 0xD0. dft_close has a body of two bytes, so its
  // field is 00 05 D0 41 12.
  put16(f, 3 + body.size() + tail.size());
  f.push_back(0xD0);
  f.insert(f.end(), body);
  f.insert(f.end(), tail.begin(), tail.end());
  return f;
}

}  // namespace

// Works in three steps that share the index i: collect name words, decide which name form they
// are, then read everything from i on as options. Checking for three words first makes w[1] and
// w[2] safe to index.
std::variant<TransferRequest, std::string> parse_indfile(const std::string& command) {
  const auto w = words(command);
  if (w.empty() || upper(w[0]) != "IND$FILE") return std::string("IND$FILE command expected");
  if (w.size() < 3) return std::string("IND$FILE: GET or PUT and a data set name are required");
  TransferRequest r;
  const std::string verb = upper(w[1]);
  if (verb == "GET") {
    r.get = true;
  } else if (verb != "PUT") {
    return "IND$FILE: unknown direction " + w[1] + " (GET or PUT)";
  }
  // CMS form: three name parts, then options after a parenthesis.
  std::size_t i = 2;
  std::vector<std::string> name;
  while (i < w.size() && w[i] != "(") {
    const std::string u = upper(w[i]);
    // Without a parenthesis only these four words end the name; any other option is collected as a
    // name part at first and handed back below if the name is qualified.
    if (u == "ASCII" || u == "CRLF" || u == "APPEND" || u == "BINARY") break;
    name.push_back(w[i]);
    ++i;
  }
  // A qualified name is the TSO form: one word, and whatever follows it must be an option.
  if (name.size() > 1 && name[0].find('.') != std::string::npos) {
    // Steps i back so the extra words are read again as options. For "IND$FILE GET A.B RECFM(V)
    // ASCII" the loop stops at i = 4 with two name parts; i becomes 3 and RECFM(V) is the first
    // option.
    i -= name.size() - 1;
    name.resize(1);
  }
  std::string dsn;
  if (name.size() == 1) {
    dsn = name[0];
  } else if (name.size() == 3 || name.size() == 2) {
    // fn ft [fm]: the file mode names a minidisk, which this host does not have.
    dsn = name[0] + "." + name[1];
  } else {
    return std::string("IND$FILE: a data set name (or fn ft fm) is required");
  }
  r.dataset = DataSets::normalise(dsn);
  // An empty result from normalise means the name was rejected; the message quotes the name as it
  // was put together here, before normalising.
  if (r.dataset.empty()) return "IND$FILE: invalid data set name " + dsn;
  for (; i < w.size(); ++i) {
    const std::string u = upper(w[i]);
    if (u == "(") continue;
    if (u == "ASCII") {
      r.ascii = true;
    } else if (u == "CRLF") {
      r.crlf = true;
    } else if (u == "APPEND") {
      r.append = true;
    } else if (u == "BINARY" || u.rfind("RECFM", 0) == 0 || u.rfind("LRECL", 0) == 0 ||
               u.rfind("BLKSIZE", 0) == 0 || u.rfind("SPACE", 0) == 0 || u == "TRACKS" ||
               u == "CYLINDERS" || u == "AVBLOCK" || u == "NOCRLF" || u == "V" || u == "F" ||
               u == "U" || u == "RECFM" || u == "LRECL") {
      // Allocation details: the catalogue here has no track geometry to apply them to.
    } else if (!u.empty() && (std::isdigit(static_cast<unsigned char>(u[0])) != 0)) {
      // numeric operand of RECFM/LRECL given with blanks (CMS form)
    } else {
      return "IND$FILE: unknown option " + w[i];
    }
  }
  // Checked after the loop because options may come in any order.
  if (r.append && r.get) return std::string("IND$FILE: APPEND is only valid with PUT");
  return r;
}

// The text of IND$FILE's ASCII option: the host program's own table, not the screen's code
// page. Terminals invert it, so text crosses as real hosts send it.
std::uint8_t wire_text(std::uint8_t host) { return pelko::intl::kHostTransferText[host]; }

std::uint8_t host_text(std::uint8_t wire) {
  static const std::array<std::uint8_t, 256> inverse = [] {
    std::array<std::uint8_t, 256> t{};
    for (unsigned h = 0; h < 256; ++h) t[pelko::intl::kHostTransferText[h]] = static_cast<std::uint8_t>(h);
    return t;
  }();
  return inverse[wire];
}

Bytes to_wire(const Bytes& host, const TransferRequest& r) {
  if (!r.ascii) return host;
  Bytes out;
  out.reserve(host.size() + host.size() / 16);
  for (auto b : host) {
    if (b == kHostNewLine) {
      if (r.crlf) out.insert(out.end(), {0x0D, 0x0A});
      continue;
    }
    out.push_back(wire_text(b));
  }
  return out;
}

Bytes from_wire(const Bytes& wire, const TransferRequest& r) {
  if (!r.ascii) return wire;
  Bytes out;
  out.reserve(wire.size());
  for (std::size_t i = 0; i < wire.size(); ++i) {
    const auto b = wire[i];
    if (r.crlf && b == 0x0D && i + 1 < wire.size() && wire[i + 1] == 0x0A) {
      out.push_back(kHostNewLine);
      ++i;
      continue;
    }
    if (r.crlf && b == 0x1A && i + 1 == wire.size()) break;  // DOS end-of-file mark
    out.push_back(host_text(b));
  }
  // A last line without its CR LF is still a record.
  if (r.crlf && !out.empty() && out.back() != kHostNewLine) out.push_back(kHostNewLine);
  return out;
}

// ---- uploads ------------------------------------------------------------------------------

UploadSink::UploadSink(const DataSets& datasets, const TransferRequest& request)
    : datasets_(datasets), request_(request) {
  static unsigned counter = 0;
  temporary_ = datasets_.directory() + "/." + request_.dataset + ".upload-" +
               std::to_string(::getpid()) + "-" + std::to_string(++counter);
  file_ = std::fopen(temporary_.c_str(), "wbx");
  if (file_ == nullptr) {
    error_ = std::strerror(errno);
    return;
  }
  // Blocks arrive a few kilobytes at a time: one system write for many of them.
  buffer_.resize(std::size_t{1} << 20);
  std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
  if (request_.append) {
    if (const auto old = datasets_.read(request_.dataset)) {
      if (std::fwrite(old->data(), 1, old->size(), file_) != old->size()) {
        error_ = std::strerror(errno);
      }
    }
  }
}

UploadSink::~UploadSink() { discard(); }

void UploadSink::emit(std::uint8_t b) {
  out_.push_back(b);
  any_ = true;
  last_ = b;
}

std::string UploadSink::flush() {
  if (error_.empty() && file_ != nullptr && !out_.empty() &&
      std::fwrite(out_.data(), 1, out_.size(), file_) != out_.size()) {
    error_ = std::strerror(errno);
  }
  out_.clear();
  return error_;
}

std::string UploadSink::add(std::span<const std::uint8_t> wire) {
  if (!error_.empty()) return error_;
  if (!request_.ascii) {
    // Binary data goes to the file as it came.
    if (wire.empty()) return error_;
    any_ = true;
    if (file_ != nullptr && std::fwrite(wire.data(), 1, wire.size(), file_) != wire.size()) {
      error_ = std::strerror(errno);
    }
    return error_;
  }
  for (const auto b : wire) {
    if (pending_eof_) {
      emit(host_text(0x1A));
      pending_eof_ = false;
    }
    if (pending_cr_) {
      pending_cr_ = false;
      if (b == 0x0A) {
        emit(kHostNewLine);
        continue;
      }
      emit(host_text(0x0D));
    }
    if (request_.crlf && b == 0x0D) {
      pending_cr_ = true;
    } else if (request_.crlf && b == 0x1A) {
      pending_eof_ = true;
    } else {
      emit(host_text(b));
    }
  }
  return flush();
}

std::string UploadSink::commit() {
  if (pending_cr_) emit(host_text(0x0D));
  // A last line without its CR LF is still a record.
  if (request_.ascii && request_.crlf && any_ && last_ != kHostNewLine) emit(kHostNewLine);
  if (!flush().empty()) return error_;
  if (file_ == nullptr) return error_.empty() ? "no file" : error_;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!closed) {
    error_ = std::strerror(errno);
    return error_;
  }
  if (std::rename(temporary_.c_str(), datasets_.path(request_.dataset).c_str()) != 0) {
    error_ = std::strerror(errno);
    return error_;
  }
  temporary_.clear();
  return {};
}

void UploadSink::discard() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temporary_.empty()) {
    std::remove(temporary_.c_str());
    temporary_.clear();
  }
}

// ---- CUT encoding ------------------------------------------------------------------------

namespace cut {

namespace {
// The position in this string is the value, 0 to 63, so the order must not change. Checksums,
// lengths and sequence numbers all travel this way.
constexpr char kCodes[] = "abcdefghijklmnopqrstuvwxyz&-.,:+ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";

// Host byte and shift for each PC byte, as the PC's decoder expects them.
constexpr std::array<std::uint8_t, 256> kShift = {
    0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C,
    0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C,
    0x7E, 0x7D, 0x7D, 0x7D, 0x7D, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E,
    0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x5C, 0x5C, 0x5C, 0x7E,
    0x5E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E,
    0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7D, 0x7D, 0x5E, 0x7D, 0x7D,
    0x5E, 0x5E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E,
    0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C,
    0x7D, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x7D, 0x7D, 0x7D, 0x7D, 0x7D, 0x7D,
    0x7D, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x7D, 0x7D, 0x7D, 0x7D, 0x7D, 0x7D,
    0x7D, 0x7D, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x7D, 0x7D, 0x7D, 0x7D, 0x7D, 0x7D,
    0x7D, 0x7D, 0x7D, 0x7D, 0x7D, 0x7D, 0x7D, 0x7D, 0x7D, 0x7D, 0x7D, 0x7D, 0x7D, 0x7D, 0x7D, 0x7D,
    0x7D, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x7D, 0x7D, 0x7D, 0x7D, 0x7D, 0x7D,
    0x7D, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x7D, 0x7D, 0x7D, 0x7D, 0x7D, 0x7D,
    0x7D, 0x7D, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x7D, 0x7D, 0x7D, 0x7D, 0x7D, 0x7D,
    0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x5E, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C, 0x5C,
};
// Read with the same index as kShift: the two entries together encode one PC byte. None of the
// four shift codes occurs here, which lets the decoder tell a shift from data by the byte alone.
constexpr std::array<std::uint8_t, 256> kCode = {
    0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7,
    0xD8, 0xD9, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0x4C, 0x4E, 0x6B, 0x60, 0x4B, 0x61,
    0x40, 0xF1, 0xF2, 0xF3, 0xF4, 0x6C, 0x50, 0x6D, 0x4D, 0x5D, 0x4C, 0x4E, 0x6B, 0x60, 0x4B, 0x61,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x6E, 0xF0, 0xF1, 0xF2, 0x6F,
    0x40, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6,
    0xD7, 0xD8, 0xD9, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xF5, 0xF6, 0x5D, 0xF8, 0xF9,
    0x60, 0x61, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96,
    0x97, 0x98, 0x99, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0x6C, 0x50, 0x6D, 0x4D, 0x5D,
    0x81, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
    0x98, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x7A, 0x6E, 0x50, 0x6D, 0x4D, 0x5D,
    0xC1, 0xC2, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7,
    0xD8, 0xD9, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0x4C, 0x4E, 0x6B, 0x60, 0x4B, 0x61,
    0x89, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88,
    0xA8, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
    0xC9, 0xD1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9,
};

// The PC encodes with the same (shift, code) pairs, so the host decodes by inverting them.
struct Inverse {
  // Indexed by shift, then by code byte. The entries are 16 bits wide so that -1, meaning that no
  // PC byte has this pair, stays distinct from 0 to 255.
  std::array<std::array<std::int16_t, 256>, 4> table{};
  Inverse() {
    for (auto& t : table) t.fill(-1);
    for (int b = 0; b < 256; ++b) {
      table[shift_index(kShift[static_cast<std::size_t>(b)])][kCode[static_cast<std::size_t>(b)]] =
          static_cast<std::int16_t>(b);
    }
  }
  // Anything other than the first three shift codes lands in slot 3, so callers must pass a real
  // shift code.
  static std::size_t shift_index(std::uint8_t s) {
    return s == 0x5C ? 0 : s == 0x5E ? 1 : s == 0x7D ? 2 : 3;
  }
};
const Inverse& inverse() {
  // Built on first use and shared afterwards; C++ guarantees that a local static is initialised
  // only once, even with several threads.
  static const Inverse inv;
  return inv;
}
}  // namespace

std::uint8_t code_char(int value) {
  // The mask keeps the low six bits, so a counter may run past 63 and simply wraps: 64 gives the
  // same character as 0.
  return to_ebcdic(kCodes[static_cast<std::size_t>(value & 0x3F)]);
}

Bytes encode_for_pc(const Bytes& pc) {
  Bytes out;
  // Zero is not a shift code, so the first byte always writes its shift. Each download frame
  // therefore decodes without knowing the one before.
  std::uint8_t last = 0;
  for (auto b : pc) {
    if (kShift[b] != last) {
      last = kShift[b];
      out.push_back(last);
    }
    out.push_back(kCode[b]);
  }
  return out;
}

// A shift code only updates the state; other bytes are looked up under the current shift. Data
// before any shift fails. On failure out may already hold some bytes and shift may have moved, so
// the caller must discard the result.
bool decode_from_pc(const Bytes& enc, std::uint8_t& shift, Bytes& out) {
  for (auto c : enc) {
    if (c == 0x5C || c == 0x5E || c == 0x7D || c == 0x7E) {
      shift = c;
      continue;
    }
    if (shift == 0) return false;
    const auto v = inverse().table[Inverse::shift_index(shift)][c];
    if (v < 0) return false;
    out.push_back(static_cast<std::uint8_t>(v));
  }
  return true;
}

}  // namespace cut

// ---- the exchange ------------------------------------------------------------------------

Transfer::Transfer(TransferRequest request, const DataSets& datasets, Mode mode, int block)
    : request_(std::move(request)),
      datasets_(datasets),
      mode_(mode),
      block_(static_cast<std::size_t>(block < 256 ? 256 : block)) {}

Bytes Transfer::dft_open(const char* name) const {
  // Fixed open parameters, then the name of the "file" the PC side opens.
  Bytes tail{0x01, 0x06, 0x01, 0x01, 0x03, 0x03, 0x0A, 0x0A, 0x00, 0x00, 0x00, 0x00,
             0x11, 0x01, 0x01, 0x00, 0x50, 0x05, 0x52, 0x03, 0xF0, 0x03, 0x09};
  // The name goes out without a terminating zero. Both names in use are seven characters long,
  // counting the blank after "FT:MSG", so either open field is 35 bytes long.
  for (const char* p = name; *p; ++p) tail.push_back(static_cast<std::uint8_t>(*p));
  return wsf({ddm({0x00, 0x12}, tail)});
}

// Sends two structured fields in one record, the cursor field ahead of the data. The caller must
// make sure that from + n lies within data.
Bytes Transfer::dft_insert(const Bytes& data, std::size_t from, std::size_t n) const {
  Bytes set_cursor = ddm({0x47, 0x11, 0x01, 0x05, 0x00, 0x06, 0x00, 0x09, 0x05, 0x01, 0x03, 0x00});
  Bytes tail;
  // The count is five more than the data, the same rule dft_inbound undoes for uploads: 256 bytes
  // of data are announced as 0x0105.
  put16(tail, n + 5);
  tail.insert(tail.end(), data.begin() + static_cast<std::ptrdiff_t>(from),
              data.begin() + static_cast<std::ptrdiff_t>(from + n));
  Bytes insert = ddm({0x47, 0x04, 0xC0, 0x80, 0x61}, tail);
  return wsf({set_cursor, insert});
}

Bytes Transfer::dft_get() const { return wsf({ddm({0x46, 0x11, 0x01, 0x04, 0x00, 0x80})}); }

Bytes Transfer::dft_close() const { return wsf({ddm({0x41, 0x12})}); }

std::vector<Bytes> Transfer::start() {
  if (request_.get) {
    const auto data = datasets_.read(request_.dataset);
    if (!data) {
      phase_ = Phase::Done;
      error_ = message_ = "IND$FILE: data set " + request_.dataset + " not found";
      return {};
    }
    wire_ = to_wire(*data, request_);
  } else if (request_.append && !datasets_.exists(request_.dataset)) {
    phase_ = Phase::Done;
    error_ = message_ = "IND$FILE: data set " + request_.dataset + " not found for APPEND";
    return {};
  } else {
    upload_ = std::make_unique<UploadSink>(datasets_, request_);
  }
  if (mode_ == Mode::Dft) {
    phase_ = Phase::OpenData;
    return {dft_open("FT:DATA")};
  }
  phase_ = Phase::CutStart;
  return {cut_frame(0x81, {})};
}

std::vector<Bytes> Transfer::on_inbound(const Bytes& record) {
  if (phase_ == Phase::Done) return {};
  return mode_ == Mode::Dft ? dft_inbound(record) : cut_inbound(record);
}

std::vector<Bytes> Transfer::next_dft_block() {
  // Reached after the last block is acknowledged, or at once for an empty data set, which is
  // closed without any insert.
  if (sent_ >= wire_.size()) {
    phase_ = Phase::CloseData;
    return {dft_close()};
  }
  // With a block of 2048, 5000 bytes go out as 2048, 2048 and 904.
  const std::size_t n = std::min(block_, wire_.size() - sent_);
  Bytes r = dft_insert(wire_, sent_, n);
  sent_ += n;
  bytes_ += n;
  return {r};
}

bool Transfer::take_upload(std::span<const std::uint8_t> wire) {
  const std::string err = upload_ ? upload_->add(wire) : std::string("no upload");
  if (err.empty()) return true;
  if (error_.empty()) error_ = "IND$FILE: cannot write " + request_.dataset + ": " + err;
  if (upload_) upload_->discard();
  return false;
}

void Transfer::store_upload() {
  if (!error_.empty()) {
    if (upload_) upload_->discard();
    return;
  }
  const std::string err = upload_ ? upload_->commit() : std::string("no upload");
  if (!err.empty()) error_ = "IND$FILE: cannot write " + request_.dataset + ": " + err;
}

std::vector<Bytes> Transfer::finish_dft(std::string error) {
  // The first error wins, so a failure noted during the data phase is not replaced here.
  if (!error.empty() && error_.empty()) error_ = std::move(error);
  message_ = error_.empty() ? std::string(kTransferComplete) : error_;
  phase_ = Phase::OpenMsg;
  return {dft_open("FT:MSG ")};
}

std::vector<Bytes> Transfer::dft_inbound(const Bytes& r) {
  // Every answer is AID 0x88, one structured field: length, D0, type.
  if (r.size() < 6 || r[0] != 0x88 || r[3] != 0xD0) return {};
  const std::uint8_t t1 = r[4], t2 = r[5];
  switch (phase_) {
    case Phase::OpenData:
      if (t1 == 0x00 && t2 == 0x09) {
        phase_ = Phase::Data;
        return request_.get ? next_dft_block() : std::vector<Bytes>{dft_get()};
      }
      if (t1 == 0x00 && t2 == 0x08) {
        phase_ = Phase::Done;
        error_ = message_ = "IND$FILE: the terminal refused the transfer";
      }
      return {};
    case Phase::Data:
      if (request_.get) {
        if (t1 == 0x47 && t2 == 0x05) return next_dft_block();
        if (t1 == 0x47 && t2 == 0x08) {
          phase_ = Phase::CloseData;
          error_ = "IND$FILE: the terminal could not store the data";
          return {dft_close()};
        }
        return {};
      }
      if (t1 == 0x46 && t2 == 0x05 && r.size() >= 17) {
        // 88 len D0 46 05 63 06 block(4) C0 80 61 len(2) data
        const std::size_t n = static_cast<std::size_t>(r[15] << 8 | r[16]);
        if (n < 5 || 17 + n - 5 > r.size()) {
          phase_ = Phase::CloseData;
          error_ = "IND$FILE: damaged data block from the terminal";
          return {dft_close()};
        }
        if (!take_upload(std::span(r).subspan(17, n - 5))) {
          phase_ = Phase::CloseData;
          return {dft_close()};
        }
        bytes_ += n - 5;
        ++blocks_;
        return {dft_get()};
      }
      if (t1 == 0x46 && t2 == 0x08) {
        // Only end of file (error code 22 00) completes the upload; any other code is the PC's
        // error or cancel, and the data set stays as it was.
        if (r.size() >= 10 && r[6] == 0x69 && r[7] == 0x04 && r[8] == 0x22 && r[9] == 0x00) {
          store_upload();
        } else {
          if (upload_) upload_->discard();
          if (error_.empty()) error_ = "IND$FILE: the terminal ended the upload with an error";
        }
        phase_ = Phase::CloseData;
        return {dft_close()};
      }
      return {};
    case Phase::CloseData:
      if (t1 == 0x41 && (t2 == 0x09 || t2 == 0x08)) return finish_dft({});
      return {};
    case Phase::OpenMsg:
      if (t1 == 0x00 && (t2 == 0x09 || t2 == 0x08)) {
        phase_ = Phase::InsertMsg;
        // Real hosts put the message id at the start of the data: no header before it.
        std::string message = wire_message();
        while (!message.empty() && message.front() == ' ') message.erase(0, 1);
        Bytes text;
        for (char c : message) text.push_back(static_cast<std::uint8_t>(c));
        text.push_back('$');
        return {dft_insert(text, 0, text.size())};
      }
      return {};
    case Phase::InsertMsg:
      if (t1 == 0x47) {
        // Some terminals end the transfer on the message itself and never acknowledge the close
        // that follows, so the host does not wait for that acknowledgement.
        phase_ = Phase::Done;
        return {dft_close()};
      }
      return {};
    case Phase::CloseMsg:
      if (t1 == 0x41) phase_ = Phase::Done;
      return {};
    default:
      return {};
  }
}

// CUT frames: Erase/Write, then SBA to the last position and SBA to 0, then the frame kind and
// its operands at the top-left of the screen, where both sides expect them.
Bytes Transfer::cut_frame(std::uint8_t kind, const Bytes& body) const {
  // The address 5D 7F is 29 * 64 + 63 = 1919, the last of the 24 x 80 positions counted from 0.
  Bytes r{ds::CMD_EW, 0xC3, ds::SBA, 0x5D, 0x7F, ds::SBA, 0x40, 0x40};
  // One allocation; it also keeps GCC 12 at -O3 from warning falsely (-Warray-bounds) on
  // growing the initial vector by an initializer list.
  r.reserve(r.size() + 4 + body.size());
  // These two kinds are operands of a C3 frame and take four bytes; the other kinds are a single
  // byte that body follows directly.
  if (kind == 0x81 || kind == 0x94) {
    r.insert(r.end(), {0xC3, 0x81, 0x81, kind});
  } else {
    r.push_back(kind);
  }
  r.insert(r.end(), body.begin(), body.end());
  return r;
}

std::string Transfer::wire_message() const {
  // CUT terminals take the text after a ten-character message header (two blanks, the message
  // number and a blank); every terminal recognises success by the text after the number, so
  // errors get a number too. The DFT message has the number at its start (dft_message()).
  if (error_.empty()) return std::string("  ") + kTransferComplete;
  // A dollar sign ends the message on the terminal, so the command's name cannot travel in it,
  // nor a data set name's own dollar signs.
  std::string text = error_.rfind("IND$FILE: ", 0) == 0 ? error_.substr(10) : error_;
  for (auto& c : text) {
    if (c == '$') c = '?';
  }
  return "  TRANS99 " + text;
}

// Takes its text from error_, not message_, so error_ must be final before this is called.
Bytes Transfer::cut_end_frame() const {
  Bytes text = ebcdic(wire_message());
  text.push_back(0x5B);  // the host's dollar sign ends the message
  return cut_frame(0x94, text);
}

std::vector<Bytes> Transfer::cut_inbound(const Bytes& r) {
  if (r.empty()) return {};
  if (r[0] != 0x7D) {
    // Any other AID (PA1 above all) is the terminal ending the transfer: what was received of
    // an upload is dropped.
    if (phase_ != Phase::CutStart && phase_ != Phase::CutData) return {};
    if (upload_) upload_->discard();
    if (error_.empty()) error_ = "IND$FILE: transfer cancelled by the terminal";
    message_ = error_;
    phase_ = Phase::CutEnd;
    return {cut_end_frame()};
  }
  switch (phase_) {
    case Phase::CutStart:
    case Phase::CutData: {
      if (phase_ == Phase::CutData && !request_.get) {
        // 7D 40 C4 11 40 C2 C1 seq checksum len1 len2 data, or the end-of-file form.
        static const Bytes kEof{0xE5, 0x81, 0x83, 0x5C, 0xA9};
        if (r.size() < 8 || r[3] != ds::SBA || r[6] != 0xC1) return {};
        if (r.size() == 13 && Bytes(r.begin() + 8, r.end()) == kEof) {
          store_upload();
          message_ = error_.empty() ? std::string(kTransferComplete) : error_;
          phase_ = Phase::CutEnd;
          return {cut_end_frame()};
        }
        auto value = [](std::uint8_t c) {
          for (int v = 0; v < 64; ++v) {
            if (cut::code_char(v) == c) return v;
          }
          return -1;
        };
        if (r.size() < 11) return {};
        const int ck = value(r[8]), l1 = value(r[9]), l2 = value(r[10]);
        const Bytes enc(r.begin() + 11, r.end());
        int x = 0;
        for (auto b : enc) x ^= b;
        Bytes decoded;
        if (ck < 0 || l1 < 0 || l2 < 0 || static_cast<std::size_t>(l1 * 64 + l2) != enc.size() ||
            (x & 0x3F) != ck || !cut::decode_from_pc(enc, cut_shift_, decoded)) {
          error_ = message_ = "IND$FILE: damaged frame from the terminal";
          phase_ = Phase::CutEnd;
          return {cut_end_frame()};
        }
        if (!take_upload(decoded)) {
          message_ = error_;
          phase_ = Phase::CutEnd;
          return {cut_end_frame()};
        }
        bytes_ += decoded.size();
      }
      phase_ = Phase::CutData;
      if (!request_.get) {
        ++cut_sequence_;
        return {cut_frame(0xC2, {0x81, 0x81, 0x81, cut::code_char(cut_sequence_)})};
      }
      if (sent_ >= wire_.size()) {
        message_ = kTransferComplete;
        phase_ = Phase::CutEnd;
        return {cut_end_frame()};
      }
      const std::size_t n = std::min(kCutFrameBytes, wire_.size() - sent_);
      const Bytes enc = cut::encode_for_pc(
          Bytes(wire_.begin() + static_cast<std::ptrdiff_t>(sent_),
                wire_.begin() + static_cast<std::ptrdiff_t>(sent_ + n)));
      sent_ += n;
      bytes_ += n;
      ++cut_sequence_;
      int x = 0;
      for (auto b : enc) x ^= b;
      Bytes body{cut::code_char(cut_sequence_), cut::code_char(x & 0x3F),
                 cut::code_char(static_cast<int>(enc.size() / 64)),
                 cut::code_char(static_cast<int>(enc.size() & 0x3F))};
      body.insert(body.end(), enc.begin(), enc.end());
      body.insert(body.end(), {ds::SBA, 0x5D, 0x7B, ds::IC});
      return {cut_frame(0xC1, body)};
    }
    case Phase::CutEnd:
      phase_ = Phase::Done;
      return {};
    default:
      return {};
  }
}

}  // namespace demohost
