// Control-table dialogs: most dialogs of the program have an empty frame, and their controls are
// described by a table of fixed-size records compiled into the program. One engine creates the
// child windows of a table, paints the parts that are not windows (labels, group frames, shapes,
// icons), maps between control windows and control ids, and destroys the windows again. Dialog
// code addresses controls only by their ids, through the engine.
//
// The engine is portable: it decides what each record becomes and where, and asks the window
// system (ControlWindows) to make it and the painter (ControlPainter) to draw it. A record keeps
// its window as a pointer-sized handle, so the tables work in a 64-bit program.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace pelko::dialogs {

enum class ControlKind : std::uint8_t {
  End = 0,
  StaticText = 1,
  PushButton = 2,
  DefaultPushButton = 3,
  GroupFrame = 4,
  CheckBox = 5,
  RadioButton = 6,
  Edit = 7,
  ListBox = 8,
  ComboBox = 9,
  ScrollBar = 10,
  Rectangle = 11,
  Icon = 13,
  Ellipse = 14,
};

// Style bits the engine itself reads.
inline constexpr std::uint32_t kShapeOutlineOnly = 0x20000;  // pen width in the low 16 bits
inline constexpr std::uint32_t kShapeBlackOutline = 0x10000;
inline constexpr std::uint32_t kShapeEtchedFrame = 0x40000;
inline constexpr std::uint32_t kListBoxNoFrame = 0x80000;

inline constexpr std::size_t kControlTextSize = 40;

using WindowHandle = std::uintptr_t;

struct ControlRecord {
  ControlKind kind = ControlKind::End;
  std::uint8_t group = 0;
  std::array<char, kControlTextSize> text{};  // NUL-terminated
  std::int16_t id = 0;
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t width = 0;  // 0 for check boxes and radio buttons: sized from the text
  std::int16_t height = 0;
  std::uint32_t style = 0;
  // A static text's own font face (a pointer to its name, 0 for the dialog font), or a shape's
  // colour 0x00bbggrr.
  std::uintptr_t extra = 0;
  WindowHandle window = 0;  // the child window made for the record; 0 when none

  std::string_view label() const {
    std::size_t n = 0;
    while (n < text.size() && text[n] != '\0') ++n;
    return {text.data(), n};
  }
};

// A record as a table lists it; the text is cut to 39 characters.
constexpr ControlRecord control(ControlKind kind, std::int16_t id, std::string_view text,
                                std::int16_t x, std::int16_t y, std::int16_t width = 0,
                                std::int16_t height = 0, std::uint32_t style = 0,
                                std::uintptr_t extra = 0, std::uint8_t group = 0) {
  ControlRecord r;
  r.kind = kind;
  r.group = group;
  for (std::size_t i = 0; i < text.size() && i + 1 < kControlTextSize; ++i) r.text[i] = text[i];
  r.id = id;
  r.x = x;
  r.y = y;
  r.width = width;
  r.height = height;
  r.style = style;
  r.extra = extra;
  return r;
}

// Whether the kind is made as a child window, and the window class it is made of.
bool is_window_kind(ControlKind kind);
std::string_view window_class_of(ControlKind kind);

struct Placement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
struct TextSize {
  int width = 0;
  int height = 0;
};

// Where a record's window goes: check boxes and radio buttons are as wide as their text plus 18
// and as high as it plus 4; combo boxes one pixel further left and two pixels wider.
Placement placement_of(const ControlRecord& record, TextSize text);

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// What the engine asks of the window system.
class ControlWindows {
 public:
  virtual ~ControlWindows() = default;
  // The child window for a record, at that place, with the dialog font; 0 when it could not be
  // made.
  virtual WindowHandle create(const ControlRecord& record, const Placement& at) = 0;
  virtual void destroy(WindowHandle window) = 0;
  // The size of a text in the dialog font.
  virtual TextSize text_size(std::string_view text) = 0;
};

// The painter of the parts that are not windows; one paint of the dialog.
class ControlPainter {
 public:
  virtual ~ControlPainter() = default;
  // A static text in the dialog font, opaque, in the button colours.
  virtual void text(std::string_view text, int x, int y) = 0;
  // A static text in its own font, centred vertically on one line in the rectangle; coloured by
  // the colour item in the id's low byte unless that is 0.
  virtual void text_in_own_font(const ControlRecord& record, const Rect& in) = 0;
  // Top and left in the shadow colour, bottom and right in the highlight colour.
  virtual void sunken_frame(const Rect& around) = 0;
  // The rectangle in the highlight colour and again one pixel up and left in the shadow colour.
  virtual void etched_frame(const Rect& around) = 0;
  // A group frame's title, with one blank before and after, in the button colours.
  virtual void group_title(std::string_view title, int x, int y) = 0;
  enum class Shape { Rectangle, Ellipse };
  // Outline only (pen of the colour, at least 1 wide), or filled with the colour and outlined
  // in black or not at all.
  struct ShapeStyle {
    bool outline_only = false;
    int pen_width = 1;
    bool black_outline = false;
    std::uint32_t colour = 0;
  };
  virtual void shape(Shape shape, const Rect& r, const ShapeStyle& style) = 0;
  virtual void icon(std::string_view resource_name, int x, int y) = 0;
};

enum class ControlOperation : std::uint8_t {
  Create = 1,
  Paint = 2,
  FindId = 3,      // by window
  FindWindow = 4,  // by id
  Destroy = 5,
};

// A table: records up to (not including) the first of kind End.
std::span<ControlRecord> records_of(std::span<ControlRecord> table);
std::span<const ControlRecord> records_of(std::span<const ControlRecord> table);

// Operation 1: every record's window. Records whose window could not be made keep 0.
void create_controls(std::span<ControlRecord> table, ControlWindows& windows);
// Operation 2: every record that is not a window (and the frames around edit fields and list
// boxes), in table order.
void paint_controls(std::span<const ControlRecord> table, ControlPainter& painter);
// Operation 5: every window destroyed and its field cleared.
void destroy_controls(std::span<ControlRecord> table, ControlWindows& windows);

// Operation 3: the record whose window this is (its id and group), none for 0 or an unknown one.
struct FoundControl {
  std::int16_t id = 0;
  std::uint8_t group = 0;
};
std::optional<FoundControl> find_id(std::span<const ControlRecord> table, WindowHandle window);
// Operation 4: the record with this id, none when no record has it (or for id 0).
const ControlRecord* find_record(std::span<const ControlRecord> table, std::int16_t id);
WindowHandle find_window(std::span<const ControlRecord> table, std::int16_t id);

}  // namespace pelko::dialogs
