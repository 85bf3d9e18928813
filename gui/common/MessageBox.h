#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

class QWidget;

namespace tessera::gui {

// Every modal box of the program goes through here. In scripted mode (tests) nothing is shown: each box is
// recorded, and a question takes the next queued answer (No when none is queued).
class MessageBox {
public:
    enum class Kind { Error, Warning, Question, Info };
    struct Shown {
        Kind kind;
        QString text;
        // A question's two answers as the buttons name them, the safe one (the default button) first; empty
        // for Yes and No.
        QStringList answers;
    };

    static void error(QWidget* parent, const QString& text);
    static void warning(QWidget* parent, const QString& text);
    static void info(QWidget* parent, const QString& text);
    // True only when the user answered Yes. No is the default button, so a stray Enter changes nothing.
    static bool question(QWidget* parent, const QString& text);
    // A question whose answers the buttons name: `keep` (the default button, and Escape) or `go_on`. True only
    // for `go_on`; scripted answers count Yes as `go_on`.
    static bool choice(QWidget* parent, const QString& text, const QString& keep, const QString& go_on);

    static void set_scripted(bool scripted);
    static void queue_answer(bool yes);
    static const std::vector<Shown>& shown();
    // Forgets what was shown and any unused answers.
    static void clear();

private:
    static bool show(Kind kind, QWidget* parent, const QString& text, const QStringList& answers = {});
};

} // namespace tessera::gui
