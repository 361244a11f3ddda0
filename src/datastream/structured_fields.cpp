/*
 * Splits a Write Structured Field record into its fields by their two-byte lengths and acts on
 * each by its id: it erases the screen, sets the reply mode, passes nested 3270 records back to
 * the dispatcher, hands host actions and transfer data to their receivers, and answers queries
 * about the terminal. Query replies are copies of fixed byte tables, patched with the current
 * sizes, code page and limits, and are sent together as one record. The patches go by byte
 * position, so a table and its offsets must change together.
 */
#include "datastream/structured_fields.h"

#include <algorithm>
#include <cstdio>

#include "datastream/codes.h"
#include "datastream/record_dispatcher.h"

namespace pelko::datastream {

namespace {

// The fixed replies; the values marked in their comments are filled in when a reply is built.
constexpr std::uint8_t kSummaryReply[] = {0x00, 0x0D, 0x81, 0x80, 0x80, 0x81, 0x85,
                                          0x86, 0x87, 0x88, 0x99, 0xA6, 0xA8};
// Bytes 6..7 columns and 8..9 rows of the current terminal model.
constexpr std::uint8_t kUsableAreaReply[] = {0x00, 0x17, 0x81, 0x81, 0x01, 0x00, 0x00, 0x00,
                                             0x00, 0x00, 0x01, 0x00, 0xD3, 0x03, 0x20, 0x00,
                                             0x9E, 0x02, 0x58, 0x07, 0x0C, 0x07, 0x80};
// Bytes 18..19: the host code page when ReplyCodepage asks for it.
constexpr std::uint8_t kCharacterSetsReply[] = {
    0x00, 0x1B, 0x81, 0x85, 0x82, 0x00, 0x07, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00,
    0x00, 0x00, 0x02, 0xB9, 0x00, 0x25, 0x01, 0x00, 0xF1, 0x03, 0xC3, 0x01, 0x36};
constexpr std::uint8_t kColourReply[] = {0x00, 0x16, 0x81, 0x86, 0x00, 0x08, 0x00, 0xF4,
                                         0xF1, 0xF1, 0xF2, 0xF2, 0xF3, 0xF3, 0xF4, 0xF4,
                                         0xF5, 0xF5, 0xF6, 0xF6, 0xF7, 0xF7};
constexpr std::uint8_t kHighlightingReply[] = {0x00, 0x0D, 0x81, 0x87, 0x04, 0x00, 0xF0,
                                               0xF1, 0xF1, 0xF2, 0xF2, 0xF4, 0xF4};
constexpr std::uint8_t kReplyModesReply[] = {0x00, 0x07, 0x81, 0x88, 0x00, 0x01, 0x02};
// The device names TCP3270 and PELKO in EBCDIC, then an address (bytes 32..35) and a text that
// says nobody has logged in.
constexpr std::uint8_t kOemReplyHead[] = {
    0x00, 0x3F, 0x81, 0x8F, 0x00, 0x00, 0xE3, 0xC3, 0xD7, 0xF3, 0xF2, 0xF7, 0xF0, 0x40,
    0xD7, 0xC5, 0xD3, 0xD2, 0xD6, 0x40, 0x40, 0x40, 0x04, 0x01, 0x00, 0x00, 0x25, 0xFF,
    0x02, 0x06, 0x00, 0x00, 0x7F, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x28};
// The length in the head, 0x3F = 63, covers its own 43 bytes and the 20 characters here without
// the closing null, so a longer or shorter text needs a new length.
constexpr char kOemReplyText[] = "(Not yet logged in!)";
// Bytes 6..7 and 8..9: the inbound and outbound limits.
constexpr std::uint8_t kDdmReply[] = {0x00, 0x0C, 0x81, 0x95, 0x00, 0x00,
                                      0x00, 0x00, 0x00, 0x00, 0x01, 0x01};
constexpr std::uint8_t kAuxiliaryDeviceReply[] = {0x00, 0x06, 0x81, 0x99, 0x00, 0x00};
// Bytes 9..12 the default size (columns, rows), 13..16 the alternate size.
constexpr std::uint8_t kImplicitPartitionReply[] = {0x00, 0x11, 0x81, 0xA6, 0x00, 0x00,
                                                    0x0B, 0x01, 0x00, 0x00, 0x00, 0x00,
                                                    0x00, 0x00, 0x00, 0x00, 0x00};
constexpr std::uint8_t kTransparencyReply[] = {0x00, 0x09, 0x81, 0xA8, 0x02,
                                               0x00, 0xF0, 0xFF, 0xFF};

// Stores the value high byte first, so 80 becomes 00 50. Values outside 0 to 65535 are clamped,
// not wrapped; the caller must make sure that both bytes lie inside the vector.
void put16(std::vector<std::uint8_t>& v, std::size_t at, int value) {
  const auto u = static_cast<unsigned>(std::clamp(value, 0, 0xFFFF));
  v[at] = static_cast<std::uint8_t>(u >> 8);
  v[at + 1] = static_cast<std::uint8_t>(u & 0xFF);
}

template <std::size_t N>
std::vector<std::uint8_t> copy(const std::uint8_t (&bytes)[N]) {
  return std::vector<std::uint8_t>(bytes, bytes + N);
}

// Request types of Query List, in the top two bits of byte 5.
constexpr std::uint8_t kRequestTypeMask = 0xC0;
constexpr std::uint8_t kQueryListCodes = 0x00;
constexpr std::uint8_t kQueryListEquivalent = 0x40;
constexpr std::uint8_t kQueryListAll = 0x80;

constexpr std::uint8_t kReadPartitionQuery = 0x02;
constexpr std::uint8_t kReadPartitionQueryList = 0x03;
constexpr std::uint8_t kHostActionSubtype = 0x1F;
constexpr std::uint8_t kEraseToAlternate = 0x80;

}  // namespace

StructuredFields::StructuredFields(screen::Screen& screen, RecordSender& sender,
                                   InboundReplies& replies, RecordDispatcher& dispatcher)
    : screen_(screen), sender_(sender), replies_(replies), dispatcher_(dispatcher) {}

std::optional<std::vector<std::uint8_t>> StructuredFields::query_reply(std::uint8_t code) const {
  switch (code) {
    case query::kSummary:
      return copy(kSummaryReply);
    case query::kUsableArea: {
      auto r = copy(kUsableAreaReply);
      // The alternate size is reported whatever size is in use at the moment: a 32 by 80 model
      // gives 00 50 for the columns and 00 20 for the rows.
      const screen::Geometry g = screen_.alternate_size();
      put16(r, 6, g.columns);
      put16(r, 8, g.rows);
      return r;
    }
    case query::kCharacterSets: {
      auto r = copy(kCharacterSetsReply);
      // Without the option the reply keeps the 0x0025 of the table, code page 37.
      if (options.reply_code_page) put16(r, 18, options.host_code_page);
      return r;
    }
    case query::kColour:
      return copy(kColourReply);
    case query::kHighlighting:
      return copy(kHighlightingReply);
    case query::kReplyModes:
      return copy(kReplyModesReply);
    case query::kOemAuxiliaryDevice: {
      auto r = copy(kOemReplyHead);
      r.insert(r.end(), kOemReplyText, kOemReplyText + sizeof kOemReplyText - 1);
      return r;
    }
    case query::kDistributedDataManagement: {
      auto r = copy(kDdmReply);
      // A block size of 2048 gives 2075, sent as 08 1B in both places; from 65508 upwards put16
      // holds the limit at 65535.
      const int limit = options.transfer_block_size + 27;
      put16(r, 6, limit);
      put16(r, 8, limit);
      return r;
    }
    case query::kAuxiliaryDevice:
      return copy(kAuxiliaryDeviceReply);
    case query::kImplicitPartition: {
      auto r = copy(kImplicitPartitionReply);
      const screen::Geometry d = screen_.default_size();
      const screen::Geometry a = screen_.alternate_size();
      put16(r, 9, d.columns);
      put16(r, 11, d.rows);
      put16(r, 13, a.columns);
      put16(r, 15, a.rows);
      return r;
    }
    case query::kTransparency:
      return copy(kTransparencyReply);
    default:
      return std::nullopt;
  }
}

// Puts all replies behind a single AID byte, in the order of the codes. A code without a reply is
// skipped and a repeated one is answered twice; if none is known, the AID byte still goes out
// alone.
void StructuredFields::build_query_reply(std::span<const std::uint8_t> codes) {
  std::vector<std::uint8_t> record{kStructuredFieldAid};
  for (const std::uint8_t code : codes) {
    if (const auto r = query_reply(code)) record.insert(record.end(), r->begin(), r->end());
  }
  sender_.send_record(record);
}

void StructuredFields::process_structured_fields(Bytes record) {
  std::size_t pos = 1;  // after the command
  // Two length bytes and the id must be there, which is what lets process_field read f[2]
  // unchecked. For F3 00 05 01 FF 02 the field starts at 1, takes 5 bytes and the walk ends at 6;
  // a shorter tail is ignored.
  while (pos + 3 <= record.size()) {
    const std::size_t rest = record.size() - pos;
    std::size_t length = static_cast<std::size_t>(record[pos]) << 8 | record[pos + 1];
    // Zero means that the field runs to the end of the record, so it is the last one.
    if (length == 0) length = rest;
    // A length that cannot hold its own header would stall the walk: the rest is not trusted.
    if (length < 3) break;
    length = std::min(length, rest);
    process_field(record.subspan(pos, length));
    pos += length;
  }
}

void StructuredFields::process_field(Bytes f) {
  const std::uint8_t id = f[2];
  switch (id) {
    case sfid::kReadPartition:
      read_partition(f);
      break;
    case sfid::kEraseReset: {
      const bool alternate = f.size() > 3 && (f[3] & kEraseToAlternate) != 0;
      screen_.erase_and_set_mode(alternate ? screen::ScreenMode::Alternate
                                           : screen::ScreenMode::Default);
      break;
    }
    case sfid::kSetReplyMode:
      if (f.size() > 4) replies_.set_reply_mode(f[4], f.subspan(5));
      break;
    case sfid::kHostAction:
      if (f.size() > 3 && f[3] == kHostActionSubtype) {
        host_actions->receive_host_action_field(f);
      } else {
        report_unknown(id);
      }
      break;
    case sfid::kOutbound3270DS:
      // A structured-field record inside would nest without end; hosts never send one.
      if (f.size() > 4 && command_from_byte(f[4]) != Command::WriteStructuredField) {
        // From byte 4 on, the field is a whole record with its own command byte, so the dispatcher
        // also runs its post-write step for it. The result is not looked at: a bad address ends
        // the inner record, but the fields after it are still processed.
        dispatcher_.receive_record(f.subspan(4));
      }
      break;
    case sfid::kTransfer:
      // Outside a transfer the field is dropped without a message.
      if (screen::is_transfer(screen_.status())) transfer->receive_transfer_field(f);
      break;
    default:
      report_unknown(id);
      break;
  }
}

void StructuredFields::read_partition(Bytes f) {
  if (f.size() > 4) {
    const std::uint8_t type = f[4];
    const bool transfer_list = screen::is_transfer(screen_.status()) && options.dft_mode;
    const std::span<const std::uint8_t> all =
        transfer_list ? std::span<const std::uint8_t>(kTransferQueryList)
                      : std::span<const std::uint8_t>(kNormalQueryList);
    if (type == kReadPartitionQuery) {
      build_query_reply(all);
    } else if (type == kReadPartitionQueryList && f.size() > 5) {
      // The low six bits are ignored, and a request with both top bits set gets no reply.
      const std::uint8_t request = f[5] & kRequestTypeMask;
      if (request == kQueryListAll) {
        build_query_reply(all);
      } else if (request == kQueryListCodes || request == kQueryListEquivalent) {
        // The codes start at byte 6. With a field of exactly six bytes the list is empty, and the
        // host gets a record with just the AID.
        build_query_reply(f.subspan(6));
      }
    }
  }
  // This runs for short fields and unanswered types too. The status holds one value, so locking
  // during TrReady would wipe out the ready state of the transfer.
  if (screen_.status() != screen::Status::TrReady) screen_.set_status(screen::Status::SysLock);
}

void StructuredFields::report_unknown(std::uint8_t id) {
  // The finished text is 42 characters and a null; a longer wording is cut at 63 characters.
  char text[64];
  std::snprintf(text, sizeof text, "Unknown Structured Field Received, code=%02X", id);
  screen_.ui().message_box(text, "SNA code Error", platform::MessageIcon::Exclamation,
                           platform::MessageButtons::Ok);
}

}  // namespace pelko::datastream
