/*
 * Carries a session through start-up, first paint and end without a window. start() hands this
 * object to run_startup, which calls back into it for the individual steps; first_paint() then
 * decides about connecting, and end() saves and releases. The session and the file code hold the
 * same object for their hooks. session_loaded_, set only by a successful start, decides whether
 * end() and the save on change may write the session file.
 */
#include "posix/headless_frame.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "config/session_profile.h"
#include "display/font_layout.h"
#include "net/trace.h"

namespace pelko::posix {
namespace {

// stat follows symbolic links, so a link to a regular file counts, while a directory of that name
// does not.
bool is_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// mkdir -p for the directories of the configuration path; an existing one is fine.
void make_directories(const std::string& path) {
  // Starting at 1 skips the root's slash. For "/home/u/.config" the loop tries /home and /home/u,
  // and the call after it makes the last directory. Results are not looked at, since mkdir also
  // fails for a directory that exists.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    ::mkdir(path.substr(0, slash).c_str(), 0700);
  }
  ::mkdir(path.c_str(), 0700);
}

}  // namespace

// A location other than the bare file name is used as it is. The bare name is moved to the user's
// configuration directory: with HOME=/home/u and no XDG_CONFIG_HOME it lands in
// /home/u/.config/pelko, which is created here if needed.
std::string native_ini_path(const std::string& program_directory) {
  const std::string located = config::ini_file_location(
      program_directory, is_file(program_directory + "/" + std::string(config::kIniFileName)), '/');
  if (located != config::kIniFileName) return located;
  std::string base;
  // Only an absolute path is accepted; an empty or relative value falls through to HOME, which is
  // held to the same rule.
  if (const char* config_home = std::getenv("XDG_CONFIG_HOME");
      config_home != nullptr && config_home[0] == '/') {
    base = config_home;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    base = std::string(home) + "/.config";
  } else {
    return located;  // the current directory, which is the program directory
  }
  make_directories(base + "/pelko");
  return base + "/pelko/" + located;
}

// Members are initialised in the order the class declares them, not the order written here. ini_
// and keyboard_files_ read directory_, and loop_ dereferences session_, so those must stay
// declared ahead of their users.
HeadlessStartupFrame::HeadlessStartupFrame(HeadlessUi& ui, app::CommandLine command_line,
                                           std::string program_directory,
                                           std::string letters_directory)
    : ui_(ui),
      command_line_(std::move(command_line)),
      directory_(std::move(program_directory)),
      ini_(native_ini_path(directory_)),
      file_(ui_, ini_, *this),
      session_(std::make_unique<app::Session>(app::SessionPlatform{ui_, clock_, socket_, *this})),
      loop_(std::make_unique<EventLoop>(socket_, session_->connection)),
      keyboard_files_(directory_, keyboard_table_, country_.layout, ui_, file_chooser_, *this),
      letters_(std::move(letters_directory)) {}

// Covers an owner that never called end(); after an explicit call this does nothing.
HeadlessStartupFrame::~HeadlessStartupFrame() { end(); }

std::string HeadlessStartupFrame::path_of(std::string_view name) const {
  return directory_ + "/" + std::string(name);
}

config::WindowMetrics HeadlessStartupFrame::metrics() const {
  config::WindowMetrics m;
  m.current_screen = session_->screen.ps.geometry;
  // The Windows program's fallback cell, so that a saved window size means the same there.
  m.cell_width = display::kFallbackCell.width;
  m.cell_height = display::kFallbackCell.height;
  return m;
}

app::StartupResult HeadlessStartupFrame::start(std::string& error) {
  // Comes before run_startup because its steps claim a session index and count shared files
  // through letters_.
  if (!letters_.prepare(error)) {
    app::StartupResult fatal;
    fatal.kind = app::StartupResult::Kind::Fatal;
    return fatal;
  }
  const app::StartupResult result =
      app::run_startup({ui_, ini_, file_, settings_, command_line_}, *this, metrics());
  // On this return session_loaded_ stays false, so end() will not write a profile that never came
  // into use.
  if (result.kind != app::StartupResult::Kind::Running) return result;
  session_loaded_ = true;
  session_from_command_line_ = result.session_file_from_command_line;
  event_macros_ = result.event_macros;
  // The trace file's name depends on the session letter, so the trace is set up only once start-up
  // has succeeded.
  session_->trace = net::Trace(path_of(net::trace_file_name(letter())));
  return result;
}

void HeadlessStartupFrame::first_paint() {
  app::connect_at_first_paint(*session_,
                              app::first_paint_action(command_line_, session_from_command_line_),
                              file_.profile, ui_);
}

// Runs once, however often it is called. The profile is saved while the session still exists to
// give its screen size, then the connection is released, and the letter last.
void HeadlessStartupFrame::end() {
  if (ended_) return;
  ended_ = true;
  if (session_loaded_) file_.save(config::SaveMode::Always, true, metrics());
  session_->connection.release();
  letters_.release();
}

// --- start-up steps

bool HeadlessStartupFrame::program_file_exists(std::string_view name) {
  return is_file(path_of(name));
}

bool HeadlessStartupFrame::load_key_list() {
  key_list_ = keyboard::load_key_list(path_of("key.lst"), ui_);
  return key_list_.has_value();
}

// Also run by reload_session_file(). The erase follows the apply, so the screen is reset under the
// new profile's settings.
void HeadlessStartupFrame::apply_profile() {
  session_->apply(file_.profile, settings_);
  session_->screen.erase_and_set_mode(screen::ScreenMode::Default);
}

bool HeadlessStartupFrame::load_country_tables() {
  if (!app::load_profile_country_tables(file_.profile, path_of(intl::kCountryFileName), country_,
                                        ui_)) {
    return false;
  }
  // Reached only when the tables have loaded; after a failure neither the screen nor the keyboard
  // files are handed anything.
  session_->screen.code_page = country_.screen;
  keyboard_files_.set_layout(country_.layout);
  return true;
}

// Only the keyboard file is required of a terminal: it has no toolbar or keypad to fill.
bool HeadlessStartupFrame::load_keyboard_toolbar_keypad() {
  return keyboard_files_.load_keyboard(keyboard::KeyboardFiles::Mode::Profile) == 1;
}

// Uses the identity that set_session_identity() stored, so the session file has to be loaded or
// saved before an index is claimed.
int HeadlessStartupFrame::take_session_index(int window_state) {
  return letters_.claim(identity_, window_state);
}

int HeadlessStartupFrame::shared_file_count() { return letters_.shared_file_count(identity_); }

// --- connection hooks

bool HeadlessStartupFrame::session_file_named() {
  return !config::text_of(file_.profile.session_file).empty();
}

// When the load fails, the running session keeps the settings applied earlier.
bool HeadlessStartupFrame::reload_session_file() {
  if (!file_.load()) return false;
  apply_profile();
  return true;
}

void HeadlessStartupFrame::clear_session_file_name() {
  config::set_text(file_.profile.session_file, "");
}

void HeadlessStartupFrame::save_profile_if_changed() {
  if (session_loaded_) file_.save(config::SaveMode::IfChanged, false, metrics());
}

void HeadlessStartupFrame::start_first_record_timer(int milliseconds) {
  loop_->start_first_record_timer(milliseconds);
}

void HeadlessStartupFrame::kill_first_record_timer() { loop_->kill_first_record_timer(); }

// There is no macro engine to play it; it is used once either way, so it is forgotten.
void HeadlessStartupFrame::play_command_line_macro() {
  command_line_.slots[app::kMacroSlot].clear();
}

void HeadlessStartupFrame::dispatch_key(keyboard::KeyWord key) {
  session_->keys.dispatch(key, true);
}

// --- session identity and keyboard profile

void HeadlessStartupFrame::set_session_identity(std::uint32_t first, std::uint32_t second) {
  // Kept here for later claims and shared file counts, and passed on at once so that letters_
  // follows a change of session file.
  identity_ = {first, second};
  letters_.set_identity(identity_);
}

std::string HeadlessStartupFrame::keyboard_file() {
  return std::string(config::text_of(file_.profile.keyboard_file));
}

void HeadlessStartupFrame::set_keyboard_file(std::string_view name) {
  config::set_text(file_.profile.keyboard_file, name);
}

void HeadlessStartupFrame::save_session() { file_.save(config::SaveMode::Always, true, metrics()); }

}  // namespace pelko::posix
