#pragma once

#include <QObject>

class QKeyEvent;

namespace tessera::gui {

class RuleTableView;

// The spreadsheet keys of a rule table, installed on it by the table itself:
// - Tab and Shift+Tab move to the next and previous cell (the next row's first cell after a row's last); past
//   the table's last cell, or before its first, they leave the table. From an open editor they take its text
//   over first.
// - Ctrl+Tab and Ctrl+Shift+Tab leave the table at once, also from an open editor.
// - Delete clears the selected cells in one undo step, skipping read-only cells and drop-down cells whose list
//   has no empty entry; Backspace starts editing the current cell with an empty text.
class TableKeys : public QObject {
public:
    explicit TableKeys(RuleTableView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool key_pressed(QKeyEvent* event);

    RuleTableView* view_;
};

// Ctrl+Tab (forward) or Ctrl+Shift+Tab (backward): the keys that leave a table whatever cell is current.
bool is_leave_table_key(const QKeyEvent* event, bool& forward);
// Moves the focus out of `view` to the next (or previous) control of its window that takes Tab.
void leave_table(RuleTableView* view, bool forward);
// Tab's move from the current cell: the next (or previous) cell, or out of the table past its ends.
void tab_to_next_cell(RuleTableView* view, bool forward);
// Delete: empties the selected cells (or the current one) that can be empty, as one undo step.
void clear_selected_cells(RuleTableView* view);

} // namespace tessera::gui
