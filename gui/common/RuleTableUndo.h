#pragma once

#include <QPointer>
#include <QUndoCommand>

#include <functional>
#include <vector>

#include "core/common/RuleGrid.h"

class QUndoStack;
class QWidget;

namespace tessera::gui {

class RuleTableView;

// The undo history of a window's tables: one stack per window, shared by all its tables, with Ctrl+Z and
// Ctrl+Shift+Z / Ctrl+Y on the window. Created on first use; the window clears it at each opening.
QUndoStack* window_undo_stack(QWidget* window);

// What a window changes beside a table's rows during a row operation (the LoRaWAN devices' rules), done and
// undone with it.
struct RowSideEffect {
    std::function<void()> redo;
    std::function<void()> undo;
};

// Rows of one table replaced, with their contents before and after (cell edits, pastes). Pushed after the
// change was made, so the first redo does nothing.
class RowsCommand : public QUndoCommand {
public:
    struct Row {
        int row;
        RuleGrid::RowCells before;
        RuleGrid::RowCells after;
    };
    RowsCommand(RuleTableView* view, int context, std::vector<Row> rows, int focus_col);

    void undo() override { apply(false); }
    void redo() override;

private:
    void apply(bool forward);

    QPointer<RuleTableView> view_;
    int context_;
    std::vector<Row> rows_;
    int focus_col_;
    bool done_ = true;
};

// Insert Row or Delete Row: done by the first redo, undone by the opposite move and the row that dropped out.
class RowMoveCommand : public QUndoCommand {
public:
    enum class Kind { Insert, Delete };
    RowMoveCommand(RuleTableView* view, int context, Kind kind, int row, bool flag, RowSideEffect side);

    void undo() override;
    void redo() override;

private:
    QPointer<RuleTableView> view_;
    int context_;
    Kind kind_;
    int row_;
    bool flag_;
    RowSideEffect side_;
    RuleGrid::RowCells dropped_;
    bool first_ = true;
};

// A change of a window's data as a whole (an import), undone and redone by putting back its state before or
// after: `apply(true)` the state after, `apply(false)` the state before. Pushed after the change was made.
class SnapshotCommand : public QUndoCommand {
public:
    explicit SnapshotCommand(std::function<void(bool after)> apply) : apply_(std::move(apply)) {}

    void undo() override { apply_(false); }
    void redo() override;

private:
    std::function<void(bool)> apply_;
    bool first_ = true;
};

} // namespace tessera::gui
