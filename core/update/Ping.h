#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/Error.h"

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

// No echo request can be sent at all on this system (not the fault of the address); the text says what is
// missing.
class EchoUnavailable : public Error {
public:
    using Error::Error;
};

// The operating system's echo client: an unprivileged ICMP datagram socket, else a raw socket, else the
// system's ping program found on PATH. Throws EchoUnavailable when none of them can be used.
std::unique_ptr<EchoClient> make_system_echo_client();

// An echo client that runs `program` (a ping of the iputils kind) once per request: one echo request to the
// numeric address, a reply when it ends with status 0. Throws EchoUnavailable from send or take_reply when
// the program cannot be run or may not send.
std::unique_ptr<EchoClient> make_ping_program_echo_client(const std::string& program);

// Time source and the pause between polls (the window processes its messages there).
struct PingTiming {
    std::function<int64_t()> now_ms;
    std::function<void(int ms)> pause;
};
PingTiming real_ping_timing(std::function<void()> process_events = {});

// The reachability check: echo requests with 400 ms each until two successes or 5000 ms in all.
// A request that gets no reply within its 400 ms counts as an empty reply. `ping_res` ends as 0 (no request
// could be sent), 1 (last reply carried data) or 2 (last reply was empty or missing). `unavailable` is set
// with `problem` when the client said that no request can be sent on this system.
struct PingOutcome {
    bool reachable = false;
    int ping_res = 0;
    bool unavailable = false;
    std::string problem;
};
PingOutcome Send_Ping(EchoClient& client, const std::string& host, const PingTiming& timing);

} // namespace tessera
