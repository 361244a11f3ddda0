#include "screen/fields.h"

#include <cstring>

namespace pelko::screen {
namespace {

bool is_unprotected_attribute(const PresentationSpace& ps, int a) {
  const std::uint8_t v = ps.attribute_at(a);
  return v != 0 && !attr::is_protected(v);
}

bool has_unprotected_field(const PresentationSpace& ps) {
  return ps.formatted && ps.unprotected_field_count > 0;
}

}  // namespace

int find_field_attribute(PresentationSpace& ps, int address) {
  if (!ps.geometry.contains(address)) return kNoField;
  if (ps.is_attribute(address)) return address;
  for (int a = ps.geometry.previous(address); a != address; a = ps.geometry.previous(a)) {
    if (ps.is_attribute(a)) {
      ps.current_field_attribute = ps.attribute_at(a);
      return a;
    }
  }
  ps.current_field_attribute = 0;
  return kNoField;
}

MarkResult mark_field_modified(PresentationSpace& ps, bool sscp_lu_mode) {
  if (!ps.geometry.contains(ps.cursor)) return MarkResult::Refused;
  if (sscp_lu_mode) {
    ps.changed[static_cast<std::size_t>(ps.cursor)] = 1;
    return MarkResult::Marked;
  }
  if (ps.is_attribute(ps.cursor)) return MarkResult::Refused;
  const int fa = find_field_attribute(ps, ps.cursor);
  if (fa == kNoField) return MarkResult::Unformatted;
  auto& a = ps.planes.field_attribute[static_cast<std::size_t>(fa)];
  if (attr::is_protected(a)) return MarkResult::Refused;
  a |= attr::kModified;
  return MarkResult::Marked;
}

void reset_all_modified_tags(PresentationSpace& ps) {
  // Eight positions at a time: every write whose WCC resets the tags runs this over the screen.
  const auto n = static_cast<std::size_t>(ps.size());
  std::uint8_t* fa = ps.planes.field_attribute.data();
  constexpr std::uint64_t kKeep = ~(0x0101010101010101ULL * attr::kModified);
  std::size_t i = 0;
  for (; i + sizeof kKeep <= n; i += sizeof kKeep) {
    std::uint64_t w;
    std::memcpy(&w, fa + i, sizeof w);
    w &= kKeep;
    std::memcpy(fa + i, &w, sizeof w);
  }
  for (; i < n; ++i) fa[i] &= static_cast<std::uint8_t>(~attr::kModified);
}

void erase_all_unprotected(Screen& screen) {
  PresentationSpace& ps = screen.ps;
  if (!ps.formatted) {
    screen.erase_and_set_mode(ps.mode);
    return;
  }
  const Geometry& g = ps.geometry;
  int a = 0;
  while (a < g.size()) {
    if (!is_unprotected_attribute(ps, a)) {
      ++a;
      continue;
    }
    ps.planes.field_attribute[static_cast<std::size_t>(a)] &=
        static_cast<std::uint8_t>(~attr::kModified);
    bool wrapped = false;
    int p = g.next(a);
    if (p == 0) wrapped = true;
    for (int n = 0; !ps.is_attribute(p) && n < g.size(); ++n) {
      const auto i = static_cast<std::size_t>(p);
      ps.planes.character[i] = 0;
      ps.planes.highlight[i] = 0;
      ps.planes.charset[i] = 0;
      ps.changed[i] = 1;
      p = g.next(p);
      if (p == 0) wrapped = true;
    }
    // A field that wraps into the start of the screen ends the scan: the positions after the
    // attribute that ended it have been scanned already.
    if (wrapped) break;
    a = p;
  }
}

void erase_unprotected_step(PresentationSpace& ps) {
  const int b = ps.buffer_address;
  const auto i = static_cast<std::size_t>(b);
  if (ps.is_attribute(b)) ps.current_field_attribute = ps.attribute_at(b);
  if (!attr::is_protected(ps.current_field_attribute)) {
    ps.planes.character[i] = 0;
    ps.changed[i] = 1;
  }
  ps.buffer_address = ps.geometry.next(b);
}

int next_unprotected_field(const PresentationSpace& ps, int cursor) {
  if (!has_unprotected_field(ps) || !ps.geometry.contains(cursor)) return 0;
  const Geometry& g = ps.geometry;
  int wraps = 0;
  int c = cursor;
  while (wraps < 2) {
    if (is_unprotected_attribute(ps, c)) {
      const int d = g.next(c);
      if (d == 0) ++wraps;
      if (!ps.is_attribute(d)) return d;
      c = d;  // an empty field: look at the attribute that follows in the same way
      continue;
    }
    c = g.next(c);
    if (c == 0) ++wraps;
  }
  return 0;
}

int previous_unprotected_field(const PresentationSpace& ps, int cursor) {
  if (!has_unprotected_field(ps) || !ps.geometry.contains(cursor)) return 0;
  const Geometry& g = ps.geometry;
  // Counting wraps of the forward step alone never ends when every unprotected field is empty
  // (the step never reaches position 0), so the backward walk is bounded to two passes as well.
  const int limit = 2 * g.size();
  int steps = 0;
  int wraps = 0;
  int c = g.previous(g.previous(cursor));
  while (wraps < 2) {
    while (!is_unprotected_attribute(ps, c)) {
      if (++steps > limit) return 0;
      c = g.previous(c);
    }
    const int d = g.next(c);
    if (d == 0) ++wraps;
    if (!ps.is_attribute(d)) return d;
    if (++steps > limit) return 0;
    c = g.previous(c);  // the field was empty: search on backwards from its attribute
  }
  return 0;
}

}  // namespace pelko::screen
