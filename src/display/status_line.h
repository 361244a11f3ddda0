// The status line under the terminal: the operator information area of a 3270. Its text is
// rebuilt in full on every redraw from plain values, and only the characters that differ from the
// previous text are invalidated, because redraws come with every keystroke and every blink of the
// macro indicator.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/pixels.h"
#include "display/template_expander.h"
#include "screen/status.h"

namespace pelko::display {

inline constexpr int kStatusTextLength = 200;

// Characters of the status font that draw operator-information symbols.
namespace glyph {
inline constexpr char kConnected = '\x81';  // position 1 once connected
inline constexpr char kSystem = '\x82';     // position 2
inline constexpr char kBusyA = '\x83';
inline constexpr char kBusyB = '\x84';
inline constexpr char kInhibit = '\x85';  // the X of input inhibited
inline constexpr char kProtectedA = '\x86';
inline constexpr char kProtectedB = '\x87';
inline constexpr char kOverflowA = '\x88';
inline constexpr char kOverflowB = '\x89';
inline constexpr char kShift1 = '\x8A';
inline constexpr char kShift2 = '\x8B';
inline constexpr char kShift3 = '\x8C';
inline constexpr char kReady = '\x90';  // position 0
}  // namespace glyph

struct SelectionSize {
  int rows = 0;
  int columns = 0;
};

struct StatusInputs {
  int columns = 80;  // of the screen
  screen::Status status = screen::Status::NotConnected;
  int connect_countdown = 0;
  int connect_timeout = 0;             // CONNECTTIMEOUT
  std::optional<int> reconnect_wait;   // seconds until an automatic reconnect
  std::optional<long> transfer_bytes;  // while a transfer counts its data
  bool screen_capture = false;
  std::string_view status_template;  // STATUSLINE, before expansion
  bool insert_mode = false;
  bool caps_lock = false;
  bool num_lock = false;
  int shift_state = 0;             // 0..3
  std::optional<int> copy_buffer;  // nullopt while the clipboard is the target
  char macro_indicator = ' ';      // "R", "P", "X" or blank
  bool show_position = false;      // ROW/COLONSTATUSLINE
  std::string position_text;       // from position_text()
};

// The text shown for a status code, at most 20 characters.
std::string status_code_text(const StatusInputs& in);

// The full status text, kStatusTextLength characters.
std::string build_status_text(const StatusInputs& in, TemplateExpander& expander);

struct ColumnRun {
  int first = 0;
  int end = 0;  // one past the last changed column
  friend constexpr bool operator==(ColumnRun, ColumnRun) = default;
};

std::vector<ColumnRun> changed_columns(std::string_view before, std::string_view after);

// Where the status window draws its parts; terminal_left is the terminal area's left edge and
// columns the screen's. The window is a cell and a few pixels high (more at a high DPI): the text
// sits in the middle of them and the sunken frame just around it, so that the frame and the
// solid symbol blocks stay inside the row at every cell size and never cross each other.
struct StatusLayout {
  Rect inner;             // filled with the background of the Status Bar colour item
  Point text_origin;      // of the first N - 1 characters, drawn transparently
  Rect frame;             // sunken 3-D frame, one pixel wide, around the text
  bool own_font = false;  // create "Pelko Thick Fonts" for the paint: the face lacks the glyphs
};
StatusLayout status_layout(int window_width, int window_height, CellSize cell, int terminal_left,
                           int columns, std::string_view font_face);

// The row of the status window the text starts at, for a window `extra` pixels taller than a
// cell.
constexpr int status_text_top(int extra) { return extra / 2 > 0 ? extra / 2 : 0; }

inline constexpr std::string_view kStatusFontFace = "Pelko Thick Fonts";

// Builds and remembers the status text; each redraw answers the rectangles of the status window
// to invalidate.
class StatusLine {
 public:
  // text_top: the row the status window writes the text at (status_text_top()).
  std::vector<Rect> redraw(const StatusInputs& in, TemplateExpander& expander, CellSize cell,
                           int terminal_left, int text_top);
  const std::string& text() const { return text_; }

 private:
  std::string text_ = std::string(kStatusTextLength, ' ');
};

}  // namespace pelko::display
