#include "win32/win32_printer.h"

#include <cderr.h>
#include <commdlg.h>
#include <winspool.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "win32/win32_text.h"

namespace pelko::win32 {

using platform::PrinterChoice;

namespace {

// One printer device context for a printout; deleted with the surface.
class GdiSurface final : public platform::PrintSurface {
 public:
  explicit GdiSurface(HDC dc) : dc_(dc) { SetBkMode(dc_, TRANSPARENT); }
  ~GdiSurface() override {
    if (document_open_) EndDoc(dc_);
    SelectObject(dc_, GetStockObject(DEVICE_DEFAULT_FONT));
    if (font_ != nullptr) DeleteObject(font_);
    DeleteDC(dc_);
  }
  GdiSurface(const GdiSurface&) = delete;
  GdiSurface& operator=(const GdiSurface&) = delete;

  int width() const override { return GetDeviceCaps(dc_, HORZRES); }
  int height() const override { return GetDeviceCaps(dc_, VERTRES); }
  platform::PageOrientation orientation() const override {
    return width() > height() ? platform::PageOrientation::Landscape
                              : platform::PageOrientation::Portrait;
  }
  bool start_document(std::string_view name) override {
    const std::wstring title = widen(name);
    DOCINFOW info{};
    info.cbSize = sizeof info;
    info.lpszDocName = title.c_str();
    document_open_ = StartDocW(dc_, &info) > 0;
    return document_open_;
  }
  bool start_page() override { return StartPage(dc_) > 0; }
  void end_page() override { EndPage(dc_); }
  void end_document() override {
    if (document_open_) EndDoc(dc_);
    document_open_ = false;
  }
  void select_font(const platform::PrintFont& f) override {
    HFONT made = CreateFontW(f.height, f.width, 0, 0, f.weight, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, widen(f.face).c_str());
    if (made == nullptr) return;
    SelectObject(dc_, made);
    if (font_ != nullptr) DeleteObject(font_);
    font_ = made;
    advance_ = f.width;
  }
  void select_device_font() override {
    SelectObject(dc_, GetStockObject(DEVICE_DEFAULT_FONT));
    if (font_ != nullptr) DeleteObject(font_);
    font_ = nullptr;
    advance_ = 0;
  }
  int character_height() override {
    TEXTMETRICW m{};
    return GetTextMetricsW(dc_, &m) ? m.tmHeight : 0;
  }
  void text(int x, int y, std::string_view text) override {
    // Windows-1252, as the screen holds it; control characters stay what they are.
    const std::wstring wide = widen(text, 1252);
    if (advance_ <= 0) {
      TextOutW(dc_, x, y, wide.c_str(), static_cast<int>(wide.size()));
      return;
    }
    // Every character on its cell: a printer may not give the font the width asked for (the
    // PostScript driver keeps its own Courier's), and the columns must still line up.
    advances_.assign(wide.size(), advance_);
    ExtTextOutW(dc_, x, y, 0, nullptr, wide.c_str(), static_cast<UINT>(wide.size()),
                advances_.data());
  }

 private:
  HDC dc_;
  HFONT font_ = nullptr;
  int advance_ = 0;  // the cell width of the font made last
  std::vector<INT> advances_;
  bool document_open_ = false;
};

// Frees global memory handles of the print dialog.
struct GlobalHandle {
  HGLOBAL handle = nullptr;
  ~GlobalHandle() {
    if (handle != nullptr) GlobalFree(handle);
  }
};

void set_orientation(DEVMODEW& mode, std::uint8_t orientation) {
  if (orientation != 1 && orientation != 2) return;
  mode.dmOrientation = orientation == 1 ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
  mode.dmFields |= DM_ORIENTATION;
}

// A named printer's settings from the spooler, in global memory for the print dialog or as
// bytes for CreateDC; empty when the printer cannot be opened.
std::vector<std::uint8_t> printer_settings(const std::wstring& name, std::uint8_t orientation) {
  HANDLE printer = nullptr;
  std::wstring writable = name;
  if (!OpenPrinterW(writable.data(), &printer, nullptr)) return {};
  std::vector<std::uint8_t> bytes;
  const LONG size = DocumentPropertiesW(nullptr, printer, writable.data(), nullptr, nullptr, 0);
  if (size > 0) {
    bytes.assign(static_cast<std::size_t>(size), 0);
    auto* mode = reinterpret_cast<DEVMODEW*>(bytes.data());
    if (DocumentPropertiesW(nullptr, printer, writable.data(), mode, nullptr, DM_OUT_BUFFER) !=
        IDOK) {
      bytes.clear();
    } else if (orientation != 0) {
      set_orientation(*mode, orientation);
      DocumentPropertiesW(nullptr, printer, writable.data(), mode, mode,
                          DM_IN_BUFFER | DM_OUT_BUFFER);
    }
  }
  ClosePrinter(printer);
  return bytes;
}

HGLOBAL global_copy(const void* data, std::size_t size) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (g == nullptr) return nullptr;
  std::memcpy(GlobalLock(g), data, size);
  GlobalUnlock(g);
  return g;
}

// DEVNAMES naming one printer, so that the print dialog starts with it selected.
HGLOBAL device_names(const std::wstring& name) {
  const std::size_t offset = sizeof(DEVNAMES) / sizeof(wchar_t) + 1;
  std::vector<wchar_t> block(offset + name.size() + 4, L'\0');
  auto* names = reinterpret_cast<DEVNAMES*>(block.data());
  names->wDriverOffset = static_cast<WORD>(offset + name.size() + 1);  // empty driver
  names->wDeviceOffset = static_cast<WORD>(offset);
  names->wOutputOffset = static_cast<WORD>(offset + name.size() + 2);  // empty port
  std::memcpy(block.data() + offset, name.c_str(), name.size() * sizeof(wchar_t));
  return global_copy(block.data(), block.size() * sizeof(wchar_t));
}

PrinterChoice dialog_failure(DWORD error) {
  PrinterChoice c;
  switch (error) {
    case 0:
      c.outcome = PrinterChoice::Outcome::Cancelled;
      break;
    case PDERR_NODEFAULTPRN:
    case PDERR_NODEVICES:
      c.outcome = PrinterChoice::Outcome::NoPrinter;
      break;
    case PDERR_PRINTERNOTFOUND:
      c.outcome = PrinterChoice::Outcome::NotFound;
      break;
    default:
      c.outcome = PrinterChoice::Outcome::Failed;
      c.reason = "The print dialog failed (error " + std::to_string(error) + ").";
      break;
  }
  return c;
}

// After the dialog: the orientation of the layout goes into the chosen printer's settings.
void apply_orientation(HDC dc, HGLOBAL mode_handle, std::uint8_t orientation) {
  if (orientation == 0 || mode_handle == nullptr) return;
  auto* mode = static_cast<DEVMODEW*>(GlobalLock(mode_handle));
  if (mode == nullptr) return;
  set_orientation(*mode, orientation);
  ResetDCW(dc, mode);
  GlobalUnlock(mode_handle);
}

}  // namespace

PrinterChoice Win32Printers::choose(const platform::PrinterRequest& request) {
  const bool named = request.name != platform::kDefaultPrinterName && !request.name.empty();
  const std::wstring name = widen(request.name);
  if (!request.ask && named) {
    PrinterChoice c;
    std::vector<std::uint8_t> settings = printer_settings(name, request.orientation);
    HDC dc = settings.empty() ? nullptr
                              : CreateDCW(L"WINSPOOL", name.c_str(), nullptr,
                                          reinterpret_cast<DEVMODEW*>(settings.data()));
    if (dc == nullptr) {
      c.outcome = PrinterChoice::Outcome::NotFound;
      return c;
    }
    c.outcome = PrinterChoice::Outcome::Chosen;
    c.surface = std::make_unique<GdiSurface>(dc);
    return c;
  }

  PRINTDLGW pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = owner_;
  pd.Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE;
  if (!request.ask) pd.Flags |= PD_RETURNDEFAULT;
  GlobalHandle mode;
  GlobalHandle names;
  if (request.ask && named) {
    const std::vector<std::uint8_t> settings = printer_settings(name, 0);
    if (!settings.empty()) {
      mode.handle = global_copy(settings.data(), settings.size());
      names.handle = device_names(name);
      pd.hDevMode = mode.handle;
      pd.hDevNames = names.handle;
    }
  }
  const BOOL chosen = PrintDlgW(&pd);
  // The dialog may have replaced the handles given to it; whichever it returns are freed.
  mode.handle = pd.hDevMode;
  names.handle = pd.hDevNames;
  if (!chosen || pd.hDC == nullptr) return dialog_failure(CommDlgExtendedError());
  apply_orientation(pd.hDC, pd.hDevMode, request.orientation);
  PrinterChoice c;
  c.outcome = PrinterChoice::Outcome::Chosen;
  c.surface = std::make_unique<GdiSurface>(pd.hDC);
  return c;
}

std::vector<std::string> Win32Printers::printer_names() {
  std::vector<std::string> names;
  DWORD needed = 0;
  DWORD count = 0;
  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &count);
  if (needed == 0) return names;
  std::vector<std::uint8_t> buffer(needed);
  if (!EnumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed, &count)) return names;
  const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    if (info[i].pPrinterName != nullptr) names.push_back(narrow(info[i].pPrinterName));
  }
  return names;
}

}  // namespace pelko::win32
