#include "app/transfer_requests.h"

#include <filesystem>

namespace pelko::app {

using transfer::Direction;

transfer::TransferRequest transfer_request_from(const config::SessionProfile& p,
                                                Direction direction) {
  const bool upload = direction == Direction::Upload;
  const config::TransferRequest& last = upload ? p.last_upload : p.last_download;
  transfer::TransferRequest r;
  r.direction = direction;
  r.host_file = std::string(config::text_of(last.host_file));
  r.member = std::string(config::text_of(last.member));
  const std::string directory(config::text_of(last.pc_directory));
  const std::string file(config::text_of(last.pc_file));
  r.pc_file = directory.empty() || std::filesystem::path(file).has_parent_path()
                  ? file
                  : directory + (directory.back() == '\\' || directory.back() == '/' ? "" : "/") +
                        file;
  r.data_type = last.data_type != 0 ? transfer::DataType::Binary : transfer::DataType::Text;
  r.append = last.append != 0;
  const std::uint8_t system = upload ? p.upload_host_system : p.download_host_system;
  r.host_system = system == 1   ? transfer::HostSystem::Cms
                  : system == 2 ? transfer::HostSystem::Cics
                                : transfer::HostSystem::Tso;
  const std::string_view program =
      config::text_of(upload ? p.upload_program : p.download_program);
  r.program = program.empty() ? std::string(transfer::kDefaultProgram) : std::string(program);
  r.parameters = std::string(config::text_of(upload ? p.upload_parameters : p.download_parameters));
  return r;
}

void store_transfer_request(config::SessionProfile& p, const transfer::TransferRequest& r) {
  const bool upload = r.direction == Direction::Upload;
  config::TransferRequest& last = upload ? p.last_upload : p.last_download;
  config::set_text(last.host_file, r.host_file);
  config::set_text(last.member, r.member);
  const std::filesystem::path pc(r.pc_file);
  config::set_text(last.pc_directory, pc.has_parent_path() ? pc.parent_path().string() : "");
  config::set_text(last.pc_file, pc.filename().string());
  last.data_type = r.data_type == transfer::DataType::Binary ? 1 : 0;
  last.append = r.append ? 1 : 0;
  (upload ? p.upload_host_system : p.download_host_system) =
      static_cast<std::uint8_t>(r.host_system);
}

}  // namespace pelko::app
