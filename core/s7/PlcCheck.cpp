/*
 * Checks each S7comm rule against its PLC by reading the operand it names, and turns the reply or
 * the failure into an outcome with a message number and its arguments. run_plc_check groups the
 * rules that share a connection. Worker threads take whole groups in turn, each group with its own
 * GroupChecker, which opens one session lazily and reopens it after a broken exchange. A
 * cancellation travels as the Cancelled exception up to the worker loop, which then stops every
 * thread from taking more rules.
 */
#include "core/s7/PlcCheck.h"

#include "core/compiler/S7Table.h"
#include "core/lang/StringTable.h"
#include "core/s7/client/S7Pdu.h"
#include "core/s7/client/S7Session.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace tessera {
namespace {

// Hex text with a 0x prefix and at least digits digits: hex2(0x1234, 4) gives "0x1234" and
// hex2(0x5, 2) gives "0x05".
std::string hex2(unsigned value, int digits) {
    char s[8];
    std::snprintf(s, sizeof s, "0x%0*X", digits, value);
    return s;
}

// TSAPs are written as their two bytes, "01.02", as the PLCs' configuration tools show them.
std::string tsap_text(uint16_t tsap) {
    char s[8];
    std::snprintf(s, sizeof s, "%02X.%02X", tsap >> 8, tsap & 0xFF);
    return s;
}

struct Verdict {
    PlcOutcome outcome = PlcOutcome::NotChecked;
    int message = 0;
    std::vector<std::string> args;
};

// Refusals of the whole job that a CPU gives when it does not let this client read: the protection level
// (PUT/GET access off on S7-1200 and S7-1500, or a password).
bool access_refused(uint8_t error_class, uint8_t error_code) {
    // Class and code join into one 16-bit number: class 0x12 with code 0x34 gives 0x1234.
    const unsigned code = unsigned{error_class} << 8 | error_code;
    return code == 0x8104 || code == 0xD241;
}

Verdict verdict_of(const s7::ReadResult& r) {
    // A header error of the job wins over the item's return code. A refusal shows the joined
    // number; any other header error shows its class and its code separately.
    if (r.error_class != 0 || r.error_code != 0) {
        if (access_refused(r.error_class, r.error_code))
            return {PlcOutcome::Denied, Msg_Plc_Denied, {hex2(unsigned{r.error_class} << 8 | r.error_code, 4)}};
        return {PlcOutcome::Error, Msg_Plc_Header_Error, {hex2(r.error_class, 2), hex2(r.error_code, 2)}};
    }
    const std::string code = hex2(r.return_code, 2);
    // Any return code other than the four listed becomes a plain Error that shows the code.
    switch (r.return_code) {
    case s7::Item_Success:
        return {PlcOutcome::Ok, 0, {}};
    case 0x0A:
        return {PlcOutcome::NoObject, Msg_Plc_No_Object, {code}};
    case 0x05:
        return {PlcOutcome::OutOfRange, Msg_Plc_Out_Of_Range, {code}};
    case 0x03:
        return {PlcOutcome::Denied, Msg_Plc_Denied, {code}};
    default:
        return {PlcOutcome::Error, Msg_Plc_Return_Code, {code}};
    }
}

// Thrown when the cancel flag aborts a connect or an exchange; the worker loop in run_plc_check
// catches it and stops.
class Cancelled {};

// A failure of the connection after TCP was established, as the result of the rule that met it.
Verdict session_failure(const std::exception& e, const S7Target& t, const PlcCheckOptions& options) {
    // The specific refusals are tested first. An exception of no known type shows its what() text
    // as a malformed reply.
    if (const auto* s = dynamic_cast<const s7::SetupRefused*>(&e))
        return {PlcOutcome::Rejected, Msg_Plc_Setup_Refused, {hex2(s->error_class, 2), hex2(s->error_code, 2)}};
    if (dynamic_cast<const s7::ConnectionRefused*>(&e) != nullptr) {
        // The TSAPs are computed again from the rule's PLC type and rack/slot, so that the message
        // names the pair that was refused, remote first.
        const S7Tsaps tsaps = s7_tsaps(t.plc_type, t.rack_slot);
        return {PlcOutcome::Rejected, Msg_Plc_Tsap_Refused, {tsap_text(tsaps.remote), tsap_text(tsaps.local)}};
    }
    if (const auto* tcp = dynamic_cast<const TcpError*>(&e)) {
        switch (tcp->kind()) {
        case TcpFailure::Cancelled:
            throw Cancelled();
        case TcpFailure::TimedOut:
            return {PlcOutcome::Error, Msg_Plc_Reply_Timeout, {std::to_string(options.reply_timeout_ms)}};
        default:
            return {PlcOutcome::Error, Msg_Plc_Closed, {}};
        }
    }
    return {PlcOutcome::Error, Msg_Plc_Malformed, {e.what()}};
}

Verdict connect_failure(const TcpError& e, const S7Target& t, const PlcCheckOptions& options) {
    const std::string port = std::to_string(t.port);
    switch (e.kind()) {
    case TcpFailure::Cancelled:
        throw Cancelled();
    case TcpFailure::Refused:
        return {PlcOutcome::Unreachable, Msg_Plc_Refused, {t.plc_address, port}};
    case TcpFailure::TimedOut:
        return {PlcOutcome::Unreachable,
                Msg_Plc_Connect_Timeout,
                {t.plc_address, port, std::to_string(options.connect_timeout_ms)}};
    default:
        return {PlcOutcome::Unreachable, Msg_Plc_No_Route, {t.plc_address, port}};
    }
}

// One connection, opened at the first rule that needs it and again after a rule broke it; a connection that
// cannot be opened gives its verdict to every rule of the group that is left.
class GroupChecker {
public:
    explicit GroupChecker(const PlcCheckOptions& options) : options_(options) {}

    // These tests come before the cached failure, so a rule with a bad address or string length
    // gets its own verdict even after the connection failed.
    Verdict check(const S7Target& t) {
        if (t.plc_address.empty())
            return {PlcOutcome::Error, Msg_Plc_Bad_Address, {}};
        if (t.data_type == S7_String_Code && t.length == 0)
            return {PlcOutcome::Error, Msg_Plc_Bad_String, {}};
        // Once opening has failed, the rest of the group gets the same verdict without another
        // attempt.
        if (failed_)
            return *failed_;
        if (!session_) {
            if (std::optional<Verdict> v = open(t)) {
                failed_ = v;
                return *v;
            }
        }
        try {
            // Data type 1 is read as the single bit t.bit; every other type is read as t.length
            // bytes from t.start.
            const s7::ReadResult r = t.data_type == 1 ? session_->read_bit(t.area, t.db, t.start, t.bit)
                                                      : session_->read_bytes(t.area, t.db, t.start, t.length);
            Verdict v = verdict_of(r);
            if (v.outcome == PlcOutcome::Ok)
                bytes_ = r.bytes;
            return v;
        } catch (const std::exception& e) {
            // Whatever broke the exchange, the next rule starts on a new connection.
            session_.reset();
            // The session is reset before the connection it was set up on.
            tcp_.reset();
            return session_failure(e, t, options_);
        }
    }

    // Moves out the bytes of the last successful read; run_plc_check calls it right after each Ok
    // verdict.
    std::vector<uint8_t> take_bytes() { return std::move(bytes_); }

private:
    // Empty on success, with tcp_ and session_ both set. Otherwise it holds the verdict, and tcp_
    // is cleared when the session could not be set up. A cancelled connect throws Cancelled out of
    // here.
    std::optional<Verdict> open(const S7Target& t) {
        try {
            tcp_ = options_.connect(t.plc_address, t.port, options_.connect_timeout_ms, options_.cancel);
        } catch (const TcpError& e) {
            return connect_failure(e, t, options_);
        }
        try {
            const S7Tsaps tsaps = s7_tsaps(t.plc_type, t.rack_slot);
            session_.emplace(*tcp_, tsaps.local, tsaps.remote, options_.reply_timeout_ms);
        } catch (const std::exception& e) {
            tcp_.reset();
            return session_failure(e, t, options_);
        }
        return std::nullopt;
    }

    // A reference, so the checker must not outlive the options it was built with.
    const PlcCheckOptions& options_;
    std::unique_ptr<TcpConnection> tcp_;
    // Declared after tcp_, so it is destroyed before the connection it was emplaced on.
    std::optional<s7::S7Session> session_;
    std::optional<Verdict> failed_;
    std::vector<uint8_t> bytes_;
};

} // namespace

// NotChecked and any value outside the enumeration give "not-checked".
const char* plc_outcome_word(PlcOutcome outcome) {
    switch (outcome) {
    case PlcOutcome::Ok:
        return "ok";
    case PlcOutcome::Unreachable:
        return "unreachable";
    case PlcOutcome::Rejected:
        return "rejected";
    case PlcOutcome::NoObject:
        return "no-object";
    case PlcOutcome::OutOfRange:
        return "out-of-range";
    case PlcOutcome::Denied:
        return "denied";
    case PlcOutcome::Error:
        return "error";
    case PlcOutcome::NotChecked:
        break;
    }
    return "not-checked";
}

int plc_outcome_text(PlcOutcome outcome) {
    switch (outcome) {
    case PlcOutcome::Ok:
        return 5265;
    case PlcOutcome::Unreachable:
        return 5266;
    case PlcOutcome::Rejected:
        return 5267;
    case PlcOutcome::NoObject:
        return 5268;
    case PlcOutcome::OutOfRange:
        return 5269;
    case PlcOutcome::Denied:
        return 5270;
    case PlcOutcome::Error:
        return 5271;
    case PlcOutcome::NotChecked:
        break;
    }
    return 5274;
}

std::string PlcCheckResult::message_text(const StringTable& strings) const {
    // Message 0 means the verdict carries no text, as with Ok.
    return message == 0 ? std::string() : format_text(strings.text(message), args);
}

std::vector<PlcCheckResult> run_plc_check(const std::vector<S7Target>& targets, const PlcCheckOptions& options) {
    // Every result starts with its target; a rule that is never reached keeps the other fields as
    // constructed.
    std::vector<PlcCheckResult> results(targets.size());
    for (size_t i = 0; i < targets.size(); ++i)
        results[i].target = targets[i];

    // Groups in the order their first rule comes, each with its rules in table order.
    std::vector<std::vector<size_t>> groups;
    for (size_t i = 0; i < targets.size(); ++i) {
        // Each rule joins the first group whose first rule shares its connection, so it costs one
        // comparison per existing group.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const std::vector<size_t>& g) {
            return targets[g.front()].same_connection(targets[i]);
        });
        if (group == groups.end())
            groups.push_back({i});
        else
            group->push_back(i);
    }

    std::atomic<size_t> next_group{0};
    std::atomic<bool> stop{false};
    std::mutex progress_mutex;
    size_t done = 0;
    const auto work = [&] {
        // Each pass claims the next group atomically, so no group is checked twice and each result
        // is written by one thread only; stop is tested before a group is claimed.
        for (size_t g; !stop && (g = next_group++) < groups.size();) {
            GroupChecker checker(options);
            for (const size_t i : groups[g]) {
                // The cancel flag is polled before every rule, so a cancel leaves the rest of this
                // group and of every other group unchecked.
                if (options.cancel != nullptr && options.cancel->load())
                    stop = true;
                if (stop)
                    break;
                try {
                    Verdict v = checker.check(targets[i]);
                    results[i].outcome = v.outcome;
                    results[i].message = v.message;
                    results[i].args = std::move(v.args);
                    if (v.outcome == PlcOutcome::Ok)
                        results[i].bytes = checker.take_bytes();
                } catch (const Cancelled&) {
                    stop = true;
                    break;
                }
                if (options.progress) {
                    // done counts the rules finished across all threads. The lock keeps the
                    // callback from running on two threads at once.
                    const std::lock_guard lock(progress_mutex);
                    options.progress(++done, targets.size());
                }
            }
        }
    };
    // The worker count is parallel, at least 1, but no more than the number of groups. For
    // example, parallel 4 with 2 groups gives 2 workers, the caller being one of them; with no
    // targets it is 0, and the caller's work() returns at once.
    const size_t threads = std::min<size_t>(static_cast<size_t>(std::max(options.parallel, 1)), groups.size());
    std::vector<std::thread> pool;
    for (size_t n = 1; n < threads; ++n)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    return results;
}

} // namespace tessera
