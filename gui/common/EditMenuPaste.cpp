#include "gui/common/EditMenuPaste.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>

namespace tessera::gui {

void show_menu_with_checked_paste(QLineEdit* editor, QContextMenuEvent* event,
                                  std::function<void(const QString&)> paste) {
    QMenu* menu = editor->createStandardContextMenu();
    for (QAction* action : menu->actions()) {
        if (action->objectName() != QLatin1String("edit-paste"))
            continue;
        action->disconnect();
        QObject::connect(action, &QAction::triggered, editor, [paste] { paste(QApplication::clipboard()->text()); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace tessera::gui
