/*
 * Builders and helpers shared by the windows: a clickable label, title and button panels, the
 * dialog layout that stacks them, object-named buttons and labels, key shortcuts, frame and
 * placement helpers, the icon, a first-paint hook and drawn glyphs. make_title_panel and
 * make_button_panel build frames that lay_out_dialog then arranges. lay_out_dialog needs a button
 * frame that already has a layout, as make_button_panel gives. Every widget made here gets the
 * given parent, so Qt frees it with that parent.
 */
#include "gui/common/WindowParts.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "core/shell/AppValues.h"
#include "gui/common/RuleTableView.h"

namespace tessera::gui {

ClickableLabel::ClickableLabel(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
}

// A click counts only if the left button is released inside the label, so dragging off cancels it;
// the base class still gets the event.
void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

// Space, Return and keypad Enter count only without modifiers other than the keypad flag, and only
// when the label takes focus; other keys go to QLabel.
void ClickableLabel::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && focusPolicy() != Qt::NoFocus) {
        event->accept();
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

TitlePanel make_title_panel(QWidget* parent) {
    // Value-initialised, so the pointers start as null before each is assigned.
    TitlePanel t{};
    t.P_Title = new QFrame(parent);
    t.P_Title->setObjectName("P_Title");
    t.P_Title->setAutoFillBackground(true);
    QPalette pal = t.P_Title->palette();
    pal.setColor(QPalette::Window, Qt::white);
    t.P_Title->setPalette(pal);
    t.P_Title->setFrameShape(QFrame::StyledPanel);

    t.L_SW_Code = make_label(t.P_Title, "L_SW_Code");
    QFont code_font = t.L_SW_Code->font();
    // Doubles the label's current point size for the software code.
    code_font.setPointSizeF(code_font.pointSizeF() * 2.0);
    code_font.setBold(true);
    t.L_SW_Code->setFont(code_font);
    QPalette code_pal = t.L_SW_Code->palette();
    code_pal.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    t.L_SW_Code->setPalette(code_pal);
    t.L_SW_Code->setText(QString::fromUtf8(AppValues::SW_Code));

    t.L_SW_Desc = make_label(t.P_Title, "L_SW_Desc");
    QFont desc_font = t.L_SW_Desc->font();
    desc_font.setBold(true);
    t.L_SW_Desc->setFont(desc_font);

    auto* row = new QHBoxLayout(t.P_Title);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(16);
    row->addWidget(t.L_SW_Code);
    row->addWidget(t.L_SW_Desc, 1);
    return t;
}

QFrame* make_button_panel(QWidget* parent, std::initializer_list<QPushButton*> buttons) {
    auto* panel = new QFrame(parent);
    panel->setObjectName("P_Button");
    // The stretch added before the buttons pushes them to the right edge; each is reparented to
    // the panel and given a minimum width of 100.
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    for (QPushButton* b : buttons) {
        b->setParent(panel);
        b->setMinimumWidth(100);
        row->addWidget(b);
    }
    return panel;
}

void lay_out_dialog(QWidget* dialog, QFrame* title, QLayout* body, QFrame* buttons, int side_margin) {
    auto* column = new QVBoxLayout(dialog);
    // No side or top margins, so the title panel runs edge to edge; 12 pixels below the buttons.
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(8);
    column->addWidget(title);
    column->addLayout(body);
    // Calls layout() on the button frame without checking, so the frame must already have a
    // layout.
    buttons->layout()->setContentsMargins(side_margin, 0, side_margin, 0);
    column->addWidget(buttons);
}

QPushButton* make_button(QWidget* parent, const char* object_name) {
    auto* b = new QPushButton(parent);
    b->setObjectName(object_name);
    // Not auto-default, so taking the focus does not make the button the dialog's default for
    // Return.
    b->setAutoDefault(false);
    return b;
}

QLabel* make_label(QWidget* parent, const char* object_name) {
    auto* l = new QLabel(parent);
    l->setObjectName(object_name);
    return l;
}

void add_ok_shortcut(QWidget* window, QPushButton* ok) {
    // Return and keypad Enter are separate keys, so each gets its own shortcut.
    for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, window);
        // Window context: the shortcut fires wherever the focus is inside this window.
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, ok, [ok] {
            // Taking the focus first hands an open cell editor's text over, as a click on the button does.
            if (ok->isEnabled() && ok->isVisible()) {
                ok->setFocus(Qt::ShortcutFocusReason);
                ok->click();
            }
        });
    }
}

QString ok_hint(const QString& hint) {
    return RuleTableView::hint_with_keys(hint, QKeySequence(Qt::CTRL | Qt::Key_Return));
}

void set_fixed_dialog_frame(QWidget* window) {
    // setWindowFlags replaces every flag. This set leaves out the minimise and maximise boxes.
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint);
    if (window->layout())
        window->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void centre_on_screen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // adjustSize comes first so frameGeometry has the final size, borders included, before it is
    // centred on the available area.
    window->adjustSize();
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace tessera::gui

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace tessera::gui {

void set_program_icon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/icons/tessera-%1.png").arg(size), QSize(size, size));
    QGuiApplication::setWindowIcon(icon);
}

namespace {

// A child of the window that watches for its first Paint, removes itself as filter, queues the
// work and deletes itself. It returns false so the paint still happens.
class FirstPaintHook : public QObject {
public:
    FirstPaintHook(QWidget* window, std::function<void()> work) : QObject(window), work_(std::move(work)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            auto* window = static_cast<QWidget*>(watched);
            // A window closed at once (a start only to check the display) has no use for the work.
            QTimer::singleShot(0, window, [window, work = std::move(work_)] {
                if (window->isVisible())
                    work();
            });
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> work_;
};

} // namespace

void after_first_paint(QWidget* window, std::function<void()> work) { new FirstPaintHook(window, std::move(work)); }

QIcon make_glyph(Glyph glyph) {
    // All drawing is on a 48-pixel transparent pixmap in one blue ink, with round caps and joins.
    constexpr int size = 48;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x2f, 0x5d, 0x8c);
    QPen pen(ink, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    switch (glyph) {
    case Glyph::Info:
        p.drawEllipse(QRectF(4, 4, 40, 40));
        p.setBrush(ink);
        p.drawEllipse(QRectF(21.5, 12, 5, 5));
        p.drawLine(QPointF(24, 22), QPointF(24, 35));
        break;
    case Glyph::Options: {
        // A cog: eight teeth round a ring.
        p.setBrush(ink);
        QPainterPath teeth;
        for (int i = 0; i < 8; ++i) {
            // Teeth at 45° steps on a circle of radius 16 round the centre (24,24); i=2 gives
            // a=π/2 and a tooth at (24,40).
            const double a = i * M_PI / 4;
            const QPointF c(24 + 16 * std::cos(a), 24 + 16 * std::sin(a));
            teeth.addEllipse(c, 5, 5);
        }
        teeth.addEllipse(QPointF(24, 24), 15, 15);
        QPainterPath hole;
        hole.addEllipse(QPointF(24, 24), 6, 6);
        p.setPen(Qt::NoPen);
        // simplified merges the overlapping tooth and ring circles into one outline before the
        // hole of radius 6 is cut out. The pen is off, so only the fill shows.
        p.drawPath(teeth.simplified().subtracted(hole));
        break;
    }
    case Glyph::Close:
        pen.setWidth(5);
        p.setPen(pen);
        // A cross from (12,12) to (36,36) and back, in a pen widened to 5.
        p.drawLine(QPointF(12, 12), QPointF(36, 36));
        p.drawLine(QPointF(36, 12), QPointF(12, 36));
        break;
    }
    p.end();
    return QIcon(pixmap);
}

} // namespace tessera::gui
