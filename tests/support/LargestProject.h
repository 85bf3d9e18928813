/*
 * Builds the three XML files of a test project as text and writes them into a folder. par_gen
 * gives fixed general settings, s7_protocol gives the read and write rule tables, and
 * lorawan_gateway gives a device list whose rules come from uplink and downlink. write_largest
 * writes the project twice: first with no extra downlink rules, then, after compiling and
 * measuring bank 2, again with enough extra downlink rules on the last device to use the remaining
 * room. write_sized writes a smaller project of the same shape and does not compile it.
 */
#pragma once

// The largest project the editors allow that still fits bank 2, shared by the compiler's benchmark and the
// tests that hold the bank-2 figure against what the compiler writes.

#include "core/common/AtomicFile.h"
#include "core/compiler/Compiler.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

namespace test_projects {

// Fixed general settings, the same in every project these helpers write; nothing in it depends on
// a parameter.
inline std::string par_gen() {
    return "<Par_Gen><Eth_Conn_Device_Name>Converter-North-Plant-Line-07</Eth_Conn_Device_Name>"
           "<Eth_Conn_DHCP_Cable>0</Eth_Conn_DHCP_Cable><Eth_Conn_DHCP_WiFi>0</Eth_Conn_DHCP_WiFi>"
           "<Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS><Eth_Conn_Primary_DNS1>8</Eth_Conn_Primary_DNS1>"
           "<Eth_Conn_Primary_DNS2>8</Eth_Conn_Primary_DNS2><Eth_Conn_Primary_DNS3>8</Eth_Conn_Primary_DNS3>"
           "<Eth_Conn_Primary_DNS4>8</Eth_Conn_Primary_DNS4><Eth_Conn_Secondary_DNS1>8</Eth_Conn_Secondary_DNS1>"
           "<Eth_Conn_Secondary_DNS2>8</Eth_Conn_Secondary_DNS2><Eth_Conn_Secondary_DNS3>4</Eth_Conn_Secondary_DNS3>"
           "<Eth_Conn_Secondary_DNS4>4</Eth_Conn_Secondary_DNS4><LoRaWAN_Mode>Gateway</LoRaWAN_Mode>"
           "<LoRaWAN_RF_Band>EU868</LoRaWAN_RF_Band><LoRaWAN_Server_Address>10.0.0.5</LoRaWAN_Server_Address>"
           "<LoRaWAN_Server_Port_Up>1700</LoRaWAN_Server_Port_Up><LoRaWAN_Server_Port_Down>1700"
           "</LoRaWAN_Server_Port_Down><LoRaWAN_KeepAlive_Interval>10</LoRaWAN_KeepAlive_Interval>"
           "<LoRaWAN_Network_Type>Private</LoRaWAN_Network_Type><LoRaWAN_Diagostic_Position>0"
           "</LoRaWAN_Diagostic_Position><LoRaWAN_RX2_Datarate>SF9BW125</LoRaWAN_RX2_Datarate>"
           "<LoRaWAN_Frequency_Sub_Band>1</LoRaWAN_Frequency_Sub_Band><S7_Protocol_IP1>192</S7_Protocol_IP1>"
           "<S7_Protocol_IP2>168</S7_Protocol_IP2><S7_Protocol_IP3>0</S7_Protocol_IP3><S7_Protocol_IP4>5"
           "</S7_Protocol_IP4><S7_Protocol_SM1>255</S7_Protocol_SM1><S7_Protocol_SM2>255</S7_Protocol_SM2>"
           "<S7_Protocol_SM3>255</S7_Protocol_SM3><S7_Protocol_SM4>0</S7_Protocol_SM4><S7_Protocol_GAT1>192"
           "</S7_Protocol_GAT1><S7_Protocol_GAT2>168</S7_Protocol_GAT2><S7_Protocol_GAT3>0</S7_Protocol_GAT3>"
           "<S7_Protocol_GAT4>1</S7_Protocol_GAT4><S7_Protocol_EN_GAT>1</S7_Protocol_EN_GAT>"
           "<S7_Protocol_TimeOut>100</S7_Protocol_TimeOut><S7_Protocol_Enable_Reset_TimeOut>1"
           "</S7_Protocol_Enable_Reset_TimeOut><S7_Protocol_Reset_TimeOut>100</S7_Protocol_Reset_TimeOut>"
           "</Par_Gen><!--SW_VERSION = 1.000-->";
}

inline std::string s7_protocol(int rules = 512) {
    std::string xml = "<S7_Protocol><S7_Protocol_Read>";
    for (int i = 0; i < rules; ++i)
        xml += "<row Enable=\"Y\" PLC_Address=\"192.168.1." + std::to_string(10 + i % 10) +
               "\" PLC_Port=\"102\" PLC_Type=\"S71200\" Rack=\"0\" Slot=\"1\" Data_Type=\"Int\" String_Len=\"\" "
               "Data_Identifier=\"DB\" DB_Number=\"5\" PLC_Area=\"Inputs (I)\" PLC_Add=\"" +
               std::to_string(2 * i) + "\" PLC_Bit=\"0\" PollTime=\"500\" Position=\"" + std::to_string(2 * i) +
               "\" Bit=\"0\" Swap=\"Y\" SwapWord=\"N\" Mnemonic=\"Read value " + std::to_string(i) + "\"/>";
    xml += "</S7_Protocol_Read><S7_Protocol_Write>";
    for (int i = 0; i < rules; ++i)
        xml += "<row Enable=\"Y\" PLC_Address=\"192.168.1." + std::to_string(10 + i % 10) +
               "\" PLC_Port=\"102\" PLC_Type=\"S71500\" Rack=\"0\" Slot=\"1\" Data_Type=\"Real\" String_Len=\"\" "
               "Data_Identifier=\"DB\" DB_Number=\"6\" PLC_Area=\"Output (Q)\" PLC_Add=\"" +
               std::to_string(4 * i) + "\" PLC_Bit=\"0\" PollTime=\"0\" OnChange=\"Y\" OnCMD=\"N\" Position=\"" +
               std::to_string(i) + "\" Bit=\"0\" Swap=\"N\" SwapWord=\"N\" Mnemonic=\"Write value " +
               std::to_string(i) + "\"/>";
    return xml + "</S7_Protocol_Write></S7_Protocol><!--SW_VERSION = 1.000-->";
}

// Port cycles through 1 to 200 and PositionBit through 0 to 1499, so large indexes repeat earlier
// values; for i = 1503 the port is 104 and PositionBit is 3.
inline std::string uplink(int i) {
    return "<Rule Enable=\"Y\" Port=\"" + std::to_string(1 + i % 200) +
           "\" StartTest=\"0\" LenTest=\"2\" HexTest=\"Y\" ValueTest=\"0A1B\" StartBit=\"2\" NumberBits=\"4\" "
           "PositionBit=\"" +
           std::to_string(i % 1500) + "\" Mnemonic=\"Uplink " + std::to_string(i) + "\"/>";
}

// Uses the same index scheme as uplink, so an uplink and a downlink rule with the same index share
// port and PositionBit.
inline std::string downlink(int i) {
    return "<Rule Enable=\"Y\" Port=\"" + std::to_string(1 + i % 200) +
           "\" StartBit=\"0\" NumberBits=\"2\" OnChange=\"Y\" OnCommand=\"N\" OnTimer=\"Y\" Time=\"60000\" "
           "PositionBit=\"" +
           std::to_string(i % 1500) + "\" Mnemonic=\"Downlink " + std::to_string(i) + "\"/>";
}

// `devices` devices with 7 uplink and 7 downlink rules each; the last has `extra_downlinks` more, and the first
// `first_rules` of each kind instead of 7.
inline std::string lorawan_gateway(int extra_downlinks, int devices = 1000, int first_rules = 7) {
    std::string xml = "<LoRaWAN_Gateway><LoRaWAN_Devices_List>";
    for (int d = 0; d < devices; ++d) {
        // Ten fixed characters, six hex digits and the terminator fill the 17 bytes; device 1000
        // gets the suffix 0003E8. snprintf would cut an index above 0xFFFFFF to 16 characters.
        char eui[17];
        std::snprintf(eui, sizeof eui, "70B3D57ED0%06X", d);
        xml += std::string("<LoRaWAN_Device Enable=\"Y\" DeviceEUI=\"") + eui +
               "\" JoinEUI=\"70B3D57ED0000000\" DeviceName=\"Sensor " + std::to_string(d) +
               "\" ActivationMethod=\"Over-the-Air Activation [OTAA]\" NetworkSessionKey=\"\" "
               "ApplicationSessionKey=\"\" ApplicationKey=\"2B7E151628AED2A6ABF7158809CF4F3C\" DeviceAddress=\"\" "
               "Class=\"A\" DiagTimeOut=\"600000\" RX2_Datarate=\"SF9BW125\" Mnemonic=\"Field device\">"
               "<LoRaWAN_Rules><LoRaWAN_UpLink_Rules>";
        // Only device 0 takes first_rules; when devices is 1 it is also the last device, so it
        // gets first_rules plus extra_downlinks downlink rules.
        const int rules = d == 0 ? first_rules : 7;
        // Rule indexes start at d * 7, so with first_rules above 7 the rules of device 0 reuse
        // indexes of device 1.
        for (int r = 0; r < rules; ++r)
            xml += uplink(d * 7 + r);
        xml += "</LoRaWAN_UpLink_Rules><LoRaWAN_DownLink_Rules>";
        // The last device continues its downlink indexes past its own seven: device 999 with 3
        // extra rules runs from 6993 to 7002.
        for (int r = 0; r < rules + (d == devices - 1 ? extra_downlinks : 0); ++r)
            xml += downlink(d * 7 + r);
        xml += "</LoRaWAN_DownLink_Rules></LoRaWAN_Rules></LoRaWAN_Device>";
    }
    return xml + "</LoRaWAN_Devices_List></LoRaWAN_Gateway><!--SW_VERSION = 1.000-->";
}

// Writes the three files into `dir` (and creates its bin folder): 512 read and 512 write rules, 1000 devices
// with their uplink and downlink rules, and further rules on the last device up to just under 524288 bytes.
inline tessera::ProjectFiles write_largest(const std::filesystem::path& dir) {
    using namespace tessera;
    std::filesystem::create_directories(dir / "bin");
    write_file_atomically(dir / "ParGen.xml", par_gen());
    write_file_atomically(dir / "S7_Protocol.xml", s7_protocol());
    write_file_atomically(dir / "LoRaWAN_Gateway.xml", lorawan_gateway(0));
    const ProjectFiles f = ProjectFiles::In_Folder(dir);
    ConfigurationCompiler compiler;
    // First pass: compile the project without extra rules to measure how much of bank 2 it fills.
    compiler.Compile_Configuration(f);
    // The free room in bytes, divided below by 24 to get the number of extra downlink rules; 2400
    // bytes free gives 100 extra rules on the last device.
    const size_t room = Bank2_Buffer_Size - compiler.Bank2().size();
    // Second pass rewrites only the gateway file, and the project is not compiled again here.
    write_file_atomically(dir / "LoRaWAN_Gateway.xml", lorawan_gateway(static_cast<int>(room / 24)));
    return f;
}

// A smaller project of the same shape: `devices` devices with 7 uplink and 7 downlink rules each, and as many
// S7comm read and write rules as devices, up to 512.
inline tessera::ProjectFiles write_sized(const std::filesystem::path& dir, int devices) {
    using namespace tessera;
    std::filesystem::create_directories(dir / "bin");
    write_file_atomically(dir / "ParGen.xml", par_gen());
    // The S7 rule count follows devices but stops at 512, the count write_largest uses; devices =
    // 0 writes empty tables and an empty device list.
    write_file_atomically(dir / "S7_Protocol.xml", s7_protocol(std::min(devices, 512)));
    write_file_atomically(dir / "LoRaWAN_Gateway.xml", lorawan_gateway(0, devices));
    return ProjectFiles::In_Folder(dir);
}

} // namespace test_projects
