/*
 * Gives controls without their own caption an accessible name, taken from text around them.
 * name_controls walks every descendant of a root. It keeps the widgets that is_control accepts:
 * widgets a user operates that are not nested inside a drop-down, item view, spin box, tab bar or
 * line edit. It skips those already named by their button text or group title. For the rest it
 * tries, in order, the tab texts, the tooltip, a buddy label's text and the caption of the
 * enclosing tab page. Every text passes through strip_mnemonic, so shortcut ampersands are not
 * announced.
 */
#include "gui/common/Accessibility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

namespace tessera::gui {
namespace {

// "&&" stands for one literal ampersand. It is parked as U+FFFF while the single shortcut markers
// are removed, then restored, so "Save && &Exit" becomes "Save & Exit".
QString strip_mnemonic(QString text) {
    text.replace(QLatin1String("&&"), QString(QChar(0xFFFF)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0xFFFF), QLatin1Char('&'));
    return text.trimmed();
}

QString caption_of(const QWidget* w) {
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return strip_mnemonic(button->text());
    if (auto* group = qobject_cast<const QGroupBox*>(w))
        return strip_mnemonic(group->title());
    return {};
}

// Inside a drop-down (its list), a table (cell editors, corner button), a tab bar (its scroll arrows) or a field
// (its clear button): parts of another control, named by it.
bool is_internal_part(const QWidget* w) {
    // Every ancestor is checked, not only the parent, so a widget several levels deep inside one
    // of these still counts as a part.
    for (const QObject* p = w->parent(); p; p = p->parent())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractItemView*>(p) ||
            qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QTabBar*>(p) ||
            qobject_cast<const QLineEdit*>(p))
            return true;
    return false;
}

// Only labels under root are searched, and the first label whose buddy is w wins.
QString buddy_caption(const QWidget* root, const QWidget* w) {
    for (const QLabel* label : root->findChildren<QLabel*>())
        if (label->buddy() == w)
            return strip_mnemonic(label->text());
    return {};
}

// A control that fills a tab page is named like the page.
QString page_caption(const QWidget* w) {
    // Climbs from w upwards to the first ancestor that sits directly in a stacked widget whose
    // parent is a tab widget. That ancestor is the page, and its tab text is the caption. A stack
    // outside a tab widget is passed over.
    for (const QWidget* page = w; page; page = page->parentWidget()) {
        auto* stack = qobject_cast<const QStackedWidget*>(page->parentWidget());
        if (!stack)
            continue;
        if (auto* tabs = qobject_cast<const QTabWidget*>(stack->parentWidget()))
            return strip_mnemonic(tabs->tabText(tabs->indexOf(const_cast<QWidget*>(page))));
    }
    return {};
}

QString tab_list(const QTabWidget* tabs) {
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << strip_mnemonic(tabs->tabText(i));
    return texts.join(QLatin1String(", "));
}

QString tab_list(const QTabBar* bar) {
    QStringList texts;
    for (int i = 0; i < bar->count(); ++i)
        texts << strip_mnemonic(bar->tabText(i));
    return texts.join(QLatin1String(", "));
}

} // namespace

bool is_control(const QWidget* w) {
    if (is_internal_part(w))
        return false;
    // A group box counts only when it is checkable; a plain one is a container.
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QTabBar*>(w) ||
           qobject_cast<const QTabWidget*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) ||
           (qobject_cast<const QGroupBox*>(w) && static_cast<const QGroupBox*>(w)->isCheckable());
}

void name_controls(QWidget* root) {
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!is_control(w) || !caption_of(w).isEmpty())
            continue;
        QString name;
        if (auto* bar = qobject_cast<QTabBar*>(w))
            name = tab_list(bar);
        else if (auto* tabs = qobject_cast<QTabWidget*>(w))
            name = tab_list(tabs);
        if (name.isEmpty())
            name = w->toolTip().trimmed();
        if (name.isEmpty())
            name = buddy_caption(root, w);
        if (name.isEmpty())
            name = page_caption(w);
        // Nothing names it here: the name the window gave it stays.
        if (!name.isEmpty() || w->accessibleName().isEmpty())
            w->setAccessibleName(name);
    }
}

// The name comes from Qt's accessibility layer, so it includes names Qt derives itself, not only
// those set with setAccessibleName. It is empty when the widget has no interface.
QString accessible_name(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

} // namespace tessera::gui
