/*
 * Sorts each argument into a positional or an option checked against the caller's list. The first
 * error ends the walk, and what was stored before it stays in `out`.
 */
#include "posix/command_line.h"

namespace pelko::posix {

bool parse_arguments(const std::vector<std::string>& argv, const std::vector<OptionSpec>& specs,
                     Arguments& out, std::string& error) {
  for (std::size_t i = 0; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    // A lone "--" is too short to be an option and counts as positional.
    if (a.size() < 3 || a.compare(0, 2, "--") != 0) {
      out.positional.push_back(a);
      continue;
    }
    std::string name = a.substr(2);
    std::optional<std::string> value;
    if (const auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    const OptionSpec* match = nullptr;
    for (const auto& s : specs) {
      if (s.name == name) match = &s;
    }
    if (match == nullptr) {
      error = "unknown option --" + name;
      return false;
    }
    if (match->takes_value && !value) {
      if (i + 1 >= argv.size()) {
        error = "option --" + name + " needs a value";
        return false;
      }
      // The next argument is taken whatever it looks like: `--model --send` gives model the value
      // "--send".
      value = argv[++i];
    }
    out.options.emplace(name, value.value_or(""));
  }
  return true;
}

}  // namespace pelko::posix
