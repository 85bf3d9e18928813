#pragma once

#include "core/memory/MemoryMap.h"

#include <QColor>
#include <QRect>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tessera {
class StringTable;
}

namespace tessera::gui {

// Paints the memories of one MemoryMap as grids of byte squares from the model, and answers hovering and
// clicks from it: one widget for every byte, sized to the whole picture (put it in a scroll area).
class MemoryMapView : public QWidget {
    Q_OBJECT
public:
    static constexpr int Bytes_Per_Line = 64;
    static constexpr int Cell = 12;

    MemoryMapView(const StringTable& strings, QWidget* parent = nullptr);

    void set_map(MemoryMap map);
    const MemoryMap& map() const { return map_; }
    // Bit k shows memory k (MemoryKind).
    void set_shown_memories(unsigned mask);
    // Values the payload tester put into the LoRaWAN memory: those bytes are framed and their values named.
    void set_tested_bytes(std::vector<std::optional<uint8_t>> values);
    void set_legend_visible(bool visible);

    // The memory and byte under a point of the widget, if any.
    struct Hit {
        MemoryKind kind;
        int byte;
    };
    std::optional<Hit> hit(QPoint point) const;
    // The centre of a byte's square, for tests and keyboard users.
    QPoint byte_centre(MemoryKind kind, int byte) const;
    // What hovering a byte says.
    QString byte_tip(MemoryKind kind, int byte) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void byte_hovered(const QString& text);
    // A click on a byte that a rule takes (or Enter on it): the rule whose colour the byte shows.
    void owner_activated(const tessera::MemoryOwner& owner);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Block {
        MemoryKind kind;
        int title_y;
        QRect grid;
    };
    struct Group {
        QString label;
        int group;
    };
    void lay_out();
    // Makes that byte (or none) the one pointed at, as the mouse or the keys point; false when it already was.
    bool point_at(std::optional<Hit> hit);
    void activate(Hit hit);
    QRect cell_rect(const Block& b, int byte) const;
    const Block* block_of(MemoryKind kind) const;

    const StringTable& strings_;
    MemoryMap map_;
    unsigned shown_ = 0b111;
    bool legend_ = true;
    std::vector<std::optional<uint8_t>> tested_;
    std::vector<Block> blocks_;
    std::array<std::vector<QColor>, Memory_Count> colours_;
    std::vector<Group> groups_;
    int legend_y_ = 0;
    int height_ = 0;
    int hovered_memory_ = -1;
    int hovered_byte_ = -1;
};

} // namespace tessera::gui
