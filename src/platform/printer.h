// What printing asks of the system: a printer chosen by name, by the default or through the
// print dialog, and a surface on it to lay pages out on. The Win32 front end implements it with
// the print dialog, the spooler and a printer device context; a front end without printers
// answers NoPrinter; tests use the recording fake in platform/testing/recording_printer.h.
//
// Every call comes from the one session thread. The print dialog runs a nested message loop, so
// the core may be re-entered (socket data, timers) before choose() returns: the caller has left
// its state consistent before it asks, and looks again at what it saved when choose() returns.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pelko::platform {

enum class PageOrientation : std::uint8_t { Portrait = 1, Landscape = 2 };

// A font made from a print layout's face: height as the device's font call takes it (negative:
// the character height without the leading), width of a character, weight (400 normal, 700
// bold).
struct PrintFont {
  std::string face;
  int height = 0;
  int width = 0;
  int weight = 400;
  friend bool operator==(const PrintFont&, const PrintFont&) = default;
};

inline constexpr int kNormalWeight = 400;
inline constexpr int kBoldWeight = 700;

// One printer's device, from its choice to its release. Units are the device's, the origin the
// top left of the printable area.
class PrintSurface {
 public:
  virtual ~PrintSurface() = default;
  // The printable area.
  virtual int width() const = 0;
  virtual int height() const = 0;
  // The orientation the printer settings give this printout.
  virtual PageOrientation orientation() const = 0;

  // A document of pages; false when the spooler refuses (the caller stops and says so).
  virtual bool start_document(std::string_view name) = 0;
  virtual bool start_page() = 0;
  virtual void end_page() = 0;
  virtual void end_document() = 0;

  // The font for the text that follows, or the device's own font.
  virtual void select_font(const PrintFont& font) = 0;
  virtual void select_device_font() = 0;
  // The character height of the font selected now.
  virtual int character_height() = 0;
  // Text in the session's PC character set (Windows-1252), each byte as it stands: control
  // characters go to the device unchanged and start no new line.
  virtual void text(int x, int y, std::string_view text) = 0;
};

// The printer to use: asked for through the print dialog, or the one the profile names
// ("<default>" for the system's default printer), with the orientation to write into its
// settings first (0 keeps the printer's own).
struct PrinterRequest {
  bool ask = false;
  std::string name;
  std::uint8_t orientation = 0;
};

inline constexpr std::string_view kDefaultPrinterName = "<default>";

struct PrinterChoice {
  enum class Outcome : std::uint8_t {
    Chosen,     // surface is set
    Cancelled,  // the user closed the print dialog
    NotFound,   // the named printer cannot be opened
    NoPrinter,  // the system has no printer at all
    Failed,     // another failure of the dialog or the device; `reason` says what
  };
  Outcome outcome = Outcome::NoPrinter;
  std::unique_ptr<PrintSurface> surface;
  std::string reason;
};

// The values the Page Setup dialog edits: the six print layouts (face and the 19 value bytes),
// the user name template, the printer name and the print setting byte.
struct PageSetupValues {
  struct Layout {
    std::string font;
    std::vector<std::uint8_t> values;  // 19 bytes
  };
  std::vector<Layout> layouts;  // 6
  std::string user_name;
  std::string printer_name;
  std::uint8_t print_setting = 0;
  // The layout the dialog shows first (0..5).
  int mode = 0;
};

class Printers {
 public:
  virtual ~Printers() = default;
  virtual PrinterChoice choose(const PrinterRequest& request) = 0;
  // The installed printers' names, for the Page Setup dialog's list.
  virtual std::vector<std::string> printer_names() = 0;
  // The Page Setup dialog on values; true when it ended with OK (values then hold the choice).
  // May re-enter the core through its message loop.
  virtual bool page_setup(PageSetupValues& values) = 0;
};

// A system without printers: every choice says so, and there is no dialog.
class NoPrinters final : public Printers {
 public:
  PrinterChoice choose(const PrinterRequest&) override { return {}; }
  std::vector<std::string> printer_names() override { return {}; }
  bool page_setup(PageSetupValues&) override { return false; }
};

}  // namespace pelko::platform
