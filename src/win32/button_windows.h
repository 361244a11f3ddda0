// The tool bar's and the keypad's buttons on the screen: painting, pressing, tool tips and the
// button context menu, shared by the tool bar child of the main window ("PelkoTool") and the
// floating keypad window ("PelkoKeyPad"); the tip window ("PelkoButtonHelp"); and ButtonWindows,
// the front end's app::Keypad, which opens, closes and refreshes them for the session frame.
//
// The rules that need no window (hit test, sizes, places, tip texts) are the core's
// (keypad/bar_layout.h); the frame owns the blocks and runs a released button's word. Everything
// runs on the main window's thread; a button's function may open a modal dialog or close the
// keypad, so a panel reads nothing of itself after it has run one.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "app/session_frame.h"
#include "app/subsystems.h"
#include "keypad/bar_layout.h"

namespace pelko::win32 {

inline constexpr wchar_t kKeypadClass[] = L"PelkoKeyPad";
inline constexpr wchar_t kButtonHelpClass[] = L"PelkoButtonHelp";

// Messages of WM_USER that the bars take (wParam).
inline constexpr WPARAM kHideTipAndTracking = 101;
inline constexpr WPARAM kHideTip = 102;
inline constexpr WPARAM kRenewTip = 104;
// The keypad's own: raise it above the session window again.
inline constexpr WPARAM kRaiseKeypad = 1701;
// Posted to the main window: keypad windows that are gone may be freed now.
inline constexpr WPARAM kFreeRetiredKeypads = 1700;

// The shift state whose words the buttons run and name now (the keyboard's rule).
int current_shift_state(const app::SessionFrame& frame);

// The behaviour of one window of buttons.
class ButtonPanel {
 public:
  ButtonPanel(keypad::BlockKind kind, app::SessionFrame& frame, HWND main_window, HFONT tip_font)
      : kind_(kind), frame_(frame), main_(main_window), tip_font_(tip_font) {}
  ~ButtonPanel() { hide_tip(); }
  ButtonPanel(const ButtonPanel&) = delete;
  ButtonPanel& operator=(const ButtonPanel&) = delete;

  void attach(HWND window) { hwnd_ = window; }
  // The messages a panel takes; false for the others. A keypad that closes after its click is
  // gone when this returns: the caller must not touch the window's object afterwards.
  bool handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
  void paint(HDC dc, const RECT& client);
  void hide_tip();

  static LRESULT CALLBACK tip_procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

 private:
  const keypad::ButtonBlock& block() const;
  const keypad::Button* button(int index) const;
  keyboard::KeyWord word_of(const keypad::Button& b) const;
  void draw(HDC dc, const keypad::Button& b, bool pressed);
  void draw(int index, bool pressed);
  bool tips_wanted() const;
  bool tracking_allowed() const;
  void mouse_move(POINT p);
  void left_up(POINT p);
  void right_down(POINT p);
  void show_tip();
  void paint_tip(HWND tip);

  keypad::BlockKind kind_;
  app::SessionFrame& frame_;
  HWND main_;
  HFONT tip_font_;
  HWND hwnd_ = nullptr;
  int pressed_ = keypad::kNoButton;
  bool drawn_pressed_ = false;
  bool tip_pending_ = false;
  HWND tip_ = nullptr;
  int tip_button_ = keypad::kNoButton;
  POINT tip_mouse_{};
  bool captured_for_tip_ = false;
  UINT tip_delay_ = 600;  // 200 once a tip was started, 700 after a click
  std::wstring tip_text_;
};

class ButtonWindows;

// The floating keypad: a popup owned by the main window.
class KeypadWindow {
 public:
  KeypadWindow(ButtonWindows& owner, app::SessionFrame& frame, HWND main_window, HFONT tip_font)
      : owner_(owner), frame_(frame), main_(main_window),
        panel_(keypad::BlockKind::Keypad, frame, main_window, tip_font) {}
  bool create(HINSTANCE instance, const POINT& at, const SIZE& size);
  HWND handle() const { return hwnd_; }
  static LRESULT CALLBACK procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

 private:
  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);

  ButtonWindows& owner_;
  app::SessionFrame& frame_;
  HWND main_;
  HWND hwnd_ = nullptr;
  ButtonPanel panel_;
};

// The front end's keypad and tool bar for the frame.
class ButtonWindows final : public app::Keypad {
 public:
  void attach(HINSTANCE instance, app::SessionFrame& frame, HWND main_window, HWND tool_bar,
              HFONT tip_font);
  // The main window lost the focus, or the shift state changed: the tips follow (kHideTip...,
  // kRenewTip).
  void tell_bars(WPARAM what);

  void open(bool previous_position) override;
  void close() override;
  bool is_open() const override;
  void key_handled() override;
  void blocks_changed() override;

  // The keypad window is gone (its own close or a click): the next open makes a new one.
  void keypad_destroyed(KeypadWindow* window);
  // The main window's answer to kFreeRetiredKeypads.
  void free_retired() { retired_.clear(); }

 private:
  HINSTANCE instance_ = nullptr;
  app::SessionFrame* frame_ = nullptr;
  HWND main_ = nullptr;
  HWND tool_ = nullptr;
  HFONT tip_font_ = nullptr;
  std::unique_ptr<KeypadWindow> keypad_;
  // Windows that are gone, freed from the message loop (kFreeRetiredKeypads): the one whose
  // button closed it is still on the stack when it goes.
  std::vector<std::unique_ptr<KeypadWindow>> retired_;
};

}  // namespace pelko::win32
