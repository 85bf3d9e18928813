#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "GuiTestSupport.h"
#include "shell/TFSoftOptions.h"

namespace tessera::gui::test {
namespace {

// A one-answer-per-connection HTTP server on 127.0.0.1 and an ephemeral port; remembers the request lines.
class LocalHttpServer {
public:
    explicit LocalHttpServer(std::string response) : response_(std::move(response)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 4) != 0)
            return;
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LocalHttpServer() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        ::close(fd_);
    }

    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<std::string> request_lines() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0)
                continue;
            std::string request;
            char buffer[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                pollfd c{client, POLLIN, 0};
                if (::poll(&c, 1, 2000) <= 0)
                    break;
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(request.substr(0, request.find("\r\n")));
            }
            ::send(client, response_.data(), response_.size(), MSG_NOSIGNAL);
            ::close(client);
        }
    }

    std::string response_;
    int fd_ = -1;
    unsigned short port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

std::string http_answer(const std::string& status, const std::string& body) {
    return "HTTP/1.0 " + status + "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

struct Case {
    const char* what;
    std::string response; // empty: nothing listens on the port
    bool newer;
};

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
    static std::string closed_port_url() {
        LocalHttpServer gone(http_answer("200 OK", ""));
        return gone.base_url();
    }
};

TEST_F(UpdateCheckTest, TimerCheckShowsOrHidesTheLink) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        std::unique_ptr<LocalHttpServer> server;
        if (!c.response.empty())
            server = std::make_unique<LocalHttpServer>(c.response);
        TFTesseraFirmWare& w = start_with_service(server ? server->base_url() : closed_port_url());
        ASSERT_TRUE(w.Timer_Update->isActive());
        EXPECT_EQ(w.Timer_Update->interval(), 60000);

        int answers = 0;
        bool newer = !c.newer;
        QObject::connect(&w, &TFTesseraFirmWare::update_check_shown, [&](bool n) {
            newer = n;
            ++answers;
        });
        w.Timer_UpdateTimer();
        EXPECT_FALSE(w.Timer_Update->isActive());
        ASSERT_TRUE(wait_until([&] { return answers == 1; }));
        EXPECT_EQ(newer, c.newer);
        EXPECT_EQ(w.LL_Update->isVisible(), c.newer);
        if (c.newer) {
            EXPECT_EQ(w.LL_Update->text(), "<a href=\"http://www.norvane.example/Home/download/download.asp#KG-2231\">"
                                           "New Version Available. Click Here for more Details</a>");
            emit w.LL_Update->linkActivated("http://www.norvane.example/Home/download/download.asp#KG-2231");
            ASSERT_EQ(opened_urls().size(), 1u);
            EXPECT_EQ(opened_urls()[0].fragment(), "KG-2231");
        }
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
        EXPECT_EQ(o.LL_Check_Update->textFormat(), c.newer ? Qt::RichText : Qt::PlainText);
        EXPECT_TRUE(o.Btn_Check_Update->isEnabled());
        TearDown();
    }
}

TEST_F(UpdateCheckTest, SwitchedOffDuringTheRequestStaysOff) {
    LocalHttpServer server(http_answer("200 OK", "VER. 1.000"));
    TFTesseraFirmWare& w = start_with_service(server.base_url());
    int answers = 0;
    QObject::connect(&w, &TFTesseraFirmWare::update_check_shown, [&](bool) { ++answers; });
    w.Timer_UpdateTimer();
    ctx_->app.Enable_Update = false;
    w.apply_timer_rule();
    ASSERT_TRUE(wait_until([&] { return answers == 1; }));
    EXPECT_FALSE(w.Timer_Update->isActive());
}

} // namespace
} // namespace tessera::gui::test
