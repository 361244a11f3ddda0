// The record dispatcher: every complete 3270 record from the host comes here. It routes SSCP-LU
// data, structured fields and CUT-mode transfer screens, carries out the write commands by
// interpreting their orders into the presentation space, hands read commands to the reply
// builder, and finishes each record with the post-write step (alarm, keyboard restore, response
// time, undo snapshot, type-ahead).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "datastream/codes.h"
#include "datastream/collaborators.h"
#include "datastream/response_time.h"
#include "platform/clock.h"
#include "screen/presentation_space.h"

namespace pelko::datastream {

// Options of the session profile and the program settings that the write path reads.
struct WriteOptions {
  bool show_window_on_update = false;
  bool alarm = true;
  std::string alarm_sound = "(pc speaker - high)";
  bool update_notification = false;
  int update_after_seconds = 0;
  std::string update_sound;
  bool convert_nulls_to_blanks = false;
  bool cmd_chaining = false;
  bool always_update_transaction_time = false;
};

// Result of a record or of one order: fine, or an address outside the screen (the rest of the
// record is dropped).
enum class WriteResult : std::uint8_t { Ok = 0, InvalidAddress = 8 };

class RecordDispatcher {
 public:
  RecordDispatcher(screen::Screen& screen, platform::Clock& clock,
                   Collaborators collaborators = Collaborators::nulls());

  WriteOptions options;
  ResponseTime response;

  // A complete 3270 data record: TN3270E header removed, 0xFF bytes undoubled.
  WriteResult receive_record(Bytes record);
  // A record kept from an earlier session (a debug screen): it rebuilds the screen, but nothing
  // answers the host that may be connected now, and no host action, structured field or
  // transfer frame in it acts.
  WriteResult replay_record(Bytes record);

  // Run after every record and inside Erase All Unprotected.
  void post_write_step();

  // How often the host has restored the keyboard; macros wait on it.
  std::uint32_t keyboard_restore_count() const { return keyboard_restore_count_; }
  // Set by a chained Write (CmdChaining): where the next Read Buffer answer starts.
  std::optional<int> read_buffer_start() const { return read_buffer_start_; }

  Collaborators& collaborators() { return collab_; }

 private:
  void process_command(Command command, Bytes record);
  // Write, Erase/Write and Erase/Write Alternate: the WCC and, for the erasing two, the erase.
  void take_wcc(Command command, Bytes record);
  WriteResult process_orders(Bytes record, std::size_t position);
  void write_sscp_lu_data(Bytes record);

  screen::Screen& screen_;
  platform::Clock& clock_;
  Collaborators collab_;
  std::uint32_t keyboard_restore_count_ = 0;
  std::optional<int> read_buffer_start_;
};

}  // namespace pelko::datastream
