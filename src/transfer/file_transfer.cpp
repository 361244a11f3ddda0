/*
 * Runs one file transfer at a time between a PC file and the host, over either of two protocols.
 * start opens the file, types the host command into the screen and sends it; from then on the host
 * leads, and its records arrive through receive_transfer_field (DFT) or accept_transfer_record
 * (CUT). The screen's status is the protocol state: TrReady until the host's program answers,
 * TrData for blocks, TrMessage for the closing message. That message leads to finish, which alone
 * commits the file; end_locally ends a transfer that the host does not finish. error_flag_ is
 * shared by both protocols, and once it is set blocks are refused.
 */
#include "transfer/file_transfer.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "datastream/codes.h"

namespace pelko::transfer {
namespace {

using screen::Status;

// Request types of the host's fields (bytes 3 and 4).
constexpr std::uint8_t kOpen[] = {0x00, 0x12};
constexpr std::uint8_t kClose[] = {0x41, 0x12};
constexpr std::uint8_t kGet[] = {0x46, 0x11};
constexpr std::uint8_t kInsert[] = {0x47, 0x04};

constexpr std::string_view kDataFile = "FT:DATA";
// The trailing blank makes this as long as kDataFile. dft_open compares the last seven bytes of
// the field with both names, so the lengths must stay equal.
constexpr std::string_view kMessageFile = "FT:MSG ";

// Where the data of an insert begins: length (2), D0, type (2), C0 80 61, data length (2).
constexpr std::size_t kInsertDataOffset = 10;
// The host's message: at most this many characters after its id.
constexpr std::size_t kMessageLimit = 81;

// CUT frames: the SBA to the last position and to 0 that every frame of the host begins with.
constexpr std::uint8_t kCutFramePrefix[] = {0x11, 0x5D, 0x7F, 0x11, 0x40, 0x40};
// The frame prefix and three more bytes. It is matched at offset 2 of a record and so covers bytes
// 2 to 10; byte 11 then tells a start from an end.
constexpr std::uint8_t kCutStartEnd[] = {0x11, 0x5D, 0x7F, 0x11, 0x40, 0x40, 0xC3, 0x81, 0x81};
constexpr std::uint8_t kCutAck[] = {0x7D, 0x5D, 0x7B, 0x11, 0x5D, 0x7B};
// Begins every upload reply. The sequence byte follows it, then either the checksum, the length
// and the encoded data, or kCutEndOfFile in place of those.
constexpr std::uint8_t kCutDataHeader[] = {0x7D, 0x40, 0xC4, 0x11, 0x40, 0xC2, 0xC1};
constexpr std::uint8_t kCutEndOfFile[] = {0xE5, 0x81, 0x83, 0x5C, 0xA9};
// Counted in PC bytes before encoding. Encoding at most doubles them, and the reply gives the
// encoded length as two base-64 digits, which reach 4095: 2000 bytes fit, but a block above 2047
// might not.
constexpr std::size_t kCutUploadBlock = 1000;

// The size is compared first, so a short record answers false and is not read beyond its end.
bool has(Bytes record, std::size_t at, std::span<const std::uint8_t> bytes) {
  return record.size() >= at + bytes.size() &&
         std::equal(bytes.begin(), bytes.end(), record.begin() + static_cast<std::ptrdiff_t>(at));
}

// High byte first. Anything above 0xFFFF is cut off, so callers must keep their lengths below
// that.
void put16(std::vector<std::uint8_t>& b, std::size_t v) {
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  put16(b, v >> 16);
  put16(b, v & 0xFFFF);
}

bool is_write(std::uint8_t command) {
  using datastream::Command;
  const auto c = datastream::command_from_byte(command);
  return c == Command::Write || c == Command::EraseWrite || c == Command::EraseWriteAlternate;
}

std::string bytes_text(long count) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "Bytes transferred = %ld", count);
  return buffer;
}

// The coding tables of CUT transfers: for every PC byte the shift and code character that
// carry it to the host; for every host byte from 0x40 on the PC byte under the shifts 5C, 7D
// and 7E (under 5E the host byte is the PC byte).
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
// Read with the same index as kShift: the two entries together carry one PC byte. A change here
// needs the matching change in the decoding table of that shift, or the byte will not survive a
// round trip.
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
// Each decoding table has 192 entries for host bytes 0x40 to 0xFF, so the index is the host byte
// less 0x40.
constexpr std::array<std::uint8_t, 192> kDecode5C = {
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x1E, 0x1A, 0x7E, 0x1B, 0x4F,
    0x7C, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x7F, 0x5E, 0x5F,
    0x1D, 0x1F, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x1C, 0x7B, 0x7D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
    0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F,
    0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F,
    0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,
    0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF,
    0xC0, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,
    0xD0, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,
    0xE0, 0xE1, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,
    0x3C, 0x3D, 0x3E, 0xF3, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
};
constexpr std::array<std::uint8_t, 192> kDecode7D = {
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0xBE, 0xBA, 0x9E, 0xBB, 0x4F,
    0x9C, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x9F, 0x5E, 0x5F,
    0xBD, 0xBF, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0xBC, 0x6C, 0x9D, 0x9B, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x9A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
    0x80, 0x80, 0x82, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xC0, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F,
    0x90, 0x91, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F,
    0xA0, 0xA1, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xD0, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,
    0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF,
    0xC0, 0xA0, 0xA1, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xE0, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,
    0xD0, 0xE1, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xB1, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,
    0xE0, 0xE1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,
    0xF0, 0x21, 0x22, 0x23, 0x24, 0x5B, 0x5C, 0xF7, 0x5E, 0x5F, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
};
constexpr std::array<std::uint8_t, 192> kDecode7E = {
    0x20, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x2E, 0x2A, 0x28, 0x2B, 0x4F,
    0x26, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x29, 0x5E, 0x5F,
    0x2D, 0x2F, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x2C, 0x25, 0x27, 0x3B, 0x3F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x3A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
    0x80, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F,
    0x90, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x72, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F,
    0xA0, 0xA1, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF,
    0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF,
    0xC0, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,
    0xD0, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,
    0xE0, 0xE1, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
};

}  // namespace

// Looks for the first TRANS followed by two digits and takes the message from there, dropping
// whatever precedes it. Only such a message can be complete, and only if the text after the
// seven-character id, without its outer blanks, is exactly kCompletionText. Without an id the text
// is kept for display and the transfer does not count as confirmed.
HostMessage read_host_message(std::string_view raw) {
  HostMessage m;
  std::size_t from = std::string_view::npos;
  for (std::size_t i = 0; i + 7 <= raw.size(); ++i) {
    if (raw.substr(i, 5) == "TRANS" && raw[i + 5] >= '0' && raw[i + 5] <= '9' &&
        raw[i + 6] >= '0' && raw[i + 6] <= '9') {
      from = i;
      break;
    }
  }
  std::string_view text = raw;
  if (from != std::string_view::npos) {
    text = raw.substr(from);
    std::string_view after = text.substr(7);
    while (!after.empty() && after.front() == ' ') after.remove_prefix(1);
    while (!after.empty() && after.back() == ' ') after.remove_suffix(1);
    m.complete = after == kCompletionText;
    // The limit is applied after the comparison above, so it cannot change the verdict. The 8
    // allows for the id and one blank after it.
    text = text.substr(0, std::min(text.size(), 8 + kMessageLimit));
  } else {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    text = text.substr(0, std::min(text.size(), kMessageLimit));
  }
  m.text.reserve(text.size());
  // The text is shown and logged: nothing in it may act as a control character.
  for (char c : text) m.text += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  while (!m.text.empty() && m.text.back() == ' ') m.text.pop_back();
  return m;
}

FileTransfer::FileTransfer(screen::Screen& screen, TransferLink& link)
    : screen_(screen), link_(link) {}

// finish and end_locally both release file_, so a file still held here belongs to a transfer that
// has not ended.
FileTransfer::~FileTransfer() {
  if (file_) file_->discard();
}

std::optional<long> FileTransfer::status_byte_count() const {
  if (!running()) return std::nullopt;
  return byte_count_;
}

// The checks and the opening of the file come before any key is typed, so a refused request or a
// bad file name never reaches the host. The file stays in a local variable until Enter has been
// sent; a start that fails on the way therefore leaves the outcome, counters and texts of the
// previous transfer as they were.
FileTransfer::Started FileTransfer::start(const TransferRequest& request,
                                          std::string_view high_level_qualifier) {
  Started result;
  if (running()) {
    result.error = "A file transfer is currently in progress";
    return result;
  }
  if (!screen::is_connected(screen_.status())) {
    result.error = "The session is not connected to a host";
    return result;
  }
  if (screen_.status() != Status::Unlocked) {
    result.error = "The keyboard is locked: the host has not finished its last screen";
    return result;
  }
  if (request.direction != Direction::Upload && request.direction != Direction::Download) {
    result.error = "No transfer direction";
    return result;
  }
  std::string error;
  std::unique_ptr<PcFile> file =
      request.direction == Direction::Upload
          ? open_upload_file(request.pc_file, error)
          : open_download_file(request.pc_file, request.append, error);
  if (!file) {
    result.error = error;
    report(error);
    return result;
  }
  // The host's own dollar sign: the PC character the code page sends as 0x5B.
  const std::uint8_t dollar = screen_.host_to_pc(0x5B);
  // Where the code page gives no character for 0x5B, the plain '$' is used.
  command_ = build_command(request, high_level_qualifier,
                           dollar != 0 ? static_cast<char>(dollar) : '$');

  using keyboard::KeyKind;
  using keyboard::KeyWord;
  // Clears the field from the cursor on, so that old input does not trail behind the command.
  link_.dispatch_key(KeyWord::make(keyboard::Edit::EraseEOF));
  for (char c : command_) {
    link_.dispatch_key(KeyWord::make(KeyKind::Char, static_cast<std::uint8_t>(c)));
  }
  // A command that found no input field (a protected screen, a field too short for it) must
  // not be sent: the host would answer with a screen that the transfer state keeps locked.
  if (screen_.status() != Status::Unlocked) {
    file->discard();
    // The failed typing left the keyboard locked; Reset gives it back to the user.
    link_.dispatch_key(KeyWord::make(keyboard::Edit::Reset));
    result.error = "The transfer command could not be typed into an input field of the screen";
    report(result.error);
    return result;
  }
  link_.dispatch_key(KeyWord::make(keyboard::Action::Enter));

  // From here the transfer owns the file, and everything left by an earlier transfer is reset
  // before the status lets host records in.
  file_ = std::move(file);
  direction_ = request.direction;
  data_type_ = request.data_type;
  outcome_ = Outcome::Running;
  block_number_ = 0;
  byte_count_ = 0;
  error_flag_ = 0;
  ended_flag_ = 0;
  cut_shift_ = 0;
  cancel_requested_ = false;
  answered_with_screen_ = false;
  connection_lost_ = false;
  final_text_.clear();
  error_text_.clear();
  // In this status accept_transfer_record looks for the CUT start frame; a DFT open of the data
  // file moves on to TrData as well.
  screen_.set_status(Status::TrReady);
  const std::string host = host_file_name(request.host_file, request.member, high_level_qualifier);
  report(request.direction == Direction::Upload
             ? concat({"Upload ", request.pc_file, " to ", host})
             : concat({"Download ", host, " to ", request.pc_file}));
  result.ok = true;
  return result;
}

// The first request only marks the transfer and discards the file. The host is told at its next
// block, when the set error_flag_ makes the handlers answer with an error or PA1, and its closing
// message then ends the transfer through finish. A second request does not wait for that.
void FileTransfer::cancel() {
  if (!running()) return;
  if (!cancel_requested_) {
    cancel_requested_ = true;
    report(direction_ == Direction::Upload ? "Upload cancelled at user request"
                                           : "Download cancelled at user request");
  } else {
    // Asked again: the host has not answered the first time, so it is not waited for.
    end_locally(Outcome::Cancelled, "Transfer ended without the host");
    return;
  }
  // 1 stands for a cancel and 2 for a failure; a failure that came first is kept.
  if (error_flag_ == 0) error_flag_ = 1;
  if (file_) file_->discard();
  // A host that never started its transfer program will not end it either.
  if (screen_.status() == Status::TrReady) end_locally(Outcome::Cancelled, {});
}

void FileTransfer::check_connection() {
  if (!running()) return;
  const Status s = screen_.status();
  if (!screen::is_connected(s) || s == Status::Rejected) {
    // Set before the call because end_locally notifies the observer before it returns.
    connection_lost_ = true;
    end_locally(Outcome::Failed, "The connection to the host was closed during the transfer");
  }
}

// Ends the transfer without a closing message from the host, so the file is always discarded,
// never committed. An empty text means that the caller has already reported the reason;
// final_text_ then gets the cancel wording unless it is filled.
void FileTransfer::end_locally(Outcome outcome, std::string text) {
  if (file_) {
    file_->discard();
    file_.reset();
  }
  // Kept because direction_ is cleared before the wording below is chosen.
  const Direction direction = direction_;
  direction_ = Direction::None;
  outcome_ = outcome;
  if (error_flag_ == 0) error_flag_ = outcome == Outcome::Cancelled ? 1 : 2;
  if (!text.empty()) {
    final_text_ = text;
    report(text);
  } else if (final_text_.empty()) {
    final_text_ = direction == Direction::Upload ? "Upload cancelled at user request"
                                                  : "Download cancelled at user request";
  }
  const Status s = screen_.status();
  // Only a transfer status is replaced. If the connection is gone, the status that says so must
  // stay.
  if (screen::is_transfer(s)) screen_.set_status(Status::Unlocked);
  // The observer comes last, when file, direction, outcome and status are settled.
  if (observer != nullptr) observer->transfer_finished();
}

void FileTransfer::close_transfer_dialog() {
  if (observer != nullptr) observer->close_dialog();
}

void FileTransfer::report(std::string_view text) {
  log.append(text);
  if (observer != nullptr) observer->status_text(text);
}

void FileTransfer::progress() {
  report(bytes_text(byte_count_));
  screen_.ui().redraw_status();
}

// Records a failure on the PC side. Only the first text is kept as the reason, since later ones
// tend to follow from it, but each is reported. The host is not told here: the caller sends the
// error reply or PA1 where one is due.
void FileTransfer::fail(std::string text) {
  error_flag_ = 2;
  if (error_text_.empty()) error_text_ = text;
  report(text);
}

// Replaces byte for byte, so the length stays the same. Binary transfers and a missing table leave
// the data untouched.
void FileTransfer::translate(std::vector<std::uint8_t>& bytes,
                             const intl::ByteTable* table) const {
  if (data_type_ != DataType::Text || table == nullptr) return;
  for (auto& b : bytes) b = (*table)[b];
}

// Ends the transfer on the host's closing message. The outcome is Confirmed only if the message is
// complete, no error was flagged and the file, if there is one, could be committed. A cancelled
// transfer that the host still reports as complete has error_flag_ 1, so its file is discarded and
// the outcome is Cancelled.
void FileTransfer::finish(HostMessage message) {
  direction_ = Direction::None;
  screen_.set_status(Status::Unlocked);
  std::string text = message.text;
  if (message.complete) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "File transfer complete - %ld bytes", byte_count_);
    text = buffer;
  }
  bool confirmed = message.complete && error_flag_ == 0;
  // A failed commit goes through fail, so its text replaces the host's success message in
  // final_text_.
  if (confirmed && file_ && !file_->commit()) {
    confirmed = false;
    fail(file_->error());
  }
  if (file_) {
    if (!confirmed) file_->discard();
    file_.reset();
  }
  // A cancel keeps its 1; any other incomplete message counts as a failure.
  if (!message.complete && error_flag_ == 0) error_flag_ = 2;
  report(text);
  report({});
  ended_flag_ = 2;
  // A failure of our own is the reason, whatever the host made of it.
  final_text_ = error_text_.empty() ? text : error_text_;
  outcome_ = confirmed ? Outcome::Confirmed
             : cancel_requested_ ? Outcome::Cancelled
                                 : Outcome::Failed;
  if (observer != nullptr) observer->transfer_finished();
}

// ---- DFT ----------------------------------------------------------------------------------

void FileTransfer::send(std::initializer_list<std::uint8_t> bytes) {
  // buffer_ is shared with the CUT side, which also decodes into it, so its content is lost with
  // each call.
  buffer_.assign(bytes);
  link_.send_record(buffer_);
}

// Dispatches on the two type bytes after the length and D0, which is why five bytes are the least.
// A field of another type gets no answer.
void FileTransfer::receive_transfer_field(Bytes field) {
  if (field.size() < 5) return;
  const Bytes type = field.subspan(3, 2);
  if (std::equal(type.begin(), type.end(), kOpen)) {
    dft_open(field);
  } else if (std::equal(type.begin(), type.end(), kClose)) {
    dft_close();
  } else if (std::equal(type.begin(), type.end(), kGet)) {
    dft_get();
  } else if (std::equal(type.begin(), type.end(), kInsert)) {
    dft_insert(field);
  }
}

// Acknowledges first, whatever is opened, then takes the name from the end of the field. The
// status set here decides how dft_insert reads what follows. The data file counts only while a
// transfer is on; the message file is accepted without one, so that the host's text can still be
// shown.
void FileTransfer::dft_open(Bytes field) {
  // In these replies the length after 0x88 counts itself but not the 0x88: here five bytes, 00 05
  // D0 00 09.
  send({0x88, 0x00, 0x05, 0xD0, 0x00, 0x09});
  if (field.size() < 5 + kDataFile.size()) return;
  const Bytes tail = field.last(kDataFile.size());
  const std::string_view name(reinterpret_cast<const char*>(tail.data()), tail.size());
  if (name == kDataFile && direction_ != Direction::None) {
    block_number_ = 0;
    byte_count_ = 0;
    screen_.set_status(Status::TrData);
  } else if (name == kMessageFile) {
    screen_.set_status(Status::TrMessage);
  }
}

void FileTransfer::dft_close() {
  send({0x88, 0x00, 0x05, 0xD0, 0x41, 0x09});
  // The data of a download is complete; it takes the target's name once the host confirms.
  // A second close finds the file finished and does nothing.
  if (file_ && direction_ == Direction::Download && !file_->finish() && error_flag_ == 0) {
    fail(file_->error());
  }
}

void FileTransfer::dft_get() {
  // The end-of-file reply would make the host keep what it has as the whole file: a cancelled
  // or failed upload answers with an error, so that the host discards it.
  auto error_reply = [this] { send({0x88, 0x00, 0x09, 0xD0, 0x46, 0x08, 0x69, 0x04, 0x47, 0x00}); };
  if (direction_ != Direction::Upload || !file_ || error_flag_ != 0) {
    error_reply();
    return;
  }
  // The upper limit keeps the lengths in the header, at most 32016, within their 16 bits.
  const std::size_t limit = static_cast<std::size_t>(std::clamp(options.block_size, 1, 32000));
  // One buffer for every block: the header goes in front of the data read into place.
  std::vector<std::uint8_t>& reply = block_;
  // The buffer only grows, so a smaller block leaves old bytes behind it. 17 is the size of the
  // header built below.
  if (reply.size() < 17 + limit) reply.resize(17 + limit);
  const long n = file_->read(std::span<std::uint8_t>(reply).subspan(17, limit));
  if (n < 0) {
    fail(file_->error());
    error_reply();
    return;
  }
  // End of file: the reply differs from the error reply only in its last two bytes, 22 00 against
  // 47 00.
  if (n == 0) {
    send({0x88, 0x00, 0x09, 0xD0, 0x46, 0x08, 0x69, 0x04, 0x22, 0x00});
    return;
  }
  const auto size = static_cast<std::size_t>(n);
  if (data_type_ == DataType::Text && options.pc_to_host_text != nullptr) {
    for (std::size_t i = 17; i < 17 + size; ++i) reply[i] = (*options.pc_to_host_text)[reply[i]];
  }
  byte_count_ += n;
  // dft_open set the number to 0, so the first block sent is 1.
  ++block_number_;
  std::vector<std::uint8_t> head{0x88};
  // Two lengths are written: size + 16 is the record without the leading 0x88, and size + 5 is the
  // data with C0 80 61 and the length itself. For 1000 bytes these are 1016 and 1005, and the
  // record has 1017 bytes.
  put16(head, size + 16);
  head.insert(head.end(), {0xD0, 0x46, 0x05, 0x63, 0x06});
  put32(head, block_number_);
  head.insert(head.end(), {0xC0, 0x80, 0x61});
  put16(head, size + 5);
  std::copy(head.begin(), head.end(), reply.begin());
  // Cut to the bytes just read, as the buffer may be longer.
  link_.send_record(std::span<const std::uint8_t>(reply).first(17 + size));
  progress();
}

// Data and message blocks share one counter, which opening the message file does not reset: after
// data blocks 1 to 3 the message is acknowledged as 4.
void FileTransfer::send_insert_ack() {
  ++block_number_;
  std::vector<std::uint8_t> reply{0x88, 0x00, 0x0B, 0xD0, 0x47, 0x05, 0x63, 0x06};
  put32(reply, block_number_);
  link_.send_record(reply);
}

// The same request carries file data or the closing message, and the status tells which. Data is
// acknowledged only after it has been written, so a failed write reaches the host as an error
// instead. Outside both states the content is ignored but still acknowledged.
void FileTransfer::dft_insert(Bytes field) {
  const Status s = screen_.status();
  if (s == Status::TrData) {
    auto data_error = [this] {
      if (file_) file_->discard();
      send({0x88, 0x00, 0x09, 0xD0, 0x47, 0x08, 0x69, 0x04, 0x47, 0x00});
    };
    if (direction_ != Direction::Download || !file_ || error_flag_ != 0) {
      data_error();
      return;
    }
    // A field of exactly ten bytes passes as an empty block.
    if (field.size() < kInsertDataOffset) {
      fail("The host sent a damaged data block");
      data_error();
      return;
    }
    std::vector<std::uint8_t> data(field.begin() + kInsertDataOffset, field.end());
    translate(data, options.host_text_to_pc);
    if (!file_->write(data)) {
      fail(file_->error());
      data_error();
      return;
    }
    byte_count_ += static_cast<long>(data.size());
    progress();
    send_insert_ack();
    return;
  }
  if (s == Status::TrMessage) {
    std::string raw;
    if (field.size() > kInsertDataOffset) {
      // The text ends at the first '$' or with the field. Its bytes are taken as they come, unlike
      // those of a CUT message, which cut_end converts from the host's code.
      for (std::size_t i = kInsertDataOffset; i < field.size() && field[i] != '$'; ++i) {
        raw += static_cast<char>(field[i]);
      }
    }
    send_insert_ack();
    finish(read_host_message(raw));
    return;
  }
  send_insert_ack();
}

// ---- CUT ----------------------------------------------------------------------------------

namespace cut {

// Appends the PC bytes to out. The shift belongs to the caller and is carried over, since a frame
// may go on under the shift of the one before; accept_transfer_record sets it to 0 at the start
// frame, and until a shift arrives data bytes are dropped. 0x11 begins a new screen order and ends
// the data.
void decode(Bytes data, std::uint8_t& shift, std::vector<std::uint8_t>& out) {
  for (const std::uint8_t c : data) {
    if (c == 0x11) return;
    // These four values are always shifts, never data, so kCode must not contain them.
    if (c == 0x5C || c == 0x5E || c == 0x7D || c == 0x7E) {
      shift = c;
      continue;
    }
    // Below 0x40 the tables have nothing: such bytes carry no data and are dropped.
    if (c < 0x40) continue;
    // The check above keeps this between 0 and 191, within the tables.
    const std::size_t i = c - 0x40u;
    switch (shift) {
      case 0x5C:
        if (c != 0xA9) out.push_back(kDecode5C[i]);
        break;
      case 0x5E: out.push_back(c); break;
      case 0x7D: out.push_back(kDecode7D[i]); break;
      case 0x7E: out.push_back(kDecode7E[i]); break;
      default: break;  // no shift yet
    }
  }
}

// A shift is written only when it changes. last starts at 0, which is no shift, so every call
// begins with one and each block can be decoded on its own. Three bytes under one shift become
// four; bytes that alternate between two shifts double in number.
void encode(Bytes pc, std::vector<std::uint8_t>& out) {
  std::uint8_t last = 0;
  for (const std::uint8_t b : pc) {
    if (kShift[b] != last) {
      last = kShift[b];
      out.push_back(last);
    }
    out.push_back(kCode[b]);
  }
}

}  // namespace cut

void FileTransfer::cut_acknowledge() {
  buffer_.assign(std::begin(kCutAck), std::end(kCutAck));
  link_.send_record(buffer_);
}

void FileTransfer::cut_abort() {
  // PA1 ends the host's transfer program; it answers with its end frame.
  link_.dispatch_key(keyboard::KeyWord::make(keyboard::Action::PA1, true));
}

// The message begins at byte 12, as in the end frames that accept_transfer_record handles.
void FileTransfer::receive_end_frame(Bytes record) { cut_end(record, 12); }

// Answers true when the record was dealt with here and false when it is left to the caller, which
// is also the case for a data block refused with PA1.
bool FileTransfer::accept_transfer_record(Bytes record) {
  if (record.empty()) return false;
  // Read Modified in its two codings: the host asks for the last input again. The last record is
  // repeated as it was sent; if there is none, the command is still taken as handled.
  if (record[0] == 0x06 || record[0] == 0xF6) {
    const std::vector<std::uint8_t> last = link_.last_sent_record();
    if (!last.empty()) link_.send_record(last);
    return true;
  }
  const Status s = screen_.status();
  if (s == Status::TrReady) {
    // The pattern ends at byte 10, so the size check is needed for byte 11, which is read below.
    if (!has(record, 2, kCutStartEnd) || record.size() < 12) {
      // Not the host's transfer program: a screen, with the keyboard restored most likely by
      // an error message. Noted, so that a waiting transfer can be given up.
      if (record.size() >= 2 && is_write(record[0]) &&
          (record[1] & datastream::wcc::kKeyboardRestore) != 0) {
        answered_with_screen_ = true;
      }
      return false;
    }
    if (record[11] == 0x81) {
      screen_.set_status(Status::TrData);
      block_number_ = 0;
      byte_count_ = 0;
      cut_shift_ = 0;
      cut_acknowledge();
    } else if (record[11] == 0x94) {
      cut_end(record, 12);
    }
    return true;
  }
  if (s == Status::TrData || s == Status::TrMessage) {
    // The ninth byte, right after the prefix, is the kind of frame.
    if (!has(record, 2, kCutFramePrefix) || record.size() < 9) return false;
    switch (record[8]) {
      case 0xC1: {
        if (direction_ != Direction::Download || !file_ || error_flag_ != 0) {
          if (file_) file_->discard();
          cut_abort();
          return false;
        }
        buffer_.clear();
        // The data starts at byte 13. A shorter block writes nothing but is still acknowledged.
        if (record.size() > 13) cut::decode(record.subspan(13), cut_shift_, buffer_);
        // Text is the host program's text in both modes: the same table as for DFT.
        translate(buffer_, options.host_text_to_pc);
        if (!file_->write(buffer_)) {
          fail(file_->error());
          file_->discard();
          cut_abort();
          return false;
        }
        // The size must be added before cut_acknowledge, which refills buffer_ with the reply.
        byte_count_ += static_cast<long>(buffer_.size());
        progress();
        cut_acknowledge();
        return true;
      }
      case 0xC2:
        cut_request_from_pc(record);
        return true;
      case 0xC3:
        cut_end(record, 12);
        return true;
      default:
        return true;
    }
  }
  return true;
}

// Answers the host's request for the next block. Byte 12 of the request is the sequence character,
// hence the minimum of 13 bytes; it is sent back unchanged in the reply.
void FileTransfer::cut_request_from_pc(Bytes record) {
  if (direction_ != Direction::Upload || !file_ || error_flag_ != 0 || record.size() < 13) {
    // The end-of-file reply would make the host keep the part it has: the host's program is
    // ended instead.
    cut_abort();
    return;
  }
  const std::uint8_t sequence = record[12];
  std::array<std::uint8_t, kCutUploadBlock> block{};
  const long n = file_->read(block);
  std::vector<std::uint8_t> reply(std::begin(kCutDataHeader), std::end(kCutDataHeader));
  reply.push_back(sequence);
  if (n < 0) {
    fail(file_->error());
    cut_abort();
    return;
  }
  if (n == 0) {
    reply.insert(reply.end(), std::begin(kCutEndOfFile), std::end(kCutEndOfFile));
    link_.send_record(reply);
    // After the end of the file only the closing message is expected.
    screen_.set_status(Status::TrMessage);
  } else {
    if (data_type_ == DataType::Text && options.pc_to_host_text != nullptr) {
      for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        block[i] = (*options.pc_to_host_text)[block[i]];
      }
    }
    // Text conversion has to come before this, because the coding tables are indexed with the
    // final PC bytes.
    std::vector<std::uint8_t> encoded;
    cut::encode(Bytes(block.data(), static_cast<std::size_t>(n)), encoded);
    // The checksum and the length both cover the encoded bytes, shifts included, not the file's
    // own.
    std::uint8_t sum = 0;
    for (const std::uint8_t b : encoded) sum ^= b;
    // Turns a value from 0 to 63 into one character that can be sent. An encoded length of 1500
    // goes out as the codes for 23 and 28, since 23 * 64 + 28 is 1500.
    auto code = [this](std::size_t v) {
      return screen_.pc_to_host(static_cast<std::uint8_t>(cut::kCodeCharacters[v & 0x3F]));
    };
    reply.push_back(code(sum & 0x3F));
    reply.push_back(code(encoded.size() / 64));
    reply.push_back(code(encoded.size() & 0x3F));
    reply.insert(reply.end(), encoded.begin(), encoded.end());
    link_.send_record(reply);
    byte_count_ += n;
  }
  progress();
}

void FileTransfer::cut_end(Bytes record, std::size_t from) {
  // The file has to be finished before the message is judged, because finish below may commit it
  // at once.
  if (file_ && direction_ == Direction::Download && !file_->finish() && error_flag_ == 0) {
    fail(file_->error());
  }
  std::string raw;
  // The text ends at the next screen order or at 0x5B, the host's dollar sign, the same end mark
  // as in DFT.
  for (std::size_t i = from; i < record.size() && record[i] != 0x11 && record[i] != 0x5B; ++i) {
    raw += static_cast<char>(screen_.host_to_pc(record[i]));
  }
  HostMessage message = read_host_message(raw);
  if (outcome_ != Outcome::Running) {
    // An end frame with no transfer of ours: the host's program ended something we never
    // started (or already gave up). Shown, nothing else.
    direction_ = Direction::None;
    screen_.set_status(Status::Unlocked);
    report(message.text);
    cut_acknowledge();
    return;
  }
  finish(std::move(message));
  cut_acknowledge();
}

}  // namespace pelko::transfer
