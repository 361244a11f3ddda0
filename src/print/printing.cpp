/*
 * Prints screens and text files on a PrintSurface and saves screen text to a file. print_screen
 * and print_file both get their surface from choose_printer, which shows any message itself before
 * it returns null. Screens go through print_page, which opens and closes the page, to
 * render_screen, which divides the layout's area into cells and draws the text. With a two-up
 * layout a screen waits in held_ for a later call, so what print_screen prints depends on the
 * calls before it. save_screen_to_disk needs no printer and keeps its own failure flag.
 */
#include "print/printing.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "keyword/function_codes.h"
#include "platform/private_file.h"

namespace pelko::print {

using platform::PrinterChoice;
using platform::PrintSurface;
using screen::CellRect;
using screen::Geometry;
using screen::Planes;

namespace {

// A text file's line end, as a text-mode write gives it on this system.
#ifdef _WIN32
constexpr std::string_view kLineEnd = "\r\n";
#else
constexpr std::string_view kLineEnd = "\n";
#endif

constexpr std::string_view kFileOpenErrorCaption = "File Open Error";
constexpr std::string_view kSaveErrorCaption = "Pelko File Error";

// The font of a cell: the character is 100/110 of the cell's height, the rest its leading.
platform::PrintFont cell_font(const PrintLayout& layout, int cell_height, int cell_width,
                              int weight) {
  // Multiplying before dividing matters in integers: a cell 33 units high gives 3300 / 110 = 30,
  // passed on as -30.
  return {layout.font, -(cell_height * 100 / 110), cell_width, weight};
}

// The part of a selection that lies on the screen.
CellRect on_screen(CellRect r, Geometry g) {
  const int top = std::clamp(r.top, 0, g.rows);
  const int left = std::clamp(r.left, 0, g.columns);
  // The lower bound is the clamped top, so the size cannot turn negative: on 24 rows, top 20 with
  // 10 rows keeps 4, and a selection wholly below the screen keeps 0.
  const int bottom = std::clamp(r.top + r.rows, top, g.rows);
  const int right = std::clamp(r.left + r.columns, left, g.columns);
  return {top, left, bottom - top, right - left};
}

// Each line of a text file without its line end, read as it goes: the host's print data may be
// far larger than any screen.
template <typename Each>
bool for_each_line(const std::filesystem::path& path, Each each) {
  // Binary mode leaves line ends as they are in the file, so the carriage return is removed below
  // on every system alike.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    each(std::string_view(line));
  }
  // Reaching the end of the file does not set badbit, so false here means a read error.
  return !in.bad();
}

}  // namespace

std::string save_screen_file_name(std::string_view name) {
  std::string file(name);
  // A dot anywhere in the name counts: "screen" becomes "screen.txt", "screen.old" stays.
  if (file.find('.') == std::string::npos) file += ".txt";
  return file;
}

Printing::Printing(screen::Screen& screen, platform::Printers& printers,
                   display::TemplateExpander& expander)
    : screen_(screen), printers_(printers), expander_(expander) {}

void Printing::message(std::string_view text, std::string_view caption) {
  screen_.ui().message_box(text, caption, platform::MessageIcon::Exclamation,
                           platform::MessageButtons::Ok);
}

std::unique_ptr<PrintSurface> Printing::choose_printer(bool ask, std::uint8_t orientation) {
  const std::string name = options.printer_name;
  PrinterChoice choice = printers_.choose({ask, name, orientation});
  switch (choice.outcome) {
    case PrinterChoice::Outcome::Chosen:
      // Chosen without a surface leaves the switch as Failed does and ends in the message below
      // it.
      if (choice.surface != nullptr) return std::move(choice.surface);
      break;
    case PrinterChoice::Outcome::Cancelled:
      return nullptr;
    case PrinterChoice::Outcome::NotFound:
      message("Printer not found - " + name, kPrinterErrorCaption);
      return nullptr;
    case PrinterChoice::Outcome::NoPrinter:
      message(kNoPrinterText, kPrinterErrorCaption);
      return nullptr;
    case PrinterChoice::Outcome::Failed:
      break;
  }
  message(choice.reason.empty() ? std::string("The printer cannot be used.") : choice.reason,
          kPrinterErrorCaption);
  return nullptr;
}

// A one-up layout prints at once. A two-up layout takes two calls: the first holds the screen, the
// next prints it alone or paired with the current one. The printer is chosen on both calls, and
// when that yields no surface, held_ stays as it was.
void Printing::print_screen(bool ask, std::optional<CellRect> selection) {
  const screen::Status saved = screen_.status();
  screen_.set_status(screen::Status::Locked);
  const PrintMode mode =
      screen_print_mode(screen_.ps.geometry, screen_.options.model, screen_.default_size());
  // Copied: the print dialog's message loop may apply a changed profile meanwhile.
  const PrintLayout layout = options.layouts[static_cast<std::size_t>(mode)];
  std::unique_ptr<PrintSurface> surface = choose_printer(ask, layout.orientation());
  if (surface != nullptr) {
    // The screen as it is now, after whatever the dialog's loop let the host write.
    HeldScreen current{screen_.ps.planes, screen_.ps.geometry};
    bool ok = true;
    if (!layout.two_up()) {
      if (surface->start_document(kScreenPrintDocument)) {
        // A screen still held from a two-up layout gets a page of its own first, so it is not lost
        // when the layout is now one-up.
        if (held_ != nullptr) ok = print_page(*surface, layout, false, held_.get(), nullptr, {});
        held_.reset();
        if (ok) ok = print_page(*surface, layout, false, &current, nullptr, selection);
        surface->end_document();
      } else {
        ok = false;
      }
    } else if (held_ == nullptr) {
      held_ = std::make_unique<HeldScreen>(std::move(current));
      held_just_now_ = true;
    } else {
      // Pressed twice in a row: the held screen alone; otherwise the pair.
      const bool alone = held_just_now_;
      held_just_now_ = false;
      if (surface->start_document(kScreenPrintDocument)) {
        // Alone, the held screen uses the one-up margins of the same layout and so gets a whole
        // page area instead of half.
        ok = alone ? print_page(*surface, layout, false, held_.get(), nullptr, {})
                   : print_page(*surface, layout, true, held_.get(), &current, selection);
        surface->end_document();
      } else {
        ok = false;
      }
      // Released even when printing failed, so the next two-up call starts a new pair.
      held_.reset();
    }
    if (!ok) message("The screen could not be printed.", kPrinterErrorCaption);
  }
  surface.reset();
  // A disconnect or a keyboard restore while the dialog was open stays as it is.
  if (screen_.status() == screen::Status::Locked) screen_.set_status(saved);
}

bool Printing::print_page(PrintSurface& surface, const PrintLayout& layout, bool two_up,
                          const HeldScreen* first, const HeldScreen* second,
                          std::optional<CellRect> selection) {
  if (!surface.start_page()) return false;
  // The surface's orientation decides, not the layout's byte, which may be 0 to keep the
  // printer's.
  const int case_index = layout_case(surface.orientation(), two_up);
  // The selection belongs to the current screen, which is the last one on the page.
  render_screen(surface, layout, case_index, Half::First, first->planes, first->geometry,
                second == nullptr ? selection : std::nullopt);
  if (second != nullptr) {
    render_screen(surface, layout, case_index, Half::Second, second->planes, second->geometry,
                  selection);
  }
  surface.end_page();
  return true;
}

void Printing::render_screen(PrintSurface& surface, const PrintLayout& layout, int case_index,
                             Half half, const Planes& planes, Geometry geometry,
                             std::optional<CellRect> selection) {
  Area a = layout_area(layout, case_index, surface.width(), surface.height());
  if (!options.user_name.empty()) {
    surface.select_device_font();
    const int name_height = surface.character_height();
    // Drawn with the first half only, or a two-up page would get the name twice at the same spot.
    if (half == Half::First) surface.text(10, 10, expander_.expand(options.user_name));
    if (a.top < 2 * name_height) a.height -= 2 * name_height;
  }
  const bool two_up = case_index >= 2;
  const bool landscape = (case_index & 1) != 0;
  // Portrait stacks the halves, landscape sets them side by side. An area with top 99 and height
  // 3201 becomes two of 1600, the second starting at 1699.
  if (two_up && !landscape) {
    a.height /= 2;
    if (half == Half::Second) a.top += a.height;
  } else if (two_up) {
    a.width /= 2;
    if (half == Half::Second) a.left += a.width;
  }
  // Must precede the divisions below, which zero rows or columns would break. print_page still
  // ends the page.
  if (geometry.rows <= 0 || geometry.columns <= 0 || geometry.size() > screen::kMaxPositions) {
    return;
  }
  // Cells are whole units and the remainder stays blank: a width of 2400 over 132 columns gives 18
  // and leaves 24.
  const int cell_width = a.width / geometry.columns;
  const int cell_height = a.height / geometry.rows;
  if (cell_width <= 0 || cell_height <= 0) return;  // no room for a cell: nothing to print
  const platform::PrintFont normal =
      cell_font(layout, cell_height, cell_width, platform::kNormalWeight);
  const platform::PrintFont bold =
      cell_font(layout, cell_height, cell_width, platform::kBoldWeight);

  const CellRect r =
      on_screen(selection.value_or(CellRect{0, 0, geometry.rows, geometry.columns}), geometry);
  // Setting 1 prints all text normal and 2 all bold; other values follow the intensity of the
  // fields.
  const bool with_attributes = options.print_setting != 1 && options.print_setting != 2;
  for (int i = 0; i < r.rows; ++i) {
    const int row = r.top + i;
    const int y = a.top + i * cell_height;
    if (!with_attributes) {
      surface.select_font(options.print_setting == 2 ? bold : normal);
      surface.text(a.left, y, screen::row_text(planes, geometry, row, r.left, r.columns));
      continue;
    }
    // Runs of one intensity; a non-display field starts a run of its own.
    const int base = row * geometry.columns;
    // The field in force at the first column may have begun further left or on an earlier row, so
    // it is looked up.
    std::uint8_t field = screen::governing_attribute(planes, geometry, base + r.left);
    std::uint8_t run_attribute = field;
    int run_start = r.left;
    std::string run;
    const auto emit = [&] {
      if (run.empty()) return;
      const bool intensified = screen::attr::is_intensified(run_attribute);
      surface.select_font(intensified && !selection ? bold : normal);
      // Placed by its start column, so the drawn width of earlier runs cannot shift it: with cells
      // 18 wide, a run starting 10 columns in begins 180 units from the left.
      surface.text(a.left + (run_start - r.left) * cell_width, y, run);
      run.clear();
    };
    for (int c = r.left; c < r.left + r.columns; ++c) {
      const int address = base + c;
      const std::uint8_t f = planes.field_attribute[static_cast<std::size_t>(address)];
      if (f != 0) {
        if (c == run_start) {
          run_attribute = f;
        } else if (screen::attr::is_intensified(f) != screen::attr::is_intensified(run_attribute) ||
                   screen::attr::is_non_display(f)) {
          // emit reads run_start and run_attribute, so the old run must go out before both change.
          emit();
          run_start = c;
          run_attribute = f;
        }
        // Updated even when the run goes on, because cell_to_text is given the field of the
        // current cell, not the attribute of the run.
        field = f;
      }
      run += static_cast<char>(screen::cell_to_text(planes, address, field));
    }
    emit();
  }
}

// Reads the file twice, first to measure and then to print, so its lines need not be kept in
// memory.
void Printing::print_file(const std::filesystem::path& path) {
  // First pass: the longest line sets the columns.
  std::size_t longest = 0;
  std::size_t count = 0;
  if (!for_each_line(path, [&](std::string_view line) {
        longest = std::max(longest, line.size());
        ++count;
      })) {
    message("Error opening file " + path.string() + " for printing", kFileOpenErrorCaption);
    return;
  }
  if (count == 0) return;  // an empty file has no page to print
  // Short lines are laid out as if kMinFileColumns wide; those longer than kMaxFileColumns are cut
  // into pieces below.
  const int columns =
      static_cast<int>(std::clamp<std::size_t>(longest, kMinFileColumns, kMaxFileColumns));

  const PrintLayout layout = options.layouts[static_cast<std::size_t>(PrintMode::PcPrint)];
  std::unique_ptr<PrintSurface> surface = choose_printer(false, layout.orientation());
  if (surface == nullptr) return;
  const bool two_up = layout.two_up();
  const bool landscape = surface->orientation() == platform::PageOrientation::Landscape;
  Area a = layout_area(layout, layout_case(surface->orientation(), two_up), surface->width(),
                       surface->height());
  const int lines_per_page = landscape ? kLandscapeLinesPerPage : kPortraitLinesPerPage;
  // From here the area is one half of a two-up sheet, and lines_per_page counts the lines of that
  // half.
  if (two_up && !landscape) a.height /= 2;
  if (two_up && landscape) a.width /= 2;
  const int line_height = a.height / lines_per_page;
  const int char_width = a.width / columns;
  if (line_height <= 0 || char_width <= 0) {
    message("The page leaves no room for the file's lines.", kPrinterErrorCaption);
    return;
  }
  const platform::PrintFont font =
      cell_font(layout, line_height, char_width, platform::kNormalWeight);
  if (!surface->start_document(kFilePrintDocument)) {
    message("The file could not be printed.", kPrinterErrorCaption);
    return;
  }
  const int lines_per_sheet = lines_per_page * (two_up ? 2 : 1);
  int printed = 0;  // printed lines so far, pieces of long lines each counting
  bool page_open = false;
  const auto print_line = [&](std::string_view piece) {
    const int k = printed % lines_per_sheet;
    if (k == 0) {
      if (page_open) surface->end_page();
      // When the page cannot be started, its lines are counted but not drawn, and the next sheet
      // tries again.
      page_open = surface->start_page();
      surface->select_font(font);
    }
    const bool second_half = k >= lines_per_page;
    const int x = a.left + (second_half && landscape ? a.width : 0);
    const int y =
        a.top + (second_half && !landscape ? a.height : 0) + (k % lines_per_page) * line_height;
    if (page_open && !piece.empty()) surface->text(x, y, piece);
    ++printed;
  };
  const auto width = static_cast<std::size_t>(columns);
  for_each_line(path, [&](std::string_view rest) {
    // The body runs once even for a blank line, which keeps its place on the page. At a width of
    // 80, 200 characters give pieces of 80, 80 and 40, and exactly 80 give one.
    do {
      print_line(rest.substr(0, width));
      rest.remove_prefix(std::min(width, rest.size()));
    } while (!rest.empty());
  });
  // print_line ends a page only when the next begins, so the last one is ended here.
  if (page_open) surface->end_page();
  surface->end_document();
}

void Printing::save_screen_to_disk(std::uint8_t oper_code, const std::filesystem::path& directory) {
  const auto append_code = keyboard::code_of(keyboard::Oper::AppendScreenToDisk);
  const bool capture = oper_code == append_code;
  // The append operation adds to the file whatever save_append says; other codes replace its
  // content unless save_append is set.
  const bool replace = !capture && !options.save_append;
  std::string text;
  for (const auto& row : screen::screen_text(screen_.ps.planes, screen_.ps.geometry)) {
    text += row;
    text += kLineEnd;
  }
  if (capture) {
    text += kLineEnd;
    text += kLineEnd;
  }
  const std::filesystem::path path = directory / save_screen_file_name(options.save_file_name);
  platform::FileWriteError error;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const platform::PrivateWrite written = platform::write_private_file(
      path, replace ? platform::PrivateStart::Empty : platform::PrivateStart::Append,
      std::span<const std::uint8_t>(bytes, text.size()), error);
  if (written == platform::PrivateWrite::Written) {
    // A save that works arms the message again, so a later failure is reported.
    save_failed_ = false;
    return;
  }
  // Said once: in capture mode every new screen would ask again.
  if (!save_failed_) {
    message("The screen cannot be saved to " + path.string() + ": " + error.text,
            kSaveErrorCaption);
  }
  save_failed_ = true;
}

}  // namespace pelko::print
