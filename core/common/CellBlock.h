#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessera {

// A rectangular block of cell texts as spreadsheets put it on the clipboard: rows ended by a line break,
// cells separated by TAB; a cell holding a TAB, a line break or a double quote (or blanks at either end) is
// quoted, with its quotes doubled.
using CellBlock = std::vector<std::vector<std::string>>;

std::string write_cell_block(const CellBlock& block);

// Reads such a text: LF, CR LF or CR end a row, one final line break is no extra row, quoted cells as
// written above. Rows shorter than the longest are filled with empty cells, so the block is rectangular.
CellBlock read_cell_block(std::string_view text);

} // namespace tessera
