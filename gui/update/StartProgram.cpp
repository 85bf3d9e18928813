#include "gui/update/StartProgram.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include "gui/common/WindowParts.h"

#include <algorithm>

namespace tessera::gui {

ProgramRunningWindow::ProgramRunningWindow(QWidget* parent, const QString& caption, const QString& text)
    : QDialog(parent) {
    setObjectName("ProgramRunningWindow");
    setWindowTitle(caption);
    // No close box: the wait ends only with the program or the limit.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 18, 24, 18);
    column->setSpacing(12);
    L_Running = make_label(this, "L_Running");
    L_Running->setText(text);
    L_Running->setAlignment(Qt::AlignCenter);
    column->addWidget(L_Running);
    PB_Running = new QProgressBar(this);
    PB_Running->setObjectName("PB_Running");
    // A moving bar without a percentage: the program tells us nothing of its progress.
    PB_Running->setRange(0, 0);
    PB_Running->setTextVisible(false);
    PB_Running->setMinimumWidth(360);
    column->addWidget(PB_Running);
    column->setSizeConstraint(QLayout::SetFixedSize);
}

void ProgramRunningWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
}

namespace {

QStringList last_lines(const QString& file_name) {
    QFile file(file_name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The end of the file is enough: the lines that say why a program stopped come last.
    constexpr qint64 Tail_Bytes = 8192;
    if (file.size() > Tail_Bytes)
        file.seek(file.size() - Tail_Bytes);
    QStringList lines =
        QString::fromLocal8Bit(file.readAll()).split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r")));
    lines.removeIf([](const QString& l) { return l.trimmed().isEmpty(); });
    return lines.mid(std::max<qsizetype>(0, lines.size() - Program_Output_Lines));
}

} // namespace

ProgramRun Start_Program(const QString& program, const QStringList& arguments, QWidget* parent, const QString& caption,
                         const QString& text, int limit_ms, const QString& output_file) {
    ProgramRun run;
    // Without a parent: a program that outlives the wait must not be killed when a window or the
    // application goes away, since it may be writing the converter's memory.
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setWorkingDirectory(QFileInfo(program).absolutePath());
    if (output_file.isEmpty()) {
        process->setProcessChannelMode(QProcess::ForwardedChannels);
    } else {
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setStandardOutputFile(output_file, QIODevice::Truncate);
    }
    process->setStandardInputFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return run;
    }
    run.pid = process->processId();

    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    ProgramRunningWindow running(parent, caption, text);
    running.show();
    centre_on_screen(&running);
    limit.start(limit_ms);
    if (process->state() != QProcess::NotRunning)
        loop.exec();
    running.hide();

    if (process->state() == QProcess::NotRunning) {
        run.outcome = ProgramRun::Outcome::Ended;
        run.exit_code = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
        delete process;
        if (!output_file.isEmpty())
            run.last_output = last_lines(output_file);
    } else {
        run.outcome = ProgramRun::Outcome::Abandoned;
        QObject::disconnect(process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    }
    return run;
}

} // namespace tessera::gui
