/*
 * Connects to an IPv4 address over a non-blocking socket and sends or receives exact byte counts.
 * Every blocking step goes through wait_for, which polls in 50 ms slices so that a shared cancel
 * flag is seen between slices and a deadline bounds the total wait. SocketConnection owns the
 * descriptor and closes it when destroyed; the cancel flag it points to must outlive it. Failures
 * surface as TcpError with a TcpFailure kind. Other platforms get only a connect_tcp that always
 * throws.
 */
#include "core/common/TcpConnection.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#ifndef _WIN32
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace tessera {

#ifndef _WIN32
namespace {

// Waits are cut into slices so that a raised cancel flag is seen within this time.
constexpr int Slice_ms = 50;

// Steady clock, so deadlines are unaffected by changes to the wall clock.
int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool cancelled(const std::atomic<bool>* cancel) {
    return cancel != nullptr && cancel->load();
}

// Polls `fd` for `events` until `deadline`; false on time-out. Throws TcpError when cancelled.
bool wait_for(int fd, short events, int64_t deadline, const std::atomic<bool>* cancel) {
    for (;;) {
        if (cancelled(cancel))
            throw TcpError(TcpFailure::Cancelled, "cancelled");
        const int64_t left = deadline - now_ms();
        if (left <= 0)
            return false;
        pollfd p{fd, events, 0};
        // Each poll waits at most one slice: with 120 ms left it waits 50, then 50, then 20,
        // before the deadline check returns false.
        const int n = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left, Slice_ms)));
        // Any reported event, including an error or a hang-up, returns true; the caller's next
        // send, recv or SO_ERROR read shows which one it was.
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            throw TcpError(TcpFailure::Other, std::string("poll: ") + std::strerror(errno));
    }
}

class SocketConnection final : public TcpConnection {
public:
    SocketConnection(int fd, const std::atomic<bool>* cancel) : fd_(fd), cancel_(cancel) {}
    ~SocketConnection() override { ::close(fd_); }
    SocketConnection(const SocketConnection&) = delete;
    SocketConnection& operator=(const SocketConnection&) = delete;

    void send(std::span<const uint8_t> data) override {
        size_t done = 0;
        // One 10-second deadline covers the whole send, however many partial writes it takes.
        const int64_t deadline = now_ms() + 10000;
        while (done < data.size()) {
            // MSG_NOSIGNAL makes a closed peer produce EPIPE rather than a SIGPIPE that would end
            // the process.
            const ssize_t n = ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n > 0) {
                done += static_cast<size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!wait_for(fd_, POLLOUT, deadline, cancel_))
                    throw TcpError(TcpFailure::TimedOut, "send timed out");
            } else if (n < 0 && errno != EINTR) {
                throw TcpError(errno == EPIPE || errno == ECONNRESET ? TcpFailure::Closed : TcpFailure::Other,
                               std::string("send: ") + std::strerror(errno));
            }
        }
    }

    void receive(std::span<uint8_t> data, int timeout_ms) override {
        size_t done = 0;
        // timeout_ms bounds the whole fill, not each chunk.
        const int64_t deadline = now_ms() + timeout_ms;
        while (done < data.size()) {
            const ssize_t n = ::recv(fd_, data.data() + done, data.size() - done, 0);
            if (n > 0) {
                done += static_cast<size_t>(n);
            } else if (n == 0) {
                throw TcpError(TcpFailure::Closed, "connection closed by the peer");
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (!wait_for(fd_, POLLIN, deadline, cancel_))
                    throw TcpError(TcpFailure::TimedOut, "no reply in time");
            } else if (errno == ECONNRESET) {
                throw TcpError(TcpFailure::Closed, "connection reset by the peer");
            } else if (errno != EINTR) {
                throw TcpError(TcpFailure::Other, std::string("recv: ") + std::strerror(errno));
            }
        }
    }

private:
    int fd_;
    const std::atomic<bool>* cancel_;
};

} // namespace

std::unique_ptr<TcpConnection> connect_tcp(const std::string& address, uint16_t port, int timeout_ms,
                                           const std::atomic<bool>* cancel) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1)
        throw TcpError(TcpFailure::Other, "not an IPv4 address: " + address);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw TcpError(TcpFailure::Other, std::string("socket: ") + std::strerror(errno));
    // Owning the descriptor at once means every later throw closes it through the destructor.
    auto connection = std::make_unique<SocketConnection>(fd, cancel);
    // Requests are small and answered one at a time: waiting to fill a segment would only add latency.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // On a non-blocking socket connect normally returns EINPROGRESS; writability then signals that
    // the attempt finished, whether it succeeded or not.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        if (errno != EINPROGRESS)
            throw TcpError(errno == ECONNREFUSED ? TcpFailure::Refused : TcpFailure::Other,
                           std::string("connect: ") + std::strerror(errno));
        if (!wait_for(fd, POLLOUT, now_ms() + timeout_ms, cancel))
            throw TcpError(TcpFailure::TimedOut, "connect timed out");
        int error = 0;
        socklen_t len = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
        if (error != 0)
            throw TcpError(error == ECONNREFUSED ? TcpFailure::Refused
                           : error == ETIMEDOUT  ? TcpFailure::TimedOut
                                                 : TcpFailure::Other,
                           std::string("connect: ") + std::strerror(error));
    }
    return connection;
}
#else
std::unique_ptr<TcpConnection> connect_tcp(const std::string&, uint16_t, int, const std::atomic<bool>*) {
    throw TcpError(TcpFailure::Other, "no TCP client on this platform");
}
#endif

} // namespace tessera
