#include "screen/presentation_space.h"

#include <algorithm>
#include <cstring>

namespace pelko::screen {

namespace {

// The scans that end every host write (the field recount, the changed rows) read a plane eight
// positions at a time: byte by byte they cost as much as the write itself.
constexpr std::size_t kWord = sizeof(std::uint64_t);

constexpr std::uint64_t each_byte(std::uint8_t b) { return 0x0101010101010101ULL * b; }

std::uint64_t load_word(const std::uint8_t* p) {
  std::uint64_t w;
  std::memcpy(&w, p, kWord);
  return w;
}

// The top bit of every byte of w that is not zero. Adding 0x7F to the low seven bits of a byte
// reaches the top bit unless they are all clear, and cannot carry into the next byte.
constexpr std::uint64_t nonzero_bytes(std::uint64_t w) {
  return (((w & each_byte(0x7F)) + each_byte(0x7F)) | w) & each_byte(0x80);
}

// The protected bit of every byte of w, moved up to the top bit.
static_assert(attr::kProtected << 2 == 0x80);
constexpr std::uint64_t protected_bytes(std::uint64_t w) { return (w << 2) & each_byte(0x80); }

// How many bytes of w have their top bit set, when no other bit is. (A multiplication adds the
// eight bytes up in the top one; std::popcount is a library call on the baseline x86-64.)
constexpr int count_top_bits(std::uint64_t w) {
  return static_cast<int>(((w >> 7) * each_byte(1)) >> 56);
}

// Whether any of n bytes is not zero: four words at a time, stopping at the first that is not.
bool any_nonzero(const std::uint8_t* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 4 * kWord <= n; i += 4 * kWord) {
    if ((load_word(p + i) | load_word(p + i + kWord) | load_word(p + i + 2 * kWord) |
         load_word(p + i + 3 * kWord)) != 0) {
      return true;
    }
  }
  std::uint64_t any = 0;
  for (; i + kWord <= n; i += kWord) any |= load_word(p + i);
  for (; i < n; ++i) any |= p[i];
  return any != 0;
}

}  // namespace

void PresentationSpace::recount_fields() {
  int unprotected = 0;
  std::uint64_t any = 0;
  const auto n = static_cast<std::size_t>(size());
  const std::uint8_t* fa = planes.field_attribute.data();
  std::size_t i = 0;
  for (; i + kWord <= n; i += kWord) {
    // Most positions are not attributes: four words that hold none are passed over together.
    if (i + 4 * kWord <= n && (load_word(fa + i) | load_word(fa + i + kWord) |
                               load_word(fa + i + 2 * kWord) | load_word(fa + i + 3 * kWord)) == 0) {
      i += 3 * kWord;
      continue;
    }
    const std::uint64_t w = load_word(fa + i);
    if (w == 0) continue;
    const std::uint64_t present = nonzero_bytes(w);
    unprotected += count_top_bits(present & ~protected_bytes(w));
    any |= present;
  }
  for (; i < n; ++i) {
    const std::uint8_t a = fa[i];
    if (a == 0) continue;
    any |= 1;
    if (!attr::is_protected(a)) ++unprotected;
  }
  unprotected_field_count = unprotected;
  formatted = any != 0;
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
  ++generation;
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
    if (resized) {
      ps.changed.fill(0);
      ui_->resize_to_grid(next.rows, next.columns);
    }
  }
  ps.cursor = std::min(ps.cursor, ps.size() - 1);
  ps.buffer_address = std::min(ps.buffer_address, ps.size() - 1);
  ui_->invalidate_screen();
}

void Screen::repaint_changed(ChangeSource source) {
  const Geometry g = ps.geometry;
  std::array<std::uint8_t, kMaxRows> rows{};
  const int row_count = std::clamp(g.rows, 0, kMaxRows);
  const auto marked_size = static_cast<std::size_t>(std::clamp(g.size(), 0, kMaxPositions));
  // Every record ends with a repaint, and often nothing has been marked since the last one: one
  // look at the whole map settles that case.
  const bool marked = any_nonzero(ps.changed.data(), marked_size);
  if (marked && g.columns > 0 && g.size() <= kMaxPositions) {
    for (int row = 0; row < row_count; ++row) {
      const std::uint8_t* first = ps.changed.data() + row * g.columns;
      rows[static_cast<std::size_t>(row)] =
          any_nonzero(first, static_cast<std::size_t>(g.columns)) ? 1 : 0;
    }
  }
  ui_->invalidate_rows(
      std::span<const std::uint8_t>(rows.data(), static_cast<std::size_t>(row_count)));
  // Only the positions of the geometry can be marked (a resize clears the whole map), and this
  // runs once a record: clearing all of the map's room was a tenth of a screen's time.
  if (marked && !(modes.sscp_lu && source == ChangeSource::Typing)) {
    std::fill_n(ps.changed.begin(), marked_size, std::uint8_t{0});
  }
}

}  // namespace pelko::screen
