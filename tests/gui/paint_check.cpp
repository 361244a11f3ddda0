// Runs the terminal fonts and painter under Wine, outside the main window, for the GUI tests:
//
//   paint_check fonts DIST
//     adds the program's font files, prints the sizes the system enumerates for each face and,
//     for a few characters of each face at 8x16, the face the system really chose and the glyph
//     as it draws it ("#" ink, "." paper).
//   paint_check paint DIST RECORDS OUT.bmp [SECONDS]
//     builds a 24x80 screen from the host records of RECORDS (hexadecimal, one per line) with the
//     colours of DIST's standard.ses, paints it into a window through the painter, saves the
//     window's pixels as OUT.bmp, prints the cell size and the cursor, and keeps the window up
//     for SECONDS so that a screenshot can be taken.
//   paint_check bench DIST RECORDS
//     times full paints of a 27x132 screen of mixed attributes, and counts the rows that a
//     one-field host update after RECORDS invalidates.
#include <windows.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "config/session_file.h"
#include "datastream/hex_records.h"
#include "datastream/record_dispatcher.h"
#include "display/cursor.h"
#include "display/palette.h"
#include "display/snapshot.h"
#include "platform/clock.h"
#include "platform/ini_store.h"
#include "platform/session_window.h"
#include "platform/ui.h"
#include "screen/address_codec.h"
#include "screen/presentation_space.h"
#include "screen/screen_text.h"
#include "win32/status_painter.h"
#include "win32/terminal_fonts.h"
#include "win32/terminal_painter.h"
#include "win32/win32_text.h"

namespace {

using namespace pelko;

constexpr display::CellSize kCell{8, 16};

// The pixels of dc's rectangle as rows of "#" (not paper) and "." (paper).
std::vector<std::string> read_ink(HDC dc, int width, int height, COLORREF paper) {
  std::vector<std::string> rows;
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) row += GetPixel(dc, x, y) == paper ? '.' : '#';
    rows.push_back(row);
  }
  return rows;
}

int fonts(const std::wstring& dist) {
  win32::ProgramFonts program;
  std::printf("added %d\n", program.add(dist, false));
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 64, 64);
  HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
  struct Probe {
    const wchar_t* face;
    std::vector<int> codes;
  };
  const std::vector<Probe> probes = {
      {L"Pelko Thin Fonts", {'A', 0x80, 0xE9}},
      {L"Pelko Thick Fonts", {'A', '4', 0x81, 0x85, 0x90}},
      {L"Pelko GE Fonts", {0x85, 0xA2, 0xC5, 0xD3}},
  };
  for (const Probe& p : probes) {
    display::FontSizeList list;
    win32::enumerate_font_sizes(dc, p.face, list);
    std::printf("face %s sizes", win32::narrow(p.face).c_str());
    for (const display::CellSize s : list.sizes()) std::printf(" %dx%d", s.width, s.height);
    std::printf("\n");

    HFONT font = win32::create_cell_font(p.face, kCell);
    HGDIOBJ old_font = SelectObject(dc, font);
    wchar_t chosen[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, chosen);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    std::printf("chosen %s %ldx%ld\n", win32::narrow(chosen).c_str(), tm.tmAveCharWidth,
                tm.tmHeight);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    for (int code : p.codes) {
      const char c = static_cast<char>(code);
      const RECT cell{0, 0, kCell.width, kCell.height};
      ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &cell, &c, 1, nullptr);
      std::printf("glyph %s 0x%02X", win32::narrow(p.face).c_str(), code);
      for (const std::string& row : read_ink(dc, kCell.width, kCell.height, RGB(255, 255, 255)))
        std::printf(" %s", row.c_str());
      std::printf("\n");
    }
    SelectObject(dc, old_font);
    DeleteObject(font);
  }
  SelectObject(dc, old_bitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return 0;
}

struct PaintWindow {
  win32::TerminalPainter painter;
  win32::TerminalFonts fonts;
  display::DisplaySnapshot snapshot;
  display::Palette palette{};
  std::string status_text;
  int terminal_height = 0;
};

void draw(PaintWindow& w, HDC dc, const RECT& clip, const RECT& client) {
  win32::TerminalPaintInputs in;
  in.snapshot = &w.snapshot;
  in.has_focus = true;  // the cursor is drawn as in the focused window
  in.frame_tick = 1;    // blinking text is shown, not blanked
  w.painter.paint(dc, clip, w.fonts, in);
  // The status line under the terminal, as its own window would draw it.
  const int saved = SaveDC(dc);
  SetViewportOrgEx(dc, 0, w.terminal_height, nullptr);
  const RECT status{0, 0, client.right, client.bottom - w.terminal_height};
  win32::StatusPaintInputs s;
  s.text = w.status_text;
  s.columns = w.snapshot.columns();
  s.cell = kCell;
  s.font_face = "Pelko Thin Fonts";
  s.terminal_font = w.fonts.font(display::FontKind::Normal);
  s.colours = display::resolve_colour_byte(
      w.palette, w.snapshot.colour_items[display::kColourItemStatusBar]);
  win32::paint_status(dc, status, s);
  RestoreDC(dc, saved);
}

LRESULT CALLBACK paint_procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* w = reinterpret_cast<PaintWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (msg == WM_PAINT && w != nullptr) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    draw(*w, dc, ps.rcPaint, client);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

bool save_bmp(HDC source, int width, int height, const std::wstring& path) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up, as a file holds it
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib == nullptr) return false;
  HDC mem = CreateCompatibleDC(source);
  HGDIOBJ old = SelectObject(mem, dib);
  BitBlt(mem, 0, 0, width, height, source, 0, 0, SRCCOPY);
  GdiFlush();
  const DWORD stride = static_cast<DWORD>(((width * 3 + 3) / 4) * 4);
  const DWORD image = stride * static_cast<DWORD>(height);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
  file.bfSize = file.bfOffBits + image;
  std::ofstream out(path.c_str(), std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
  out.write(static_cast<const char*>(bits), static_cast<std::streamsize>(image));
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(dib);
  return static_cast<bool>(out);
}

int paint(const std::wstring& dist, const std::wstring& records_path, const std::wstring& bmp,
          int seconds) {
  platform::NullUi ui;
  platform::NullIniStore ini;
  platform::NullSessionWindow session_window;
  config::SessionFile file(ui, ini, session_window);
  config::set_text(file.profile.session_file, win32::narrow(dist + L"\\standard.ses"));
  if (!file.load()) {
    std::fprintf(stderr, "paint_check: cannot load standard.ses\n");
    return 1;
  }
  const config::SessionProfile& p = file.profile;

  screen::Screen screen(ui);
  for (std::size_t i = 0; i < screen.options.colour_items.size(); ++i) {
    screen.options.colour_items[i] =
        display::make_colour_byte(p.colour_background[i], p.colour_foreground[i]);
  }
  screen.erase_and_set_mode(screen::ScreenMode::Default);
  platform::ManualClock clock;
  datastream::RecordDispatcher dispatcher(screen, clock);
  std::ifstream in(records_path.c_str());
  std::vector<datastream::HexRecord> records;
  datastream::HexParseError error;
  if (!datastream::read_hex_records(in, records, error)) {
    std::fprintf(stderr, "paint_check: records line %d: %s\n", error.line, error.reason.c_str());
    return 1;
  }
  for (const auto& r : records) dispatcher.receive_record(r.bytes);

  static PaintWindow w;
  w.snapshot = display::take_snapshot(screen);
  display::ProfilePalette colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = {p.palette[i].red, p.palette[i].green, p.palette[i].blue};
  }
  w.palette = display::build_palette(colours, p.brightness);
  w.painter.rebuild_palette(w.palette);
  win32::ProgramFonts program;
  program.add(dist, false);
  w.fonts.create(L"Pelko Thin Fonts", kCell);
  // A status text with every symbol the thick face carries, in the places the status line uses.
  w.status_text = std::string(200, ' ');
  w.status_text.replace(0, 3, "\x90\x81\x82");
  w.status_text.replace(5, 4, "\x85 \x83\x84");
  w.status_text.replace(20, 8, "TEST 123");
  w.terminal_height = w.snapshot.rows() * kCell.height;

  const int width = w.snapshot.columns() * kCell.width;
  const int height = w.terminal_height + kCell.height + 4;
  WNDCLASSW wc{};
  wc.lpfnWndProc = paint_procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"PelkoPaintCheck";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"Pelko paint check", WS_POPUP | WS_VISIBLE,
                              0, 0, width, height, nullptr, nullptr, wc.hInstance, nullptr);
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&w));
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
  // Paint once more straight into a memory bitmap of the same size, so the saved pixels never
  // depend on what the display server kept of the window.
  HDC window_dc = GetDC(hwnd);
  HDC mem = CreateCompatibleDC(window_dc);
  HBITMAP bitmap = CreateCompatibleBitmap(window_dc, width, height);
  HGDIOBJ old = SelectObject(mem, bitmap);
  const RECT whole{0, 0, width, height};
  draw(w, mem, whole, whole);
  const bool saved = save_bmp(mem, width, height, bmp);
  SelectObject(mem, old);
  DeleteObject(bitmap);
  DeleteDC(mem);
  ReleaseDC(hwnd, window_dc);
  const int columns = std::max(1, w.snapshot.columns());
  std::printf("cell %d %d\ncursor %d %d\nstatus_top %d\n", kCell.width, kCell.height,
              w.snapshot.cursor / columns, w.snapshot.cursor % columns, w.terminal_height);
  // Where the host put each text, for the checks to find the cells by.
  const std::vector<std::string> rows = screen::screen_rows_utf8(screen.ps);
  for (std::size_t r = 0; r < rows.size(); ++r) std::printf("row %zu |%s|\n", r, rows[r].c_str());
  std::fflush(stdout);
  const DWORD until = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
  MSG msg;
  while (GetTickCount() < until) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(20);
  }
  DestroyWindow(hwnd);
  return saved ? 0 : 1;
}

int bench(const std::wstring& dist, const std::wstring& records_path) {
  win32::ProgramFonts program;
  program.add(dist, false);
  // A 27x132 screen with a field every 11 columns in every colour and highlight.
  display::DisplaySnapshot s;
  s.geometry = {27, 132};
  for (int a = 0; a < s.geometry.size(); ++a) {
    const auto i = static_cast<std::size_t>(a);
    const int column = a % 132;
    if (column % 11 == 0) {
      s.field_attribute[i] = 0x60;
      s.colour[i] = static_cast<std::uint8_t>(1 + (a / 11) % 7);
      constexpr std::array<std::uint8_t, 4> kHighlights = {0x00, 0x02, 0x04, 0x00};
      s.highlight[i] = kHighlights[static_cast<std::size_t>((a / 11) % 4)];
    } else {
      s.character[i] = static_cast<std::uint8_t>('A' + a % 26);
    }
  }
  s.colour_items[display::kColourItemDefault] = 0x04;
  const display::ProfilePalette colours = {{{0, 0, 0},       {80, 120, 255}, {255, 0, 0},
                                            {255, 0, 255},   {0, 255, 0},    {0, 255, 255},
                                            {255, 255, 0},   {255, 255, 255}}};
  win32::TerminalPainter painter;
  painter.rebuild_palette(display::build_palette(colours, display::kNeutralBrightness));
  win32::TerminalFonts fonts;
  fonts.create(L"Pelko Thin Fonts", kCell);
  const int width = 132 * kCell.width;
  const int height = 27 * kCell.height;
  HDC screen_dc = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen_dc);
  HBITMAP bitmap = CreateCompatibleBitmap(screen_dc, width, height);
  HGDIOBJ old = SelectObject(mem, bitmap);
  win32::TerminalPaintInputs in;
  in.snapshot = &s;
  const RECT whole{0, 0, width, height};
  constexpr int kPaints = 200;
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  win32::TerminalPaintResult result;
  QueryPerformanceCounter(&start);
  for (int i = 0; i < kPaints; ++i) result = painter.paint(mem, whole, fonts, in);
  GdiFlush();
  QueryPerformanceCounter(&end);
  const double ms = static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 /
                    static_cast<double>(frequency.QuadPart) / kPaints;
  std::printf("full paint 27x132: %.3f ms (%d text calls)\n", ms, result.text_calls);
  SelectObject(mem, old);
  DeleteObject(bitmap);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen_dc);

  // A typical update: the host rewrites one field of a formatted screen.
  struct RowsUi : platform::NullUi {
    std::vector<std::uint8_t> rows;
    void invalidate_rows(std::span<const std::uint8_t> r) override { rows.assign(r.begin(), r.end()); }
  } ui;
  screen::Screen screen(ui);
  screen.erase_and_set_mode(screen::ScreenMode::Default);
  platform::ManualClock clock;
  datastream::RecordDispatcher dispatcher(screen, clock);
  std::ifstream file(records_path.c_str());
  std::vector<datastream::HexRecord> records;
  datastream::HexParseError error;
  if (!datastream::read_hex_records(file, records, error)) return 1;
  for (const auto& r : records) dispatcher.receive_record(r.bytes);
  const auto at = screen::encode_address(12 * 80 + 11, screen.ps.geometry.size());
  const std::vector<std::uint8_t> update = {0xF1, 0xC2, 0x11, at.high, at.low,
                                            0xF6, 0xF5, 0xF4, 0xF3, 0xF2, 0xF1};
  dispatcher.receive_record(update);
  const auto rects = display::changed_row_rects(ui.rows, screen.ps.geometry.columns, kCell);
  std::printf("one-field update invalidates %zu row band(s) of two rows\n", rects.size());
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wstring(argv[1]) == L"fonts") return fonts(argv[2]);
  if ((argc == 5 || argc == 6) && std::wstring(argv[1]) == L"paint") {
    return paint(argv[2], argv[3], argv[4], argc == 6 ? _wtoi(argv[5]) : 0);
  }
  if (argc == 4 && std::wstring(argv[1]) == L"bench") return bench(argv[2], argv[3]);
  std::fprintf(stderr,
               "usage: paint_check fonts DIST | paint DIST RECORDS OUT.bmp [SECONDS] | "
               "bench DIST RECORDS\n");
  return 2;
}
