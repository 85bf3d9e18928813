#include "settings/ParGenCheck.h"

#include "settings/ParGen.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tessera;

namespace {

struct CheckCase {
    const char* name;
    std::function<void(ParGenRecord&)> edit; // applied to the defaults
    int message;                             // 0: every check passes
    std::vector<std::string> args;
};

const CheckCase Cases[] = {
    {"defaults", [](ParGenRecord&) {}, 0, {}},
    {"DNS not checked while disabled",
     [](ParGenRecord& r) {
         r.Eth_Conn_Primary_DNS = r.Eth_Conn_Secondary_DNS = {"300", "abc", "", "-1"};
     },
     0,
     {}},
    {"primary DNS 1",
     [](ParGenRecord& r) { r.Eth_Conn_Enable_DNS = true, r.Eth_Conn_Primary_DNS[0] = "256"; },
     1051,
     {}},
    {"primary DNS 4 not a number",
     [](ParGenRecord& r) { r.Eth_Conn_Enable_DNS = true, r.Eth_Conn_Primary_DNS[3] = "8 "; },
     1054,
     {}},
    {"secondary DNS 1",
     [](ParGenRecord& r) { r.Eth_Conn_Enable_DNS = true, r.Eth_Conn_Secondary_DNS[0] = ""; },
     1055,
     {}},
    {"secondary DNS 3",
     [](ParGenRecord& r) { r.Eth_Conn_Enable_DNS = true, r.Eth_Conn_Secondary_DNS[2] = "1.5"; },
     1057,
     {}},
    {"DNS bytes in hexadecimal pass",
     [](ParGenRecord& r) {
         r.Eth_Conn_Enable_DNS = true, r.Eth_Conn_Primary_DNS = {"$FF", "0x0", " +1", "X0a"};
     },
     0,
     {}},
    {"first failing byte wins",
     [](ParGenRecord& r) {
         r.Eth_Conn_Enable_DNS = true;
         r.Eth_Conn_Primary_DNS[2] = "999";
         r.Eth_Conn_Secondary_DNS[0] = "999";
         r.S7_Protocol_TimeOut = "0";
     },
     1053,
     {}},
    {"RF band empty", [](ParGenRecord& r) { select_rf_band(r, ""); }, 1396, {}},
    {"RF band blank", [](ParGenRecord& r) { r.LoRaWAN_RF_Band = " \t"; }, 1396, {}},
    {"network type empty", [](ParGenRecord& r) { r.LoRaWAN_Network_Type = ""; }, 1397, {}},
    {"band before network type",
     [](ParGenRecord& r) {
         r.LoRaWAN_RF_Band = "";
         r.LoRaWAN_Network_Type = "";
     },
     1396,
     {}},
    {"diagnostic position 1537", [](ParGenRecord& r) { r.LoRaWAN_Diagostic_Position = "1537"; }, 1408, {"1536"}},
    {"diagnostic position -1", [](ParGenRecord& r) { r.LoRaWAN_Diagostic_Position = "-1"; }, 1408, {"1536"}},
    {"diagnostic position empty", [](ParGenRecord& r) { r.LoRaWAN_Diagostic_Position = ""; }, 1408, {"1536"}},
    {"diagnostic position 1536", [](ParGenRecord& r) { r.LoRaWAN_Diagostic_Position = "1536"; }, 0, {}},
    {"empty lists that are not checked",
     [](ParGenRecord& r) {
         select_rf_band(r, "KR920");
         r.LoRaWAN_RX2_Datarate = r.LoRaWAN_Frequency_Sub_Band = r.LoRaWAN_Class = "";
         r.Eth_Conn_Device_Name = std::string(40, '#');
         r.LoRaWAN_Server_Port_Up = "70000";
     },
     0,
     {}},
    {"S7 IP 1 while DHCP disables it",
     [](ParGenRecord& r) {
         r.Eth_Conn_DHCP_Cable = true;
         r.S7_Protocol_IP[0] = "256";
     },
     1324,
     {}},
    {"S7 IP 4", [](ParGenRecord& r) { r.S7_Protocol_IP[3] = "abc"; }, 1327, {}},
    {"subnet mask 2", [](ParGenRecord& r) { r.S7_Protocol_SM[1] = "-0x1"; }, 1329, {}},
    {"subnet mask not checked as a whole",
     [](ParGenRecord& r) {
         r.S7_Protocol_SM = {"255", "0", "255", "0"};
     },
     0,
     {}},
    {"gateway not checked while disabled",
     [](ParGenRecord& r) {
         r.S7_Protocol_GAT = {"", "", "", ""};
     },
     0,
     {}},
    {"gateway 1",
     [](ParGenRecord& r) {
         r.S7_Protocol_EN_GAT = true;
         r.S7_Protocol_GAT[0] = "";
     },
     1332,
     {}},
    {"gateway 4",
     [](ParGenRecord& r) {
         r.S7_Protocol_EN_GAT = true;
         r.S7_Protocol_GAT[3] = "1000";
     },
     1335,
     {}},
    {"time-out 0", [](ParGenRecord& r) { r.S7_Protocol_TimeOut = "0"; }, 1444, {}},
    {"time-out 60001", [](ParGenRecord& r) { r.S7_Protocol_TimeOut = "60001"; }, 1444, {}},
    {"time-out 60000", [](ParGenRecord& r) { r.S7_Protocol_TimeOut = "60000"; }, 0, {}},
    {"time-out above 32 bits", [](ParGenRecord& r) { r.S7_Protocol_TimeOut = "4294967396"; }, 1444, {}},
    {"reset time-out not checked while disabled", [](ParGenRecord& r) { r.S7_Protocol_Reset_TimeOut = "9"; }, 0, {}},
    {"reset time-out 9",
     [](ParGenRecord& r) {
         r.S7_Protocol_Enable_Reset_TimeOut = true;
         r.S7_Protocol_Reset_TimeOut = "9";
     },
     1448,
     {}},
    {"reset time-out 3601",
     [](ParGenRecord& r) {
         r.S7_Protocol_Enable_Reset_TimeOut = true;
         r.S7_Protocol_Reset_TimeOut = "3601";
     },
     1448,
     {}},
    {"reset time-out 3600 in hexadecimal",
     [](ParGenRecord& r) {
         r.S7_Protocol_Enable_Reset_TimeOut = true;
         r.S7_Protocol_Reset_TimeOut = "$E10";
     },
     0,
     {}},
};

} // namespace

TEST(ParGenCheck, FirstFailureWithItsMessageAndArguments) {
    for (const CheckCase& c : Cases) {
        SCOPED_TRACE(c.name);
        ParGenRecord r;
        c.edit(r);
        const std::optional<ParGenFailure> failure = Controllo_Dati(r);
        if (c.message == 0) {
            EXPECT_FALSE(failure) << failure->message;
            continue;
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message, c.message);
        EXPECT_EQ(failure->args, c.args);
    }
}
