// The initialisation file through the system's private-profile functions. Texts cross in the
// ANSI code page, the one the narrow file names of the core are opened in.
#pragma once

#include <string>

#include "platform/ini_store.h"

namespace pelko::win32 {

class PrivateProfileStore : public platform::IniStore {
 public:
  // A full path, or the bare file name, which the system resolves in the Windows directory.
  explicit PrivateProfileStore(std::string path);

  std::string get_string(std::string_view section, std::string_view key,
                         std::string_view default_value) override;
  bool write_string(std::string_view section, std::string_view key,
                    std::string_view value) override;

 private:
  std::wstring path_;
};

// Where pelko.ini is: beside the program when it exists there, otherwise the bare name.
std::string locate_ini_file();

}  // namespace pelko::win32
