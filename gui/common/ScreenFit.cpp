#include "gui/common/ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace tessera::gui {
namespace {

QScreen* screen_of(const QWidget* window) {
    if (const QWidget* parent = window->parentWidget())
        if (QScreen* s = parent->window()->screen())
            return s;
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

} // namespace

QMargins window_frame(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    if (frame != client)
        return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                frame.bottom() - client.bottom()};
    // Not known before the window system has framed the window once.
    return window->testAttribute(Qt::WA_WState_Created) && window->isVisible() ? QMargins() : QMargins(4, 32, 4, 4);
}

QRect fitted_geometry(const QRect& available, QSize size, QSize minimum, const QMargins& frame, QPoint centre) {
    const QSize room(std::max(1, available.width() - frame.left() - frame.right()),
                     std::max(1, available.height() - frame.top() - frame.bottom()));
    size = size.expandedTo(minimum).boundedTo(room);
    QRect outer(QPoint(), size.grownBy(frame));
    outer.moveCenter(centre);
    // Inside the area: the right and bottom edges first, so that the title bar stays reachable.
    outer.moveRight(std::min(outer.right(), available.right()));
    outer.moveBottom(std::min(outer.bottom(), available.bottom()));
    outer.moveLeft(std::max(outer.left(), available.left()));
    outer.moveTop(std::max(outer.top(), available.top()));
    return outer.marginsRemoved(frame);
}

void fit_to_screen(QWidget* window, QSize wanted) {
    const QScreen* screen = screen_of(window);
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QMargins frame = window_frame(window);
    if (!wanted.isValid())
        wanted = window->size();
    // A fixed layout decides the size itself; it is only moved.
    const QWidget* parent = window->parentWidget();
    const QPoint centre = parent && parent->isVisible() && available.contains(parent->window()->geometry().center())
                              ? parent->window()->geometry().center()
                              : available.center();
    const QSize room = available.size().shrunkBy(frame);
    // A minimum that the screen cannot hold gives way; the window's tables and panels scroll instead.
    if (window->minimumWidth() > room.width() || window->minimumHeight() > room.height())
        window->setMinimumSize(window->minimumSize().boundedTo(room));
    const QRect place = fitted_geometry(available, wanted, window->minimumSize(), frame, centre);
    if (place.size() != window->size())
        window->resize(place.size());
    // A window's position is that of its frame.
    window->move(place.topLeft() - QPoint(frame.left(), frame.top()));
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        const Qt::WindowType type = w->windowType();
        if (w->isWindow() && !event->spontaneous() && (type == Qt::Window || type == Qt::Dialog))
            fit_to_screen(w);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tessera::gui
