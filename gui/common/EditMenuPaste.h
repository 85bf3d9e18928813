#pragma once

#include <functional>

#include <QString>

class QAction;
class QContextMenuEvent;
class QKeyEvent;
class QLineEdit;

namespace tessera::gui {

/// Shows the editor's standard context menu with its Paste routed through `paste`, so that a paste from the menu
/// passes the same checks as one from the keyboard. The entry stays greyed where Qt greys it.
void show_menu_with_checked_paste(QLineEdit* editor, QContextMenuEvent* event,
                                  std::function<void(const QString&)> paste);

/// Whether `action`, taken from a line edit's standard context menu, is its Paste, in whatever language Qt's own
/// texts are.
bool is_standard_paste(const QAction& action);

/// Inserts `text` at the cursor (over the selection) as one undo step of its own, as the line edit's own paste does.
void insert_as_paste(QLineEdit* editor, const QString& text);

/// Whether `event` is the Paste key; if so, the clipboard's text went through `paste` and the event is taken.
bool paste_key(QKeyEvent* event, const std::function<void(const QString&)>& paste);

/// The one character a key press types, or an empty text for a key that edits or moves, or a shortcut.
QString typed_character(const QKeyEvent& event);

} // namespace tessera::gui
