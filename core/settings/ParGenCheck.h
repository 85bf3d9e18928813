#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessera {

struct ParGenRecord;
class StringTable;

// A failed check: the string-table index of its message and the texts that replace its "%d"s, in order.
struct ParGenFailure {
    int message = 0;
    std::vector<std::string> args;

    // The text the user sees, as the window's error box and the command line show it.
    std::string format(const StringTable& table) const;

    bool operator==(const ParGenFailure&) const = default;
};

// The checks the window's OK runs before saving, in their order; the first failure, or nothing when all
// pass. Disabled fields are checked too; the device name, lists other than band and network type, and the
// values without a control are not.
std::optional<ParGenFailure> Controllo_Dati(const ParGenRecord& record);

} // namespace tessera
