// The `pelko` program's command line: a command word, then options of the form --name VALUE or
// --name=VALUE, and positional arguments. Each command says which options it takes.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pelko::posix {

struct Arguments {
  std::vector<std::string> positional;
  std::multimap<std::string, std::string> options;  // several --send options keep their order

  std::optional<std::string> option(const std::string& name) const {
    const auto it = options.find(name);
    if (it == options.end()) return std::nullopt;
    return it->second;
  }
};

struct OptionSpec {
  std::string name;
  bool takes_value = true;
};

// Splits argv (after the command word); false and a message on an unknown option or a missing
// value.
bool parse_arguments(const std::vector<std::string>& argv, const std::vector<OptionSpec>& specs,
                     Arguments& out, std::string& error);

}  // namespace pelko::posix
