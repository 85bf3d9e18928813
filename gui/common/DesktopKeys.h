#pragma once

#include <QObject>

class QWidget;

namespace tessera::gui {

// Program-wide keys a desktop user expects, installed on the application:
// - Enter (Return or the keypad's Enter) on a focused push button presses that button, as Space does, instead
//   of the dialog's default button;
// - Shift+F10 opens the focused control's context menu, where the Menu key opens it: at the current cell of a
//   table, at the text cursor of a field.
class DesktopKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Sends `target` the context-menu request the keyboard makes (the Menu key, Shift+F10). True when it was taken.
bool request_context_menu(QWidget* target);

} // namespace tessera::gui
