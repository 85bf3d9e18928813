/*
 * Tests one path from the New button to the device updater: a new project is created and filled
 * with configuration files from the compiler's test data, then Update Device compiles it. A shell
 * script saved as Ethernet_Update in the workspace records the number of arguments it gets and
 * copies the command file it finds. The update window is filled in from a zero-delay timer with
 * 127.0.0.1. The bank files are compared with a separate compile, the window's size line with the
 * rounded percentage, and the command file with update_command_xml. Closing the main window must
 * then write the address to the settings file.
 */
#include <QFile>
#include <QTimer>

#include "GuiTestSupport.h"
#include "core/compiler/Compiler.h"
#include "gui/shell/TFNew_Project.h"
#include "gui/update/TFBoot.h"
#include "core/update/UpdateCommandFile.h"

namespace tessera::gui::test {
namespace {

namespace fs = std::filesystem;

const fs::path Project_Files = fs::path(QT_TESTCASE_SOURCEDIR) / ".." / "data" / "compiler" / "full";

// Turns a byte span into a string so it can be compared with the text read back from a bank file.
std::string bytes_text(std::span<const uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class UpdateDeviceTest : public GuiTest {
protected:
    // The script changes into its own folder so its output lands in the workspace, and it needs
    // the owner's execute bit to be run.
    void install_updater() {
        const fs::path file = ws() / "Ethernet_Update";
        write_text(file, "#!/bin/sh\ncd \"$(dirname \"$0\")\"\necho \"$#\" > updater_args.txt\n"
                         "cp Ethernet_Update.xml updater_saw.xml\n");
        QFile::setPermissions(QString::fromStdString(file.string()),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Presses "Update Device"; `in_window` runs inside the update window when it opens.
    bool press_update_device(const std::function<void(TFBoot&)>& in_window) {
        bool opened = false;
        // Owned here, so it never fires in a later test when the window does not open.
        QTimer in_modal;
        in_modal.setSingleShot(true);
        QObject::connect(&in_modal, &QTimer::timeout, [&] {
            TFBoot& b = *main_->FBoot;
            // Records whether the update window was up when the timer fired, so the test can tell
            // that the click opened it.
            opened = b.isVisible();
            in_window(b);
            // Closing the window ends the modal loop, which lets the click return.
            b.reject();
        });
        // The zero-delay timer fires inside the modal loop that the click below starts.
        in_modal.start(0);
        main_->Btn_CreateBin->click();
        return opened;
    }
};

TEST_F(UpdateDeviceTest, FromNewConfigurationToTheUpdaterOverLoopback) {
    TFTesseraFirmWare& w = start();
    // The callback is set up before the click so it runs inside the new-project dialog that
    // Btn_New opens.
    when_modal([&] {
        w.FNew_Project->E_New_Proj->setText("Plant 7");
        w.FNew_Project->Btn_OK->click();
    });
    w.Btn_New->click();
    const fs::path project = ws() / "PROJECTS" / "Plant 7";
    ASSERT_EQ(ctx_->app.Dir_Project, project);
    for (const char* name : {"ParGen.xml", "S7_Protocol.xml", "LoRaWAN_Gateway.xml"})
        fs::copy_file(Project_Files / name, project / name);
    install_updater();
    // The firmware image comes from outside; the updater is sent it with the banks.
    write_text(ws() / "MASTER" / "Img2231.sim", "firmware");

    QString bank_sizes;
    const bool opened = press_update_device([&](TFBoot& b) {
        bank_sizes = b.L_Bank_Sizes->text();
        // Fills the four address fields with 127, 0, 0 and 1.
        for (size_t i = 0; i < 4; ++i)
            b.E_IP[i]->setText(i == 0 ? "127" : i == 3 ? "1" : "0");
        b.Btn_Update->click();
    });

    ASSERT_TRUE(opened);
    // The whole run must finish without showing any message box.
    EXPECT_TRUE(shown_texts().empty());
    // A second compile of the same files gives the bank bytes that the written files must match.
    ConfigurationCompiler compiler;
    compiler.Compile_Configuration(ProjectFiles::In_Folder(project));
    EXPECT_EQ(read_text(project / "bin" / "bank1.bin"), bytes_text(compiler.Bank1()));
    EXPECT_EQ(read_text(project / "bin" / "bank2.bin"), bytes_text(compiler.Bank2()));
    EXPECT_EQ(fs::file_size(project / "bin" / "bank1.bin"), 2048u);
    // Adding 262144, half of 524288, before dividing rounds to the nearest whole number; for
    // example, 100000 bytes gives 10262144 / 524288, which is 19.
    const size_t bank2 = compiler.Bank2().size();
    // Whole per cent, rounded to the nearest as the LoRaWAN window and the command line round it.
    EXPECT_EQ(bank_sizes.toStdString(), "Written: bank1.bin 2048 bytes, bank2.bin " + std::to_string(bank2) +
                                            " bytes (bank 2 holds " + std::to_string(bank2) + " of 524288 bytes, " +
                                            std::to_string((bank2 * 100 + 262144) / 524288) + " percent)");

    // "0\n" means the updater was run with no arguments.
    EXPECT_EQ(read_text(ws() / "updater_args.txt"), "0\n");
    const std::string saw = read_text(ws() / "updater_saw.xml");
    EXPECT_NE(saw.find("<IP_Address_Dev>127.0.0.1</IP_Address_Dev>"), std::string::npos);
    EXPECT_NE(saw.find("<Ope_FileName>" + (project / "bin" / "bank1.bin").string() + "</Ope_FileName>"),
              std::string::npos);
    EXPECT_NE(saw.find("<Ope_FileName>" + (project / "bin" / "bank2.bin").string() + "</Ope_FileName>"),
              std::string::npos);
    // Beyond the single fields checked above, the whole command file must equal the one
    // update_command_xml builds from the same values.
    EXPECT_EQ(saw, update_command_xml({{"127", "0", "0", "1"}, 0, true, ws() / "MASTER", project}));

    // The address reaches the settings file at exit.
    close_main();
    // The address is written to the settings file only when the main window closes.
    EXPECT_NE(read_text(settings_file()).find("<ipaddress>127.0.0.1</ipaddress>"), std::string::npos);
}

} // namespace
} // namespace tessera::gui::test
