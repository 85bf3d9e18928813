/*
 * A line edit for hexadecimal cells that checks every typed key and every paste before it reaches
 * the text, and paints a digit counter in a right margin reserved at construction. Keys and pastes
 * both pass through fits, which counts characters after the selection is replaced, so the limit
 * holds whatever is selected.
 */
#include "gui/common/HexCellEditor.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>

#include "core/common/HexText.h"
#include "core/lang/StringTable.h"
#include "gui/common/EditMenuPaste.h"

namespace tessera::gui {

HexCellEditor::HexCellEditor(int digits, QString counter_format, QWidget* parent)
    : QLineEdit(parent), digits_(digits), counter_format_(std::move(counter_format)) {
    setObjectName("HexCellEditor");
    setAcceptDrops(false);
    update_margins();
    // Repaints on each text change so the counter follows the text.
    connect(this, &QLineEdit::textChanged, this, [this] { update(); });
}

QString HexCellEditor::counter_text() const {
    const std::string typed = std::to_string(count_hex_digits(text().toStdString()));
    if (digits_ <= 0)
        return QString::fromStdString(typed);
    // With the format "%d/%d", 16 digits and the text "A1B2", this gives "4/16".
    return QString::fromStdString(format_text(counter_format_.toStdString(), {typed, std::to_string(digits_)}));
}

void HexCellEditor::update_margins() {
    const QString widest = QString::fromStdString(
        format_text(counter_format_.toStdString(), {std::to_string(digits_), std::to_string(digits_)}));
    // The margin is the width of the fullest counter, such as "16/16", plus 6 pixels, so typed
    // text never runs under the counter.
    setTextMargins(0, 0, fontMetrics().horizontalAdvance(widest) + 6, 0);
}

bool HexCellEditor::fits(int inserted) const {
    if (digits_ <= 0)
        return true;
    // Example: 16 digits allowed and 16 characters with 4 selected; inserting 4 gives 16 - 4 + 4 =
    // 16, which fits.
    return text().size() - selectedText().size() + inserted <= digits_;
}

bool HexCellEditor::paste_text(const QString& pasted) {
    const std::optional<std::string> clean = clean_hex_paste(pasted.toStdString());
    // A paste that is not hexadecimal or is too long is refused whole with a beep, and nothing is
    // inserted.
    if (!clean || !fits(int(clean->size()))) {
        QApplication::beep();
        return false;
    }
    insert_as_paste(this, QString::fromStdString(*clean));
    return true;
}

void HexCellEditor::keyPressEvent(QKeyEvent* event) {
    if (paste_key(event, [this](const QString& text) { paste_text(text); }))
        return;
    const QString typed = typed_character(*event);
    if (typed.isEmpty()) {
        // Keys that type nothing, such as the arrows and Backspace, keep their normal line-edit
        // behaviour.
        QLineEdit::keyPressEvent(event);
        return;
    }
    const char c = typed[0].toLatin1();
    if (!is_hex_digit(c) || !fits(1)) {
        QApplication::beep();
        event->accept();
        return;
    }
    insert(typed.toUpper());
    event->accept();
}

void HexCellEditor::contextMenuEvent(QContextMenuEvent* event) {
    show_menu_with_checked_paste(this, event, [this](const QString& text) { paste_text(text); });
}

void HexCellEditor::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    QColor colour = palette().color(QPalette::Text);
    // The counter turns to the link colour only when the text is exactly `digits` hexadecimal
    // digits; otherwise it is the text colour, faded.
    if (digits_ > 0 && count_hex_digits(text().toStdString()) == digits_ && text().size() == digits_)
        colour = palette().color(QPalette::Link);
    else
        colour.setAlpha(110);
    painter.setPen(colour);
    painter.drawText(rect().adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, counter_text());
}

} // namespace tessera::gui
