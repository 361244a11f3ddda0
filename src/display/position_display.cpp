#include "display/position_display.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <string_view>

namespace pelko::display {

namespace {

constexpr std::array<std::string_view, 9> kEditNames = {"EDIT",     "VIEW",      "ISREDDE",
                                                        "ISREDDE2", "ISREDDE3",  "ISREDDE4",
                                                        "ISREDDE5", "SDSF EDIT", "ISFEPAN4"};
constexpr std::array<std::string_view, 2> kBrowseNames = {"BROWSE", "ISRBROBA"};

// Column numbers on these panels are short; more digits than this is not such a panel, and
// would overflow.
constexpr int kMaxDigits = 9;

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

class Panel {
 public:
  explicit Panel(const DisplaySnapshot& s) : s_(s), rows_(s.rows()), columns_(s.columns()) {}

  int columns() const { return columns_; }

  // The character at (row, column), or NUL outside the screen.
  char at(int row, int column) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return '\0';
    return static_cast<char>(s_.at(s_.character, row * columns_ + column));
  }

  template <std::size_t N>
  bool matches(int row, int column, const std::array<std::string_view, N>& names) const {
    if (at(row, column) != ' ') return false;
    for (const std::string_view name : names) {
      bool ok = true;
      for (std::size_t i = 0; i < name.size() && ok; ++i) {
        ok = at(row, column + 1 + static_cast<int>(i)) == name[i];
      }
      if (ok) return true;
    }
    return false;
  }

  // A decimal number starting at (row, column) and followed by a blank. Zero counts as no number:
  // a panel never numbers its columns from 0.
  std::optional<int> number_at(int row, int column) const {
    int value = 0;
    int digits = 0;
    // At most kMaxDigits are taken, so the value cannot overflow; a longer run of digits is then
    // refused by the blank that must follow.
    while (digits < kMaxDigits) {
      const char c = at(row, column + digits);
      if (!is_digit(c)) break;
      value = value * 10 + (c - '0');
      ++digits;
    }
    if (digits == 0 || at(row, column + digits) != ' ' || value == 0) {
      return std::nullopt;
    }
    return value;
  }

  // A number whose last digit is at (row, column).
  std::optional<int> number_ending_at(int row, int column) const {
    if (!is_digit(at(row, column))) return std::nullopt;
    int first = column;
    while (first > column - kMaxDigits && is_digit(at(row, first - 1))) {
      --first;
    }
    const auto n = number_at(row, first);
    if (!n) return std::nullopt;
    // The number must end exactly there, not run on to the right.
    return at(row, column + 1) == ' ' ? n : std::nullopt;
  }

  bool is_separator(int row) const {
    static constexpr std::string_view kSeparator = ".  .  .  .";
    for (std::size_t i = 0; i < kSeparator.size(); ++i) {
      if (at(row, 1 + static_cast<int>(i)) != kSeparator[i]) return false;
    }
    return true;
  }

 private:
  const DisplaySnapshot& s_;
  int rows_;
  int columns_;
};

struct Rule {
  bool edit;
  int name_row;
  int min_row;
  int number_column;
};

// Tried in order on 80 and 132 columns; the first whose name and cursor limits hold decides.
constexpr Rule kRules80[] = {
    {true, 2, 4, 68}, {false, 2, 4, 72}, {true, 0, 3, 68}, {false, 0, 3, 68}};
constexpr Rule kRules132[] = {
    {true, 2, 4, 120}, {false, 2, 4, 124}, {true, 0, 3, 120}, {false, 0, 3, 124}};

struct RuleResult {
  bool applied = false;       // a rule's name and cursor limits held
  std::optional<int> column;  // its data column, unless the number was unreadable
};

RuleResult apply_rules(const Panel& p, std::span<const Rule> rules, int top, int r, int c) {
  for (const Rule& rule : rules) {
    const int name_row = top + rule.name_row;
    const bool named =
        rule.edit ? p.matches(name_row, 0, kEditNames) : p.matches(name_row, 0, kBrowseNames);
    if (!named || r < rule.min_row || (rule.edit && c < 8)) continue;
    const auto n = p.number_at(name_row, rule.number_column);
    if (!n) return {true, std::nullopt};
    return {true, rule.edit ? c - 8 + *n : c + *n};
  }
  return {};
}

std::optional<int> data_column_80(const Panel& p, int row, int column) {
  // In a split screen the panel of the cursor starts below the last separator above it.
  int top = 0;
  for (int s = row; s >= 0; --s) {
    if (p.is_separator(s)) {
      if (row - s < 5) return std::nullopt;
      top = s + 1;
      break;
    }
  }
  return apply_rules(p, kRules80, top, row - top, column).column;
}

std::optional<int> data_column_132(const Panel& p, int row, int column) {
  if (const RuleResult found = apply_rules(p, kRules132, 0, row, column); found.applied) {
    return found.column;
  }
  // A panel whose title does not start the row: its columns are found between the dots that
  // bound its scale line.
  int first_dot = -1;
  for (int x = 0; x < 30 && first_dot < 0; ++x) {
    if (p.at(3, x) == '.') first_dot = x;
  }
  int last_dot = -1;
  for (int x = p.columns() - 1; x >= p.columns() - 30 && last_dot < 0; --x) {
    if (p.at(2, x) == '.') last_dot = x;
  }
  if (first_dot < 0 || last_dot < 0) return std::nullopt;
  const int pd = first_dot;
  const int qd = last_dot;
  if (p.matches(2, pd + 2, kEditNames)) {
    if (column < pd + 10 || column > qd - 2) return std::nullopt;
    const auto n = p.number_ending_at(2, qd - 13);
    if (!n) return std::nullopt;
    return column - pd - 10 + *n;
  }
  if (p.matches(2, pd + 2, kBrowseNames)) {
    if (column < pd + 2 || column > qd - 2) return std::nullopt;
    const auto n = p.number_at(2, qd - 9);
    if (!n) return std::nullopt;
    return column - pd - 2 + *n;
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> ispf_data_column(const DisplaySnapshot& s, int row, int column) {
  const Panel p(s);
  if (row < 0 || row >= s.rows() || column < 0 || column >= s.columns()) return std::nullopt;
  if (s.columns() == 80) return data_column_80(p, row, column);
  if (s.columns() == 132) return data_column_132(p, row, column);
  return std::nullopt;
}

std::string position_text(const DisplaySnapshot& s, std::optional<SelectionSize> selection,
                          bool modify_column_in_ispf) {
  char buffer[40];
  if (selection) {
    std::snprintf(buffer, sizeof buffer, "%dx%d", selection->rows, selection->columns);
  } else {
    const int cursor = s.size() > 0 ? std::clamp(s.cursor, 0, s.size() - 1) : 0;
    const auto rc = s.size() > 0 ? s.geometry.to_row_column(cursor) : screen::RowColumn{};
    const auto data = modify_column_in_ispf ? ispf_data_column(s, rc.row, rc.column) : std::nullopt;
    if (data) {
      std::snprintf(buffer, sizeof buffer, "%d/%d", rc.row + 1, *data);
    } else {
      std::snprintf(buffer, sizeof buffer, "%d,%d", rc.row + 1, rc.column + 1);
    }
  }
  std::string text(buffer);
  if (text.size() > 19) text.resize(19);
  return text;
}

}  // namespace pelko::display
