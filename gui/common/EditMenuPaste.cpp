#include "gui/common/EditMenuPaste.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>

namespace tessera::gui {
namespace {

// QLineEdit ends an undo step whenever its cursor moves: selecting all and putting the selection back does that
// without changing what the user sees.
void end_undo_step(QLineEdit* editor) {
    if (editor->text().isEmpty())
        return;
    const int cursor = editor->cursorPosition();
    int anchor = cursor;
    if (editor->hasSelectedText())
        anchor = cursor == editor->selectionStart() ? editor->selectionEnd() : editor->selectionStart();
    editor->selectAll();
    editor->setSelection(anchor, cursor - anchor);
}

} // namespace

bool is_standard_paste(const QAction& action) {
    // Newer Qt names its entries; 6.4 gives only the caption: its translated "&Paste", then a tab and the Paste key
    // in the same language, the key left out where the window has a shortcut of its own for it.
    if (action.objectName() == QLatin1String("edit-paste"))
        return true;
    if (action.isSeparator() || action.menu())
        return false;
    const QString text = action.text();
    const qsizetype tab = text.indexOf(u'\t');
    if (text.left(tab) == QCoreApplication::translate("QLineEdit", "&Paste"))
        return true;
    return tab >= 0 && text.mid(tab + 1) == QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
}

void insert_as_paste(QLineEdit* editor, const QString& text) {
    end_undo_step(editor);
    editor->insert(text);
    end_undo_step(editor);
}

void show_menu_with_checked_paste(QLineEdit* editor, QContextMenuEvent* event,
                                  std::function<void(const QString&)> paste) {
    QMenu* menu = editor->createStandardContextMenu();
    for (QAction* action : menu->actions()) {
        if (!is_standard_paste(*action))
            continue;
        // Only Qt's own paste is cut off: the menu's links to its entries stay, and so does the enabled state.
        QObject::disconnect(action, &QAction::triggered, editor, nullptr);
        QObject::connect(action, &QAction::triggered, editor, [paste] { paste(QApplication::clipboard()->text()); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

bool paste_key(QKeyEvent* event, const std::function<void(const QString&)>& paste) {
    if (!event->matches(QKeySequence::Paste))
        return false;
    paste(QApplication::clipboard()->text());
    event->accept();
    return true;
}

QString typed_character(const QKeyEvent& event) {
    const QString typed = event.text();
    const bool printable = typed.size() == 1 && typed[0].isPrint() &&
                           !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    return printable ? typed : QString();
}

} // namespace tessera::gui
