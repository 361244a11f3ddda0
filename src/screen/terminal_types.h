// The terminal type table: the five terminal models, the name each sends during negotiation and
// its alternate screen size. The names can be overridden in the program settings; the User
// model's size comes from the session profile.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "screen/geometry.h"

namespace pelko::screen {

enum class TerminalModel : std::uint8_t { Mod2 = 0, Mod3 = 1, Mod4 = 2, Mod5 = 3, User = 4 };
inline constexpr int kTerminalModelCount = 5;

// Terminal type names are at most 19 characters.
inline constexpr std::size_t kMaxTerminalTypeName = 19;

struct TerminalType {
  std::string name;
  Geometry size;
};

class TerminalTypeTable {
 public:
  TerminalTypeTable();

  const TerminalType& entry(TerminalModel model) const {
    return entries_[static_cast<std::size_t>(model) % kTerminalModelCount];
  }
  // The name is cut to 19 characters and upper-cased, as the negotiation sends it.
  void set_name(TerminalModel model, std::string_view name);
  void set_user_size(Geometry size) { entries_[4].size = size; }

 private:
  std::array<TerminalType, kTerminalModelCount> entries_;
};

// Turns a stored model byte into a model; out-of-range bytes mean Mod 2.
constexpr TerminalModel terminal_model_from_byte(std::uint8_t b) {
  return b < kTerminalModelCount ? static_cast<TerminalModel>(b) : TerminalModel::Mod2;
}

}  // namespace pelko::screen
