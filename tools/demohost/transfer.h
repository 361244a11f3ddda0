// The host side of IND$FILE: the command typed at the READY prompt (TSO and CMS forms), the
// structured-field (DFT) exchange and the screen-frame (CUT) exchange. A Transfer is driven by
// the session: start() gives the first record, every inbound record goes to on_inbound(), which
// gives the records to send next, until done().
#pragma once

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "datasets.h"
#include "telnet_server.h"

namespace demohost {

struct TransferRequest {
  bool get = false;  // GET: host to PC (download); PUT: PC to host (upload)
  std::string dataset;
  bool ascii = false;
  bool crlf = false;
  bool append = false;
};

// Parses "IND$FILE GET|PUT name [ASCII] [CRLF] [APPEND]" and
// "IND$FILE GET|PUT fn ft fm ( ASCII CRLF )". Returns the request or the error message to show.
std::variant<TransferRequest, std::string> parse_indfile(const std::string& command);

// One text byte of the ASCII option and back (the host program's own table).
std::uint8_t wire_text(std::uint8_t host);
std::uint8_t host_text(std::uint8_t wire);

// Host data set contents <-> what crosses the wire for a transfer of this kind.
Bytes to_wire(const Bytes& host_data, const TransferRequest& request);
Bytes from_wire(const Bytes& wire_data, const TransferRequest& request);

// An upload on its way into a data set: converted and written as it arrives into a new file
// beside the data set (a copy of it first, for APPEND), so that the host holds one block at a
// time whatever the size; only the PC's end of file makes it the data set, in one rename. A
// failed or cancelled upload removes the new file and leaves the data set as it was.
class UploadSink {
 public:
  UploadSink(const DataSets& datasets, const TransferRequest& request);
  ~UploadSink();
  UploadSink(const UploadSink&) = delete;
  UploadSink& operator=(const UploadSink&) = delete;

  // "" or the reason the data cannot be stored.
  std::string add(std::span<const std::uint8_t> wire);
  std::string commit();
  void discard();

 private:
  void emit(std::uint8_t host_byte);
  std::string flush();

  const DataSets& datasets_;
  TransferRequest request_;
  std::string temporary_;
  std::vector<char> buffer_;  // the stream's own buffer
  std::FILE* file_ = nullptr;
  std::string error_;
  Bytes out_;
  bool pending_cr_ = false;   // a CR that may begin a CR LF pair in the next block
  bool pending_eof_ = false;  // a DOS end-of-file mark that is dropped if nothing follows it
  bool any_ = false;
  std::uint8_t last_ = 0;
};

// PC bytes in one CUT download frame: encoded, at most two host bytes each, inside 24 x 80.
inline constexpr std::size_t kCutFrameBytes = 900;

// The completion message; the client recognises it by its text.
inline constexpr const char* kTransferComplete = "TRANS03 File transfer complete";

// CUT encoding: the shift and code character for each byte sent to the PC, and the decoding of
// what the PC sends.
namespace cut {
// The 64 code characters (checksum and lengths), as host bytes.
std::uint8_t code_char(int value);
// Encodes host-to-PC data (download frames): shift characters only when the shift changes.
Bytes encode_for_pc(const Bytes& pc_bytes);
// Decodes the PC's upload data; `shift` carries over between frames of one transfer.
// Returns false on a byte the encoding never produces.
bool decode_from_pc(const Bytes& encoded, std::uint8_t& shift, Bytes& out);
}  // namespace cut

class Transfer {
 public:
  enum class Mode { Dft, Cut };

  // block is the largest data block a DFT structured field carries (from the terminal's DDM
  // reply); CUT uses the 24 x 80 frame.
  Transfer(TransferRequest request, const DataSets& datasets, Mode mode, int block);

  std::vector<Bytes> start();
  std::vector<Bytes> on_inbound(const Bytes& record);

  bool done() const { return phase_ == Phase::Done; }
  bool ok() const { return error_.empty(); }
  // The final message shown to the user ("TRANS03 ..." or the error).
  const std::string& message() const { return message_; }
  std::size_t bytes() const { return bytes_; }
  const TransferRequest& request() const { return request_; }
  Mode mode() const { return mode_; }
  std::size_t block() const { return mode_ == Mode::Dft ? block_ : kCutFrameBytes; }

 private:
  enum class Phase {
    OpenData, Data, CloseData, OpenMsg, InsertMsg, CloseMsg,  // DFT
    CutStart, CutData, CutEnd,                                // CUT
    Done,
  };

  std::vector<Bytes> dft_inbound(const Bytes& record);
  std::vector<Bytes> cut_inbound(const Bytes& record);
  Bytes dft_open(const char* name) const;
  Bytes dft_insert(const Bytes& data, std::size_t from, std::size_t n) const;
  Bytes dft_get() const;
  Bytes dft_close() const;
  Bytes cut_frame(std::uint8_t kind, const Bytes& body) const;
  Bytes cut_end_frame() const;
  // The final message as it travels in the message insert or the CUT end frame.
  std::string wire_message() const;
  std::vector<Bytes> finish_dft(std::string error);
  std::vector<Bytes> next_dft_block();
  // "" when the upload is stored; else its error is the transfer's.
  void store_upload();
  // Received upload data into the sink; false (with the error set) when it cannot be stored.
  bool take_upload(std::span<const std::uint8_t> wire);

  TransferRequest request_;
  const DataSets& datasets_;
  Mode mode_;
  std::size_t block_;
  Phase phase_ = Phase::OpenData;
  Bytes wire_;            // download: all data to send
  std::unique_ptr<UploadSink> upload_;
  std::size_t sent_ = 0;  // download position
  std::size_t bytes_ = 0;
  std::uint32_t blocks_ = 0;
  std::uint8_t cut_shift_ = 0;
  std::uint8_t cut_sequence_ = 0;
  std::string error_;
  std::string message_;
};

}  // namespace demohost
