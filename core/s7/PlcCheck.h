#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/common/TcpConnection.h"
#include "core/s7/S7Target.h"

namespace tessera {

class StringTable;

// What the PLC said about one rule's item. NotChecked: the check was cancelled before the rule's turn.
enum class PlcOutcome { Ok, Unreachable, Rejected, NoObject, OutOfRange, Denied, Error, NotChecked };

// The word of the command line and of JSON ("ok", "unreachable", "rejected", "no-object", "out-of-range",
// "denied", "error", "not-checked").
const char* plc_outcome_word(PlcOutcome outcome);
// The string-table index of the outcome's name in the window.
int plc_outcome_text(PlcOutcome outcome);

struct PlcCheckResult {
    S7Target target;
    PlcOutcome outcome = PlcOutcome::NotChecked;
    int message = 0; // string-table index, 0 for none
    std::vector<std::string> args;
    std::vector<uint8_t> bytes; // what was read, for Ok

    std::string message_text(const StringTable& strings) const;
};

struct PlcCheckOptions {
    int connect_timeout_ms = 3000;
    int reply_timeout_ms = 3000;
    // Connections open at the same time, each to its own (address, port, PLC type, rack, slot).
    int parallel = 4;
    TcpConnect connect = connect_tcp;
    // Raised by the caller to stop: rules not yet read stay NotChecked.
    const std::atomic<bool>* cancel = nullptr;
    // Called after each rule, from the checking threads (one call at a time), with the rules done and in all.
    std::function<void(size_t done, size_t total)> progress;
};

// Reads the item of every target from its PLC, one connection per group of targets with the same connection,
// and returns one result per target in the same order. Nothing is ever written to a PLC.
std::vector<PlcCheckResult> run_plc_check(const std::vector<S7Target>& targets, const PlcCheckOptions& options);

// Messages of the results (string-table indexes).
constexpr int Msg_Plc_Refused = 5275;
constexpr int Msg_Plc_Connect_Timeout = 5276;
constexpr int Msg_Plc_No_Route = 5259;
constexpr int Msg_Plc_Tsap_Refused = 5277;
constexpr int Msg_Plc_Setup_Refused = 5278;
constexpr int Msg_Plc_No_Object = 5279;
constexpr int Msg_Plc_Out_Of_Range = 5280;
constexpr int Msg_Plc_Denied = 5281;
constexpr int Msg_Plc_Return_Code = 5282;
constexpr int Msg_Plc_Header_Error = 5283;
constexpr int Msg_Plc_Reply_Timeout = 5284;
constexpr int Msg_Plc_Malformed = 5285;
constexpr int Msg_Plc_Closed = 5286;
constexpr int Msg_Plc_Bad_Address = 5287;
constexpr int Msg_Plc_Bad_String = 5288;

} // namespace tessera
