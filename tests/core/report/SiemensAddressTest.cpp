/*
 * Checks siemens_address against a table of operands, each built from the cells of one rule, with
 * the text it must print. A DB block type gives a data block operand, and any other block type
 * gives the area's operand. Cells that cannot form an operand give an empty string.
 */
#include "core/report/SiemensAddress.h"

#include <gtest/gtest.h>

namespace tessera {
namespace {

TEST(SiemensAddress, OperandsInTheNotationOfThePlcTools) {
    const std::string_view P = "Direct peripheral access (P)", I = "Inputs (I)", Q = "Output (Q)",
                           M = "Flags (M) (Merker)";
    // Operand fields in order: data type, string length, identifier, DB number, area, start
    // address, bit, and a flag that in these cases only turns a peripheral word from PIW into PQW.
    const struct {
        S7PlcOperand operand;
        const char* expected;
    } cases[] = {
        // A data block wins over the area, as in the compiler's entry.
        {{"Int", "", "DB", "5", I, "20", "0", false}, "DB5.DBW20"},
        {{"Bit", "", "DB", "1", Q, "0", "3", false}, "DB1.DBX0.3"},
        {{"Real", "", "DB", "9", P, "4", "0", true}, "DB9.DBD4"},
        {{"Char", "", "DB", "2", P, "7", "0", false}, "DB2.DBB7"},
        {{"String", "20", "DB", "10", P, "4", "0", false}, "P#DB10.DBX4.0 BYTE 20"},
        // Any other block type addresses the area.
        {{"DInt", "", "OB", "0", M, "300", "0", false}, "MD300"},
        {{"Bit", "", "SFB", "700", I, "4", "7", false}, "I4.7"},
        {{"Word", "", "FC", "", Q, "12", "", true}, "QW12"},
        {{"Byte", "", "FB", "", M, "0", "", false}, "MB0"},
        {{"Word", "", "OB", "", P, "256", "", false}, "PIW256"},
        {{"Word", "", "OB", "", P, "256", "", true}, "PQW256"},
        {{"String", "8", "SDB", "", M, "30", "", false}, "P#M30.0 BYTE 8"},
        // Cells that make no operand.
        {{"", "", "DB", "5", I, "20", "0", false}, ""},
        {{"int", "", "DB", "5", I, "20", "0", false}, ""},
        {{"Int", "", "DB", "", I, "20", "0", false}, ""},
        {{"Int", "", "DB", "70000", I, "20", "0", false}, ""},
        {{"Int", "", "OB", "5", "", "20", "0", false}, ""},
        {{"Int", "", "DB", "5", I, "x", "0", false}, ""},
        {{"Bit", "", "DB", "5", I, "20", "8", false}, ""},
        {{"String", "", "DB", "5", I, "20", "0", false}, ""},
    };
    // Out-of-range cells fail outright: DB 70000 and bit 8 give no operand rather than a wrapped
    // value. Type names must match in case, so int is refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.operand.data_type) + " " + std::string(c.operand.data_identifier) + " " +
                     std::string(c.operand.plc_area) + " " + std::string(c.operand.plc_add));
        EXPECT_EQ(siemens_address(c.operand), c.expected);
    }
}

} // namespace
} // namespace tessera
