/*
 * Validates a ParGenRecord in the order the window's OK runs its checks, stopping at the first
 * failure. The failure gives its string-table message, its arguments and the field it looked at.
 * Four-byte addresses go through check_bytes, which reports the first bad byte; numeric texts go
 * through in_range.
 */
#include "core/settings/ParGenCheck.h"

#include "core/common/Text.h"
#include "core/common/WholeNumber.h"
#include "core/settings/ParGen.h"

#include <array>
#include <initializer_list>

namespace tessera {
namespace {

constexpr int Max_Diagnostic_Position = 1536;

// The -1 given to read_whole_number lies below every lower bound used here, so a text read as -1
// always fails.
bool in_range(const std::string& text, int32_t low, int32_t high) {
    const int32_t v = read_whole_number(text, -1);
    return v >= low && v <= high;
}

// Four byte fields checked together; each byte has its own message, numbered from `first_message`.
struct ByteGroup {
    bool checked;
    // Refers to the record's array, so a group must not outlive the record it was built from.
    const std::array<std::string, 4>& bytes;
    int first_message;
    ParGenField field;
};

// Groups are checked in list order, and a group that is not checked is skipped whole. A bad third
// byte in the secondary DNS gives message 1055 + 2 = 1057 with byte 2.
std::optional<ParGenFailure> check_bytes(std::initializer_list<ByteGroup> groups) {
    for (const ByteGroup& g : groups)
        for (int i = 0; g.checked && i < 4; ++i)
            if (!is_byte_number(g.bytes[i]))
                return ParGenFailure{g.first_message + i, {}, g.field, i};
    return std::nullopt;
}

} // namespace

std::optional<ParGenFailure> Controllo_Dati(const ParGenRecord& r) {
    // The DNS bytes count only while DNS is enabled.
    if (auto failure =
            check_bytes({{r.Eth_Conn_Enable_DNS, r.Eth_Conn_Primary_DNS, 1051, ParGenField::Primary_DNS},
                         {r.Eth_Conn_Enable_DNS, r.Eth_Conn_Secondary_DNS, 1055, ParGenField::Secondary_DNS}}))
        return failure;

    if (trim_view(r.LoRaWAN_RF_Band).empty())
        return ParGenFailure{1396, {}, ParGenField::RF_Band};
    if (trim_view(r.LoRaWAN_Network_Type).empty())
        return ParGenFailure{1397, {}, ParGenField::Network_Type};
    // Accepts 0 to 1536 inclusive; the limit is passed as the message's argument.
    if (!in_range(r.LoRaWAN_Diagostic_Position, 0, Max_Diagnostic_Position))
        return ParGenFailure{1408, {std::to_string(Max_Diagnostic_Position)}, ParGenField::Diagnostic_Position};

    // The address fields are checked also while DHCP disables them: their values are still saved.
    if (auto failure = check_bytes({{true, r.S7_Protocol_IP, 1324, ParGenField::S7_IP},
                                    {true, r.S7_Protocol_SM, 1328, ParGenField::S7_SM},
                                    {r.S7_Protocol_EN_GAT, r.S7_Protocol_GAT, 1332, ParGenField::S7_GAT}}))
        return failure;

    // The timeout is always checked (1 to 60000); the reset timeout only while its checkbox is set
    // (10 to 3600).
    if (!in_range(r.S7_Protocol_TimeOut, 1, 60000))
        return ParGenFailure{1444, {}, ParGenField::S7_TimeOut};
    if (r.S7_Protocol_Enable_Reset_TimeOut && !in_range(r.S7_Protocol_Reset_TimeOut, 10, 3600))
        return ParGenFailure{1448, {}, ParGenField::S7_Reset_TimeOut};
    return std::nullopt;
}

} // namespace tessera
