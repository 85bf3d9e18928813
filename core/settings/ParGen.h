#pragma once

#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace tessera {

// The converter's communication settings as the window edits them and ParGen.xml stores them. Values are
// held as texts exactly as loaded or typed; list values hold the full text of the selected entry, or ""
// when nothing is selected. The mode, the activation method and DHCP over Wi-Fi are constants of this
// model and have no member. Members named "carried" belong to the end-node mode: never shown, kept as read.
struct ParGenRecord {
    std::string Eth_Conn_Device_Name;
    bool Eth_Conn_DHCP_Cable = false;
    bool Eth_Conn_Enable_DNS = false;
    std::array<std::string, 4> Eth_Conn_Primary_DNS{"8", "8", "8", "8"};
    std::array<std::string, 4> Eth_Conn_Secondary_DNS{"8", "8", "8", "8"};

    std::string LoRaWAN_RF_Band = "EU868";
    std::string LoRaWAN_Server_Address = "localhost"; // carried
    std::string LoRaWAN_Server_Port_Up = "1780";      // carried
    std::string LoRaWAN_Server_Port_Down = "1780";    // carried
    std::string LoRaWAN_KeepAlive_Interval = "10";    // carried
    std::string LoRaWAN_Network_Type = "Private";
    bool LoRaWAN_Adaptive_DataRate = false;                              // carried
    std::string LoRaWAN_DataRate = "0 -\tLoRa: SF12/125kHz 250 [bit/s]"; // carried
    std::string LoRaWAN_Transmission_Type = "Unconfirmed";               // carried
    std::string LoRaWAN_Join_EUI;                                        // carried
    std::string LoRaWAN_Device_Address;                                  // carried
    std::string LoRaWAN_Network_Session_Key;                             // carried
    std::string LoRaWAN_Application_Session_Key;                         // carried
    std::string LoRaWAN_Application_Key;                                 // carried
    std::string LoRaWAN_Class = "A";                                     // carried
    std::string LoRaWAN_Diagostic_Position = "0";
    std::string LoRaWAN_RX2_Datarate = "SF12BW125";
    std::string LoRaWAN_Frequency_Sub_Band = "1";

    std::array<std::string, 4> S7_Protocol_IP{"192", "168", "0", "5"};
    std::array<std::string, 4> S7_Protocol_SM{"255", "255", "255", "0"};
    std::array<std::string, 4> S7_Protocol_GAT{"192", "168", "0", "1"};
    bool S7_Protocol_EN_GAT = false;
    std::string S7_Protocol_TimeOut = "100";
    bool S7_Protocol_Enable_Reset_TimeOut = false;
    std::string S7_Protocol_Reset_TimeOut = "100";

    bool operator==(const ParGenRecord&) const = default;
};

// Texts written for the values this model keeps constant.
inline constexpr const char* ParGen_Mode = "Gateway";
inline constexpr const char* ParGen_Activation_Method = "Activation by Personalization [ABP]";

// The fixed lists, in list order.
std::span<const char* const> rf_band_list();
std::span<const char* const> network_type_list();
std::span<const char* const> transmission_type_list();
std::span<const char* const> lorawan_class_list();
std::span<const char* const> frequency_sub_band_list();
// The band-dependent lists; empty for a band without entries and for a text that is no band.
std::span<const char* const> data_rate_list(std::string_view rf_band);
std::span<const char* const> rx2_datarate_list(std::string_view rf_band);

// Sets the band and rebuilds both band-dependent lists, selecting their first entries ("" when empty),
// as a change of the band in the window does.
void select_rf_band(ParGenRecord& record, std::string_view rf_band);

// The 48 element names and texts in file order, as Save writes them.
std::array<std::pair<const char*, std::string>, 48> par_gen_elements(const ParGenRecord& record);

// Reads ParGen.xml. A missing file gives the defaults, a missing element its default. Throws tessera::Error
// naming the file when it exists but is not well-formed XML or cannot be read.
ParGenRecord load_par_gen(const std::filesystem::path& file);

// The root of a loaded ParGen.xml. A root other than Par_Gen that holds none of the 48 settings elements is
// another document (another project file copied over it): tessera::UnusableFileError naming the file and root.
pugi::xml_node par_gen_root(const pugi::xml_document& doc, const std::filesystem::path& file);

// The exact bytes of ParGen.xml: root, then the comment "SW_VERSION = 1.000"; no declaration, no indentation.
std::string par_gen_xml(const ParGenRecord& record);

// Replaces the file atomically with par_gen_xml. Throws tessera::Error naming the file on failure.
void save_par_gen(const ParGenRecord& record, const std::filesystem::path& file);

// The LoRaWAN working mode stored in ParGen.xml: false (end node) only when the root's LoRaWAN_Mode text,
// upper-cased, is "END NODE"; a missing or unreadable file counts as gateway mode.
bool par_gen_is_master(const std::filesystem::path& file);

} // namespace tessera
