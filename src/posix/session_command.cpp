// `pelko session show FILE` prints every option of a session file, one "SECTION ITEM = value"
// line per option and one "Name = value" line per field without a keyword. `pelko session set
// FILE SECTION ITEM VALUE` changes one option with the option table's validation and saves the
// file; a refused value changes nothing. Both load the file as the program does, so an old file
// is shown (and saved) upgraded.
#include <charconv>
#include <iostream>
#include <memory>

#include "config/ini_file.h"
#include "config/options.h"
#include "config/profile_apply.h"
#include "config/profile_text.h"
#include "config/session_file.h"
#include "posix/commands.h"

namespace pelko::posix {
namespace {

constexpr const char* kUsage =
    "usage: pelko session show FILE [--ini FILE]\n"
    "       pelko session set FILE SECTION ITEM VALUE [--ini FILE]\n";

bool load_session(const std::string& file, config::SessionFile& session, HeadlessUi& ui,
                  std::string& error) {
  if (file.size() > static_cast<std::size_t>(config::kOptionTable[0].limit)) {
    error = "session file name longer than 127 characters: " + file;
    return false;
  }
  config::set_text(session.profile.session_file, file);
  if (session.load()) return true;
  error = ui.messages.empty() ? "cannot load " + file : ui.messages.back().text;
  return false;
}

// VALUE as the item wants it: a text item takes the words as they are, the others a number.
bool to_option_value(const config::OptionItem& item, const std::string& text,
                     config::OptionValue& value) {
  if (item.type == config::OptionType::Text) {
    value = text;
    return true;
  }
  long n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return false;
  value = n;
  return true;
}

std::string accepted_values(const config::OptionItem& item) {
  switch (item.type) {
    case config::OptionType::Text:
      return "a text of at most " + std::to_string(item.limit) + " characters";
    case config::OptionType::Bool:
      return "0 or 1";
    case config::OptionType::Byte:
    case config::OptionType::Word:
      return "a number from 0 to " + std::to_string(item.limit);
  }
  return {};
}

}  // namespace

int session_command(const std::vector<std::string>& argv) {
  Arguments args;
  std::string error;
  if (!parse_arguments(argv, {{"ini"}}, args, error) || args.positional.empty()) {
    std::cerr << "pelko session: " << (error.empty() ? "expected show or set" : error) << '\n'
              << kUsage;
    return kExitUsage;
  }
  const std::string& action = args.positional[0];
  const bool show = action == "show" && args.positional.size() == 2;
  const bool set = action == "set" && args.positional.size() == 5;
  if (!show && !set) {
    std::cerr << "pelko session: expected show FILE or set FILE SECTION ITEM VALUE\n" << kUsage;
    return kExitUsage;
  }

  std::unique_ptr<platform::IniStore> ini;
  const config::IniFileStore* ini_file = nullptr;
  if (const auto path = args.option("ini")) {
    auto store = std::make_unique<config::IniFileStore>(*path);
    ini_file = store.get();
    ini = std::move(store);
  } else {
    ini = std::make_unique<platform::NullIniStore>();
  }
  HeadlessUi ui;
  platform::NullSessionWindow window;
  config::SessionFile session(ui, *ini, window);
  if (!load_session(args.positional[1], session, ui, error)) {
    std::cerr << "pelko session: " << error << '\n';
    return kExitFailure;
  }
  if (show) {
    std::cout << config::describe_profile(session.profile);
    return kExitOk;
  }

  const std::string& section = args.positional[2];
  const std::string& item = args.positional[3];
  config::OptionResult why = config::OptionResult::Ok;
  const config::OptionItem* option = config::find_option(section, item, &why);
  if (option == nullptr) {
    std::cerr << "pelko session: " << config::option_result_text(why) << ": " << section << ' '
              << item << '\n';
    return kExitFailure;
  }
  config::OptionValue value;
  config::NullChangeEffects no_window;
  const config::OptionResult result =
      to_option_value(*option, args.positional[4], value)
          ? config::set_option(session.profile, section, item, value, no_window)
          : config::OptionResult::WrongKind;
  if (result != config::OptionResult::Ok) {
    std::cerr << "pelko session: " << option->section << ' ' << option->item << " refused '"
              << args.positional[4] << "': " << config::option_result_text(result) << "; it takes "
              << accepted_values(*option) << '\n';
    return kExitFailure;
  }
  if (!session.save(config::SaveMode::Always, true, {})) {
    std::cerr << "pelko session: "
              << (ui.messages.empty() ? std::string("cannot save") : ui.messages.back().text)
              << '\n';
    return kExitFailure;
  }
  // The session file is saved either way; only the next start's default is not.
  if (ini_file != nullptr && !ini_file->last_error().empty()) {
    std::cerr << "pelko session: LastSession not written to " << ini_file->path() << ": "
              << ini_file->last_error() << '\n';
  }
  return kExitOk;
}

}  // namespace pelko::posix
