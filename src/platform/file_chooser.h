// The program's file chooser dialog: a file name picked for opening or saving. The Win32 front
// end shows its own chooser; tests answer as they like.
//
// Runs a nested message loop on Windows: the core may be re-entered before it returns.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelko::platform {

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  // filter is a pattern such as "*.key"; initial is the name the dialog starts from. Nothing
  // when the user cancels.
  virtual std::optional<std::string> choose(std::string_view filter, std::string_view title,
                                            std::string_view initial, bool for_saving) = 0;
};

class NullFileChooser : public FileChooser {
 public:
  std::optional<std::string> choose(std::string_view, std::string_view, std::string_view,
                                    bool) override {
    return std::nullopt;
  }
};

}  // namespace pelko::platform
