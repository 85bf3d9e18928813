#pragma once

#include <QString>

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
    };

    static void error(QWidget* parent, const QString& text);
    static void warning(QWidget* parent, const QString& text);
    static void info(QWidget* parent, const QString& text);
    // True only when the user answered Yes.
    static bool question(QWidget* parent, const QString& text);

    static void set_scripted(bool scripted);
    static void queue_answer(bool yes);
    static const std::vector<Shown>& shown();
    // Forgets what was shown and any unused answers.
    static void clear();

private:
    static bool show(Kind kind, QWidget* parent, const QString& text);
};

} // namespace tessera::gui
