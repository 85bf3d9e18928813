/*
 * Filters the events of every object once it is installed on the application. When a combo box or
 * spin box is polished, it lowers the box's wheel focus policy to strong focus. It also passes the
 * wheel on from such a box that lacks the focus, unused.
 */
#include "gui/common/WheelGuard.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>

namespace tessera::gui {
namespace {

bool wheel_changes_value(const QObject* object) {
    return qobject_cast<const QComboBox*>(object) || qobject_cast<const QAbstractSpinBox*>(object);
}

} // namespace

bool WheelGuard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Polish:
        // Only a policy of exactly WheelFocus is changed; a box set to another policy keeps it.
        if (auto* field = qobject_cast<QWidget*>(watched);
            field && wheel_changes_value(field) && field->focusPolicy() == Qt::WheelFocus)
            field->setFocusPolicy(Qt::StrongFocus);
        break;
    case QEvent::Wheel:
        if (wheel_changes_value(watched) && !static_cast<QWidget*>(watched)->hasFocus()) {
            // Handled here but not accepted: the application passes the wheel on to the parent widgets.
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tessera::gui
