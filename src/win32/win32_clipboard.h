// The Windows clipboard for the core: text goes on it as CF_UNICODETEXT and as CF_TEXT, so that
// programs of either kind take it; text comes off it from CF_UNICODETEXT (which Windows also
// makes from another program's CF_TEXT), so that nothing another program copied is lost to a
// code page on the way.
#pragma once

#include <windows.h>

#include "platform/clipboard.h"

namespace pelko::win32 {

class Win32Clipboard final : public platform::Clipboard {
 public:
  // The clipboard is opened for this window.
  void attach(HWND owner) { owner_ = owner; }

  std::optional<std::string> text() override;
  bool set_text(std::string_view utf8) override;
  void clear() override;

 private:
  bool open();
  HWND owner_ = nullptr;
};

}  // namespace pelko::win32
