/*
 * Draws one or more memories as grids of byte squares, each coloured by the range that owns it,
 * with an optional legend of owner groups below. set_map works out each memory's colours and the
 * legend groups. lay_out stacks the shown memories into blocks with grid rectangles and sets the
 * widget's height. Painting, hit testing and the mouse and key handlers all read those blocks.
 * point_at keeps track of the hovered byte and its tip, and activate emits the owner of a byte's
 * shown range. Tested values from set_tested_bytes are framed and added to tips only in the
 * LoRaWAN memory.
 */
#include "gui/memory/MemoryMapView.h"

#include "core/lang/StringTable.h"
#include "core/memory/MemoryMapTexts.h"
#include "core/memory/MemoryPalette.h"

#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolTip>

#include <algorithm>
#include <cstdio>
#include <map>

namespace tessera::gui {
namespace {

// Layout measures, in pixels.
constexpr int Margin = 8;
constexpr int Offset_Column = 44;
constexpr int Title_Height = 20;
constexpr int Usage_Height = 18;
constexpr int Gap = 14;
constexpr int Legend_Line = 18;
// The legend shows at most Legend_Groups owners in Legend_Columns columns; any further groups are
// counted on one extra line.
constexpr int Legend_Columns = 3;
constexpr int Legend_Groups = 48;

QColor qcolour(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

// S7 ranges are keyed apart from device ranges in the legend, so a PLC and a device with the same
// group number each get their own entry.
bool is_s7(const MemoryOwner& o) {
    return o.table == OwnerTable::S7_Read || o.table == OwnerTable::S7_Write;
}

} // namespace

MemoryMapView::MemoryMapView(const StringTable& strings, QWidget* parent) : QWidget(parent), strings_(strings) {
    setObjectName("Memory_Map_View");
    // Mouse tracking makes mouseMoveEvent fire with no button held, which drives the hover frame
    // and the tips.
    setMouseTracking(true);
    // paintEvent fills its whole update rectangle with the base colour, so Qt need not clear it
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    lay_out();
}

// Colours are worked out for every memory, shown or not, but legend groups come only from memories
// in the shown mask.
void MemoryMapView::set_map(MemoryMap map) {
    map_ = std::move(map);
    groups_.clear();
    std::map<std::pair<bool, int>, bool> seen;
    for (const Memory& m : map_.memories) {
        // colours_ is indexed by memory kind, with one colour per byte.
        std::vector<QColor>& colours = colours_[static_cast<size_t>(m.kind)];
        colours.assign(static_cast<size_t>(m.size), qcolour(Free_Colour));
        for (int b = 0; b < m.size; ++b)
            if (const int shown = m.shown_range(b); shown >= 0) {
                const MemoryRange& r = m.ranges[static_cast<size_t>(shown)];
                colours[static_cast<size_t>(b)] = qcolour(owner_colour(r.owner.group, r.access));
            }
        if (!(shown_ & (1u << static_cast<unsigned>(m.kind))))
            continue;
        for (const MemoryRange& r : m.ranges)
            if (seen.emplace(std::make_pair(is_s7(r.owner), r.owner.group), true).second) {
                const std::string label =
                    is_s7(r.owner) ? format_text(strings_.text(Txt_Legend_PLC), {r.owner.plc_address})
                                   : format_text(strings_.text(Txt_Legend_Device),
                                                 {std::to_string(r.owner.device),
                                                  r.owner.device_name.empty() ? r.owner.dev_eui : r.owner.device_name});
                groups_.push_back({QString::fromStdString(label), r.owner.group});
            }
    }
    lay_out();
    update();
}

// Reruns set_map on the current map, because the legend groups depend on which memories are shown.
void MemoryMapView::set_shown_memories(unsigned mask) {
    shown_ = mask;
    set_map(std::move(map_));
}

// Only the LoRaWAN memory reads these values, and entries past that memory's size are not painted.
void MemoryMapView::set_tested_bytes(std::vector<std::optional<uint8_t>> values) {
    tested_ = std::move(values);
    update();
}

void MemoryMapView::set_legend_visible(bool visible) {
    legend_ = visible;
    lay_out();
    update();
}

// Stacks the shown, non-empty memories from the top. Each block has a title line, a usage line and
// then its grid, whose line count rounds up so a partly filled last line still gets a row.
void MemoryMapView::lay_out() {
    blocks_.clear();
    int y = Margin;
    for (const Memory& m : map_.memories) {
        if (!(shown_ & (1u << static_cast<unsigned>(m.kind))) || m.size == 0)
            continue;
        const int lines = (m.size + Bytes_Per_Line - 1) / Bytes_Per_Line;
        Block b{m.kind, y,
                QRect(Margin + Offset_Column, y + Title_Height + Usage_Height, Bytes_Per_Line * Cell, lines * Cell)};
        blocks_.push_back(b);
        // bottom() is the grid's last pixel row, so adding 1 gives the first row below it, and the
        // gap follows.
        y = b.grid.bottom() + 1 + Gap;
    }
    legend_y_ = y;
    if (legend_) {
        const int shown = std::min<int>(static_cast<int>(groups_.size()), Legend_Groups);
        // Matches paintEvent: three swatch lines plus a 6-pixel gap, the group rows rounded up to
        // whole rows, and one more line when groups are cut off. For example, 7 groups in 3
        // columns take 3 rows.
        y += 3 * Legend_Line + 6 + (shown + Legend_Columns - 1) / Legend_Columns * Legend_Line +
             (static_cast<int>(groups_.size()) > shown ? Legend_Line : 0);
    }
    height_ = y + Margin;
    updateGeometry();
    // The widget takes its hint as its size, so an enclosing scroll area can scroll over the full
    // height.
    resize(sizeHint());
}

QSize MemoryMapView::sizeHint() const {
    return {2 * Margin + Offset_Column + Bytes_Per_Line * Cell, height_};
}

const MemoryMapView::Block* MemoryMapView::block_of(MemoryKind kind) const {
    for (const Block& b : blocks_)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

// Byte 0 is at the top left; bytes run left to right, then wrap onto the next line.
QRect MemoryMapView::cell_rect(const Block& b, int byte) const {
    return {b.grid.left() + (byte % Bytes_Per_Line) * Cell, b.grid.top() + (byte / Bytes_Per_Line) * Cell, Cell, Cell};
}

// Points in the last line beyond the memory's end lie inside the grid rectangle but hit no byte.
std::optional<MemoryMapView::Hit> MemoryMapView::hit(QPoint p) const {
    for (const Block& b : blocks_) {
        if (!b.grid.contains(p))
            continue;
        const int byte = (p.y() - b.grid.top()) / Cell * Bytes_Per_Line + (p.x() - b.grid.left()) / Cell;
        if (byte < map_.memory(b.kind).size)
            return Hit{b.kind, byte};
    }
    return std::nullopt;
}

// Returns an empty QPoint when that memory has no block, meaning it is not shown.
QPoint MemoryMapView::byte_centre(MemoryKind kind, int byte) const {
    const Block* b = block_of(kind);
    return b ? cell_rect(*b, byte).center() : QPoint();
}

QString MemoryMapView::byte_tip(MemoryKind kind, int byte) const {
    std::string text = byte_text(map_.memory(kind), byte, strings_);
    // The tested value is inserted at the end of the tip's first line; a byte tested as 10 shows "
    // = 0A".
    if (kind == MemoryKind::LoRaWAN && byte < static_cast<int>(tested_.size()) && tested_[static_cast<size_t>(byte)]) {
        const std::string first_line = text.substr(0, text.find('\n'));
        char value[8];
        std::snprintf(value, sizeof value, " = %02X", *tested_[static_cast<size_t>(byte)]);
        text.insert(first_line.size(), value);
    }
    return QString::fromStdString(text);
}

void MemoryMapView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(event->rect(), palette().color(QPalette::Base));
    const QColor text = palette().color(QPalette::Text);
    QFont bold = font();
    bold.setBold(true);
    QFont small = font();
    small.setPixelSize(Cell - 2);
    const QColor grid = qcolour(Grid_Colour);
    const QBrush hatch(qcolour(Overlap_Colour), Qt::FDiagPattern);
    for (const Block& b : blocks_) {
        const Memory& m = map_.memory(b.kind);
        p.setPen(text);
        p.setFont(bold);
        p.drawText(QRect(Margin, b.title_y, width() - 2 * Margin, Title_Height), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(memory_title(m, strings_)));
        p.setFont(font());
        p.drawText(QRect(Margin, b.title_y + Title_Height, width() - 2 * Margin, Usage_Height),
                   Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(memory_usage_text(m, strings_)));
        // Titles are always drawn, but the offsets, squares and frames are skipped when the update
        // rectangle misses both the grid and its offset column.
        if (!event->rect().intersects(b.grid.adjusted(-Offset_Column, 0, 0, 0)))
            continue;
        const std::vector<QColor>& colours = colours_[static_cast<size_t>(b.kind)];
        p.setFont(small);
        p.setPen(palette().color(QPalette::PlaceholderText));
        for (int line = 0; line * Bytes_Per_Line < m.size; ++line)
            p.drawText(QRect(Margin, b.grid.top() + line * Cell, Offset_Column - 4, Cell),
                       Qt::AlignRight | Qt::AlignVCenter, QString::number(line * Bytes_Per_Line));
        // Each square leaves its top and left pixel to the grid colour beneath, which draws the lines.
        p.fillRect(QRect(b.grid.topLeft(), QSize(Bytes_Per_Line * Cell + 1, (m.size / Bytes_Per_Line) * Cell + 1)),
                   grid);
        // A partly filled last line gets grid backing only as wide as its bytes, so no grid lines
        // show past the memory's end.
        if (const int tail = m.size % Bytes_Per_Line)
            p.fillRect(QRect(b.grid.left(), b.grid.top() + (m.size / Bytes_Per_Line) * Cell, tail * Cell + 1, Cell + 1),
                       grid);
        for (int byte = 0; byte < m.size; ++byte) {
            // The one-pixel inset at the top and left lets the grid backing show through as lines.
            const QRect r = cell_rect(b, byte).adjusted(1, 1, 0, 0);
            p.fillRect(r, colours[static_cast<size_t>(byte)]);
        }
        // Overlaps: hatched in the warning colour and framed run by run, so they stand out from every hue.
        p.setBrush(hatch);
        p.setPen(QPen(qcolour(Overlap_Colour), 2));
        for (const MemoryOverlap& o : m.overlaps)
            for (int byte = o.start; byte < o.start + o.length;) {
                const int line_end = (byte / Bytes_Per_Line + 1) * Bytes_Per_Line;
                const int end = std::min(o.start + o.length, line_end);
                p.drawRect(cell_rect(b, byte).united(cell_rect(b, end - 1)).adjusted(1, 1, -1, -1));
                byte = end;
            }
        p.setBrush(Qt::NoBrush);
        // The diagnostic byte gets its own frame, drawn over any overlap frame.
        if (m.diagnostic_position >= 0) {
            p.setPen(QPen(qcolour(Diagnostic_Colour), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(cell_rect(b, m.diagnostic_position).adjusted(1, 1, -1, -1));
        }
        if (b.kind == MemoryKind::LoRaWAN) {
            // Tested bytes get a dotted frame drawn inside the other frames, so both can be seen.
            p.setPen(QPen(text, 2, Qt::DotLine));
            for (size_t byte = 0; byte < tested_.size() && byte < static_cast<size_t>(m.size); ++byte)
                if (tested_[byte])
                    p.drawRect(cell_rect(b, static_cast<int>(byte)).adjusted(2, 2, -2, -2));
        }
        // The hover frame is drawn last, at the full cell size, so it sits above every other
        // frame.
        if (hovered_memory_ == static_cast<int>(b.kind) && hovered_byte_ >= 0) {
            p.setPen(QPen(palette().color(QPalette::Highlight), 2));
            p.drawRect(cell_rect(b, hovered_byte_));
        }
    }
    if (!legend_)
        return;
    p.setFont(font());
    int y = legend_y_;
    const int column = (width() - 2 * Margin) / 2;
    // Fills white first, so a hatched or empty brush still shows on a white square.
    const auto swatch = [&](int x, int top, const QBrush& fill, const QColor& under, int legend_text) {
        const QRect r(x, top, 12, 12);
        p.fillRect(r, under);
        p.fillRect(r, fill);
        p.setPen(grid.darker(130));
        p.drawRect(r);
        p.setPen(text);
        p.drawText(QRect(x + 18, top - 2, column - 20, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(strings_.text(legend_text)));
    };
    // Group 1's colours stand for write and read access in general.
    swatch(Margin, y, qcolour(owner_colour(1, MemoryAccess::Write)), Qt::white, Txt_Legend_Write);
    swatch(Margin + column, y, qcolour(owner_colour(1, MemoryAccess::Read)), Qt::white, Txt_Legend_Read);
    y += Legend_Line;
    swatch(Margin, y, hatch, Qt::white, Txt_Legend_Overlap);
    swatch(Margin + column, y, qcolour(Free_Colour), Qt::white, Txt_Legend_Free);
    y += Legend_Line;
    swatch(Margin, y, Qt::NoBrush, Qt::white, 1406);
    p.setPen(QPen(qcolour(Diagnostic_Colour), 2));
    p.drawRect(QRect(Margin, y, 12, 12).adjusted(1, 1, -1, -1));
    y += Legend_Line + 6;
    const int group_column = (width() - 2 * Margin) / Legend_Columns;
    const int shown = std::min<int>(static_cast<int>(groups_.size()), Legend_Groups);
    for (int i = 0; i < shown; ++i) {
        const int x = Margin + (i % Legend_Columns) * group_column;
        const int top = y + (i / Legend_Columns) * Legend_Line;
        // Each group's swatch is split into halves: the write colour on the left and the read
        // colour on the right.
        p.fillRect(QRect(x, top, 6, 12),
                   qcolour(owner_colour(groups_[static_cast<size_t>(i)].group, MemoryAccess::Write)));
        p.fillRect(QRect(x + 6, top, 6, 12),
                   qcolour(owner_colour(groups_[static_cast<size_t>(i)].group, MemoryAccess::Read)));
        p.setPen(text);
        p.drawText(
            QRect(x + 18, top - 2, group_column - 20, 16), Qt::AlignLeft | Qt::AlignVCenter,
            p.fontMetrics().elidedText(groups_[static_cast<size_t>(i)].label, Qt::ElideRight, group_column - 22));
    }
    // Counts the groups left out, on the line just below the last row of groups.
    if (static_cast<int>(groups_.size()) > shown) {
        const int top = y + (shown + Legend_Columns - 1) / Legend_Columns * Legend_Line;
        p.drawText(QRect(Margin, top - 2, width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromStdString(format_text(strings_.text(Txt_Legend_More),
                                                      {std::to_string(groups_.size() - static_cast<size_t>(shown))})));
    }
}

// Returns whether the hovered byte changed. On a change it repaints, sets the tooltip and emits
// byte_hovered with the tip, which is empty when nothing is hit.
bool MemoryMapView::point_at(std::optional<Hit> h) {
    const int memory = h ? static_cast<int>(h->kind) : -1;
    const int byte = h ? h->byte : -1;
    if (memory == hovered_memory_ && byte == hovered_byte_)
        return false;
    hovered_memory_ = memory;
    hovered_byte_ = byte;
    update();
    const QString tip = h ? byte_tip(h->kind, h->byte) : QString();
    setToolTip(tip);
    emit byte_hovered(tip);
    return true;
}

// A byte with no shown range emits nothing.
void MemoryMapView::activate(Hit h) {
    const Memory& m = map_.memory(h.kind);
    if (const int shown = m.shown_range(h.byte); shown >= 0)
        emit owner_activated(m.ranges[static_cast<size_t>(shown)].owner);
}

void MemoryMapView::mouseMoveEvent(QMouseEvent* event) {
    const std::optional<Hit> h = hit(event->position().toPoint());
    // The tip is moved only when the byte changes, not on every move within the same square.
    if (!point_at(h))
        return;
    if (h)
        QToolTip::showText(event->globalPosition().toPoint(), toolTip(), this);
    else
        QToolTip::hideText();
}

void MemoryMapView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Reached by the keyboard with no byte pointed at: the first byte, so that the frame shows where the keys start.
    if (event->reason() != Qt::MouseFocusReason && hovered_byte_ < 0 && !blocks_.empty())
        point_at(Hit{blocks_.front().kind, 0});
}

// Without a mouse the arrows walk the bytes as pointing does (Page Up and Page Down go from memory to memory),
// and Enter or Space opens the rule as a click does.
void MemoryMapView::keyPressEvent(QKeyEvent* event) {
    if (blocks_.empty())
        return QWidget::keyPressEvent(event);
    size_t block = 0;
    // The search stops at the last block, so when no memory is hovered the last block is used and
    // pointing below is false.
    while (block + 1 < blocks_.size() && static_cast<int>(blocks_[block].kind) != hovered_memory_)
        ++block;
    const bool pointing = hovered_byte_ >= 0 && static_cast<int>(blocks_[block].kind) == hovered_memory_;
    // When nothing is pointed at, the arrow keys land on byte 0 of that block instead of moving.
    int byte = pointing ? hovered_byte_ : 0;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (pointing)
            activate({blocks_[block].kind, byte});
        return;
    case Qt::Key_Left:
        byte -= pointing ? 1 : 0;
        break;
    case Qt::Key_Right:
        byte += pointing ? 1 : 0;
        break;
    case Qt::Key_Up:
        // Up does nothing on the top line rather than going negative; Down past the end is clamped
        // further down.
        byte -= pointing && byte >= Bytes_Per_Line ? Bytes_Per_Line : 0;
        break;
    case Qt::Key_Down:
        byte += pointing ? Bytes_Per_Line : 0;
        break;
    case Qt::Key_Home:
        byte = 0;
        break;
    case Qt::Key_End:
        // End goes to the last byte of the current block's memory.
        byte = map_.memory(blocks_[block].kind).size - 1;
        break;
    case Qt::Key_PageUp:
        block -= block > 0 ? 1 : 0;
        byte = 0;
        break;
    case Qt::Key_PageDown:
        block += block + 1 < blocks_.size() ? 1 : 0;
        byte = 0;
        break;
    default:
        return QWidget::keyPressEvent(event);
    }
    const Block& b = blocks_[block];
    // Clamps moves past either end; for example, Down on the last line lands on the last byte.
    byte = std::clamp(byte, 0, map_.memory(b.kind).size - 1);
    point_at(Hit{b.kind, byte});
    // Scrolls the nearest enclosing scroll area so the new byte stays in view with a margin of two
    // cells.
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            const QRect r = cell_rect(b, byte);
            area->ensureVisible(r.center().x(), r.center().y(), 2 * Cell, 2 * Cell);
            break;
        }
}

// Clears the hover frame and emits an empty tip so listeners drop the last byte's text.
void MemoryMapView::leaveEvent(QEvent*) {
    hovered_memory_ = hovered_byte_ = -1;
    update();
    emit byte_hovered(QString());
}

// Only the left button opens a byte's rule.
void MemoryMapView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (const std::optional<Hit> h = hit(event->position().toPoint()))
        activate(*h);
}

// Returning true keeps QWidget from showing one tooltip for the whole widget.
bool MemoryMapView::event(QEvent* event) {
    // The tip follows the byte under the mouse, not the widget as a whole.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const std::optional<Hit> h = hit(help->pos()))
            QToolTip::showText(help->globalPos(), byte_tip(h->kind, h->byte), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

} // namespace tessera::gui
