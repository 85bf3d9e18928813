#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessera {

struct ParGenRecord;
class StringTable;

// The record value a failed check looked at; for the four-byte addresses `ParGenFailure::byte` says which.
enum class ParGenField {
    None,
    Primary_DNS,
    Secondary_DNS,
    RF_Band,
    Network_Type,
    Diagnostic_Position,
    S7_IP,
    S7_SM,
    S7_GAT,
    S7_TimeOut,
    S7_Reset_TimeOut,
};

// A failed check: the string-table index of its message and the texts that replace its "%d"s, in order.
struct ParGenFailure {
    int message = 0;
    std::vector<std::string> args;
    ParGenField field = ParGenField::None;
    int byte = 0; // 0..3 within an address

    // The text the user sees, as the window's error box and the command line show it.
    std::string format(const StringTable& table) const;

    bool operator==(const ParGenFailure&) const = default;
};

// The checks the window's OK runs before saving, in their order; the first failure, or nothing when all
// pass. Disabled fields are checked too; the device name, lists other than band and network type, and the
// values without a control are not.
std::optional<ParGenFailure> Controllo_Dati(const ParGenRecord& record);

} // namespace tessera
