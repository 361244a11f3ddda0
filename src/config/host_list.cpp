#include "config/host_list.h"

#include <charconv>

namespace pelko::config {
namespace {

std::vector<std::string> read_list(platform::IniStore& ini, std::string_view key) {
  std::string text = ini.get_string(kHostListSection, key, "");
  if (text.size() > kHostListReadLimit) text.resize(kHostListReadLimit);
  if (!text.empty() && text.back() != ',') text.push_back(',');
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t comma = text.find(','); comma != std::string::npos;
       comma = text.find(',', from)) {
    out.emplace_back(trim_blanks(std::string_view(text).substr(from, comma - from)));
    from = comma + 1;
  }
  return out;
}

bool is_placeholder(std::string_view name) { return name == kPlaceholderHost; }

// An element cut to its longest length, without the blanks the cut may have left at its end
// (which the next load would drop, so the list would not read back as it was written).
std::string clipped(std::string_view text, std::size_t longest) {
  return std::string(trim_blanks(text.substr(0, longest)));
}

bool holds_comma(std::string_view text) { return text.find(',') != std::string_view::npos; }

}  // namespace

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::uint16_t port_from_text(std::string_view text) {
  text = trim_blanks(text);
  unsigned long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end == text.data() || value < 1 || value > 65535) return kDefaultPort;
  return static_cast<std::uint16_t>(value);
}

std::string message_with(std::string_view pattern, std::string_view value) {
  std::string out(pattern);
  for (std::string_view mark : {"%d", "%s"}) {
    if (const auto at = out.find(mark); at != std::string::npos) {
      out.replace(at, mark.size(), value);
      break;
    }
  }
  return out;
}

HostList HostList::load(platform::IniStore& ini, platform::Ui& ui) {
  const std::vector<std::string> names = read_list(ini, kHostnamesKey);
  const std::vector<std::string> ip_names = read_list(ini, kIpNamesKey);
  const std::vector<std::string> ports = read_list(ini, kPortsKey);
  const std::vector<std::string> tn3270e = read_list(ini, kTn3270eKey);
  const std::vector<std::string> lu_names = read_list(ini, kLuNamesKey);
  HostList list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // An empty element would otherwise end the table and lose the hosts after it.
    std::string name = clipped(names[i], kMaxHostNameLength);
    if (name.empty() || is_placeholder(name)) continue;
    if (list.hosts_.size() == kMaxHosts) {
      ui.message_box(message_with(kHostsLoadFullText, std::to_string(kMaxHosts)),
                     kHostsLoadFullCaption, platform::MessageIcon::Exclamation,
                     platform::MessageButtons::Ok);
      break;
    }
    HostRecord host = HostRecord::named(name);
    if (i < ip_names.size() && !ip_names[i].empty()) {
      host.ip_name = clipped(ip_names[i], kMaxHostNameLength);
    }
    if (i < ports.size()) host.port = port_from_text(ports[i]);
    if (i < tn3270e.size()) host.tn3270e = platform::parse_ini_int(tn3270e[i]).value_or(1) != 0;
    if (i < lu_names.size()) host.lu_name = clipped(lu_names[i], kMaxLuNameLength);
    list.hosts_.push_back(std::move(host));
  }
  return list;
}

bool HostList::save(platform::IniStore& ini) const {
  std::string names, ip_names, ports, tn3270e, lu_names;
  for (const HostRecord& h : hosts_) {
    if (h.host_name.empty() || is_placeholder(h.host_name)) continue;
    names += h.host_name + ',';
    ip_names += h.ip_name + ',';
    ports += std::to_string(h.port) + ',';
    tn3270e += h.tn3270e ? "1," : "0,";
    lu_names += h.lu_name + ',';
  }
  bool ok = ini.write_string(kHostListSection, kHostnamesKey, names);
  ok = ini.write_string(kHostListSection, kIpNamesKey, ip_names) && ok;
  ok = ini.write_string(kHostListSection, kPortsKey, ports) && ok;
  ok = ini.write_string(kHostListSection, kTn3270eKey, tn3270e) && ok;
  ok = ini.write_string(kHostListSection, kLuNamesKey, lu_names) && ok;
  return ok;
}

HostList::Added HostList::add(std::string_view typed, platform::Ui& ui, std::size_t* index) {
  const std::string_view name = trim_blanks(typed);
  if (name.empty() || is_placeholder(name)) return Added::Ignored;
  if (const auto at = find(name)) {
    if (index != nullptr) *index = *at;
    return Added::Ignored;
  }
  if (holds_comma(name)) {
    ui.message_box(message_with(kCommaInHostText, name), kHostNotAddedCaption,
                   platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
    return Added::Refused;
  }
  if (hosts_.size() >= kMaxHosts) {
    ui.message_box(message_with(kHostsAddFullText, std::to_string(kMaxHosts)), kHostNotAddedCaption,
                   platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
    return Added::Full;
  }
  hosts_.push_back(HostRecord::named(name.substr(0, kMaxHostNameLength)));
  if (index != nullptr) *index = hosts_.size() - 1;
  return Added::Yes;
}

void HostList::remove(std::size_t index) {
  if (index < hosts_.size()) hosts_.erase(hosts_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::optional<std::size_t> HostList::find(std::string_view host_name) const {
  for (std::size_t i = 0; i < hosts_.size(); ++i) {
    if (hosts_[i].host_name == host_name) return i;
  }
  return std::nullopt;
}

bool HostList::set_alias(std::size_t index, std::string_view alias, platform::Ui& ui) {
  if (index >= hosts_.size()) return false;
  const std::string_view name = trim_blanks(alias);
  if (holds_comma(name)) {
    ui.message_box(message_with(kCommaInAliasText, name), kAliasNotChangedCaption,
                   platform::MessageIcon::Exclamation, platform::MessageButtons::Ok);
    return false;
  }
  HostRecord& h = hosts_[index];
  h.ip_name = name.empty() ? h.host_name : std::string(name.substr(0, kMaxHostNameLength));
  return true;
}

}  // namespace pelko::config
