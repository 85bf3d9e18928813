/*
 * Tests Controllo_Dati, which checks a ParGenRecord and returns the first check that fails as a
 * ParGenFailure, or nothing when every check passes. A failure carries a message number, its
 * arguments, the field and, for four-part addresses, the zero-based byte. Each case edits a
 * default record, so a single change decides the outcome. Cases also show the order of checks:
 * primary DNS comes before secondary DNS and the S7 time-out, and the RF band comes before the
 * network type.
 */
#include "core/settings/ParGenCheck.h"

#include "core/lang/StringTable.h"
#include "core/settings/ParGen.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tessera;

namespace {

// The cases show how numbers are read. Leading blanks, a sign, and the hexadecimal prefixes $, 0x
// and X are accepted. A trailing blank, a decimal point, an empty text, or a value past 32 bits
// ("4294967396") fails instead of wrapping around. "$E10" is 3600 and passes the reset time-out's
// upper bound.
struct CheckCase {
    const char* name;
    // Each byte of a four-part field has its own number: primary DNS bytes 1 to 4 use 1051 to
    // 1054, and secondary DNS bytes 1 to 4 use 1055 to 1058.
    int message; // 0: every check passes
    std::vector<std::string> args;
    const char* text;                        // as the English string table shows it
    // DNS, gateway and reset time-out are checked only while their enable flag is set. The S7 IP
    // is checked even while cable DHCP is on, and the subnet mask only byte by byte, never as a
    // whole.
    std::function<void(ParGenRecord&)> edit; // applied to the defaults
};

using R = ParGenRecord&;

// clang-format off
const CheckCase Cases[] = {
    {"defaults", 0, {}, "", [](R) {}},
    {"DNS not checked while disabled", 0, {}, "",
     [](R r) { r.Eth_Conn_Primary_DNS = r.Eth_Conn_Secondary_DNS = {"300", "abc", "", "-1"}; }},
    {"primary DNS 1", 1051, {}, "Error Primary DNS!! DNS 1 must be between 0 and 255",
     [](R r) { r.Eth_Conn_Enable_DNS = true; r.Eth_Conn_Primary_DNS[0] = "256"; }},
    {"primary DNS 4 with a trailing blank", 1054, {}, "Error Primary DNS!! DNS 4 must be between 0 and 255",
     [](R r) { r.Eth_Conn_Enable_DNS = true; r.Eth_Conn_Primary_DNS[3] = "8 "; }},
    {"secondary DNS 1 empty", 1055, {}, "Error Secondary DNS!! DNS 1 must be between 0 and 255",
     [](R r) { r.Eth_Conn_Enable_DNS = true; r.Eth_Conn_Secondary_DNS[0] = ""; }},
    {"secondary DNS 3 decimal point", 1057, {}, "Error Secondary DNS!! DNS 3 must be between 0 and 255",
     [](R r) { r.Eth_Conn_Enable_DNS = true; r.Eth_Conn_Secondary_DNS[2] = "1.5"; }},
    {"DNS bytes in hexadecimal and with sign", 0, {}, "",
     [](R r) { r.Eth_Conn_Enable_DNS = true; r.Eth_Conn_Primary_DNS = {"$FF", "0x0", " +1", "X0a"}; }},
    {"first failure wins", 1053, {}, "Error Primary DNS!! DNS 3 must be between 0 and 255",
     [](R r) {
         // Three checks fail here. Message 1053 shows that the scan stops at primary DNS byte 3,
         // before secondary DNS and the time-out.
         r.Eth_Conn_Enable_DNS = true;
         r.Eth_Conn_Primary_DNS[2] = r.Eth_Conn_Secondary_DNS[0] = "999";
         r.S7_Protocol_TimeOut = "0";
     }},
    {"RF band empty", 1396, {}, "Error LoRaWAN!! RF Band cannot be empty", [](R r) { select_rf_band(r, ""); }},
    {"RF band blank", 1396, {}, "Error LoRaWAN!! RF Band cannot be empty", [](R r) { r.LoRaWAN_RF_Band = " \t"; }},
    {"network type empty", 1397, {}, "Error LoRaWAN!! Network Type cannot be empty",
     [](R r) { r.LoRaWAN_Network_Type = ""; }},
    {"band before network type", 1396, {}, "Error LoRaWAN!! RF Band cannot be empty",
     [](R r) { r.LoRaWAN_RF_Band = r.LoRaWAN_Network_Type = ""; }},
    {"diagnostic position 1537", 1408, {"1536"}, "Error LoRaWAN!! Diagnostic Position must be between 0 and 1536",
     [](R r) { r.LoRaWAN_Diagostic_Position = "1537"; }},
    {"diagnostic position -1", 1408, {"1536"}, "Error LoRaWAN!! Diagnostic Position must be between 0 and 1536",
     [](R r) { r.LoRaWAN_Diagostic_Position = "-1"; }},
    {"diagnostic position empty", 1408, {"1536"}, "Error LoRaWAN!! Diagnostic Position must be between 0 and 1536",
     [](R r) { r.LoRaWAN_Diagostic_Position = ""; }},
    {"diagnostic position 1536", 0, {}, "", [](R r) { r.LoRaWAN_Diagostic_Position = "1536"; }},
    {"values without a check", 0, {}, "",
     [](R r) {
         // KR920 leaves the data-rate list empty, and RX2, sub band and class are also emptied.
         // With the 40-character name and port 70000, the case shows that none of these fields are
         // checked.
         select_rf_band(r, "KR920");
         r.LoRaWAN_RX2_Datarate = r.LoRaWAN_Frequency_Sub_Band = r.LoRaWAN_Class = "";
         r.Eth_Conn_Device_Name = std::string(40, '#');
         r.LoRaWAN_Server_Port_Up = "70000";
     }},
    {"S7 IP 1 while DHCP disables it", 1324, {}, "Error S7comm!! IP Address 1 must be between 0 and 255",
     [](R r) { r.Eth_Conn_DHCP_Cable = true; r.S7_Protocol_IP[0] = "256"; }},
    {"S7 IP 4", 1327, {}, "Error S7comm!! IP Address 4 must be between 0 and 255",
     [](R r) { r.S7_Protocol_IP[3] = "abc"; }},
    {"subnet mask 2", 1329, {}, "Error S7comm!! SubNet Mask 2 must be between 0 and 255",
     [](R r) { r.S7_Protocol_SM[1] = "-0x1"; }},
    {"subnet mask not checked as a whole", 0, {}, "", [](R r) { r.S7_Protocol_SM = {"255", "0", "255", "0"}; }},
    {"gateway not checked while disabled", 0, {}, "", [](R r) { r.S7_Protocol_GAT = {"", "", "", ""}; }},
    {"gateway 1", 1332, {}, "Error S7comm!! GATEWAY IP 1 must be between 0 and 255",
     [](R r) { r.S7_Protocol_EN_GAT = true; r.S7_Protocol_GAT[0] = ""; }},
    {"gateway 4", 1335, {}, "Error S7comm!! GATEWAY IP 4 must be between 0 and 255",
     [](R r) { r.S7_Protocol_EN_GAT = true; r.S7_Protocol_GAT[3] = "1000"; }},
    {"time-out 0", 1444, {}, "Error S7comm!! TimeOut must be between 1 and 60000 ms",
     [](R r) { r.S7_Protocol_TimeOut = "0"; }},
    {"time-out 60001", 1444, {}, "Error S7comm!! TimeOut must be between 1 and 60000 ms",
     [](R r) { r.S7_Protocol_TimeOut = "60001"; }},
    {"time-out beyond 32 bits", 1444, {}, "Error S7comm!! TimeOut must be between 1 and 60000 ms",
     [](R r) { r.S7_Protocol_TimeOut = "4294967396"; }},
    {"time-out 60000", 0, {}, "", [](R r) { r.S7_Protocol_TimeOut = "60000"; }},
    {"reset time-out not checked while disabled", 0, {}, "", [](R r) { r.S7_Protocol_Reset_TimeOut = "9"; }},
    {"reset time-out 9", 1448, {}, "Error S7comm!! Reset TimeOut must be between 10 and 3600 seconds",
     [](R r) { r.S7_Protocol_Enable_Reset_TimeOut = true; r.S7_Protocol_Reset_TimeOut = "9"; }},
    {"reset time-out 3601", 1448, {}, "Error S7comm!! Reset TimeOut must be between 10 and 3600 seconds",
     [](R r) { r.S7_Protocol_Enable_Reset_TimeOut = true; r.S7_Protocol_Reset_TimeOut = "3601"; }},
    {"reset time-out 3600 in hexadecimal", 0, {}, "",
     [](R r) { r.S7_Protocol_Enable_Reset_TimeOut = true; r.S7_Protocol_Reset_TimeOut = "$E10"; }},
};
// clang-format on

} // namespace

// Each case runs on a new default record, so edits from earlier cases do not carry over.
TEST(ParGenCheck, FirstFailureWithItsMessageAndArguments) {
    StringTable english;
    english.Build_Default_Strings();
    for (const CheckCase& c : Cases) {
        SCOPED_TRACE(c.name);
        ParGenRecord r;
        c.edit(r);
        const std::optional<ParGenFailure> failure = Controllo_Dati(r);
        if (c.message == 0) {
            // gtest evaluates the streamed text only when the expectation fails, which is exactly
            // when failure holds a value to dereference.
            EXPECT_FALSE(failure) << failure->message;
            continue;
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message, c.message);
        EXPECT_EQ(failure->args, c.args);
        // The formatted text shows the message with its arguments filled in, for example 1536 as
        // the diagnostic position's upper bound.
        EXPECT_EQ(failure->format(english), c.text);
    }
}

TEST(ParGenCheck, FailureNamesItsField) {
    struct Case {
        std::function<void(ParGenRecord&)> edit;
        ParGenField field;
        int byte;
    };
    const Case cases[] = {
        {[](R r) { r.Eth_Conn_Enable_DNS = true; r.Eth_Conn_Secondary_DNS[2] = "x"; }, ParGenField::Secondary_DNS, 2},
        {[](R r) { r.LoRaWAN_Network_Type = ""; }, ParGenField::Network_Type, 0},
        {[](R r) { r.LoRaWAN_Diagostic_Position = ""; }, ParGenField::Diagnostic_Position, 0},
        {[](R r) { r.S7_Protocol_SM[3] = "256"; }, ParGenField::S7_SM, 3},
        {[](R r) { r.S7_Protocol_EN_GAT = true; r.S7_Protocol_GAT[0] = ""; }, ParGenField::S7_GAT, 0},
        {[](R r) { r.S7_Protocol_Enable_Reset_TimeOut = true; r.S7_Protocol_Reset_TimeOut = ""; },
         ParGenField::S7_Reset_TimeOut, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.field));
        ParGenRecord r;
        c.edit(r);
        const std::optional<ParGenFailure> failure = Controllo_Dati(r);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->field, c.field);
        EXPECT_EQ(failure->byte, c.byte);
    }
}
