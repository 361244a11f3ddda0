#include "datastream/host_actions.h"

#include <algorithm>
#include <array>

#include "platform/file_writer.h"

namespace pelko::datastream {

namespace {

// WCC 40, SBA to position 0, SF 6C, then "NETSPY" in host code.
constexpr std::array<std::uint8_t, 12> kSessionManagerSignature = {
    0x40, 0x11, 0x40, 0x40, 0x1D, 0x6C, 0xD5, 0xC5, 0xE3, 0xE2, 0xD7, 0xE8};

constexpr std::size_t kKindByte = 6;
constexpr std::size_t kTextStart = 7;

bool is_blank(char c) { return c == ' ' || c == '\0'; }

}  // namespace

HostActions::HostActions(const screen::Screen& screen, RecordSender& sender, platform::Ui& ui)
    : screen_(screen), sender_(sender), ui_(ui) {}

void HostActions::set_files(std::filesystem::path print_file, std::filesystem::path exec_file) {
  print_file_ = std::move(print_file);
  exec_file_ = std::move(exec_file);
}

const std::filesystem::path& HostActions::file_of(HostActionKind kind) const {
  return kind == HostActionKind::RemoteExecution ? exec_file_ : print_file_;
}

std::string HostActions::file_error(std::string_view what, HostActionKind kind) const {
  return std::string(what) + " temp file '" + file_of(kind).filename().string() + "' for " +
         (kind == HostActionKind::RemoteExecution ? "remote execution" : "pcprint action");
}

void HostActions::fail(std::string text) {
  state_ = State::Failed;
  text_.clear();
  ui_.message_box(text, "File Error", platform::MessageIcon::Exclamation,
                  platform::MessageButtons::Ok);
}

void HostActions::receive_host_action_field(Bytes field) {
  // Every field is acknowledged, also one that is dropped.
  const std::uint8_t ack = kHostActionAcknowledgement;
  sender_.send_record(std::span(&ack, 1));
  if (field.size() <= kKindByte) return;
  if (state_ == State::Failed) return;
  const HostActionKind kind = field[kKindByte] == kRemoteExecutionAction
                                  ? HostActionKind::RemoteExecution
                                  : HostActionKind::Print;
  if (state_ == State::None) {
    kind_ = kind;
    text_.clear();
    // The file is made now, so that a folder that takes no files is told at once; its text is
    // written whole when the action is complete.
    platform::FileWriteError error;
    if (!platform::write_file_atomically(file_of(kind_), std::string_view(), error,
                                         platform::kPrivateFileMode)) {
      fail(file_error("Error opening", kind_));
      return;
    }
    state_ = State::Open;
  }
  const auto text = field.subspan(std::min(field.size(), kTextStart));
  if (text_.size() + text.size() > kLongestHostActionText) {
    fail(file_error("Error writing", kind_) + ": the host sent more than " +
         std::to_string(kLongestHostActionText >> 20) + " MB; the action is dropped");
    return;
  }
  for (const std::uint8_t b : text) text_.push_back(static_cast<char>(screen_.host_to_pc(b)));
}

void HostActions::finish_pending_host_file() {
  if (state_ == State::None) return;
  if (state_ == State::Failed) {
    state_ = State::None;
    return;
  }
  state_ = State::None;
  platform::FileWriteError error;
  if (!platform::write_file_atomically(file_of(kind_), text_, error,
                                       platform::kPrivateFileMode)) {
    const HostActionKind kind = kind_;
    text_.clear();
    ui_.message_box(file_error("Error writing", kind) + ": " + error.text, "File Error",
                    platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
    return;
  }
  std::string text = std::move(text_);
  text_.clear();
  if (sink_ != nullptr) sink_->host_action_ready(kind_, file_of(kind_), text);
}

void HostActions::check_session_manager_screen(Bytes record) {
  // The command byte, then the signature.
  if (record.size() < 1 + kSessionManagerSignature.size() ||
      !std::equal(kSessionManagerSignature.begin(), kSessionManagerSignature.end(),
                  record.begin() + 1)) {
    return;
  }
  std::string name;
  if (record.size() > kSessionManagerNameOffset) {
    const auto field = record.subspan(
        kSessionManagerNameOffset,
        std::min(kSessionManagerNameLength, record.size() - kSessionManagerNameOffset));
    for (const std::uint8_t b : field) name.push_back(static_cast<char>(screen_.host_to_pc(b)));
  }
  const auto first = std::find_if_not(name.begin(), name.end(), is_blank);
  const auto last = std::find_if_not(name.rbegin(), name.rend(), is_blank).base();
  session_manager_name_ = first < last ? std::string(first, last) : std::string();
  if (sink_ != nullptr) sink_->session_manager_screen();
}

}  // namespace pelko::datastream
