/*
 * Restricts a line edit to digits, checking each typed key and each trimmed paste through takes,
 * which builds the text as it would be after the insertion. With entries it also caps that number
 * at the largest entry, steps through the list with Up and Down, and maps the typed number back to
 * an entry in stored_text. Without entries it checks only for digits.
 */
#include "gui/common/NumberCellEditor.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>

#include <algorithm>

#include "gui/common/EditMenuPaste.h"

namespace tessera::gui {
namespace {

bool all_digits(const QString& text) {
    // An empty text counts as all digits, so callers check for emptiness themselves.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

bool edited_as_number(const QStringList& entries) {
    // Example: the 33 entries "1" to "33" are edited as a number. A list of 32 entries, or one
    // holding an entry such as "1a" or "", keeps the drop-down.
    return entries.size() > Longest_Number_Drop_Down &&
           std::all_of(entries.begin(), entries.end(), [](const QString& e) { return !e.isEmpty() && all_digits(e); });
}

NumberCellEditor::NumberCellEditor(QStringList entries, QWidget* parent)
    : QLineEdit(parent), entries_(std::move(entries)) {
    setObjectName("NumberCellEditor");
    setAcceptDrops(false);
    for (const QString& e : entries_)
        largest_ = std::max(largest_, e.toLongLong());
}

bool NumberCellEditor::takes(const QString& inserted) const {
    if (inserted.isEmpty() || !all_digits(inserted))
        return false;
    if (entries_.isEmpty())
        return true;
    // The number after the insertion must not pass the largest entry.
    QString after = text();
    const int at = hasSelectedText() ? selectionStart() : cursorPosition();
    // Example: entries up to "255" and the text "25" with the cursor at the end. Typing "6" gives
    // 256 and is refused; typing "5" gives 255 and is taken. The result is checked for digits
    // again because the opening text may hold anything.
    after.replace(at, selectedText().size(), inserted);
    if (!all_digits(after))
        return false;
    bool ok = false;
    const qlonglong value = after.toLongLong(&ok);
    // A number too large for qlonglong leaves ok false, so it is refused as well.
    return ok && value <= largest_;
}

QString NumberCellEditor::stored_text() const {
    if (entries_.isEmpty())
        return text();
    bool ok = false;
    const qlonglong value = text().toLongLong(&ok);
    const QString entry = QString::number(value);
    // Example: "007" becomes "7" and is stored if "7" is an entry. An empty or non-digit text
    // gives a null string.
    return ok && all_digits(text()) && entries_.contains(entry) ? entry : QString();
}

bool NumberCellEditor::paste_text(const QString& pasted) {
    const QString clean = pasted.trimmed();
    if (!takes(clean)) {
        QApplication::beep();
        return false;
    }
    insert_as_paste(this, clean);
    return true;
}

void NumberCellEditor::step(int by) {
    if (entries_.isEmpty())
        return;
    const qsizetype at = entries_.indexOf(stored_text());
    const qsizetype next =
        at < 0 ? (by > 0 ? 0 : entries_.size() - 1) : std::clamp<qsizetype>(at + by, 0, entries_.size() - 1);
    setText(entries_[next]);
    // Selecting the new value lets the next typed digit replace it.
    selectAll();
}

void NumberCellEditor::keyPressEvent(QKeyEvent* event) {
    if (paste_key(event, [this](const QString& text) { paste_text(text); }))
        return;
    if (!entries_.isEmpty() && event->modifiers() == Qt::NoModifier &&
        (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        step(event->key() == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    }
    const QString typed = typed_character(*event);
    if (typed.isEmpty()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (!takes(typed)) {
        QApplication::beep();
        event->accept();
        return;
    }
    insert(typed);
    event->accept();
}

void NumberCellEditor::contextMenuEvent(QContextMenuEvent* event) {
    show_menu_with_checked_paste(this, event, [this](const QString& text) { paste_text(text); });
}

} // namespace tessera::gui
