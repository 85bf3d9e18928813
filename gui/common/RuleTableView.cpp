#include "gui/common/RuleTableView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTabWidget>
#include <QUndoStack>

#include <algorithm>
#include <utility>

#include "core/common/CellBlock.h"
#include "core/common/HexText.h"
#include "core/common/Text.h"
#include "core/lang/StringTable.h"
#include "gui/common/GuiContext.h"
#include "gui/common/HexCellEditor.h"
#include "gui/common/MessageBox.h"
#include "gui/common/NumberCellEditor.h"
#include "gui/common/TableKeys.h"
#include "gui/common/WholeTitles.h"

namespace tessera::gui {

namespace {

// Messages of the block paste.
constexpr int Msg_Cell_Refused = 1506;    // first cell that did not take its value
constexpr int Msg_Block_Too_Large = 1507; // the block reaches beyond the table
constexpr int Msg_Hex_Counter = 1508;     // digits typed / digits required

RuleGrid::ColumnKind kind_of(const QModelIndex& index) {
    auto* model = qobject_cast<const RuleTableModel*>(index.model());
    return model ? model->grid().column_kind(index.column()) : RuleGrid::ColumnKind::Text;
}

bool is_check_kind(RuleGrid::ColumnKind kind) {
    return kind == RuleGrid::ColumnKind::DataCheck || kind == RuleGrid::ColumnKind::CellCheck;
}

QRect centred_check_rect(const QStyleOptionViewItem& option, const QWidget* widget) {
    QStyle* style = widget ? widget->style() : QApplication::style();
    QRect r(0, 0, style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget),
            style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget));
    r.moveCenter(option.rect.center());
    return r;
}

// The table without the focus shows its selection in a pale tint of the highlight, so that of two tables only
// the one the keys go to shows the full colour.
void weaken_highlight(QStyleOptionViewItem& option) {
    const QColor pale = pale_highlight(option.palette);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        option.palette.setColor(group, QPalette::Highlight, pale);
        option.palette.setColor(group, QPalette::HighlightedText, option.palette.color(group, QPalette::Text));
    }
}

QColor grid_colour(const QTableView& view, const QStyleOptionViewItem& option) {
    return QColor::fromRgba(QRgb(view.style()->styleHint(QStyle::SH_Table_GridLineColor, &option, &view)));
}

// A horizontal header that works its size hint out again only when something it depends on changed. The table
// asks for it on every geometry update, after each column resize among them, and the header would measure every
// title each time although a resize changes none of them.
class TitlesHeader : public QHeaderView {
public:
    explicit TitlesHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

    QSize sizeHint() const override {
        Inputs now = inputs();
        if (!hint_.isValid() || !(now == inputs_)) {
            hint_ = QHeaderView::sizeHint();
            inputs_ = std::move(now);
        }
        return hint_;
    }

private:
    struct Inputs {
        QFont font;
        const QStyle* style = nullptr;
        int alignment = 0;
        bool sort_indicator = false;
        QStringList titles; // a hidden section as a null text
        bool operator==(const Inputs& other) const {
            return style == other.style && alignment == other.alignment && sort_indicator == other.sort_indicator &&
                   titles == other.titles && font == other.font;
        }
    };

    Inputs inputs() const {
        Inputs now{font(), style(), int(defaultAlignment()), isSortIndicatorShown(), {}};
        const QAbstractItemModel* m = model();
        for (int i = 0; m && i < count(); ++i)
            now.titles.append(isSectionHidden(i) ? QString() : m->headerData(i, orientation()).toString());
        return now;
    }

    mutable QSize hint_;
    mutable Inputs inputs_;
};

// The view over the frozen columns. Its grid lines are drawn as the table's are; the table switches its pen to
// a visible one only while it paints through the style.
class FrozenColumnsView : public QTableView {
public:
    explicit FrozenColumnsView(QWidget* parent) : QTableView(parent) {
        setHorizontalHeader(new TitlesHeader(this));
        // Hidden before the model comes: a shown row header would measure a thousand row numbers for its width.
        verticalHeader()->hide();
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QTableView::paintEvent(event);
        if (showGrid() && gridStyle() == Qt::NoPen) {
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            paint_grid_lines(*this, event->region(), grid_colour(*this, option));
        }
    }
};

} // namespace

RuleTableDelegate::RuleTableDelegate(RuleTableView* view) : QStyledItemDelegate(view), view_(view) {}

QWidget* RuleTableDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    // A frozen column's editor lies over the frozen part, which covers the table's own viewport there.
    if (view_->frozen_view() && index.column() < view_->frozen_columns())
        parent = view_->frozen_view()->viewport();
    QWidget* editor = nullptr;
    const int hex = view_->hex_digits(index.row() + 1, index.column());
    const auto* rule_model = qobject_cast<const RuleTableModel*>(index.model());
    const bool list = kind_of(index) == RuleGrid::ColumnKind::List;
    if (list && rule_model && edited_as_number(rule_model->column_items(index.column()))) {
        editor = new NumberCellEditor(rule_model->column_items(index.column()), parent);
    } else if (list) {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        combo->setMaxVisibleItems(20);
        combo->setFocusPolicy(Qt::StrongFocus);
        if (auto* model = qobject_cast<const RuleTableModel*>(index.model()))
            combo->addItems(model->column_items(index.column()));
        // Picking an entry is the whole edit.
        connect(combo, &QComboBox::activated, this, [this, combo] {
            emit const_cast<RuleTableDelegate*>(this)->commitData(combo);
            emit const_cast<RuleTableDelegate*>(this)->closeEditor(combo, QAbstractItemDelegate::NoHint);
        });
        editor = combo;
    } else if (hex >= 0) {
        editor = new HexCellEditor(hex, view_->context().text(Msg_Hex_Counter), parent);
    } else if (view_->number_column(index.column())) {
        editor = new NumberCellEditor({}, parent);
    } else {
        editor = QStyledItemDelegate::createEditor(parent, option, index);
    }
    // A cell editor is named by its column, as a screen reader announces it.
    if (editor)
        editor->setAccessibleName(index.model()->headerData(index.column(), Qt::Horizontal).toString());
    editor_ = editor;
    return editor;
}

void RuleTableDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString(), Qt::MatchExactly));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void RuleTableDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // Nothing picked keeps the cell as it was, also a loaded text that is not an entry.
        if (combo->currentIndex() >= 0 && combo->currentText() != index.data(Qt::EditRole).toString())
            model->setData(index, combo->currentText(), Qt::EditRole);
        return;
    }
    // A number chosen from a list is stored only as one of its entries; anything else keeps the cell.
    if (auto* number = qobject_cast<NumberCellEditor*>(editor); number && !number->entries().isEmpty()) {
        const QString entry = number->stored_text();
        if (!entry.isNull() && entry != index.data(Qt::EditRole).toString())
            model->setData(index, entry, Qt::EditRole);
        return;
    }
    // An edit that changes nothing is no edit (and no undo step).
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && line->text() == index.data(Qt::EditRole).toString())
        return;
    QStyledItemDelegate::setModelData(editor, model, index);
}

CellLook RuleTableDelegate::look_of(const QModelIndex& index) const {
    const RuleTableModel& model = *view_->rule_model();
    const RuleGrid& grid = model.grid();
    const int row = index.row() + 1;
    const int col = index.column();
    CellLook look;
    look.alignment = RuleTableModel::alignment(col);
    look.background = model.background(row, col);
    const RuleGrid::ColumnKind kind = grid.column_kind(col);
    if (col > 0 && is_check_kind(kind)) {
        look.check = true;
        look.checked = kind == RuleGrid::ColumnKind::DataCheck ? grid.text(row, col) == "Y" : grid.checked(row, col);
        look.check_enabled = model.flags(index) & Qt::ItemIsUserCheckable;
    } else {
        look.text = RuleTableModel::to_qt(grid.text(row, col));
    }
    return look;
}

void RuleTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool pale = (option.state & QStyle::State_Selected) && !view_->has_focus_within();
    if (!style_painting_ && index.model() == view_->rule_model() && cells_.paint(painter, option, look_of(index), pale))
        return;
    QStyleOptionViewItem cell = option;
    if (pale)
        weaken_highlight(cell);
    if (!is_check_kind(kind_of(index)) || index.column() == 0) {
        QStyledItemDelegate::paint(painter, cell, index);
        return;
    }
    // The cell as usual (background, selection, focus) without its own indicator, then the box centred.
    initStyleOption(&cell, index);
    const Qt::CheckState state = cell.checkState;
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    cell.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    QStyleOptionButton box;
    box.rect = centred_check_rect(option, widget);
    box.state = QStyle::State_Enabled | (state == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    if (!(index.flags() & Qt::ItemIsUserCheckable))
        box.state &= ~QStyle::State_Enabled;
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
}

bool RuleTableDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    if (!is_check_kind(kind_of(index)) || !(index.flags() & Qt::ItemIsUserCheckable))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    bool toggle = false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        toggle = mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint());
        break;
    }
    case QEvent::MouseButtonDblClick:
        // Swallowed: the press and release around it already toggle, as on a plain check box.
        return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        toggle = key == Qt::Key_Space || key == Qt::Key_Select;
        break;
    }
    default:
        break;
    }
    if (!toggle)
        return false;
    const bool on = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

bool RuleTableDelegate::eventFilter(QObject* object, QEvent* event) {
    // Ctrl+Tab leaves the table from an editor too; the editor's own Tab handling would take it for Tab.
    if (bool forward = true;
        event->type() == QEvent::KeyPress && is_leave_table_key(static_cast<QKeyEvent*>(event), forward)) {
        view_->commit_open_editor();
        leave_table(view_, forward);
        return true;
    }
    auto* combo = qobject_cast<QComboBox*>(object);
    // The wheel changes a drop-down only while it has the focus; otherwise it scrolls the table.
    if (combo && event->type() == QEvent::Wheel && !combo->hasFocus()) {
        QCoreApplication::sendEvent(view_->viewport(), event);
        return true;
    }
    // Type-ahead and arrows in a closed drop-down only choose the entry (Enter takes it over): the combo would
    // report each of them as picked, which ends the edit.
    if (combo && event->type() == QEvent::KeyPress && !combo->view()->isVisible()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool for_delegate = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab ||
                                  key == Qt::Key_Backtab || key == Qt::Key_Escape;
        if (!for_delegate) {
            const QSignalBlocker quiet(combo);
            static_cast<QObject*>(combo)->event(event);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

QString RuleTableView::hint_with_keys(const QString& hint, const QKeySequence& keys) {
    return hint + QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) + QLatin1Char(')');
}

RuleTableView::RuleTableView(RuleGrid& grid, GuiContext& ctx, Behaviours behaviours, QWidget* parent)
    : QTableView(parent), ctx_(ctx), behaviours_(behaviours), model_(new RuleTableModel(grid, this)),
      delegate_(new RuleTableDelegate(this)) {
    setHorizontalHeader(new TitlesHeader(this));
    setModel(model_);
    setItemDelegate(delegate_);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // A click on the current cell opens its editor at once (mouseReleaseEvent): Qt's delayed click-edit drops
    // the keys typed while it waits for a possible double-click.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setAlternatingRowColors(true);
    setWordWrap(false);
    // The grid lines are drawn by paintEvent; the table's own pen would stroke them pixel by pixel.
    setGridStyle(Qt::NoPen);
    // Tab leaves the table: no keyboard trap.
    setTabKeyNavigation(false);

    // Uniform row heights: the view never asks 1024 rows for their size.
    QHeaderView* rows = verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(fontMetrics().height() + 8);

    QHeaderView* columns = horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setHighlightSections(false);
    columns->setSectionsClickable(true);
    columns->setStretchLastSection(false);
    columns->setDefaultAlignment(Qt::AlignCenter);
    // Auto-size happens only through the option; the view's own handle double-click would bypass it.
    disconnect(columns, &QHeaderView::sectionHandleDoubleClicked, this, &QTableView::resizeColumnToContents);
    connect(columns, &QHeaderView::sectionDoubleClicked, this, &RuleTableView::header_double_clicked);
    connect(columns, &QHeaderView::sectionHandleDoubleClicked, this, &RuleTableView::header_double_clicked);
    // Column sizing looks at every row, or the widest text further down would not count.
    rows->setResizeContentsPrecision(-1);
    columns->setResizeContentsPrecision(-1);

    connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (behaviours_.select_row_by_number && index.column() == 0) {
            selectionModel()->select(
                QItemSelection(model_->index(index.row(), 0), model_->index(index.row(), model_->columnCount() - 1)),
                QItemSelectionModel::ClearAndSelect);
        }
    });

    keep_titles_whole(this);
    new TableKeys(this);
    model_->before_edit = [this](int row) { record_before(row); };
    model_->after_edit = [this](int row) { record_after(row); };
}

RuleTableView::~RuleTableView() {
    delete std::exchange(frozen_, nullptr);
    model_->before_edit = nullptr;
    model_->after_edit = nullptr;
}

void RuleTableView::set_header(const QStringList& titles, const QStringList& hints) {
    model_->set_header(titles, behaviours_.header_hints ? hints : QStringList{});
}

int RuleTableView::selected_row() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : 1;
}

void RuleTableView::set_current_cell(int row, int col) {
    const QModelIndex index = model_->index(row - 1, col);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void RuleTableView::focus_row(int row) {
    const QModelIndex current = currentIndex();
    const int col = current.isValid() ? current.column() : 1;
    const QModelIndex index = model_->index(row - 1, col);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
    setFocus(Qt::OtherFocusReason);
}

bool RuleTableView::has_focus_within() const {
    // Across windows too: an open drop-down's list is a window of its own inside the cell editor.
    for (const QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (w == this)
            return true;
    return false;
}

bool RuleTableView::editing() const {
    return state() == QAbstractItemView::EditingState;
}

void RuleTableView::commit_open_editor() {
    QWidget* editor = delegate_->open_editor();
    if (!editor || state() != QAbstractItemView::EditingState)
        return;
    commitData(editor);
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// ---- Undo ----

QUndoStack* RuleTableView::undo_stack() {
    return window_undo_stack(window());
}

void RuleTableView::record_before(int row) {
    if (!recording())
        return;
    pending_row_ = row;
    pending_before_ = grid().row_cells(row);
}

void RuleTableView::record_after(int row) {
    if (!recording() || pending_row_ != row)
        return;
    pending_row_ = 0;
    RuleGrid::RowCells after = grid().row_cells(row);
    if (after == pending_before_)
        return;
    const int col = currentIndex().isValid() ? currentIndex().column() : 1;
    undo_stack()->push(
        new RowsCommand(this, undo_context(), {{row, std::move(pending_before_), std::move(after)}}, col));
}

void RuleTableView::push_rows(int first, int last, std::vector<RuleGrid::RowCells> before) {
    std::vector<RowsCommand::Row> rows;
    for (int r = first; r <= last; ++r) {
        RuleGrid::RowCells after = grid().row_cells(r);
        if (after != before[size_t(r - first)])
            rows.push_back({r, std::move(before[size_t(r - first)]), std::move(after)});
    }
    if (rows.empty())
        return;
    const int col = currentIndex().isValid() ? currentIndex().column() : 1;
    undo_stack()->push(new RowsCommand(this, undo_context(), std::move(rows), col));
}

void RuleTableView::begin_undo_step(int context) {
    applying_undo_ = true;
    commit_open_editor();
    emit undo_context_needed(context);
}

void RuleTableView::end_undo_step(int first_row, int last_row, int row, int col) {
    model_->grid_rows_changed(first_row, last_row);
    show_in_window();
    focus_row(row);
    set_current_cell(row, col);
    applying_undo_ = false;
    emit changed_by_undo(first_row, last_row);
}

void RuleTableView::show_in_window() {
    // A table on a page that is not shown: its page comes to the front, so the user sees what was undone.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        auto* tabs = qobject_cast<QTabWidget*>(w);
        if (!tabs)
            continue;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(this))
                tabs->setCurrentIndex(i);
    }
}

// ---- Row buttons ----

void RuleTableView::Insert_Row(bool enabled, RowSideEffect side) {
    commit_open_editor();
    const int row = selected_row();
    undo_stack()->push(
        new RowMoveCommand(this, undo_context(), RowMoveCommand::Kind::Insert, row, enabled, std::move(side)));
    focus_row(row);
}

bool RuleTableView::Delete_Row(const QString& question, bool last_enabled, RowSideEffect side) {
    commit_open_editor();
    const int row = selected_row();
    if (!MessageBox::question(window(), question + QString::number(row))) {
        focus_row(row);
        return false;
    }
    delete_row_at(row, last_enabled, std::move(side));
    return true;
}

void RuleTableView::delete_row_at(int row, bool last_enabled, RowSideEffect side) {
    commit_open_editor();
    undo_stack()->push(
        new RowMoveCommand(this, undo_context(), RowMoveCommand::Kind::Delete, row, last_enabled, std::move(side)));
    focus_row(row);
}

void RuleTableView::Copy_Row(CopyFlags& flags, int table) {
    commit_open_editor();
    const int row = selected_row();
    Copy_Table_Row(grid(), row);
    flags.set_copied(table);
    focus_row(row);
}

void RuleTableView::Paste_Row(bool copied) {
    commit_open_editor();
    const int row = selected_row();
    std::vector<RuleGrid::RowCells> before{grid().row_cells(row)};
    const PasteResult result = Paste_Table_Row(
        grid(), row, copied, [this](int message) { return MessageBox::question(window(), ctx_.text(message)); });
    if (result.error_message != 0)
        MessageBox::error(window(), ctx_.text(result.error_message));
    if (result.pasted) {
        model_->grid_rows_changed(row, row);
        push_rows(row, row, std::move(before));
    }
    focus_row(row);
}

void RuleTableView::edit_rows(int first, int last, const std::function<void()>& change) {
    commit_open_editor();
    std::vector<RuleGrid::RowCells> before;
    for (int r = first; r <= last; ++r)
        before.push_back(grid().row_cells(r));
    change();
    model_->grid_rows_changed(first, last);
    push_rows(first, last, std::move(before));
}

// ---- Block clipboard ----

void RuleTableView::copy_block() {
    commit_open_editor();
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    int top = grid().row_count(), bottom = 1, left = grid().last_column(), right = 1;
    for (const QModelIndex& index : selected) {
        top = std::min(top, index.row() + 1);
        bottom = std::max(bottom, index.row() + 1);
        left = std::min(left, std::max(index.column(), 1));
        right = std::max(right, index.column());
    }
    if (selected.isEmpty() || top > bottom || left > right) {
        const QModelIndex current = currentIndex();
        if (!current.isValid() || current.column() == 0)
            return;
        top = bottom = current.row() + 1;
        left = right = current.column();
    }
    CellBlock block;
    for (int r = top; r <= bottom; ++r) {
        std::vector<std::string>& cells = block.emplace_back();
        for (int c = left; c <= right; ++c) {
            if (grid().column_kind(c) == RuleGrid::ColumnKind::CellCheck)
                cells.push_back(grid().checked(r, c) ? "Y" : "N");
            else
                cells.push_back(grid().text(r, c));
        }
    }
    QApplication::clipboard()->setText(QString::fromStdString(write_cell_block(block)));
}

void RuleTableView::paste_block() {
    commit_open_editor();
    const CellBlock block = read_cell_block(QApplication::clipboard()->text().toStdString());
    if (block.empty() || block.front().empty())
        return;
    // From the top left of the selection when the current cell lies in it, as spreadsheets do.
    QModelIndex start = currentIndex();
    const QItemSelection selection = selectionModel()->selection();
    if (selection.size() == 1 && selection.front().contains(start))
        start = selection.front().topLeft();
    if (!start.isValid())
        return;
    const int top = start.row() + 1;
    const int left = std::max(start.column(), 1);
    const int bottom = std::min(grid().row_count(), top + int(block.size()) - 1);
    const int right = std::min(grid().last_column(), left + int(block.front().size()) - 1);

    std::vector<RuleGrid::RowCells> before;
    for (int r = top; r <= bottom; ++r)
        before.push_back(grid().row_cells(r));
    QString refused;
    {
        const Batch batch(*model_);
        for (int i = 0; i < int(block.size()); ++i) {
            for (int j = 0; j < int(block[size_t(i)].size()); ++j) {
                const int r = top + i;
                const int c = left + j;
                std::string value = block[size_t(i)][size_t(j)];
                if (r > grid().row_count() || c > grid().last_column()) {
                    if (refused.isEmpty() && !value.empty())
                        refused = QString::fromStdString(
                            format_text(ctx_.table.text(Msg_Block_Too_Large), {std::to_string(r), std::to_string(c)}));
                    continue;
                }
                const QModelIndex index = model_->index(r - 1, c);
                const std::string& current = grid().column_kind(c) == RuleGrid::ColumnKind::CellCheck
                                                 ? (grid().checked(r, c) ? "Y" : "N")
                                                 : grid().text(r, c);
                bool taken = true;
                if (grid().read_only(r, c)) {
                    taken = value.empty() || value == current;
                } else if (const int hex = hex_digits(r, c); hex >= 0) {
                    const std::optional<std::string> clean = clean_hex_paste(value);
                    taken = clean && (hex == 0 || int(clean->size()) <= hex);
                    if (taken && *clean != current)
                        taken = model_->setData(index, QString::fromStdString(*clean), Qt::EditRole);
                } else if (is_check_kind(grid().column_kind(c))) {
                    const std::string flag = to_upper_ascii(trim(value));
                    taken = flag == "Y" || flag == "N" || flag.empty();
                    if (taken && grid().column_kind(c) == RuleGrid::ColumnKind::CellCheck)
                        taken = model_->setData(index, flag == "Y" ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
                    else if (taken && flag != current)
                        taken = model_->setData(index, QString::fromStdString(flag), Qt::EditRole);
                } else if (value != current) {
                    taken = model_->setData(index, QString::fromStdString(value), Qt::EditRole);
                }
                if (!taken && refused.isEmpty()) {
                    const std::string title = grid().text(0, c);
                    refused = QString::fromStdString(
                        format_text(ctx_.table.text(Msg_Cell_Refused), {std::to_string(r), title, value}));
                }
            }
        }
    }
    model_->grid_rows_changed(top, bottom);
    push_rows(top, bottom, std::move(before));
    selectionModel()->select(QItemSelection(model_->index(top - 1, left), model_->index(bottom - 1, right)),
                             QItemSelectionModel::ClearAndSelect);
    if (!refused.isEmpty())
        MessageBox::warning(window(), refused);
}

void RuleTableView::change_rows(int first, int last, const std::function<void()>& change) {
    commit_open_editor();
    std::vector<RuleGrid::RowCells> before;
    for (int r = first; r <= last; ++r)
        before.push_back(grid().row_cells(r));
    {
        const Batch batch(*model_);
        change();
    }
    model_->grid_rows_changed(first, last);
    push_rows(first, last, std::move(before));
}

// ---- Options ----

void RuleTableView::Auto_Size_Header_Column(int col) {
    resizeColumnToContents(col);
}

void RuleTableView::header_double_clicked(int col) {
    if (behaviours_.header_auto_size && ctx_.app.Double_Click_Auto_Size)
        Auto_Size_Header_Column(col);
}

bool RuleTableView::jump_on() const {
    return behaviours_.enter_jump && ctx_.app.Enable_Jump_Field_Tables;
}

void RuleTableView::jump_from_current() {
    const QModelIndex current = currentIndex();
    const int row = current.isValid() ? current.row() + 1 : 0;
    const int col = current.isValid() ? current.column() : 0;
    const CellMove move = Jump_Next_Cell(true, Key_Enter, row, col, grid().row_count(), grid().column_count());
    if (move.row != row || move.col != col)
        set_current_cell(move.row, move.col);
}

void RuleTableView::when_first_shown(std::function<void()> work) {
    if (isVisible())
        work();
    else
        on_first_show_.push_back(std::move(work));
}

void RuleTableView::set_style_painting(bool on) {
    style_painting_ = on;
    delegate_->set_style_painting(on);
    setGridStyle(on ? Qt::SolidLine : Qt::NoPen);
    if (frozen_) {
        static_cast<RuleTableDelegate*>(frozen_->itemDelegate())->set_style_painting(on);
        frozen_->setGridStyle(gridStyle());
    }
    viewport()->update();
}

void RuleTableView::paintEvent(QPaintEvent* event) {
    // The frozen columns' view covers the left strip of the cells: what would be painted there is never seen.
    QRegion region = event->region();
    if (frozen_ && frozen_->isVisible())
        region -= QRect(0, 0, frozen_width(), viewport()->height());
    if (region.isEmpty())
        return;
    QPaintEvent uncovered(region);
    QTableView::paintEvent(&uncovered);
    if (showGrid() && !style_painting_) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        paint_grid_lines(*this, region, grid_colour(*this, option));
    }
}

void RuleTableView::showEvent(QShowEvent* event) {
    // Taken out first: the work may show or hide widgets itself.
    std::vector<std::function<void()>> work;
    work.swap(on_first_show_);
    for (const auto& w : work)
        w();
    if (std::exchange(geometries_pending_, false))
        updateGeometries();
    QTableView::showEvent(event);
}

// ---- Keys and mouse ----

bool RuleTableView::is_list_cell(const QModelIndex& index) const {
    return index.isValid() && index.column() > 0 && kind_of(index) == RuleGrid::ColumnKind::List &&
           (model_->flags(index) & Qt::ItemIsEditable) && !edited_as_number(model_->column_items(index.column()));
}

bool RuleTableView::number_column(int col) const {
    return std::find(number_columns_.begin(), number_columns_.end(), col) != number_columns_.end();
}

void RuleTableView::open_drop_down(const QModelIndex& index) {
    if (!editing())
        edit(index);
    if (auto* combo = qobject_cast<QComboBox*>(delegate_->open_editor()))
        combo->showPopup();
}

void RuleTableView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    const QKeyCombination keys = event->keyCombination();
    const auto press = [event](QAbstractButton* button) {
        event->accept();
        if (button && button->isEnabled())
            button->click();
    };
    if (keys == insert_row_keys()[0] && buttons_.insert)
        return press(buttons_.insert);
    if (keys == delete_row_keys()[0] && buttons_.remove)
        return press(buttons_.remove);
    if (keys == copy_row_keys()[0] || event->matches(QKeySequence::Copy)) {
        // On the number column the row button; the selected rows still go to the clipboard as cells.
        copy_block();
        if (current.column() == 0 && buttons_.copy)
            press(buttons_.copy);
        event->accept();
        return;
    }
    if (keys == paste_row_keys()[0] || event->matches(QKeySequence::Paste)) {
        if (current.column() == 0 && buttons_.paste)
            return press(buttons_.paste);
        paste_block();
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier) ||
        (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier)) {
        if (is_list_cell(current)) {
            open_drop_down(current);
            event->accept();
            return;
        }
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && jump_on()) {
        // From an open editor the key arrives here before the editor closes; closeEditor moves then.
        if (state() != QAbstractItemView::EditingState)
            jump_from_current();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void RuleTableView::keyboardSearch(const QString&) {
    // Typed characters never move the current cell: they start an edit or are refused.
}

void RuleTableView::mousePressEvent(QMouseEvent* event) {
    press_index_ = indexAt(event->position().toPoint());
    press_on_current_ = press_index_.isValid() && QModelIndex(press_index_) == currentIndex() &&
                        selectionModel()->isSelected(press_index_) && has_focus_within();
    QTableView::mousePressEvent(event);
}

void RuleTableView::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || event->modifiers() != Qt::NoModifier || !index.isValid() ||
        index != QModelIndex(press_index_) || editing() || !(model_->flags(index) & Qt::ItemIsEditable))
        return;
    // A drop-down opens on the first click; a text cell that was already current opens its editor at once.
    if (is_list_cell(index))
        open_drop_down(index);
    else if (press_on_current_)
        edit(index);
}

void RuleTableView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    viewport()->update();
    if (frozen_)
        frozen_->viewport()->update();
}

void RuleTableView::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    viewport()->update();
    if (frozen_)
        frozen_->viewport()->update();
}

void RuleTableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Tab and Shift+Tab in an editor take the text over and move on, as they do without an editor.
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        tab_to_next_cell(this, hint == QAbstractItemDelegate::EditNextItem);
        return;
    }
    // Enter inside an editor ends the edit with SubmitModelCache; with the option on it also moves on.
    const bool enter = hint == QAbstractItemDelegate::SubmitModelCache && jump_on();
    QTableView::closeEditor(editor, enter ? QAbstractItemDelegate::NoHint : hint);
    if (enter)
        jump_from_current();
}

// ---- Frozen columns ----
//
// A second view over the same model and selection lies over the left part of the table and shows the first
// columns unscrolled. It takes neither focus nor editing: its mouse events go to this view, whose indexAt and
// visualRect place those columns where the overlay shows them, so clicks, check boxes and editors (opened over
// the overlay) behave as in any other column.

void RuleTableView::set_frozen_columns(int count) {
    frozen_count_ = std::clamp(count, 0, model_->columnCount());
    if (frozen_count_ == 0) {
        delete std::exchange(frozen_, nullptr);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
        return;
    }
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The overlay is a whole second view: built when the table is first shown.
    if (!frozen_ && !isVisible()) {
        if (!std::exchange(frozen_pending_, true))
            when_first_shown([this] {
                frozen_pending_ = false;
                set_frozen_columns(frozen_count_);
            });
        return;
    }
    if (!frozen_) {
        frozen_ = new FrozenColumnsView(this);
        frozen_->setObjectName("frozen_columns");
        // Sections sized before the model comes, so that its thousand rows are laid out once.
        QHeaderView* rows = frozen_->verticalHeader();
        rows->setSectionResizeMode(QHeaderView::Fixed);
        rows->setMinimumSectionSize(1);
        rows->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        QHeaderView* columns = frozen_->horizontalHeader();
        columns->setSectionResizeMode(QHeaderView::Fixed);
        columns->setHighlightSections(false);
        columns->setDefaultAlignment(horizontalHeader()->defaultAlignment());
        frozen_->setModel(model_);
        frozen_->setSelectionModel(selectionModel());
        auto* frozen_delegate = new RuleTableDelegate(this);
        frozen_delegate->set_style_painting(style_painting_);
        frozen_->setItemDelegate(frozen_delegate);
        frozen_->setGridStyle(gridStyle());
        frozen_->setFocusPolicy(Qt::NoFocus);
        frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        frozen_->setFrameShape(QFrame::NoFrame);
        frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setVerticalScrollMode(verticalScrollMode());
        frozen_->setAlternatingRowColors(alternatingRowColors());
        frozen_->setWordWrap(false);
        frozen_viewport_ = frozen_->viewport();
        frozen_viewport_->installEventFilter(this);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(), &QScrollBar::setValue);
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
            if (frozen_ && col < frozen_count_) {
                frozen_->setColumnWidth(col, size);
                place_frozen();
            }
        });
        frozen_->show();
    }
    for (int c = 0; c < model_->columnCount(); ++c) {
        frozen_->setColumnHidden(c, c >= frozen_count_);
        if (c < frozen_count_)
            frozen_->setColumnWidth(c, columnWidth(c));
    }
    place_frozen();
}

int RuleTableView::frozen_width() const {
    int width = 0;
    for (int c = 0; frozen_ && c < frozen_count_; ++c)
        width += columnWidth(c);
    return width;
}

void RuleTableView::place_frozen() {
    if (!frozen_)
        return;
    frozen_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    frozen_->setGeometry(viewport()->x(), frameWidth(), frozen_width(),
                         viewport()->height() + horizontalHeader()->height());
    frozen_->verticalScrollBar()->setValue(verticalScrollBar()->value());
    frozen_->raise();
}

void RuleTableView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    place_frozen();
}

void RuleTableView::updateGeometries() {
    // Hidden, nothing needs the headers and scroll bars placed; setting up a table (its model, its columns, its
    // widths) would otherwise measure the header texts again and again while the program starts.
    if (!isVisible()) {
        geometries_pending_ = true;
        return;
    }
    QTableView::updateGeometries();
    place_frozen();
}

bool RuleTableView::eventFilter(QObject* object, QEvent* event) {
    if (!frozen_ || object != frozen_viewport_)
        return QTableView::eventFilter(object, event);
    // Both viewports share their origin, so the positions need no mapping.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        setFocus(Qt::MouseFocusReason);
        mousePressEvent(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonRelease:
        mouseReleaseEvent(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonDblClick:
        mouseDoubleClickEvent(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseMove:
        mouseMoveEvent(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::Wheel:
        QCoreApplication::sendEvent(viewport(), event);
        return true;
    default:
        return QTableView::eventFilter(object, event);
    }
}

void RuleTableView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!frozen_ || !index.isValid()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    QScrollBar* sideways = horizontalScrollBar();
    const int before = sideways->value();
    QTableView::scrollTo(index, hint);
    if (index.column() < frozen_count_) {
        sideways->setValue(before); // always in view
        return;
    }
    // A cell under the frozen part moves out from under it.
    const int left = QTableView::visualRect(index).left();
    if (left < frozen_width())
        sideways->setValue(sideways->value() - (frozen_width() - left));
}

QRect RuleTableView::visualRect(const QModelIndex& index) const {
    QRect rect = QTableView::visualRect(index);
    if (frozen_ && index.isValid() && index.column() < frozen_count_)
        rect.moveLeft(horizontalHeader()->sectionPosition(index.column()));
    return rect;
}

QModelIndex RuleTableView::indexAt(const QPoint& pos) const {
    if (frozen_ && pos.x() >= 0 && pos.x() < frozen_width()) {
        const int row = rowAt(pos.y());
        for (int c = 0; c < frozen_count_ && row >= 0; ++c) {
            const int left = horizontalHeader()->sectionPosition(c);
            if (pos.x() >= left && pos.x() < left + columnWidth(c))
                return model_->index(row, c);
        }
        return {};
    }
    return QTableView::indexAt(pos);
}

} // namespace tessera::gui
