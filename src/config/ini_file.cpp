/*
 * Reads and edits initialisation text by cutting it into lines that remember their byte offsets,
 * so an edit can replace or insert one line and copy the rest unchanged. ini_lookup and
 * ini_with_value are pure functions on text and share the same line parsers, which keeps reads and
 * writes agreed on what a section or key is. IniFileStore wraps them with disk access: each call
 * reads the file afresh, and a failed read sets a flag that blocks later writes.
 */
#include "config/ini_file.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <vector>

namespace pelko::config {
namespace {

// A carriage return counts as a blank, so that a value reads the same whatever line ends the file
// mixes and whether its last line is ended.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The result is a view into the caller's text and lives no longer than that text. A string of
// blanks becomes empty.
std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// Folds ASCII letters only, whatever the locale; other bytes must match exactly.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
  a = trim(a);
  b = trim(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// One line of the file: where it starts, its content without the line end, and where the next
// line starts.
struct Line {
  // For "A=1\r\nB=2" the first line has start 0, content "A=1" and next 5; the second has start 5,
  // content "B=2", next 8 and is not ended.
  std::size_t start;
  std::string_view content;
  std::size_t next;
  bool ended;  // by a line feed; the last line of a file may not be
};

std::vector<Line> split_lines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto nl = text.find('\n', at);
    const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view content = text.substr(at, end - at);
    // Takes off one carriage return only. A further one stays in the content, where trim drops it
    // as a blank.
    if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
    const std::size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
    lines.push_back({at, content, next, nl != std::string_view::npos});
    // This moves forward in each round, so the loop ends. A final line feed does not produce an
    // extra empty line.
    at = next;
  }
  return lines;
}

// The section a header line names, if the line is a header.
std::optional<std::string_view> section_name(std::string_view line) {
  line = trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const auto close = line.find(']');
  // A "[" without "]" is no header, and key_line rejects it too, so such a line is skipped. Text
  // after the "]" is ignored.
  if (close == std::string_view::npos) return std::nullopt;
  return trim(line.substr(1, close - 1));
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

std::optional<KeyLine> key_line(std::string_view line) {
  const std::string_view t = trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
  // The first "=" splits the line: "a=b=c" gives the key "a" and the value "b=c".
  const auto eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return KeyLine{trim(t.substr(0, eq)), trim(t.substr(eq + 1))};
}

// The whole file, as far as it reads; the stream's bad bit says whether it stopped short.
std::string read_all(std::ifstream& in) {
  std::string out;
  std::array<char, 4096> buffer{};
  // The last, short block makes read fail but still has a count, so it must be appended: 5000
  // bytes arrive as 4096 and then 904.
  while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0) {
    out.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
  }
  return out;
}

// One CR LF anywhere decides the ending for added lines; text without one, even empty text, gets a
// plain line feed.
std::string_view line_end_of(std::string_view text) {
  return text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
}

}  // namespace

std::optional<std::string> ini_lookup(std::string_view text, std::string_view section,
                                      std::string_view key) {
  bool in_section = false;
  bool seen_section = false;
  for (const Line& l : split_lines(text)) {
    if (const auto name = section_name(l.content)) {
      // Only the first section of a name counts.
      if (in_section) return std::nullopt;
      in_section = !seen_section && same_name(*name, section);
      seen_section = seen_section || in_section;
      continue;
    }
    if (!in_section) continue;
    const auto kl = key_line(l.content);
    // Returning at the first match below is what makes the first of duplicate keys win.
    if (!kl || !same_name(kl->key, key)) continue;
    std::string_view v = kl->value;
    // The size check keeps a lone quote from counting as both ends. Blanks inside the quotes
    // survive, because trimming came before.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
      v = v.substr(1, v.size() - 2);
    }
    return std::string(v);
  }
  return std::nullopt;
}

bool ini_can_store(std::string_view section, std::string_view key, std::string_view value) {
  const auto clean = [](std::string_view s) {
    // The explicit length 3 is needed to include the zero, which would otherwise end the literal.
    return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
  };
  // Readers trim a line before looking at its first character, so the key is tested in trimmed
  // form: " ;K" would read as a comment.
  const std::string_view k = trim(key);
  return clean(section) && clean(key) && clean(value) && !trim(section).empty() &&
         section.find(']') == std::string_view::npos && !k.empty() && k.front() != ';' &&
         k.front() != '[' && key.find('=') == std::string_view::npos;
}

std::string ini_with_value(std::string_view text, std::string_view section, std::string_view key,
                           std::string_view value) {
  const std::string_view eol = line_end_of(text);
  const std::string new_line = std::string(trim(key)) + "=" + std::string(value);
  const std::vector<Line> lines = split_lines(text);

  std::optional<std::size_t> header;
  // The last key line of the section, so that a new key lands above blank lines and comments that
  // trail the section.
  std::optional<std::size_t> last_key;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (const auto name = section_name(lines[i].content)) {
      // Stops at the next header, so a later section of the same name is left alone, as ini_lookup
      // would not read it.
      if (header) break;
      if (same_name(*name, section)) header = i;
      continue;
    }
    if (!header) continue;
    const auto kl = key_line(lines[i].content);
    if (!kl) continue;
    if (same_name(kl->key, key)) {
      const Line& l = lines[i];
      std::string out(text.substr(0, l.start));
      out += new_line;
      // Resumes right after the old content, so the line keeps its own line end. The key takes the
      // caller's spelling.
      out += text.substr(l.start + l.content.size());
      return out;
    }
    last_key = i;
  }

  std::string out(text);
  if (!header) {
    // Without this the header would be glued to an unended last line and not be recognised.
    if (!out.empty() && out.back() != '\n') out += eol;
    out += '[';
    out += trim(section);
    out += ']';
    out += eol;
    out += new_line;
    out += eol;
    return out;
  }
  const Line& after = lines[last_key ? *last_key : *header];
  std::string insert;
  // An unended line gets its line end before the new key, which then becomes the unended last
  // line: "[B]\nB=2" with D=4 gives "[B]\nB=2\nD=4".
  if (!after.ended) insert += eol;
  insert += new_line;
  if (after.ended) insert += eol;
  out.insert(after.next, insert);
  return out;
}

IniFileStore::ReadResult IniFileStore::read(std::string& text) {
  text.clear();
  // Binary mode keeps carriage returns in the text, so a write can put them back unchanged.
  std::ifstream in(path_, std::ios::binary);
  if (in) {
    text = read_all(in);
    // Reaching the end of the file sets other bits; the bad bit means an I/O error.
    if (!in.bad()) return ReadResult::Whole;
  } else {
    std::error_code ec;
    // Only a file known to be absent counts as Missing; any other failure to open falls through to
    // Failed. The error_code form reports errors without throwing.
    if (std::filesystem::status(path_, ec).type() == std::filesystem::file_type::not_found) {
      return ReadResult::Missing;
    }
  }
  // Drops a partial read, so that no caller takes it for the whole file. The flag is not reset
  // anywhere in this class.
  text.clear();
  unreadable_ = true;
  return ReadResult::Failed;
}

std::string IniFileStore::get_string(std::string_view section, std::string_view key,
                                     std::string_view default_value) {
  std::string text;
  // Missing and failed reads both give the default, but a failed one also blocks later writes. A
  // key that is present with an empty value returns the empty string, not the default.
  if (read(text) != ReadResult::Whole) return std::string(default_value);
  const auto v = ini_lookup(text, section, key);
  return v ? *v : std::string(default_value);
}

bool IniFileStore::write_string(std::string_view section, std::string_view key,
                                std::string_view value) {
  last_error_.clear();
  if (!ini_can_store(section, key, value)) {
    last_error_ = "the value cannot be stored as one line";
    return false;
  }
  std::string text;
  // The result is judged through the flag: a missing file leaves text empty and the flag unset, so
  // the write starts a new file with just this section and key.
  if (!unreadable_) read(text);
  if (unreadable_) {
    last_error_ = "the file could not be read, and a write would lose what it holds";
    return false;
  }
  platform::FileWriteError error;
  if (platform::write_file_atomically(path_, ini_with_value(text, section, key, value), error,
                                      new_file_mode_)) {
    return true;
  }
  last_error_ = error.text;
  return false;
}

}  // namespace pelko::config
