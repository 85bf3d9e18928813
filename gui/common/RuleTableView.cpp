#include "gui/common/RuleTableView.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "gui/common/MessageBox.h"
#include "gui/common/GuiContext.h"

namespace tessera::gui {

namespace {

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

} // namespace

QWidget* RuleTableDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    QWidget* editor = nullptr;
    if (kind_of(index) == RuleGrid::ColumnKind::List) {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        combo->setMaxVisibleItems(20);
        if (auto* model = qobject_cast<const RuleTableModel*>(index.model()))
            combo->addItems(model->column_items(index.column()));
        editor = combo;
    } else {
        editor = QStyledItemDelegate::createEditor(parent, option, index);
    }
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
    QStyledItemDelegate::setModelData(editor, model, index);
}

void RuleTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!is_check_kind(kind_of(index)) || index.column() == 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell as usual (background, selection, focus) without its own indicator, then the box centred.
    QStyleOptionViewItem cell = option;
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

RuleTableView::RuleTableView(RuleGrid& grid, GuiContext& ctx, Behaviours behaviours, QWidget* parent)
    : QTableView(parent), ctx_(ctx), behaviours_(behaviours), model_(new RuleTableModel(grid, this)),
      delegate_(new RuleTableDelegate(this)) {
    setModel(model_);
    setItemDelegate(delegate_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setTabKeyNavigation(true);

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

void RuleTableView::commit_open_editor() {
    QWidget* editor = delegate_->open_editor();
    if (!editor || state() != QAbstractItemView::EditingState)
        return;
    commitData(editor);
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void RuleTableView::Insert_Row(bool enabled) {
    commit_open_editor();
    const int row = selected_row();
    Insert_Table_Row(grid(), row, enabled);
    model_->grid_rows_changed(row, grid().row_count());
}

bool RuleTableView::Delete_Row(const QString& question, bool last_enabled) {
    commit_open_editor();
    const int row = selected_row();
    if (!MessageBox::question(window(), question + QString::number(row)))
        return false;
    Delete_Table_Row(grid(), row, last_enabled);
    model_->grid_rows_changed(row, grid().row_count());
    return true;
}

void RuleTableView::Copy_Row(CopyFlags& flags, int table) {
    commit_open_editor();
    Copy_Table_Row(grid(), selected_row());
    flags.set_copied(table);
}

void RuleTableView::Paste_Row(bool copied) {
    commit_open_editor();
    const int row = selected_row();
    const PasteResult result = Paste_Table_Row(
        grid(), row, copied, [this](int message) { return MessageBox::question(window(), ctx_.text(message)); });
    if (result.error_message != 0)
        MessageBox::error(window(), ctx_.text(result.error_message));
    if (result.pasted)
        model_->grid_rows_changed(row, row);
}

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

void RuleTableView::showEvent(QShowEvent* event) {
    // Taken out first: the work may show or hide widgets itself.
    std::vector<std::function<void()>> work;
    work.swap(on_first_show_);
    for (const auto& w : work)
        w();
    QTableView::showEvent(event);
}

void RuleTableView::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && jump_on()) {
        // From an open editor the key arrives here before the editor closes; closeEditor moves then.
        if (state() != QAbstractItemView::EditingState)
            jump_from_current();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void RuleTableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Enter inside an editor ends the edit with SubmitModelCache; with the option on it also moves on.
    const bool enter = hint == QAbstractItemDelegate::SubmitModelCache && jump_on();
    QTableView::closeEditor(editor, enter ? QAbstractItemDelegate::NoHint : hint);
    if (enter)
        jump_from_current();
}

} // namespace tessera::gui
