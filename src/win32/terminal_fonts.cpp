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

namespace {

struct StrikeQuery {
  display::CellSize cell;
  std::optional<int> leading;
};

int CALLBACK find_strike(const LOGFONTW* /*lf*/, const TEXTMETRICW* tm, DWORD type, LPARAM data) {
  auto& q = *reinterpret_cast<StrikeQuery*>(data);
  if ((type & RASTER_FONTTYPE) != 0 && tm->tmAveCharWidth == q.cell.width &&
      tm->tmHeight == q.cell.height) {
    q.leading = static_cast<int>(tm->tmInternalLeading);
    return 0;
  }
  return 1;
}

}  // namespace

std::optional<int> strike_internal_leading(std::wstring_view face, display::CellSize cell) {
  StrikeQuery q{cell, std::nullopt};
  if (HDC dc = GetDC(nullptr); dc != nullptr) {
    const std::wstring name(face);
    EnumFontFamiliesW(dc, name.c_str(), find_strike, reinterpret_cast<LPARAM>(&q));
    ReleaseDC(nullptr, dc);
  }
  return q.leading;
}

HFONT create_cell_font(std::wstring_view face, display::CellSize cell, bool underline,
                       bool italic) {
  LOGFONTW lf{};
  // The font mapper matches raster strikes by height before width, so strikes of one height
  // differ in their internal leading: asking for the character height (negative) of the strike
  // of exactly this cell reaches it. A cell no strike has (a forced size) asks for the cell
  // height, internal leading included, and takes the nearest.
  const std::optional<int> leading = strike_internal_leading(face, cell);
  lf.lfHeight = leading ? -(cell.height - *leading) : cell.height;
  lf.lfWidth = cell.width;
  lf.lfWeight = FW_DONTCARE;
  lf.lfItalic = italic ? TRUE : FALSE;
  lf.lfUnderline = underline ? TRUE : FALSE;
  lf.lfCharSet = ANSI_CHARSET;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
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
  const std::wstring status(display::kStatusFontFace.begin(), display::kStatusFontFace.end());
  status_font_ = create_cell_font(status, cell);
}

void TerminalFonts::destroy() {
  for (HFONT& f : fonts_) {
    if (f != nullptr) DeleteObject(f);
    f = nullptr;
  }
  if (status_font_ != nullptr) DeleteObject(status_font_);
  status_font_ = nullptr;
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
