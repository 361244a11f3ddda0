/*
 * Registers the program's font files with the system, builds the GDI fonts the terminal draws with
 * and collects the sizes a face comes in. One cell size goes into every font of a set, so runs in
 * different fonts share one character grid. The files are to be added before the fonts are
 * created, because GDI otherwise maps an unknown face name to some other font without an error.
 */
#include "win32/terminal_fonts.h"

#include <algorithm>

namespace pelko::win32 {

// A file recorded by an earlier call is counted but not added again. Windows counts each addition,
// so this keeps the single removal in remove() in balance.
int ProgramFonts::add(const std::wstring& directory, bool already_loaded) {
  if (already_loaded) return 0;
  int count = 0;
  for (std::size_t i = 0; i < kProgramFontFiles.size(); ++i) {
    if (!added_[i].empty()) {
      ++count;
      continue;
    }
    std::wstring path = directory;
    // An empty directory gets no separator, since that would turn the bare file name into a path
    // from the root of the drive.
    if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
    path += kProgramFontFiles[i];
    if (AddFontResourceW(path.c_str()) > 0) {
      added_[i] = std::move(path);
      ++count;
    }
  }
  return count;
}

void ProgramFonts::remove() {
  for (std::wstring& path : added_) {
    if (path.empty()) continue;
    RemoveFontResourceW(path.c_str());
    // Clearing the path makes a second call harmless, such as the destructor's after an explicit
    // remove().
    path.clear();
  }
}

HFONT create_cell_font(std::wstring_view face, display::CellSize cell, bool underline,
                       bool italic) {
  LOGFONTW lf{};
  // A positive height asks for the cell height, internal leading included, which is what a
  // raster strike is enumerated by.
  lf.lfHeight = cell.height;
  lf.lfWidth = cell.width;
  lf.lfWeight = FW_DONTCARE;
  lf.lfItalic = italic ? TRUE : FALSE;
  lf.lfUnderline = underline ? TRUE : FALSE;
  lf.lfCharSet = ANSI_CHARSET;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  // One place stays free for the terminating null, which the zeroed structure already holds: of
  // the 32 characters at most 31 are copied.
  const std::size_t n = std::min(face.size(), std::size(lf.lfFaceName) - 1);
  std::copy_n(face.data(), n, lf.lfFaceName);
  return CreateFontIndirectW(&lf);
}

void TerminalFonts::create(std::wstring_view face, display::CellSize cell) {
  destroy();
  cell_ = cell;
  const std::wstring graphic(display::kGraphicFontFace.begin(), display::kGraphicFontFace.end());
  fonts_[static_cast<std::size_t>(display::FontKind::Normal)] = create_cell_font(face, cell);
  fonts_[static_cast<std::size_t>(display::FontKind::Underlined)] =
      create_cell_font(face, cell, true);
  fonts_[static_cast<std::size_t>(display::FontKind::Italic)] =
      create_cell_font(face, cell, false, true);
  fonts_[static_cast<std::size_t>(display::FontKind::Graphic)] = create_cell_font(graphic, cell);
  fonts_[static_cast<std::size_t>(display::FontKind::GraphicUnderlined)] =
      create_cell_font(graphic, cell, true);
}

void TerminalFonts::destroy() {
  for (HFONT& f : fonts_) {
    // GDI does not delete a font that is still selected into a device context, so painting code
    // has to put the old font back first.
    if (f != nullptr) DeleteObject(f);
    f = nullptr;
  }
}

HFONT TerminalFonts::font(display::FontKind kind) const {
  const auto index = static_cast<std::size_t>(kind);
  // A kind beyond the array falls back like an empty slot does. The stock font may differ from the
  // cell size.
  HFONT f = index < fonts_.size() ? fonts_[index] : nullptr;
  return f != nullptr ? f : static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT));
}

namespace {

int CALLBACK add_size(const LOGFONTW* /*lf*/, const TEXTMETRICW* tm, DWORD type, LPARAM data) {
  auto& list = *reinterpret_cast<display::FontSizeList*>(data);
  // The pitch bit of the metrics is set for variable pitch.
  const bool fixed = (tm->tmPitchAndFamily & TMPF_FIXED_PITCH) == 0;
  const bool raster = (type & RASTER_FONTTYPE) != 0;
  // Returning zero ends the enumeration, which happens as soon as the list is full.
  return list.add(fixed, raster, tm->tmAveCharWidth, tm->tmHeight) < display::kMaxFontSizes;
}

}  // namespace

std::size_t enumerate_font_sizes(HDC dc, std::wstring_view face, display::FontSizeList& list) {
  list.clear();
  // The system needs a terminated name, which a view does not promise.
  const std::wstring name(face);
  EnumFontFamiliesW(dc, name.c_str(), add_size, reinterpret_cast<LPARAM>(&list));
  return list.size();
}

}  // namespace pelko::win32
