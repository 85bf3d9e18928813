/*
 * Validates the rules of the S7 read and write tables in the fixed order the window's OK uses, and
 * stops at the first fault. check_table walks the active rows up to the first empty address.
 * check_row turns a fault into an S7Failure and adds the Position suffix. check_rule runs the
 * sixteen checks in turn. One S7Connections instance is passed through every call, so the limit of
 * ten address-and-port pairs covers all rules checked with it, across both tables in
 * Controllo_dati.
 */
#include "core/s7/S7Check.h"

#include "core/common/IpAddress.h"
#include "core/common/Text.h"
#include "core/common/WholeNumber.h"
#include "core/lang/StringTable.h"
#include "core/s7/S7Rules.h"

namespace tessera {
namespace {

// Texts of the sixteen checks, in check order, for the read and the write table.
struct Messages {
    // Each field is the string-table index that a failure of that check reports; check_rule picks
    // the field, so the two constant sets let the same checks serve both tables.
    int address, port, connections, plc_type, rack, slot, data_type, string_len, data_identifier, db_number, plc_area,
        plc_add, plc_bit, poll_time, position, start_bit;
};
constexpr Messages Read_Messages{5171, 5172, 5187, 5173, 5221, 5222, 5174, 5229,
                                 5175, 5205, 5206, 5207, 5208, 5176, 5177, 5178};
constexpr Messages Write_Messages{5179, 5180, 5188, 5181, 5223, 5224, 5182, 5230,
                                  5183, 5209, 5210, 5211, 5212, 5184, 5185, 5186};

// A value read as -1, the fallback passed here, fails every range used in this file, since each
// low bound is 0 or 1.
bool in_range(const std::string& text, int low, int high) {
    const int32_t value = read_whole_number(text, -1);
    return value >= low && value <= high;
}

// Blank or whitespace-only text counts as empty.
bool filled(const std::string& text) {
    return !trim_view(text).empty();
}

// A failed check of one rule: its message and the column of the field it looked at.
struct RuleFault {
    int message = 0;
    int column = 0;
};

// The first failing check of an active rule; message 0 when all pass.
RuleFault check_rule(const RuleGrid& t, int r, const S7TableLayout& layout, const Messages& m,
                     S7Connections& connections) {
    std::array<uint8_t, 4> ip{};
    // A nonzero result from Conv_IP_Address fails the address check; on success ip holds the four
    // bytes used for the connection check below.
    if (Conv_IP_Address(t.text(r, S7_PLC_Address), ip))
        return {m.address, S7_PLC_Address};
    const int32_t port = read_whole_number(t.text(r, S7_PLC_Port), -1);
    if (port < 0 || port > 65535)
        return {m.port, S7_PLC_Port};
    // The eleventh connection is this rule's address and port together; the address names it.
    if (connections.Check_IP_Port(ip[0], ip[1], ip[2], ip[3], port) < 0)
        return {m.connections, S7_PLC_Address};
    if (!filled(t.text(r, S7_PLC_Type)))
        return {m.plc_type, S7_PLC_Type};
    if (!in_range(t.text(r, S7_Rack), 0, 3))
        return {m.rack, S7_Rack};
    if (!in_range(t.text(r, S7_Slot), 0, 31))
        return {m.slot, S7_Slot};
    if (!filled(t.text(r, S7_Data_Type)))
        return {m.data_type, S7_Data_Type};
    // Only a STRING data type, compared after trimming and upper-casing, needs a length from 1 to
    // 250; other types skip this check whatever the cell holds.
    if (to_upper_ascii(trim_view(t.text(r, S7_Data_Type))) == "STRING" && !in_range(t.text(r, S7_String_Len), 1, 250))
        return {m.string_len, S7_String_Len};
    if (!filled(t.text(r, S7_Data_Identifier)))
        return {m.data_identifier, S7_Data_Identifier};
    if (!in_range(t.text(r, S7_DB_Number), 0, 65535))
        return {m.db_number, S7_DB_Number};
    if (!filled(t.text(r, S7_PLC_Area)))
        return {m.plc_area, S7_PLC_Area};
    if (!in_range(t.text(r, S7_PLC_Add), 0, 65535))
        return {m.plc_add, S7_PLC_Add};
    if (!filled(t.text(r, S7_PLC_Bit)))
        return {m.plc_bit, S7_PLC_Bit};
    // A write rule may have a poll time of 0, while a read rule needs at least 1.
    if (!in_range(t.text(r, S7_PollTime), layout.write ? 0 : 1, 100000000))
        return {m.poll_time, S7_PollTime};
    // Position must be below the byte count of its direction, so the upper bound is NByte_OUT - 1
    // for write rules and NByte_IN - 1 for read rules.
    if (!in_range(t.text(r, layout.position), 0, (layout.write ? NByte_OUT : NByte_IN) - 1))
        return {m.position, layout.position};
    if (!filled(t.text(r, layout.start_bit)))
        return {m.start_bit, layout.start_bit};
    return {};
}

std::optional<S7Failure> check_row(const RuleGrid& table, int r, const S7TableLayout& layout, const Messages& m,
                                   S7Connections& connections) {
    // Check_IP_Port records the pair as soon as address and port pass, so a rule that fails a
    // later check still holds its connection entry.
    if (const RuleFault fault = check_rule(table, r, layout, m, connections); fault.message != 0) {
        std::string suffix;
        // Only the Position message gets a suffix: the highest allowed position, which format
        // appends after the message text.
        if (fault.message == m.position)
            suffix = std::to_string((layout.write ? NByte_OUT : NByte_IN) - 1);
        return S7Failure{layout.write, r, fault.message, suffix, fault.column};
    }
    return std::nullopt;
}

std::optional<S7Failure> check_table(const RuleGrid& table, const S7TableLayout& layout, const Messages& m,
                                     S7Connections& connections) {
    // Rows after the first empty address are never checked, even when they are enabled.
    const int rows = s7_used_rows(table);
    for (int r = 1; r <= rows; ++r) {
        // Only an exact Y after trimming marks a rule active; a lower-case y is skipped.
        if (trim_view(table.text(r, S7_Enable)) != "Y")
            continue;
        if (auto failure = check_row(table, r, layout, m, connections))
            return failure;
    }
    return std::nullopt;
}

} // namespace

void S7Connections::clear() {
    for (auto& entry : entries_)
        entry.fill(-1);
}

int S7Connections::Check_IP_Port(uint8_t ip1, uint8_t ip2, uint8_t ip3, uint8_t ip4, int port) {
    const std::array<int, 5> wanted{ip1, ip2, ip3, ip4, port};
    // Entries fill from index 0 without gaps, so the first free entry ends the search, and a pair
    // seen before always matches an earlier entry. Example: the same pair passed twice gives 0
    // both times, and an eleventh distinct pair gives -1 without changing anything.
    for (int i = 0; i < Max; ++i) {
        auto& entry = entries_[static_cast<size_t>(i)];
        if (entry == wanted)
            return i;
        if (entry[0] == -1) {
            entry = wanted;
            return i;
        }
    }
    return -1;
}

std::string S7Failure::format(const StringTable& table) const {
    // The parts are joined with nothing between them, so any spacing comes from the string-table
    // texts.
    return table.text(Msg_S7_Error_Row) + std::to_string(row) + table.text(message) + suffix;
}

std::optional<S7Failure> Controllo_dati(const S7Tables& tables) {
    // Both tables share one connection set, and the read rules take their entries first, so the
    // ten-pair limit is reached by the write table's rules.
    S7Connections connections;
    if (auto failure = check_table(tables.read, s7_read_layout(), Read_Messages, connections))
        return failure;
    return check_table(tables.write, s7_write_layout(), Write_Messages, connections);
}

// Unlike check_table, this looks neither at Enable nor at whether the row comes before the first
// empty address; the caller picks the rows.
std::optional<S7Failure> check_s7_row(const RuleGrid& table, int row, bool write_table, S7Connections& connections) {
    return write_table ? check_row(table, row, s7_write_layout(), Write_Messages, connections)
                       : check_row(table, row, s7_read_layout(), Read_Messages, connections);
}

} // namespace tessera
