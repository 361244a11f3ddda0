// A readable description of a whole profile: one line per option, "SECTION ITEM = value" for the
// items of the option table and "Name = value" for the fields without a keyword. `pelko session
// show` prints it, and the generator of the shipped session files reads it, so a profile
// described and read back is the same profile (text fields lose only what follows their zero).
//
// Values: numbers in decimal; texts in double quotes with \" \\ and \xNN escapes; raw bytes as
// hexadecimal pairs; palette entries as #rrggbb; colour items as "foreground background".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/session_profile.h"

namespace pelko::config {

enum class FieldKind : std::uint8_t { U8, U16, I16, I32, Text, Hex, Rgb, ColourPair };

struct NamedField {
  std::string_view name;
  FieldKind kind;
  std::size_t offset;  // ColourPair: the colour item
  std::size_t width;
};

// The fields that the option table does not reach, in record order.
const std::vector<NamedField>& named_fields();

std::string describe_profile(const SessionProfile& profile);

struct DescriptionError {
  int line = 0;
  std::string reason;
};

// Applies descriptions to a profile, line by line; a later line for the same field wins. Option
// items go through the option table's validation, so a description cannot hold a value that a
// macro could not set.
class DescriptionReader {
 public:
  explicit DescriptionReader(SessionProfile& profile);

  // False and the first error; the lines before it have been applied.
  bool apply(std::string_view text, DescriptionError& error);
  // The fields no line has given yet: the shipped files must give every one, so that no field is
  // left to chance.
  std::vector<std::string> missing() const;

 private:
  bool apply_line(std::string_view line, std::string& reason);

  SessionProfile* profile_;
  std::vector<bool> options_given_;
  std::vector<bool> fields_given_;
};

std::string quote_text(std::string_view text);

}  // namespace pelko::config
