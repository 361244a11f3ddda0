// Arbitrary text as the initialisation file's host list: loading never fails and keeps at most
// 300 hosts with ports of 1 to 65535, and a list that could be written reads back as the same
// hosts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/host_list.h"
#include "config/ini_file.h"
#include "platform/ui.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pelko;
  config::MemoryIniStore ini{std::string(reinterpret_cast<const char*>(data), size)};
  platform::NullUi ui;
  const config::HostList list = config::HostList::load(ini, ui);
  if (list.size() > config::kMaxHosts) std::abort();
  for (const config::HostRecord& h : list.hosts()) {
    if (h.host_name.empty() || h.host_name.find(',') != std::string::npos || h.port == 0 ||
        h.host_name.size() > config::kMaxHostNameLength || h.lu_name.size() > 8 ||
        h.host_name == config::kPlaceholderHost) {
      std::abort();
    }
  }
  if (!list.save(ini)) return 0;
  if (config::HostList::load(ini, ui).hosts() != list.hosts()) std::abort();
  return 0;
}
