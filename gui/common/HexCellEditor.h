#pragma once

#include <QLineEdit>

namespace tessera::gui {

// The editor of a hexadecimal cell (EUIs, keys, addresses, hexadecimal test values): it takes only hexadecimal
// digits, in upper case, at most `digits` of them, and shows how many are typed. A paste is cleaned first
// (blanks, "-", ":" and a leading "0x" dropped) and refused whole when it is not hexadecimal or does not fit.
// The text it opens with is left as it is, whatever it holds.
class HexCellEditor : public QLineEdit {
    Q_OBJECT
public:
    // `digits` 0: no fixed count (only the typed digits are shown). `counter_format` holds two "%d".
    HexCellEditor(int digits, QString counter_format, QWidget* parent = nullptr);

    int digits() const { return digits_; }
    // What the counter shows, e.g. "12/16".
    QString counter_text() const;
    // Inserts `text` at the cursor as a paste does; false when refused.
    bool paste_text(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool fits(int inserted) const;
    void update_margins();

    int digits_;
    QString counter_format_;
};

} // namespace tessera::gui
