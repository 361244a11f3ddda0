/*
 * Joins the session frame to the POSIX socket, the event loop and the letter files. The frame
 * calls back into this object for a session index, for the shared-file count and for the
 * first-record timer, which the loop holds. The identity reported through set_session_identity is
 * kept here because claiming a letter and counting sessions on the same file both need it. start()
 * prepares the letter directory before the frame's start-up runs, and end() finishes the frame
 * before the letter is given back.
 */
#include "posix/native_session.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>


namespace pelko::posix {
namespace {

bool is_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// mkdir -p for the directories of the configuration path; an existing one is fine.
void make_directories(const std::string& path) {
  // The search starts at 1 to skip the root slash: /home/u/.config makes /home and /home/u here,
  // and the last call makes the whole path. Results are ignored, so an existing directory does not
  // stop the walk.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    ::mkdir(path.substr(0, slash).c_str(), 0700);
  }
  ::mkdir(path.c_str(), 0700);
}

}  // namespace

std::string native_ini_path(const std::string& program_directory) {
  const std::string located = config::ini_file_location(
      program_directory, is_file(program_directory + "/" + std::string(config::kIniFileName)), '/');
  if (located != config::kIniFileName) return located;
  std::string base;
  // A variable that is empty or does not hold an absolute path counts as unset.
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

// Members are built in the order of their declaration, so ini_ uses program_directory before the
// frame takes it by move, and the loop gets a frame that exists.
NativeSession::NativeSession(HeadlessUi& ui, app::CommandLine command_line,
                             std::string program_directory, std::string letters_directory,
                             platform::MacroDesktop* desktop)
    : ui_(ui),
      ini_(std::make_unique<config::IniFileStore>(native_ini_path(program_directory))),
      letters_(std::in_place, std::move(letters_directory)),
      frame_(std::make_unique<app::SessionFrame>(
          app::FramePlatform{ui_, clock_, socket_, *ini_, *this, std::move(program_directory),
                            /*file_chooser=*/nullptr, /*printers=*/nullptr, &tls_, desktop},
          std::move(command_line))),
      loop_(std::make_unique<EventLoop>(socket_, *frame_)) {}

// letters_ stays empty here, so the session index is -1, the shared count is 0 and start() would
// return Fatal.
NativeSession::NativeSession(HeadlessUi& ui, std::string program_directory)
    : ui_(ui),
      ini_(std::make_unique<platform::NullIniStore>()),
      frame_(std::make_unique<app::SessionFrame>(
          app::FramePlatform{ui_, clock_, socket_, *ini_, *this, std::move(program_directory),
                            /*file_chooser=*/nullptr, /*printers=*/nullptr, &tls_})),
      loop_(std::make_unique<EventLoop>(socket_, *frame_)) {}

NativeSession::~NativeSession() { end(); }

app::StartupResult NativeSession::start(std::string& error) {
  if (!letters_ || !letters_->prepare(error)) {
    app::StartupResult fatal;
    fatal.kind = app::StartupResult::Kind::Fatal;
    return fatal;
  }
  return frame_->start();
}

void NativeSession::end() {
  if (ended_) return;
  // Set first, so that the destructor's call after an explicit end() does nothing.
  ended_ = true;
  frame_->end();
  if (letters_) letters_->release();
}

int NativeSession::take_session_index(int window_state) {
  return letters_ ? letters_->claim(identity_, window_state) : -1;
}

int NativeSession::shared_file_count() {
  return letters_ ? letters_->shared_file_count(identity_) : 0;
}

void NativeSession::start_first_record_timer(int milliseconds) {
  loop_->start_first_record_timer(milliseconds);
}

void NativeSession::kill_first_record_timer() { loop_->kill_first_record_timer(); }

void NativeSession::set_session_identity(std::uint32_t first, std::uint32_t second) {
  identity_ = {first, second};
  if (letters_) letters_->set_identity(identity_);
}

}  // namespace pelko::posix
