#include "screen/presentation_space.h"

#include <algorithm>

namespace pelko::screen {

void PresentationSpace::recount_fields() {
  int unprotected = 0;
  bool any = false;
  const auto n = static_cast<std::size_t>(size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t a = planes.field_attribute[i];
    if (a == 0) continue;
    any = true;
    if (!attr::is_protected(a)) ++unprotected;
  }
  unprotected_field_count = unprotected;
  formatted = any;
}

void PresentationSpace::take_undo_snapshot() {
  // Only the positions of the current screen matter; a size change erases the rest anyway.
  const auto n = static_cast<std::ptrdiff_t>(size());
  const auto copy = [n](const Plane& from, Plane& to) {
    std::copy_n(from.begin(), n, to.begin());
  };
  copy(planes.character, undo.planes.character);
  copy(planes.field_attribute, undo.planes.field_attribute);
  copy(planes.colour, undo.planes.colour);
  copy(planes.highlight, undo.planes.highlight);
  copy(planes.charset, undo.planes.charset);
  copy(planes.host_byte, undo.planes.host_byte);
  undo.cursor = cursor;
  undo.available = true;
}

Screen::Screen(platform::Ui& ui) : ui_(&ui) {
  terminal_type = terminal_types.entry(options.model).name;
}

void Screen::set_status(Status status) {
  if ((status == Status::Protected || status == Status::InsertOverflow) &&
      status_ != Status::Protected && status_ != Status::InsertOverflow) {
    previous_status_ = status_;
  }
  status_ = status;
  ui_->redraw_status();
}

Geometry Screen::default_size() const {
  Geometry g = options.default_size;
  if (g.rows <= 0) g.rows = 24;
  if (g.columns <= 0) g.columns = 80;
  return g;
}

Geometry Screen::terminal_model_size(TerminalModel model) const {
  Geometry g = terminal_types.entry(model).size;
  // Whatever a damaged profile holds, the planes must hold the screen.
  g.rows = std::clamp(g.rows, 1, kMaxRows);
  g.columns = std::clamp(g.columns, 1, kMaxColumns);
  return g;
}

std::uint8_t Screen::field_colour(std::uint8_t attribute) const {
  int k = attr::is_intensified(attribute) ? 1 : 0;
  if (attr::is_protected(attribute)) k += 2;
  return colour_item(kColourUnprotectedNormal + k);
}

void Screen::erase_and_set_mode(ScreenMode mode, Keep keep) {
  Geometry next = ps.geometry;
  if (mode != ps.mode) {
    if (mode == ScreenMode::Default) next = default_size();
    if (mode == ScreenMode::Alternate) {
      next = alternate_size();
      terminal_type = terminal_types.entry(options.model).name;
    }
  }
  if (keep == Keep::Nothing) {
    const auto n = static_cast<std::ptrdiff_t>(std::max(ps.size(), next.size()));
    for (Plane* p : {&ps.planes.character, &ps.planes.field_attribute, &ps.planes.colour,
                     &ps.planes.highlight, &ps.planes.charset}) {
      std::fill_n(p->begin(), n, std::uint8_t{0});
    }
    ps.buffer_address = 0;
    ps.cursor = 0;
    ps.current_field_attribute = 0;
    ps.registers = {};
    ps.last_extended = {};
    insert_mode = false;
  }
  if (mode == ScreenMode::Default || mode == ScreenMode::Alternate) {
    const bool resized = next != ps.geometry;
    ps.geometry = next;
    ps.mode = mode;
    if (resized) ui_->resize_to_grid(next.rows, next.columns);
  }
  ps.cursor = std::min(ps.cursor, ps.size() - 1);
  ps.buffer_address = std::min(ps.buffer_address, ps.size() - 1);
  ui_->invalidate_screen();
}

void Screen::repaint_changed(ChangeSource source) {
  const Geometry g = ps.geometry;
  std::array<std::uint8_t, kMaxRows> rows{};
  const int row_count = std::clamp(g.rows, 0, kMaxRows);
  if (g.columns > 0 && g.size() <= kMaxPositions) {
    for (int row = 0; row < row_count; ++row) {
      const auto first = ps.changed.begin() + row * g.columns;
      rows[static_cast<std::size_t>(row)] =
          std::any_of(first, first + g.columns, [](std::uint8_t f) { return f != 0; }) ? 1 : 0;
    }
  }
  ui_->invalidate_rows(
      std::span<const std::uint8_t>(rows.data(), static_cast<std::size_t>(row_count)));
  if (!(modes.sscp_lu && source == ChangeSource::Typing)) ps.changed.fill(0);
}

}  // namespace pelko::screen
