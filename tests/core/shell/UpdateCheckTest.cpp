/*
 * Tests the update check: Conv_Version reads a number out of a reply text, and is_newer_version
 * compares a reply against the running version. The address helpers build fixed strings, and
 * Check_Version fetches the reply over HTTP. Each network case starts a LocalHttpServer that
 * serves one canned response and records the raw request, so a case can check both the verdict and
 * what was sent. Every failure case expects no newer version.
 */
#include "core/shell/UpdateCheck.h"

#include <gtest/gtest.h>

#include "tests/support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

using namespace tessera;

// The cases read the text after the first blank, trimmed, or the whole text when there is none.
// That text must be one digit, one skipped separator character and three more digits. For example,
// "VER. 1.0019" reads 1 and 001, giving 1001. Fewer digits or any non-digit, such as "VER. 2.0" or
// "1. 23", gives -1.
TEST(UpdateCheck, ConvVersion) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"1.000", 1000},
        {"VER. 1.002", 1002},
        {"VER. 1,005", 1005}, // the separator is never examined
        {"VER. 1\xC3\xA9"
         "234",
         1234},                   // nor when it is a two-byte character
        {"VER.   1.001  ", 1001}, // text after the first blank, trimmed
        {"VER. 1.0019", 1001},    // characters after the fifth are ignored
        {"1.234", 1234},
        {"VER. 2.0", -1},
        {"VER. ", -1},
        {"", -1},
        {"VER. 1.00a", -1},
        {"VER. x.123", -1}, // no hexadecimal or signed reading of the digits
        {"VER. $.FFF", -1},
        {"VER. -.123", -1},
        {"VER. 1. 23", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Conv_Version(c.text), c.value);
    }
}

// The cases put the boundary at 1000: "VER. 1.001" reads 1001 and is newer, while "VER. 1.000" is
// not. Unreadable replies such as "VER. 9.99x" or an HTML page read -1 and never count as newer.
TEST(UpdateCheck, ReplyRules) {
    const struct {
        const char* reply;
        bool newer;
    } cases[] = {
        {"VER. 1.001", true},  {"VER. 1.000", false},
        {"VER. 0.999", false}, {"VER. 0.000", false},
        {"ver. 0.000", false}, {"  VER. 0.000\r\n", false},
        {"1.234", true},       {"VER. 2.0", false},
        {"VER. 1,005", true},  {"", false},
        {"   ", false},        {"\r\n VER. 1.001 \r\n", true},
        {"VER. 9.99x", false}, {"<html>error</html>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(is_newer_version(c.reply), c.newer);
    }
}

// Each address is compared as an exact string, so any change of case in a path segment, of the
// query or of the fragment fails here.
TEST(UpdateCheck, Addresses) {
    EXPECT_EQ(version_request_url(), "http://www.norvane.example/home/download/GetversionSW.asp?nomesw=KQ-2231");
    EXPECT_EQ(download_page_url(), "http://www.norvane.example/Home/download/download.asp#KG-2231");
    EXPECT_EQ(home_page_url(), "http://www.norvane.example/HOME/default.asp?frompg=KQ-2231");
    EXPECT_EQ(link_label_html(download_page_url(), "No Update"),
              "<a href=\"http://www.norvane.example/Home/download/download.asp#KG-2231\">No Update</a>");
}

namespace {

using tessera::test::LocalHttpServer;

// Content-Length equals the body's byte count, so the client reads the whole body and no more. For
// example, ok("VER. 1.001") announces 10.
std::string ok(const std::string& body) {
    return "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           body;
}

// A port on 127.0.0.1 that nothing listens on.
int closed_port() {
    // sin_port stays 0 from value-initialisation, so bind lets the kernel pick a free loopback
    // port. getsockname then reports it, and the socket is closed without listen, so a connection
    // to that port is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Points the proxy variables curl honours at `proxy` for the lifetime of the object.
class ProxyEnvironment {
public:
    explicit ProxyEnvironment(const std::string& proxy) {
        for (const char* name : Names)
            ::setenv(name, proxy.c_str(), 1);
    }
    ~ProxyEnvironment() {
        for (const char* name : Names)
            ::unsetenv(name);
    }

private:
    static constexpr const char* Names[] = {"http_proxy", "HTTP_PROXY", "ALL_PROXY", "all_proxy"};
};

} // namespace

// Whatever comes back, the server must have seen exactly one request. That shows a redirect is not
// followed and a failed reply is not retried.
TEST(UpdateCheck, AsksTheVersionServiceOverHttp10) {
    // A proxy from the environment must not be used: this one would refuse the connection.
    const ProxyEnvironment proxy("http://127.0.0.1:" + std::to_string(closed_port()));
    // "broken transfer" announces 100 bytes but sends 10, and "oversized answer" carries 100010
    // bytes. Both bodies begin with a newer version and must still give false.
    const struct {
        const char* name;
        std::string response;
        bool newer;
    } cases[] = {
        {"newer", ok("VER. 1.001"), true},
        {"same version", ok("VER. 1.000"), false},
        {"server knows no version", ok("VER. 0.000"), false},
        {"newer with blanks and line end", ok("  VER. 1.234\r\n"), true},
        {"error status", "HTTP/1.0 404 Not Found\r\nContent-Length: 10\r\n\r\nVER. 9.999", false},
        {"redirect not followed",
         "HTTP/1.0 302 Found\r\nLocation: /home/download/GetversionSW.asp?nomesw=KQ-2231\r\n"
         "Content-Length: 10\r\n\r\nVER. 9.999",
         false},
        {"broken transfer", "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nVER. 9.999", false},
        {"oversized answer", ok("VER. 9.999" + std::string(100000, ' ')), false},
        {"not HTTP", "VER. 9.999", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer server(c.response);
        EXPECT_EQ(Check_Version(server.base_url()), c.newer);
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1u);
        const std::string& r = requests[0];
        EXPECT_EQ(r.substr(0, r.find("\r\n")), "GET /home/download/GetversionSW.asp?nomesw=KQ-2231 HTTP/1.0");
        EXPECT_NE(r.find("\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"),
                  std::string::npos);
        // find is case-sensitive, so this rules out only a header spelt "Cookie".
        EXPECT_EQ(r.find("Cookie"), std::string::npos);
    }
}

// The short timeouts keep the failing cases fast. A refused connection gives false, and
// http_get_reply gives an empty string for it. A server with an empty response still receives its
// one request and gives false.
TEST(UpdateCheck, FailuresCountAsNoNewerVersion) {
    HttpOptions quick;
    quick.connect_timeout_ms = 2000;
    quick.total_timeout_ms = 300;
    EXPECT_FALSE(Check_Version("http://127.0.0.1:" + std::to_string(closed_port()), quick));
    EXPECT_EQ(http_get_reply("http://127.0.0.1:" + std::to_string(closed_port()) + "/", quick), "");

    LocalHttpServer silent("");
    EXPECT_FALSE(Check_Version(silent.base_url(), quick));
    EXPECT_EQ(silent.requests().size(), 1u);
}
