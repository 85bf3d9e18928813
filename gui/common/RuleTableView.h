#pragma once

#include <QPointer>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <vector>

#include "core/common/RuleGrid.h"
#include "gui/common/RuleTableModel.h"

namespace tessera::gui {

struct GuiContext;

// Editors of a rule table: list-only drop-downs for List columns, a line edit for text, and check boxes
// drawn centred and toggled in place (no editor widget). Only the cell being edited ever has a widget.
class RuleTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit RuleTableDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The editor that is open now, if any.
    QWidget* open_editor() const { return editor_; }

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    mutable QPointer<QWidget> editor_;
};

// The table widget of the rule windows: a QTableView over a RuleGrid with the row buttons' operations and
// the optional behaviours a window wires per table. The two options are read from the application values at
// the moment of the key press or double-click, so a change in the options dialog applies at once.
class RuleTableView : public QTableView {
    Q_OBJECT
public:
    struct Behaviours {
        bool enter_jump = false;           // Enter moves to the next cell (option Enable_Jump_Field_Tables)
        bool header_auto_size = false;     // header double-click fits the column (option Double_Click_Auto_Size)
        bool select_row_by_number = false; // a click in column 0 selects the row
        bool header_hints = false;         // tool tips on the header cells of columns 1..last
    };

    RuleTableView(RuleGrid& grid, GuiContext& ctx, Behaviours behaviours, QWidget* parent = nullptr);

    RuleTableModel* rule_model() const { return model_; }
    RuleGrid& grid() const { return model_->grid(); }
    RuleTableDelegate* delegate() const { return delegate_; }

    // Titles per column and hints for columns 1..last; hints are dropped unless this table shows them.
    void set_header(const QStringList& titles, const QStringList& hints);

    // The grid row the row buttons act on (1..row count): the current cell's row, row 1 when there is none.
    int selected_row() const;
    // Makes grid cell (row, col) current, without selecting more than that cell.
    void set_current_cell(int row, int col);

    // The four row buttons. An open editor is committed first, as the button taking the focus would.
    void Insert_Row(bool enabled);
    // Asks `question` followed by the row number; deletes only on Yes. True when deleted.
    bool Delete_Row(const QString& question, bool last_enabled);
    // Copies into Copy_Row_Buffer and marks `table` in `flags`.
    void Copy_Row(CopyFlags& flags, int table);
    // Pastes when `copied`; shows 1502 / 1501 and asks 1500 as the grid operation requires.
    void Paste_Row(bool copied);

    // Fits column `col` to its widest content over every row, header title included.
    void Auto_Size_Header_Column(int col);

    // Commits the text of an open editor and closes it.
    void commit_open_editor();
    bool editing() const { return state() == QAbstractItemView::EditingState; }

    // Runs `work` when the view is first shown, or at once when it is visible already. For work that measures
    // texts (column widths): the windows are created at start-up, long before most of them are opened.
    void when_first_shown(std::function<void()> work);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    bool jump_on() const;
    void jump_from_current();
    void header_double_clicked(int col);

    GuiContext& ctx_;
    Behaviours behaviours_;
    RuleTableModel* model_;
    RuleTableDelegate* delegate_;
    std::vector<std::function<void()>> on_first_show_;
};

} // namespace tessera::gui
