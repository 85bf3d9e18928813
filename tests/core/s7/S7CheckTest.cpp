/*
 * Tests Controllo_dati, which checks the active rules of the S7 read and write grids and returns
 * the first failure, or nothing when every rule passes. S7Failure formats that failure with the
 * string table and names the table, row and column to select. Each case starts from valid_tables,
 * which holds two passing rules per grid, and breaks cells to show what is checked, in which
 * order, and how connections across both grids count against a limit of ten. S7Connections is
 * tested on its own as the table those connections fill.
 */
#include "core/s7/S7Check.h"

#include "core/lang/StringTable.h"
#include "core/s7/S7Rules.h"

#include <gtest/gtest.h>

using namespace tessera;

namespace {

// Built once on first use, so every case formats failures with the same default strings.
const StringTable& english() {
    static const StringTable table = [] {
        StringTable t;
        t.Build_Default_Strings();
        return t;
    }();
    return table;
}

// The message the window would show, or "" when the check passes.
std::string shown(const S7Tables& t) {
    const std::optional<S7Failure> failure = Controllo_dati(t);
    return failure ? failure->format(english()) : "";
}

// A 22-column grid is the write table, which has two extra cells after the 14th. So from Position
// on, its cells sit two columns further right than in the read table.
void valid_rule(RuleGrid& t, int row, const std::string& address = "192.168.1.10", const std::string& port = "102") {
    const bool write = t.column_count() == 22;
    std::vector<std::string> cells{"Y", address, port, "S7300",      "0", "2", "Int",
                                   "",  "DB",    "1",  "Inputs (I)", "0", "0", "500"};
    if (write)
        cells.insert(cells.end(), {"N", "N"});
    // Position and Start Bit come next, both 0, then two N cells and a name.
    cells.insert(cells.end(), {"0", "0", "N", "N", "rule"});
    for (size_t i = 0; i < cells.size(); ++i)
        t.set_text(row, static_cast<int>(i) + 1, cells[i]);
}

// Two valid rules in each table.
S7Tables valid_tables() {
    S7Tables t;
    for (RuleGrid* g : {&t.read, &t.write}) {
        valid_rule(*g, 1);
        valid_rule(*g, 2);
    }
    return t;
}

} // namespace

TEST(S7Check, EveryCheckAndItsMessage) {
    struct Case {
        bool write;
        int col; // Position and Start Bit given for the read table; the write table's are two columns further
        const char* value;
        const char* expected;
    };
    constexpr int Position = 15, Start_Bit = 16;
    const Case cases[] = {
        // read table, row 2
        {false, S7_PLC_Address, "192.168.1",
         "Error row 2!! [S7comm Read] PLC Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
        {false, S7_PLC_Address, "192.168.1.256",
         "Error row 2!! [S7comm Read] PLC Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
        {false, S7_PLC_Address, "192.168.1.10 ",
         "Error row 2!! [S7comm Read] PLC Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
        {false, S7_PLC_Port, "65536", "Error row 2!! [S7comm Read] PLC Port must be between 0 and 65535"},
        {false, S7_PLC_Port, "", "Error row 2!! [S7comm Read] PLC Port must be between 0 and 65535"},
        {false, S7_PLC_Type, "  ", "Error row 2!! [S7comm Read] PLC Type cannot be empty"},
        {false, S7_Rack, "4", "Error row 2!! [S7comm Read] Rack must be between 0 and 3"},
        {false, S7_Slot, "32", "Error row 2!! [S7comm Read] Slot must be between 0 and 31"},
        {false, S7_Data_Type, "", "Error row 2!! [S7comm Read] Data Type cannot be empty"},
        {false, S7_Data_Identifier, "", "Error row 2!! [S7comm Read] Data Identifier cannot be empty"},
        {false, S7_DB_Number, "-1", "Error row 2!! [S7comm Read] DB Number must be between 0 and 65535"},
        {false, S7_PLC_Area, "", "Error row 2!! [S7comm Read] PLC Area cannot be empty"},
        {false, S7_PLC_Add, "1.5", "Error row 2!! [S7comm Read] PLC Address must be between 0 and 65535"},
        {false, S7_PLC_Bit, "", "Error row 2!! [S7comm Read] PLC Bit cannot be empty"},
        {false, S7_PollTime, "0", "Error row 2!! [S7comm Read] Poll Time must be between 1 and 100000000"},
        {false, S7_PollTime, "100000001", "Error row 2!! [S7comm Read] Poll Time must be between 1 and 100000000"},
        {false, Position, "1500", "Error row 2!! [S7comm Read] Position must be between 0 and 1499"},
        {false, Start_Bit, " ", "Error row 2!! [S7comm Read] Start Bit cannot be empty"},
        // write table, row 2
        {true, S7_PLC_Address, "1.2.3.",
         "Error row 2!! [S7comm Write] PLC Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
        {true, S7_PLC_Address, "a.b.c.d",
         "Error row 2!! [S7comm Write] PLC Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
        {true, S7_PLC_Port, "-1", "Error row 2!! [S7comm Write] PLC Port must be between 0 and 65535"},
        {true, S7_PLC_Type, "", "Error row 2!! [S7comm Write] PLC Type cannot be empty"},
        {true, S7_Rack, "x", "Error row 2!! [S7comm Write] Rack must be between 0 and 3"},
        {true, S7_Slot, "", "Error row 2!! [S7comm Write] Slot must be between 0 and 31"},
        {true, S7_Data_Type, "", "Error row 2!! [S7comm Write] Data Type cannot be empty"},
        {true, S7_Data_Identifier, "", "Error row 2!! [S7comm Write] Data Identifier cannot be empty"},
        {true, S7_DB_Number, "65536", "Error row 2!! [S7comm Write] DB Number must be between 0 and 65535"},
        {true, S7_PLC_Area, "", "Error row 2!! [S7comm Write] PLC Area cannot be empty"},
        {true, S7_PLC_Add, "", "Error row 2!! [S7comm Write] PLC Address must be between 0 and 65535"},
        {true, S7_PLC_Bit, "", "Error row 2!! [S7comm Write] PLC Bit cannot be empty"},
        {true, S7_PollTime, "-1", "Error row 2!! [S7comm Write] Poll Time must be between 0 and 100000000"},
        {true, Position, "-1", "Error row 2!! [S7comm Write] Position must be between 0 and 1499"},
        {true, Start_Bit, "", "Error row 2!! [S7comm Write] Start Bit cannot be empty"},
        // accepted values
        {false, S7_PLC_Address, "$C0.0xA8.1.10", ""},
        {false, S7_PLC_Port, "0", ""},
        {false, S7_Rack, " 3", ""},
        {false, S7_Slot, "$1F", ""},
        {false, S7_DB_Number, "65535", ""},
        {false, S7_PollTime, "100000000", ""},
        {false, Position, "1499", ""},
        {true, S7_PollTime, "0", ""},
        {true, Position, "0", ""},
        {false, S7_PLC_Type, "anything", ""},
    };
    // Each case starts from passing tables, so the edited cell is the only possible failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.write ? "write" : "read") + " column " + std::to_string(c.col) + " \"" + c.value +
                     "\"");
        S7Tables t = valid_tables();
        // Named columns below Position keep their number in both tables.
        const int col = c.write && c.col >= Position ? c.col + 2 : c.col;
        (c.write ? t.write : t.read).set_text(2, col, c.value);
        EXPECT_EQ(shown(t), c.expected);
        // The failure names the cell that was broken, so the window can put the user there.
        if (const std::optional<S7Failure> f = Controllo_dati(t)) {
            EXPECT_EQ(f->write_table, c.write);
            EXPECT_EQ(f->row, 2);
            EXPECT_EQ(f->column, col);
        }
    }
}

TEST(S7Check, StringLengthOnlyForStringRules) {
    struct Case {
        bool write;
        const char* data_type;
        const char* length;
        const char* expected;
    };
    // Length is checked only when the trimmed data type is String in any letter case, and these
    // messages carry the S7 Protocol tag instead of S7comm.
    const Case cases[] = {
        {false, "Word", "", ""},
        {false, "String", "0", "Error row 1!! [S7 Protocol Read] String Length must be between 1 and 250"},
        {false, " string ", "", "Error row 1!! [S7 Protocol Read] String Length must be between 1 and 250"},
        {true, "STRING", "251", "Error row 1!! [S7 Protocol Write] String Length must be between 1 and 250"},
        {true, "String", "250", ""},
        {false, "String", "1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.data_type) + " / " + c.length);
        S7Tables t = valid_tables();
        RuleGrid& g = c.write ? t.write : t.read;
        g.set_text(1, S7_Data_Type, c.data_type);
        g.set_text(1, S7_String_Len, c.length);
        EXPECT_EQ(shown(t), c.expected);
    }
}

TEST(S7Check, ChecksRunInOrderAndReadBeforeWrite) {
    // Read row 2 breaks Port, Type and column 15, and write row 1 breaks its address. Only the
    // port fault comes back: checking stops at the first failure, takes a row's columns in order,
    // and finishes the read table before the write table.
    S7Tables t = valid_tables();
    RuleGrid& r = t.read;
    r.set_text(2, S7_PLC_Port, "x");
    r.set_text(2, S7_PLC_Type, "");
    r.set_text(2, 15, "9999");
    t.write.set_text(1, S7_PLC_Address, "bad");
    EXPECT_EQ(shown(t), "Error row 2!! [S7comm Read] PLC Port must be between 0 and 65535");
    const std::optional<S7Failure> f = Controllo_dati(t);
    ASSERT_TRUE(f);
    EXPECT_EQ(*f, (S7Failure{false, 2, 5172, "", S7_PLC_Port}));
}

TEST(S7Check, OnlyActiveRulesUpToTheFirstEmptyAddressAreChecked) {
    struct Case {
        const char* name;
        const char* enable;
        const char* address_row2;
        const char* expected;
    };
    // Row 3 counts only when its enable cell trims to an exact upper-case Y. A blank address in
    // row 2 ends the table, so row 3's bad Poll Time is never reached.
    const Case cases[] = {
        {"inactive", "N", "192.168.1.10", ""},
        {"never ticked", "", "192.168.1.10", ""},
        {"lower case is not active", "y", "192.168.1.10", ""},
        {"trimmed Y is active", " Y ", "192.168.1.10",
         "Error row 3!! [S7comm Read] Poll Time must be between 1 and 100000000"},
        {"table ends before the rule", "Y", "  ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S7Tables t = valid_tables();
        valid_rule(t.read, 3);
        t.read.set_text(3, S7_Enable, c.enable);
        t.read.set_text(3, S7_PollTime, "0");
        t.read.set_text(2, S7_PLC_Address, c.address_row2);
        EXPECT_EQ(shown(t), c.expected);
    }
}

TEST(S7Check, TenConnectionsAcrossBothTables) {
    auto address = [](int i) { return "10.0.0." + std::to_string(i); };
    struct Case {
        const char* name;
        int read_rules;         // rule i goes to 10.0.0.i port 102
        bool last_read_enabled; // whether the last read rule is active
        const char* write_address;
        const char* write_port;
        const char* expected;
    };
    const Case cases[] = {
        {"eleven read connections", 11, true, "10.0.0.1", "102",
         "Error row 11!! [S7comm Read] Device support 10 connection"},
        {"eleventh rule inactive", 11, false, "10.0.0.1", "102", ""},
        {"write adds an eleventh", 10, true, "10.0.0.11", "102",
         "Error row 1!! [S7comm Write] Device support 10 connection"},
        {"write on another port is another connection", 10, true, "10.0.0.1", "103",
         "Error row 1!! [S7comm Write] Device support 10 connection"},
        {"write reuses a read connection", 10, true, "10.0.0.10", "102", ""},
        {"inactive read rule does not count", 11, false, "10.0.0.12", "102",
         "Error row 1!! [S7comm Write] Device support 10 connection"},
        {"hexadecimal address is the same connection", 10, true, "10.0.0.$A", "$66", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S7Tables t;
        for (int i = 1; i <= c.read_rules; ++i)
            valid_rule(t.read, i, address(i));
        if (!c.last_read_enabled)
            t.read.set_text(c.read_rules, S7_Enable, "N");
        valid_rule(t.write, 1, c.write_address, c.write_port);
        EXPECT_EQ(shown(t), c.expected);
    }
}

TEST(S7Check, SameAddressAndPortWithOtherTypeRackOrSlotIsOneConnection) {
    S7Tables t;
    for (int i = 1; i <= 12; ++i)
        valid_rule(t.read, i, "10.0.0." + std::to_string(i <= 9 ? i : 9));
    t.read.set_text(10, S7_PLC_Type, "S71500");
    t.read.set_text(11, S7_Rack, "1");
    t.read.set_text(12, S7_Slot, "5");
    valid_rule(t.write, 1, "10.0.0.10");
    EXPECT_EQ(shown(t), "");
}

TEST(S7Check, CheckIpPortFillsFreeEntriesInOrder) {
    S7Connections c;
    // Returns the index of the entry holding the address and port, filling the next free entry for
    // a new pair. A known pair is found even when all ten are taken, while a new one then gets -1.
    // clear empties the table.
    EXPECT_EQ(c.Check_IP_Port(10, 0, 0, 1, 102), 0);
    EXPECT_EQ(c.Check_IP_Port(10, 0, 0, 2, 102), 1);
    EXPECT_EQ(c.Check_IP_Port(10, 0, 0, 1, 102), 0);
    for (int i = 3; i <= 10; ++i)
        EXPECT_EQ(c.Check_IP_Port(10, 0, 0, static_cast<uint8_t>(i), 102), i - 1);
    EXPECT_EQ(c.Check_IP_Port(10, 0, 0, 11, 102), -1);
    EXPECT_EQ(c.Check_IP_Port(10, 0, 0, 10, 102), 9);
    c.clear();
    EXPECT_EQ(c.Check_IP_Port(10, 0, 0, 11, 102), 0);
}
