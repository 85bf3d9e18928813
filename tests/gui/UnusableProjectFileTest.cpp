// An editing window opened on a project file that exists as something else (a FIFO, a folder, another
// document) says so and OK never replaces it; nor does OK replace a read-only file.
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "GuiTestSupport.h"
#include "gui/common/MessageBox.h"
#include "gui/lorawan/TFLoRaWAN_Gateway.h"
#include "gui/s7/TFS7_Protocol_Set_Access.h"
#include "gui/settings/TFParGen.h"

namespace tessera::gui {
namespace {

namespace fs = std::filesystem;

// Test fixture for the editing windows, parameterised by window type; check() is the shared body
// of the file-kind tests below.
template <class W> class UnusableFile : public test::EditingWindowTest<W> {
protected:
    // Opens the window on `file` made by `make`, presses OK, and checks both reports and that nothing changed.
    void check(const fs::path& file, const std::function<void(const fs::path&)>& make, const QString& opening,
               const std::string& reason) {
        // The file's kind and, for a regular file, its bytes are recorded before the window opens,
        // so the test can show afterwards that nothing changed; a FIFO is not read, because
        // reading one with no writer blocks.
        make(file);
        const fs::file_type kind = fs::symlink_status(file).type();
        const std::string bytes = kind == fs::file_type::regular ? test::read_text(file) : "";
        this->window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(this->window.get()));
        // The report comes after the window is shown, so the test polls until it is there.
        ASSERT_TRUE(test::wait_until([&] { return !MessageBox::shown().empty(); }));
        const std::vector<QString> first = this->shown();
        // Opening gives exactly one report, which starts with the window's own phrase and holds
        // "File <path> <reason>".
        ASSERT_EQ(first.size(), 1u);
        EXPECT_TRUE(first[0].startsWith(opening)) << first[0].toStdString();
        EXPECT_NE(first[0].indexOf(QString::fromStdString("File " + file.string() + " " + reason)), -1)
            << first[0].toStdString();

        // OK repeats the same report rather than saving, so the list then holds it twice and the
        // window stays open.
        QTest::mouseClick(this->window->Btn_OK, Qt::LeftButton);
        EXPECT_EQ(this->shown(), (std::vector<QString>{first[0], first[0]}));
        EXPECT_TRUE(this->window->isVisible());
        // symlink_status compares the link itself, so a link that was replaced by a regular file
        // would fail here.
        EXPECT_EQ(fs::symlink_status(file).type(), kind);
        if (kind == fs::file_type::regular) {
            EXPECT_EQ(test::read_text(file), bytes);
        }
        // reject() closes the window without saving.
        this->window->reject();
    }
};

// Makes a named pipe with mode 0644 at the given path.
void make_fifo(const fs::path& p) {
    ::mkfifo(p.c_str(), 0644);
}
void make_folder(const fs::path& p) {
    fs::create_directory(p);
}

using ParGenWindow = UnusableFile<TFParGen>;
using S7Window = UnusableFile<TFS7_Protocol_Set_Access>;
using LoRaWANWindow = UnusableFile<TFLoRaWAN_Gateway>;

// A well-formed file of another kind, told apart by its root element, must not be read as
// communication settings.
TEST_F(ParGenWindow, ForeignDocumentIsNeitherLoadedNorReplaced) {
    check(
        ctx.app.File_ParGen,
        [](const fs::path& p) {
            test::write_text(p, "<S7_Protocol><S7_Protocol_Read/><S7_Protocol_Write/></S7_Protocol>");
        },
        "These settings cannot be loaded from the file, and OK will not replace it: ",
        "is not a communication settings file: its root element is S7_Protocol");
}

TEST_F(ParGenWindow, FifoIsNeitherReadNorReplaced) {
    // Only the start of the opening phrase is checked here.
    check(ctx.app.File_ParGen, make_fifo, "These settings cannot be loaded", "is a FIFO, not a regular file");
}

// No write bit at all: refused for every user, root included. The save fails and the window stays open.
TEST_F(ParGenWindow, ReadOnlyFileIsNotReplaced) {
    // The file is readable, so opening succeeds; only the write on OK is refused.
    const fs::path file = ctx.app.File_ParGen;
    test::write_text(file, "<Par_Gen><Eth_Conn_Device_Name>kept</Eth_Conn_Device_Name></Par_Gen>");
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->E_EthConn_Device_Name->setText("changed");
    QTest::mouseClick(window->Btn_OK, Qt::LeftButton);
    // Exactly one report, from the save, since loading a readable file raises none.
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_NE(shown()[0].indexOf(QString::fromStdString(file.string() + ": the file is read-only")), -1)
        << shown()[0].toStdString();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(test::read_text(file), "<Par_Gen><Eth_Conn_Device_Name>kept</Eth_Conn_Device_Name></Par_Gen>");
    // The save must not change the mode bits to make the file writable.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    window->reject();
}

TEST_F(S7Window, FolderIsNotReplaced) {
    check(ctx.app.File_S7_Protocol, make_folder, "The S7comm rules cannot be loaded from the file, and OK will not",
          "is a folder, not a regular file");
}

// The link points at a path that does not exist, so it is dangling from the start.
TEST_F(LoRaWANWindow, LinkToAMissingTargetIsNotReplaced) {
    check(
        ctx.app.File_LoRaWAN_Gateway, [](const fs::path& p) { fs::create_symlink("/nonexistent/share/G.xml", p); },
        "The LoRaWAN devices cannot be loaded from the file, and OK will not",
        "is a symbolic link whose target is missing");
}

} // namespace
} // namespace tessera::gui
