// The system's printers for the print subsystem: the common print dialog, the spooler for a
// printer chosen by name, a printer device context to lay pages out on with GDI, and the Page
// Setup dialog over the profile's print layouts.
#pragma once

#include <windows.h>

#include "platform/printer.h"

namespace pelko::win32 {

class Win32Printers final : public platform::Printers {
 public:
  Win32Printers(HWND owner, HINSTANCE instance) : owner_(owner), instance_(instance) {}

  platform::PrinterChoice choose(const platform::PrinterRequest& request) override;
  std::vector<std::string> printer_names() override;
  bool page_setup(platform::PageSetupValues& values) override;

 private:
  HWND owner_;
  HINSTANCE instance_;
};

}  // namespace pelko::win32
