// Values of the macro language: a signed number within +-99,999,999 or a text of at most 255
// characters. The text lives in a fixed buffer, and only its used part is ever copied, since
// values move between the expression stack and the variable store on every statement.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace pelko::macro {

enum class ValueType : std::uint8_t { None = 0, Number = 3, Text = 4 };

inline constexpr std::int32_t kNumberLimit = 99'999'999;
inline constexpr std::size_t kValueTextLimit = 255;

constexpr bool in_number_range(std::int64_t n) { return n >= -kNumberLimit && n <= kNumberLimit; }

struct Value {
  ValueType type = ValueType::None;
  std::int32_t number = 0;
  std::uint16_t length = 0;
  std::array<char, kValueTextLimit + 1> text;

  Value() = default;
  Value(const Value& other) { copy_from(other); }
  Value& operator=(const Value& other) {
    copy_from(other);
    return *this;
  }

  std::string_view view() const { return {text.data(), length}; }
  void clear() {
    type = ValueType::None;
    number = 0;
    length = 0;
  }
  void set_number(std::int32_t n) {
    type = ValueType::Number;
    number = n;
    length = 0;
  }
  // Callers keep the text within 255 characters; a longer one is cut.
  void set_text(std::string_view s) {
    type = ValueType::Text;
    number = 0;
    length = static_cast<std::uint16_t>(s.size() < kValueTextLimit ? s.size() : kValueTextLimit);
    if (length > 0) std::memcpy(text.data(), s.data(), length);
  }
  void copy_from(const Value& other) {
    type = other.type;
    number = other.number;
    length = other.length;
    if (length > 0) std::memcpy(text.data(), other.text.data(), length);
  }
};

}  // namespace pelko::macro
