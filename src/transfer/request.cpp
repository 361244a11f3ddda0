#include "transfer/request.h"

#include <algorithm>
#include <cctype>

namespace pelko::transfer {
namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper(c);
  return out;
}

bool all_digits(std::string_view s) {
  return !s.empty() && s.size() <= 9 &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool quoted(std::string_view s) { return s.size() >= 2 && s.front() == '\'' && s.back() == '\''; }

// Host and PC file names are compared without regard to case: neither system tells REPORT.TXT
// from report.txt.
bool same(char a, char b) { return upper(a) == upper(b); }

bool segment_stop(char c) { return c == '.' || c == '\''; }

}  // namespace

bool apply_transfer_option(TransferRequest& r, std::string_view word) {
  const std::string w = upper(word);
  if (w == "TEXT") {
    r.data_type = DataType::Text;
  } else if (w == "BINARY") {
    r.data_type = DataType::Binary;
  } else if (w == "REPLACE") {
    r.append = false;
  } else if (w == "APPEND") {
    r.append = true;
  } else if (w == "TSO") {
    r.host_system = HostSystem::Tso;
  } else if (w == "CMS") {
    r.host_system = HostSystem::Cms;
  } else if (w == "CICS") {
    r.host_system = HostSystem::Cics;
  } else {
    return false;
  }
  return true;
}

bool is_name_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::string host_safe_name(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (!is_name_character(c) && c != '.') c = '#';
  }
  return out;
}

std::string host_file_name(std::string_view typed, std::string_view member,
                           std::string_view high_level_qualifier) {
  const bool was_quoted = quoted(typed);
  const std::string_view name = was_quoted ? typed.substr(1, typed.size() - 2) : typed;
  if (member.empty()) {
    if (high_level_qualifier.empty()) return std::string(name);
    return concat({"'", name, "'"});
  }
  if (high_level_qualifier.empty() && !was_quoted) {
    return concat({name, "(", member, ")"});
  }
  return concat({"'", name, "(", member, ")'"});
}

std::string build_command(const TransferRequest& r, std::string_view high_level_qualifier,
                          char host_dollar) {
  std::string command = r.program;
  if (command == kDefaultProgram) command[3] = host_dollar;
  command += r.direction == Direction::Upload ? " put " : " get ";
  command += host_file_name(r.host_file, r.member, high_level_qualifier);
  const bool parenthesised = r.host_system != HostSystem::Tso;
  if (parenthesised) command += " (";
  if (r.data_type == DataType::Text) command += " ascii crlf";
  if (r.direction == Direction::Upload && r.append) command += " append";
  command += " ";
  command += r.parameters;
  if (parenthesised) command += " )";
  return upper(command);
}

std::optional<std::string> allocation_parameters(const Allocation& a, HostSystem system,
                                                 std::string& error) {
  std::string out;
  auto add = [&out](std::string_view text) {
    if (!out.empty()) out += ' ';
    out += text;
  };
  const bool tso = system == HostSystem::Tso;
  if (!a.record_format.empty()) {
    const std::string f = upper(a.record_format);
    if (f != "F" && f != "V" && f != "U") {
      error = "the record format must be F, V or U";
      return std::nullopt;
    }
    add(tso ? concat({"RECFM(", f, ")"}) : concat({"RECFM ", f}));
  }
  if (!a.lrecl.empty()) {
    if (!all_digits(a.lrecl)) {
      error = "the logical record length must be a number";
      return std::nullopt;
    }
    add(tso ? concat({"LRECL(", a.lrecl, ")"}) : concat({"LRECL ", a.lrecl}));
  }
  if (!a.blksize.empty()) {
    if (!tso) {
      error = "a block size is given for TSO data sets only";
      return std::nullopt;
    }
    if (!all_digits(a.blksize)) {
      error = "the block size must be a number";
      return std::nullopt;
    }
    add(concat({"BLKSIZE(", a.blksize, ")"}));
  }
  if (!a.space.empty()) {
    if (!tso) {
      error = "space is given for TSO data sets only";
      return std::nullopt;
    }
    const auto comma = a.space.find(',');
    const std::string_view primary = std::string_view(a.space).substr(0, comma);
    const std::string_view secondary =
        comma == std::string::npos ? std::string_view() : std::string_view(a.space).substr(comma + 1);
    if (!all_digits(primary) || (comma != std::string::npos && !all_digits(secondary))) {
      error = "space must be PRIMARY or PRIMARY,SECONDARY (tracks)";
      return std::nullopt;
    }
    add(concat({"SPACE(", a.space, ") TRACKS"}));
  }
  return out;
}

// Walking name and pattern together: equal characters pass; '?' passes one name character other
// than a point, a single quote or the end; '*' passes name characters up to the first that equals
// the pattern character after it (to the end when the '*' ends the pattern), never trying a later
// occurrence. The segment is taken around the name position where the last wildcard matched.
std::optional<std::string> match_wildcard(std::string_view name, std::string_view pattern) {
  std::size_t n = 0;
  std::size_t p = 0;
  std::optional<std::size_t> last_wildcard;
  while (p < pattern.size()) {
    const char pc = pattern[p];
    if (pc == '*') {
      last_wildcard = n;
      ++p;
      if (p == pattern.size()) {
        n = name.size();
      } else {
        while (n < name.size() && !same(name[n], pattern[p])) ++n;
      }
      continue;
    }
    if (pc == '?') {
      if (n >= name.size() || segment_stop(name[n])) return std::nullopt;
      last_wildcard = n;
      ++n;
      ++p;
      continue;
    }
    if (n >= name.size() || !same(name[n], pc)) return std::nullopt;
    ++n;
    ++p;
  }
  if (n != name.size()) return std::nullopt;
  const std::size_t at = last_wildcard.value_or(0);
  std::size_t from = at;
  while (from > 0 && !segment_stop(name[from - 1])) --from;
  std::size_t to = at;
  while (to < name.size() && !segment_stop(name[to])) ++to;
  return host_safe_name(name.substr(from, to - from));
}

std::string target_name(std::string_view target_pattern, std::string_view segment) {
  std::string out(target_pattern);
  if (const auto star = out.find('*'); star != std::string::npos) {
    out.replace(star, 1, segment);
  }
  return out;
}

SplitPattern split_directory(std::string_view pattern) {
  const auto slash = pattern.find_last_of('\\');
  if (slash == std::string_view::npos) return {{}, std::string(pattern)};
  return {std::string(pattern.substr(0, slash + 1)), std::string(pattern.substr(slash + 1))};
}

std::optional<std::string> macro_string_literal(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::optional<std::string> multiple_transfer_macro(const std::vector<MacroTransfer>& transfers,
                                                   std::string& error) {
  static constexpr std::string_view kSystems[] = {"TSO", "CMS", "CICS"};
  std::string text;
  for (const auto& t : transfers) {
    const auto pc = macro_string_literal(t.pc_directory + t.pc_file);
    const auto host = macro_string_literal(t.host_file);
    if (!pc || !host) {
      error = concat({"A file name holds a control character and cannot be transferred: ",
                      pc ? t.host_file : t.pc_directory + t.pc_file});
      return std::nullopt;
    }
    const std::string words = std::string(",\"") +
                              (t.data_type == DataType::Text ? "TEXT" : "BINARY") + "\",\"" +
                              (t.append ? "APPEND" : "REPLACE") + "\",\"" +
                              std::string(kSystems[static_cast<std::size_t>(t.host_system) % 3]) +
                              "\")";
    if (t.direction == Direction::Upload) {
      text += concat({"SendFile(", *pc, ",", *host, words, "\r\n"});
    } else {
      text += concat({"ReceiveFile(", *host, ",", *pc, words, "\r\n"});
    }
  }
  return text;
}

std::string_view list_macro_text(std::string_view name) {
  // TSO: LISTCAT prints one data set name a line, indented by two blanks, then READY.
  static constexpr std::string_view kTso =
      "* Lists the data sets of the TSO user for the transfer dialog.\r\n"
      "Key(\"Clear\")\r\n"
      "Wait(10, STATUS = \"UNLOCKED\")\r\n"
      "Type(\"LISTCAT\")\r\n"
      "Key(\"Enter\")\r\n"
      "Wait(30, OnScreen(\"READY\") = 1)\r\n"
      "For row = 1 To SCREENHEIGHT\r\n"
      "  line = Trim(Screen(row, 1))\r\n"
      "  If Len(line) > 0 And InStr(0, line, \" \") = 0 And line <> \"READY\" And line <> "
      "\"LISTCAT\"\r\n"
      "    XferAddStg(line)\r\n"
      "  EndIf\r\n"
      "Next row\r\n";
  // CMS: LISTFILE prints "FN FT FM" a line.
  static constexpr std::string_view kCms =
      "* Lists the files of the CMS user's A disk for the transfer dialog.\r\n"
      "Key(\"Clear\")\r\n"
      "Wait(10, STATUS = \"UNLOCKED\")\r\n"
      "Type(\"LISTFILE * * A\")\r\n"
      "Key(\"Enter\")\r\n"
      "Wait(30, OnScreen(\"Ready\") = 1)\r\n"
      "For row = 1 To SCREENHEIGHT\r\n"
      "  line = Trim(Screen(row, 1))\r\n"
      "  If Len(line) > 0 And Left(line, 5) <> \"Ready\" And Left(line, 8) <> \"LISTFILE\"\r\n"
      "    XferAddStg(line)\r\n"
      "  EndIf\r\n"
      "Next row\r\n";
  // Members of the data set XFERDSN: LISTDS ... MEMBERS prints them after "--MEMBERS--".
  static constexpr std::string_view kMembers =
      "* Lists the members of the data set XFERDSN for the transfer dialog.\r\n"
      "Key(\"Clear\")\r\n"
      "Wait(10, STATUS = \"UNLOCKED\")\r\n"
      "Type(\"LISTDS \" + XFERDSN + \" MEMBERS\")\r\n"
      "Key(\"Enter\")\r\n"
      "Wait(30, OnScreen(\"READY\") = 1)\r\n"
      "members = 0\r\n"
      "For row = 1 To SCREENHEIGHT\r\n"
      "  line = Trim(Screen(row, 1))\r\n"
      "  If line = \"READY\"\r\n"
      "    members = 0\r\n"
      "  EndIf\r\n"
      "  If members = 1 And Len(line) > 0\r\n"
      "    XferAddStg(line)\r\n"
      "  EndIf\r\n"
      "  If line = \"--MEMBERS--\"\r\n"
      "    members = 1\r\n"
      "  EndIf\r\n"
      "Next row\r\n";
  if (name == kTsoListMacro) return kTso;
  if (name == kCmsListMacro) return kCms;
  if (name == kMemberListMacro) return kMembers;
  return {};
}

MultiplePlan plan_multiple_transfer(const TransferRequest& request, std::string_view pc_directory,
                                    const std::vector<std::string>& names) {
  MultiplePlan plan;
  const bool upload = request.direction == Direction::Upload;
  const std::string& source = upload ? request.pc_file : request.host_file;
  const std::string& target = upload ? request.host_file : request.pc_file;
  if (target.find('*') == std::string::npos) {
    plan.error = upload ? kWildcardErrorUpload : kWildcardErrorDownload;
    return plan;
  }
  if (names.empty()) {
    plan.error = upload ? kNoPcFiles : kNoHostFiles;
    return plan;
  }
  if (upload) {
    const SplitPattern split = split_directory(source);
    if (split.pattern.empty() || split.pattern.find('\\') != std::string::npos) {
      plan.error = DialogMessage{kSourceSpecificationError, kSourceSpecificationError};
      return plan;
    }
    const std::string directory = split.directory.empty() ? std::string(pc_directory)
                                                          : split.directory;
    for (const auto& name : names) {
      const auto segment = match_wildcard(name, split.pattern);
      if (!segment) continue;
      plan.transfers.push_back({Direction::Upload, directory, name, target_name(target, *segment),
                                request.data_type, request.append, request.host_system});
    }
    if (plan.transfers.empty()) {
      plan.error = DialogMessage{kSourceSpecificationError, kNoPcMatch};
    }
    return plan;
  }
  // A download: the listed names are data sets, or members when the source names a member
  // pattern in parentheses.
  std::string pattern = source;
  std::string data_set;
  if (const auto open = source.find('('); open != std::string::npos && source.back() == ')') {
    data_set = source.substr(0, open);
    pattern = source.substr(open + 1, source.size() - open - 2);
  }
  const SplitPattern target_split = split_directory(target);
  for (const auto& name : names) {
    const auto segment = match_wildcard(name, pattern);
    if (!segment) continue;
    const std::string host = data_set.empty() ? name : concat({data_set, "(", name, ")"});
    plan.transfers.push_back({Direction::Download,
                              target_split.directory.empty() ? std::string(pc_directory)
                                                             : target_split.directory,
                              target_name(target_split.pattern, *segment), host,
                              request.data_type, request.append, request.host_system});
  }
  if (plan.transfers.empty()) plan.error = DialogMessage{kSourceSpecificationError, kNoHostMatch};
  return plan;
}

}  // namespace pelko::transfer
