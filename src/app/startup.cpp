/*
 * Takes a main window from parsed command line to placed window, and decides what its first paint
 * connects to and what a close request does. run_startup drives the order: program settings come
 * first because later steps read them, then the session file is chosen and loaded into the
 * profile, and the steps after that work from the profile. Every window operation goes through
 * StartupFrame, while the results come back in StartupResult. A step that cannot go on returns at
 * once, so the frame gets no further calls. The smaller functions take their inputs as arguments
 * and keep no state between calls.
 */
#include "app/startup.h"

#include <algorithm>
#include <array>

#include "config/session_profile.h"
#include "keyboard/key_functions.h"

namespace pelko::app {

SessionFileChoice choose_session_file(std::string_view command_line_file,
                                      std::string_view last_session) {
  SessionFileChoice choice;
  choice.from_command_line = !command_line_file.empty();
  choice.name = config::session_work_name(choice.from_command_line ? command_line_file
                                                                   : last_session);
  return choice;
}

// The name goes into the profile before each attempt because load() takes no argument. After a
// fallback the profile therefore names "standard.ses", not the file asked for.
bool load_session_with_fallback(config::SessionFile& file, std::string_view name) {
  config::set_text(file.profile.session_file, name);
  if (file.load()) return true;
  // The standard file has just failed here, so a second attempt at the same name is skipped.
  if (name == kStandardSession) return false;
  config::set_text(file.profile.session_file, kStandardSession);
  return file.load();
}

int lowest_free_session_index(const std::vector<int>& taken) {
  std::array<bool, kSessionLetters> used{};
  for (int index : taken) {
    // Indexes outside 0..25 are dropped before they can reach the array, and a duplicate just
    // marks its slot again: {1, 0, 0, 2} leaves 3 as the first free one.
    if (index >= 0 && index < kSessionLetters) used[static_cast<std::size_t>(index)] = true;
  }
  for (int i = 0; i < kSessionLetters; ++i) {
    if (!used[static_cast<std::size_t>(i)]) return i;
  }
  return -1;
}

FirstPaintAction first_paint_action(const CommandLine& command_line,
                                    bool session_file_from_command_line) {
  FirstPaintAction action;
  const std::string& url = command_line.slots[kUrlSlot];
  const std::string& host = command_line.slots[kHostSlot];
  const std::string& secure_url = command_line.slots[kSecureUrlSlot];
  if (!secure_url.empty() && url.empty()) {
    // The host name's own TLS form, so that the session file and the connect dialog show it.
    action.kind = FirstPaintAction::Kind::ConnectToHost;
    // The branch condition rules out an empty string, so size() - 1 cannot wrap.
    // "host.example:2992/" becomes "L:host.example:2992".
    action.host = "L:" + secure_url.substr(0, secure_url.size() - 1);
  } else if (!url.empty()) {
    action.kind = FirstPaintAction::Kind::ConnectToHost;
    action.host = url.substr(0, url.size() - 1);  // the closing "/", or whatever stands last
    // The host connected to is the one a reconnect goes back to, whichever option named it.
    action.also_last_host = true;
  } else if (!host.empty()) {
    action.kind = FirstPaintAction::Kind::ConnectToHost;
    action.host = host;
    action.also_last_host = true;
  } else {
    action.clear_session_file = !session_file_from_command_line;
  }
  return action;
}

bool alt_key_opens_menu_too(const keyboard::KeyboardTable& table, bool right_alt) {
  constexpr int kShiftState = 1;
  const keyboard::KeyWord word =
      table.word(right_alt ? kRightAltPosition : kLeftAltPosition, kShiftState);
  return word.is(keyboard::Edit::NoFunction);
}

StartupResult run_startup(StartupContext c, StartupFrame& frame,
                          const config::WindowMetrics& metrics) {
  StartupResult result;
  // Marks the shared result as Fatal and returns a copy, so a failing step can leave with one
  // return statement.
  const auto fatal = [&result] {
    result.kind = StartupResult::Kind::Fatal;
    return result;
  };
  config::set_text(c.session_file.profile.session_file, c.command_line.session_file());

  if (!frame.load_key_list()) return fatal();
  frame.create_interface_fonts();
  // Must precede the font check and the copy buffer size below, which both read these settings.
  c.settings = config::read_program_settings(c.ini);
  c.session_file.no_auto_save = c.settings.no_auto_save != 0;
  if (c.settings.font_already_loaded == 0) frame.add_program_fonts();
  frame.create_child_windows();

  result.event_macros.protect = frame.program_file_exists("protect.ext");
  result.event_macros.tpx_swap = frame.program_file_exists(kTpxSwapMacroFile);
  result.event_macros.locked = frame.program_file_exists("locked.ext");

  const auto choice =
      choose_session_file(c.command_line.session_file(), config::read_last_session(c.ini));
  result.session_file_from_command_line = choice.from_command_line;
  if (!load_session_with_fallback(c.session_file, choice.name)) {
    result.kind = StartupResult::Kind::Quit;
    result.exit_code = kNoSessionFileExitCode;
    return result;
  }
  config::SessionProfile& profile = c.session_file.profile;
  frame.apply_profile();
  if (!frame.load_country_tables()) return fatal();
  frame.start_frame_timer();
  if (!frame.load_keyboard_toolbar_keypad()) return fatal();
  frame.create_terminal_fonts();
  if (profile.menu_bar_hidden == 0) frame.build_menus();
  // One buffer more than the profile asks for, with a negative count taken as 0: 3 gives 4, and -2
  // gives 1.
  frame.allocate_copy_buffers(std::max<int>(profile.number_of_copy_buffers, 0) + 1,
                              config::copy_buffer_bytes(c.settings));

  result.session_index = frame.take_session_index(profile.window_state);
  if (result.session_index < 0) {
    c.ui.message_box(kTooManySessionsText, kErrorCaption, platform::MessageIcon::Exclamation,
                     platform::MessageButtons::Ok);
    result.kind = StartupResult::Kind::Quit;
    result.exit_code = 0;
    return result;
  }
  frame.notify_sessions();
  if (profile.tool_bar_hidden != 0) frame.hide_toolbar();
  frame.add_bar_items_to_system_menu();
  // Keeps the low seven bits, so the icon number lies in 0..127.
  frame.set_class_icon(profile.window_icon & 0x7F);
  frame.create_palette();
  // The move has to come before place_window, which reads the position from the profile. It is
  // also saved, so a file with left 100 holds 122 afterwards.
  if (frame.shared_file_count() > 0) {
    profile.window_left = static_cast<std::int16_t>(profile.window_left + kSharedFileOffset);
    profile.window_top = static_cast<std::int16_t>(profile.window_top + kSharedFileOffset);
    c.session_file.save(config::SaveMode::Always, false, metrics);
  }
  frame.set_title();
  frame.place_window(profile);
  if (profile.keypad_shown != 0) frame.open_keypad();
  return result;
}

CloseDecision decide_close(std::string_view shutdown_macro, std::string_view last_played_macro,
                           bool ask_before_closing, int session_index, platform::Ui& ui) {
  CloseDecision decision;
  // A macro that was the last one played is not started again. The close request that follows it
  // therefore falls through to the question instead of looping.
  if (!shutdown_macro.empty() && shutdown_macro != last_played_macro) {
    decision.kind = CloseDecision::Kind::PlayShutdownMacro;
    decision.macro = std::string(shutdown_macro);
    return decision;
  }
  if (ask_before_closing) {
    std::string text = "Ok to close session ";
    text += session_letter(session_index);
    text += " ?";
    const auto answer = ui.message_box(text, "Pelko", platform::MessageIcon::Question,
                                       platform::MessageButtons::OkCancel);
    if (answer != platform::MessageAnswer::Ok) decision.kind = CloseDecision::Kind::Keep;
  }
  return decision;
}

}  // namespace pelko::app
