#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace tessera::gui {

// The question whether a file of that name (%s) is to be replaced.
constexpr int Txt_Replace_File = 1598;

// The platform's file dialogs behind one small interface. In scripted mode (tests) nothing is shown: each
// call takes the next queued answer (a path and the chosen filter), or is cancelled when none is queued.
class FileDialog {
public:
    struct Answer {
        QString path; // empty: cancelled
        int filter = 0;
    };

    // A file to read; empty when cancelled.
    static QString open_file(QWidget* parent, const QString& caption, const QString& dir, const QStringList& filters);
    // A file to write and the index of the filter the user chose; an empty path when cancelled.
    static Answer save_file(QWidget* parent, const QString& caption, const QString& dir, const QStringList& filters);
    // Whether `path`, the answer's path with the extension the program added, may be written: the dialog asked
    // about replacing only the name typed, so an existing file under the longer name is asked about here with
    // `question` (No by default).
    static bool may_write(QWidget* parent, const Answer& answer, const QString& path, const QString& question);

    static void set_scripted(bool scripted);
    static void queue_answer(const QString& path, int filter = 0);
};

} // namespace tessera::gui
