#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/common/GuiContext.h"
#include "gui/common/FindBar.h"
#include "gui/common/MessageBox.h"
#include "gui/shell/TFTesseraFirmWare.h"

namespace tessera::gui::test {

// Links the program would have opened in the browser during the current test.
std::vector<QUrl>& opened_urls();

std::string read_text(const std::filesystem::path& file);
void write_text(const std::filesystem::path& file, const std::string& text);

// A turn of the mouse wheel over `widget` (120 = one notch away from the user), as the window system delivers
// it: through the application, handed on to the parents while nobody accepts it.
void wheel(QWidget* widget, int angle);

// In a find bar: types `text` and presses Enter, or with nullptr presses F3 for the next match.
void find(FindBar& bar, const char* text);

// The dialogs that open on demand (memory map, payload tester, rule copy, CSV import preview), made with the
// texts of `ctx` as their windows make them, for checks that walk every control.
class OnDemandDialogs {
public:
    explicit OnDemandDialogs(GuiContext& ctx);
    ~OnDemandDialogs();
    std::vector<QWidget*> all() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// Processes events until `done` holds or a generous bound passes (a wait, not a speed check).
bool wait_until(const std::function<bool()>& done, int bound_ms = 20000);

// Runs `action` once the modal loop that the next call opens is running. A dialog that the action should
// have closed but did not is cancelled afterwards, so a fault fails the test instead of hanging it.
inline void when_modal(std::function<void()> action) {
    QTimer::singleShot(0, [action = std::move(action)] {
        const QPointer<QDialog> dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        action();
        if (dialog && dialog->isVisible())
            dialog->reject();
    });
}

// A fresh workspace per test, the message boxes scripted, and the main window started on demand.
class GuiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path ws() const { return workspace_->path().toStdString(); }
    std::filesystem::path settings_file() const { return ws() / "Tessera.xml"; }
    // Runs the program's start-up on the workspace as it is now and shows the main window.
    TFTesseraFirmWare& start(TFTesseraFirmWare::Windows windows = TFTesseraFirmWare::Windows::Now);
    // Closes the main window as the user would, which writes the settings file.
    void close_main();
    std::vector<QString> shown_texts() const;

    std::unique_ptr<QTemporaryDir> workspace_;
    // An installed program's shipped LANGUAGE folder; empty for a portable copy.
    std::filesystem::path shipped_language_;
    std::unique_ptr<GuiContext> ctx_;
    std::unique_ptr<TFTesseraFirmWare> main_;
};

// One editing window of type W over a project folder of its own, the message boxes scripted.
template <class W> class EditingWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        MessageBox::clear();
        ASSERT_TRUE(dir.isValid());
        ctx.table.Build_Default_Strings();
        ctx.app.Dir_Project = dir.path().toStdString();
        ctx.app.Set_Files();
        window = std::make_unique<W>(ctx);
    }
    void TearDown() override {
        window.reset();
        MessageBox::clear();
    }
    // The texts of the message boxes shown so far, in order.
    static std::vector<QString> shown() {
        std::vector<QString> texts;
        for (const MessageBox::Shown& m : MessageBox::shown())
            texts.push_back(m.text);
        return texts;
    }

    QTemporaryDir dir;
    GuiContext ctx;
    std::unique_ptr<W> window;
};

} // namespace tessera::gui::test
