/*
 * Plays and records macros for one session, and serves as the interpreter's link to the screen,
 * keyboard, profile, files and desktop. start() loads and checks a macro and puts it on chain_,
 * and run_loop() executes the last program on that chain until the chain is empty or the state is
 * no longer Running. A waiting or paused macro leaves the loop and is taken up again from tick(),
 * run_posted_resume() or pause_or_resume(). Because a statement may open a dialog that lets other
 * events in, in_loop_ and dialogs_open_ guard against re-entry, and stops, new plays and closes
 * asked for meanwhile are left pending for after_statement().
 */
#include "app/session_macros.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>

#include "app/session_frame.h"
#include "config/options.h"
#include "keyboard/key_functions.h"
#include "keyboard/keyboard_input.h"
#include "screen/cell_text.h"
#include "select/selection_functions.h"

namespace pelko::app {
namespace {

using macro::Keyword;
using macro::MacroError;
using macro::Value;
using macro::ValueType;
using Args = std::span<const Value* const>;

constexpr std::string_view kStars = "*********************************************************";
static_assert(kStars.size() == 57);

// Only ASCII a to z is changed, whatever the locale, so bytes above 0x7F stay as they are.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Must fold exactly as upper() does: OnScreen compares screen characters folded here with a search
// text folded there.
char upper_char(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string not_found_text(std::string_view name) {
  return "Macro file \"" + std::string(name) + "\" not found";
}

// The Edit functions that act on a screen position.
bool position_edit(keyboard::KeyWord key) {
  using keyboard::Edit;
  return key.is(Edit::SelectField) || key.is(Edit::SelectLine) || key.is(Edit::SelectWord) ||
         key.is(Edit::SelectLocation1) || key.is(Edit::SelectLocation2) ||
         key.is(Edit::SelectJCL) || key.is(Edit::SelectText);
}

// The session's option changes: the notice and the redraws through the user interface, the
// reloads through the frame's profile apply, which reloads everything the profile names.
class FrameChangeEffects final : public config::ChangeEffects {
 public:
  FrameChangeEffects(SessionFrame& frame, platform::Ui& ui) : frame_(frame), ui_(ui) {}
  // The user sees the notice first; the reconnect is dispatched once the box has been answered.
  void reconnect_notice() override {
    ui_.message_box(config::kReconnectNoticeText, config::kReconnectNoticeCaption,
                    platform::MessageIcon::Information, platform::MessageButtons::Ok);
    frame_.session().keys.dispatch(keyboard::KeyWord::make(keyboard::Oper::Reconnect), true);
  }
  void redraw_status_line() override { ui_.redraw_status(); }
  void repaint_terminal() override { ui_.invalidate_screen(); }
  void refit_window() override { frame_.apply_profile(); }
  void reload_keyboard() override { frame_.apply_profile(); }
  void reload_toolbar() override { frame_.apply_profile(); }
  void reload_keypad() override { frame_.apply_profile(); }

 private:
  SessionFrame& frame_;
  platform::Ui& ui_;
};

}  // namespace

// parts has been moved from by the time the later members are built, so they read parts_. files_
// gets a pointer to clipboard_ only when there is a system clipboard, and a null pointer
// otherwise.
SessionMacros::SessionMacros(SessionFrame& frame, MacroEngineParts parts)
    : frame_(frame),
      parts_(std::move(parts)),
      interpreter_(frame.macro_variables(), *this),
      clipboard_(parts_.clipboard),
      files_(parts_.clipboard != nullptr ? &clipboard_ : nullptr, parts_.directory) {}

// Macros work in the PC character set while the system clipboard holds UTF-8, so text is converted
// on the way in and, in set_text(), on the way out. Without a system clipboard reading gives
// nothing and writing reports false.
std::optional<std::string> PcTextClipboard::text() {
  if (system_ == nullptr) return std::nullopt;
  auto utf8 = system_->text();
  if (!utf8) return std::nullopt;
  return select::pc_from_utf8(*utf8);
}

bool PcTextClipboard::set_text(std::string_view pc) {
  return system_ != nullptr && system_->set_text(select::utf8_from_pc(pc));
}

SessionMacros::~SessionMacros() {
  // A recording in progress is kept, as a stop would keep it.
  if (recording_) save_recording();
  chain_.clear();
}

// --- names and loading

std::filesystem::path SessionMacros::with_extension(std::string_view name) const {
  std::filesystem::path path{std::string(name)};
  if (path.filename().string().find('.') == std::string::npos) path += ".mac";
  if (path.is_relative()) path = parts_.directory / path;
  return path;
}

// Only the file name with its extension is measured, not the directory. With ".mac" taking four
// characters, "LOGON123.mac" is exactly 12 and still fits. A name that is too long is reported
// here, so callers just give up.
bool SessionMacros::name_fits(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  if (name.size() <= kMacroNameLimit) return true;
  parts_.ui.message_box("Macro name \"" + name + "\" is longer than 12 characters", "File Error",
                        platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
  return false;
}

// The one way in for all macros. Play and Text replace whatever is running; Child is added on top
// of the caller and leaves its files, control value and timer alone. Returns false when nothing
// was put on the chain: the start was put off, the name or file was refused, or prescan() found an
// error. True says only that the macro was started, not that it ended well.
bool SessionMacros::start(std::string_view name, Action action, bool from_host,
                          std::string_view text) {
  played_any_ = true;
  if (action != Action::Child) {
    if (in_loop_ || dialogs_open_ > 0) {
      // A statement is still running (a dialog of it is open): the chain ends after it.
      stop_pending_ = true;
      play_pending_ = std::string(name);
      return false;
    }
    // The old chain goes before the new file is even looked for, so a name that turns out to be
    // missing still ends the macro that was running.
    stop_all();
    files_.close_all();
    interpreter_.control_value = 0;
    failed_ = false;
  }
  std::string contents;
  std::string short_name;
  if (action == Action::Text) {
    contents = std::string(text);
    short_name = "Wheel";
  } else {
    const std::filesystem::path path = with_extension(name);
    // The host's macro comes under a name the session made for it (with the session letter).
    if (!from_host && !name_fits(path)) return false;
    short_name = path.filename().string();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      parts_.ui.message_box(not_found_text(path.filename().string()), "File Error",
                            platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
      return false;
    }
    // The buffer is made as large as a macro may be and then cut to what was read, so no more than
    // kMaxMacroBytes reach the program.
    contents.resize(macro::kMaxMacroBytes);
    in.read(contents.data(), static_cast<std::streamsize>(contents.size()));
    contents.resize(static_cast<std::size_t>(in.gcount()));
  }
  auto program =
      std::make_unique<macro::Program>(short_name, contents, frame_.macro_char_classes());
  macro::FailurePlace place;
  // Errors that prescan() finds are reported before any statement runs. For a child this ends the
  // calling macros too, since report() stops the whole chain.
  if (program->prescan(place) != MacroError::None) {
    report(*program, place);
    return false;
  }
  // A child inherits the from_host mark of its caller, so may_start_program() also asks for a
  // macro that a host macro runs by name.
  const bool trusted_parent = chain_.empty() || !chain_.back().from_host;
  chain_.push_back({std::move(program), from_host || !trusted_parent});
  // The caller is a statement inside run_loop(), which takes chain_.back() on its next turn and so
  // goes on with the child. Calling run_loop() here would do nothing.
  if (action == Action::Child) return true;
  if (action == Action::Play) frame_.set_last_played_macro(std::string(name));
  state_ = MacroRunState::Running;
  refresh_status();
  run_loop();
  return true;
}

void SessionMacros::play(std::string_view name) { start(name, Action::Play, false); }

void SessionMacros::play_from_host(std::string_view name) { start(name, Action::Play, true); }

void SessionMacros::play_text(std::string_view statement) {
  start("", Action::Text, false, statement);
}

void SessionMacros::choose_and_play() {
  // No choice and an empty name both count as cancelled, and nothing is started or reported.
  const auto chosen = parts_.chooser.choose(kMacroPattern, kPlayMacroTitle, "", false);
  if (!chosen || chosen->empty()) return;
  play(*chosen);
}

void SessionMacros::choose_and_record() {
  const auto chosen = parts_.chooser.choose(kMacroPattern, kRecordMacroTitle, "", true);
  if (!chosen || chosen->empty()) return;
  record(*chosen);
}

// Event macros do not interrupt anything: a macro that is running, waiting or paused, or a
// recording, makes this false. The file is tested here because start() would show an error box for
// a missing one.
bool SessionMacros::ready(keyboard::EventMacro which) {
  if (state_ != MacroRunState::Idle || in_loop_) return false;
  const auto file = which == keyboard::EventMacro::Protect ? keyboard::kProtectMacroFile
                                                           : keyboard::kLockedMacroFile;
  return std::filesystem::exists(parts_.directory / file);
}

int SessionMacros::play(keyboard::EventMacro which, std::string_view passed_key) {
  frame_.macro_variables().passed_key = std::string(passed_key);
  // Cleared before start() because a start that fails never reaches the reset in run_loop(), and
  // the code of an earlier macro would be returned as this one's answer.
  interpreter_.set_exit_code(0);
  start(which == keyboard::EventMacro::Protect ? keyboard::kProtectMacroFile
                                               : keyboard::kLockedMacroFile,
        Action::Play, false);
  // A macro that still waits has not said whether it handled the key.
  return state_ == MacroRunState::Idle ? interpreter_.exit_code() : 0;
}

// --- the run loop

void SessionMacros::run_loop() {
  if (in_loop_ || chain_.empty()) return;
  in_loop_ = true;
  interpreter_.set_exit_code(0);
  state_ = MacroRunState::Running;
  while (!chain_.empty() && state_ == MacroRunState::Running) {
    macro::Program& program = *chain_.back().program;
    // A program that has run past its last statement is taken off the chain. If a macro called it,
    // that macro is now the last entry and goes on at its own pointer.
    if (program.pointer >= program.statement_count()) {
      end_current();
      continue;
    }
    // Looked at before every statement, so even a macro that never waits can be broken off between
    // two statements.
    if (parts_.desktop.take_break_key()) {
      stop_all();
      in_loop_ = false;
      parts_.ui.message_box(keyboard::kMacroStoppedText, keyboard::kMacroStoppedCaption,
                            platform::MessageIcon::Information, platform::MessageButtons::Ok);
      return;
    }
    // Bit 0 of the control value turns on a trace of statements in the debug window. start() sets
    // the value back to 0 for a new chain, while a child keeps its caller's setting.
    if ((interpreter_.control_value & 1) != 0 && !program.is_blank_or_comment(program.pointer)) {
      debug_line(program.statement_text(program.pointer));
    }
    const std::uint32_t statement = program.pointer;
    const MacroError e = interpreter_.execute(program);
    // Tested before the error, so a statement that was stopped, such as a cancelled EditBox, ends
    // the macro without an error report as well.
    if (stop_pending_) {
      after_statement();
      return;
    }
    if (e != MacroError::None) {
      report(program, interpreter_.failure());
      break;
    }
    // The pointer goes back to the Wait so that a resume evaluates its condition afresh. The
    // number is also kept in wait_statement_, which timer_fired() needs to name the statement in a
    // timeout or to step past it.
    if (state_ == MacroRunState::WaitingForCondition || state_ == MacroRunState::WaitingForTime) {
      // The Wait runs again on resume, or is moved past when its time is up.
      program.pointer = statement;
      wait_statement_ = statement;
      break;
    }
  }
  in_loop_ = false;
  after_statement();
}

// What was asked while a statement ran: a stop, a macro to play instead, a close.
void SessionMacros::after_statement() {
  // Cleared first, because stop_all() keeps the old programs while it is set and the play() below
  // would only be put off again. No statement is executing any more, so the retired programs can
  // be freed.
  in_loop_ = false;
  retired_.clear();
  if (dialogs_open_ > 0) return;
  if (stop_pending_) {
    stop_pending_ = false;
    stop_all();
    // The name is taken out before play(), because that call runs a whole macro and may come back
    // here with a new pending name.
    if (play_pending_) {
      const std::string name = *play_pending_;
      play_pending_.reset();
      play(name);
    }
  }
  // Comes last, so the chain has been stopped and its timer ended before the window is asked to
  // close.
  if (close_pending_) {
    close_pending_ = false;
    frame_.host().close_main_window();
  }
}

// True tells the caller not to close now: the macro is asked to stop and after_statement() closes
// the window later. False means no statement or dialog is active and the caller may go on closing.
bool SessionMacros::defer_close() {
  if (!in_loop_ && dialogs_open_ == 0) return false;
  close_pending_ = true;
  stop_pending_ = true;
  return true;
}

void SessionMacros::end_current() {
  if (chain_.empty()) return;
  // The program is kept in retired_ while the loop runs, since run_loop() and the interpreter may
  // still hold references to it. Outside the loop it is freed at once.
  retired_.push_back(std::move(chain_.back()));
  chain_.pop_back();
  if (!in_loop_) retired_.clear();
  if (chain_.empty()) {
    stop_timer();
    state_ = MacroRunState::Idle;
    refresh_status();
  }
}

// Ends everything at once, so it is meant for moments when no statement needs to go on; stop() is
// the form that waits for one. A recording in progress is saved, not dropped, and saved_state_ is
// reset so that a later resume finds nothing to return to.
void SessionMacros::stop_all() {
  stop_timer();
  if (recording_) {
    save_recording();
  }
  // The interpreter may still be inside a statement of one of them: they are freed once it
  // has returned.
  for (Context& c : chain_) retired_.push_back(std::move(c));
  chain_.clear();
  if (!in_loop_) retired_.clear();
  state_ = MacroRunState::Idle;
  saved_state_ = MacroRunState::Idle;
  refresh_status();
}

void SessionMacros::stop() {
  if (in_loop_ || dialogs_open_ > 0) {
    stop_pending_ = true;
    return;
  }
  stop_all();
}

void SessionMacros::refresh_status() { parts_.ui.redraw_status(); }

// Ends the whole chain because of an error and then tells the user. Do not use the program after
// this call: outside run_loop() stop_all() frees it.
void SessionMacros::report(const macro::Program& program, const macro::FailurePlace& place) {
  stop_timer();
  files_.close_all();
  // Built before stop_all(), because the text is taken from the program, which a call from
  // timer_fired() does not keep alive.
  const macro::ErrorReport r = macro::build_error_report(program, place);
  failed_ = true;
  stop_all();
  // While the box is open the raised count keeps tick() and run_posted_resume() from running macro
  // statements behind it.
  ++dialogs_open_;
  parts_.desktop.message_box(r.text, r.title, 48);
  --dialogs_open_;
}

// --- timers and resuming

void SessionMacros::start_timer(std::int64_t milliseconds) {
  if (milliseconds < 0) milliseconds = 0;
  timer_running_ = true;
  timer_due_ = parts_.clock.now_ms() + static_cast<std::uint32_t>(milliseconds);
}

void SessionMacros::tick() {
  // A tick from a statement's dialog waits until the statement has returned.
  if (!timer_running_ || in_loop_ || dialogs_open_ > 0) return;
  // The signed difference stays right when the clock wraps. With now 0xFFFFFFF0 and due 5 it is
  // -21, so the timer is not due yet, although now is the larger number.
  if (static_cast<std::int32_t>(parts_.clock.now_ms() - timer_due_) < 0) return;
  timer_fired();
}

void SessionMacros::timer_fired() {
  stop_timer();
  if (chain_.empty() || in_loop_) return;
  // A condition that has not come true in time is an error and ends the macro, whereas a plain
  // timed wait that runs out is the normal case and goes on with the next statement.
  if (state_ == MacroRunState::WaitingForCondition) {
    macro::Program& program = *chain_.back().program;
    report(program, {MacroError::WaitTimeout, wait_statement_, -1});
    return;
  }
  if (state_ != MacroRunState::WaitingForTime) return;
  // run_loop() left the pointer on the Wait itself; without this step the same wait would start
  // again and the macro would never get past it.
  chain_.back().program->pointer = wait_statement_ + 1;
  run_loop();
}

// The waiting macro looks at its condition once the record that restored the keyboard has been
// handled to its end (its type-ahead keys sent, its response time taken), not from inside it.
void SessionMacros::keyboard_restored() {
  // Counted only while recording: record_key() uses the number to decide what kind of Wait to
  // write before the next key.
  if (recording_ != nullptr) ++restore_count_;
  if (state_ != MacroRunState::WaitingForCondition) return;
  resume_pending_ = true;
  frame_.host().post_frame_work();
}

// While a statement or dialog is active the request stays set for a later call. The state is
// looked at again because the wait may have timed out or been stopped since the request was
// posted.
void SessionMacros::run_posted_resume() {
  if (!resume_pending_ || in_loop_ || dialogs_open_ > 0) return;
  resume_pending_ = false;
  if (state_ == MacroRunState::WaitingForCondition) run_loop();
}

// Pausing drops the timer without noting the time left, and resuming runs the Wait statement anew.
// A 10-second wait paused after 8 seconds therefore waits the full 10 again. A paused recording
// just goes back to Recording and needs no loop.
void SessionMacros::pause_or_resume() {
  if (state_ == MacroRunState::Paused) {
    state_ = saved_state_;
    refresh_status();
    if (state_ == MacroRunState::Running || state_ == MacroRunState::WaitingForCondition ||
        state_ == MacroRunState::WaitingForTime) {
      run_loop();
    }
    return;
  }
  if (state_ == MacroRunState::Idle) return;
  saved_state_ = state_;
  stop_timer();
  state_ = MacroRunState::Paused;
  refresh_status();
}

// Play also resumes whatever is paused, while Record resumes only a paused recording. Either one
// does nothing while a macro is running or waiting.
void SessionMacros::control(keyboard::Oper function) {
  switch (function) {
    case keyboard::Oper::MacroPlay:
      if (state_ == MacroRunState::Paused) {
        pause_or_resume();
      } else if (state_ == MacroRunState::Idle) {
        choose_and_play();
      }
      break;
    case keyboard::Oper::MacroRecord:
      if (state_ == MacroRunState::Paused && saved_state_ == MacroRunState::Recording) {
        pause_or_resume();
      } else if (state_ == MacroRunState::Idle) {
        choose_and_record();
      }
      break;
    case keyboard::Oper::MacroStop:
      stop();
      break;
    case keyboard::Oper::MacroPause:
      pause_or_resume();
      break;
    default:
      break;
  }
}

std::string SessionMacros::keyboard_macro_name(std::uint8_t index) {
  return frame_.keyboard_table().macro_name(index);
}

// --- recording

void SessionMacros::record(std::string_view name, std::string_view description) {
  if (state_ != MacroRunState::Idle) return;
  const std::filesystem::path path = with_extension(name);
  if (!name_fits(path)) return;
  recording_ = std::make_unique<Recording>();
  recording_->path = path;
  recording_->name = path.filename().string();
  restore_count_ = 0;
  std::array<char, 128> when{};
  const std::tm now = local_time();
  // The locale's own date and time, as the user reads them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-y2k"
  std::strftime(when.data(), when.size(), "%c", &now);
#pragma GCC diagnostic pop
  write_line(kStars);
  write_line("* " + std::string(description.empty() ? recording_->name : description));
  write_line("* Pelko macro generated on " + std::string(when.data()));
  write_line(kStars);
  write_line("");
  // Makes the playback wait for an unlocked keyboard before the first recorded key. With a
  // record_wait of 30 the line is Wait(30,Status="Unlocked").
  write_line("Wait(" + std::to_string(frame_.settings().record_wait) + ",Status=\"Unlocked\")");
  recording_->lines = 5;
  state_ = MacroRunState::Recording;
  refresh_status();
}

void SessionMacros::write_line(std::string_view line) {
  Recording& r = *recording_;
  // Once one line has not fitted, none is added any more, even a shorter one that would still fit;
  // otherwise the macro would have a gap in the middle. The 2 is for the line end.
  if (r.full) return;
  if (r.text.size() + line.size() + 2 > kRecordingLimit) {
    r.full = true;
    return;
  }
  r.text.append(line);
  r.text.append("\r\n");
  ++r.lines;
}

// Turns the characters gathered so far into one Type statement. It has to run before any other
// line is written, or the typed text would end up after the key that followed it.
void SessionMacros::flush_typed() {
  if (!recording_ || recording_->typed.empty()) return;
  const std::string line = "Type(\"" + recording_->typed + "\")";
  recording_->typed.clear();
  write_line(line);
}

// Adds one key to the recording. Characters are gathered into a Type statement, named functions
// become Key statements, and a function without a catalogue name leaves no trace.
void SessionMacros::record_key(keyboard::KeyWord key, int row, int column) {
  if (!recording()) return;
  Recording& r = *recording_;
  const int wait = frame_.settings().record_wait;
  // The keyboard was restored since the last key, so playback has to wait here too. After two or
  // more restores the unlocked status alone could already hold after the first, so the cursor
  // position is added to the condition. Rows and columns count from 1 in macros: a cursor at row
  // 2, column 9 counted from 0 is written as "3,10".
  if (restore_count_ == 1) {
    flush_typed();
    write_line("Wait(" + std::to_string(wait) + ",Status=\"Unlocked\")");
  } else if (restore_count_ >= 2) {
    flush_typed();
    const auto rc = frame_.session().screen.ps.cursor_row_column();
    write_line("Wait(" + std::to_string(wait) + ",Status=\"Unlocked\" & CursorPos = \"" +
               std::to_string(rc.row + 1) + "," + std::to_string(rc.column + 1) + "\")");
  }
  restore_count_ = 0;
  if (key.kind() == keyboard::KeyKind::Char) {
    const char c = static_cast<char>(key.code);
    r.typed.push_back(c);
    // A quote is doubled inside macro text, so a typed say "hi" is written as Type("say ""hi""").
    // Both are added before the length check, so a flush cannot split the pair.
    if (c == '"') r.typed.push_back(c);
    if (r.typed.size() > static_cast<std::size_t>(kMacroTypedFlush)) flush_typed();
  } else {
    const std::string_view name = keyboard::catalogue_name(key);
    if (!name.empty()) {
      flush_typed();
      std::string line = "Key(\"" + std::string(name) + "\"";
      const bool mouse_function = key.is(keyboard::Oper::MoveCursorToMouse) ||
                                  key.is(keyboard::Oper::MoveCursorToMouseEnter);
      // Mouse functions make sense only with a position, so they are written with numbers, as are
      // selections made with the mouse. Other position functions get CursorRow and CursorCol,
      // which are evaluated on playback and follow the cursor there.
      if (mouse_function || (position_edit(key) && mouse_position_)) {
        line += "," + std::to_string(row) + "," + std::to_string(column) + ")";
      } else if (position_edit(key)) {
        line += ",CursorRow,CursorCol)";
      } else {
        line += ")";
      }
      write_line(line);
    }
  }
  if (r.full) {
    // The block is full: the recording stops here and keeps what it has.
    parts_.ui.message_box("The recording has reached its size limit of 64 KB and is stopped.",
                          "Macro Recorded", platform::MessageIcon::Exclamation,
                          platform::MessageButtons::Ok);
    stop_all();
  }
}

// A selection is written as its two corners, after any typed text that came before it. If the size
// limit is reached here, the next record_key() notices it and ends the recording.
void SessionMacros::record_selection(int top, int left, int bottom, int right) {
  if (!recording()) return;
  flush_typed();
  write_line("Key(\"SelectLocation1\"," + std::to_string(top) + "," + std::to_string(left) + ")");
  write_line("Key(\"SelectLocation2\"," + std::to_string(bottom) + "," + std::to_string(right) +
             ")");
}

void SessionMacros::save_recording() {
  if (!recording_) return;
  // Must come before recording_ is moved away, since flush_typed() writes into it. After the move
  // a second call, for instance while the box below is open, finds nothing left to save.
  flush_typed();
  const std::unique_ptr<Recording> r = std::move(recording_);
  state_ = MacroRunState::Idle;
  // Binary mode keeps the CR LF line ends as they were written into the text; text mode on Windows
  // would add a second CR.
  std::FILE* out = std::fopen(r->path.string().c_str(), "wb");
  bool ok = out != nullptr;
  if (ok) {
    ok = std::fwrite(r->text.data(), 1, r->text.size(), out) == r->text.size();
    // The file is closed even after a short write, and a failing close counts as a failed save
    // because buffered data may be written only then.
    ok = std::fclose(out) == 0 && ok;
  }
  const int error = ok ? 0 : errno;
  if (ok) {
    parts_.ui.message_box(
        "Macro saved as " + r->name + ", containing " + std::to_string(r->lines) + " statements",
        "Macro Recorded", platform::MessageIcon::Information, platform::MessageButtons::Ok);
  } else {
    parts_.ui.message_box("Error " + std::to_string(error) + " while saving " + r->name,
                          "File Save Error", platform::MessageIcon::Exclamation,
                          platform::MessageButtons::Ok);
  }
  refresh_status();
}

// --- services

int SessionMacros::message_box(std::string_view text, std::string_view title, unsigned style) {
  ++dialogs_open_;
  const int answer = parts_.desktop.message_box(text, title, style);
  --dialogs_open_;
  return answer;
}

std::tm SessionMacros::local_time() { return local_time_now(); }

void SessionMacros::debug_line(std::string_view line) {
  frame_.operate_debug_window(diagnostics::DebugWindowAction::Add, line);
}

// Asks only when the macro now running carries the from_host mark; others start programs without a
// question. Anything but Yes refuses, and the calling statement then returns 0 and the macro goes
// on.
bool SessionMacros::may_start_program(std::string_view what) {
  if (chain_.empty() || !chain_.back().from_host) return true;
  ++dialogs_open_;
  const auto answer = parts_.ui.message_box(
      "A macro that the host sent wants to start a program on your PC:\n\n" + std::string(what) +
          "\n\nStart it?",
      "Pelko - Remote Execution", platform::MessageIcon::Question, platform::MessageButtons::YesNo);
  --dialogs_open_;
  return answer == platform::MessageAnswer::Yes;
}

// Does not block: it sets the state and the timer, and run_loop() then leaves. A second argument
// is the condition, already evaluated for this run of the statement. Without one, Wait counts
// seconds and ShortWait hundredths, so 25 gives 25000 or 250 milliseconds.
MacroError SessionMacros::wait(Args args, bool hundredths) {
  const std::int64_t amount = args[0]->number;
  if (args.size() > 1) {
    if (args[1]->number != 0) {
      stop_timer();
      return MacroError::None;
    }
    state_ = MacroRunState::WaitingForCondition;
    // A Wait that is evaluated again keeps its first deadline. If the keyboard is restored 12
    // seconds into a Wait of 30 and the condition is still false, 18 seconds are left, not 30.
    if (!timer_running_) start_timer(amount * 1000);
    return MacroError::None;
  }
  state_ = MacroRunState::WaitingForTime;
  start_timer(hundredths ? amount * 10 : amount * 1000);
  return MacroError::None;
}

MacroError SessionMacros::key(Args args) {
  const auto found = keyboard::catalogue_find(args[0]->view());
  if (!found) return MacroError::InvalidKeyFunction;
  keyboard::KeyWord k = *found;
  screen::Screen& screen = frame_.session().screen;
  // Takes a row and column counted from 1; on 80 columns 2,3 becomes 80 + 2 = 82. A position off
  // the screen is ignored and the cursor stays, so the function then acts where the cursor was.
  const auto move_to = [&](std::int32_t row, std::int32_t column) {
    const screen::Geometry g = screen.ps.geometry;
    if (row >= 1 && row <= g.rows && column >= 1 && column <= g.columns) {
      screen.ps.cursor = (row - 1) * g.columns + (column - 1);
      screen.ui().redraw_cursor();
    }
  };
  const bool mouse =
      k.is(keyboard::Oper::MoveCursorToMouse) || k.is(keyboard::Oper::MoveCursorToMouseEnter);
  if (position_edit(k) || mouse) {
    // A row without a column is an error. With no position at all the function falls through to
    // the keyboard below and acts as the key itself would.
    if (args.size() == 2) return MacroError::PositionMissing;
    if (args.size() == 3) {
      if (args[1]->type != ValueType::Number || args[2]->type != ValueType::Number) {
        return MacroError::WrongParameterType;
      }
      move_to(args[1]->number, args[2]->number);
    }
    if (mouse && args.size() == 3) {
      // The position is the macro's: the cursor is there already.
      if (k.is(keyboard::Oper::MoveCursorToMouseEnter)) {
        frame_.keyboard().run(keyboard::KeyWord::make(keyboard::Action::Enter));
      }
      return MacroError::None;
    }
  }
  if (k.is(keyboard::Oper::SaveDebugScreen) && args.size() > 1) {
    const std::string name = args[1]->type == ValueType::Text ? std::string(args[1]->view())
                                                              : std::to_string(args[1]->number);
    frame_.save_debug_screen(name);
    return MacroError::None;
  }
  if (k.is(keyboard::Oper::PrintPCFile) && args.size() > 1) {
    std::filesystem::path file{std::string(args[1]->view())};
    if (file.is_relative()) file = parts_.directory / file;
    frame_.print_file(file);
    return MacroError::None;
  }
  // Reset unlocks a locked keyboard, as the Reset key of a keyboard table does.
  if (k.is(keyboard::Edit::Reset)) k = keyboard::KeyWord::make(keyboard::Edit::Reset, true);
  ++dialogs_open_;  // a key may open a dialog of its own
  frame_.keyboard().run(k);
  --dialogs_open_;
  return MacroError::None;
}

// The arguments after the prompt are told apart by type, not by place. The first text is the title
// and the second the password character; the first number is the length limit and the second the
// width. With "Logon", "*" and 8 the title is Logon, the input is shown as * and at most 8
// characters are taken. A third text or number is an error.
MacroError SessionMacros::edit_box(Args args, Value& result) {
  platform::EditBoxRequest request;
  request.prompt = std::string(args[0]->view());
  int texts = 0;
  int numbers = 0;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i]->type == ValueType::Text) {
      if (texts == 0) request.title = std::string(args[i]->view());
      if (texts == 1) request.password = args[i]->length > 0 ? args[i]->text[0] : '\0';
      if (++texts > 2) return MacroError::WrongParameterType;
    } else {
      if (numbers == 0) request.max_length = std::clamp(args[i]->number, 1, 254);
      if (numbers == 1) request.width = std::clamp(args[i]->number, 10, 2000);
      if (++numbers > 2) return MacroError::WrongParameterType;
    }
  }
  ++dialogs_open_;
  const auto answer = parts_.desktop.edit_box(request);
  --dialogs_open_;
  if (!answer) {
    // Cancelling ends the whole chain, not just this statement: run_loop() sees the flag when the
    // statement returns. None is returned because this is no macro error.
    stop_pending_ = true;
    parts_.ui.message_box(kMacroEditBoxCancelled, keyboard::kMacroStoppedCaption,
                          platform::MessageIcon::Information, platform::MessageButtons::Ok);
    result.clear();
    return MacroError::None;
  }
  std::string text = *answer;
  // The limit is enforced here too, so the macro never gets a longer text, whatever the dialog let
  // through.
  if (text.size() > static_cast<std::size_t>(request.max_length)) {
    text.resize(static_cast<std::size_t>(request.max_length));
  }
  result.set_text(text);
  return MacroError::None;
}

MacroError SessionMacros::run_child(std::string_view name) {
  std::string base(name);
  // Everything from the first dot is dropped and ".mac" put in its place, so a child has that
  // extension whatever the caller wrote. Eight characters plus four make the 12 that name_fits()
  // allows.
  if (const auto dot = base.find('.'); dot != std::string::npos) base.resize(dot);
  if (base.size() > 8) return MacroError::NameTooLong;
  // The child's own name is checked, found or reported; the caller goes on when it is missing.
  start(base + ".mac", Action::Child, false);
  return MacroError::None;
}

// Serves GetOption and SetOption. Both names are folded to capitals before the lookup, so macros
// may write them in any case. A change goes straight into the session's live profile.
MacroError SessionMacros::option(bool set, Args args, Value& result) {
  const std::string section = upper(args[0]->view());
  const std::string item = upper(args[1]->view());
  const config::OptionItem* found = config::find_option(section, item);
  if (found == nullptr) return MacroError::UnknownKeyword;
  if (!set) {
    const config::OptionValue v = config::option_value(frame_.profile(), *found);
    if (const auto* n = std::get_if<long>(&v)) {
      result.set_number(static_cast<std::int32_t>(*n));
    } else {
      result.set_text(std::get<std::string>(v));
    }
    return MacroError::None;
  }
  config::OptionValue value;
  // A number given for a text option is turned into digits, so 5 is stored as "5". The reverse is
  // refused: a text for a numeric option is a wrong type, even if it holds only digits.
  if (args[2]->type == ValueType::Number) {
    if (found->type == config::OptionType::Text) {
      value = std::to_string(args[2]->number);
    } else {
      value = static_cast<long>(args[2]->number);
    }
  } else {
    if (found->type != config::OptionType::Text) return MacroError::WrongParameterType;
    value = std::string(args[2]->view());
  }
  FrameChangeEffects effects(frame_, parts_.ui);
  // Changing an option can show the reconnect notice through the effects, so the change counts as
  // an open dialog.
  ++dialogs_open_;
  const config::OptionResult r =
      config::set_option(frame_.profile(), section, item, value, effects);
  --dialogs_open_;
  result.clear();
  switch (r) {
    case config::OptionResult::Ok:
      return MacroError::None;
    case config::OptionResult::UnknownSection:
    case config::OptionResult::UnknownItem:
      return MacroError::UnknownKeyword;
    case config::OptionResult::WrongKind:
      return MacroError::WrongParameterType;
    case config::OptionResult::TooLong:
      return MacroError::TextTooLong;
    case config::OptionResult::OutOfRange:
      return MacroError::InvalidParameterValue;
  }
  return MacroError::None;
}

MacroError SessionMacros::session_function(Keyword function, Args args, Value& result) {
  screen::Screen& screen = frame_.session().screen;
  const screen::Geometry g = screen.ps.geometry;
  // Turns a row and column counted from 1 into a buffer index, or -1 when they lie off the screen.
  // Screen and the attribute functions then return an empty text or 0 instead of failing.
  const auto address = [&](std::int32_t row, std::int32_t column) -> int {
    if (row < 1 || row > g.rows || column < 1 || column > g.columns) return -1;
    return (row - 1) * g.columns + (column - 1);
  };
  const auto text_of = [&](std::size_t k) {
    return args[k]->type == ValueType::Text ? std::string(args[k]->view())
                                            : std::to_string(args[k]->number);
  };
  result.clear();
  switch (function) {
    case Keyword::Wait:
      return wait(args, false);
    case Keyword::ShortWait:
      return wait(args, true);
    case Keyword::Type: {
      const std::string text(args[0]->view());
      // The characters go through the frame's keyboard like real typing, which may open dialogs or
      // start other work, so timers are held back until the whole text has been sent.
      ++dialogs_open_;
      for (const char c : text) {
        frame_.keyboard().run(
            keyboard::KeyWord::make(keyboard::KeyKind::Char, static_cast<std::uint8_t>(c)));
      }
      --dialogs_open_;
      return MacroError::None;
    }
    case Keyword::Key:
      return key(args);
    case Keyword::Screen: {
      const int at = address(args[0]->number, args[1]->number);
      if (at < 0) {
        result.set_text({});
        return MacroError::None;
      }
      // By default the text runs to the end of the row: from column 71 of 80 that is 80 - 70 = 10
      // characters. A length can only shorten it; a negative or larger one is ignored.
      int count = g.columns - (args[1]->number - 1);
      if (args.size() > 2 && args[2]->number >= 0 && args[2]->number < count) {
        count = args[2]->number;
      }
      if (count > static_cast<int>(macro::kValueTextLimit)) return MacroError::TextTooLong;
      result.set_text(
          screen::row_text(screen.ps.planes, g, args[0]->number - 1, args[1]->number - 1, count));
      return MacroError::None;
    }
    case Keyword::Attribute:
    case Keyword::Color:
    case Keyword::Hilite:
    case Keyword::RawData: {
      const int at = address(args[0]->number, args[1]->number);
      if (at < 0) {
        result.set_number(0);
        return MacroError::None;
      }
      const auto i = static_cast<std::size_t>(at);
      const screen::Planes& p = screen.ps.planes;
      std::uint8_t v = 0;
      if (function == Keyword::Attribute) {
        v = p.field_attribute[i] == 0 ? 0 : static_cast<std::uint8_t>(p.field_attribute[i] & 0x7F);
      } else if (function == Keyword::Color) {
        v = p.colour[i];
      } else if (function == Keyword::Hilite) {
        v = screen::highlight::host_value(p.highlight[i]);
      } else {
        v = p.host_byte[i];
      }
      result.set_number(v);
      return MacroError::None;
    }
    case Keyword::OnScreen: {
      const std::string find = upper(args[0]->view());
      // The answer is 0 until a match is found, so the early returns below mean "not found". The
      // OnScreen row and column keep their earlier values in that case.
      result.set_number(0);
      if (find.empty()) return MacroError::None;
      const int size = g.size();
      const auto matches = [&](int from) {
        // Only the end of the screen limits a match. A search in row 1 may start at its last
        // column and continue in row 2, because first and last restrict just the starting
        // position.
        if (from + static_cast<int>(find.size()) > size) return false;
        for (std::size_t k = 0; k < find.size(); ++k) {
          const char c =
              static_cast<char>(screen.ps.planes.character[static_cast<std::size_t>(from) + k]);
          if (upper_char(c) != find[k]) return false;
        }
        return true;
      };
      int first = 0;
      int last = size - 1;
      if (args.size() >= 2) {
        const std::int32_t row = args[1]->number;
        if (row < 1 || row > g.rows) return MacroError::None;
        first = (row - 1) * g.columns;
        last = first + g.columns - 1;
        if (args.size() == 3) {
          const int at = address(row, args[2]->number);
          if (at < 0) return MacroError::None;
          // With a column as well, the text is tested at that one position and not searched for.
          first = last = at;
        }
      }
      for (int at = first; at <= last; ++at) {
        if (matches(at)) {
          // Converts the index back to positions counted from 1: on 80 columns index 82 gives row
          // 2, column 3. The first match in reading order wins.
          frame_.macro_variables().onscreen_row = at / g.columns + 1;
          frame_.macro_variables().onscreen_column = at % g.columns + 1;
          result.set_number(1);
          break;
        }
      }
      return MacroError::None;
    }
    case Keyword::Session: {
      const char letter = args[0]->length > 0 ? upper_char(args[0]->text[0]) : '\0';
      if (letter < 'A' || letter > 'Z') return MacroError::InvalidSessionLetter;
      if (letter == frame_.letter()) {
        parts_.ui.show_window_in_front();
      } else {
        parts_.desktop.activate_session(letter);
      }
      result.set_number(0);
      return MacroError::None;
    }
    case Keyword::EditBox:
      return edit_box(args, result);
    case Keyword::GetIni: {
      std::string value = parts_.ini.get_string("UserVariables", args[0]->view(), "");
      // A value that is too long is cut to what a macro text can hold, unlike Screen, which
      // reports an error.
      if (value.size() > macro::kValueTextLimit) value.resize(macro::kValueTextLimit);
      result.set_text(value);
      return MacroError::None;
    }
    case Keyword::PutIni:
      result.set_number(parts_.ini.write_string("UserVariables", args[0]->view(), text_of(1)) ? 1
                                                                                              : 0);
      return MacroError::None;
    case Keyword::GetOption:
      return option(false, args, result);
    case Keyword::SetOption:
      return option(true, args, result);
    case Keyword::Run:
      return run_child(args[0]->view());
    case Keyword::WinExec: {
      const std::string command(args[0]->view());
      if (!may_start_program(command)) {
        result.set_number(0);
        return MacroError::None;
      }
      ++dialogs_open_;
      parts_.desktop.run_program(command);
      --dialogs_open_;
      result.set_number(0);
      return MacroError::None;
    }
    case Keyword::ShellExecute: {
      const std::string op(args[0]->view());
      const std::string file(args[1]->view());
      const std::string parameters(args[2]->view());
      const std::string directory(args[3]->view());
      if (!may_start_program(op + " " + file + " " + parameters)) {
        result.set_number(0);
        return MacroError::None;
      }
      ++dialogs_open_;
      const int r = parts_.desktop.shell_execute(op, file, parameters, directory, args[4]->number);
      --dialogs_open_;
      result.set_number(r);
      return MacroError::None;
    }
    case Keyword::PlaySound: {
      const std::string name(args[0]->view());
      // A name beginning with a parenthesis stands for one of the beeps from the settings, not a
      // file. The 15th character chooses it: h for high, m for medium, in either case; any other
      // character or a shorter name gives the low one.
      if (!name.empty() && name.front() == '(') {
        const config::ProgramSettings& s = frame_.settings();
        const char which = name.size() > 14 ? name[14] : 'l';
        if (which == 'h' || which == 'H') {
          parts_.desktop.beep(s.beep_pitch_high, s.beep_duration_high);
        } else if (which == 'm' || which == 'M') {
          parts_.desktop.beep(s.beep_pitch_medium, s.beep_duration_medium);
        } else {
          parts_.desktop.beep(s.beep_pitch_low, s.beep_duration_low);
        }
      } else {
        parts_.desktop.play_sound_file(name);
      }
      result.set_number(0);
      return MacroError::None;
    }
    case Keyword::Beep:
      parts_.desktop.beep(args[0]->number, args[1]->number);
      result.set_number(0);
      return MacroError::None;
    case Keyword::Debug:
      debug_line(text_of(0));
      return MacroError::None;
    case Keyword::DebugWindow: {
      const std::string action = upper(args[0]->view());
      using diagnostics::DebugWindowAction;
      DebugWindowAction a = DebugWindowAction::Show;
      if (action == "OPEN") {
        a = DebugWindowAction::Show;
      } else if (action == "CLOSE") {
        a = DebugWindowAction::Close;
      } else if (action == "CLEAR") {
        a = DebugWindowAction::Clear;
      } else if (action == "HIDE") {
        a = DebugWindowAction::Hide;
      } else {
        return MacroError::InvalidDebugWindowParameter;
      }
      frame_.operate_debug_window(a);
      result.set_number(0);
      return MacroError::None;
    }
    case Keyword::XferAddStg:
      // A host file name for the transfer dialog's list (its List button's macros).
      frame_.add_transfer_host_file(args[0]->view());
      result.set_number(0);
      return MacroError::None;
    case Keyword::SendFile:
    case Keyword::ReceiveFile: {
      // The transfer dialog in macro mode: it starts the transfer itself and closes when the
      // host has confirmed it; the macro waits inside this call. Without transfer dialogs (the
      // command-line program) there is nothing to run it in.
      if (!frame_.has(Subsystem::Transfers)) return MacroError::UnknownFunction;
      const bool send = function == Keyword::SendFile;
      const std::string first(args[0]->view());
      const std::string second(args[1]->view());
      std::vector<std::string_view> options;
      for (std::size_t i = 2; i < args.size(); ++i) options.push_back(args[i]->view());
      ++dialogs_open_;
      // SendFile passes its two names in the order given and ReceiveFile swaps them, so the frame
      // gets them in one fixed order for both directions. The options are views into the
      // arguments, which outlive this call.
      const SessionFrame::MacroTransfer r = frame_.run_macro_transfer(
          send ? transfer::Direction::Upload : transfer::Direction::Download,
          send ? first : second, send ? second : first, options);
      --dialogs_open_;
      if (r.unknown_option) return MacroError::UnknownParameter;
      result.set_number(0);
      return MacroError::None;
    }
    case Keyword::Open: {
      int handle = -1;
      const MacroError e = files_.open(args[0]->view(), args[1]->view(), handle);
      // A failing file function returns its error and leaves the result cleared; the handle is
      // handed out only after a successful open.
      if (e != MacroError::None) return e;
      result.set_number(handle);
      return MacroError::None;
    }
    case Keyword::Close: {
      const MacroError e = files_.close(args[0]->number);
      if (e == MacroError::None) result.set_number(0);
      return e;
    }
    case Keyword::Get: {
      std::string line;
      const MacroError e = files_.get(args[0]->number, line);
      if (e == MacroError::None) result.set_text(line);
      return e;
    }
    case Keyword::Put: {
      std::optional<std::string_view> option;
      if (args.size() > 2) option = args[2]->view();
      const MacroError e = files_.put(args[0]->number, args[1]->view(), option);
      if (e == MacroError::None) result.set_number(0);
      return e;
    }
    case Keyword::Eof:
      result.set_number(files_.eof(args[0]->number));
      return MacroError::None;
    default:
      return MacroError::UnknownFunction;
  }
}

}  // namespace pelko::app
