#pragma once

#include <QLineEdit>
#include <QStringList>

namespace tessera::gui {

// The editor of a number cell: typed and pasted text must be digits only, else it is refused whole (a paste is
// trimmed first). The text the editor opens with is left as it stands, whatever it holds.
//
// Given the entries of a long drop-down of numbers, it edits that choice as a number: typing replaces the
// value, a text that no entry could start is refused, and Up / Down step to the next or previous entry.
class NumberCellEditor : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberCellEditor(QStringList entries = {}, QWidget* parent = nullptr);

    const QStringList& entries() const { return entries_; }
    // The text to store: as typed without entries, else the entry of the typed number (leading zeros dropped);
    // null when it is none of them.
    QString stored_text() const;
    // Inserts `text` at the cursor as a paste does; false when refused.
    bool paste_text(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Whether `inserted` may replace the selection (or go in at the cursor).
    bool takes(const QString& inserted) const;
    void step(int by);

    QStringList entries_;
    qlonglong largest_ = 0;
};

// Drop-downs of more numbers than this are edited as a number.
constexpr int Longest_Number_Drop_Down = 32;

// True when every entry is a whole number in plain digits and there are more than Longest_Number_Drop_Down.
bool edited_as_number(const QStringList& entries);

} // namespace tessera::gui
