/*
 * Keeps one undo stack per window and the commands it holds. window_undo_stack finds or creates
 * the stack and binds the undo and redo keys, which first commit any open cell editor. RowsCommand
 * and SnapshotCommand are pushed after their change is already made, so their first redo does
 * nothing. RowMoveCommand makes its change on that first redo. Replays of row commands run between
 * the view's begin_undo_step and end_undo_step, which refresh the changed rows and bring the row
 * into view.
 */
#include "gui/common/RuleTableUndo.h"

#include <QAction>
#include <QUndoStack>
#include <QWidget>

#include <algorithm>

#include "gui/common/RuleTableView.h"

namespace tessera::gui {

QUndoStack* window_undo_stack(QWidget* window) {
    constexpr const char* Name = "rule_table_undo";
    // The stack is found by object name among direct children, so later calls for the same window
    // return it without adding the shortcuts again.
    if (auto* stack = window->findChild<QUndoStack*>(Name, Qt::FindDirectChildrenOnly))
        return stack;
    auto* stack = new QUndoStack(window);
    stack->setObjectName(Name);
    // An open line editor takes these keys for its own text first (it asks for them as shortcut overrides). Any
    // other open editor (a drop-down) is taken over first, so that it becomes the step undone.
    const auto add = [window, stack](QList<QKeySequence> keys, void (QUndoStack::*step)()) {
        auto* action = new QAction(window);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        // Committing open editors first turns an unfinished edit into its own undo step, so that
        // edit is what gets undone rather than being lost.
        QObject::connect(action, &QAction::triggered, stack, [window, stack, step] {
            for (RuleTableView* view : window->findChildren<RuleTableView*>())
                view->commit_open_editor();
            (stack->*step)();
        });
        window->addAction(action);
    };
    add({QKeySequence(Qt::CTRL | Qt::Key_Z)}, &QUndoStack::undo);
    add({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)}, &QUndoStack::redo);
    return stack;
}

RowsCommand::RowsCommand(RuleTableView* view, int context, std::vector<Row> rows, int focus_col)
    : view_(view), context_(context), rows_(std::move(rows)), focus_col_(focus_col) {}

void RowsCommand::redo() {
    // Pushed after the change was made.
    if (done_) {
        done_ = false;
        return;
    }
    apply(true);
}

void RowsCommand::apply(bool forward) {
    if (!view_ || rows_.empty())
        return;
    view_->begin_undo_step(context_);
    // first and last become the lowest and highest rows touched, so rows 7, 3 and 5 give one
    // refresh of 3..7. Focus goes to the first listed row.
    int first = rows_.front().row, last = first;
    for (const Row& r : rows_) {
        view_->grid().set_row_cells(r.row, forward ? r.after : r.before);
        first = std::min(first, r.row);
        last = std::max(last, r.row);
    }
    view_->end_undo_step(first, last, rows_.front().row, focus_col_);
}

RowMoveCommand::RowMoveCommand(RuleTableView* view, int context, Kind kind, int row, bool flag, RowSideEffect side)
    : view_(view), context_(context), kind_(kind), row_(row), flag_(flag), side_(std::move(side)) {}

void RowMoveCommand::redo() {
    if (!view_)
        return;
    const bool first = first_;
    first_ = false;
    if (!first)
        view_->begin_undo_step(context_);
    RuleGrid& grid = view_->grid();
    if (kind_ == Kind::Insert) {
        // An insert pushes the bottom row out, so its cells are kept. Undo deletes the inserted
        // row and writes them back at the end. A delete keeps the removed row for reinsertion at
        // row_.
        dropped_ = grid.row_cells(grid.row_count());
        Insert_Table_Row(grid, row_, flag_);
    } else {
        dropped_ = grid.row_cells(row_);
        Delete_Table_Row(grid, row_, flag_);
    }
    if (side_.redo)
        side_.redo();
    const int col = view_->currentIndex().isValid() ? view_->currentIndex().column() : 1;
    if (first)
        view_->rule_model()->grid_rows_changed(row_, grid.row_count());
    else
        view_->end_undo_step(row_, grid.row_count(), row_, col);
}

void RowMoveCommand::undo() {
    if (!view_)
        return;
    view_->begin_undo_step(context_);
    RuleGrid& grid = view_->grid();
    if (kind_ == Kind::Insert) {
        Delete_Table_Row(grid, row_, false);
        grid.set_row_cells(grid.row_count(), dropped_);
    } else {
        Insert_Table_Row(grid, row_, false);
        grid.set_row_cells(row_, dropped_);
    }
    if (side_.undo)
        side_.undo();
    const int col = view_->currentIndex().isValid() ? view_->currentIndex().column() : 1;
    view_->end_undo_step(row_, grid.row_count(), row_, col);
}

void SnapshotCommand::redo() {
    // Pushed after the change was made.
    if (first_) {
        first_ = false;
        return;
    }
    apply_(true);
}

} // namespace tessera::gui
