// What the record dispatcher hands to other subsystems. Each interface belongs to the subsystem
// that implements it; until that subsystem exists its null version here does nothing, so the
// dispatcher already calls every one of them at the right point of a record.
//
// All calls come from the one session thread while a host record is being processed. A callee
// may show a dialog (and so re-enter the core through its message loop); the dispatcher calls out
// only between complete steps.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "keyword/key_word.h"

namespace pelko::datastream {

using Bytes = std::span<const std::uint8_t>;

// Write Structured Field records.
class StructuredFieldProcessor {
 public:
  virtual ~StructuredFieldProcessor() = default;
  virtual void process_structured_fields(Bytes record) = 0;
};

// The CUT-mode file transfer, which talks through screens at fixed positions.
class CutTransferReceiver {
 public:
  virtual ~CutTransferReceiver() = default;
  // The host's end frame arrived: the transfer program has started or finished.
  virtual void receive_end_frame(Bytes record) = 0;
  // While a transfer is under way every 3270 record is offered first; true takes it.
  virtual bool accept_transfer_record(Bytes record) = 0;
};

// Answers to the host's read commands.
class ReadReplySender {
 public:
  virtual ~ReadReplySender() = default;
  virtual void send_read_buffer() = 0;
  virtual void send_read_modified() = 0;
  virtual void send_short_read() = 0;
};

// Host-driven local actions: PC print and remote macro files, the session-manager screen check.
class HostActionHooks {
 public:
  virtual ~HostActionHooks() = default;
  virtual void check_session_manager_screen(Bytes erase_write_record) = 0;
  virtual void finish_pending_host_file() = 0;
};

// The transfer dialogs' view of the end of a transfer.
class TransferDialogHooks {
 public:
  virtual ~TransferDialogHooks() = default;
  // 2 when a transfer has just ended and its dialog waits for the next host write.
  virtual int transfer_ended_flag() = 0;
  virtual void clear_transfer_ended_flag() = 0;
  virtual bool transfer_error_recorded() = 0;
  virtual void close_transfer_dialog() = 0;
};

// The macro engine waiting for the host.
class MacroWaitHooks {
 public:
  virtual ~MacroWaitHooks() = default;
  // The keyboard was restored: a macro that waits for a condition checks it now.
  virtual void keyboard_restored() = 0;
};

// The keyboard side: key functions the write path starts and the type-ahead queue it drains.
class KeyboardHooks {
 public:
  virtual ~KeyboardHooks() = default;
  virtual void dispatch_key(keyboard::KeyWord key) = 0;
  // The status letter C: every restored screen is appended to the save-screen file.
  virtual bool screen_capture_on() = 0;
  // Find marks are to be renewed on every new screen.
  virtual bool find_on_every_screen() = 0;
  virtual std::optional<keyboard::KeyWord> take_type_ahead() = 0;
};

class NullStructuredFieldProcessor final : public StructuredFieldProcessor {
 public:
  void process_structured_fields(Bytes) override {}
};
class NullCutTransferReceiver final : public CutTransferReceiver {
 public:
  void receive_end_frame(Bytes) override {}
  bool accept_transfer_record(Bytes) override { return false; }
};
class NullReadReplySender final : public ReadReplySender {
 public:
  void send_read_buffer() override {}
  void send_read_modified() override {}
  void send_short_read() override {}
};
class NullHostActionHooks final : public HostActionHooks {
 public:
  void check_session_manager_screen(Bytes) override {}
  void finish_pending_host_file() override {}
};
class NullTransferDialogHooks final : public TransferDialogHooks {
 public:
  int transfer_ended_flag() override { return 0; }
  void clear_transfer_ended_flag() override {}
  bool transfer_error_recorded() override { return false; }
  void close_transfer_dialog() override {}
};
class NullMacroWaitHooks final : public MacroWaitHooks {
 public:
  void keyboard_restored() override {}
};
class NullKeyboardHooks final : public KeyboardHooks {
 public:
  void dispatch_key(keyboard::KeyWord) override {}
  bool screen_capture_on() override { return false; }
  bool find_on_every_screen() override { return false; }
  std::optional<keyboard::KeyWord> take_type_ahead() override { return std::nullopt; }
};

// The set the dispatcher works with; every member points at a live object, the null versions by
// default.
struct Collaborators {
  StructuredFieldProcessor* structured_fields;
  CutTransferReceiver* cut_transfer;
  ReadReplySender* replies;
  HostActionHooks* host_actions;
  TransferDialogHooks* transfer_dialogs;
  MacroWaitHooks* macro;
  KeyboardHooks* keyboard;

  static Collaborators nulls();
};

}  // namespace pelko::datastream
