#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tessera {

class StringTable;
struct S7Tables;
class RuleGrid;

// The converter's PLC connections (array_ip_Port): at most 10 distinct pairs of address bytes and port,
// counted over the active rules of both tables together.
class S7Connections {
public:
    static constexpr int Max = 10;

    S7Connections() { clear(); }
    void clear();
    // Index 0..9 of the connection, added to the first free entry when new; -1 when 10 others are taken.
    int Check_IP_Port(uint8_t ip1, uint8_t ip2, uint8_t ip3, uint8_t ip4, int port);

private:
    // Four address bytes and the port; a first value of -1 marks a free entry.
    std::array<std::array<int, 5>, Max> entries_{};
};

// The first failing check: the table, its row and the string-table index of the check's text. The user
// sees "Error row " + row + text, and for a Position check the highest allowed position after it. `column` is
// the table column of the field the check looked at.
struct S7Failure {
    bool write_table = false;
    int row = 0;
    int message = 0;
    std::string suffix;
    int column = 0;

    std::string format(const StringTable& table) const;
    bool operator==(const S7Failure&) const = default;
};
constexpr int Msg_S7_Error_Row = 5170;

// The check the window's OK runs: every active rule of the read table, then of the write table, up to each
// table's first empty PLC address, with its checks in order; the first failure, or nothing when all pass.
std::optional<S7Failure> Controllo_dati(const S7Tables& tables);

// The checks of Controllo_dati for one row taken as active, in their order, with `connections` holding what
// the rules checked before it use; the first failure or nothing.
std::optional<S7Failure> check_s7_row(const RuleGrid& table, int row, bool write_table, S7Connections& connections);

} // namespace tessera
