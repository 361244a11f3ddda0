// The debug window: a list of text lines that macros write to (Debug, DebugWindow) and that the
// macro trace fills, with Clear, Copy and Print. The lines live here; the window shows them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelko::diagnostics {

enum class DebugWindowAction : std::uint8_t { Add = 0, Show = 1, Close = 2, Clear = 3, Hide = 4 };

struct WindowRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// The window of a front end that has one. Every call comes after the model changed.
class DebugWindowView {
 public:
  virtual ~DebugWindowView() = default;
  virtual bool exists() const = 0;
  // Made at the rectangle, with these lines, and shown.
  virtual void create(const WindowRect& where, const std::vector<std::string>& lines) = 0;
  virtual void add_line(std::string_view line) = 0;  // and scrolled to it
  virtual void clear() = 0;
  virtual void restore() = 0;
  virtual void hide() = 0;
  virtual void close() = 0;
};

inline constexpr std::string_view kDebugPrintFile = "pko$dbg.txt";
// Moves and sizes of a window lower than this are not kept (a window being minimised).
inline constexpr int kShortestKeptDebugWindow = 100;

class DebugWindow {
 public:
  // Without a view (the command-line program) the lines are kept all the same.
  explicit DebugWindow(DebugWindowView* view = nullptr) : view_(view) {}

  // Where the window opens: the profile's rectangle.
  void set_place(const WindowRect& where) { place_ = where; }
  const WindowRect& place() const { return place_; }

  // Add makes and shows the window when it is not there; Close, Clear and Hide do nothing
  // without it.
  void operate(DebugWindowAction action, std::string_view text = {});
  // The window was moved or sized: true when the new rectangle is to be kept.
  bool moved(const WindowRect& where);
  // The window went away by its own close box.
  void closed();

  const std::vector<std::string>& lines() const { return lines_; }
  // What Copy puts on the clipboard and Print prints: every line followed by CR LF.
  std::string text() const;

 private:
  bool open() const;
  DebugWindowView* view_;
  WindowRect place_{10, 10, 200, 300};
  std::vector<std::string> lines_;
  bool open_ = false;  // for a front end without a view
};

}  // namespace pelko::diagnostics
