/*
 * Tests the update window TFBoot. It covers its texts and panels, the four IP fields filled from
 * the remembered address, the dot key, the reachability check, the files an operation needs, the
 * command file given to the external updater and the result shown afterwards. The fixture makes
 * project P1 with two bank files and a firmware file, and a settings file naming P1 and a
 * remembered address. boot() replaces the window's echo client factory with FakeEchoClient, driven
 * by a shared EchoScript, and its timing with a simulated clock, so no network or real waiting is
 * used. install_updater writes a shell script in the updater's place that records what it
 * received.
 */
#include <QApplication>
#include <QFile>
#include <QTest>

#include <deque>
#include <memory>
#include <optional>

#include "GuiTestSupport.h"
#include "core/common/Error.h"
#include "gui/update/TFBoot.h"
#include "core/update/UpdateCommandFile.h"

namespace tessera::gui::test {
namespace {

namespace fs = std::filesystem;

// What the fake echo clients answer and what they were asked.
struct EchoScript {
    std::deque<size_t> replies; // data length of the reply to each request; none left: no reply
    // Each host a request was sent to, in order. cannot_open makes the factory throw
    // EchoUnavailable, and send_throws makes send throw Error.
    std::vector<std::string> hosts;
    bool cannot_open = false;
    bool send_throws = false;
};

class FakeEchoClient : public EchoClient {
public:
    explicit FakeEchoClient(std::shared_ptr<EchoScript> script) : script_(std::move(script)) {}
    // Each request pops at most one scripted reply into pending_. With none left, nothing is
    // pending and the request goes unanswered.
    void send(const std::string& host, std::string_view) override {
        if (script_->send_throws)
            throw Error("Not an IPv4 address: " + host);
        script_->hosts.push_back(host);
        if (!script_->replies.empty()) {
            pending_ = script_->replies.front();
            script_->replies.pop_front();
        }
    }
    // Hands the pending reply out once and clears it, so a second read without a new request gets
    // nothing.
    std::optional<size_t> take_reply() override { return std::exchange(pending_, std::nullopt); }

private:
    std::shared_ptr<EchoScript> script_;
    std::optional<size_t> pending_;
};

class TFBootTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        fs::create_directories(ws() / "PROJECTS" / "P1" / "bin");
        // What the updater sends: the firmware from outside, the banks of step 5.
        fs::create_directories(ws() / "MASTER");
        for (const fs::path& file : {firmware(), ws() / "PROJECTS" / "P1" / "bin" / "bank1.bin",
                                    ws() / "PROJECTS" / "P1" / "bin" / "bank2.bin"})
            write_text(file, "image");
        write_text(settings_file(), "<Conf_Settings><lastproj><projectname>P1</projectname></lastproj>"
                                    "<lastipadd><ipaddress>192.168.2.205</ipaddress></lastipadd></Conf_Settings>");
    }

    fs::path firmware() const { return ws() / "MASTER" / "Img2231.sim"; }

    // The update window of a started program, answering echo requests from `echo` on a simulated clock.
    TFBoot& boot() {
        // The hooks are set after start() builds the window and before any update click uses them.
        TFBoot& b = *start().FBoot;
        // echo is read at each call, so a test can replace *echo between cases and the next check
        // sees the new script.
        b.echo_client_factory = [this]() -> std::unique_ptr<EchoClient> {
            if (echo->cannot_open)
                throw EchoUnavailable("no ICMP socket may be opened and no ping program was found");
            return std::make_unique<FakeEchoClient>(echo);
        };
        // The pause only advances clock_ms, so waits cost no real time. on_pause lets a test act
        // in the middle of a check.
        b.ping_timing = [this] {
            return PingTiming{[this] { return clock_ms; },
                              [this](int ms) {
                                  clock_ms += ms;
                                  if (on_pause)
                                      on_pause();
                              }};
        };
        return b;
    }

    // A stand-in for the external updater that records its arguments and the command file it found.
    void install_updater() {
        const fs::path file = ws() / "Ethernet_Update";
        // The script moves to its own folder, records its argument count and copies the command
        // file it found, which proves the file existed when it ran.
        write_text(file, "#!/bin/sh\ncd \"$(dirname \"$0\")\"\necho \"$#\" > updater_args.txt\n"
                         "cp Ethernet_Update.xml updater_saw.xml\n");
        QFile::setPermissions(QString::fromStdString(file.string()),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    static void type_fields(TFBoot& b, const std::array<QString, 4>& texts) {
        for (size_t i = 0; i < 4; ++i)
            b.E_IP[i]->setText(texts[i]);
    }

    std::shared_ptr<EchoScript> echo = std::make_shared<EchoScript>();
    int64_t clock_ms = 0;
    std::function<void()> on_pause;
};

TEST_F(TFBootTest, TextsFromTheStringTable) {
    TFBoot& b = boot();
    b.show();
    struct Case {
        QString actual;
        const char* expected;
    };
    const Case cases[] = {
        {b.windowTitle(), "Update Device by Ethernet (UDP)"},
        {b.title.L_SW_Code->text(), "KQ-2231"},
        {b.title.L_SW_Desc->text(), "Update Device Using the Ethernet Port"},
        {b.L_IP_Address->text(), "Insert the IP Address of Device"},
        {b.L_List_Device->text(), "List of Devices Find in Network"},
        {b.Btn_Search->text(), "Search"},
        {b.ACG_List_Devices->horizontalHeaderItem(0)->text(), "IP Address"},
        {b.ACG_List_Devices->horizontalHeaderItem(1)->text(), "MAC Address"},
        {b.CB_Find_All_Norvane->text(), "Find all Norvane Devices"},
        {b.L_Update_Option->text(), "Select Update Options"},
        {b.CB_Update_Options->itemText(0), "Firmware + Configuration"},
        {b.CB_Update_Options->itemText(1), "Firmware"},
        {b.CB_Update_Options->itemText(2), "Configuration"},
        {b.CB_Update_Option_Read_Back->text(), "Read Back"},
        {b.Btn_Cancel->text(), "Cancel"},
        {b.Btn_Update->text(), "Execute Update Firmware"},
        {b.E_IP[0]->toolTip(), "Insert first byte of IP Address"},
        {b.E_IP[1]->toolTip(), "Insert second byte of IP Address"},
        {b.E_IP[2]->toolTip(), "Insert third byte of IP Address"},
        {b.E_IP[3]->toolTip(), "Insert fourth byte of IP Address"},
        {b.Btn_Search->toolTip(), "Serch Norvane Device in Network"},
        {b.ACG_List_Devices->toolTip(), "Select a device in the list"},
        {b.CB_Find_All_Norvane->toolTip(), "Enable or disable the option to find all Norvane Devices"},
        {b.CB_Update_Options->toolTip(), "Select the operation to do in update"},
        {b.CB_Update_Option_Read_Back->toolTip(),
         "Enable or disable the possibility to read back the Firmware/Configuration"},
        {b.Btn_Cancel->toolTip(), "Exit without to do the Update"},
        {b.Btn_Update->toolTip(), "Start the update of Device"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, QString::fromUtf8(c.expected));
    // Refilled, not appended, on every re-labelling.
    b.Set_Lang();
    EXPECT_EQ(b.CB_Update_Options->count(), 3);
    b.hide();
}

TEST_F(TFBootTest, ShowsTheEthernetPanelsAndFocusesTheFirstField) {
    TFBoot& b = boot();
    b.show();
    EXPECT_TRUE(b.P_IP_Address->isVisible());
    EXPECT_TRUE(b.P_Options->isVisible());
    EXPECT_FALSE(b.P_Eth_Search->isVisible());
    EXPECT_FALSE(b.P_Serial->isVisible());
    EXPECT_EQ(b.width(), 449);
    EXPECT_EQ(b.focusWidget(), b.E_IP[0]);
    EXPECT_TRUE(b.CB_Update_Option_Read_Back->isChecked());
    EXPECT_EQ(b.CB_Update_Options->currentIndex(), 0);
    b.hide();
}

// Each case first types 7 into every field, so fields still showing 7 mean the remembered address
// was rejected. Spaces around the parts are accepted. A part above 255, three or five parts, or an
// empty text are not.
TEST_F(TFBootTest, RememberedAddressFillsTheFieldsOnlyWhenValid) {
    struct Case {
        const char* remembered;
        std::array<const char*, 4> fields;
    };
    const Case cases[] = {
        {"192.168.1.50", {"192", "168", "1", "50"}}, {" 10 . 0 . 0 . 7 ", {"10", "0", "0", "7"}},
        {"10.0.0.300", {"7", "7", "7", "7"}},        {"10.0.0", {"7", "7", "7", "7"}},
        {"10.0.0.1.2", {"7", "7", "7", "7"}},        {"", {"7", "7", "7", "7"}},
    };
    TFBoot& b = boot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remembered);
        type_fields(b, {"7", "7", "7", "7"});
        ctx_->app.Update_IP_Address = c.remembered;
        b.show();
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(b.E_IP[i]->text(), c.fields[i]) << i;
        b.hide();
    }
}

TEST_F(TFBootTest, DotKeyMovesToTheNextFieldAndIsNeverTyped) {
    TFBoot& b = boot();
    b.show();
    // Each character goes to whichever field has the focus, so a dot moves on to the next field.
    // The final dot on the fourth field leaves the focus there.
    for (const char ch : std::string("192.168.1.50.")) {
        QWidget* target = b.focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, ch);
    }
    EXPECT_EQ(b.E_IP[0]->text(), "192");
    EXPECT_EQ(b.E_IP[1]->text(), "168");
    EXPECT_EQ(b.E_IP[2]->text(), "1");
    EXPECT_EQ(b.E_IP[3]->text(), "50");
    EXPECT_EQ(b.focusWidget(), b.E_IP[3]);

    // A next field that cannot take the focus keeps it where it is; the dot is still dropped.
    b.E_IP[1]->setEnabled(false);
    b.E_IP[0]->setFocus();
    b.E_IP[0]->setText("10");
    b.E_IP[0]->end(false);
    QTest::keyClick(b.E_IP[0], '.');
    EXPECT_EQ(b.focusWidget(), b.E_IP[0]);
    EXPECT_EQ(b.E_IP[0]->text(), "10");
    b.hide();
}

TEST_F(TFBootTest, UnansweredChecksShowTheirMessageAndChangeNothing) {
    struct Case {
        const char* what;
        std::deque<size_t> replies;
        bool cannot_open;
        bool send_throws;
        MessageBox::Kind kind;
        std::string message;
    };
    // 600 empty replies count as no answer. A single real reply followed by silence is not enough
    // either. A failure to open the echo socket and a send that throws give errors instead of
    // warnings.
    const Case cases[] = {
        {"only empty replies", std::deque<size_t>(600, 0), false, false, MessageBox::Kind::Warning,
         "Device Not Found!"},
        // A converter switched off at a right address does not answer: not found, not a wrong address.
        {"no reply", {}, false, false, MessageBox::Kind::Warning, "Device Not Found!"},
        {"answers, then goes silent", {24}, false, false, MessageBox::Kind::Warning, "Device Not Found!"},
        {"no echo socket and no ping program", {24, 24}, true, false, MessageBox::Kind::Error,
         "No echo request can be sent to the device (no ICMP socket may be opened and no ping program was found). "
         "Allow unprivileged ICMP for your user group (sysctl net.ipv4.ping_group_range), give Tessera the "
         "CAP_NET_RAW capability, or install the system's ping program (package iputils-ping)."},
        {"not a host", {24, 24}, false, true, MessageBox::Kind::Error, "Error!!! Check the Ip Address"},
    };
    install_updater();
    TFBoot& b = boot();
    b.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageBox::clear();
        *echo = EchoScript{c.replies, {}, c.cannot_open, c.send_throws};
        type_fields(b, {"10", "1", "2", "x"});
        // Option 2 is chosen, yet Update_Option must stay 0, because a failed check stores
        // nothing.
        b.CB_Update_Options->setCurrentIndex(2);
        b.Btn_Update->click();
        ASSERT_EQ(MessageBox::shown().size(), 1u);
        EXPECT_EQ(MessageBox::shown()[0].kind, c.kind);
        EXPECT_EQ(MessageBox::shown()[0].text.toStdString(), c.message);
        EXPECT_FALSE(fs::exists(ws() / "Ethernet_Update.xml"));
        EXPECT_FALSE(fs::exists(ws() / "updater_args.txt"));
        EXPECT_EQ(ctx_->app.Update_IP_Address, "192.168.2.205");
        EXPECT_EQ(ctx_->app.Update_Option, 0);
        EXPECT_TRUE(b.isVisible());
    }
    b.hide();
}

TEST_F(TFBootTest, AnEmptyReplyThenARealOneSucceeds) {
    install_updater();
    TFBoot& b = boot();
    b.show();
    // The empty first reply does not stop the check: the replies that follow make it succeed with
    // ping_res 1.
    echo->replies = {0, 24, 24};
    type_fields(b, {"192", "168", "1", "50"});
    b.Btn_Update->click();
    EXPECT_TRUE(MessageBox::shown().empty());
    EXPECT_EQ(b.ping_res, 1);
    ASSERT_FALSE(echo->hosts.empty());
    // The host is the four fields joined with dots.
    EXPECT_EQ(echo->hosts[0], "192.168.1.50");
    EXPECT_EQ(read_text(ws() / "updater_args.txt"), "0\n");
    b.hide();
}

TEST_F(TFBootTest, OperationsAndReadBackReachTheCommandFileAndAreKeptForTheRun) {
    struct Case {
        int option;
        bool read_back;
    };
    const Case cases[] = {{0, true}, {0, false}, {1, true}, {1, false}, {2, true}, {2, false}};
    install_updater();
    TFBoot& b = boot();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "option " << c.option << ", read back " << c.read_back);
        b.show();
        echo->replies = {24, 24};
        // A last byte of 50 + option gives each case its own address, so the stored address shows
        // that this run saved it.
        const std::string last = std::to_string(50 + c.option);
        type_fields(b, {"192", "168", "1", QString::fromStdString(last)});
        b.CB_Update_Options->setCurrentIndex(c.option);
        b.CB_Update_Option_Read_Back->setChecked(c.read_back);
        b.Btn_Update->click();

        EXPECT_TRUE(MessageBox::shown().empty());
        // The expected file is built with update_command_xml from the fields, the option, read
        // back and the master and project folders. It is compared with both the file written and
        // the copy the updater saw.
        const UpdateCommand expected{
            {"192", "168", "1", last}, c.option, c.read_back, ctx_->app.Dir_Master, ctx_->app.Dir_Project};
        EXPECT_EQ(read_text(ws() / "Ethernet_Update.xml"), update_command_xml(expected));
        EXPECT_EQ(read_text(ws() / "updater_saw.xml"), update_command_xml(expected));
        EXPECT_EQ(ctx_->app.Update_IP_Address, "192.168.1." + last);
        EXPECT_EQ(ctx_->app.Update_Option, c.option);
        EXPECT_EQ(ctx_->app.Update_Read_Back, c.read_back);
        EXPECT_TRUE(b.isVisible());

        // The next showing starts from the choices of this update.
        b.hide();
        // Zeroing the fields shows that the next showing refills them from the stored values and
        // not from what was typed.
        type_fields(b, {"0", "0", "0", "0"});
        b.show();
        EXPECT_EQ(b.E_IP[3]->text().toStdString(), last);
        EXPECT_EQ(b.CB_Update_Options->currentIndex(), c.option);
        EXPECT_EQ(b.CB_Update_Option_Read_Back->isChecked(), c.read_back);
        b.hide();
    }
}

TEST_F(TFBootTest, AFileTheOperationsNeedIsNamedAndNothingStarts) {
    install_updater();
    fs::remove(firmware());
    TFBoot& b = boot();
    const fs::path bank2 = ws() / "PROJECTS" / "P1" / "bin" / "bank2.bin";
    // With the firmware removed, options 0 and 1 fail before any echo request while option 2 still
    // runs. The cases run in order, so the last one breaks bank2 only after option 2 has run.
    const struct {
        const char* name;
        int option;
        std::function<void()> arrange;
        std::string says; // empty: the update runs
    } cases[] = {
        {"firmware and configuration", 0, [] {},
         "The file " + firmware().string() + " needed for this update does not exist: nothing was started."},
        {"firmware", 1, [] {},
         "The file " + firmware().string() + " needed for this update does not exist: nothing was started."},
        {"configuration", 2, [] {}, ""},
        {"configuration, bank 2 a folder",
         2, [&] { fs::remove(bank2), fs::create_directory(bank2); },
         "The file " + bank2.string() + " needed for this update cannot be read: nothing was started."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        MessageBox::clear();
        fs::remove(ws() / "Ethernet_Update.xml");
        echo->hosts.clear();
        echo->replies = {24, 24};
        b.show();
        b.CB_Update_Options->setCurrentIndex(c.option);
        QTest::mouseClick(b.Btn_Update, Qt::LeftButton);
        if (c.says.empty()) {
            EXPECT_TRUE(MessageBox::shown().empty());
            EXPECT_TRUE(fs::exists(ws() / "updater_args.txt"));
            fs::remove(ws() / "updater_args.txt");
        } else {
            ASSERT_EQ(MessageBox::shown().size(), 1u);
            EXPECT_EQ(MessageBox::shown()[0].kind, MessageBox::Kind::Error);
            EXPECT_EQ(MessageBox::shown()[0].text.toStdString(), c.says);
            EXPECT_TRUE(echo->hosts.empty()) << "no echo request";
            EXPECT_FALSE(fs::exists(ws() / "Ethernet_Update.xml"));
            EXPECT_FALSE(fs::exists(ws() / "updater_args.txt"));
        }
        b.hide();
    }
}

TEST_F(TFBootTest, TakesNoClickOrCloseWhileChecking) {
    install_updater();
    TFBoot& b = boot();
    b.show();
    echo->replies = {24, 24};
    type_fields(b, {"10", "0", "0", "1"});
    bool enabled_while_checking = true;
    bool tried = false;
    // Acts on the first simulated pause only. During the check the button is disabled and a click,
    // reject or close has no effect. Afterwards exactly two requests were sent, the window is
    // still open and the updater ran.
    on_pause = [&] {
        if (std::exchange(tried, true))
            return;
        enabled_while_checking = b.Btn_Update->isEnabled();
        b.Btn_Update->click();
        b.reject();
        b.close();
    };
    b.Btn_Update->click();
    EXPECT_FALSE(enabled_while_checking);
    EXPECT_EQ(echo->hosts.size(), 2u);
    EXPECT_TRUE(b.isVisible());
    EXPECT_TRUE(b.Btn_Update->isEnabled());
    EXPECT_EQ(read_text(ws() / "updater_args.txt"), "0\n");
    b.hide();
}

TEST_F(TFBootTest, ACommandFileThatCannotBeWrittenIsReportedAndTheUpdaterNotStarted) {
    install_updater();
    // A folder where the command file belongs: the file cannot replace it.
    fs::create_directories(ws() / "Ethernet_Update.xml");
    TFBoot& b = boot();
    b.show();
    echo->replies = {24, 24};
    // A real click, so the failure travels through the event dispatch to the general error report.
    QTest::mouseClick(b.Btn_Update, Qt::LeftButton);
    ASSERT_EQ(MessageBox::shown().size(), 1u);
    EXPECT_EQ(MessageBox::shown()[0].kind, MessageBox::Kind::Error);
    EXPECT_TRUE(MessageBox::shown()[0].text.contains("Ethernet_Update.xml"))
        << MessageBox::shown()[0].text.toStdString();
    EXPECT_FALSE(fs::exists(ws() / "updater_args.txt"));
    b.hide();
}

TEST_F(TFBootTest, AfterTheUpdaterTheWindowSaysHowItEnded) {
    const struct {
        const char* name;
        const char* script; // nullptr: no updater at all
        std::string says;
    } cases[] = {
        {"updated", "#!/bin/sh\necho sent bank2.bin\nexit 0\n", "The converter was updated"},
        // A failure says so, with the last lines the updater wrote on either stream.
        {"failed",
         "#!/bin/sh\nfor i in 1 2 3 4 5 6 7 8; do echo line $i; done\necho no answer from the boot loader >&2\nexit "
         "3\n",
         "The update failed (exit status 3)\nThe updater's last output:\nline 4\nline 5\nline 6\nline 7\nline 8\n"
         "no answer from the boot loader"},
        {"failed silently", "#!/bin/sh\nexit 1\n", "The update failed (exit status 1)"},
        {"crashed", "#!/bin/sh\nkill -9 $$\n", "The update failed: the updater ended abnormally"},
        {"still running", "#!/bin/sh\nsleep 3\n",
         "The updater was still running when the wait limit of 1 seconds was reached: it was left running"},
        {"missing", nullptr, "The updater could not be started: " + (ws() / "Ethernet_Update").string()},
    };
    TFBoot& b = boot();
    // A 1000 ms limit is shown as "1 seconds", and the 3 s sleep passes it.
    b.program_wait_limit_ms = 1000;
    // 131072 of 524288 bytes is 25 percent; bank1's 2048 bytes is only listed.
    b.Show_Bank_Sizes(2048, 131072);
    b.show();
    EXPECT_EQ(b.L_Bank_Sizes->text(),
              "Written: bank1.bin 2048 bytes, bank2.bin 131072 bytes (bank 2 holds 131072 of 524288 bytes, 25 percent)");
    EXPECT_FALSE(b.L_Update_Result->isVisibleTo(&b));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(ws() / "Ethernet_Update");
        if (c.script) {
            write_text(ws() / "Ethernet_Update", c.script);
            QFile::setPermissions(QString::fromStdString((ws() / "Ethernet_Update").string()),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        echo->replies = {24, 24};
        b.Btn_Update->click();
        // The outcome is shown in L_Update_Result, not in a message box.
        EXPECT_TRUE(MessageBox::shown().empty());
        EXPECT_TRUE(b.L_Update_Result->isVisibleTo(&b));
        EXPECT_EQ(b.L_Update_Result->text().toStdString(), c.says);
        // Nothing is left to cancel.
        EXPECT_EQ(b.Btn_Cancel->text(), "Close");
    }
    // The updater's output is also kept in a log file in the workspace.
    EXPECT_TRUE(fs::exists(ws() / "Ethernet_Update.log"));
    // The next step 5 starts over.
    b.Show_Bank_Sizes(2048, 131072);
    EXPECT_EQ(b.Btn_Cancel->text(), "Cancel");
    EXPECT_FALSE(b.L_Update_Result->isVisibleTo(&b));
    b.hide();
}

} // namespace
} // namespace tessera::gui::test
