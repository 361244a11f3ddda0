// The session frame's diagnostics and host-driven actions: debug screens, the assembler dump, and
// what the host asks the PC to do (print a text, run a macro, swap sessions), carried out after
// the record that asked for it.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <span>

#include "app/session_frame.h"
#include "app/session_macros.h"
#include "diagnostics/debug_files.h"
#include "platform/file_writer.h"
#include "select/selection_functions.h"

namespace pelko::app {

namespace {

constexpr std::string_view kSaveDebugTitle = "Save Screen for Debugging";
constexpr std::string_view kLoadDebugTitle = "Load a Debugging Screen";
constexpr std::string_view kFileSaveErrorCaption = "File Save Error";
constexpr std::string_view kRemoteExecutionCaption = "Pelko - Remote Execution";
// What the consent box shows of a long macro: enough to judge it, not a box taller than the
// screen.
constexpr std::size_t kShownMacroText = 1500;

// Writes a file whole, or says why not ("Error %d while saving %s" and the system's reason); a
// failed save leaves no file.
bool save_or_say(platform::Ui& ui, const std::filesystem::path& path,
                 std::span<const std::uint8_t> bytes) {
  platform::FileWriteError error;
  if (platform::write_file_atomically(path, bytes, error)) return true;
  ui.message_box(keyboard::format_message("Error %d while saving %s", error.code, path.string()) +
                     "\n" + error.text,
                 kFileSaveErrorCaption, platform::MessageIcon::Exclamation,
                 platform::MessageButtons::Ok);
  return false;
}

bool save_or_say(platform::Ui& ui, const std::filesystem::path& path, std::string_view text) {
  return save_or_say(
      ui, path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace

std::string SessionFrame::debug_screen_path(std::string name) {
  const std::filesystem::path path(name);
  if (!path.has_extension()) name += diagnostics::kDebugScreenExtension;
  return name;
}

bool SessionFrame::save_debug_screen(std::optional<std::string> name) {
  if (!name) name = file_chooser_.choose(diagnostics::kDebugScreenPattern, kSaveDebugTitle, "", true);
  if (!name || name->empty()) return false;
  const std::string path = debug_screen_path(*name);
  return save_or_say(ui_, path,
                     diagnostics::debug_screen_file(session_.connection.last_received_record()));
}

bool SessionFrame::load_debug_screen(std::optional<std::string> name) {
  if (!name) name = file_chooser_.choose(diagnostics::kDebugScreenPattern, kLoadDebugTitle, "", false);
  if (!name || name->empty()) return false;
  const std::string path = debug_screen_path(*name);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ui_.message_box(keyboard::format_message("Debug file %s was not found", path), "Pelko Session File Error",
                    platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
    return false;
  }
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
  const diagnostics::DebugScreen screen = diagnostics::read_debug_screen(file);
  if (screen.fault != diagnostics::DebugScreenFault::None) {
    ui_.message_box(keyboard::format_message("%s is not a valid Pelko debug file for this version", path),
                    "Pelko File Error", platform::MessageIcon::Exclamation,
                    platform::MessageButtons::Ok);
    return false;
  }
  session_.trace.write(net::TraceType::Received, screen.record);
  session_.dispatcher.replay_record(screen.record);
  ui_.invalidate_screen();
  ui_.redraw_status();
  return true;
}

bool SessionFrame::write_assembler_dump() {
  const std::filesystem::path path(diagnostics::kAssemblerDumpFile);
  if (!save_or_say(ui_, path,
                   diagnostics::assembler_dump(session_.connection.last_received_record()))) {
    return false;
  }
  host_.show_text_file(path);
  return true;
}

bool SessionFrame::run_diagnostics_oper(std::uint8_t oper_code) {
  if (oper_code == keyboard::code_of(keyboard::Oper::SaveDebugScreen)) {
    save_debug_screen();
    return true;
  }
  if (oper_code == keyboard::code_of(keyboard::Oper::MacroDebugWindow)) {
    operate_debug_window(diagnostics::DebugWindowAction::Show);
    return true;
  }
  return false;
}

void SessionFrame::operate_debug_window(diagnostics::DebugWindowAction action,
                                        std::string_view text) {
  const config::SessionProfile& p = profile();
  debug_window_.set_place({p.debug_left, p.debug_top, p.debug_width, p.debug_height});
  debug_window_.operate(action, text);
}

void SessionFrame::debug_window_moved(const diagnostics::WindowRect& where) {
  if (!debug_window_.moved(where)) return;
  config::SessionProfile& p = profile();
  const auto field = [](int v) {
    return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
  };
  p.debug_left = field(where.left);
  p.debug_top = field(where.top);
  p.debug_width = field(where.width);
  p.debug_height = field(where.height);
}

void SessionFrame::print_debug_window() {
  const std::filesystem::path path(diagnostics::kDebugPrintFile);
  if (save_or_say(ui_, path, debug_window_.text())) screen_output_->print_host_file(path);
}

void SessionFrame::print_file(const std::filesystem::path& file) {
  screen_output_->print_host_file(file);
}

void SessionFrame::copy_debug_window() {
  if (platform::Clipboard* clipboard = host_.clipboard()) {
    clipboard->set_text(select::utf8_from_pc(debug_window_.text()));
  }
}

// The temporary files carry the session letter, so that two sessions never write one file.
void SessionFrame::set_host_action_files() {
  const char l = letter();
  const std::string tail = l == ' ' ? std::string() : std::string(1, l);
  session_.host_actions.set_files(path_of("pko$prnt" + tail + ".txt"),
                                  path_of("pko$exec" + tail + ".mac"));
  // PrintPCFile prints the host's last print again: this session's file.
  core_output_.set_pc_print_files(path_of("pko$prnt" + tail + ".txt"), path_of("pko$prnt.txt"));
}

void SessionFrame::host_action_ready(datastream::HostActionKind kind,
                                     const std::filesystem::path& file, const std::string& text) {
  posted_.push_back({kind == datastream::HostActionKind::RemoteExecution
                         ? PostedHostAction::Kind::RemoteExecution
                         : PostedHostAction::Kind::Print,
                     file, text});
  host_.post_frame_work();
}

void SessionFrame::session_manager_screen() {
  if (event_switches_.tpx_swap) {
    posted_.push_back({PostedHostAction::Kind::SessionSwap, path_of(kTpxSwapMacroFile), {}});
    host_.post_frame_work();
  }
}

void SessionFrame::run_posted_work() {
  // Taken off the queue before each runs: a print dialog or the consent box runs a nested
  // message loop in which more may be posted.
  while (!posted_.empty()) {
    const PostedHostAction action = std::move(posted_.front());
    posted_.pop_front();
    switch (action.kind) {
      case PostedHostAction::Kind::Print:
        screen_output_->print_host_file(action.file);
        break;
      case PostedHostAction::Kind::RemoteExecution:
        run_remote_macro(action.file, action.text);
        break;
      case PostedHostAction::Kind::SessionSwap:
        if (!macros_->active()) macros_->play(action.file.string());
        break;
    }
  }
  engine_->run_posted_resume();
}

void SessionFrame::run_remote_macro(const std::filesystem::path& file, const std::string& text) {
  const std::string policy = settings_.remote_execution;
  auto is = [&](std::string_view word) {
    return policy.size() == word.size() &&
           std::equal(policy.begin(), policy.end(), word.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) ==
                    std::tolower(static_cast<unsigned char>(b));
           });
  };
  if (is("Refuse")) {
    session_.trace.write_text(net::TraceType::Text, "Remote execution refused by the RemoteExecution setting");
    return;
  }
  if (!is("Allow")) {
    std::string shown = text.substr(0, kShownMacroText);
    if (shown.size() < text.size()) shown += "\n...";
    const auto answer = ui_.message_box(
        "The host asks to run this macro on your PC:\n\n" + shown +
            "\n\nA macro can start programs. Run it only if you trust the host and the line "
            "to it.\nRun the macro?",
        kRemoteExecutionCaption, platform::MessageIcon::Exclamation,
        platform::MessageButtons::YesNo);
    if (answer != platform::MessageAnswer::Yes) return;
  }
  macros_->play_from_host(file.string());
}

}  // namespace pelko::app
