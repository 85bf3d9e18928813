#pragma once

#include <functional>

#include <QString>

class QContextMenuEvent;
class QLineEdit;

namespace tessera::gui {

/// Shows the editor's standard context menu with its Paste routed through `paste`, so that a paste from the menu
/// passes the same checks as one from the keyboard.
void show_menu_with_checked_paste(QLineEdit* editor, QContextMenuEvent* event,
                                  std::function<void(const QString&)> paste);

} // namespace tessera::gui
