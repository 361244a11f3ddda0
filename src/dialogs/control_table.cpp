/*
 * Runs a dialog from its control table: creates the child windows, paints the remaining parts,
 * answers lookups and destroys the windows. The table itself is the shared state, since
 * create_controls stores each handle in its record and the lookups and destroy_controls read it
 * from there. Lookups by window or for a window therefore find something only between creation and
 * destruction. Each pass walks the table through records_of, so nothing from the first End record
 * on is touched. Kind decides the rest: window_class_of says what becomes a window, and
 * paint_controls what is drawn.
 */
#include "dialogs/control_table.h"

#include <algorithm>

namespace pelko::dialogs {
namespace {

// The sunken frame lies this far outside the control it frames.
constexpr int kSunkenFrameOffset = 3;

Rect rect_of(const ControlRecord& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }

// Moves all four edges outwards: 20,30,70,50 grown by 3 is 17,27,73,53.
Rect grown(const Rect& r, int by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

}  // namespace

bool is_window_kind(ControlKind kind) { return !window_class_of(kind).empty(); }

std::string_view window_class_of(ControlKind kind) {
  switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
      return "button";
    case ControlKind::Edit:
      return "edit";
    case ControlKind::ListBox:
      return "listbox";
    case ControlKind::ComboBox:
      return "combobox";
    case ControlKind::ScrollBar:
      return "scrollbar";
    // An empty class is what makes is_window_kind answer false, so a new kind that needs a window
    // must get a case above.
    default:
      return {};
  }
}

Placement placement_of(const ControlRecord& r, TextSize text) {
  Placement p{r.x, r.y, r.width, r.height};
  switch (r.kind) {
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
      // Only a width of 0 asks for sizing from the text, and then a given height is replaced too.
      // A text of 90x13 gives 108x17.
      if (r.width == 0) {
        p.width = text.width + 18;
        p.height = text.height + 4;
      }
      break;
    case ControlKind::ComboBox:
      // Both change together so that the box grows by one pixel on each side: x 10 and width 100
      // become 9 and 102.
      p.x -= 1;
      p.width += 2;
      break;
    default:
      break;
  }
  return p;
}

std::span<ControlRecord> records_of(std::span<ControlRecord> table) {
  // Without an End record find_if returns the end of the span, and the whole table counts.
  const auto end = std::find_if(table.begin(), table.end(),
                                [](const ControlRecord& r) { return r.kind == ControlKind::End; });
  return table.first(static_cast<std::size_t>(end - table.begin()));
}

std::span<const ControlRecord> records_of(std::span<const ControlRecord> table) {
  const auto end = std::find_if(table.begin(), table.end(),
                                [](const ControlRecord& r) { return r.kind == ControlKind::End; });
  return table.first(static_cast<std::size_t>(end - table.begin()));
}

void create_controls(std::span<ControlRecord> table, ControlWindows& windows) {
  for (ControlRecord& r : records_of(table)) {
    if (!is_window_kind(r.kind)) continue;
    // The same condition as in placement_of; the two must agree, or a control would be sized from
    // an empty text. Other records skip the measuring.
    const bool sized_from_text =
        (r.kind == ControlKind::CheckBox || r.kind == ControlKind::RadioButton) && r.width == 0;
    const TextSize text = sized_from_text ? windows.text_size(r.label()) : TextSize{};
    r.window = windows.create(r, placement_of(r, text));
  }
}

void paint_controls(std::span<const ControlRecord> table, ControlPainter& painter) {
  for (const ControlRecord& r : records_of(table)) {
    switch (r.kind) {
      case ControlKind::StaticText:
        // extra is 0 for the dialog font; otherwise it points to a font face name.
        if (r.extra == 0) {
          painter.text(r.label(), r.x, r.y);
        } else {
          painter.text_in_own_font(r, rect_of(r));
        }
        break;
      case ControlKind::GroupFrame:
        painter.etched_frame(rect_of(r));
        // Drawn after the frame, because the title lies across the frame's top edge, starting 7
        // pixels above it.
        painter.group_title(r.label(), r.x + 4, r.y - 7);
        break;
      case ControlKind::Edit:
        painter.sunken_frame(grown(rect_of(r), kSunkenFrameOffset));
        break;
      case ControlKind::ListBox:
        if ((r.style & kListBoxNoFrame) == 0) {
          painter.sunken_frame(grown(rect_of(r), kSunkenFrameOffset));
        }
        break;
      case ControlKind::Rectangle:
      case ControlKind::Ellipse: {
        ControlPainter::ShapeStyle s;
        s.outline_only = (r.style & kShapeOutlineOnly) != 0;
        // The mask keeps the flag bits, which start at 0x10000, out of the width. A width of 0
        // becomes 1.
        s.pen_width = std::max<int>(1, static_cast<int>(r.style & 0xFFFF));
        s.black_outline = (r.style & kShapeBlackOutline) != 0;
        s.colour = static_cast<std::uint32_t>(r.extra);
        painter.shape(r.kind == ControlKind::Rectangle ? ControlPainter::Shape::Rectangle
                                                       : ControlPainter::Shape::Ellipse,
                      rect_of(r), s);
        if ((r.style & kShapeEtchedFrame) != 0) painter.etched_frame(grown(rect_of(r), 2));
        break;
      }
      case ControlKind::Icon:
        painter.icon(r.label(), r.x, r.y);
        break;
      default:
        break;
    }
  }
}

void destroy_controls(std::span<ControlRecord> table, ControlWindows& windows) {
  for (ControlRecord& r : records_of(table)) {
    // Clearing the handle stops the lookups from returning a destroyed window, and makes a second
    // call skip the record.
    if (r.window != 0) windows.destroy(r.window);
    r.window = 0;
  }
}

std::optional<FoundControl> find_id(std::span<const ControlRecord> table, WindowHandle window) {
  // 0 marks a record without a window, so searching for it would match the first label.
  if (window == 0) return std::nullopt;
  for (const ControlRecord& r : records_of(table)) {
    if (r.window == window) return FoundControl{r.id, r.group};
  }
  return std::nullopt;
}

const ControlRecord* find_record(std::span<const ControlRecord> table, std::int16_t id) {
  // Records that nobody looks up can share id 0, so it never names one. If another id occurs
  // twice, the first record wins.
  if (id == 0) return nullptr;
  for (const ControlRecord& r : records_of(table)) {
    if (r.id == id) return &r;
  }
  return nullptr;
}

WindowHandle find_window(std::span<const ControlRecord> table, std::int16_t id) {
  const ControlRecord* r = find_record(table, id);
  // 0 covers both an unknown id and a record that has no window.
  return r != nullptr ? r->window : 0;
}

}  // namespace pelko::dialogs
