/*
 * Builds the 2048-byte general parameter block and the LoRaWAN settings record from ParGen.xml.
 * Init_General_Block gives a zeroed block its built-in defaults. Read_ParGen overwrites the fields
 * the file sets, fills the settings record and header fields, and in gateway mode passes the
 * forwarder values through Check_Forwarder_Values, which rewrites them or throws.
 * Store_General_Block writes the sum of bytes 0 to 2043 into the last four bytes and then copies
 * the block, so it has to follow every other change to the block.
 */
#include "core/compiler/GeneralBlock.h"

#include "core/common/Error.h"
#include "core/common/Text.h"
#include "core/common/WholeNumber.h"
#include "core/common/Xml.h"
#include "core/compiler/ImageBytes.h"
#include "core/settings/ParGen.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

namespace tessera {
namespace {

// The values of ParGen.xml: the text of the root's child element named as the key.
class ParGenValues {
public:
    explicit ParGenValues(pugi::xml_node root) : root_(root) {}

    bool has(const char* key) const { return root_.child(key); }
    std::string text(const char* key, std::string_view missing = {}) const {
        const pugi::xml_node n = root_.child(key);
        return n ? element_text(n) : std::string(missing);
    }
    // A missing element and a text that is not a number both give the default.
    int32_t number(const char* key, int32_t default_value) const {
        const pugi::xml_node n = root_.child(key);
        return n ? read_whole_number(element_text(n), default_value) : default_value;
    }
    // Only the text "1" counts as set; any other text, and a missing element, counts as not set.
    bool is_one(const char* key) const { return text(key) == "1"; }

private:
    pugi::xml_node root_;
};

// The decimal text of a number from 1 to `max` without leading zeros, or nothing.
std::optional<std::string> forwarder_number(std::string_view text, uint64_t max) {
    text = trim_view(text);
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Leading zeros are dropped before the length test, so "0000080" passes as "80". An all-zero
    // text leaves no digits and is refused, which keeps 0 out. At most ten digits are summed, and
    // 9999999999 fits easily in 64 bits, so the sum cannot overflow before it is compared with
    // max.
    const size_t first = std::min(text.find_first_not_of('0'), text.size());
    const std::string_view digits = text.substr(first);
    if (digits.empty() || digits.size() > 10)
        return std::nullopt;
    uint64_t value = 0;
    for (char c : digits)
        value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > max)
        return std::nullopt;
    return std::string(digits);
}

// Each byte keeps the low 8 bits of its number: 300 would be stored as 44, and -1 as 255.
void put_address(uint8_t* dest, const ParGenValues& v, const char* const (&keys)[4], const int32_t (&defaults)[4]) {
    for (size_t i = 0; i < 4; ++i)
        dest[i] = static_cast<uint8_t>(v.number(keys[i], defaults[i]));
}

} // namespace

TLoRaWAN_ParGen Default_LoRaWAN_ParGen() {
    TLoRaWAN_ParGen pg;
    pg.ModeMaster = true;
    pg.RF_Band = 0;
    pg.Server_Add = Default_Server_Address;
    pg.Server_Port_Up = "1780";
    pg.Server_Port_Down = "1780";
    pg.KA_Interval = "10";
    pg.NetworkType = "false";
    return pg;
}

// Zeroing first makes every field not set below read as 0. The words at offsets 0, 4, 12, 52, 54
// and 56 and the bytes 436 to 443 have no named offset and get fixed values here. The gateway
// starts as 255.255.255.255.
void Init_General_Block(General_Block& block) {
    namespace O = General_Block_Offset;
    block.fill(0);
    uint8_t* b = block.data();
    put_u32(b + 0, 250000);
    put_u32(b + 4, 250000);
    put_u32(b + 12, 9600);
    const uint8_t ip[4] = {192, 168, 2, 205};
    std::copy(ip, ip + 4, b + O::IP_Address);
    const uint8_t mask[4] = {255, 255, 255, 0};
    std::copy(mask, mask + 4, b + O::Subnet_Mask);
    std::fill(b + O::Gateway, b + O::Gateway + 4, uint8_t{255});
    put_u16(b + 52, 10000);
    put_u16(b + 54, 10001);
    put_u16(b + 56, 10001);
    std::fill(b + 436, b + 444, uint8_t{8});
}

void Read_ParGen(const std::filesystem::path& file, General_Block& block, TLoRaWAN_ParGen& pg, TLoRaWAN_Infos& infos) {
    namespace O = General_Block_Offset;
    pugi::xml_document doc;
    // When load_xml_file returns false, block, pg and infos stay as they were, so the defaults
    // already in them stand.
    if (!load_xml_file(doc, file))
        return;
    const ParGenValues v(par_gen_root(doc, file));
    uint8_t* b = block.data();

    // The eight version bytes are cleared first because put_text writes only the five characters
    // and no terminator.
    std::fill(b + O::Version, b + O::Version + 8, uint8_t{0});
    put_text(b + O::Version, "1.000", 8);

    put_text(b + O::Device_Name, v.text("Eth_Conn_Device_Name"), 31);

    put_u16(b + O::Flags, v.is_one("Eth_Conn_DHCP_Cable") ? 1 : 0);

    // With DNS disabled, the DNS fields keep whatever the block already held.
    if (v.is_one("Eth_Conn_Enable_DNS")) {
        put_address(
            b + O::Primary_DNS, v,
            {"Eth_Conn_Primary_DNS1", "Eth_Conn_Primary_DNS2", "Eth_Conn_Primary_DNS3", "Eth_Conn_Primary_DNS4"},
            {8, 8, 8, 8});
        put_address(b + O::Secondary_DNS, v,
                    {"Eth_Conn_Secondary_DNS1", "Eth_Conn_Secondary_DNS2", "Eth_Conn_Secondary_DNS3",
                     "Eth_Conn_Secondary_DNS4"},
                    {8, 8, 4, 4});
    }

    // Any mode text other than "END NODE", compared without regard to case, selects gateway mode.
    // An empty or missing element therefore also selects gateway mode.
    pg.ModeMaster = to_upper_ascii(v.text("LoRaWAN_Mode")) != "END NODE";

    const std::string band = v.text("LoRaWAN_RF_Band");
    // Only the exact names US915, KR920 and AS923 select bands 1 to 3; any other text gives 0.
    pg.RF_Band = band == "US915" ? 1 : band == "KR920" ? 2 : band == "AS923" ? 3 : 0;
    infos.RF_Band = static_cast<uint8_t>(pg.RF_Band);

    infos.position_diagnostic = static_cast<uint32_t>(v.number("LoRaWAN_Diagostic_Position", 0));

    const bool is_public = to_upper_ascii(trim_view(v.text("LoRaWAN_Network_Type"))) == "PUBLIC";
    // Gateway mode reads the forwarder values with the same defaults that end-node mode forces.
    // Check_Forwarder_Values then normalizes them, or throws before any later field is read.
    if (pg.ModeMaster) {
        infos.opzioni_funzionamento = Operating_Gateway;
        pg.Server_Add = v.text("LoRaWAN_Server_Address", Default_Server_Address);
        pg.Server_Port_Up = v.text("LoRaWAN_Server_Port_Up", "1780");
        pg.Server_Port_Down = v.text("LoRaWAN_Server_Port_Down", "1780");
        pg.KA_Interval = v.text("LoRaWAN_KeepAlive_Interval", "10");
        pg.NetworkType = is_public ? "true" : "false";
        Check_Forwarder_Values(file, pg);
    } else {
        infos.opzioni_funzionamento = Operating_End_Node;
        pg.Server_Add = Default_Server_Address;
        pg.Server_Port_Up = "1780";
        pg.Server_Port_Down = "1780";
        pg.KA_Interval = "10";
        pg.NetworkType = is_public ? "true" : "false";
        infos.Adaptive_DataRate = static_cast<uint8_t>(v.number("LoRaWAN_Adaptive_DataRate", 0));
        infos.Transmission_Type = v.text("LoRaWAN_Transmission_Type") == "Confirmed" ? 1 : 0;
        // The identity is cleared before parsing, so the keys the chosen activation method does
        // not read are stored as zeros. Under OTAA these are the session keys; under ABP it is the
        // application key.
        pg.JoinEUI.fill(0);
        pg.DevNAME.fill(0);
        pg.NwkSKey.fill(0);
        pg.AppSKey.fill(0);
        pg.AppKey.fill(0);
        pg.Activation_method = 0;
        Hex_Text_To_Field(v.text("LoRaWAN_Join_EUI"), pg.JoinEUI, true);
        // Only this exact label, after trimming and upper-casing, selects OTAA; any other text,
        // empty included, selects the other branch.
        pg.Activation_method =
            to_upper_ascii(trim_view(v.text("LoRaWAN_Activation_Method"))) == "OVER-THE-AIR ACTIVATION [OTAA]" ? 1 : 0;
        if (pg.Activation_method == 1) {
            Hex_Text_To_Field(v.text("LoRaWAN_Application_Key"), pg.AppKey, false);
        } else {
            Hex_Text_To_Field(v.text("LoRaWAN_Device_Address"), pg.Dev_Address, true);
            Hex_Text_To_Field(v.text("LoRaWAN_Network_Session_Key"), pg.NwkSKey, false);
            Hex_Text_To_Field(v.text("LoRaWAN_Application_Session_Key"), pg.AppSKey, false);
        }
        const std::string cls = to_upper_ascii(trim_view(v.text("LoRaWAN_Class")));
        // Class B maps to 1 and class C to 2; A, empty or any other text maps to 0.
        pg.LoRaWAN_Class = cls == "B" ? 1 : cls == "C" ? 2 : 0;
    }

    infos.position_diagnostic = static_cast<uint32_t>(v.number("LoRaWAN_Diagostic_Position", 0));
    // Decoding the RX2 data rate needs the band mapped above, so this has to come after it.
    infos.DataRate = DataRate_Code(v.text("LoRaWAN_RX2_Datarate"), pg.RF_Band, 0);

    // A missing or non-numeric sub-band gives 1. Only US915 checks the range; other bands store
    // the value's low byte unchecked.
    const int32_t sub_band = v.number("LoRaWAN_Frequency_Sub_Band", 1);
    // The packet forwarder refuses a US915 radio without a centre frequency, so the converter's LoRa side
    // would not start: such a file is refused here instead of being compiled.
    if (pg.RF_Band == 1 && (sub_band < 1 || sub_band > 8))
        throw Error("File " + file.string() + ", element LoRaWAN_Frequency_Sub_Band: the frequency sub-band \"" +
                    std::string(v.text("LoRaWAN_Frequency_Sub_Band")) + "\" is not one of 1 to 8 required by US915");
    infos.Freq_SubBand = static_cast<uint8_t>(sub_band);

    put_address(b + O::IP_Address, v, {"S7_Protocol_IP1", "S7_Protocol_IP2", "S7_Protocol_IP3", "S7_Protocol_IP4"},
                {192, 168, 0, 10});
    put_address(b + O::Subnet_Mask, v, {"S7_Protocol_SM1", "S7_Protocol_SM2", "S7_Protocol_SM3", "S7_Protocol_SM4"},
                {255, 255, 255, 0});
    put_address(b + O::Gateway, v, {"S7_Protocol_GAT1", "S7_Protocol_GAT2", "S7_Protocol_GAT3", "S7_Protocol_GAT4"},
                {192, 168, 0, 1});
    // Unless S7_Protocol_EN_GAT is "1", the gateway just read is replaced by 255.255.255.255.
    if (!v.is_one("S7_Protocol_EN_GAT"))
        std::fill(b + O::Gateway, b + O::Gateway + 4, uint8_t{255});

    // Only the low 16 bits of the timeout are stored: 70000 would be stored as 4464.
    put_u16(b + O::S7_TimeOut, static_cast<uint32_t>(v.number("S7_Protocol_TimeOut", 100)));

    if (v.is_one("S7_Protocol_Enable_Reset_TimeOut")) {
        // Seconds to milliseconds in 32-bit arithmetic, as the converter reads the field.
        const uint32_t seconds = static_cast<uint32_t>(v.number("S7_Protocol_Reset_TimeOut", 100));
        // 100 seconds gives 100000. Products above 4294967295 wrap modulo 2^32. When the reset is
        // disabled, the field keeps its earlier value.
        put_u32(b + O::Reset_TimeOut, seconds * 1000u);
    }
}

void Check_Forwarder_Values(const std::filesystem::path& file, TLoRaWAN_ParGen& pg) {
    // The packet forwarder reads its configuration as JSON: a value that is not a JSON number or string there
    // stops the converter's LoRa side, so it is refused before anything is compiled.
    const auto refuse = [&](const char* element, const std::string& value, const std::string& rule) {
        throw Error("File " + file.string() + ", element " + element + ": the value \"" + value + "\" " + rule);
    };
    // Each entry holds a reference into pg, so the assignment at the end of the loop changes the
    // record itself.
    const struct {
        const char* element;
        std::string& value;
        uint64_t max;
    } numbers[] = {
        {"LoRaWAN_Server_Port_Up", pg.Server_Port_Up, 65535},
        {"LoRaWAN_Server_Port_Down", pg.Server_Port_Down, 65535},
        {"LoRaWAN_KeepAlive_Interval", pg.KA_Interval, 2147483647},
    };
    for (const auto& n : numbers) {
        // refuse throws, so the value is rewritten only for a number that passed. For example, "
        // 0443" is stored as "443", while "0", "65536" and "8o" are refused.
        const std::optional<std::string> number = forwarder_number(n.value, n.max);
        if (!number)
            refuse(n.element, n.value, "is not a decimal number from 1 to " + std::to_string(n.max));
        n.value = *number;
    }
    const std::string address = trim(pg.Server_Add);
    // After trimming, every character must lie between '!' and '~' and not be a double quote or a
    // backslash. An inner blank, as in "my host", is therefore refused. The trimmed text then
    // replaces the stored one.
    const bool printable = std::all_of(address.begin(), address.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 33 && u <= 126 && c != '"' && c != '\\';
    });
    if (address.empty() || !printable)
        refuse("LoRaWAN_Server_Address", pg.Server_Add,
               "is not a server address: it must be printable ASCII characters without blanks, '\"' or '\\'");
    pg.Server_Add = address;
}

uint32_t General_Block_Checksum(const General_Block& block) {
    uint32_t sum = 0;
    // The checksum bytes themselves are left out of the sum. The largest possible sum, 2044 × 255
    // = 521220, fits easily in 32 bits.
    for (size_t i = 0; i < General_Block_Offset::Checksum; ++i)
        sum += block[i];
    return sum;
}

size_t Store_General_Block(General_Block& block, size_t position, std::span<uint8_t> dest) {
    if (position + General_Block_Size > dest.size())
        throw std::out_of_range("general parameter block does not fit its destination");
    // The checksum is written into the caller's block before the copy, so the block also holds it
    // afterwards.
    put_u32(block.data() + General_Block_Offset::Checksum, General_Block_Checksum(block));
    std::copy(block.begin(), block.end(), dest.begin() + static_cast<std::ptrdiff_t>(position));
    return position + General_Block_Size;
}

} // namespace tessera
