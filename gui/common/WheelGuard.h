#pragma once

#include <QObject>

namespace tessera::gui {

// Application-wide: a drop-down or number field changes by the mouse wheel only while it has the focus;
// otherwise the wheel goes on to the area around it, which scrolls. Such fields also no longer take the focus
// from the wheel, so scrolling past one never arms it.
class WheelGuard : public QObject {
    Q_OBJECT
public:
    explicit WheelGuard(QObject* parent = nullptr) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace tessera::gui
