#pragma once

#include <QAbstractTableModel>
#include <QBrush>
#include <QStringList>

#include <functional>
#include <vector>

#include "core/common/RuleGrid.h"

namespace tessera::gui {

// A Qt model over a core RuleGrid, which keeps owning the data. Model row r is grid row r + 1; the grid's
// header row becomes the horizontal header and the numbering column stays column 0 (shown, never edited).
// Data check cells (rule table) are check boxes whose state is the cell text: "Y" checked, anything else
// unchecked, and ticking writes "Y" or "N". Cell check boxes (check table) keep their state apart from the
// text; read-only cells refuse editing. The grid must outlive every view on the model: a window holding its
// grids as members deletes its table views first.
class RuleTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RuleTableModel(RuleGrid& grid, QObject* parent = nullptr);

    RuleGrid& grid() { return grid_; }
    const RuleGrid& grid() const { return grid_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Column titles (entry c for column c) into the grid's header row; hints: entry i is the hint of column
    // i + 1. Both replace what was there, so calling this again never duplicates anything.
    void set_header(const QStringList& titles, const QStringList& hints);
    const QStringList& header_hints() const { return hints_; }

    // Drop-down entries of a List column, kept in the grid and as Qt texts for the editor.
    void set_column_items(int col, const QStringList& items);
    const QStringList& column_items(int col) const { return items_[static_cast<size_t>(col)]; }

    // The grid was changed behind the model: grid rows first..last (1-based, inclusive) in every column.
    void grid_rows_changed(int first, int last);
    void grid_changed() { grid_rows_changed(1, grid_.row_count()); }

    // While held, edits change the grid without telling the views cell by cell; whoever holds them reports the
    // changed rows with grid_rows_changed once released. A block of thousands of cells is then one repaint.
    void hold_changes(bool held) { held_ = held; }
    bool changes_held() const { return held_; }

    // Told around every edit that setData makes, with its grid row, so that a view can record it for undo.
    // The window's reactions to dataChanged run in between.
    std::function<void(int row)> before_edit;
    std::function<void(int row)> after_edit;

    static QString to_qt(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

    // How grid cell (row, col) is drawn apart from its text: the numbering column centred on the button colour,
    // as it acts like a header; read-only cells shaded with the window colour; Qt::NoBrush for the rest.
    static Qt::Alignment alignment(int col) { return col == 0 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter; }
    QBrush background(int row, int col) const;

signals:
    // Each cell setData changed (grid row and column), held or not: the window's reactions to one cell's
    // edit, which a pasted block must trigger row by row as typing does.
    void cell_edited(int row, int col);

private:
    bool is_check(int col) const;

    bool held_ = false;

    RuleGrid& grid_;
    QStringList hints_;
    std::vector<QStringList> items_;
};

} // namespace tessera::gui
