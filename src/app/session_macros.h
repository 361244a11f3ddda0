// The macro engine of a session: it loads macros, runs them statement by statement inside the
// session's thread, lets them wait for the host or for time, pauses, resumes and stops them, and
// records keystrokes into new macro files. It carries out the built-in functions that act on the
// session and the desktop for the interpreter.
//
// A macro runs inside the event that started or resumed it: a key, a menu, the frame tick (the
// wait timer), a restored keyboard. A waiting or paused macro returns to the message loop, so the
// session stays fully interactive meanwhile.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/subsystems.h"
#include "datastream/collaborators.h"
#include "keyboard/dispatcher_hooks.h"
#include "macro/file_handles.h"
#include "macro/interpreter.h"
#include "macro/program.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/file_chooser.h"
#include "platform/ini_store.h"
#include "platform/macro_desktop.h"
#include "platform/ui.h"

namespace pelko::app {

class SessionFrame;

enum class MacroRunState : std::uint8_t {
  Idle = 0,
  Recording = 1,
  Running = 2,
  Paused = 3,
  WaitingForCondition = 4,
  WaitingForTime = 5,
};

inline constexpr std::size_t kMacroNameLimit = 12;
inline constexpr std::size_t kRecordingLimit = 65'536;
inline constexpr int kMacroTypedFlush = 80;

// The header line of every recorded macro and of its file chooser.
inline constexpr std::string_view kMacroPattern = "*.mac";
inline constexpr std::string_view kPlayMacroTitle = "Play a Macro";
inline constexpr std::string_view kRecordMacroTitle = "Record a Macro";
inline constexpr std::string_view kMacroEditBoxCancelled = "Macro stopped by cancelling an EditBox";

struct MacroEngineParts {
  platform::Ui& ui;
  platform::Clock& clock;
  platform::IniStore& ini;
  platform::FileChooser& chooser;
  platform::MacroDesktop& desktop;
  platform::Clipboard* clipboard = nullptr;
  std::filesystem::path directory;
};

// The clipboard in the macros' own code: the system's UTF-8 text as PC characters and back.
class PcTextClipboard final : public platform::Clipboard {
 public:
  explicit PcTextClipboard(platform::Clipboard* system) : system_(system) {}
  std::optional<std::string> text() override;
  bool set_text(std::string_view pc) override;
  void clear() override {
    if (system_ != nullptr) system_->clear();
  }

 private:
  platform::Clipboard* system_;
};

class SessionMacros final : public MacroEngine,
                            public keyboard::MacroHooks,
                            public datastream::MacroWaitHooks,
                            private macro::MacroServices {
 public:
  SessionMacros(SessionFrame& frame, MacroEngineParts parts);
  ~SessionMacros() override;
  SessionMacros(const SessionMacros&) = delete;
  SessionMacros& operator=(const SessionMacros&) = delete;

  // MacroEngine and MacroHooks: a macro by name, the running chain ended first.
  bool active() const override { return state_ != MacroRunState::Idle; }
  void play(std::string_view name) override;
  void play_from_host(std::string_view name) override;
  bool ready(keyboard::EventMacro which) override;
  int play(keyboard::EventMacro which, std::string_view passed_key) override;

  // The mouse wheel's one statement (action 10).
  void play_text(std::string_view statement);
  // The Macro menu's Play (the chooser) and Record (the chooser, then recording).
  void choose_and_play();
  void choose_and_record();
  // Recording into a named file, without the chooser.
  void record(std::string_view name, std::string_view description = {});
  void stop();
  void pause_or_resume();

  // MacroHooks
  bool recording() override { return recording_ != nullptr && state_ == MacroRunState::Recording; }
  void record_key(keyboard::KeyWord key, int row, int column) override;
  void control(keyboard::Oper function) override;
  std::string keyboard_macro_name(std::uint8_t index) override;
  // A finished mouse selection box, in rows and columns from 1.
  void record_selection(int top, int left, int bottom, int right);
  // The function being recorded was started by the mouse.
  void set_mouse_position(bool from_mouse) { mouse_position_ = from_mouse; }

  // MacroWaitHooks: the host restored the keyboard (or a line-mode block arrived).
  void keyboard_restored() override;
  // The frame's posted work, after the event that restored the keyboard.
  void run_posted_resume();

  // The frame timer: the wait timer fires when its time has come.
  void tick();
  // A close request waits while a statement of a macro runs (a dialog of it is open): true when
  // it was kept, to be carried out once the statement returns.
  bool defer_close();

  MacroRunState state() const { return state_; }
  std::int32_t exit_code() const { return interpreter_.exit_code(); }
  // The last macro chain ended with an error report.
  bool failed() const { return failed_; }
  // Whether a macro has been played since the session started (for `pelko start /M`).
  bool played_any() const { return played_any_; }
  macro::FileHandles& files() { return files_; }
  std::size_t chain_depth() const { return chain_.size(); }

 private:
  struct Context {
    std::unique_ptr<macro::Program> program;
    bool from_host = false;
  };
  struct Recording {
    std::filesystem::path path;
    std::string name;
    std::string text;
    std::string typed;
    int lines = 0;
    bool full = false;
  };
  enum class Action { Play, Child, Text };

  // MacroServices
  int message_box(std::string_view text, std::string_view title, unsigned style) override;
  std::tm local_time() override;
  macro::MacroError session_function(macro::Keyword function,
                                     std::span<const macro::Value* const> args,
                                     macro::Value& result) override;

  bool start(std::string_view name, Action action, bool from_host, std::string_view text = {});
  void run_loop();
  void end_current();
  void stop_all();
  void report(const macro::Program& program, const macro::FailurePlace& place);
  void start_timer(std::int64_t milliseconds);
  void stop_timer() { timer_running_ = false; }
  void timer_fired();
  void after_statement();
  void refresh_status();
  // A name over the limit is refused with a message.
  bool name_fits(const std::filesystem::path& path);
  std::filesystem::path with_extension(std::string_view name) const;

  void write_line(std::string_view line);
  void flush_typed();
  void save_recording();

  macro::MacroError wait(std::span<const macro::Value* const> args, bool hundredths);
  macro::MacroError key(std::span<const macro::Value* const> args);
  macro::MacroError edit_box(std::span<const macro::Value* const> args, macro::Value& result);
  macro::MacroError run_child(std::string_view name);
  macro::MacroError option(bool set, std::span<const macro::Value* const> args,
                           macro::Value& result);
  // A program started by a macro the host sent needs the user's yes first.
  bool may_start_program(std::string_view what);
  void debug_line(std::string_view line);

  SessionFrame& frame_;
  MacroEngineParts parts_;
  macro::Interpreter interpreter_;
  PcTextClipboard clipboard_;
  macro::FileHandles files_;
  std::vector<Context> chain_;
  std::vector<Context> retired_;
  std::unique_ptr<Recording> recording_;
  MacroRunState state_ = MacroRunState::Idle;
  MacroRunState saved_state_ = MacroRunState::Idle;
  bool timer_running_ = false;
  std::uint32_t timer_due_ = 0;
  std::uint32_t wait_statement_ = 0;
  int restore_count_ = 0;
  bool in_loop_ = false;
  int dialogs_open_ = 0;
  bool stop_pending_ = false;
  bool resume_pending_ = false;
  bool close_pending_ = false;
  std::optional<std::string> play_pending_;
  bool mouse_position_ = false;
  bool played_any_ = false;
  bool failed_ = false;
};

}  // namespace pelko::app
