#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessera {

// Device option bits.
constexpr uint32_t Device_Class_B = 0x01;
constexpr uint32_t Device_Class_C = 0x02;
constexpr uint32_t Device_Compiled = 0x20; // every compiled device; an unused slot has 0
constexpr uint32_t Device_OTAA = 0x100;    // clear: activation by personalisation

// Rule option bits.
constexpr uint16_t Rule_On_Change = 0x01;
constexpr uint16_t Rule_On_Command = 0x02;
constexpr uint16_t Rule_On_Timer = 0x04;
constexpr uint16_t Rule_Downlink = 0x08;

// Header operating options.
constexpr uint32_t Operating_Gateway = 0x1111;
constexpr uint32_t Operating_End_Node = 0x2100;

// One compiled LoRaWAN end device; byte arrays are held in image order.
struct TLoRaWAN_Device {
    static constexpr size_t Image_Size = 96;

    std::array<uint8_t, 8> DevEUI{};  // least significant byte first
    std::array<uint8_t, 8> JoinEUI{}; // least significant byte first
    std::array<uint8_t, 16> DevNAME{};
    std::array<uint8_t, 16> NwkSKey{}; // text order
    std::array<uint8_t, 16> AppSKey{}; // text order
    std::array<uint8_t, 16> AppKey{};  // text order
    std::array<uint8_t, 4> DevADDR{};  // least significant byte first
    uint32_t options = 0;
    uint32_t timeout = 0;
    uint8_t DL_settings = 0;

    void Store(uint8_t* dest) const;
};

// One compiled uplink or downlink rule. Its test bytes live in the header's Test_Data pool
// (data_test_offset, data_test_length) so that reading a rule allocates nothing of its own.
struct TLoRaWAN_Rule {
    static constexpr size_t Image_Size = 24;

    uint16_t num_device = 0;
    uint16_t port = 0;
    uint16_t start_test = 0;
    uint16_t len_test = 0;
    uint32_t data_test_add = 0;
    uint32_t data_test_offset = 0;
    uint32_t data_test_length = 0;
    uint32_t time_poll = 0;
    uint16_t byte_offset_frame = 0;
    uint16_t byte_offset_memory = 0;
    uint16_t num_bytes = 0;
    uint16_t options = 0;

    void Store(uint8_t* dest) const;
};

// The LoRaWAN area header with the device and rule lists of one compilation.
struct TLoRaWAN_Infos {
    static constexpr size_t Image_Size = 36;

    uint32_t Num_Devices = 0;
    uint32_t Num_Rules = 0;
    uint32_t Address_DevList = 0;
    uint32_t Address_RuleList = 0;
    uint32_t Address_ConfFile = 0;
    uint32_t opzioni_funzionamento = 0;
    uint8_t RF_Band = 0;
    uint8_t DataRate = 0;
    uint8_t Adaptive_DataRate = 0;
    uint8_t Transmission_Type = 0;
    uint32_t position_diagnostic = 0;
    uint8_t Freq_SubBand = 0;

    std::vector<TLoRaWAN_Device> Devices_List;
    std::vector<TLoRaWAN_Rule> Rules_List;
    std::vector<uint8_t> Test_Data;

    // Every field back to 0 and the lists emptied; their storage is kept for the next compilation.
    void clear();
    std::span<const uint8_t> data_test(const TLoRaWAN_Rule& rule) const {
        return {Test_Data.data() + rule.data_test_offset, rule.data_test_length};
    }
    void Store(uint8_t* dest) const;
};

// Data-rate code of a text ("SF9BW125", trimmed, any case) for an RF band; `default_code` when the band
// does not know the text. A band outside 0 to 3 uses the EU868 codes.
uint8_t DataRate_Code(std::string_view text, int32_t rf_band, uint8_t default_code);

// Puts "0" characters in front of a text shorter than `digits` characters; a longer text stays as it is.
std::string Pad_Hex(std::string_view text, size_t digits);

// Pairwise conversion of hexadecimal digits into `field`: text order (keys) puts the first pair into byte 0,
// reversed (EUIs, device addresses) puts it into the last byte. A pair that is not hexadecimal gives 0, a
// final single digit counts as a pair, digits beyond two per byte are ignored; bytes not reached keep
// their value.
void Hex_To_Bytes(std::string_view hex, std::span<uint8_t> field);
void Hex_To_Bytes_Reversed(std::string_view hex, std::span<uint8_t> field);

// A hexadecimal text of the project files into its field: blanks and control characters around it are
// dropped, then it is padded to two digits per byte and converted. Equal to Pad_Hex and a conversion,
// without building the padded text.
void Hex_Text_To_Field(std::string_view text, std::span<uint8_t> field, bool reversed);

// Test bytes of an uplink rule's value appended to `out`: hexadecimal pairs (an odd text gets a "0" in
// front) or one byte per character. Returns the number of bytes appended.
size_t Append_Test_Bytes(std::string_view value, bool hex, std::vector<uint8_t>& out);

} // namespace tessera
