/*
 * Draws table cells on a fast path beside the style's item drawing, and draws grid lines only
 * inside the dirty region. CellPainter::paint returns false for any case it does not reproduce:
 * focus, editing, right-to-left, wrapped, multi-line, too-wide, unusual alignment or patterned
 * background. For the other cases it caches, per style and font, the margin, the line height and
 * the check size. It also caches plain-text layouts in a bounded hash, and four check-box pixmaps
 * per palette and pixel ratio. paint_grid_lines draws one-pixel lines on the last pixel row of
 * each visible row and the edge column of each visible column.
 */
#include "gui/common/CellPainter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace tessera::gui {

namespace {

// The colour group the style paints with: from the item's state for the text, from the widget for the panel.
QPalette::ColorGroup group_of(bool enabled, QStyle::State state) {
    // Disabled takes precedence over the active state.
    if (!enabled)
        return QPalette::Disabled;
    return (state & QStyle::State_Active) ? QPalette::Normal : QPalette::Inactive;
}

// The item drawing turns line feeds into line breaks; such a text is laid out on several lines.
bool breaks_lines(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
}

} // namespace

// Each channel is 30% highlight and 70% base, with integer division. For example, highlight
// (0,120,215) over a white base gives (178,214,243). The alpha is not mixed in.
QColor pale_highlight(const QPalette& palette) {
    const QColor strong = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    const auto mix = [](int a, int b) { return (a * 30 + b * 70) / 100; };
    return QColor(mix(strong.red(), base.red()), mix(strong.green(), base.green()), mix(strong.blue(), base.blue()));
}

void CellPainter::refresh(const QStyle* style, const QWidget* widget, const QFont& font) {
    // The caches survive while style and font stay the same. A change of either drops the check
    // pixmaps and the text layouts, since both depend on them. The widget passed in is not
    // compared.
    if (style == style_ && font == font_)
        return;
    style_ = style;
    font_ = font;
    const QFontMetricsF metrics(font);
    // The text inset is the style's focus-frame horizontal margin plus one pixel.
    text_margin_ = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // A line's height as the text layout rounds it.
    text_height_ = int(std::ceil(metrics.ascent() + metrics.descent()));
    check_size_ = QSize(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget),
                        style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget));
    boxes_ = {};
    texts_.clear();
}

const QStaticText& CellPainter::shaped(const QString& text) {
    // Bounded: a table shows a few hundred cells at a time.
    constexpr qsizetype Most_Texts = 2048;
    // When 2048 layouts are cached, the whole hash is cleared rather than one entry evicted.
    // Layouts are prepared with font_ and no transform, so they hold only while the font is
    // unchanged, which is why refresh clears them.
    if (const auto found = texts_.constFind(text); found != texts_.cend())
        return *found;
    if (texts_.size() >= Most_Texts)
        texts_.clear();
    QStaticText laid_out(text);
    laid_out.setTextFormat(Qt::PlainText);
    laid_out.prepare(QTransform(), font_);
    // The returned reference points into the hash. Do not keep it across another shaped() or
    // refresh() call, since either may grow or clear the hash.
    return *texts_.insert(text, laid_out);
}

const QPixmap& CellPainter::check_pixmap(const QStyle* style, const QWidget* widget, bool checked, bool enabled,
                                         qreal ratio) {
    // The pixmaps are redrawn when the application palette's cache key or the device pixel ratio
    // changes; a change of style is handled by refresh.
    const qint64 palette = QGuiApplication::palette().cacheKey();
    if (palette != boxes_palette_ || ratio != boxes_ratio_) {
        boxes_ = {};
        boxes_palette_ = palette;
        boxes_ratio_ = ratio;
    }
    // Slot index is checked + 2 × enabled: 0 is disabled and unchecked, 1 is disabled and checked,
    // 2 is enabled and unchecked, 3 is enabled and checked.
    QPixmap& box = boxes_[size_t(checked) + 2 * size_t(enabled)];
    if (box.isNull()) {
        // The pixmap is sized in device pixels and carries the ratio, so it draws at the logical
        // check size; for example, 13×13 at ratio 2 is 26×26 device pixels.
        box = QPixmap(check_size_ * ratio);
        box.setDevicePixelRatio(ratio);
        box.fill(Qt::transparent);
        QStyleOptionButton option;
        option.rect = QRect(QPoint(0, 0), check_size_);
        option.state = (enabled ? QStyle::State_Enabled : QStyle::State_None) |
                       (checked ? QStyle::State_On : QStyle::State_Off);
        QPainter painter(&box);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, widget);
    }
    return box;
}

bool CellPainter::paint(QPainter* painter, const QStyleOptionViewItem& option, const CellLook& cell, bool pale) {
    constexpr Qt::Alignment known = Qt::AlignLeft | Qt::AlignHCenter | Qt::AlignVCenter;
    // Only vertically centred cells that are left-aligned or horizontally centred are taken. For
    // example, AlignRight|AlignVCenter returns false, as does any brush other than none or solid.
    if ((option.state & (QStyle::State_HasFocus | QStyle::State_Editing)) || option.direction != Qt::LeftToRight ||
        !option.showDecorationSelected || (option.features & QStyleOptionViewItem::WrapText) ||
        (cell.alignment & ~known) || !(cell.alignment & Qt::AlignVCenter) ||
        (cell.background.style() != Qt::NoBrush && cell.background.style() != Qt::SolidPattern))
        return false;
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    refresh(style, widget, option.font);

    const QRect text_rect = option.rect.adjusted(text_margin_, 0, -text_margin_, 0);
    const QStaticText* text = nullptr;
    if (!cell.check && !cell.text.isEmpty()) {
        // Trailing blanks count for centring but not for the fit: leave such texts to the style.
        if (((cell.alignment & Qt::AlignHCenter) && cell.text.back().isSpace()) || breaks_lines(cell.text))
            return false;
        text = &shaped(cell.text);
        if (text->size().width() > text_rect.width())
            return false; // the style elides it
    }

    const bool selected = option.state & QStyle::State_Selected;
    // The panel's enabled state comes from the widget when there is one, else from the option's
    // state.
    const QPalette::ColorGroup panel_group = group_of(widget ? widget->isEnabled() : bool(option.state & QStyle::State_Enabled),
                                                      option.state);
    // The pale highlight is used only when the panel group is not disabled. With pale, the text
    // below also keeps the normal Text colour instead of HighlightedText.
    if (selected)
        painter->fillRect(option.rect, pale && panel_group != QPalette::Disabled
                                           ? pale_highlight(option.palette)
                                           : option.palette.color(panel_group, QPalette::Highlight));
    else if (cell.background.style() == Qt::SolidPattern)
        painter->fillRect(option.rect, cell.background.color());

    // A check cell draws only the cached indicator, centred in the cell, and no text.
    if (cell.check) {
        QRect box(QPoint(0, 0), check_size_);
        box.moveCenter(option.rect.center());
        painter->drawPixmap(box.topLeft(),
                            check_pixmap(style, widget, cell.checked, cell.check_enabled,
                                         painter->device()->devicePixelRatio()));
        return true;
    }
    // An empty text leaves just the background.
    if (!text)
        return true;

    const QPalette::ColorGroup text_group = group_of(option.state & QStyle::State_Enabled, option.state);
    QPalette::ColorRole role = selected ? QPalette::HighlightedText : QPalette::Text;
    if (pale && text_group != QPalette::Disabled)
        role = QPalette::Text;
    painter->setPen(option.palette.color(text_group, role));
    if (painter->font() != font_)
        painter->setFont(font_);
    // Placed as the text layout places one line: vertically by whole pixels, centred horizontally in 1/64 px.
    const int top = text_rect.y() + text_rect.height() / 2 - text_height_ / 2;
    qreal x = text_rect.x();
    if (cell.alignment & Qt::AlignHCenter)
        x += qreal((text_rect.width() * 64 - qRound(text->size().width() * 64)) / 2) / 64;
    painter->drawStaticText(QPointF(x, top), *text);
    return true;
}

void paint_grid_lines(QTableView& view, const QRegion& region, const QColor& colour) {
    const QHeaderView* rows = view.verticalHeader();
    const QHeaderView* columns = view.horizontalHeader();
    // An empty table, with no rows or no columns, draws no lines.
    if (rows->count() == 0 || columns->count() == 0)
        return;
    const bool rtl = view.isRightToLeft();
    // These are the last content pixels in viewport coordinates. Each dirty rect is clipped to
    // them, so no lines run into the empty area past the last row or column. In right-to-left
    // layout the content ends at width − table_right.
    const int table_right = columns->length() - columns->offset() - (rtl ? 0 : 1);
    const int table_bottom = rows->length() - rows->offset() - 1;
    const int width = view.viewport()->width();
    QPainter painter(view.viewport());
    for (QRect dirty : region) {
        dirty.setBottom(std::min(dirty.bottom(), table_bottom));
        if (rtl)
            dirty.setLeft(std::max(dirty.left(), width - table_right));
        else
            dirty.setRight(std::min(dirty.right(), table_right));
        if (!dirty.isValid())
            continue;
        // visualIndexAt gives −1 outside the sections. A bottom past the last row falls back to
        // the last row, while an unknown top skips the rect.
        int top = rows->visualIndexAt(dirty.top());
        int bottom = rows->visualIndexAt(dirty.bottom());
        if (bottom == -1)
            bottom = rows->count() - 1;
        if (top == -1 || top > bottom)
            continue;
        int left = columns->visualIndexAt(dirty.left());
        int right = columns->visualIndexAt(dirty.right());
        // In right-to-left layout the left pixel lies in the higher visual index, so the two ends
        // are swapped before the −1 fallbacks.
        if (rtl)
            std::swap(left, right);
        if (left == -1)
            left = 0;
        if (right == -1)
            right = columns->count() - 1;
        const auto fill = [&](const QRect& line) {
            const QRect shown = line & dirty;
            if (!shown.isEmpty())
                painter.fillRect(shown, colour);
        };
        // Each line on the last pixel row or column of its cell, which the cell leaves free.
        for (int v = top; v <= bottom; ++v) {
            // Hidden rows are skipped. Each line is clipped to the dirty rect by fill.
            const int row = rows->logicalIndex(v);
            if (!rows->isSectionHidden(row))
                fill(QRect(dirty.left(), view.rowViewportPosition(row) + view.rowHeight(row) - 1, dirty.width(), 1));
        }
        for (int v = left; v <= right; ++v) {
            const int col = columns->logicalIndex(v);
            if (columns->isSectionHidden(col))
                continue;
            // Left-to-right puts the line on the cell's rightmost pixel column. Right-to-left puts
            // it on the cell's leftmost column, the last one in reading order.
            const int x = view.columnViewportPosition(col) + (rtl ? 0 : view.columnWidth(col) - 1);
            fill(QRect(x, dirty.top(), 1, dirty.height()));
        }
    }
}

} // namespace tessera::gui
