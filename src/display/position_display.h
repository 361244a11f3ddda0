// The row/column text at the right of the status line: the size of a mouse selection, the cursor
// position, or on ISPF edit and browse panels the data column under the cursor, which is what a
// user editing a data set wants to know rather than the screen column.
#pragma once

#include <optional>
#include <string>

#include "display/snapshot.h"
#include "display/status_line.h"

namespace pelko::display {

// The data column of the cursor cell (row and column from 0) on a recognised ISPF edit or browse
// panel; nullopt when the screen is not one or the panel's column number cannot be read.
std::optional<int> ispf_data_column(const DisplaySnapshot& s, int row, int column);

// At most 19 characters.
std::string position_text(const DisplaySnapshot& s, std::optional<SelectionSize> selection,
                          bool modify_column_in_ispf);

}  // namespace pelko::display
