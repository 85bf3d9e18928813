#pragma once

class QString;
class QWidget;

namespace tessera::gui {

// Gives every control under `root` that has no caption an accessible name: its hint, else the text of the
// label that names it (its buddy), else the caption of the tab page it fills; a tab bar is named by its tabs.
// Controls with a caption are named by it already. Windows call this at the end of Set_Lang, so the names
// follow a change of language.
void name_controls(QWidget* root);

// True for the widgets a user operates (buttons, fields, drop-downs, tables, tab bars); false for their
// internal parts (a drop-down's list, a table's cell editor or corner button).
bool is_control(const QWidget* widget);

// What a screen reader announces as the widget's name.
QString accessible_name(QWidget* widget);

} // namespace tessera::gui
