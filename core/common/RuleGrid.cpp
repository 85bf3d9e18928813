/*
 * Holds the cell data of the rule and check tables and the row operations the windows offer on
 * them. Cells live in three parallel row-major vectors indexed by index(row, col), so columns
 * 1..last of a row are contiguous. Copy_Table_Row fills a RowBuffer, by default Copy_Row_Buffer,
 * and Paste_Table_Row writes it back only when the caller's copy flag is set.
 */
#include "core/common/RuleGrid.h"

#include "core/common/Text.h"

namespace tessera {

RowBuffer Copy_Row_Buffer;

RuleGrid::RuleGrid(Variant variant, int data_rows, int columns)
    : variant_(variant), rows_(data_rows), columns_(columns), kinds_(static_cast<size_t>(columns), ColumnKind::Text),
      items_(static_cast<size_t>(columns)), texts_(static_cast<size_t>(data_rows + 1) * columns),
      checked_(texts_.size(), 0), read_only_(texts_.size(), 0) {
    // Only column 0 of the data rows is filled; row 0 and every data cell keep their default
    // values.
    for (int r = 1; r <= rows_; ++r)
        texts_[index(r, 0)] = std::to_string(r);
}

bool RuleGrid::has_check_box(int col) const {
    const ColumnKind kind = kinds_[static_cast<size_t>(col)];
    return kind == ColumnKind::DataCheck || kind == ColumnKind::CellCheck;
}

void RuleGrid::clear_rows(bool enabled) {
    for (int r = 1; r <= rows_; ++r)
        empty_row(r, enabled, false);
}

bool RuleGrid::row_used(int row) const {
    for (int c = 1; c < columns_; ++c) {
        const std::string& cell = texts_[index(row, c)];
        if (variant_ == Variant::Rule) {
            if (kinds_[c] != ColumnKind::DataCheck && !trim_view(cell).empty())
                return true;
        } else if (kinds_[c] != ColumnKind::CellCheck && !cell.empty()) {
            return true;
        }
    }
    return false;
}

// A check table moves the check state of a check-box cell and the text of any other cell; the text under
// a check box stays where it is.
void RuleGrid::move_row(int from, int to) {
    // In a rule table only texts move; the check and read-only vectors stay in place.
    for (int c = 1; c < columns_; ++c) {
        const size_t src = index(from, c);
        const size_t dst = index(to, c);
        if (variant_ == Variant::Check) {
            read_only_[dst] = read_only_[src];
            if (kinds_[c] == ColumnKind::CellCheck) {
                checked_[dst] = checked_[src];
                continue;
            }
        }
        texts_[dst] = std::move(texts_[src]);
    }
}

void RuleGrid::empty_row(int row, bool column1_checked, bool read_only) {
    for (int c = 1; c < columns_; ++c) {
        const size_t i = index(row, c);
        if (variant_ == Variant::Rule) {
            if (c == 1 && column1_checked)
                texts_[i].assign(1, 'Y');
            else
                texts_[i].clear();
            continue;
        }
        // Column 1 gets its check state even when it is not a CellCheck column, while text under a
        // CellCheck box is left as it was.
        if (kinds_[c] == ColumnKind::CellCheck || c == 1)
            checked_[i] = (c == 1 && column1_checked) ? 1 : 0;
        if (kinds_[c] != ColumnKind::CellCheck)
            texts_[i].clear();
        read_only_[i] = read_only ? 1 : 0;
    }
}

RuleGrid::RowCells RuleGrid::row_cells(int row) const {
    const auto first = static_cast<std::ptrdiff_t>(index(row, 1));
    // With 4 columns, row 2 gives first 9 and last 12, the three cells 9..11.
    const auto last = static_cast<std::ptrdiff_t>(index(row, last_column())) + 1;
    return {{texts_.begin() + first, texts_.begin() + last},
            {checked_.begin() + first, checked_.begin() + last},
            {read_only_.begin() + first, read_only_.begin() + last}};
}

void RuleGrid::set_row_cells(int row, const RowCells& cells) {
    const size_t first = index(row, 1);
    // At most last_column() cells are written; a shorter input leaves the remaining cells
    // unchanged.
    for (size_t i = 0; i < cells.texts.size() && i + 1 < size_t(columns_); ++i) {
        texts_[first + i] = cells.texts[i];
        checked_[first + i] = cells.checked[i];
        read_only_[first + i] = cells.read_only[i];
    }
}

void RuleGrid::insert_row(int row, bool enabled) {
    if (row < 1 || row > rows_)
        return;
    // Moving bottom-up reads each row before it is overwritten: with 5 rows, inserting at 2 moves
    // rows 4, 3 and 2 to 5, 4 and 3, drops row 5's old content, then empties row 2.
    for (int r = rows_ - 1; r >= row; --r)
        move_row(r, r + 1);
    empty_row(row, enabled, false);
}

void RuleGrid::delete_row(int row, bool last_enabled) {
    if (row < 1 || row > rows_)
        return;
    // Top-down for the same reason: each row is read before the row above overwrites it.
    for (int r = row; r < rows_; ++r)
        move_row(r + 1, r);
    // A rule table's new last row is not a new rule: its Enable cell stays empty.
    empty_row(rows_, variant_ == Variant::Check && last_enabled, variant_ == Variant::Check);
}

void CopyFlags::set_copied(int table) {
    clear();
    flags_[static_cast<size_t>(table)] = true;
}

void Insert_Table_Row(RuleGrid& grid, int row, bool enabled) {
    grid.insert_row(row, enabled);
}

void Delete_Table_Row(RuleGrid& grid, int row, bool last_enabled) {
    grid.delete_row(row, last_enabled);
}

void Copy_Table_Row(const RuleGrid& grid, int row, RowBuffer& buffer) {
    // An out-of-range row keeps the previous copy.
    if (row < 1 || row > grid.row_count())
        return;
    buffer.texts.clear();
    buffer.check_box.clear();
    for (int c = 1; c <= grid.last_column(); ++c) {
        const bool box =
            grid.variant() == RuleGrid::Variant::Check && grid.column_kind(c) == RuleGrid::ColumnKind::CellCheck;
        // Rule table check columns are copied as their text; only check table boxes become "Y" or
        // "N".
        buffer.texts.push_back(box ? (grid.checked(row, c) ? "Y" : "N") : grid.text(row, c));
        buffer.check_box.push_back(box);
    }
}

PasteResult Paste_Table_Row(RuleGrid& grid, int row, bool copied, const AskQuestion& ask, const RowBuffer& buffer) {
    if (!copied)
        return {false, Msg_Copy_First};
    // The missing copy flag and the width mismatch are reported with a message; an out-of-range
    // row or a declined overwrite returns quietly with pasted false. An empty `ask` counts as No.
    if (buffer.texts.size() != static_cast<size_t>(grid.last_column()))
        return {false, Msg_Copy_Mismatch};
    if (row < 1 || row > grid.row_count())
        return {};
    if (grid.row_used(row) && !(ask && ask(Msg_Row_Already_Used)))
        return {};
    for (int c = 1; c <= grid.last_column(); ++c) {
        const size_t i = static_cast<size_t>(c - 1);
        const bool box =
            grid.variant() == RuleGrid::Variant::Check && i < buffer.check_box.size() && buffer.check_box[i];
        if (box)
            grid.set_checked(row, c, buffer.texts[i] == "Y");
        else
            grid.set_text(row, c, buffer.texts[i]);
    }
    return {true, 0};
}

CellMove Jump_Next_Cell(bool option_on, int key, int row, int col, int row_count, int column_count) {
    if (!option_on || key != Key_Enter)
        return {false, row, col};
    if (row > 0 && col > 0) {
        // With 5 columns and 10 rows, (3, 2) goes to (3, 3), (3, 4) to (4, 1) and (10, 4) to (1,
        // 1).
        if (col < column_count - 1)
            return {true, row, col + 1};
        return {true, row < row_count ? row + 1 : 1, 1};
    }
    return {true, row, col};
}

RowsCut Rows_Cut_By_Saving(const RuleGrid& grid, const std::function<bool(const RuleGrid&, int row)>& ends_saving) {
    RowsCut cut;
    int r = 1;
    while (r <= grid.row_count() && !ends_saving(grid, r))
        ++r;
    if (r > grid.row_count())
        return cut;
    cut.stop = r;
    // The stop row itself is scanned too, so text typed there counts as dropped.
    for (; r <= grid.row_count(); ++r)
        for (int c = 1; c < grid.column_count(); ++c)
            if (!grid.has_check_box(c) && !trim_view(grid.text(r, c)).empty()) {
                cut.dropped = r;
                return cut;
            }
    return cut;
}

} // namespace tessera
