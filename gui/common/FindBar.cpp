/*
 * Shows a search row over a table and moves that table's current cell to the next cell whose shown
 * text holds the typed text, ignoring case. Each search asks the scope callback afresh for the
 * table and its searched columns, so one bar can serve whichever page the window shows. Enter in
 * the field, the Next button and F3 all end in find_next, while Ctrl+F, Escape and the close
 * button show or hide the bar. The result label keeps the not-found note until the text is edited,
 * a match is found or the bar is closed.
 */
#include "gui/common/FindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTableView>

#include "gui/common/RuleTableView.h"

namespace tessera::gui {

FindBar::FindBar(std::function<Scope()> scope, QWidget* parent) : QFrame(parent), scope_(std::move(scope)) {
    setObjectName("P_Find");
    L_Find = new QLabel(this);
    L_Find->setObjectName("L_Find");
    E_Find = new QLineEdit(this);
    E_Find->setObjectName("E_Find");
    // The buddy makes the caption's shortcut letter, if its text has one, move the focus to the
    // field.
    L_Find->setBuddy(E_Find);
    Btn_Find_Next = new QPushButton(this);
    Btn_Find_Next->setObjectName("Btn_Find_Next");
    // Without auto-default the buttons never become a dialog's default button, so Enter is left to
    // the field's filter.
    Btn_Find_Next->setAutoDefault(false);
    Btn_Find_Close = new QPushButton(this);
    Btn_Find_Close->setObjectName("Btn_Find_Close");
    Btn_Find_Close->setAutoDefault(false);
    Btn_Find_Close->setFlat(true);
    L_Find_Result = new QLabel(this);
    L_Find_Result->setObjectName("L_Find_Result");

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->addWidget(L_Find);
    row->addWidget(E_Find, 1);
    row->addWidget(Btn_Find_Next);
    row->addWidget(L_Find_Result, 1);
    row->addWidget(Btn_Find_Close);

    E_Find->installEventFilter(this);
    // textEdited fires only for the user's edits, so a stale not-found note goes away on typing
    // but not when code sets the text.
    connect(E_Find, &QLineEdit::textEdited, L_Find_Result, &QLabel::clear);
    connect(Btn_Find_Next, &QPushButton::clicked, this, &FindBar::find_next);
    connect(Btn_Find_Close, &QPushButton::clicked, this, &FindBar::close_bar);
    hide();
}

void FindBar::add_shortcuts(QWidget* window) {
    auto* find = new QShortcut(QKeySequence::Find, window);
    connect(find, &QShortcut::activated, this, [this] {
        // Ctrl+F does nothing while the window has no table to search.
        if (scope_().view)
            open();
    });
    auto* next = new QShortcut(QKeySequence(Qt::Key_F3), window);
    connect(next, &QShortcut::activated, this, [this] {
        // With an empty field F3 opens the bar instead, since find_next refuses an empty text.
        if (E_Find->text().isEmpty())
            open();
        else
            find_next();
    });
}

void FindBar::set_texts(const QString& caption, const QString& field_hint, const QString& next,
                        const QString& next_hint, const QString& close_hint, const QString& not_found) {
    L_Find->setText(caption);
    E_Find->setToolTip(field_hint);
    Btn_Find_Next->setText(next);
    Btn_Find_Next->setToolTip(RuleTableView::hint_with_keys(next_hint, QKeySequence(Qt::Key_F3)));
    Btn_Find_Close->setToolTip(close_hint);
    not_found_ = not_found;
    // A not-found note already on show is replaced by the new wording; an empty label stays empty.
    if (!L_Find_Result->text().isEmpty())
        L_Find_Result->setText(not_found_);
}

void FindBar::showEvent(QShowEvent* event) {
    // The icons come from the icon theme, whose first lookup reads the theme's folders: a bar most windows never
    // show would make every start and every opening of its window pay for that.
    if (!E_Find->isClearButtonEnabled()) {
        E_Find->setClearButtonEnabled(true);
        Btn_Find_Close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    }
    QFrame::showEvent(event);
}

void FindBar::open() {
    show();
    E_Find->setFocus(Qt::ShortcutFocusReason);
    // Selecting all lets a new search text replace the last one as soon as the user types.
    E_Find->selectAll();
}

void FindBar::close_bar() {
    hide();
    // Clearing the note keeps it from coming back when the bar is reopened.
    L_Find_Result->clear();
    if (QTableView* view = scope_().view)
        view->setFocus(Qt::OtherFocusReason);
}

bool FindBar::find_next() {
    const Scope scope = scope_();
    const QString wanted = E_Find->text().trimmed();
    // These cases return false without touching the note.
    if (!scope.view || scope.columns.isEmpty() || wanted.isEmpty())
        return false;
    const QAbstractItemModel* model = scope.view->model();
    const int rows = model->rowCount();
    const int per_row = int(scope.columns.size());
    // Search positions are (row, k-th searched column); start just after the current cell.
    const QModelIndex current = scope.view->currentIndex();
    int start = 0;
    if (current.isValid()) {
        // Example: with columns {1, 3} and current cell (2, 1), k ends at 1 and start is 2 * 2 + 1
        // = 5, the position of (2, 3). From (2, 3), k is 2 and start 6 is (3, 1). A current cell
        // in an unsearched column starts at the next searched column to its right.
        int k = 0;
        while (k < per_row && scope.columns[k] <= current.column())
            ++k;
        start = current.row() * per_row + k;
    }
    const int total = rows * per_row;
    for (int step = 0; step < total; ++step) {
        // The modulo wraps past the last row to row 0. The current cell is tried last, at step
        // total - 1, so it is found again only when no other cell matches. With no rows, total is
        // 0 and the loop does not run.
        const int pos = (start + step) % total;
        const QModelIndex index = model->index(pos / per_row, scope.columns[pos % per_row]);
        if (!index.data(Qt::DisplayRole).toString().contains(wanted, Qt::CaseInsensitive))
            continue;
        // ClearAndSelect leaves the match as the only selected cell.
        scope.view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        scope.view->scrollTo(index);
        L_Find_Result->clear();
        return true;
    }
    L_Find_Result->setText(not_found_);
    return false;
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the field is the bar's own: it finds and goes no further (no default button of the window).
    if (watched == E_Find && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            find_next();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void FindBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close_bar();
        // Accepting keeps Escape from reaching parent widgets, such as a dialog that would close
        // on it.
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace tessera::gui
