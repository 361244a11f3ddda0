// The main window's children: the toolbar, the terminal and the status line. Each is its own
// window class whose procedure forwards to the object that created it; what they show comes from
// the main window's session.
#pragma once

#include <windows.h>

#include <memory>

#include "win32/button_windows.h"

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

// The tool bar: the buttons of the frame's tool bar block.
class ToolWindow final : public ChildWindow {
 public:
  HWND handle() const { return ChildWindow::handle(); }
  // After creation, once the frame exists: the panel that paints and runs the buttons.
  void attach_panel(app::SessionFrame& frame, HWND main_window, HFONT tip_font) {
    panel_ = std::make_unique<ButtonPanel>(keypad::BlockKind::Toolbar, frame, main_window, tip_font);
    panel_->attach(hwnd_);
  }

 protected:
  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp) override;
  void paint(HDC dc, const RECT& client) override;

 private:
  std::unique_ptr<ButtonPanel> panel_;
};

}  // namespace pelko::win32
