// Field-level operations on the presentation space: the field of a position, the next and
// previous unprotected fields, modified data tags and erasing unprotected data. All of them scan
// the field attribute plane with wrap-around, stop at the first hit and allocate nothing.
#pragma once

#include "screen/presentation_space.h"

namespace pelko::screen {

inline constexpr int kNoField = -1;

// The attribute position of the field that holds address, or kNoField when the screen is
// unformatted or address lies outside it. Sets the current field attribute when it walks.
int find_field_attribute(PresentationSpace& ps, int address);

enum class MarkResult { Refused = 0, Marked = 1, Unformatted = -1 };
// Called before each typed character at the cursor.
MarkResult mark_field_modified(PresentationSpace& ps, bool sscp_lu_mode);

void reset_all_modified_tags(PresentationSpace& ps);

// Clears every unprotected field's data (the colour stays) and its modified tag; on an
// unformatted screen clears everything but keeps the screen size.
void erase_all_unprotected(Screen& screen);

// One position of Erase Unprotected to Address; advances the buffer address.
void erase_unprotected_step(PresentationSpace& ps);

int next_unprotected_field(const PresentationSpace& ps, int cursor);
int previous_unprotected_field(const PresentationSpace& ps, int cursor);

}  // namespace pelko::screen
