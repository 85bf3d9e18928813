#pragma once

#include <QFrame>
#include <QList>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tessera::gui {

// A find bar under a table: the user types a text, Enter, F3 or "Find Next" makes the next cell that contains it
// (case-insensitive, in the searched columns, row by row after the current cell, wrapping round) the current
// cell of the table. Escape or the close button hides the bar and returns to the table.
class FindBar : public QFrame {
    Q_OBJECT
public:
    // The table searched now and its searched columns; the window answers per call (the shown page).
    struct Scope {
        QTableView* view = nullptr;
        QList<int> columns;
    };

    explicit FindBar(std::function<Scope()> scope, QWidget* parent = nullptr);

    // Ctrl+F opens the bar and F3 finds the next match, anywhere in `window`.
    void add_shortcuts(QWidget* window);

    void set_texts(const QString& caption, const QString& field_hint, const QString& next, const QString& next_hint,
                   const QString& close_hint, const QString& not_found);

    // Shows the bar with its text selected and the focus in it.
    void open();
    void close_bar();
    // Moves to the next match; false (and the not-found note shown) when there is none.
    bool find_next();

    QLabel* L_Find;
    QLineEdit* E_Find;
    QPushButton* Btn_Find_Next;
    QPushButton* Btn_Find_Close;
    QLabel* L_Find_Result;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<Scope()> scope_;
    QString not_found_;
};

} // namespace tessera::gui
