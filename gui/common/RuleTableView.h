#pragma once

#include <QKeySequence>
#include <QPointer>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <vector>

#include "core/common/RuleGrid.h"
#include "gui/common/CellPainter.h"
#include "gui/common/RuleTableModel.h"
#include "gui/common/RuleTableUndo.h"

class QAbstractButton;
class QUndoStack;

namespace tessera::gui {

struct GuiContext;
class RuleTableView;

// Editors of a rule table: list-only drop-downs for List columns (a long list of numbers is edited as a number),
// the hexadecimal editor for the cells the view declares hexadecimal, a digits-only editor for its number
// columns, a line edit for other text, and check boxes drawn centred and toggled in place (no
// editor widget). Only the cell being edited ever has a widget.
class RuleTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit RuleTableDelegate(RuleTableView* view);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The editor that is open now, if any.
    QWidget* open_editor() const { return editor_; }

    // Every cell through the style's general item drawing instead of the cheap way to the same picture: the
    // reference the cheap way is compared with.
    void set_style_painting(bool on) { style_painting_ = on; }

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    CellLook look_of(const QModelIndex& index) const;

    RuleTableView* view_;
    mutable QPointer<QWidget> editor_;
    mutable CellPainter cells_;
    bool style_painting_ = false;
};

// The table widget of the rule windows: a QTableView over a RuleGrid with the row buttons' operations and
// the optional behaviours a window wires per table. The two options are read from the application values at
// the moment of the key press or double-click, so a change in the options dialog applies at once.
//
// Keyboard: typing in a cell starts editing it with the typed character; Tab, Delete and their kin work as in
// a spreadsheet (TableKeys); arrows move between cells; F4 or Alt+Down opens a drop-down. Every edit and row operation
// goes on the window's undo stack. Ctrl+C / Ctrl+V copy and paste a block of cells as TAB-separated text; on the number
// column they press the window's Copy Row / Paste Row, and Ctrl+Insert / Ctrl+Delete press Insert / Delete Row.
class RuleTableView : public QTableView {
    Q_OBJECT
public:
    struct Behaviours {
        bool enter_jump = false;           // Enter moves to the next cell (option Enable_Jump_Field_Tables)
        bool header_auto_size = false;     // header double-click fits the column (option Double_Click_Auto_Size)
        bool select_row_by_number = false; // a click in column 0 selects the row
        bool header_hints = false;         // tool tips on the header cells of columns 1..last
    };

    // The window's row buttons, pressed by the table's shortcuts.
    struct RowButtons {
        QAbstractButton* insert = nullptr;
        QAbstractButton* remove = nullptr;
        QAbstractButton* copy = nullptr;
        QAbstractButton* paste = nullptr;
    };
    static QKeySequence insert_row_keys() { return QKeySequence(Qt::CTRL | Qt::Key_Insert); }
    static QKeySequence delete_row_keys() { return QKeySequence(Qt::CTRL | Qt::Key_Delete); }
    static QKeySequence copy_row_keys() { return QKeySequence(Qt::CTRL | Qt::Key_C); }
    static QKeySequence paste_row_keys() { return QKeySequence(Qt::CTRL | Qt::Key_V); }
    // A button's hint followed by its keys, as the row buttons show them.
    static QString hint_with_keys(const QString& hint, const QKeySequence& keys);

    // Which cells are hexadecimal: -1 not, 0 hexadecimal without a fixed count, n exactly n digits.
    using HexCells = std::function<int(const RuleGrid& grid, int row, int col)>;

    RuleTableView(RuleGrid& grid, GuiContext& ctx, Behaviours behaviours, QWidget* parent = nullptr);
    ~RuleTableView() override;

    RuleTableModel* rule_model() const { return model_; }
    RuleGrid& grid() const { return model_->grid(); }
    RuleTableDelegate* delegate() const { return delegate_; }
    GuiContext& context() const { return ctx_; }

    // Titles per column and hints for columns 1..last; hints are dropped unless this table shows them.
    void set_header(const QStringList& titles, const QStringList& hints);
    void set_row_buttons(const RowButtons& buttons) { buttons_ = buttons; }
    void set_hex_cells(HexCells cells) { hex_cells_ = std::move(cells); }
    int hex_digits(int row, int col) const { return hex_cells_ ? hex_cells_(grid(), row, col) : -1; }
    // Text columns holding numbers: their editor takes digits only.
    void set_number_columns(std::vector<int> columns) { number_columns_ = std::move(columns); }
    bool number_column(int col) const;
    // The first `count` columns stay in view while the table scrolls sideways (0: none).
    void set_frozen_columns(int count);
    int frozen_columns() const { return frozen_count_; }
    QTableView* frozen_view() const { return frozen_; }

    // The grid row the row buttons act on (1..row count): the current cell's row, row 1 when there is none.
    int selected_row() const;
    // Makes grid cell (row, col) current, without selecting more than that cell.
    void set_current_cell(int row, int col);
    // After a row button: `row` becomes the current row (same column) and is selected, the table has the focus.
    void focus_row(int row);
    // The table or its open editor has the keyboard focus.
    bool has_focus_within() const;

    // The four row buttons. An open editor is committed first, as the button taking the focus would. Each
    // leaves the focus in the table on the row it acted on and can be undone.
    void Insert_Row(bool enabled, RowSideEffect side = {});
    // Asks `question` followed by the row number; deletes only on Yes. True when deleted.
    bool Delete_Row(const QString& question, bool last_enabled, RowSideEffect side = {});
    // Deletes `row` without asking (the window asked).
    void delete_row_at(int row, bool last_enabled, RowSideEffect side = {});
    // Copies into Copy_Row_Buffer and marks `table` in `flags`.
    void Copy_Row(CopyFlags& flags, int table);
    // Pastes when `copied`; shows 1502 / 1501 and asks 1500 as the grid operation requires.
    void Paste_Row(bool copied);

    // Runs `change` on the grid's rows first..last as one undo step; the rows are shown again after.
    void edit_rows(int first, int last, const std::function<void()>& change);

    // The selected block of cells (or the current cell) to the clipboard as TAB-separated text.
    void copy_block();
    // The clipboard's TAB-separated block over the table from the current cell; cells that do not take their
    // value are skipped and the first of them is named in a message. One undo step.
    void paste_block();

    // Runs `change`, which edits cells of grid rows first..last through the model, as one undo step.
    void change_rows(int first, int last, const std::function<void()>& change);

    // Fits column `col` to its widest content over every row, header title included.
    void Auto_Size_Header_Column(int col);

    // Commits the text of an open editor and closes it.
    void commit_open_editor();
    bool editing() const;

    // Cells and grid lines painted the way a plain table paints them, through the style (see RuleTableDelegate).
    void set_style_painting(bool on);

    // Runs `work` when the view is first shown, or at once when it is visible already. For work that measures
    // texts (column widths): the windows are created at start-up, long before most of them are opened.
    void when_first_shown(std::function<void()> work);

    // The window's undo stack; `context` tells the window, at undo time, what it must show again for a change
    // to land where it was made (the LoRaWAN rule tables: the device whose rules they showed).
    QUndoStack* undo_stack();
    void set_undo_context(std::function<int()> context) { undo_context_ = std::move(context); }
    int undo_context() const { return undo_context_ ? undo_context_() : 0; }
    // Around an undo or redo: the window restores the context, then the table shows and focuses the change.
    void begin_undo_step(int context);
    void end_undo_step(int first_row, int last_row, int row, int col);

signals:
    // Before an undo or redo of this table's change: the window shows `context` again.
    void undo_context_needed(int context);
    // After it: rows first_row..last_row were put back.
    void changed_by_undo(int first_row, int last_row);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyboardSearch(const QString& search) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    bool eventFilter(QObject* object, QEvent* event) override;

public:
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& pos) const override;

private:
    bool jump_on() const;
    void jump_from_current();
    void header_double_clicked(int col);
    bool is_list_cell(const QModelIndex& index) const;
    void open_drop_down(const QModelIndex& index);
    void record_before(int row);
    void record_after(int row);
    // A batch's cells are one undo step, recorded by its caller.
    bool recording() const { return !model_->changes_held() && !applying_undo_; }
    void push_rows(int first, int last, std::vector<RuleGrid::RowCells> before);
    void show_in_window();
    void place_frozen();
    int frozen_width() const;

    GuiContext& ctx_;
    Behaviours behaviours_;
    RuleTableModel* model_;
    RuleTableDelegate* delegate_;
    RowButtons buttons_;
    HexCells hex_cells_;
    std::vector<int> number_columns_;
    std::function<int()> undo_context_;
    // An edit being recorded: its row and that row before the edit.
    int pending_row_ = 0;
    RuleGrid::RowCells pending_before_;
    // A change of many cells at once: no undo step per cell, and the views told once, by the caller, after.
    struct Batch {
        RuleTableModel& model;
        explicit Batch(RuleTableModel& m) : model(m) { model.hold_changes(true); }
        ~Batch() { model.hold_changes(false); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };
    bool applying_undo_ = false;
    // The press of a click: on which cell, and whether that cell was already current and selected.
    QPersistentModelIndex press_index_;
    bool press_on_current_ = false;
    QTableView* frozen_ = nullptr;
    QWidget* frozen_viewport_ = nullptr;
    int frozen_count_ = 0;
    bool style_painting_ = false;
    // Set while hidden: the headers and scroll bars are placed at the next show (see updateGeometries).
    bool geometries_pending_ = false;
    bool frozen_pending_ = false;
    std::vector<std::function<void()>> on_first_show_;
};

} // namespace tessera::gui
