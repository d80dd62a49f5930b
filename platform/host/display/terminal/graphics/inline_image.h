#pragma once

// The picture as an iTerm2 inline image (also shown by WezTerm): a PNG placed over cells from
// the cursor, stretched to them exactly. A band of cell rows can go as an image of its own,
// drawn over the cells it covers.

#include <cstdint>
#include <string>
#include <vector>

namespace platform::host::display::terminal::graphics {

// Appends `png` over `columns` x `rows` cells from the cursor.
void AppendInlineImage(const std::vector<std::uint8_t>& png, int columns, int rows, std::string& out);

}  // namespace platform::host::display::terminal::graphics
