/*
 * Fills an OPENFILENAMEW from the arguments, runs the system's Save As or Open dialog and returns
 * the chosen path.
 */
#include "win32/file_chooser.h"

#include <commdlg.h>

#include <array>
#include <string>

#include "win32/win32_text.h"

namespace pelko::win32 {

std::optional<std::string> Win32FileChooser::choose(std::string_view filter, std::string_view title,
                                                    std::string_view initial, bool for_saving) {
  // "Debug screens (*.dbg)\0*.dbg\0All files (*.*)\0*.*\0\0": the pattern shown and used.
  std::wstring pattern = widen(filter);
  std::wstring filters = pattern + L'\0' + pattern + L'\0' + L"*.*" + L'\0' + L"*.*" + L'\0';
  filters.push_back(L'\0');
  std::array<wchar_t, MAX_PATH> name{};
  const std::wstring start = widen(initial);
  // At most 259 characters are copied into the zeroed array, so a terminator remains after a
  // longer name is cut.
  start.copy(name.data(), name.size() - 1);
  const std::wstring caption = widen(title);
  // The extension the pattern gives, added to a name typed without one.
  std::wstring extension;
  if (const auto dot = pattern.rfind(L'.'); dot != std::wstring::npos) extension = pattern.substr(dot + 1);

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner_;
  ofn.lpstrFilter = filters.c_str();
  ofn.lpstrFile = name.data();
  ofn.nMaxFile = static_cast<DWORD>(name.size());
  ofn.lpstrTitle = caption.c_str();
  // The pattern "*.dbg" gives "dbg"; "*.*" gives "*", which is no extension, so nothing is added
  // to the name then.
  ofn.lpstrDefExt = extension.empty() || extension == L"*" ? nullptr : extension.c_str();
  ofn.Flags = OFN_NOCHANGEDIR | OFN_HIDEREADONLY |
              (for_saving ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
  const BOOL chosen = for_saving ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  // Cancelling and a failed dialog, such as a path too long for the buffer, both end here and look
  // the same to the caller.
  if (!chosen) return std::nullopt;
  return narrow(name.data());
}

}  // namespace pelko::win32
