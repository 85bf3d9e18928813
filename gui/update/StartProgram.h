#pragma once

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QString>
#include <QStringList>

namespace tessera::gui {

// Shown while an external program runs: application-modal, so the other windows take no input but keep
// painting, and it cannot be closed by the user.
class ProgramRunningWindow : public QDialog {
    Q_OBJECT
public:
    ProgramRunningWindow(QWidget* parent, const QString& caption, const QString& text);

    QLabel* L_Running;
    QProgressBar* PB_Running;

public slots:
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override;
};

struct ProgramRun {
    enum class Outcome { NotStarted, Ended, Abandoned };
    Outcome outcome = Outcome::NotStarted;
    // Process id while it ran; an abandoned program keeps running under it.
    qint64 pid = 0;
    // Exit status of an ended program; -1 when it crashed.
    int exit_code = 0;
    // The last lines the program wrote to its output and error streams, when they went to a file.
    QStringList last_output;
};

// How many of the last output lines a ProgramRun keeps.
constexpr int Program_Output_Lines = 6;

constexpr int Program_Wait_Limit_ms = 150000;

// Starts `program` (full path) with `arguments`, in the program's own folder, and waits until it ends or
// `limit_ms` passes, showing `text` in a ProgramRunningWindow meanwhile. A program still running at the limit
// is left running, also after this program exits. A failure to start shows nothing here; the caller tells the
// user how the program ended from the outcome. With `output_file` the program's output and error streams go to
// that file (replaced), which never blocks a program left running, and its last lines come back in the run.
ProgramRun Start_Program(const QString& program, const QStringList& arguments, QWidget* parent, const QString& caption,
                         const QString& text, int limit_ms = Program_Wait_Limit_ms, const QString& output_file = {});

} // namespace tessera::gui
