// The main window's children: the toolbar, the terminal and the status line. Each is its own
// window class whose procedure forwards to the object that created it; what they show comes from
// the main window's session.
#pragma once

#include <windows.h>

namespace pelko::win32 {

class MainWindow;

inline constexpr wchar_t kToolClass[] = L"PelkoTool";
inline constexpr wchar_t kTerminalClass[] = L"PelkoTerm";
inline constexpr wchar_t kStatusClass[] = L"PelkoStat";

// The common part: creation with the owner in the creation data, and the forwarding procedure.
class ChildWindow {
 public:
  virtual ~ChildWindow() = default;
  bool create(const wchar_t* window_class, HWND parent, HINSTANCE instance, MainWindow& owner);
  HWND handle() const { return hwnd_; }
  static LRESULT CALLBACK procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

 protected:
  virtual LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
  virtual void paint(HDC dc, const RECT& client) = 0;
  MainWindow* owner_ = nullptr;
  HWND hwnd_ = nullptr;
};

class TerminalWindow final : public ChildWindow {
 public:
  using ChildWindow::handle;

 protected:
  // The mouse goes to the main window's selection.
  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp) override;
  void paint(HDC dc, const RECT& client) override;
};

class StatusWindow final : public ChildWindow {
 protected:
  void paint(HDC dc, const RECT& client) override;
};

// The buttons come with the toolbar file; until then the bar is an empty strip.
class ToolWindow final : public ChildWindow {
 protected:
  void paint(HDC dc, const RECT& client) override;
};

}  // namespace pelko::win32
