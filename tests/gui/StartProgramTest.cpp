/*
 * Tests Start_Program, which runs an updater with no arguments in the updater's own folder and
 * waits for it. While it waits, a modal window with a moving bar blocks the other windows. It
 * returns Ended when the program finishes, Abandoned with the pid when the wait limit passes while
 * the program keeps running, and NotStarted, with no message or window, when the program cannot
 * start. Each test writes small shell scripts into a fresh temporary folder.
 */
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "GuiTestSupport.h"
#include "gui/common/MessageBox.h"
#include "gui/update/StartProgram.h"

#include <sys/types.h>

namespace tessera::gui::test {
namespace {

namespace fs = std::filesystem;

class StartProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        MessageBox::clear();
    }

    fs::path dir() const { return dir_.path().toStdString(); }

    // Writes a sh script; executable is false only for the case that must fail to start.
    QString script(const std::string& name, const std::string& body, bool executable = true) {
        const fs::path file = dir() / name;
        write_text(file, "#!/bin/sh\n" + body);
        if (executable)
            QFile::setPermissions(QString::fromStdString(file.string()),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return QString::fromStdString(file.string());
    }

    // No arguments and no parent. "Running" is the text the modal window must show.
    static ProgramRun run(const QString& program, int limit_ms = Program_Wait_Limit_ms) {
        return Start_Program(program, {}, nullptr, "Update", "Running", limit_ms);
    }

    QTemporaryDir dir_;
};

TEST_F(StartProgramTest, RunsTheProgramWithoutParametersInItsFolderAndWaitsForIt) {
    write_text(dir() / "Ethernet_Update.xml", "<Ethernet_Update/>");
    // The script records its argument count and whether the XML file is in its working folder,
    // which proves it runs in its own folder. The sleep keeps it running when the 100 ms timer
    // fires.
    const QString updater = script("Ethernet_Update", "echo \"$#\" > args.txt\n"
                                                      "[ -f ./Ethernet_Update.xml ] && echo found > found.txt\n"
                                                      "sleep 0.3\n"
                                                      "echo done > done.txt\n");
    QPushButton other("Other");
    other.show();
    int other_clicks = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++other_clicks; });
    QString modal_during_wait;
    bool moving_bar = false;
    // Fires inside the wait's event loop. It reads the modal window (maximum 0 makes the bar move)
    // and clicks the other button, which the modal wait must block.
    QTimer::singleShot(100, [&] {
        if (auto* w = qobject_cast<ProgramRunningWindow*>(QApplication::activeModalWidget())) {
            modal_during_wait = w->L_Running->text();
            moving_bar = w->isVisible() && w->PB_Running->maximum() == 0;
        }
        QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, other.rect().center());
    });

    const ProgramRun r = run(updater);

    EXPECT_EQ(r.outcome, ProgramRun::Outcome::Ended);
    EXPECT_EQ(read_text(dir() / "args.txt"), "0\n");
    EXPECT_EQ(read_text(dir() / "found.txt"), "found\n");
    EXPECT_EQ(read_text(dir() / "done.txt"), "done\n");
    EXPECT_EQ(modal_during_wait, "Running");
    EXPECT_TRUE(moving_bar);
    EXPECT_EQ(other_clicks, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(StartProgramTest, LeavesAProgramRunningPastTheLimit) {
    // exec makes the returned pid the sleeping process itself, so kill(pid, 0) tells whether it is
    // still alive.
    const QString updater = script("Ethernet_Update", "exec sleep 60\n");

    const ProgramRun r = run(updater, 300);

    EXPECT_EQ(r.outcome, ProgramRun::Outcome::Abandoned);
    ASSERT_GT(r.pid, 0);
    const pid_t pid = static_cast<pid_t>(r.pid);
    EXPECT_EQ(::kill(pid, 0), 0) << "the program was stopped at the limit";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ::kill(pid, SIGKILL);
    // The abandoned process object reaps the program and goes away by itself.
    EXPECT_TRUE(wait_until([pid] { return ::kill(pid, 0) != 0; }));
}

TEST_F(StartProgramTest, AFailureToStartReturnsAtOnceAndShowsNothing) {
    struct Case {
        const char* what;
        QString program;
    };
    // A path that does not exist and a script without execute permission both return at once.
    const Case cases[] = {
        {"missing", QString::fromStdString((dir() / "Ethernet_Update").string())},
        {"not executable", script("Not_Executable", "exit 0\n", false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun r = run(c.program);
        EXPECT_EQ(r.outcome, ProgramRun::Outcome::NotStarted);
        EXPECT_TRUE(MessageBox::shown().empty());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

} // namespace
} // namespace tessera::gui::test
