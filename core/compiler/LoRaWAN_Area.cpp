#include "core/compiler/LoRaWAN_Area.h"

#include "core/common/Error.h"
#include "core/common/Text.h"
#include "core/common/WholeNumber.h"
#include "core/common/Xml.h"
#include "core/compiler/ConcentratorText.h"
#include "core/compiler/ImageBytes.h"
#include "core/lorawan/GatewayXmlPlace.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace tessera {
namespace {

constexpr std::string_view OTAA_Text = "OVER-THE-AIR ACTIVATION [OTAA]";

struct Place : GatewayXmlPlace {
    // A required whole number: missing or not an integer stops the compilation.
    uint16_t integer16(pugi::xml_node node, const char* name) const {
        const std::string_view text = attribute(node, name);
        // Read wider so that every 32-bit value, its minimum included, is told apart from "not a number".
        const int64_t v = read_whole_number64(text, INT64_MIN);
        if (v < INT32_MIN || v > INT32_MAX)
            fail(std::string("attribute \"") + name + "\" is not an integer: \"" + std::string(text) + "\"");
        return static_cast<uint16_t>(v);
    }
};

bool is_yes(std::string_view text) {
    return iequals_ascii(trim_view(text), "Y");
}

uint16_t number_or(pugi::xml_attribute a, int32_t not_a_number) {
    return static_cast<uint16_t>(read_whole_number(a.value(), not_a_number));
}

void fill_gateway_device(TLoRaWAN_Device& d, pugi::xml_node dev, const Place& at, const TLoRaWAN_ParGen& pg,
                         const TLoRaWAN_Infos& infos) {
    Hex_Text_To_Field(at.attribute(dev, "DeviceEUI"), d.DevEUI, true);
    Hex_Text_To_Field(at.attribute(dev, "JoinEUI"), d.JoinEUI, true);
    put_text(d.DevNAME.data(), at.attribute(dev, "DeviceName"), d.DevNAME.size());
    if (iequals_ascii(trim_view(at.attribute(dev, "ActivationMethod")), OTAA_Text))
        d.options |= Device_OTAA;
    Hex_Text_To_Field(at.attribute(dev, "NetworkSessionKey"), d.NwkSKey, false);
    Hex_Text_To_Field(at.attribute(dev, "ApplicationSessionKey"), d.AppSKey, false);
    Hex_Text_To_Field(at.attribute(dev, "ApplicationKey"), d.AppKey, false);
    Hex_Text_To_Field(at.attribute(dev, "DeviceAddress"), d.DevADDR, true);
    if (std::string_view(at.lookup(dev, "Class").value()) == "C")
        d.options |= Device_Class_C;
    // The check accepts 0 to 4294967295, so the value is read in 64 bits and stored in 32.
    d.timeout = static_cast<uint32_t>(read_whole_number64(at.lookup(dev, "DiagTimeOut").value(), 0));
    const pugi::xml_attribute rx2 = at.lookup(dev, "RX2_Datarate");
    d.DL_settings = rx2 ? DataRate_Code(rx2.value(), pg.RF_Band, infos.DataRate) : infos.DataRate;
}

void fill_end_node_device(TLoRaWAN_Device& d, const TLoRaWAN_ParGen& pg) {
    d.options = pg.LoRaWAN_Class;
    if (pg.Activation_method == 1)
        d.options |= Device_OTAA;
    d.JoinEUI = pg.JoinEUI;
    d.NwkSKey = pg.NwkSKey;
    d.AppSKey = pg.AppSKey;
    d.AppKey = pg.AppKey;
    d.DevADDR = pg.Dev_Address;
}

void read_uplink(pugi::xml_node rule, const Place& at, TLoRaWAN_Infos& infos, TLoRaWAN_Rule& r) {
    r.port = static_cast<uint16_t>(read_whole_number(at.attribute(rule, "Port"), 0xFFFF));
    const pugi::xml_attribute start = at.lookup(rule, "StartTest");
    r.start_test = start ? number_or(start, 0xFFFF) : 0xFFFF;
    const pugi::xml_attribute len = at.lookup(rule, "LenTest");
    r.len_test = len ? number_or(len, 0xFFFF) : 0xFFFF;
    const pugi::xml_attribute hex = at.lookup(rule, "HexTest");
    const bool hex_test = hex && is_yes(hex.value());
    // The check accepts hexadecimal digits with blanks around them: those blanks would shift every pair.
    const std::string_view value = at.lookup(rule, "ValueTest").value();
    r.data_test_offset = static_cast<uint32_t>(infos.Test_Data.size());
    r.data_test_length =
        static_cast<uint32_t>(Append_Test_Bytes(hex_test ? trim_view(value) : value, hex_test, infos.Test_Data));
    r.byte_offset_frame = at.integer16(rule, "StartBit");
    r.num_bytes = at.integer16(rule, "NumberBits");
    r.byte_offset_memory = at.integer16(rule, "PositionBit");
}

void read_downlink(pugi::xml_node rule, const Place& at, TLoRaWAN_Infos& infos, TLoRaWAN_Rule& r) {
    r.options = Rule_Downlink;
    r.port = at.integer16(rule, "Port");
    r.byte_offset_frame = at.integer16(rule, "StartBit");
    r.num_bytes = at.integer16(rule, "NumberBits");
    if (is_yes(at.attribute(rule, "OnChange")))
        r.options |= Rule_On_Change;
    if (is_yes(at.attribute(rule, "OnCommand")))
        r.options |= Rule_On_Command;
    if (is_yes(at.attribute(rule, "OnTimer")))
        r.options |= Rule_On_Timer;
    r.time_poll = static_cast<uint32_t>(read_whole_number(at.attribute(rule, "Time"), 0));
    r.byte_offset_memory = at.integer16(rule, "PositionBit");
    r.data_test_offset = static_cast<uint32_t>(infos.Test_Data.size());
}

void read_rules(pugi::xml_node list, bool downlink, Place& at, TLoRaWAN_Infos& infos) {
    at.rules = downlink ? "LoRaWAN_DownLink_Rules" : "LoRaWAN_UpLink_Rules";
    at.rule = 0;
    for (pugi::xml_node rule = list.first_child(); rule; rule = rule.next_sibling()) {
        if (rule.type() != pugi::node_element)
            continue;
        ++at.rule;
        if (!is_yes(at.attribute(rule, "Enable")))
            continue;
        TLoRaWAN_Rule& r = infos.Rules_List.emplace_back();
        r.num_device = static_cast<uint16_t>(infos.Num_Devices);
        if (downlink)
            read_downlink(rule, at, infos, r);
        else
            read_uplink(rule, at, infos, r);
        ++infos.Num_Rules;
    }
    at.rules = nullptr;
}

} // namespace

void Read_LoRaWAN_Gateway(const std::filesystem::path& file, uint32_t base_address, const TLoRaWAN_ParGen& pg,
                          TLoRaWAN_Infos& infos, std::vector<std::string>& conf_text) {
    infos.Num_Devices = 0;
    infos.Num_Rules = 0;
    infos.Devices_List.clear();
    infos.Rules_List.clear();
    infos.Test_Data.clear();

    pugi::xml_document doc;
    if (load_xml_file(doc, file)) {
        Place at{{file}};
        const pugi::xml_node gateway = at.child(doc, "LoRaWAN_Gateway");
        const pugi::xml_node list = at.child(gateway, "LoRaWAN_Devices_List");
        for (pugi::xml_node dev = list.first_child(); dev; dev = dev.next_sibling()) {
            if (dev.type() != pugi::node_element)
                continue;
            ++at.device;
            if (pg.ModeMaster && std::string_view(at.lookup(dev, "Enable").value()) != "Y")
                continue;
            TLoRaWAN_Device& d = infos.Devices_List.emplace_back();
            if (pg.ModeMaster)
                fill_gateway_device(d, dev, at, pg, infos);
            else
                fill_end_node_device(d, pg);
            d.options |= Device_Compiled;
            const pugi::xml_node rules = at.child(dev, "LoRaWAN_Rules");
            read_rules(at.child(rules, "LoRaWAN_UpLink_Rules"), false, at, infos);
            read_rules(at.child(rules, "LoRaWAN_DownLink_Rules"), true, at, infos);
            ++infos.Num_Devices;
        }
    }

    Compute_LoRaWAN_Addresses(infos, base_address);
    conf_text = Build_Concentrator_Text(pg, infos.Freq_SubBand);
}

void Compute_LoRaWAN_Addresses(TLoRaWAN_Infos& infos, uint32_t base_address) {
    infos.Address_DevList = base_address + static_cast<uint32_t>(TLoRaWAN_Infos::Image_Size);
    const uint32_t slots = std::max(infos.Num_Devices, Min_Device_Slots);
    infos.Address_RuleList = infos.Address_DevList + slots * static_cast<uint32_t>(TLoRaWAN_Device::Image_Size);
    uint32_t address = infos.Address_RuleList + infos.Num_Rules * static_cast<uint32_t>(TLoRaWAN_Rule::Image_Size);
    for (TLoRaWAN_Rule& r : infos.Rules_List) {
        r.data_test_add = address;
        address += r.data_test_length;
    }
    infos.Address_ConfFile = address;
}

size_t LoRaWAN_Area_Size(const TLoRaWAN_Infos& infos, const std::vector<std::string>& conf_text) {
    const size_t slots = std::max<size_t>(infos.Devices_List.size(), Min_Device_Slots);
    return TLoRaWAN_Infos::Image_Size + slots * TLoRaWAN_Device::Image_Size +
           infos.Rules_List.size() * TLoRaWAN_Rule::Image_Size + infos.Test_Data.size() +
           Concentrator_Text_Size(conf_text);
}

size_t Store_LoRaWAN_Area(const TLoRaWAN_Infos& infos, const std::vector<std::string>& conf_text, size_t position,
                          std::span<uint8_t> dest) {
    const size_t size = LoRaWAN_Area_Size(infos, conf_text);
    if (position > dest.size() || size > dest.size() - position)
        throw std::out_of_range("LoRaWAN area does not fit its destination");
    uint8_t* p = dest.data() + position;
    infos.Store(p);
    p += TLoRaWAN_Infos::Image_Size;
    const size_t slots = std::max<size_t>(infos.Devices_List.size(), Min_Device_Slots);
    for (const TLoRaWAN_Device& d : infos.Devices_List) {
        d.Store(p);
        p += TLoRaWAN_Device::Image_Size;
    }
    const size_t empty_slots = (slots - infos.Devices_List.size()) * TLoRaWAN_Device::Image_Size;
    std::memset(p, 0, empty_slots);
    p += empty_slots;
    for (const TLoRaWAN_Rule& r : infos.Rules_List) {
        r.Store(p);
        p += TLoRaWAN_Rule::Image_Size;
    }
    for (const TLoRaWAN_Rule& r : infos.Rules_List) {
        const auto bytes = infos.data_test(r);
        std::copy(bytes.begin(), bytes.end(), p);
        p += bytes.size();
    }
    p += Store_Concentrator_Text(conf_text, p);
    return static_cast<size_t>(p - dest.data());
}

} // namespace tessera
