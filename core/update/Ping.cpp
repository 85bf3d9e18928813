#include "core/update/Ping.h"

#include "core/common/Error.h"

#include <chrono>
#include <cstring>
#include <thread>

#ifndef _WIN32
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace tessera {

namespace {
constexpr const char* Echo_Data = "abcdefghijklmnopqrstuvwa";
constexpr int64_t Request_Timeout_ms = 400;
constexpr int64_t Overall_Timeout_ms = 5000;
constexpr int Pause_ms = 10;
} // namespace

PingOutcome Send_Ping(EchoClient& client, const std::string& host, const PingTiming& timing) {
    PingOutcome out;
    try {
        const int64_t start = timing.now_ms();
        int successes = 0;
        for (;;) {
            const int64_t t = timing.now_ms();
            client.send(host, Echo_Data);
            // The last reply stands until another arrives, so an earlier success ends later waits at once.
            do {
                timing.pause(Pause_ms);
                if (const auto bytes = client.take_reply())
                    out.ping_res = *bytes > 0 ? 1 : 2;
            } while (out.ping_res == 0 && timing.now_ms() - t <= Request_Timeout_ms);
            if (out.ping_res == 1)
                ++successes;
            if (successes >= 2 || timing.now_ms() - start > Overall_Timeout_ms)
                break;
        }
        out.reachable = out.ping_res == 1;
    } catch (...) {
        out.reachable = false;
    }
    return out;
}

PingTiming real_ping_timing(std::function<void()> process_events) {
    PingTiming t;
    t.now_ms = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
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
    SocketEchoClient() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (fd_ < 0) {
            fd_ = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
            raw_ = true;
        }
        if (fd_ < 0)
            throw Error(std::string("Cannot open an ICMP socket: ") + std::strerror(errno));
        id_ = static_cast<uint16_t>(::getpid() & 0xFFFF);
    }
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
        const size_t len = 8 + std::min(data.size(), sizeof packet - 8);
        packet[0] = ICMP_ECHO;
        packet[4] = static_cast<uint8_t>(id_ >> 8);
        packet[5] = static_cast<uint8_t>(id_ & 0xFF);
        // Sequence number 0, as every request of the check.
        std::memcpy(packet + 8, data.data(), len - 8);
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
            if (n < 0)
                return std::nullopt;
            size_t offset = 0;
            if (raw_) {
                // Raw sockets see every ICMP message with its IP header; keep only our echo replies.
                if (n < 20)
                    continue;
                offset = static_cast<size_t>(buf[0] & 0x0F) * 4;
            }
            if (static_cast<size_t>(n) < offset + 8 || buf[offset] != ICMP_ECHOREPLY || from.sin_addr.s_addr != peer_)
                continue;
            if (raw_ && (buf[offset + 4] != (id_ >> 8) || buf[offset + 5] != (id_ & 0xFF)))
                continue;
            return static_cast<size_t>(n) - offset - 8;
        }
    }

private:
    int fd_ = -1;
    bool raw_ = false;
    uint16_t id_ = 0;
    in_addr_t peer_ = 0;
};

} // namespace

std::unique_ptr<EchoClient> make_system_echo_client() {
    return std::make_unique<SocketEchoClient>();
}
#else
std::unique_ptr<EchoClient> make_system_echo_client() {
    throw Error("No ICMP echo client on this platform");
}
#endif

} // namespace tessera
