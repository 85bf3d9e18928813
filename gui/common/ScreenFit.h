#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

namespace tessera::gui {

// The frame the window system adds around a window, as far as it is known; before a window was first shown,
// an allowance for a title bar and borders.
QMargins window_frame(const QWidget* window);

// Where `window` goes on a screen whose free area is `available`: at most that big with its frame, at least its
// minimum size where the screen allows it, and wholly inside the area, centred over `centre`.
QRect fitted_geometry(const QRect& available, QSize size, QSize minimum, const QMargins& frame, QPoint centre);

// Makes `window` fit the screen it opens on (its parent's): never larger than the screen's available area, and
// never partly beyond it. `wanted` is the size it takes when there is room (empty: its present size).
void fit_to_screen(QWidget* window, QSize wanted = {});

// Applies fit_to_screen to every window the program opens, as it opens; installed on the application.
class ScreenFit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace tessera::gui
