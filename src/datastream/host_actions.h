// Host-driven local actions: the host prints a text on the PC or sends a macro to run there, in
// private structured fields whose texts collect in a temporary file until the next Erase/Write;
// and the session manager's screen, which the session recognises to take the session name it
// shows. What the session then does with a finished action (print the file, ask the user and
// run the macro, play the swap macro) happens after the record, through the sink.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "datastream/collaborators.h"
#include "datastream/record_sender.h"
#include "datastream/structured_fields.h"
#include "platform/ui.h"
#include "screen/presentation_space.h"

namespace pelko::datastream {

enum class HostActionKind : std::uint8_t { Print = 0, RemoteExecution = 1 };

// Byte 6 of the field.
inline constexpr std::uint8_t kRemoteExecutionAction = 0x98;
// The acknowledgement the host waits for after each field.
inline constexpr std::uint8_t kHostActionAcknowledgement = 0x6B;
// What one action may collect; a host that sends more loses the action, not the PC its memory.
inline constexpr std::size_t kLongestHostActionText = 1 << 20;
// Where the session name starts on the session manager's screen, from the command byte.
inline constexpr std::size_t kSessionManagerNameOffset = 54;
inline constexpr std::size_t kSessionManagerNameLength = 16;

class HostActionSink {
 public:
  virtual ~HostActionSink() = default;
  // The action's temporary file is written and closed; `text` is what it holds.
  virtual void host_action_ready(HostActionKind kind, const std::filesystem::path& file,
                                 const std::string& text) = 0;
  // An Erase/Write drew the session manager's screen.
  virtual void session_manager_screen() = 0;
};

class HostActions final : public HostActionFieldReceiver, public HostActionHooks {
 public:
  HostActions(const screen::Screen& screen, RecordSender& sender, platform::Ui& ui);

  // The temporary files, one pair for each session (their names carry its letter).
  void set_files(std::filesystem::path print_file, std::filesystem::path exec_file);
  void set_sink(HostActionSink* sink) { sink_ = sink; }

  void receive_host_action_field(Bytes field) override;
  void check_session_manager_screen(Bytes erase_write_record) override;
  void finish_pending_host_file() override;

  // The name the session manager's screen carried (the TPXSWAP variable); empty before one.
  const std::string& session_manager_name() const { return session_manager_name_; }
  bool pending() const { return state_ != State::None; }

 private:
  enum class State : std::uint8_t { None, Open, Failed };
  const std::filesystem::path& file_of(HostActionKind kind) const;
  std::string file_error(std::string_view what, HostActionKind kind) const;
  void fail(std::string text);

  const screen::Screen& screen_;
  RecordSender& sender_;
  platform::Ui& ui_;
  HostActionSink* sink_ = nullptr;
  std::filesystem::path print_file_ = "pko$prnt.txt";
  std::filesystem::path exec_file_ = "pko$exec.mac";
  State state_ = State::None;
  HostActionKind kind_ = HostActionKind::Print;
  std::string text_;
  std::string session_manager_name_;
};

}  // namespace pelko::datastream
