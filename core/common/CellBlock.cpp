/*
 * Converts between cell blocks and clipboard text. Writing reuses the CSV row writer with TAB as
 * the delimiter. Reading is one pass that builds cells into rows and then pads every row to the
 * same width.
 */
#include "core/common/CellBlock.h"

#include "core/common/Csv.h"

#include <algorithm>

namespace tessera {

std::string write_cell_block(const CellBlock& block) {
    std::string out;
    for (const std::vector<std::string>& row : block) {
        append_csv_row(out, row, '\t');
        out += '\n';
    }
    return out;
}

CellBlock read_cell_block(std::string_view text) {
    CellBlock block;
    std::vector<std::string> row;
    std::string cell;
    // row_open is set once the current row has a character, a TAB or a quoted cell, so that a
    // trailing line break ends the row without adding an empty one.
    bool row_open = false;
    size_t i = 0;
    const auto end_row = [&] {
        row.push_back(std::move(cell));
        cell.clear();
        block.push_back(std::move(row));
        row.clear();
        row_open = false;
    };
    while (i < text.size()) {
        const char ch = text[i];
        // A quote opens a quoted cell only at the cell's start, as spreadsheets write it.
        if (ch == '"' && cell.empty()) {
            row_open = true;
            ++i;
            while (i < text.size()) {
                if (text[i] == '"') {
                    // A doubled quote inside a quoted cell is one literal quote: "a""b" gives a"b.
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        cell += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell += text[i++];
            }
            continue;
        }
        if (ch == '\t') {
            row.push_back(std::move(cell));
            cell.clear();
            row_open = true;
            ++i;
        } else if (ch == '\r' || ch == '\n') {
            end_row();
            // CR LF counts as one row end, so Windows text gives no blank rows in between.
            i += (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        } else {
            cell += ch;
            row_open = true;
            ++i;
        }
    }
    // Text ending without a line break, like "a\tb", still keeps the row {a, b}; "a\n" leaves
    // row_open false, so no extra row.
    if (row_open || !cell.empty())
        end_row();
    // Padding example: rows {a, b} and {c} become {a, b} and {c, ""}.
    size_t width = 0;
    for (const auto& r : block)
        width = std::max(width, r.size());
    for (auto& r : block)
        r.resize(width);
    return block;
}

} // namespace tessera
