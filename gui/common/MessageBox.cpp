#include "gui/common/MessageBox.h"

#include <QMessageBox>

#include "core/shell/AppValues.h"

namespace tessera::gui {
namespace {

struct Script {
    bool scripted = false;
    std::deque<bool> answers;
    std::vector<MessageBox::Shown> shown;
};

Script& script() {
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

bool MessageBox::show(Kind kind, QWidget* parent, const QString& text) {
    Script& s = script();
    if (s.scripted) {
        s.shown.push_back({kind, text});
        if (kind != Kind::Question)
            return true;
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
    const QMessageBox::StandardButtons buttons =
        kind == Kind::Question ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok;
    QMessageBox box(icon, QString::fromUtf8(AppValues::SW_Code), text, buttons, parent);
    if (kind == Kind::Question)
        box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes || kind != Kind::Question;
}

} // namespace tessera::gui
