// The Page Setup dialog: one print layout at a time (the mode buttons choose it), its
// orientation and one- or two-up choice, the four margins of the case those give, and the print
// options shared by all layouts. The values are checked by the frame when the dialog ends.
#include <windows.h>

#include <algorithm>
#include <array>
#include <string>

#include "print/layout.h"
#include "win32/pelko_resources.h"
#include "win32/win32_printer.h"
#include "win32/win32_text.h"

namespace pelko::win32 {

namespace {

namespace byte = print::layout_byte;

// The highlighting choices, by print setting byte: 0 intensified fields in bold, 1 all in the
// normal font, 2 all in the bold one.
constexpr std::array<const wchar_t*, 3> kHighlighting = {L"bold", L"regular", L"hilite"};
constexpr std::array<const wchar_t*, 4> kFaces = {L"Courier New", L"Courier", L"Lucida Console",
                                                  L"Fixedsys"};

// Lives in page_setup for as long as the modal dialog runs; the dialog reaches it through
// DWLP_USER. The values pointer leads to a working copy, so handlers may write to it freely before
// the user has chosen OK.
struct PageSetupState {
  platform::PageSetupValues* values;
  std::vector<std::string> printers;
  int mode = 0;
  int shown_case = 0;  // whose margins the edit boxes hold
};

// Indexes without a check: page_setup has made sure of the sizes and clamped the mode before the
// dialog opens.
std::vector<std::uint8_t>& layout_values(PageSetupState& s) {
  return s.values->layouts[static_cast<std::size_t>(s.mode)].values;
}

// Landscape adds 1 and two-up adds 2, so landscape with two-up is case 3. The default orientation
// counts as portrait and shares its margins, case 0 or 2.
int current_case(HWND dialog) {
  const bool landscape = IsDlgButtonChecked(dialog, IDC_PAGE_ORIENT_LANDSCAPE) == BST_CHECKED;
  const bool two_up = IsDlgButtonChecked(dialog, IDC_PAGE_TWO_UP) == BST_CHECKED;
  return (landscape ? 1 : 0) + (two_up ? 2 : 0);
}

// Reads at most 255 characters, since the last place is for the terminating null; longer text is
// cut. An empty box gives an empty string.
std::string item_text(HWND dialog, int id) {
  std::array<wchar_t, 256> text{};
  GetDlgItemTextW(dialog, id, text.data(), static_cast<int>(text.size()));
  return narrow(text.data());
}

// Entry e here and entry e of kEdgeBytes mean the same edge, so the two lists must keep the same
// order.
constexpr std::array<int, 4> kEdgeItems = {IDC_PAGE_LEFT, IDC_PAGE_TOP, IDC_PAGE_RIGHT,
                                           IDC_PAGE_BOTTOM};
// Where the four margins of an edge start in the layout values; the case, 0 to 3, is added to
// reach the one wanted.
constexpr std::array<int, 4> kEdgeBytes = {byte::kLeft, byte::kTop, byte::kRight, byte::kBottom};

// Writes to shown_case, not to the case the buttons give now: after a click the buttons may
// already show the new case while the boxes still hold the old margins.
void store_margins(HWND dialog, PageSetupState& s) {
  auto& v = layout_values(s);
  for (std::size_t e = 0; e < kEdgeItems.size(); ++e) {
    BOOL ok = FALSE;
    // An empty or unreadable box leaves ok FALSE and is stored as 255; a typed 300 also becomes
    // 255, where a plain cast would have made it 44.
    const UINT n = GetDlgItemInt(dialog, kEdgeItems[e], &ok, FALSE);
    // Out of range stays out of range, so that the check refuses it instead of a silent cut.
    v[static_cast<std::size_t>(kEdgeBytes[e] + s.shown_case)] =
        static_cast<std::uint8_t>(ok ? std::min<UINT>(n, 255) : 255);
  }
}

// Moves shown_case to what the buttons say and refills the boxes. Unsaved numbers in the boxes are
// lost, so store_margins has to run first.
void show_margins(HWND dialog, PageSetupState& s) {
  s.shown_case = current_case(dialog);
  const auto& v = layout_values(s);
  for (std::size_t e = 0; e < kEdgeItems.size(); ++e) {
    SetDlgItemInt(dialog, kEdgeItems[e], v[static_cast<std::size_t>(kEdgeBytes[e] + s.shown_case)],
                  FALSE);
  }
}

// Saves the controls into the layout that s.mode names, whichever mode button is checked. It must
// therefore run before s.mode changes.
void store_layout(HWND dialog, PageSetupState& s) {
  store_margins(dialog, s);
  auto& v = layout_values(s);
  v[byte::kOrientation] = IsDlgButtonChecked(dialog, IDC_PAGE_ORIENT_PORTRAIT) == BST_CHECKED ? 1
                          : IsDlgButtonChecked(dialog, IDC_PAGE_ORIENT_LANDSCAPE) == BST_CHECKED
                              ? 2
                              : 0;
  v[byte::kTwoUp] = IsDlgButtonChecked(dialog, IDC_PAGE_TWO_UP) == BST_CHECKED ? 1 : 0;
  s.values->layouts[static_cast<std::size_t>(s.mode)].font = item_text(dialog, IDC_PAGE_FONT);
}

// The opposite of store_layout. The orientation and two-up buttons are set before show_margins,
// which reads them to find the case.
void show_layout(HWND dialog, PageSetupState& s) {
  CheckRadioButton(dialog, IDC_PAGE_MODE_FIRST, IDC_PAGE_MODE_PC_PRINT,
                   IDC_PAGE_MODE_FIRST + s.mode);
  const auto& v = layout_values(s);
  // An orientation byte above 2 is shown as the default, because it is added to a control
  // identifier below and would otherwise point past the group.
  const int orientation = v[byte::kOrientation] <= 2 ? v[byte::kOrientation] : 0;
  CheckRadioButton(dialog, IDC_PAGE_ORIENT_DEFAULT, IDC_PAGE_ORIENT_LANDSCAPE,
                   IDC_PAGE_ORIENT_DEFAULT + orientation);
  CheckRadioButton(dialog, IDC_PAGE_SINGLE, IDC_PAGE_TWO_UP,
                   v[byte::kTwoUp] != 0 ? IDC_PAGE_TWO_UP : IDC_PAGE_SINGLE);
  SetDlgItemTextW(dialog, IDC_PAGE_FONT,
                  widen(s.values->layouts[static_cast<std::size_t>(s.mode)].font).c_str());
  show_margins(dialog, s);
}

void init(HWND dialog, PageSetupState& s) {
  const platform::PageSetupValues& v = *s.values;
  for (const wchar_t* face : kFaces) {
    SendDlgItemMessageW(dialog, IDC_PAGE_FONT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face));
  }
  SetDlgItemTextW(dialog, IDC_PAGE_USER_NAME, widen(v.user_name).c_str());
  // The limit holds for typing only; a longer name set by the line above stays whole.
  SendDlgItemMessageW(dialog, IDC_PAGE_USER_NAME, EM_LIMITTEXT, 40, 0);
  const HWND printer = GetDlgItem(dialog, IDC_PAGE_PRINTER);
  // The default printer's entry comes first, then the installed ones, so it can be chosen even
  // when the list of printers is empty.
  std::vector<std::string> names = {std::string(platform::kDefaultPrinterName)};
  names.insert(names.end(), s.printers.begin(), s.printers.end());
  if (std::find(names.begin(), names.end(), v.printer_name) == names.end()) {
    names.push_back(v.printer_name);  // a printer that is gone still shows what is set
  }
  for (const auto& name : names) {
    const LRESULT at =
        SendMessageW(printer, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(name).c_str()));
    // The index comes from CB_ADDSTRING rather than from a counter, so it is right for a sorted
    // box too.
    if (name == v.printer_name) SendMessageW(printer, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
  for (const wchar_t* h : kHighlighting) {
    SendDlgItemMessageW(dialog, IDC_PAGE_HIGHLIGHTING, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(h));
  }
  // The position in the list is the setting byte itself, which finish relies on when it reads it
  // back; an unknown byte selects the first entry.
  SendDlgItemMessageW(dialog, IDC_PAGE_HIGHLIGHTING, CB_SETCURSEL,
                      v.print_setting < kHighlighting.size() ? v.print_setting : 0, 0);
  show_layout(dialog, s);
}

// Only the layout on show still needs storing here, as the others were stored when the user left
// them.
void finish(HWND dialog, PageSetupState& s) {
  store_layout(dialog, s);
  platform::PageSetupValues& v = *s.values;
  v.user_name = item_text(dialog, IDC_PAGE_USER_NAME);
  const LRESULT printer = SendDlgItemMessageW(dialog, IDC_PAGE_PRINTER, CB_GETCURSEL, 0, 0);
  if (printer != CB_ERR) {
    std::array<wchar_t, 256> name{};
    // The length leaves out the terminating null, so 255 characters just fit the buffer. With a
    // longer name, or with nothing selected, the earlier printer stays.
    if (SendDlgItemMessageW(dialog, IDC_PAGE_PRINTER, CB_GETLBTEXTLEN, static_cast<WPARAM>(printer),
                            0) < static_cast<LRESULT>(name.size())) {
      SendDlgItemMessageW(dialog, IDC_PAGE_PRINTER, CB_GETLBTEXT, static_cast<WPARAM>(printer),
                          reinterpret_cast<LPARAM>(name.data()));
      v.printer_name = narrow(name.data());
    }
  }
  const LRESULT h = SendDlgItemMessageW(dialog, IDC_PAGE_HIGHLIGHTING, CB_GETCURSEL, 0, 0);
  if (h != CB_ERR) v.print_setting = static_cast<std::uint8_t>(h);
}

INT_PTR CALLBACK page_setup_procedure(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until WM_INITDIALOG has stored the pointer; a dialog gets some messages before that one,
  // hence the test under WM_COMMAND.
  auto* s = reinterpret_cast<PageSetupState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lp);
      init(dialog, *reinterpret_cast<PageSetupState*>(lp));
      return TRUE;
    case WM_COMMAND: {
      if (s == nullptr) return FALSE;
      const int id = LOWORD(wp);
      if (id == IDOK) {
        finish(dialog, *s);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL) {
        // Nothing is undone here, as the changes are in the copy that page_setup drops.
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      // Edit and combo boxes report their changes through WM_COMMAND as well, also while init
      // fills them; those notifications end here.
      if (HIWORD(wp) != BN_CLICKED) return FALSE;
      // A click checks its button before it tells; a command from elsewhere checks it here.
      if (id >= IDC_PAGE_MODE_FIRST && id <= IDC_PAGE_MODE_PC_PRINT) {
        CheckRadioButton(dialog, IDC_PAGE_MODE_FIRST, IDC_PAGE_MODE_PC_PRINT, id);
        // Old layout out, mode changed, new layout in: in another order the controls of one layout
        // would be written over another.
        store_layout(dialog, *s);
        s->mode = id - IDC_PAGE_MODE_FIRST;
        show_layout(dialog, *s);
        return TRUE;
      }
      if (id >= IDC_PAGE_ORIENT_DEFAULT && id <= IDC_PAGE_TWO_UP) {
        // Saves the boxes under the case they were filled for before show_margins refills them.
        // The orientation and two-up bytes are not written yet; the buttons hold them until
        // store_layout.
        store_margins(dialog, *s);
        if (id <= IDC_PAGE_ORIENT_LANDSCAPE) {
          CheckRadioButton(dialog, IDC_PAGE_ORIENT_DEFAULT, IDC_PAGE_ORIENT_LANDSCAPE, id);
        } else {
          CheckRadioButton(dialog, IDC_PAGE_SINGLE, IDC_PAGE_TWO_UP, id);
        }
        show_margins(dialog, *s);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

bool Win32Printers::page_setup(platform::PageSetupValues& values) {
  // The dialog code indexes the layouts and their bytes unchecked, so a set of any other size is
  // refused before a window opens.
  if (values.layouts.size() != print::kPrintModes) return false;
  for (const auto& layout : values.layouts) {
    if (layout.values.size() != print::kLayoutValues) return false;
  }
  // The caller's values change only on OK; after Cancel, or when the dialog cannot be created,
  // they are untouched and the result is false.
  platform::PageSetupValues edited = values;
  PageSetupState state{&edited, printer_names(), std::clamp(values.mode, 0, 5), 0};
  if (DialogBoxParamW(instance_, L"PageSetupBox", owner_, page_setup_procedure,
                      reinterpret_cast<LPARAM>(&state)) != IDOK) {
    return false;
  }
  values = std::move(edited);
  return true;
}

}  // namespace pelko::win32
