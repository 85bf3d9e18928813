#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessera {

// The editable table of the rule windows, without any widget. Rows and columns are numbered as the user
// sees them: row 0 is the header row (column titles), column 0 the numbering column "N" holding the text of
// the row number, data rows run 1..row_count() and data columns 1..last_column(). A table has a fixed
// number of data rows; row operations move the contents of columns 1..last and never touch row 0 or
// column 0. Storage is one contiguous block per aspect, so a Qt item model can sit on top with plain
// accessors (its row r is data row r + 1; the header row becomes headerData).
class RuleGrid {
public:
    // A rule table keeps check boxes as the cell text ("Y"/"N"); a check table holds check-box states apart
    // from the texts and has per-cell read-only flags that move with the rows.
    enum class Variant { Rule, Check };

    // How a column edits its cells. DataCheck is the check box of a rule table (text "Y" checked, anything
    // else unchecked); CellCheck the check box of a check table (state held apart from the text); List a
    // list-only drop-down whose entries the window supplies.
    enum class ColumnKind { Text, List, DataCheck, CellCheck };

    // `data_rows` rows below the header, `columns` columns including the numbering column. Every data cell
    // starts empty, unchecked and editable; column 0 holds the row numbers, row 0 is empty until titled.
    RuleGrid(Variant variant, int data_rows, int columns);

    Variant variant() const { return variant_; }
    bool operator==(const RuleGrid&) const = default;
    int row_count() const { return rows_; }       // data rows, so the last row is row_count()
    int column_count() const { return columns_; } // including column 0
    int last_column() const { return columns_ - 1; }

    ColumnKind column_kind(int col) const { return kinds_[col]; }
    void set_column_kind(int col, ColumnKind kind) { kinds_[col] = kind; }
    bool has_check_box(int col) const;
    // Entries of a List column's drop-down.
    const std::vector<std::string>& column_items(int col) const { return items_[col]; }
    void set_column_items(int col, std::vector<std::string> items) { items_[col] = std::move(items); }

    // Cells 0..row_count() x 0..last_column(); not bounds-checked.
    const std::string& text(int row, int col) const { return texts_[index(row, col)]; }
    void set_text(int row, int col, std::string value) { texts_[index(row, col)] = std::move(value); }
    // The same from any text without a temporary; a cell that already holds `value` is left as it is, so that
    // filling a table again costs little where it did not change. True when the cell changed.
    bool put_text(int row, int col, std::string_view value) {
        std::string& cell = texts_[index(row, col)];
        if (cell == value)
            return false;
        cell.assign(value);
        return true;
    }
    // Check-box state of a CellCheck cell (check table).
    bool checked(int row, int col) const { return checked_[index(row, col)] != 0; }
    void set_checked(int row, int col, bool on) { checked_[index(row, col)] = on ? 1 : 0; }
    // Read-only flag (check table).
    bool read_only(int row, int col) const { return read_only_[index(row, col)] != 0; }
    void set_read_only(int row, int col, bool on) { read_only_[index(row, col)] = on ? 1 : 0; }

    // Data rows 1..row_count(): every cell of columns 1..last empty, unchecked and editable; column 1 gets
    // "Y" (rule table) or a checked box (check table) when `enabled`.
    void clear_rows(bool enabled);

    // True when a row holds anything the user would lose by pasting over it: a rule table cell outside the
    // check-box columns whose trimmed text is not empty, or a check table cell without check box whose text
    // is not empty (blanks count there).
    bool row_used(int row) const;

    // The row operations behind Insert_Table_Row and Delete_Table_Row.
    void insert_row(int row, bool enabled);
    void delete_row(int row, bool last_enabled);

    // Everything of columns 1..last of one row (texts, check states, read-only flags), so that an undo can
    // put a row back exactly as it was.
    struct RowCells {
        std::vector<std::string> texts;
        std::vector<uint8_t> checked;
        std::vector<uint8_t> read_only;
        bool operator==(const RowCells&) const = default;
    };
    RowCells row_cells(int row) const;
    void set_row_cells(int row, const RowCells& cells);

private:
    size_t index(int row, int col) const { return static_cast<size_t>(row) * columns_ + col; }
    void move_row(int from, int to);
    void empty_row(int row, bool column1_checked, bool read_only);

    Variant variant_;
    int rows_;
    int columns_;
    std::vector<ColumnKind> kinds_;
    std::vector<std::vector<std::string>> items_;
    std::vector<std::string> texts_;
    std::vector<uint8_t> checked_;
    std::vector<uint8_t> read_only_;
};

// The cells of the last copied row, columns 1..last, and per column whether it was a check box of a check
// table (its text then is "Y" or "N").
struct RowBuffer {
    std::vector<std::string> texts;
    std::vector<bool> check_box;
};

// The program's one copy buffer, shared by every rule window; only the next copy replaces it.
extern RowBuffer Copy_Row_Buffer;

// Which table of a window the copy buffer was last filled from. A window clears its flags each time it
// opens, so a row copied in one window (or an earlier opening) can never be pasted.
class CopyFlags {
public:
    explicit CopyFlags(int tables) : flags_(static_cast<size_t>(tables), false) {}
    void clear() { flags_.assign(flags_.size(), false); }
    // Marks `table` as the copy source and clears the other tables' flags.
    void set_copied(int table);
    bool copied(int table) const { return flags_[static_cast<size_t>(table)]; }

private:
    std::vector<bool> flags_;
};

// Messages of the row operations.
constexpr int Msg_Row_Already_Used = 1500; // question: overwrite a used row?
constexpr int Msg_Copy_Mismatch = 1501;    // buffer does not fit the table's columns
constexpr int Msg_Copy_First = 1502;       // no copy in this table since the window opened

// Inserts an empty row at `row` (1..last): the rows from there move down one and the last row's content is
// dropped. The new row is enabled when `enabled` (rule table: Enable "Y", check table: column 1 checked) and
// editable in every cell.
void Insert_Table_Row(RuleGrid& grid, int row, bool enabled);

// Removes `row`: the rows below move up one and the last row is emptied (rule table: Enable "" too; check
// table: column 1 checked when `last_enabled`, every cell read-only). The window asks before calling.
void Delete_Table_Row(RuleGrid& grid, int row, bool last_enabled);

// Replaces `buffer` by the cells of `row`. The window then marks this table in its CopyFlags.
void Copy_Table_Row(const RuleGrid& grid, int row, RowBuffer& buffer = Copy_Row_Buffer);

// Answers a Yes/No question given by its string-table index; true for Yes.
using AskQuestion = std::function<bool(int message)>;

struct PasteResult {
    bool pasted = false;
    int error_message = 0; // Msg_Copy_First or Msg_Copy_Mismatch when refused with an error box, else 0
};

// Writes `buffer` into `row` when `copied` (this table's copy flag) is set and the buffer fits the table;
// a used row is only overwritten after `ask(Msg_Row_Already_Used)` says Yes. Read-only flags stay.
PasteResult Paste_Table_Row(RuleGrid& grid, int row, bool copied, const AskQuestion& ask,
                            const RowBuffer& buffer = Copy_Row_Buffer);

// Where the Enter key takes the current cell when the "jump into next field" option is on: the next column,
// or column 1 of the next row after the last column, wrapping from the last row to row 1. The key is
// consumed whenever the option is on and the key is Enter, also when the cell is in row 0 or column 0 and
// does not move.
struct CellMove {
    bool consumed = false;
    int row = 0;
    int col = 0;
};
constexpr int Key_Enter = 13;
CellMove Jump_Next_Cell(bool option_on, int key, int row, int col, int row_count, int column_count);

// What saving a table's rows leaves out. `stop` is the first row (or list entry) that ends the saving, `dropped`
// the first from there on that holds anything typed: saving would lose it. 0 for none.
struct RowsCut {
    int stop = 0;
    int dropped = 0;
    bool operator==(const RowsCut&) const = default;
};

// Saving a table ends at the first row for which `ends_saving` holds; rows count as holding something as
// RuleGrid::row_used says, except that blanks alone count for no table.
RowsCut Rows_Cut_By_Saving(const RuleGrid& grid, const std::function<bool(const RuleGrid&, int row)>& ends_saving);

} // namespace tessera
