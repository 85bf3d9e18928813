/*
 * Tests the program's update check against a local HTTP server that sends one fixed answer, or
 * against a port where nothing listens. Each case writes a settings file with internet and updates
 * enabled, starts the main window, points the version service at the server, and then runs the
 * check by hand, waiting for the window's signal. The tests check that only a newer version shows
 * the download link, that the timer goes from 60000 ms to 7200000 ms around one check, that
 * exactly one GET with the expected request line is sent, and that no message box appears. The
 * options dialog's check button and turning updates off mid-request are tested the same way.
 */
#include "GuiTestSupport.h"
#include "tests/support/LocalHttpServer.h"
#include "gui/shell/TFSoftOptions.h"

namespace tessera::gui::test {
namespace {

using tessera::test::LocalHttpServer;

// Builds a complete HTTP/1.0 answer whose Content-Length is the body's byte count; for example,
// "VER. 1.000\r\n" gives 12.
std::string http_answer(const std::string& status, const std::string& body) {
    return "HTTP/1.0 " + status + "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

struct Case {
    const char* what;
    std::string response; // empty: nothing listens on the port
    // Whether this answer must count as a newer version.
    bool newer;
};

// Only the first answer expects a newer version; the others cover an equal version, a lower-case
// reply, an error status, a redirect and a closed port.
const Case cases[] = {
    {"newer", http_answer("200 OK", "VER. 1.001"), true},
    {"same version", http_answer("200 OK", "VER. 1.000\r\n"), false},
    {"unknown version in lower case", http_answer("200 OK", "ver. 0.000"), false},
    {"server error", http_answer("500 Internal Server Error", "VER. 9.999"), false},
    {"redirect not followed", "HTTP/1.0 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n", false},
    {"nothing listening", "", false},
};

class UpdateCheckTest : public GuiTest {
protected:
    // Starts with both internet choices on and the version service at `base_url`.
    TFTesseraFirmWare& start_with_service(const std::string& base_url) {
        write_text(settings_file(), "<Conf_Settings><lastinternet><enable_internet>1</enable_internet>"
                                    "<enable_update>1</enable_update></lastinternet></Conf_Settings>");
        TFTesseraFirmWare& w = start();
        ctx_->version_base_url = base_url;
        return w;
    }
    // The server lives only for this call, so the URL it returns names a port that no server is
    // serving when the check runs.
    static std::string closed_port_url() {
        LocalHttpServer gone(http_answer("200 OK", ""));
        return gone.base_url();
    }
};

TEST_F(UpdateCheckTest, TimerCheckShowsOrHidesTheLink) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets a fresh workspace and main window through its own SetUp and TearDown
        // pair inside the one test.
        SetUp();
        std::unique_ptr<LocalHttpServer> server;
        if (!c.response.empty())
            server = std::make_unique<LocalHttpServer>(c.response);
        TFTesseraFirmWare& w = start_with_service(server ? server->base_url() : closed_port_url());
        ASSERT_TRUE(w.Timer_Update->isActive());
        // 60000 ms is the interval before any check has answered.
        EXPECT_EQ(w.Timer_Update->interval(), 60000);

        int answers = 0;
        // Starting from the opposite of the expected value means a signal that never set it cannot
        // pass.
        bool newer = !c.newer;
        QObject::connect(&w, &TFTesseraFirmWare::update_check_shown, [&](bool n) {
            newer = n;
            ++answers;
        });
        // The handler is called directly rather than waiting a minute for the timer.
        w.Timer_UpdateTimer();
        // The timer stays stopped while the request is outstanding.
        EXPECT_FALSE(w.Timer_Update->isActive());
        ASSERT_TRUE(wait_until([&] { return answers == 1; }));
        EXPECT_EQ(newer, c.newer);
        EXPECT_EQ(w.LL_Update->isVisible(), c.newer);
        if (c.newer) {
            EXPECT_EQ(w.LL_Update->text(), "<a href=\"http://www.norvane.example/Home/download/download.asp#KG-2231\">"
                                           "New Version Available. Click Here for more Details</a>");
            // Activating the link must open its URL once, fragment included.
            emit w.LL_Update->linkActivated("http://www.norvane.example/Home/download/download.asp#KG-2231");
            ASSERT_EQ(opened_urls().size(), 1u);
            EXPECT_EQ(opened_urls()[0].fragment(), "KG-2231");
        }
        // After an answer of any kind the timer restarts with the longer interval of 7200000 ms.
        EXPECT_TRUE(w.Timer_Update->isActive());
        EXPECT_EQ(w.Timer_Update->interval(), 7200000);
        if (server) {
            const std::vector<std::string> requests = server->request_lines();
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests[0], "GET /home/download/GetversionSW.asp?nomesw=KQ-2231 HTTP/1.0");
        }
        EXPECT_TRUE(MessageBox::shown().empty());
        TearDown();
    }
}

TEST_F(UpdateCheckTest, OptionsCheckButtonShowsTheOutcome) {
    // Only the newer, same-version and nothing-listening cases are used here.
    for (const Case& c : {cases[0], cases[1], cases[5]}) {
        SCOPED_TRACE(c.what);
        SetUp();
        std::unique_ptr<LocalHttpServer> server;
        if (!c.response.empty())
            server = std::make_unique<LocalHttpServer>(c.response);
        start_with_service(server ? server->base_url() : closed_port_url());
        TFSoftOptions& o = *main_->FSoftOptions;
        o.show();
        o.PC_Options->setCurrentWidget(o.TS_Con_Options);
        ASSERT_TRUE(o.Btn_Check_Update->isEnabled());
        int answers = 0;
        QObject::connect(&o, &TFSoftOptions::check_shown, [&](bool) { ++answers; });
        o.Btn_Check_Update->click();
        ASSERT_TRUE(wait_until([&] { return answers == 1; }));
        EXPECT_TRUE(o.LL_Check_Update->isVisible());
        if (c.newer)
            EXPECT_EQ(o.LL_Check_Update->text(),
                      "<a href=\"http://www.norvane.example/Home/download/download.asp#KG-2231\">"
                      "New Version Available. Click Here for more Details</a>");
        else
            EXPECT_EQ(o.LL_Check_Update->text(), "No Update Available");
        // The label switches to rich text only when it holds a link.
        EXPECT_EQ(o.LL_Check_Update->textFormat(), c.newer ? Qt::RichText : Qt::PlainText);
        // The button can be used again once the answer is shown.
        EXPECT_TRUE(o.Btn_Check_Update->isEnabled());
        TearDown();
    }
}

// Turning updates off while a request is outstanding must win over the restart that its answer
// would trigger.
TEST_F(UpdateCheckTest, SwitchedOffDuringTheRequestStaysOff) {
    LocalHttpServer server(http_answer("200 OK", "VER. 1.000"));
    TFTesseraFirmWare& w = start_with_service(server.base_url());
    int answers = 0;
    QObject::connect(&w, &TFTesseraFirmWare::update_check_shown, [&](bool) { ++answers; });
    w.Timer_UpdateTimer();
    ctx_->app.Enable_Update = false;
    // apply_timer_rule is run after the flag changes, just as the options dialog would.
    w.apply_timer_rule();
    ASSERT_TRUE(wait_until([&] { return answers == 1; }));
    EXPECT_FALSE(w.Timer_Update->isActive());
}

} // namespace
} // namespace tessera::gui::test
