#include "win32/transfer_dialogs.h"

#include <commdlg.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "win32/pelko_resources.h"
#include "win32/win32_text.h"

namespace pelko::win32 {
namespace {

using keyboard::OperHooks;
using transfer::DataType;
using transfer::Direction;
using transfer::HostSystem;

// Timer 8: a dialog opened by a macro starts its transfer one second after it opens.
constexpr UINT_PTR kMacroStartTimer = 8;
constexpr UINT kMacroStartMs = 1000;

constexpr wchar_t kInProgressText[] =
    L"A file transfer is currently in progress.\nPress Ok to interrupt the transfer and exit";
constexpr wchar_t kInProgressCaption[] = L"File Transfer in Progress";

std::string item_text(HWND dialog, int id) {
  const int n = GetWindowTextLengthW(GetDlgItem(dialog, id));
  std::wstring text(static_cast<std::size_t>(n > 0 ? n : 0) + 1, L'\0');
  GetDlgItemTextW(dialog, id, text.data(), n + 1);
  text.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  return narrow(text);
}

bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

}  // namespace

OperHooks::Transfer TransferDialogs::run(Direction direction) {
  return open(frame_.transfer_request(direction), false);
}

OperHooks::Transfer TransferDialogs::run_for_macro(const transfer::TransferRequest& request) {
  return open(request, true);
}

OperHooks::Transfer TransferDialogs::open(transfer::TransferRequest request, bool macro) {
  if (dialog_ != nullptr) return OperHooks::Transfer::Cancelled;  // one dialog at a time
  request_ = std::move(request);
  macro_ = macro;
  started_ = false;
  host_files_.clear();
  const wchar_t* name = request_.direction == Direction::Upload ? L"UploadBox" : L"DownloadBox";
  const INT_PTR result = DialogBoxParamW(instance_, name, owner_, procedure,
                                         reinterpret_cast<LPARAM>(this));
  dialog_ = nullptr;
  if (result == 2) return OperHooks::Transfer::Multiple;
  return started_ ? OperHooks::Transfer::Single : OperHooks::Transfer::Cancelled;
}

void TransferDialogs::add_host_file(std::string_view name) {
  host_files_.emplace_back(name);
  if (dialog_ != nullptr) {
    SendDlgItemMessageW(dialog_, IDC_XFER_HOST_LIST, LB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(widen(name).c_str()));
  }
}

INT_PTR CALLBACK TransferDialogs::procedure(HWND dialog, UINT message, WPARAM wparam,
                                            LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<TransferDialogs*>(lparam);
    SetWindowLongPtrW(dialog, DWLP_USER, lparam);
    self->dialog_ = dialog;
  }
  auto* self = reinterpret_cast<TransferDialogs*>(GetWindowLongPtrW(dialog, DWLP_USER));
  return self != nullptr ? self->handle(message, wparam, lparam) : FALSE;
}

INT_PTR TransferDialogs::handle(UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      fill();
      frame_.transfer().observer = this;
      if (macro_) SetTimer(dialog_, kMacroStartTimer, kMacroStartMs, nullptr);
      return TRUE;
    case WM_TIMER:
      if (wparam == kMacroStartTimer) {
        KillTimer(dialog_, kMacroStartTimer);
        start();
      }
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:
          start();
          return TRUE;
        case IDCANCEL:
          if (confirm_close()) EndDialog(dialog_, 0);
          return TRUE;
        case IDC_XFER_BROWSE:
          browse();
          return TRUE;
        case IDC_XFER_LIST:
          list();
          return TRUE;
        case IDC_XFER_LOG:
          show_log_over(dialog_);
          return TRUE;
        case IDC_XFER_HELP:
          WinHelpW(dialog_, L"PELKO.HLP", HELP_PARTIALKEY,
                   reinterpret_cast<ULONG_PTR>(L"file transfer"));
          return TRUE;
        case IDC_XFER_HOST_LIST:
          if (HIWORD(wparam) == LBN_DBLCLK) {
            const LRESULT i = SendDlgItemMessageW(dialog_, IDC_XFER_HOST_LIST, LB_GETCURSEL, 0, 0);
            if (i >= 0 && static_cast<std::size_t>(i) < host_files_.size()) {
              SetDlgItemTextW(dialog_, IDC_XFER_HOST_FILE,
                              widen(host_files_[static_cast<std::size_t>(i)]).c_str());
            }
          }
          return TRUE;
        default:
          return FALSE;
      }
    case WM_DESTROY:
      KillTimer(dialog_, kMacroStartTimer);
      if (frame_.transfer().observer == this) frame_.transfer().observer = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

void TransferDialogs::fill() {
  SetDlgItemTextW(dialog_, IDC_XFER_HOST_FILE, widen(request_.host_file).c_str());
  SetDlgItemTextW(dialog_, IDC_XFER_PC_FILE, widen(request_.pc_file).c_str());
  SendDlgItemMessageW(dialog_, IDC_XFER_HOST_FILE, EM_LIMITTEXT, transfer::kHostFileLimit, 0);
  SendDlgItemMessageW(dialog_, IDC_XFER_PC_FILE, EM_LIMITTEXT, transfer::kPcFileLimit, 0);
  CheckRadioButton(dialog_, IDC_XFER_TEXT, IDC_XFER_BINARY,
                   request_.data_type == DataType::Text ? IDC_XFER_TEXT : IDC_XFER_BINARY);
  CheckRadioButton(dialog_, IDC_XFER_REPLACE, IDC_XFER_APPEND,
                   request_.append ? IDC_XFER_APPEND : IDC_XFER_REPLACE);
  CheckRadioButton(dialog_, IDC_XFER_TSO, IDC_XFER_CICS,
                   IDC_XFER_TSO + static_cast<int>(request_.host_system));
  for (const auto& name : host_files_) {
    SendDlgItemMessageW(dialog_, IDC_XFER_HOST_LIST, LB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(widen(name).c_str()));
  }
}

transfer::TransferRequest TransferDialogs::read_fields() const {
  transfer::TransferRequest r = request_;
  r.host_file = trimmed(item_text(dialog_, IDC_XFER_HOST_FILE));
  r.pc_file = trimmed(item_text(dialog_, IDC_XFER_PC_FILE));
  r.data_type = checked(dialog_, IDC_XFER_BINARY) ? DataType::Binary : DataType::Text;
  r.append = checked(dialog_, IDC_XFER_APPEND);
  r.host_system = checked(dialog_, IDC_XFER_CMS)    ? HostSystem::Cms
                  : checked(dialog_, IDC_XFER_CICS) ? HostSystem::Cics
                                                    : HostSystem::Tso;
  return r;
}

void TransferDialogs::start() {
  if (frame_.transfer().running()) return;
  const transfer::TransferRequest r = read_fields();
  if (r.host_file.empty() || r.pc_file.empty()) {
    show_status("Both the host file and the PC file must be named");
    return;
  }
  const std::string& source = r.direction == Direction::Upload ? r.pc_file : r.host_file;
  if (source.find('*') != std::string::npos) {
    if (multiple(r)) EndDialog(dialog_, 2);
    return;
  }
  // A macro's request is its own: the dialogs remember only what the user asked for.
  const auto started = frame_.start_transfer(r, !macro_);
  if (!started.ok) {
    show_status(started.error);
    return;
  }
  started_ = true;
  EnableWindow(GetDlgItem(dialog_, IDOK), FALSE);
}

// The source pattern against the PC files of its directory or the listed host names; the
// transfers go into the generated macro, which the key function plays when the dialog is gone.
bool TransferDialogs::multiple(const transfer::TransferRequest& r) {
  std::vector<std::string> names;
  std::string directory;
  if (r.direction == Direction::Upload) {
    const transfer::SplitPattern split = transfer::split_directory(r.pc_file);
    directory = split.directory;
    std::error_code ec;
    const std::filesystem::path dir = directory.empty() ? std::filesystem::path(".")
                                                        : std::filesystem::path(directory);
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
      if (e.is_regular_file(ec)) names.push_back(e.path().filename().string());
    }
  } else {
    names = host_files_;
  }
  const transfer::MultiplePlan plan = transfer::plan_multiple_transfer(r, directory, names);
  if (plan.error) {
    MessageBoxW(dialog_, widen(plan.error->text).c_str(), widen(plan.error->caption).c_str(),
                MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  std::string error;
  const auto text = transfer::multiple_transfer_macro(plan.transfers, error);
  if (!text) {
    MessageBoxW(dialog_, widen(error).c_str(), L"Pelko File Error", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  std::ofstream out(std::string(transfer::kMultipleTransferMacro), std::ios::binary);
  out << *text;
  out.flush();
  if (!out) {
    MessageBoxW(dialog_, L"The multiple transfer macro could not be written",
                L"Pelko File Error", MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  store_request(r);
  return true;
}

void TransferDialogs::store_request(const transfer::TransferRequest& r) {
  if (!macro_) frame_.remember_transfer_request(r);
}

void TransferDialogs::browse() {
  const bool upload = request_.direction == Direction::Upload;
  std::array<wchar_t, MAX_PATH> file{};
  const std::wstring current = widen(item_text(dialog_, IDC_XFER_PC_FILE));
  current.copy(file.data(), std::min(current.size(), file.size() - 1));
  static const wchar_t kFilter[] = L"All Files (*.*)\0*.*\0Text Files (*.txt)\0*.txt\0";
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = dialog_;
  ofn.lpstrFilter = kFilter;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrTitle = upload ? L"Send File to Host" : L"Receive File from Host";
  ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | (upload ? OFN_FILEMUSTEXIST : 0);
  const BOOL chosen = upload ? GetOpenFileNameW(&ofn) : GetSaveFileNameW(&ofn);
  if (chosen) SetDlgItemTextW(dialog_, IDC_XFER_PC_FILE, file.data());
}

// The List button: the host's own listing, read from the screen by a list macro that adds each
// name with XferAddStg. The macros are written beside the program when they are missing.
void TransferDialogs::list() {
  const transfer::TransferRequest r = read_fields();
  host_files_.clear();
  SendDlgItemMessageW(dialog_, IDC_XFER_HOST_LIST, LB_RESETCONTENT, 0, 0);
  const bool members = r.host_file.find('(') != std::string::npos;
  const std::string_view name = members                             ? transfer::kMemberListMacro
                                : r.host_system == HostSystem::Tso ? transfer::kTsoListMacro
                                                                   : transfer::kCmsListMacro;
  std::error_code ec;
  if (!std::filesystem::exists(std::string(name), ec)) {
    std::ofstream(std::string(name), std::ios::binary) << transfer::list_macro_text(name);
  }
  frame_.session().keys.hooks().macro->play(name);
}

bool TransferDialogs::confirm_close() {
  if (!frame_.transfer().running()) return true;
  if (MessageBoxW(dialog_, kInProgressText, kInProgressCaption, MB_OKCANCEL | MB_ICONQUESTION) !=
      IDOK) {
    return false;
  }
  frame_.transfer().cancel();
  return true;
}

void TransferDialogs::show_status(std::string_view text) {
  if (dialog_ != nullptr) SetDlgItemTextW(dialog_, IDC_XFER_STATUS, widen(text).c_str());
}

void TransferDialogs::status_text(std::string_view text) {
  // The empty text after the host's message clears nothing: the message stays readable.
  if (!text.empty()) show_status(text);
}

void TransferDialogs::transfer_finished() {
  if (dialog_ != nullptr) EnableWindow(GetDlgItem(dialog_, IDOK), TRUE);
}

void TransferDialogs::close_dialog() {
  // Only a macro's dialog closes by itself, and only after a confirmed transfer: a failure stays
  // on screen for the user.
  if (dialog_ != nullptr && macro_ && frame_.transfer().outcome() == transfer::Outcome::Confirmed) {
    EndDialog(dialog_, 1);
  }
}

// ---- the log ------------------------------------------------------------------------------

void TransferDialogs::show_log() { show_log_over(owner_); }

void TransferDialogs::show_log_over(HWND owner) {
  if (log_dialog_ != nullptr) return;
  DialogBoxParamW(instance_, L"TransferLogBox", owner, log_procedure,
                  reinterpret_cast<LPARAM>(this));
  log_dialog_ = nullptr;
  frame_.transfer().log.on_line = nullptr;
}

INT_PTR CALLBACK TransferDialogs::log_procedure(HWND dialog, UINT message, WPARAM wparam,
                                                LPARAM lparam) {
  if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWLP_USER, lparam);
  auto* self = reinterpret_cast<TransferDialogs*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (self == nullptr) return FALSE;
  transfer::TransferLog& log = self->frame_.transfer().log;
  auto shown = [](std::string_view text) {
    std::string out;
    for (char c : text) {
      if (c == '\n') out += '\r';
      out += c;
    }
    return widen(out);
  };
  switch (message) {
    case WM_INITDIALOG:
      self->log_dialog_ = dialog;
      SetDlgItemTextW(dialog, IDC_XFER_LOG_TEXT, shown(log.read()).c_str());
      log.on_line = [dialog, shown](std::string_view line) {
        HWND edit = GetDlgItem(dialog, IDC_XFER_LOG_TEXT);
        const int end = GetWindowTextLengthW(edit);
        SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(end), end);
        const std::wstring text = shown(std::string(line) + "\n");
        SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
      };
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDC_XFER_LOG_CLEAR:
          log.clear();
          SetDlgItemTextW(dialog, IDC_XFER_LOG_TEXT, L"");
          return TRUE;
        case IDOK:
        case IDCANCEL:
          log.on_line = nullptr;
          EndDialog(dialog, 0);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace pelko::win32
