/*
 * Tests Send_Ping with a fake echo client on a simulated clock, then with clients that run a ping
 * program or use the system's echo socket. Sim holds the clock and a PingTiming whose first
 * callback returns it and whose second advances it by the requested milliseconds, so waits cost no
 * real time. FakeEchoClient reads the same clock by reference to decide when a scheduled reply has
 * arrived. The cases pair ping_res 1 with an answering host and 2 with no usable reply. They pair
 * 0 with a failed send, where unavailable tells an unusable echo facility apart from other errors.
 */
#include "core/update/Ping.h"

#include "core/common/Error.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace tessera;

namespace {

// Replies are scheduled by the simulated time at which they arrive.
class FakeEchoClient : public EchoClient {
public:
    // The clock is held by reference, so the Sim must outlive the client. Replies fall due as
    // Send_Ping's sleeps advance it.
    explicit FakeEchoClient(const int64_t& clock) : clock_(clock) {}
    // One entry is used per request, in order. Requests made after the queue empties get no reply.
    std::deque<std::pair<int64_t, size_t>> replies; // (arrival time after the request, data length)
    int requests = 0;
    bool throw_on_send = false;

    // The payload must be the fixed 24-byte pattern. The next queued reply is then scheduled at
    // the current time plus its delay.
    void send(const std::string&, std::string_view data) override {
        if (throw_on_send)
            throw Error("bad host");
        EXPECT_EQ(data, "abcdefghijklmnopqrstuvwa");
        ++requests;
        if (!replies.empty()) {
            pending_.push_back({clock_ + replies.front().first, replies.front().second});
            replies.pop_front();
        }
    }
    // Scans in send order and hands out the first reply whose arrival time has passed. It removes
    // that reply, so each reply is taken at most once and never before its time.
    std::optional<size_t> take_reply() override {
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if (it->first <= clock_) {
                const size_t n = it->second;
                pending_.erase(it);
                return n;
            }
        }
        return std::nullopt;
    }

private:
    const int64_t& clock_;
    std::deque<std::pair<int64_t, size_t>> pending_;
};

struct Sim {
    int64_t clock = 0;
    PingTiming timing{[this] { return clock; }, [this](int ms) { clock += ms; }};
};

} // namespace

// The cases show that zero-length replies count as no reply, and that a single real reply is not
// enough. A reply arriving 390 ms after its request still counts. max_elapsed bounds the simulated
// time, so prompt 24-byte replies must succeed within 100 ms.
TEST(SendPing, TimingRules) {
    const struct {
        const char* name;
        std::vector<std::pair<int64_t, size_t>> replies;
        bool reachable;
        int ping_res;
        int64_t max_elapsed;
    } cases[] = {
        {"prompt replies", {{5, 24}, {5, 24}}, true, 1, 100},
        {"empty replies then real ones", {{5, 0}, {5, 0}, {50, 24}, {50, 24}}, true, 1, 5000},
        {"only empty replies", std::vector<std::pair<int64_t, size_t>>(600, {5, 0}), false, 2, 5100},
        {"no reply at all counts as empty replies", {}, false, 2, 5500},
        {"late replies count", {{390, 24}, {390, 24}}, true, 1, 900},
        {"one reply then silence", {{5, 24}}, false, 2, 5500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sim sim;
        FakeEchoClient client(sim.clock);
        client.replies.assign(c.replies.begin(), c.replies.end());
        const PingOutcome r = Send_Ping(client, "127.0.0.1", sim.timing);
        EXPECT_EQ(r.reachable, c.reachable);
        EXPECT_EQ(r.ping_res, c.ping_res);
        EXPECT_LE(sim.clock, c.max_elapsed);
    }
}

TEST(SendPing, NoReplyStopsAfterFiveSecondsWithRequestsEvery400ms) {
    Sim sim;
    FakeEchoClient client(sim.clock);
    const PingOutcome r = Send_Ping(client, "127.0.0.1", sim.timing);
    EXPECT_FALSE(r.reachable);
    EXPECT_GT(sim.clock, 5000);
    EXPECT_EQ(client.requests, 13); // 12 full waits of 410 ms reach 4920 ms, the 13th passes 5000 ms
}

// Error is not EchoUnavailable, so a failed send ends the ping with ping_res 0 and leaves
// unavailable false.
TEST(SendPing, AnExceptionGivesFalseWithoutReply) {
    Sim sim;
    FakeEchoClient client(sim.clock);
    client.throw_on_send = true;
    const PingOutcome r = Send_Ping(client, "192.168.1.abc", sim.timing);
    EXPECT_FALSE(r.reachable);
    EXPECT_EQ(r.ping_res, 0);
    EXPECT_FALSE(r.unavailable);
}

// EchoUnavailable is reported on its own: unavailable is set and the exception's message is copied
// into problem.
TEST(SendPing, AClientThatCannotSendAtAllIsToldApart) {
    struct Unavailable : EchoClient {
        void send(const std::string&, std::string_view) override { throw EchoUnavailable("no ICMP socket"); }
        std::optional<size_t> take_reply() override { return std::nullopt; }
    } client;
    Sim sim;
    const PingOutcome r = Send_Ping(client, "127.0.0.1", sim.timing);
    EXPECT_FALSE(r.reachable);
    EXPECT_EQ(r.ping_res, 0);
    EXPECT_TRUE(r.unavailable);
    EXPECT_EQ(r.problem, "no ICMP socket");
}

namespace {

// A stand-in for the ping program: a script that ends with `status` after writing `error` to stderr. A
// `localised` one writes `error` only outside the C locale and its English words within it, as iputils does.
std::string fake_ping(const std::filesystem::path& dir, int status, const std::string& error, bool localised = false) {
    // The counter gives each script its own file name, since one test calls this several times for
    // the same folder.
    static int made = 0;
    const std::filesystem::path script = dir / ("ping" + std::to_string(++made));
    std::ofstream out(script);
    out << "#!/bin/sh\n";
    if (localised)
        out << "if [ \"$LC_ALL\" = C ]; then echo 'ping: socket: Operation not permitted' >&2; exit " << status
            << "; fi\n";
    out << "echo '" << error << "' >&2\nexit " << status << "\n";
    out.close();
    // owner_all gives the owner execute permission, so the script can be run in place of ping.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script.string();
}

} // namespace

// This needs a real ping binary. Loopback must answer with real timing, and a host name instead of
// an address is expected to make send throw Error.
TEST(PingProgramEchoClient, LoopbackAnswersThroughTheSystemPing) {
    std::string ping;
    for (const char* p : {"/usr/bin/ping", "/bin/ping"})
        if (std::filesystem::exists(p))
            ping = p;
    ASSERT_FALSE(ping.empty()) << "the system's ping program is needed (scripts/deps.sh installs it)";
    const std::unique_ptr<EchoClient> client = make_ping_program_echo_client(ping);
    const PingOutcome r = Send_Ping(*client, "127.0.0.1", real_ping_timing());
    EXPECT_TRUE(r.reachable);
    EXPECT_EQ(r.ping_res, 1);
    EXPECT_THROW(client->send("localhost", "abc"), Error);
}

// Each case runs a script in place of ping. Exit 1 with no message is a plain no-reply. A refused
// socket or a missing program marks the client unavailable. Another failure, such as no route,
// gives 0 without it. The German case passes only if the client runs the program with LC_ALL set
// to C.
TEST(PingProgramEchoClient, OutcomesOfTheProgram) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tessera_ping_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const struct {
        const char* name;
        std::string program;
        int ping_res;
        bool unavailable;
    } cases[] = {
        {"no reply", fake_ping(dir, 1, ""), 2, false},
        {"not permitted", fake_ping(dir, 2, "ping: socket: Operation not permitted"), 0, true},
        {"no route", fake_ping(dir, 2, "ping: connect: Network is unreachable"), 0, false},
        // A ping that speaks the user's language unless told otherwise: its refusal is still recognised.
        {"not permitted in German", fake_ping(dir, 2, "ping: socket: Vorgang nicht zulässig", true), 0, true},
        {"missing program", (dir / "no-such-ping").string(), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<EchoClient> client = make_ping_program_echo_client(c.program);
        const PingOutcome r = Send_Ping(*client, "127.0.0.1", real_ping_timing());
        EXPECT_FALSE(r.reachable);
        EXPECT_EQ(r.ping_res, c.ping_res);
        EXPECT_EQ(r.unavailable, c.unavailable) << r.problem;
    }
    std::filesystem::remove_all(dir);
}

TEST(SystemEchoClient, LoopbackAnswers) {
    std::unique_ptr<EchoClient> client;
    try {
        // Creating the client throws Error where the system gives no echo socket, and the test is
        // then skipped instead of failed.
        client = make_system_echo_client();
    } catch (const Error& e) {
        GTEST_SKIP() << e.what();
    }
    const PingOutcome r = Send_Ping(*client, "127.0.0.1", real_ping_timing());
    EXPECT_TRUE(r.reachable);
    EXPECT_THROW(client->send("not.an.address.x", "abc"), Error);
}
