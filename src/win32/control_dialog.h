// The Windows side of the control-table dialogs: the child windows and the painting the engine
// (dialogs/control_table.h) asks for, and a modal dialog on an empty frame of pelko.rc whose
// controls come from a table. The dialog's rules get the control ids and events; nothing here
// decides what a control means.
#pragma once

#include <windows.h>

#include <functional>
#include <span>
#include <string>

#include "dialogs/control_table.h"
#include "dialogs/session_dialog.h"

namespace pelko::win32 {

HWND window_of(std::uintptr_t handle);

class ControlDialog {
 public:
  struct Events {
    // The controls exist; fill them.
    std::function<void()> opened;
    std::function<void(std::int16_t id, dialogs::ControlEvent what)> event;
    // Mouse messages of the dialog itself (the icon choice); true when taken.
    std::function<bool(UINT msg, int x, int y)> mouse;
  };
  // The colour of a colour item of the session profile (its foreground palette entry), for the
  // static texts that name one.
  using ColourOfItem = std::function<COLORREF(std::uint8_t item)>;

  // `accept_id` and `cancel_id` are the ids Enter and Escape (or the close box) stand for.
  ControlDialog(HINSTANCE instance, HFONT font, std::span<dialogs::ControlRecord> table,
                std::int16_t accept_id, std::int16_t cancel_id, Events events,
                ColourOfItem colour_of = {});

  // Runs the dialog frame `frame` with the caption, its client `width` x `height`, centred on
  // the screen; the value given to end().
  INT_PTR run(HWND owner, const wchar_t* frame, std::wstring_view caption, int width, int height);
  void end(INT_PTR result);

  HWND handle() const { return hwnd_; }
  HWND control(std::int16_t id) const;
  // The operations by id that dialogs use instead of control ids; an id no record has goes
  // nowhere (0).
  LRESULT send(std::int16_t id, UINT msg, WPARAM wp = 0, LPARAM lp = 0) const;
  void enable(std::int16_t id, bool enabled) const;
  void show(std::int16_t id, bool shown) const;
  bool checked(std::int16_t id) const { return send(id, BM_GETCHECK) == BST_CHECKED; }
  void check(std::int16_t id, bool on) const {
    send(id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED);
  }
  std::span<dialogs::ControlRecord> table() const { return table_; }
  // Repaints the part of the dialog the engine draws in this rectangle.
  void repaint(const RECT& r);

 private:
  static INT_PTR CALLBACK procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  INT_PTR handle(UINT msg, WPARAM wp, LPARAM lp);
  void on_init();
  void on_command(WPARAM wp, LPARAM lp);
  void on_paint();

  HINSTANCE instance_;
  HFONT font_;
  std::span<dialogs::ControlRecord> table_;
  std::int16_t accept_id_;
  std::int16_t cancel_id_;
  Events events_;
  ColourOfItem colour_of_;
  HWND hwnd_ = nullptr;
  std::wstring caption_;
  int width_ = 0;
  int height_ = 0;
  bool ending_ = false;
};

// The help file "PELKO.HLP" at a keyword; a missing file is reported.
void open_help_keyword(HWND owner, const std::string& program_directory, const wchar_t* keyword);

}  // namespace pelko::win32
