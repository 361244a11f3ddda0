// Printing and saving the screen: screen prints one or two to a page (with the held screen of a
// two-up layout), prints of PC text files, and the screen written to a text file. All three turn
// cells into text the one way (screen/cell_text.h). The printer and its pages are the system's
// (platform/printer.h); the layouts, the text and the messages are decided here.
//
// Everything runs on the session thread. Choosing a printer may run the print dialog's nested
// message loop, during which host data and timers are handled: the screen may change, or the
// connection close, before the printer is known.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "display/template_expander.h"
#include "platform/printer.h"
#include "platform/ui.h"
#include "print/layout.h"
#include "screen/cell_text.h"
#include "screen/presentation_space.h"

namespace pelko::print {

// The profile's printing and save-to-disk options, refreshed by the owner of the profile.
struct PrintOptions {
  std::array<PrintLayout, kPrintModes> layouts{};
  // 0 attributes (intensified fields bold), 1 plain text in the normal font, 2 in the bold one.
  std::uint8_t print_setting = 0;
  std::string user_name;  // USERNAME, a template
  std::string printer_name{platform::kDefaultPrinterName};
  std::string save_file_name = "screen.txt";  // FILENAME
  bool save_append = false;                   // FILEFORSAVESCREENTODISK
};

inline constexpr std::string_view kScreenPrintDocument = "Pelko tn3270 Screen Print";
inline constexpr std::string_view kFilePrintDocument = "Pelko tn3270 File Print";
inline constexpr std::string_view kPrinterErrorCaption = "Printer Error";
inline constexpr std::string_view kNoPrinterText =
    "No printer is installed.\nInstall a printer, then print again.";
inline constexpr int kPortraitLinesPerPage = 55;
inline constexpr int kLandscapeLinesPerPage = 50;
inline constexpr int kMinFileColumns = 80;
inline constexpr int kMaxFileColumns = 132;

// "name.txt" for a name without a dot.
std::string save_screen_file_name(std::string_view name);

class Printing {
 public:
  Printing(screen::Screen& screen, platform::Printers& printers,
           display::TemplateExpander& expander);

  PrintOptions options;

  // PrintScreen (ask false) and PrintScreenAsk (ask true); `selection` is the mouse selection
  // that existed when the key was pressed.
  void print_screen(bool ask, std::optional<screen::CellRect> selection = std::nullopt);
  // Every key but PrintScreen: Print Screen pressed twice in a row prints the held screen alone.
  void key_pressed() { held_just_now_ = false; }
  bool holds_screen() const { return held_ != nullptr; }

  // A PC text file on the default printer with the PC Print layout.
  void print_file(const std::filesystem::path& path);

  // SaveScreenToDisk (replaces the file unless the options say append) and AppendScreenToDisk
  // (appends, then two empty lines: the capture form). Relative names are taken from
  // `directory`.
  void save_screen_to_disk(std::uint8_t oper_code, const std::filesystem::path& directory);

 private:
  struct HeldScreen {
    screen::Planes planes;
    screen::Geometry geometry;
  };
  enum class Half : std::uint8_t { First, Second };

  std::unique_ptr<platform::PrintSurface> choose_printer(bool ask, std::uint8_t orientation);
  void render_screen(platform::PrintSurface& surface, const PrintLayout& layout, int case_index,
                     Half half, const screen::Planes& planes, screen::Geometry geometry,
                     std::optional<screen::CellRect> selection);
  bool print_page(platform::PrintSurface& surface, const PrintLayout& layout, bool two_up,
                  const HeldScreen* first, const HeldScreen* second,
                  std::optional<screen::CellRect> selection);
  void message(std::string_view text, std::string_view caption);

  screen::Screen& screen_;
  platform::Printers& printers_;
  display::TemplateExpander& expander_;
  std::unique_ptr<HeldScreen> held_;
  bool held_just_now_ = false;
  bool save_failed_ = false;  // the last save failed and said so
};

}  // namespace pelko::print
