/*
 * Sends every message and question through one show function, which either records the box
 * (scripted mode) or runs a modal QMessageBox. The scripted flag, the recorded boxes and the
 * answer queue live in a single function-local Script, so every caller shares them for the whole
 * run. Answers must be queued before the question that takes them.
 */
#include "gui/common/MessageBox.h"

#include <QMessageBox>
#include <QPushButton>

#include "core/shell/AppValues.h"

namespace tessera::gui {
namespace {

struct Script {
    bool scripted = false;
    std::deque<bool> answers;
    std::vector<MessageBox::Shown> shown;
};

Script& script() {
    // Created on first use and kept for the run. clear empties the records and the queue but
    // leaves the scripted flag.
    static Script s;
    return s;
}

} // namespace

void MessageBox::error(QWidget* parent, const QString& text) {
    show(Kind::Error, parent, text);
}
void MessageBox::warning(QWidget* parent, const QString& text) {
    show(Kind::Warning, parent, text);
}
void MessageBox::info(QWidget* parent, const QString& text) {
    show(Kind::Info, parent, text);
}
bool MessageBox::question(QWidget* parent, const QString& text) {
    return show(Kind::Question, parent, text);
}
bool MessageBox::choice(QWidget* parent, const QString& text, const QString& keep, const QString& go_on) {
    return show(Kind::Question, parent, text, {keep, go_on});
}

void MessageBox::set_scripted(bool scripted) {
    script().scripted = scripted;
}
void MessageBox::queue_answer(bool yes) {
    script().answers.push_back(yes);
}
const std::vector<MessageBox::Shown>& MessageBox::shown() {
    return script().shown;
}

void MessageBox::clear() {
    script().answers.clear();
    script().shown.clear();
}

bool MessageBox::show(Kind kind, QWidget* parent, const QString& text, const QStringList& answers) {
    Script& s = script();
    if (s.scripted) {
        // Each box is recorded, in the order shown, before it is answered.
        s.shown.push_back({kind, text, answers});
        if (kind != Kind::Question)
            return true;
        // An empty queue answers No, as the default button would.
        if (s.answers.empty())
            return false;
        const bool yes = s.answers.front();
        s.answers.pop_front();
        return yes;
    }

    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
    case Kind::Error:
        icon = QMessageBox::Critical;
        break;
    case Kind::Warning:
        icon = QMessageBox::Warning;
        break;
    case Kind::Question:
        icon = QMessageBox::Question;
        break;
    case Kind::Info:
        icon = QMessageBox::Information;
        break;
    }
    // Every kind of box takes AppValues::SW_Code as its window title.
    QMessageBox box(icon, QString::fromUtf8(AppValues::SW_Code), text, QMessageBox::NoButton, parent);
    if (kind != Kind::Question) {
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return true;
    }
    // Every question here may discard or overwrite on its positive answer: the other one is the default.
    QPushButton* go_on = nullptr;
    QPushButton* keep = nullptr;
    // Exactly two names make named buttons; any other count falls back to Yes and No.
    if (answers.size() == 2) {
        keep = box.addButton(answers[0], QMessageBox::RejectRole);
        go_on = box.addButton(answers[1], QMessageBox::AcceptRole);
        keep->setAccessibleName(answers[0]);
        go_on->setAccessibleName(answers[1]);
    } else {
        go_on = box.addButton(QMessageBox::Yes);
        keep = box.addButton(QMessageBox::No);
    }
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    // Escape presses keep, so only a click on go_on returns true.
    return box.clickedButton() == go_on;
}

} // namespace tessera::gui
