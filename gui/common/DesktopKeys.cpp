/*
 * Adds two program-wide keyboard rules through an application event filter, plus a helper that
 * sends a keyboard-style context-menu request. The filter acts only on key presses delivered to
 * the focused widget. Enter on a push or tool button clicks it and is consumed, and Shift+F10 goes
 * to request_context_menu. Every other event passes on unchanged.
 */
#include "gui/common/DesktopKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace tessera::gui {

bool request_context_menu(QWidget* target) {
    if (!target)
        return false;
    QWidget* receiver = target;
    QPoint pos = target->rect().center();
    // An item view gets the event on its viewport, at the current cell's centre, or at the
    // viewport's centre when there is no current cell or the cell is scrolled out of view. Other
    // widgets use their text cursor rectangle when they report one, and otherwise their own
    // centre.
    if (auto* view = qobject_cast<QAbstractItemView*>(target)) {
        // As a right click on the current cell: item views take context menus through their viewport.
        receiver = view->viewport();
        const QRect cell = view->visualRect(view->currentIndex());
        pos = cell.isValid() && receiver->rect().intersects(cell) ? cell.center() : receiver->rect().center();
    } else if (const QRect cursor = target->inputMethodQuery(Qt::ImCursorRectangle).toRect(); cursor.isValid()) {
        pos = cursor.center();
    }
    QContextMenuEvent event(QContextMenuEvent::Keyboard, pos, receiver->mapToGlobal(pos), Qt::NoModifier);
    return QApplication::sendEvent(receiver, &event) && event.isAccepted();
}

bool DesktopKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = static_cast<QWidget*>(watched);
    // Only the focused widget's own event: a key handed on to a parent is not handled twice.
    if (widget != QApplication::focusWidget())
        return QObject::eventFilter(watched, event);
    // The keypad flag is masked out so that the keypad's Enter counts as a plain Enter.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier &&
        (qobject_cast<QPushButton*>(widget) || qobject_cast<QToolButton*>(widget))) {
        auto* button = static_cast<QAbstractButton*>(widget);
        if (button->isEnabled() && !key->isAutoRepeat())
            button->click();
        // Consumed even when the button is disabled or the press is an auto-repeat, so Enter never
        // reaches the dialog's default button, and holding the key clicks only once.
        return true;
    }
    if (key->key() == Qt::Key_F10 && mods == Qt::ShiftModifier) {
        request_context_menu(widget);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tessera::gui
