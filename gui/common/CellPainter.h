#pragma once

#include <QBrush>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QStaticText>
#include <QStyleOptionViewItem>

#include <array>

class QPainter;
class QRegion;
class QStyle;
class QTableView;

namespace tessera::gui {

// What one cell of a rule table shows.
struct CellLook {
    QString text;             // empty for a check cell
    Qt::Alignment alignment;
    QBrush background;        // Qt::NoBrush: the row's own
    bool check = false;       // a check box centred in the cell instead of the text
    bool checked = false;
    bool check_enabled = true;
};

// Paints a table cell to the same picture as the style's item drawing (background, selection, one line of
// text, centred check box) with a fraction of its work: each distinct text is shaped once and kept with its
// width for the fit test, the margins and font metrics are kept between cells, and each check box state is
// drawn once into a pixmap. A cell that
// needs more (the focus frame, an open editor, text that must be elided or has line breaks, right-to-left,
// wrapping, a patterned brush) is declined and left to the style.
class CellPainter {
public:
    // False when nothing was painted and the cell needs the style. `pale`: the selection in the tint of a table
    // without the focus.
    bool paint(QPainter* painter, const QStyleOptionViewItem& option, const CellLook& cell, bool pale);

private:
    void refresh(const QStyle* style, const QWidget* widget, const QFont& font);
    const QStaticText& shaped(const QString& text);
    const QPixmap& check_pixmap(const QStyle* style, const QWidget* widget, bool checked, bool enabled, qreal ratio);

    const QStyle* style_ = nullptr;
    QFont font_;
    int text_margin_ = 0;
    int text_height_ = 0;
    QSize check_size_;
    // Texts laid out in the current font; tables repeat most of their texts from row to row.
    QHash<QString, QStaticText> texts_;
    // Check boxes by state (checked + 2 * enabled), for one palette and pixel ratio.
    std::array<QPixmap, 4> boxes_;
    qint64 boxes_palette_ = 0;
    qreal boxes_ratio_ = 0;
};

// The pale tint that marks the selection of a table without the focus: 30 % highlight over 70 % base.
QColor pale_highlight(const QPalette& palette);

// The grid lines of `view` inside `region` (viewport coordinates), where the table itself puts them, as filled
// rectangles: the table's own lines go through the general line stroker pixel by pixel.
void paint_grid_lines(QTableView& view, const QRegion& region, const QColor& colour);

} // namespace tessera::gui
