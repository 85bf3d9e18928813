/*
 * Adapts a RuleGrid to Qt's table model, mapping model row r to grid row r + 1 so that the grid's
 * row 0 serves as the header. Reads go straight to the grid. A write through setData is filtered
 * by flags, read-only cells and list entries, then bracketed by before_edit and after_edit. It is
 * reported through dataChanged unless changes are held, and always through cell_edited. items_
 * mirrors the grid's list entries as QStrings, so changing them through set_column_items keeps
 * both copies in step.
 */
#include "gui/common/RuleTableModel.h"

#include <QGuiApplication>
#include <QPalette>

namespace tessera::gui {

RuleTableModel::RuleTableModel(RuleGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid), items_(static_cast<size_t>(grid.column_count())) {
    for (int c = 0; c < grid_.column_count(); ++c)
        for (const std::string& item : grid_.column_items(c))
            items_[static_cast<size_t>(c)].push_back(to_qt(item));
}

int RuleTableModel::rowCount(const QModelIndex& parent) const {
    // Items have no children, so only the invisible root has rows or columns.
    return parent.isValid() ? 0 : grid_.row_count();
}

int RuleTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.column_count();
}

bool RuleTableModel::is_check(int col) const {
    const RuleGrid::ColumnKind kind = grid_.column_kind(col);
    return kind == RuleGrid::ColumnKind::DataCheck || kind == RuleGrid::ColumnKind::CellCheck;
}

QVariant RuleTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    // Model row 0 is grid row 1, because grid row 0 holds the column titles.
    const int row = index.row() + 1;
    const int col = index.column();
    const RuleGrid::ColumnKind kind = grid_.column_kind(col);
    switch (role) {
    case Qt::DisplayRole:
        // A data check box shows its state only; the text behind it stays reachable through EditRole.
        if (col > 0 && kind == RuleGrid::ColumnKind::DataCheck)
            return {};
        return to_qt(grid_.text(row, col));
    case Qt::EditRole:
        return to_qt(grid_.text(row, col));
    case Qt::CheckStateRole:
        if (col == 0)
            return {};
        if (kind == RuleGrid::ColumnKind::DataCheck)
            return grid_.text(row, col) == "Y" ? Qt::Checked : Qt::Unchecked;
        if (kind == RuleGrid::ColumnKind::CellCheck)
            return grid_.checked(row, col) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        return int(alignment(col));
    case Qt::BackgroundRole:
        if (QBrush brush = background(row, col); brush.style() != Qt::NoBrush)
            return brush;
        return {};
    default:
        return {};
    }
}

QBrush RuleTableModel::background(int row, int col) const {
    if (col == 0)
        return QGuiApplication::palette().button();
    if (grid_.read_only(row, col))
        return QGuiApplication::palette().window();
    return {};
}

bool RuleTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid) || !(flags(index) & Qt::ItemIsEnabled))
        return false;
    const int row = index.row() + 1;
    const int col = index.column();
    // Column 0 and read-only cells are refused even for a direct setData call, not only through
    // their missing editable flag.
    if (col == 0 || grid_.read_only(row, col))
        return false;
    const RuleGrid::ColumnKind kind = grid_.column_kind(col);
    const bool check = role == Qt::CheckStateRole && is_check(col);
    // Check columns also take EditRole, which writes their text directly.
    if (!check && role != Qt::EditRole)
        return false;
    // A list-only column takes nothing but one of its entries (or clearing).
    if (!check && kind == RuleGrid::ColumnKind::List && !value.toString().isEmpty() &&
        !items_[size_t(col)].contains(value.toString()))
        return false;
    // before_edit runs only once the edit is known to be accepted, while the grid is still
    // unchanged.
    if (before_edit)
        before_edit(row);
    if (check) {
        // A ticked data check writes "Y" and an unticked one "N".
        const bool on = value.value<Qt::CheckState>() == Qt::Checked;
        if (kind == RuleGrid::ColumnKind::DataCheck)
            grid_.set_text(row, col, on ? "Y" : "N");
        else
            grid_.set_checked(row, col, on);
    } else {
        grid_.set_text(row, col, value.toString().toStdString());
    }
    // While changes are held the views are not told; the holder reports the rows later through
    // grid_rows_changed.
    if (!held_)
        emit dataChanged(index, index, {role, Qt::DisplayRole, Qt::EditRole, Qt::CheckStateRole});
    // cell_edited fires even while changes are held, so the per-cell reactions still run for each
    // pasted cell.
    emit cell_edited(row, col);
    if (after_edit)
        after_edit(row);
    return true;
}

QVariant RuleTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= grid_.column_count())
        return {};
    if (role == Qt::DisplayRole)
        return to_qt(grid_.text(0, section));
    // Column 0 has no hint, so column c reads hint c - 1; columns past the end of the hints get no
    // tooltip.
    if (role == Qt::ToolTipRole && section >= 1 && section - 1 < hints_.size())
        return hints_[section - 1];
    return {};
}

Qt::ItemFlags RuleTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    const int col = index.column();
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Column 0 and read-only cells can be selected but neither edited nor ticked.
    if (col == 0 || grid_.read_only(index.row() + 1, col))
        return f;
    // Check columns are ticked, not typed into, so they lack ItemIsEditable.
    if (is_check(col))
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

void RuleTableModel::set_header(const QStringList& titles, const QStringList& hints) {
    // Titles past the last column are ignored, and columns with no title keep their old header
    // text.
    for (int c = 0; c < grid_.column_count() && c < titles.size(); ++c)
        grid_.set_text(0, c, titles[c].toStdString());
    hints_ = hints;
    emit headerDataChanged(Qt::Horizontal, 0, grid_.column_count() - 1);
}

void RuleTableModel::set_column_items(int col, const QStringList& items) {
    std::vector<std::string> core_items;
    core_items.reserve(size_t(items.size()));
    for (const QString& item : items)
        core_items.push_back(item.toStdString());
    grid_.set_column_items(col, std::move(core_items));
    // Both copies are replaced together, so the list check in setData matches the grid.
    items_[size_t(col)] = items;
}

void RuleTableModel::grid_rows_changed(int first, int last) {
    // Example: first 0 and last 10 on a 5-row grid become 1..5, reported as model rows 0..4 across
    // every column.
    first = std::max(first, 1);
    last = std::min(last, grid_.row_count());
    if (held_ || first > last)
        return;
    emit dataChanged(index(first - 1, 0), index(last - 1, grid_.last_column()));
}

} // namespace tessera::gui
