// The program's raster fonts and the five fonts the terminal draws with. The three font files are
// private to the program: they are added to the system for the life of the first session and
// taken away again when it ends, unless the user installed them for good (FontAlreadyLoaded).
#pragma once

#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "display/font_layout.h"
#include "display/pixels.h"
#include "display/status_line.h"
#include "display/text_pass.h"

namespace pelko::win32 {

inline constexpr std::array<const wchar_t*, 3> kProgramFontFiles = {L"PKTHICK.FON", L"PKTHIN.FON",
                                                                    L"PKGE.FON"};

class ProgramFonts {
 public:
  ProgramFonts() = default;
  ProgramFonts(const ProgramFonts&) = delete;
  ProgramFonts& operator=(const ProgramFonts&) = delete;
  ~ProgramFonts() { remove(); }

  // Adds the files found in directory; returns how many the system accepted. An installation
  // without them still runs, in whatever fixed font the face names map to.
  int add(const std::wstring& directory, bool already_loaded);
  // Takes away exactly what add() added.
  void remove();

 private:
  std::array<std::wstring, kProgramFontFiles.size()> added_;
};

// Normal, underlined and italic in the profile face; normal and underlined in the GE face; the
// status line's font in the thick face (the one with the symbols); all of one cell size.
class TerminalFonts {
 public:
  TerminalFonts() = default;
  TerminalFonts(const TerminalFonts&) = delete;
  TerminalFonts& operator=(const TerminalFonts&) = delete;
  ~TerminalFonts() { destroy(); }

  void create(std::wstring_view face, display::CellSize cell);
  void destroy();
  // Never null once created: a font the system refused is replaced by the stock fixed font.
  HFONT font(display::FontKind kind) const;
  // Null when the system refused it; the status painter then makes its own.
  HFONT status_font() const { return status_font_; }
  display::CellSize cell() const { return cell_; }

 private:
  std::array<HFONT, 5> fonts_{};
  HFONT status_font_ = nullptr;
  display::CellSize cell_{};
};

// The internal leading of the face's raster strike of exactly this cell, when it has one.
std::optional<int> strike_internal_leading(std::wstring_view face, display::CellSize cell);

// A font of a face at a cell size: raster faces are matched by pixel width and height.
HFONT create_cell_font(std::wstring_view face, display::CellSize cell, bool underline = false,
                       bool italic = false);

// Rebuilds the size list of a face from the system's enumeration; returns the number of entries.
std::size_t enumerate_font_sizes(HDC dc, std::wstring_view face, display::FontSizeList& list);

}  // namespace pelko::win32
