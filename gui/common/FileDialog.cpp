/*
 * Wraps the platform open and save dialogs and, for tests, replaces them with a queue of prepared
 * answers kept in one function-local static. set_scripted switches the mode and empties the queue,
 * so answers must be queued after calling it. Each scripted call takes one answer, and an empty
 * queue gives an empty path, which counts as a cancel.
 */
#include "gui/common/FileDialog.h"

#include <QFileDialog>
#include <QFileInfo>

#include "gui/common/MessageBox.h"

#include <deque>

namespace tessera::gui {
namespace {

struct Script {
    bool scripted = false;
    std::deque<FileDialog::Answer> answers;
};

Script& script() {
    static Script s;
    return s;
}

FileDialog::Answer next_answer() {
    Script& s = script();
    if (s.answers.empty())
        return {};
    FileDialog::Answer a = s.answers.front();
    s.answers.pop_front();
    return a;
}

} // namespace

QString FileDialog::open_file(QWidget* parent, const QString& caption, const QString& dir,
                              const QStringList& filters) {
    if (script().scripted)
        return next_answer().path;
    // Filters are joined with ";;", the separator QFileDialog expects between them.
    return QFileDialog::getOpenFileName(parent, caption, dir, filters.join(QStringLiteral(";;")));
}

FileDialog::Answer FileDialog::save_file(QWidget* parent, const QString& caption, const QString& dir,
                                         const QStringList& filters) {
    if (script().scripted)
        return next_answer();
    // The first filter is preselected; afterwards, chosen holds the filter picked, and indexOf
    // maps it back to its position, with an unknown text becoming 0 rather than -1.
    QString chosen = filters.value(0);
    const QString path = QFileDialog::getSaveFileName(parent, caption, dir, filters.join(QStringLiteral(";;")),
                                                      &chosen);
    return {path, std::max(0, static_cast<int>(filters.indexOf(chosen)))};
}

bool FileDialog::may_write(QWidget* parent, const Answer& answer, const QString& path, const QString& question) {
    // No question is asked when the path is the one the dialog already confirmed, or when nothing
    // exists there yet.
    if (path == answer.path || !QFileInfo::exists(path))
        return true;
    return MessageBox::question(parent, question);
}

void FileDialog::set_scripted(bool scripted) {
    script().scripted = scripted;
    script().answers.clear();
}

void FileDialog::queue_answer(const QString& path, int filter) {
    script().answers.push_back({path, filter});
}

} // namespace tessera::gui
