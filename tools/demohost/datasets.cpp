/*
 * Stores data sets as plain files, checks their names and converts text between the PC and host
 * character sets. Names should pass through normalise first, because exists, read and write join
 * whatever they are given to the directory without checking it. Text is stored by converting each
 * byte with text_to_host and ending each record with kHostNewLine; read returns the raw bytes,
 * which split_records can cut up again. Nothing is cached, so each call sees the directory as it
 * is at that moment.
 */
#include "datasets.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "datastream.h"

namespace demohost {

// The control cases mirror those in text_to_pc and must change together, or a tab (0x09 to 0x05
// and back) would not survive a round trip. A PC line feed becomes 0x25, not kHostNewLine, so it
// does not end a record for split_records.
std::uint8_t text_to_host(std::uint8_t pc) {
  switch (pc) {
    case 0x09: return 0x05;
    case 0x0A: return 0x25;
    case 0x0D: return 0x0D;
    case 0x1A: return 0x3F;
    case 0x00: return 0x00;
    default: return to_ebcdic(static_cast<char>(pc));
  }
}

std::uint8_t text_to_pc(std::uint8_t host) {
  switch (host) {
    case 0x05: return 0x09;
    case 0x25: return 0x0A;
    case 0x0D: return 0x0D;
    case 0x3F: return 0x1A;
    case 0x00: return 0x00;
    default: return static_cast<std::uint8_t>(from_ebcdic(host));
  }
}

std::vector<Bytes> split_records(const Bytes& data) {
  std::vector<Bytes> records;
  Bytes current;
  for (auto b : data) {
    if (b == kHostNewLine) {
      records.push_back(std::move(current));
      // A moved-from vector has unspecified contents, so it is cleared before reuse.
      current.clear();
    } else {
      current.push_back(b);
    }
  }
  // Data without a final new-line still yields its last record, while a final new-line adds no
  // empty one. Two new-lines in a row do give an empty record.
  if (!current.empty()) records.push_back(std::move(current));
  return records;
}

std::string DataSets::normalise(const std::string& raw) {
  std::string name = raw;
  if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'') {
    name = name.substr(1, name.size() - 2);
  }
  // The limit applies after the quotes are gone, so a quoted name may be 46 characters long.
  if (name.empty() || name.size() > 44) return {};
  std::string out;
  // Starting as if after a dot makes the empty-qualifier test refuse a leading dot too.
  char prev = '.';
  for (char c : name) {
    const char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    const bool ok = (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' || u == '$' ||
                    u == '#' || u == '@' || u == '-';
    if (!ok) return {};
    if (u == '.' && prev == '.') return {};  // empty qualifier; also keeps ".." out of paths
    out += u;
    prev = u;
  }
  if (out.back() == '.') return {};
  return out;
}

std::vector<std::string> DataSets::list() const {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code, a directory that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& e : std::filesystem::directory_iterator(dir_, ec)) {
    if (!e.is_regular_file(ec)) continue;
    const std::string n = e.path().filename().string();
    // Skips files whose names are not already in catalogue form, such as "notes.txt" in lower
    // case.
    if (normalise(n) == n) names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool DataSets::exists(const std::string& name) const {
  std::error_code ec;
  return std::filesystem::is_regular_file(path(name), ec);
}

std::optional<Bytes> DataSets::read(const std::string& name) const {
  std::ifstream in(path(name), std::ios::binary);
  if (!in) return std::nullopt;
  // In large reads: a byte at a time was most of the host's time in a download. A read that
  // fails part way gives no data set rather than a short one.
  Bytes data;
  std::error_code ec;
  if (const auto size = std::filesystem::file_size(path(name), ec); !ec) data.reserve(size);
  while (in) {
    const std::size_t had = data.size();
    // When the buffer is exactly full, a peek tells the end of the file from growth, which saves a
    // needless megabyte. An empty file stops here and returns empty data, not nullopt.
    if (had == data.capacity() && in.peek() == std::ifstream::traits_type::eof()) break;
    // The rest of the size found above, then (a file that grew meanwhile) a megabyte at a time.
    const std::size_t chunk = data.capacity() > had ? data.capacity() - had : std::size_t{1} << 20;
    data.resize(had + chunk);
    in.read(reinterpret_cast<char*>(data.data() + had), static_cast<std::streamsize>(chunk));
    // Cuts the buffer back to what arrived, as the last read may be short.
    data.resize(had + static_cast<std::size_t>(in.gcount()));
  }
  // Reaching the end sets only eof and fail; bad means a real read error.
  if (in.bad()) return std::nullopt;
  return data;
}

std::string DataSets::write(const std::string& name, const Bytes& data, bool append) const {
  const std::string p = path(name);
  std::ofstream out(p, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  if (!out) return std::strerror(errno);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  // Forces buffered bytes out now, so a full disk is reported here and not lost when the stream
  // closes.
  out.flush();
  if (!out) return std::strerror(errno);
  return {};
}

void DataSets::seed_samples() const {
  // One listed data set is enough to stop the seeding, so the samples do not replace a user's
  // data.
  if (!list().empty()) return;
  auto text_set = [](const std::vector<std::string>& lines) {
    Bytes b;
    for (const auto& l : lines) {
      for (char c : l) b.push_back(text_to_host(static_cast<std::uint8_t>(c)));
      b.push_back(kHostNewLine);
    }
    return b;
  };
  std::vector<std::string> jcl = {
      "//DEMOJOB  JOB (ACCT),'PELKO DEMO',CLASS=A,MSGCLASS=X",
      "//STEP1    EXEC PGM=IEFBR14",
      "//DD1      DD DSN=DEMO.NEW.DATA,DISP=(NEW,CATLG),",
      "//            SPACE=(TRK,(1,1)),UNIT=SYSDA",
  };
  write("DEMO.JCL.CNTL", text_set(jcl), false);
  std::vector<std::string> text;
  for (int i = 1; i <= 60; ++i) {
    text.push_back("Line " + std::to_string(i) +
                   " of the sample text data set, long enough to show the columns.");
  }
  write("DEMO.TEXT.DATA", text_set(text), false);
  write("DEMO.README", text_set({"This host keeps its data sets in the --files directory.",
                                 "Use IND$FILE at the READY prompt to move them."}),
        false);
}

}  // namespace demohost
