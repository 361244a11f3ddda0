// The common Open and Save As dialogs as the core's file chooser.
#pragma once

#include <windows.h>

#include "platform/file_chooser.h"

namespace pelko::win32 {

class Win32FileChooser final : public platform::FileChooser {
 public:
  void attach(HWND owner) { owner_ = owner; }
  std::optional<std::string> choose(std::string_view filter, std::string_view title,
                                    std::string_view initial, bool for_saving) override;

 private:
  HWND owner_ = nullptr;
};

}  // namespace pelko::win32
