#pragma once

#include <functional>

#include <QFrame>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include <initializer_list>

namespace tessera::gui {

// A label that reports a left click (flag pictures, language names, the maker's address); one given a focus
// policy reports Space and Enter as well, so the keyboard reaches it too.
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickableLabel(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The title panel every window carries: the software code, large and grey, then the window's description.
struct TitlePanel {
    QFrame* P_Title;
    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
};
TitlePanel make_title_panel(QWidget* parent);

// The bottom button panel: the buttons at the right, equally wide.
QFrame* make_button_panel(QWidget* parent, std::initializer_list<QPushButton*> buttons);

// The dialogs' common arrangement: the title panel across the top, `body` below it, then the button panel
// indented by `side_margin` on both sides.
void lay_out_dialog(QWidget* dialog, QFrame* title, QLayout* body, QFrame* buttons, int side_margin);

QPushButton* make_button(QWidget* parent, const char* object_name);
QLabel* make_label(QWidget* parent, const char* object_name);

// Ctrl+Return (Ctrl+Enter on the keypad) presses `ok` anywhere in `window`, also from an open cell editor.
void add_ok_shortcut(QWidget* window, QPushButton* ok);
// The OK buttons' hint with the key that presses them.
QString ok_hint(const QString& hint);

// Fixed border, system menu and close box only.
void set_fixed_dialog_frame(QWidget* window);
// Centres `window` on the screen it is on (or the primary one).
void centre_on_screen(QWidget* window);
// The program's icon on every window, in the sizes window systems ask for.
void set_program_icon();
// Runs `work` once, right after `window` is first painted, if it is still shown then: for what the window can
// be shown without.
void after_first_paint(QWidget* window, std::function<void()> work);

} // namespace tessera::gui

namespace tessera::gui {

// The main window's header glyphs, drawn so they look the same on every platform and theme.
enum class Glyph { Info, Options, Close };
QIcon make_glyph(Glyph glyph);

} // namespace tessera::gui
