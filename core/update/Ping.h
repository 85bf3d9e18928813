#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessera {

// An ICMP echo client driven by polling, so the caller can keep its window painted between requests.
class EchoClient {
public:
    virtual ~EchoClient() = default;
    // Sends one echo request; throws when the host text is not a usable IPv4 address or the send fails.
    virtual void send(const std::string& host, std::string_view data) = 0;
    // The data length of an echo reply received since the last call, without blocking.
    virtual std::optional<size_t> take_reply() = 0;
};

// The operating system's echo client: an unprivileged ICMP datagram socket, else a raw socket.
// Throws tessera::Error when neither can be opened.
std::unique_ptr<EchoClient> make_system_echo_client();

// Time source and the pause between polls (the window processes its messages there).
struct PingTiming {
    std::function<int64_t()> now_ms;
    std::function<void(int ms)> pause;
};
PingTiming real_ping_timing(std::function<void()> process_events = {});

// The reachability check: echo requests with 400 ms each until two successes or 5000 ms in all.
// `ping_res` ends as 0 (no reply at all), 1 (last reply carried data) or 2 (last reply was empty).
struct PingOutcome {
    bool reachable = false;
    int ping_res = 0;
};
PingOutcome Send_Ping(EchoClient& client, const std::string& host, const PingTiming& timing);

} // namespace tessera
