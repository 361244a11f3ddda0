// The debug window of a session: a top-level window with Clear, Copy and Print and a list box of
// the lines the session frame keeps.
#pragma once

#include <windows.h>

#include "diagnostics/debug_window.h"

namespace pelko::app {
class SessionFrame;
}

namespace pelko::win32 {

inline constexpr wchar_t kDebugWindowClass[] = L"PelkoDebugWindow";

class DebugWindow final : public diagnostics::DebugWindowView {
 public:
  static LRESULT CALLBACK procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

  void attach(HINSTANCE instance, app::SessionFrame* frame, char letter) {
    instance_ = instance;
    frame_ = frame;
    letter_ = letter;
  }

  bool exists() const override { return hwnd_ != nullptr; }
  void create(const diagnostics::WindowRect& where,
              const std::vector<std::string>& lines) override;
  void add_line(std::string_view line) override;
  void clear() override;
  void restore() override;
  void hide() override;
  void close() override;

 private:
  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
  void lay_out();
  void copy_to_clipboard();

  HINSTANCE instance_ = nullptr;
  app::SessionFrame* frame_ = nullptr;
  char letter_ = 'A';
  HWND hwnd_ = nullptr;
  HWND list_ = nullptr;
};

}  // namespace pelko::win32
