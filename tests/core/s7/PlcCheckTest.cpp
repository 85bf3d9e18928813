/*
 * Tests run_plc_check, which connects to PLCs for rule targets and reads their addresses, along
 * with the helpers that turn rule grids into targets, TSAPs and Siemens notation. Server tests run
 * against S7TestServer and are skipped when it cannot start. Scripted tests replace the connect
 * hook with ScriptedPlc, which replays canned replies, so each protocol fault must end in a fixed
 * outcome and message number. Results come back one per target, in target order.
 */
#include "core/s7/PlcCheck.h"

#include "core/lang/StringTable.h"
#include "core/s7/client/IsoOnTcp.h"
#include "core/s7/client/S7Pdu.h"
#include "tests/support/PlcCheckRules.h"

#include <gtest/gtest.h>

#include <deque>

using namespace tessera;
using namespace tessera::test;

namespace {

// Built once on first call and shared by every test, so message_text can turn a result's message
// number into words for the traces.
const StringTable& english() {
    static const StringTable table = [] {
        StringTable t;
        t.Build_Default_Strings();
        return t;
    }();
    return table;
}

// Two-second connect and reply time-outs keep a rule the peer never answers from holding up the
// run.
PlcCheckOptions quick_options() {
    PlcCheckOptions o;
    o.connect_timeout_ms = 2000;
    o.reply_timeout_ms = 2000;
    return o;
}

TEST(PlcCheckServer, EveryRuleGetsWhatTheServerAnswers) {
    const S7TestServer server;
    if (!server.available())
        GTEST_SKIP() << server.error();
    // Each case pairs a rule of the server's grid with the outcome, bytes and value it expects;
    // plc_check_row gives the grid row of case i.
    const std::vector<PlcCheckCase> cases = plc_check_cases(server);
    const std::vector<S7Target> targets = s7_targets(plc_check_tables(cases));
    ASSERT_EQ(targets.size(), cases.size()) << "the disabled rule is left out";

    size_t progress_calls = 0;
    PlcCheckOptions options = quick_options();
    // Called once per target, as the count check below requires.
    options.progress = [&](size_t done, size_t total) {
        ++progress_calls;
        EXPECT_LE(done, total);
    };
    const std::vector<PlcCheckResult> results = run_plc_check(targets, options);
    ASSERT_EQ(results.size(), cases.size());
    EXPECT_EQ(progress_calls, cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const PlcCheckResult& r = results[i];
        SCOPED_TRACE((cases[i].write ? "write " : "read ") + std::to_string(r.target.row) + ": " + r.target.address +
                     " " + r.message_text(english()));
        EXPECT_EQ(r.target.write, cases[i].write);
        EXPECT_EQ(r.target.row, plc_check_row(cases, i));
        EXPECT_EQ(r.target.address, cases[i].address);
        EXPECT_EQ(plc_outcome_word(r.outcome), cases[i].outcome);
        if (r.outcome == PlcOutcome::Ok) {
            EXPECT_EQ(s7_hex_text(r.bytes), cases[i].bytes);
            EXPECT_EQ(s7_value_text(r.target.data_type, r.bytes), cases[i].value);
            EXPECT_EQ(r.message, 0);
        } else {
            EXPECT_NE(r.message, 0) << "every fault says what it is";
        }
    }
}

TEST(PlcCheckServer, RaisedCancelLeavesRulesUnchecked) {
    const S7TestServer server;
    if (!server.available())
        GTEST_SKIP() << server.error();
    const std::vector<S7Target> targets = s7_targets(plc_check_tables(plc_check_cases(server)));
    std::atomic<bool> cancel{false};
    PlcCheckOptions options = quick_options();
    // One worker checks the targets strictly in order, so a cancel raised after the second stops
    // exactly the rest.
    options.parallel = 1;
    options.cancel = &cancel;
    // done counts finished targets: at 2 the first two are through, and every later one must come
    // back NotChecked rather than as a failure.
    options.progress = [&](size_t done, size_t) {
        if (done == 2)
            cancel = true;
    };
    const std::vector<PlcCheckResult> results = run_plc_check(targets, options);
    EXPECT_EQ(results[0].outcome, PlcOutcome::Ok);
    EXPECT_EQ(results[1].outcome, PlcOutcome::Ok);
    for (size_t i = 2; i < results.size(); ++i)
        EXPECT_EQ(results[i].outcome, PlcOutcome::NotChecked) << i;
}

// A PLC played from canned packets: each send is answered by the next reply in the queue (none: the PLC says
// nothing until the time-out; an empty one: it closes the connection).
class ScriptedPlc final : public TcpConnection {
public:
    explicit ScriptedPlc(std::deque<std::vector<uint8_t>> replies) : replies_(std::move(replies)) {}
    // Records the packet, then appends the next reply to one byte stream. An empty reply marks the
    // connection closed, and each later send that takes a reply overwrites that flag.
    void send(std::span<const uint8_t> data) override {
        sent.emplace_back(data.begin(), data.end());
        if (replies_.empty())
            return;
        pending_.insert(pending_.end(), replies_.front().begin(), replies_.front().end());
        closed_ = replies_.front().empty();
        replies_.pop_front();
    }
    // Reads exactly data.size() bytes, so a header and its body can be read in separate calls. The
    // time-out is ignored: a shortfall throws at once, as Closed after an empty reply and TimedOut
    // otherwise.
    void receive(std::span<uint8_t> data, int) override {
        if (pending_.size() < data.size())
            throw TcpError(closed_ ? TcpFailure::Closed : TcpFailure::TimedOut, "no reply");
        std::copy_n(pending_.begin(), data.size(), data.begin());
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(data.size()));
    }
    std::vector<std::vector<uint8_t>> sent;

private:
    std::deque<std::vector<uint8_t>> replies_;
    std::deque<uint8_t> pending_;
    bool closed_ = false;
};

// Puts a four-byte header in front whose last two bytes hold the whole packet length, high byte
// first. Confirm's seven COTP bytes give 11, so p[2] = 0 and p[3] = 11.
std::vector<uint8_t> tpdu(std::vector<uint8_t> cotp) {
    std::vector<uint8_t> p{3, 0, 0, 0};
    p.insert(p.end(), cotp.begin(), cotp.end());
    p[2] = static_cast<uint8_t>(p.size() >> 8);
    p[3] = static_cast<uint8_t>(p.size());
    return p;
}
const std::vector<uint8_t> Confirm = tpdu({6, 0xD0, 0, 1, 0, 1, 0});
const std::vector<uint8_t> Disconnect = tpdu({6, 0x80, 0, 1, 0, 1, 0});

// An acknowledgement with data in a Data TPDU.
std::vector<uint8_t> ack(uint8_t error_class, uint8_t error_code, std::vector<uint8_t> parameters,
                         std::vector<uint8_t> data) {
    // The header is twelve bytes: six fixed bytes, the parameter and data lengths high byte first,
    // then the error class and code.
    std::vector<uint8_t> s{0x32, 3, 0, 0, 0, 1};
    s.push_back(static_cast<uint8_t>(parameters.size() >> 8));
    s.push_back(static_cast<uint8_t>(parameters.size()));
    s.push_back(static_cast<uint8_t>(data.size() >> 8));
    s.push_back(static_cast<uint8_t>(data.size()));
    s.push_back(error_class);
    s.push_back(error_code);
    s.insert(s.end(), parameters.begin(), parameters.end());
    s.insert(s.end(), data.begin(), data.end());
    return s7::cotp_data(s);
}
// The PDU size goes in the last two parameter bytes, high byte first; 240 gives 0x00, 0xF0.
std::vector<uint8_t> setup_ack(uint16_t pdu) {
    return ack(0, 0, {0xF0, 0, 0, 1, 0, 1, static_cast<uint8_t>(pdu >> 8), static_cast<uint8_t>(pdu)}, {});
}
std::vector<uint8_t> read_ack(std::vector<uint8_t> item) {
    return ack(0, 0, {0x04, 1}, std::move(item));
}

struct ScriptCase {
    const char* name;
    std::deque<std::vector<uint8_t>> replies;
    PlcOutcome outcome;
    int message;
};

TEST(PlcCheckScripted, RepliesOfRealPlcsGiveTheirOutcome) {
    // Item lengths count bits, as 20 * 8 in the recording test. 0x20 claims 4 bytes where only 1
    // follows. 0x08 matches that 1 byte, but the Word rule needs 2. 0x10 carries the 2 bytes
    // 0x01F4. The lengths-past-the-packet header declares 0x7F00 = 32512 data bytes and then ends.
    const ScriptCase cases[] = {
        {"COTP disconnect: unknown TSAP", {Disconnect}, PlcOutcome::Rejected, Msg_Plc_Tsap_Refused},
        {"closed at the connection request", {{}}, PlcOutcome::Rejected, Msg_Plc_Tsap_Refused},
        {"setup refused", {Confirm, ack(0x81, 0x04, {}, {})}, PlcOutcome::Rejected, Msg_Plc_Setup_Refused},
        {"PUT/GET off", {Confirm, setup_ack(240), ack(0x81, 0x04, {}, {})}, PlcOutcome::Denied, Msg_Plc_Denied},
        {"item access denied",
         {Confirm, setup_ack(240), read_ack({0x03, 0, 0, 0})},
         PlcOutcome::Denied,
         Msg_Plc_Denied},
        {"item not available",
         {Confirm, setup_ack(240), read_ack({0x0A, 0, 0, 0})},
         PlcOutcome::NoObject,
         Msg_Plc_No_Object},
        {"address out of range",
         {Confirm, setup_ack(240), read_ack({0x05, 0, 0, 0})},
         PlcOutcome::OutOfRange,
         Msg_Plc_Out_Of_Range},
        {"data type not supported",
         {Confirm, setup_ack(240), read_ack({0x06, 0, 0, 0})},
         PlcOutcome::Error,
         Msg_Plc_Return_Code},
        {"other header error",
         {Confirm, setup_ack(240), ack(0x85, 0x00, {}, {})},
         PlcOutcome::Error,
         Msg_Plc_Header_Error},
        {"silent after setup", {Confirm, setup_ack(240)}, PlcOutcome::Error, Msg_Plc_Reply_Timeout},
        {"closed after setup", {Confirm, setup_ack(240), {}}, PlcOutcome::Error, Msg_Plc_Closed},
        {"item longer than the reply",
         {Confirm, setup_ack(240), read_ack({0xFF, 0x04, 0x00, 0x20, 0x12})},
         PlcOutcome::Error,
         Msg_Plc_Malformed},
        {"item of another length",
         {Confirm, setup_ack(240), read_ack({0xFF, 0x04, 0x00, 0x08, 0x12})},
         PlcOutcome::Error,
         Msg_Plc_Malformed},
        {"lengths past the packet",
         {Confirm, setup_ack(240), s7::cotp_data(std::vector<uint8_t>{0x32, 3, 0, 0, 0, 1, 0, 2, 0x7F, 0, 0, 0})},
         PlcOutcome::Error,
         Msg_Plc_Malformed},
        {"PDU size too small", {Confirm, setup_ack(18)}, PlcOutcome::Error, Msg_Plc_Malformed},
        {"word read", {Confirm, setup_ack(240), read_ack({0xFF, 0x04, 0x00, 0x10, 0x01, 0xF4})}, PlcOutcome::Ok, 0},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reads data type 4, two bytes, from data block 5 at byte 20, which
        // SiemensNotation prints as DB5.DBW20.
        S7Target t;
        t.plc_address = "192.0.2.1";
        t.port = 102;
        t.plc_type = 30;
        t.data_type = 4;
        t.length = 2;
        t.area = s7::Area_DB;
        t.db = 5;
        t.start = 20;
        PlcCheckOptions options;
        ScriptedPlc* plc = nullptr;
        // The hook stands in for the network. It checks the address and port it is asked for and
        // returns a fresh ScriptedPlc holding this case's replies.
        options.connect = [&](const std::string& address, uint16_t port, int, const std::atomic<bool>*) {
            EXPECT_EQ(address, "192.0.2.1");
            EXPECT_EQ(port, 102);
            auto p = std::make_unique<ScriptedPlc>(c.replies);
            plc = p.get();
            return std::unique_ptr<TcpConnection>(std::move(p));
        };
        const std::vector<PlcCheckResult> r = run_plc_check({t}, options);
        EXPECT_EQ(plc_outcome_word(r[0].outcome), std::string(plc_outcome_word(c.outcome)));
        EXPECT_EQ(r[0].message, c.message) << r[0].message_text(english());
        if (c.outcome == PlcOutcome::Ok) {
            EXPECT_EQ(s7_hex_text(r[0].bytes), "0x01F4");
        }
    }
}

TEST(PlcCheckScripted, ConnectionAndRequestsCarryTheRulesFields) {
    S7Target t;
    t.plc_address = "192.0.2.1";
    t.plc_type = 20; // S7-400
    // Rack and slot are packed as rack * 32 + slot: 1 * 32 + 3 = 35 = 0x23, the low byte of the
    // remote TSAP checked below.
    t.rack_slot = 1 * 32 + 3;
    // Data type 25 is the one the notation test prints as P#M4.0 BYTE 10, and its 30 bytes need
    // two requests here.
    t.data_type = 25;
    t.length = 30;
    t.area = s7::Area_DB;
    t.db = 0x1234;
    t.start = 100;
    PlcCheckOptions options;
    std::vector<std::vector<uint8_t>> sent;
    options.connect = [&](const std::string&, uint16_t, int, const std::atomic<bool>*) {
        // Two replies: 20 bytes of 0x41 and then 10 of 0x42. Each follows four header bytes whose
        // length is in bits, 20 * 8 = 160.
        std::vector<uint8_t> data{0xFF, 0x04, 0, 20 * 8};
        data.resize(4 + 20, 0x41);
        std::vector<uint8_t> rest{0xFF, 0x04, 0, 10 * 8};
        rest.resize(4 + 10, 0x42);
        // PDU 38: 20 bytes a request.
        struct Recording final : TcpConnection {
            ScriptedPlc plc;
            std::vector<std::vector<uint8_t>>& out;
            Recording(std::deque<std::vector<uint8_t>> r, std::vector<std::vector<uint8_t>>& o)
                : plc(std::move(r)), out(o) {}
            void send(std::span<const uint8_t> d) override {
                out.emplace_back(d.begin(), d.end());
                plc.send(d);
            }
            void receive(std::span<uint8_t> d, int ms) override { plc.receive(d, ms); }
        };
        return std::unique_ptr<TcpConnection>(
            new Recording({Confirm, setup_ack(38), read_ack(data), read_ack(rest)}, sent));
    };
    const std::vector<PlcCheckResult> r = run_plc_check({t}, options);
    ASSERT_EQ(r[0].outcome, PlcOutcome::Ok) << r[0].message_text(english());
    EXPECT_EQ(r[0].bytes.size(), 30u);
    ASSERT_EQ(sent.size(), 4u);
    // Connection request: local TSAP 01.00, remote 01.23 (rack 1, slot 3).
    EXPECT_EQ(std::vector<uint8_t>(sent[0].end() - 8, sent[0].end()),
              (std::vector<uint8_t>{0xC1, 2, 0x01, 0x00, 0xC2, 2, 0x01, 0x23}));
    // Read Var items: byte transport, 20 then 10 bytes, DB 0x1234, from bit 800 then bit 960.
    const auto item = [](const std::vector<uint8_t>& p) { return std::vector<uint8_t>(p.end() - 9, p.end()); };
    // Start bits come from the start byte: 100 * 8 = 800 = 0x000320, and 20 bytes on, 120 * 8 =
    // 960 = 0x0003C0. The bytes 0x12, 0x34 are DB 0x1234.
    EXPECT_EQ(item(sent[2]), (std::vector<uint8_t>{0x02, 0, 20, 0x12, 0x34, 0x84, 0, 0x03, 0x20}));
    EXPECT_EQ(item(sent[3]), (std::vector<uint8_t>{0x02, 0, 10, 0x12, 0x34, 0x84, 0, 0x03, 0xC0}));
    // Packets of 17 bytes or fewer count as 0; in the longer ones, byte 17 is compared.
    for (const auto& p : sent)
        EXPECT_NE(p.size() > 17 ? p[17] : 0, 0x05) << "never a Write Var";
}

// Types 10 to 40 expect local 0x0100 and a remote whose low byte is rack_slot, so 35 = 0x23 gives
// 0x0123. Types 0 and 1 have their own pairs, checked only with rack_slot 0.
TEST(PlcCheckTargets, TsapsByPlcType) {
    const struct {
        uint8_t type;
        uint8_t rack_slot;
        uint16_t local;
        uint16_t remote;
    } cases[] = {
        {10, 2, 0x0100, 0x0102}, {20, 35, 0x0100, 0x0123}, {30, 1, 0x0100, 0x0101},
        {40, 1, 0x0100, 0x0101}, {0, 0, 0x1000, 0x1001},   {1, 0, 0x0100, 0x0200},
    };
    for (const auto& c : cases) {
        const S7Tsaps t = s7_tsaps(c.type, c.rack_slot);
        EXPECT_EQ(t.local, c.local) << int(c.type);
        EXPECT_EQ(t.remote, c.remote) << int(c.type);
    }
}

// Data type 1 prints a bit, and types 2, 4 and 8 give B, W and D. Area 0x80 becomes PI or PQ by
// the write flag, and type 25 prints a P# byte block.
TEST(PlcCheckTargets, SiemensNotation) {
    const struct {
        bool write;
        uint8_t data_type;
        uint8_t length;
        uint8_t area;
        uint16_t db;
        uint16_t start;
        uint8_t bit;
        const char* expected;
    } cases[] = {
        {false, 4, 2, 0x84, 5, 20, 0, "DB5.DBW20"},
        {false, 2, 1, 0x83, 0, 10, 0, "MB10"},
        {false, 4, 2, 0x81, 0, 4, 0, "IW4"},
        {false, 1, 1, 0x84, 1, 2, 3, "DB1.DBX2.3"},
        {false, 8, 4, 0x82, 0, 8, 0, "QD8"},
        {false, 1, 1, 0x83, 0, 7, 6, "M7.6"},
        {false, 5, 2, 0x80, 0, 256, 0, "PIW256"},
        {true, 5, 2, 0x80, 0, 256, 0, "PQW256"},
        {false, 25, 10, 0x83, 0, 4, 0, "P#M4.0 BYTE 10"},
    };
    for (const auto& c : cases) {
        S7Target t;
        t.write = c.write;
        t.data_type = c.data_type;
        t.length = c.length;
        t.area = c.area;
        t.db = c.db;
        t.start = c.start;
        t.bit = c.bit;
        EXPECT_EQ(s7_address_notation(t), c.expected);
    }
}

TEST(PlcCheckTargets, RulesReadWhatTheImageHolds) {
    S7Tables tables;
    const auto rule = [](RuleGrid& g, int row, const char* enable, const char* type, const char* ident,
                         const char* area) {
        g.set_text(row, S7_Enable, enable);
        g.set_text(row, S7_PLC_Address, "10.0.0.1");
        g.set_text(row, S7_PLC_Port, "102");
        g.set_text(row, S7_PLC_Type, type);
        g.set_text(row, S7_Rack, "1");
        g.set_text(row, S7_Slot, "2");
        g.set_text(row, S7_Data_Type, "DWord");
        g.set_text(row, S7_Data_Identifier, ident);
        g.set_text(row, S7_DB_Number, "70000"); // kept in 16 bits, as in the image
        g.set_text(row, S7_PLC_Area, area);
        g.set_text(row, S7_PLC_Add, "12");
    };
    // Row 1: SDB is not a data block, so the Output area with DWord at 12 gives QD12. Rack 1 and
    // slot 2 pack to 1 * 32 + 2 = 34, and S7300 maps to type 10.
    rule(tables.read, 1, "Y", "S7300", "SDB", "Output (Q)");
    rule(tables.read, 2, "N", "S7300", "DB", "Output (Q)");
    // Row 3 still makes a target because its data block outweighs the unknown area. DB 70000 wraps
    // to 70000 - 65536 = 4464, and the lower-case type falls back to 0.
    rule(tables.read, 3, "Y", "s7300", "DB", "nowhere");
    rule(tables.read, 5, "Y", "S7300", "DB", "Output (Q)"); // after the empty row 4: not in the table
    rule(tables.write, 1, "Y", "S71500", "DB", "");
    const std::vector<S7Target> t = s7_targets(tables);
    // Row 2 is disabled, so the three targets are read rows 1 and 3 and write row 1, whose empty
    // area does not matter beside its data block.
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].address, "QD12");
    EXPECT_EQ(t[0].rack_slot, 34);
    EXPECT_EQ(t[0].plc_type, 10);
    EXPECT_EQ(t[1].row, 3);
    EXPECT_EQ(t[1].plc_type, 0) << "an unknown type is the image's default";
    EXPECT_EQ(t[1].address, "DB4464.DBD12");
    EXPECT_TRUE(t[2].write);
    // The connection cells of these two rows differ only in PLC type, and that alone gives
    // separate connections.
    EXPECT_FALSE(t[0].same_connection(t[1]));
}

} // namespace
