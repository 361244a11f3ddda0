// The host list of the initialisation file: the hosts a user has connected to, shared by every
// session and offered by the connect dialog (and by `pelko start` without a host). It is kept as
// five parallel comma-separated lists in section `Pelko`, one element per host in the same
// order: `Hostnames`, `IPnames`, `Portnums`, `TN3270E` and `Lunames`.
//
// A comma inside a name would split it into two hosts at the next load, so names that hold one
// are refused; the placeholder the dialog shows for an empty list is never kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini_store.h"
#include "platform/ui.h"

namespace pelko::config {

inline constexpr std::size_t kMaxHosts = 300;
// Each of the five lists is read with at most this many characters.
inline constexpr std::size_t kHostListReadLimit = 32760;
inline constexpr std::size_t kMaxHostNameLength = 64;
inline constexpr std::size_t kMaxLuNameLength = 8;
inline constexpr std::uint16_t kDefaultPort = 23;
// Shown in the host field while the list is empty; a reserved name that reaches no host.
inline constexpr std::string_view kPlaceholderHost = "your.host.example";

inline constexpr std::string_view kHostListSection = "Pelko";
inline constexpr std::string_view kHostnamesKey = "Hostnames";
inline constexpr std::string_view kIpNamesKey = "IPnames";
inline constexpr std::string_view kPortsKey = "Portnums";
inline constexpr std::string_view kTn3270eKey = "TN3270E";
inline constexpr std::string_view kLuNamesKey = "Lunames";

inline constexpr std::string_view kHostsLoadFullCaption = "Error loading host names";
inline constexpr std::string_view kHostNotAddedCaption = "Host name not added";
// "%d" is the maximum, 300.
inline constexpr std::string_view kHostsLoadFullText =
    "Maximum number of hostnames was reached (%d)";
inline constexpr std::string_view kHostsAddFullText =
    "Maximum number of host names has been reached (%d)";
inline constexpr std::string_view kCommaInHostText = "A host name cannot contain a comma:\n%s";
inline constexpr std::string_view kCommaInAliasText = "An IP name cannot contain a comma:\n%s";
inline constexpr std::string_view kAliasNotChangedCaption = "IP name not changed";

struct HostRecord {
  std::string host_name;  // as shown in the list
  std::string ip_name;    // what is connected to; the host name unless an alias was given
  std::uint16_t port = kDefaultPort;
  bool tn3270e = true;
  std::string lu_name;

  static HostRecord named(std::string_view name) {
    return {std::string(name), std::string(name), kDefaultPort, true, {}};
  }
  bool operator==(const HostRecord&) const = default;
};

// A port of the lists or the port field: 1..65535, anything else (0, missing, out of range, not
// a number) is the telnet port 23.
std::uint16_t port_from_text(std::string_view text);

// Blanks removed at both ends.
std::string_view trim_blanks(std::string_view text);

// The "%d" / "%s" of a message text filled in.
std::string message_with(std::string_view pattern, std::string_view value);

class HostList {
 public:
  HostList() = default;
  explicit HostList(std::vector<HostRecord> hosts) : hosts_(std::move(hosts)) {}

  // Reads the five lists. More than kMaxHosts hosts are reported and the rest ignored; empty
  // names and the placeholder are skipped, their elements of the other lists with them.
  static HostList load(platform::IniStore& ini, platform::Ui& ui);
  // Writes all five keys; false when one could not be written.
  bool save(platform::IniStore& ini) const;

  enum class Added { Yes, Ignored, Full, Refused };
  // A typed host: blanks removed at both ends; an empty name, the placeholder or a name already
  // in the list is ignored (`index` then names the one already there, if any). A full list and a
  // name with a comma are refused with their message.
  Added add(std::string_view typed, platform::Ui& ui, std::size_t* index = nullptr);
  void remove(std::size_t index);
  std::optional<std::size_t> find(std::string_view host_name) const;
  // A new IP name for a host; refused (with its message) when it holds a comma. An empty alias
  // connects to the host name again.
  bool set_alias(std::size_t index, std::string_view alias, platform::Ui& ui);

  const std::vector<HostRecord>& hosts() const { return hosts_; }
  std::vector<HostRecord>& hosts() { return hosts_; }
  bool empty() const { return hosts_.empty(); }
  std::size_t size() const { return hosts_.size(); }
  HostRecord& operator[](std::size_t i) { return hosts_[i]; }
  const HostRecord& operator[](std::size_t i) const { return hosts_[i]; }

 private:
  std::vector<HostRecord> hosts_;
};

}  // namespace pelko::config
