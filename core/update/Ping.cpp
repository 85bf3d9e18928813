/*
 * Tests whether an IPv4 host answers ICMP echo requests. Send_Ping drives any EchoClient through
 * the timing callbacks of a PingTiming, sending requests and polling for replies until two have
 * succeeded or the overall time is over. On non-Windows systems make_system_echo_client picks the
 * first client that can work: an unprivileged datagram ICMP socket, then a raw socket, then a
 * client that runs the system's ping program once per request. EchoUnavailable marks a missing
 * means of pinging, as opposed to a host that does not answer.
 */
#include "core/update/Ping.h"

#include "core/common/Error.h"

#include <chrono>
#include <cstdlib>
#include <vector>
#include <cstring>
#include <thread>

#ifndef _WIN32
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace tessera {

namespace {
constexpr const char* Echo_Data = "abcdefghijklmnopqrstuvwa";
constexpr int64_t Request_Timeout_ms = 400;
constexpr int64_t Overall_Timeout_ms = 5000;
constexpr int Pause_ms = 10;
} // namespace

// Each request is polled every 10 ms for up to 400 ms. Successes need not be consecutive: reply,
// no reply, reply stops after the third request with reachable true.
PingOutcome Send_Ping(EchoClient& client, const std::string& host, const PingTiming& timing) {
    PingOutcome out;
    try {
        const int64_t start = timing.now_ms();
        int successes = 0;
        for (;;) {
            const int64_t t = timing.now_ms();
            client.send(host, Echo_Data);
            std::optional<size_t> reply;
            do {
                timing.pause(Pause_ms);
                reply = client.take_reply();
            } while (!reply && timing.now_ms() - t <= Request_Timeout_ms);
            // A request without an answer in time is a reply event without data: a switched-off converter at a
            // right address is "not found", not a wrong address.
            out.ping_res = reply && *reply > 0 ? 1 : 2;
            if (out.ping_res == 1)
                ++successes;
            // The overall limit is checked only after a request ends, so the loop can run up to
            // about one request time past 5000 ms.
            if (successes >= 2 || timing.now_ms() - start > Overall_Timeout_ms)
                break;
        }
        // Only the last request's result counts: after 5 s of one success followed by silence,
        // reachable is false.
        out.reachable = out.ping_res == 1;
    } catch (const EchoUnavailable& e) {
        out.reachable = false;
        out.unavailable = true;
        out.problem = e.what();
    } catch (...) {
        out.reachable = false;
    }
    return out;
}

PingTiming real_ping_timing(std::function<void()> process_events) {
    PingTiming t;
    // steady_clock cannot jump with changes of the wall clock, so the time-outs above stay
    // correct.
    t.now_ms = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    // Running the caller's event handling after each sleep lets a GUI thread stay responsive
    // during the polling loop.
    t.pause = [process_events](int ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        if (process_events)
            process_events();
    };
    return t;
}

#ifndef _WIN32
namespace {

uint16_t icmp_checksum(const uint8_t* data, size_t len) {
    // One's-complement sum of big-endian 16-bit words; an odd last byte is padded with a zero low
    // byte, and carries above 16 bits are folded back until none remain.
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < len; i += 2)
        sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
    if (len % 2 != 0)
        sum += static_cast<uint32_t>(data[len - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

class SocketEchoClient final : public EchoClient {
public:
    // The identifier is the low 16 bits of the process id; take_reply compares it only on raw
    // sockets.
    SocketEchoClient(int fd, bool raw) : fd_(fd), raw_(raw) { id_ = static_cast<uint16_t>(::getpid() & 0xFFFF); }
    ~SocketEchoClient() override { ::close(fd_); }
    SocketEchoClient(const SocketEchoClient&) = delete;
    SocketEchoClient& operator=(const SocketEchoClient&) = delete;

    void send(const std::string& host, std::string_view data) override {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        if (::inet_pton(AF_INET, host.c_str(), &to.sin_addr) != 1)
            throw Error("Not an IPv4 address: " + host);
        peer_ = to.sin_addr.s_addr;
        uint8_t packet[8 + 64] = {};
        // The payload is capped at 64 bytes; the 24-byte Echo_Data gives a 32-byte packet.
        const size_t len = 8 + std::min(data.size(), sizeof packet - 8);
        packet[0] = ICMP_ECHO;
        packet[4] = static_cast<uint8_t>(id_ >> 8);
        packet[5] = static_cast<uint8_t>(id_ & 0xFF);
        // Sequence number 0, as every request of the check.
        std::memcpy(packet + 8, data.data(), len - 8);
        // The checksum is computed while bytes 2 and 3 are still zero, as the packet was
        // zero-initialised, and only then written into them.
        const uint16_t sum = icmp_checksum(packet, len);
        packet[2] = static_cast<uint8_t>(sum >> 8);
        packet[3] = static_cast<uint8_t>(sum & 0xFF);
        if (::sendto(fd_, packet, len, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0)
            throw Error(std::string("Echo request failed: ") + std::strerror(errno));
    }

    std::optional<size_t> take_reply() override {
        uint8_t buf[1500];
        for (;;) {
            sockaddr_in from{};
            socklen_t from_len = sizeof from;
            const ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &from_len);
            // The socket is non-blocking, so an empty queue ends the call with no reply yet rather
            // than waiting.
            if (n < 0)
                return std::nullopt;
            size_t offset = 0;
            if (raw_) {
                // Raw sockets see every ICMP message with its IP header; keep only our echo replies.
                if (n < 20)
                    continue;
                // The IP header length is the low nibble times four: a first byte of 0x45 gives
                // 20.
                offset = static_cast<size_t>(buf[0] & 0x0F) * 4;
            }
            // Echo replies from other hosts and other ICMP messages are dropped and the next
            // queued packet is read.
            if (static_cast<size_t>(n) < offset + 8 || buf[offset] != ICMP_ECHOREPLY || from.sin_addr.s_addr != peer_)
                continue;
            if (raw_ && (buf[offset + 4] != (id_ >> 8) || buf[offset + 5] != (id_ & 0xFF)))
                continue;
            // The reply's payload length; an empty payload gives 0, which Send_Ping counts as no
            // answer.
            return static_cast<size_t>(n) - offset - 8;
        }
    }

private:
    int fd_ = -1;
    bool raw_ = false;
    uint16_t id_ = 0;
    in_addr_t peer_ = 0;
};

// The program's error is read by its English words: it runs in the C locale, whatever the user's is.
std::vector<char*> c_locale_environment() {
    // Static storage, because the returned vector points at this text after the function returns.
    static char c_locale[] = "LC_ALL=C";
    std::vector<char*> env;
    // The vector points into environ without copying, so it is used right away for the spawn.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LC_ALL=", 7) != 0 && std::strncmp(*e, "LANGUAGE=", 9) != 0)
            env.push_back(*e);
    env.push_back(c_locale);
    env.push_back(nullptr);
    return env;
}

class PingProgramEchoClient final : public EchoClient {
public:
    explicit PingProgramEchoClient(std::string program) : program_(std::move(program)) {}
    ~PingProgramEchoClient() override { stop(); }
    PingProgramEchoClient(const PingProgramEchoClient&) = delete;
    PingProgramEchoClient& operator=(const PingProgramEchoClient&) = delete;

    void send(const std::string& host, std::string_view data) override {
        // Only a numeric address reaches the program, so it never resolves a name the user did not type.
        in_addr address{};
        if (::inet_pton(AF_INET, host.c_str(), &address) != 1)
            throw Error("Not an IPv4 address: " + host);
        // Any earlier child is killed and reaped first, so at most one ping program runs per
        // client.
        stop();
        int err_pipe[2];
        // Non-blocking so that drain_errors never waits; close-on-exec keeps the read end out of
        // the child, while the dup2 onto descriptor 2 gives the child a descriptor without that
        // flag.
        if (::pipe2(err_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            throw Error(std::string("Cannot start the ping program: ") + std::strerror(errno));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
        // One echo request, numeric output; the check's own 400 ms decide, a longer wait is cut by the next send.
        std::vector<std::string> args{program_, "-n", "-c", "1", "-W", "1", host};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> env = c_locale_environment();
        // posix_spawn reports its error as the return value, not in errno, hence strerror(rc).
        const int rc = ::posix_spawn(&pid_, program_.c_str(), &actions, nullptr, argv.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(err_pipe[1]);
        if (rc != 0) {
            ::close(err_pipe[0]);
            pid_ = -1;
            throw EchoUnavailable("the ping program " + program_ + " cannot be run: " + std::strerror(rc));
        }
        err_fd_ = err_pipe[0];
        err_text_.clear();
        // Kept so a successful run reports the payload length; with empty data a success would
        // read as 0, that is, no answer.
        data_size_ = data.size();
    }

    std::optional<size_t> take_reply() override {
        // No child running: none was started, or its result has already been collected.
        if (pid_ <= 0)
            return std::nullopt;
        drain_errors();
        int status = 0;
        // WNOHANG only asks; a child still running gives nullopt and Send_Ping polls again after
        // its pause.
        if (::waitpid(pid_, &status, WNOHANG) != pid_)
            return std::nullopt;
        pid_ = -1;
        drain_errors();
        close_errors();
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // A child killed by a signal is not WIFEXITED and takes the error path below with code -1.
        if (code == 0)
            return data_size_;
        if (code == 1) // no reply: the check's time-out counts it
            return std::nullopt;
        // Only the first line of the collected error output is matched; "ermission denied" catches
        // both "Permission denied" and "permission denied".
        const std::string message = err_text_.substr(0, err_text_.find('\n'));
        if (message.find("not permitted") != std::string::npos || message.find("ermission denied") != std::string::npos)
            throw EchoUnavailable("the ping program " + program_ + " may not send: " + message);
        throw Error("The ping program failed: " + message);
    }

private:
    void drain_errors() {
        char buf[256];
        ssize_t n;
        while (err_fd_ >= 0 && (n = ::read(err_fd_, buf, sizeof buf)) > 0)
            err_text_.append(buf, static_cast<size_t>(n));
    }
    void close_errors() {
        if (err_fd_ >= 0)
            ::close(err_fd_);
        err_fd_ = -1;
    }
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
        close_errors();
    }

    std::string program_;
    pid_t pid_ = -1;
    int err_fd_ = -1;
    std::string err_text_;
    size_t data_size_ = 0;
};

std::string find_ping_program() {
    std::vector<std::string> dirs;
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest(path);
        while (!rest.empty()) {
            const size_t colon = rest.find(':');
            // An empty entry, as in "a::b" or a trailing colon, is kept and searched as the
            // current folder.
            dirs.emplace_back(rest.substr(0, colon));
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        }
    }
    // A desktop session's PATH often lacks the system folders where ping lives.
    for (const char* d : {"/usr/bin", "/bin", "/usr/sbin", "/sbin"})
        dirs.emplace_back(d);
    for (const std::string& d : dirs) {
        const std::string candidate = (d.empty() ? std::string(".") : d) + "/ping";
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

} // namespace

std::unique_ptr<EchoClient> make_ping_program_echo_client(const std::string& program) {
    return std::make_unique<PingProgramEchoClient>(program);
}

std::unique_ptr<EchoClient> make_system_echo_client() {
    // The datagram ICMP socket is tried first because it needs no privilege where the system
    // allows it; a raw socket needs privilege.
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0)
        return std::make_unique<SocketEchoClient>(fd, false);
    // errno is saved now because the next socket call overwrites it, and both reasons go into the
    // final message.
    const int datagram_error = errno;
    fd = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0)
        return std::make_unique<SocketEchoClient>(fd, true);
    const int raw_error = errno;
    // The program is tried only when neither socket can be opened; it is found once here, not at
    // every request.
    const std::string ping = find_ping_program();
    if (!ping.empty())
        return make_ping_program_echo_client(ping);
    throw EchoUnavailable(std::string("no ICMP socket may be opened (datagram: ") + std::strerror(datagram_error) +
                          ", raw: " + std::strerror(raw_error) + ") and no ping program was found");
}
#else
std::unique_ptr<EchoClient> make_system_echo_client() {
    throw EchoUnavailable("no ICMP echo client on this platform");
}
std::unique_ptr<EchoClient> make_ping_program_echo_client(const std::string&) {
    throw EchoUnavailable("no ping program client on this platform");
}
#endif

} // namespace tessera
