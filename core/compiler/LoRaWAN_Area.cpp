/*
 * Compiles the gateway device file into the LoRaWAN area of the bank image: device records, rule
 * records, the test bytes the rules compare against, and the concentrator text.
 * Read_LoRaWAN_Gateway clears the lists in infos and fills them either from the direct reader of
 * the written shape or from a parsed XML document. Both paths feed the same fill and compile
 * steps; the area's addresses and the text are computed afterwards. Store_LoRaWAN_Area lays the
 * area out in the order those addresses assume, and Place carries the current device, rule list
 * and rule number for fail.
 */
#include "core/compiler/LoRaWAN_Area.h"

#include "core/common/Error.h"
#include "core/common/Text.h"
#include "core/common/WholeNumber.h"
#include "core/common/Xml.h"
#include "core/compiler/ConcentratorText.h"
#include "core/compiler/ImageBytes.h"
#include "core/lorawan/GatewayXmlPlace.h"
#include "core/lorawan/LoRaWAN_Gateway_Read.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <span>
#include <stdexcept>
#include <string_view>

namespace tessera {
namespace {

constexpr std::string_view OTAA_Text = "OVER-THE-AIR ACTIVATION [OTAA]";

struct Place : GatewayXmlPlace {
    // A required attribute's value from a read_attributes row.
    const char* required(const char* value, const char* name) const {
        if (value == nullptr)
            fail(std::string("attribute \"") + name + "\" is missing");
        return value;
    }
    // A required whole number: missing or not an integer stops the compilation.
    uint16_t integer16(const char* value, const char* name) const {
        // Read wider so that every 32-bit value, its minimum included, is told apart from "not a number".
        const int64_t v = read_whole_number64(required(value, name), INT64_MIN);
        if (v < INT32_MIN || v > INT32_MAX)
            fail(std::string("attribute \"") + name + "\" is not an integer: \"" + value + "\"");
        return static_cast<uint16_t>(v);
    }
};

bool is_yes(const char* text) {
    // "Y" or "y" alone, or any text starting with something that trimming keeps other than Y, decide at once.
    const unsigned char first = static_cast<unsigned char>(text[0]);
    if ((first == 'Y' || first == 'y') && text[1] == '\0')
        return true;
    if (first > 32 && first != 'Y' && first != 'y')
        return false;
    // "N" returns false at once. " y " and "Y\t" reach the trimmed comparison and are true. "Yes"
    // also reaches it and is false, and an empty text trims to nothing and is false.
    return iequals_ascii(trim_view(text), "Y");
}

uint16_t number_or(const char* text, int32_t not_a_number) {
    // A missing attribute and a non-numeric one both give not_a_number; only 16 bits of the result
    // are kept.
    return static_cast<uint16_t>(text != nullptr ? read_whole_number(text, not_a_number) : not_a_number);
}

// The attributes a device is compiled from, in the order they are stored and checked.
constexpr const char* Device_Attributes[] = {
    "Enable",        "DeviceEUI", "JoinEUI",     "DeviceName",  "ActivationMethod", "NetworkSessionKey",
    "ApplicationSessionKey", "ApplicationKey", "DeviceAddress", "Class", "DiagTimeOut", "RX2_Datarate"};
// The V_ indices follow Device_Attributes one for one, and the static_assert ties the two counts,
// so an added attribute needs both lists changed together.
enum {
    V_Enable, V_DeviceEUI, V_JoinEUI, V_DeviceName, V_ActivationMethod, V_NetworkSessionKey, V_ApplicationSessionKey,
    V_ApplicationKey, V_DeviceAddress, V_Class, V_DiagTimeOut, V_RX2_Datarate, V_Count
};
static_assert(std::size(Device_Attributes) == V_Count);
using DeviceValues = const char* [V_Count];

void fill_gateway_device(TLoRaWAN_Device& d, const DeviceValues& v, const Place& at, const TLoRaWAN_ParGen& pg,
                         const TLoRaWAN_Infos& infos) {
    // Every value except Class, DiagTimeOut and RX2_Datarate is required. They are checked in
    // storing order, so the first missing one is the one reported.
    Hex_Text_To_Field(at.required(v[V_DeviceEUI], "DeviceEUI"), d.DevEUI, true);
    Hex_Text_To_Field(at.required(v[V_JoinEUI], "JoinEUI"), d.JoinEUI, true);
    put_text(d.DevNAME.data(), at.required(v[V_DeviceName], "DeviceName"), d.DevNAME.size());
    if (iequals_ascii(trim_view(at.required(v[V_ActivationMethod], "ActivationMethod")), OTAA_Text))
        d.options |= Device_OTAA;
    Hex_Text_To_Field(at.required(v[V_NetworkSessionKey], "NetworkSessionKey"), d.NwkSKey, false);
    Hex_Text_To_Field(at.required(v[V_ApplicationSessionKey], "ApplicationSessionKey"), d.AppSKey, false);
    Hex_Text_To_Field(at.required(v[V_ApplicationKey], "ApplicationKey"), d.AppKey, false);
    Hex_Text_To_Field(at.required(v[V_DeviceAddress], "DeviceAddress"), d.DevADDR, true);
    // Only the exact text "C" sets class C; "c" or " C" does not.
    if (v[V_Class] != nullptr && std::string_view(v[V_Class]) == "C")
        d.options |= Device_Class_C;
    // The check accepts 0 to 4294967295, so the value is read in 64 bits and stored in 32.
    d.timeout = v[V_DiagTimeOut] != nullptr ? static_cast<uint32_t>(read_whole_number64(v[V_DiagTimeOut], 0)) : 0;
    // A missing RX2_Datarate takes infos.DataRate, the data rate read from ParGen.xml. That value
    // is also handed to DataRate_Code along with a given text, so Read_ParGen must have run first.
    d.DL_settings = v[V_RX2_Datarate] != nullptr ? DataRate_Code(v[V_RX2_Datarate], pg.RF_Band, infos.DataRate)
                                                 : infos.DataRate;
}

// End-node mode takes each device's identity from the ParGen.xml record, not from the device
// element. The options start as the class code (0, 1 or 2) and gain the OTAA flag for activation
// method 1; DevEUI, DevNAME, timeout and DL_settings are not set here.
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

// The attributes a rule is compiled from, in the order they are stored and checked; Enable comes first in both.
constexpr const char* Uplink_Attributes[] = {"Enable",    "Port",     "StartTest",  "LenTest",    "HexTest",
                                             "ValueTest", "StartBit", "NumberBits", "PositionBit"};
enum { U_Enable, U_Port, U_StartTest, U_LenTest, U_HexTest, U_ValueTest, U_StartBit, U_NumberBits, U_PositionBit };
constexpr const char* Downlink_Attributes[] = {"Enable",  "Port",      "StartBit", "NumberBits", "OnChange",
                                               "OnCommand", "OnTimer", "Time",     "PositionBit"};
enum { D_Enable, D_Port, D_StartBit, D_NumberBits, D_OnChange, D_OnCommand, D_OnTimer, D_Time, D_PositionBit };
constexpr size_t Rule_Attributes = std::size(Uplink_Attributes);
static_assert(std::size(Downlink_Attributes) == Rule_Attributes);

using RuleValues = const char* [Rule_Attributes];

// Values are checked in the order above, so a rule with several faults reports the first of them.
void read_uplink(const RuleValues& v, const Place& at, TLoRaWAN_Infos& infos, TLoRaWAN_Rule& r) {
    // Port is required but not range-checked: a non-number gives 0xFFFF. StartTest and LenTest may
    // be missing, and then also read as 0xFFFF.
    r.port = static_cast<uint16_t>(read_whole_number(at.required(v[U_Port], "Port"), 0xFFFF));
    r.start_test = number_or(v[U_StartTest], 0xFFFF);
    r.len_test = number_or(v[U_LenTest], 0xFFFF);
    const bool hex_test = v[U_HexTest] != nullptr && is_yes(v[U_HexTest]);
    // The check accepts hexadecimal digits with blanks around them: those blanks would shift every pair.
    const std::string_view value = v[U_ValueTest] != nullptr ? v[U_ValueTest] : "";
    // All rules share infos.Test_Data. The offset is the buffer's length before this rule appends,
    // and the length is how many bytes it appended: two rules adding 4 and 2 bytes get offsets 0
    // and 4.
    r.data_test_offset = static_cast<uint32_t>(infos.Test_Data.size());
    r.data_test_length =
        static_cast<uint32_t>(Append_Test_Bytes(hex_test ? trim_view(value) : value, hex_test, infos.Test_Data));
    r.byte_offset_frame = at.integer16(v[U_StartBit], "StartBit");
    r.num_bytes = at.integer16(v[U_NumberBits], "NumberBits");
    r.byte_offset_memory = at.integer16(v[U_PositionBit], "PositionBit");
}

void read_downlink(const RuleValues& v, const Place& at, TLoRaWAN_Infos& infos, TLoRaWAN_Rule& r) {
    // A downlink rule starts with only the downlink flag and gains one flag for each trigger that
    // is_yes accepts. It appends no test bytes, so its offset is just the current end of
    // Test_Data.
    r.options = Rule_Downlink;
    r.port = at.integer16(v[D_Port], "Port");
    r.byte_offset_frame = at.integer16(v[D_StartBit], "StartBit");
    r.num_bytes = at.integer16(v[D_NumberBits], "NumberBits");
    if (is_yes(at.required(v[D_OnChange], "OnChange")))
        r.options |= Rule_On_Change;
    if (is_yes(at.required(v[D_OnCommand], "OnCommand")))
        r.options |= Rule_On_Command;
    if (is_yes(at.required(v[D_OnTimer], "OnTimer")))
        r.options |= Rule_On_Timer;
    r.time_poll = static_cast<uint32_t>(read_whole_number(at.required(v[D_Time], "Time"), 0));
    r.byte_offset_memory = at.integer16(v[D_PositionBit], "PositionBit");
    r.data_test_offset = static_cast<uint32_t>(infos.Test_Data.size());
}

// The rule `at` names, whichever reader found its values.
void compile_rule(const RuleValues& values, bool downlink, const Place& at, TLoRaWAN_Infos& infos) {
    // A disabled rule leaves nothing behind, but the caller has already counted it in at.rule, so
    // rule numbers follow positions in the file. num_device is the index of the device being
    // compiled, because Num_Devices is raised only after all of that device's rules.
    if (!is_yes(at.required(values[U_Enable], "Enable")))
        return;
    TLoRaWAN_Rule& r = infos.Rules_List.emplace_back();
    r.num_device = static_cast<uint16_t>(infos.Num_Devices);
    if (downlink)
        read_downlink(values, at, infos, r);
    else
        read_uplink(values, at, infos, r);
    ++infos.Num_Rules;
}

const char* rules_name(bool downlink) {
    return downlink ? "LoRaWAN_DownLink_Rules" : "LoRaWAN_UpLink_Rules";
}

void read_rules(pugi::xml_node list, bool downlink, Place& at, TLoRaWAN_Infos& infos) {
    at.rules = rules_name(downlink);
    at.rule = 0;
    const std::span<const char* const> names = downlink ? Downlink_Attributes : Uplink_Attributes;
    RuleValues values;
    // Only element children count as rules; comments and text between them are skipped and do not
    // advance at.rule.
    for (pugi::xml_node rule = list.first_child(); rule; rule = rule.next_sibling()) {
        if (rule.type() != pugi::node_element)
            continue;
        ++at.rule;
        read_attributes(rule, names, values);
        compile_rule(values, downlink, at, infos);
    }
    at.rules = nullptr;
}

void read_document(const std::filesystem::path& file, const TLoRaWAN_ParGen& pg, TLoRaWAN_Infos& infos) {
    pugi::xml_document doc;
    // When load_xml_file returns false, nothing is compiled.
    if (!load_xml_file(doc, file))
        return;
    Place at{{file}};
    const pugi::xml_node gateway = at.child(doc, "LoRaWAN_Gateway");
    const pugi::xml_node list = at.child(gateway, "LoRaWAN_Devices_List");
    for (pugi::xml_node dev = list.first_child(); dev; dev = dev.next_sibling()) {
        if (dev.type() != pugi::node_element)
            continue;
        // at.device counts every device element, disabled ones included, so it follows the
        // element's position in the file.
        ++at.device;
        DeviceValues values{};
        if (pg.ModeMaster) {
            read_attributes(dev, Device_Attributes, values);
            // Gateway mode compiles a device only when Enable is exactly "Y", with none of the
            // trimming or lower case that is_yes allows. End-node mode reads no attributes and
            // compiles every device element.
            if (values[V_Enable] == nullptr || std::string_view(values[V_Enable]) != "Y")
                continue;
        }
        TLoRaWAN_Device& d = infos.Devices_List.emplace_back();
        if (pg.ModeMaster)
            fill_gateway_device(d, values, at, pg, infos);
        else
            fill_end_node_device(d, pg);
        d.options |= Device_Compiled;
        const pugi::xml_node rules = at.child(dev, "LoRaWAN_Rules");
        // Uplink rules are compiled before downlink rules, so each device's rules sit together in
        // Rules_List in that order.
        read_rules(at.child(rules, "LoRaWAN_UpLink_Rules"), false, at, infos);
        read_rules(at.child(rules, "LoRaWAN_DownLink_Rules"), true, at, infos);
        ++infos.Num_Devices;
    }
}

// Gives texts that is_yes reads back as true and false, so the written-shape path goes through the
// same checks as the document path.
const char* yes_no(bool yes) {
    return yes ? "Y" : "N";
}

void compile_written_rules(const std::vector<TRuleLoRa>& list, bool downlink, Place& at, TLoRaWAN_Infos& infos) {
    at.rules = rules_name(downlink);
    at.rule = 0;
    for (const TRuleLoRa& rule : list) {
        ++at.rule;
        if (downlink) {
            // The values follow the attribute order of Downlink_Attributes and point into `rule`,
            // which outlives compile_rule. None of them is null, so the missing-attribute handling
            // of the document path never applies here.
            const RuleValues values{yes_no(rule.FEnable),  rule.FPort.c_str(),     rule.FStartBit.c_str(),
                                    rule.FNumBits.c_str(), yes_no(rule.FOnChange), yes_no(rule.FOnCMD),
                                    yes_no(rule.FOnTimer), rule.FTime.c_str(),     rule.FPosBit.c_str()};
            compile_rule(values, true, at, infos);
        } else {
            const RuleValues values{yes_no(rule.FEnable),   rule.FPort.c_str(),    rule.FStartTest.c_str(),
                                    rule.FLenTest.c_str(),  yes_no(rule.FHexTest), rule.FValueTest.c_str(),
                                    rule.FStartBit.c_str(), rule.FNumBits.c_str(), rule.FPosBit.c_str()};
            compile_rule(values, false, at, infos);
        }
    }
    at.rules = nullptr;
}

// A file of the shape this program writes is taken by the direct reader, which builds no document, and its
// values go through the same steps in the same order as the document's would. False, with nothing compiled,
// for any other file.
bool read_written_shape(const std::filesystem::path& file, const TLoRaWAN_ParGen& pg, TLoRaWAN_Infos& infos) {
    LoRaWANOpenedDevices::Text text;
    if (!read_lorawan_gateway_bytes(file, text))
        return false;
    const auto list = std::make_unique<LoRaWANDeviceList>();
    LoRaWANLoadResult result;
    result.mode_master = pg.ModeMaster;
    // The compiler takes any number of rules on a device; the bank's size is checked afterwards.
    if (!read_lorawan_gateway_text(text.view(), pg.ModeMaster, *list, result, SIZE_MAX))
        return false;
    Place at{{file}};
    // Only the first devices_read entries are compiled. A disabled gateway device is skipped after
    // at.device counts it; an enabled one passes "Y" as its Enable value, since FEnable was
    // already tested.
    for (int i = 0; i < result.devices_read; ++i) {
        const TDeviceLoRa& dev = (*list)[i];
        ++at.device;
        if (pg.ModeMaster && !dev.FEnable)
            continue;
        TLoRaWAN_Device& d = infos.Devices_List.emplace_back();
        if (pg.ModeMaster) {
            const DeviceValues values{"Y",
                                      dev.FDeviceEUI.c_str(),
                                      dev.FJoinEUI.c_str(),
                                      dev.FDeviceName.c_str(),
                                      dev.FActMethod.c_str(),
                                      dev.FNetSessKey.c_str(),
                                      dev.FAppSessKey.c_str(),
                                      dev.FAppKey.c_str(),
                                      dev.FDevAdd.c_str(),
                                      dev.FClassLoRa.c_str(),
                                      dev.FDiagTimeOut.c_str(),
                                      dev.FRX2Datarate.c_str()};
            fill_gateway_device(d, values, at, pg, infos);
        } else {
            fill_end_node_device(d, pg);
        }
        d.options |= Device_Compiled;
        compile_written_rules(dev.UpLinkRules, false, at, infos);
        compile_written_rules(dev.DownLinkRules, true, at, infos);
        ++infos.Num_Devices;
    }
    return true;
}

} // namespace

void Read_LoRaWAN_Gateway(const std::filesystem::path& file, uint32_t base_address, const TLoRaWAN_ParGen& pg,
                          TLoRaWAN_Infos& infos, std::vector<std::string>& conf_text) {
    // Clearing first makes a repeated call start over instead of adding to earlier lists. The
    // document path runs only when the direct reader declines the file, and it then finds infos
    // still empty.
    infos.Num_Devices = 0;
    infos.Num_Rules = 0;
    infos.Devices_List.clear();
    infos.Rules_List.clear();
    infos.Test_Data.clear();

    if (!read_written_shape(file, pg, infos))
        read_document(file, pg, infos);

    // The addresses need the final counts and test-byte lengths, and the text needs Freq_SubBand
    // as set by Read_ParGen.
    Compute_LoRaWAN_Addresses(infos, base_address);
    conf_text = Build_Concentrator_Text(pg, infos.Freq_SubBand);
}

// From base_address the area holds the header, then at least Min_Device_Slots device records, then
// the rule records, then each rule's test bytes in turn, then the text. For rules with 3, 0 and 5
// test bytes starting at A, data_test_add is A, A + 3 and A + 3, and Address_ConfFile is A + 8.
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
    // Devices_List and Rules_List grow together with Num_Devices and Num_Rules, so this size
    // agrees with Compute_LoRaWAN_Addresses.
    const size_t slots = std::max<size_t>(infos.Devices_List.size(), Min_Device_Slots);
    return TLoRaWAN_Infos::Image_Size + slots * TLoRaWAN_Device::Image_Size +
           infos.Rules_List.size() * TLoRaWAN_Rule::Image_Size + infos.Test_Data.size() +
           Concentrator_Text_Size(conf_text);
}

size_t Store_LoRaWAN_Area(const TLoRaWAN_Infos& infos, const std::vector<std::string>& conf_text, size_t position,
                          std::span<uint8_t> dest) {
    const size_t size = LoRaWAN_Area_Size(infos, conf_text);
    // The test is written so that position + size is never computed and so cannot overflow.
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
    // Unused slots up to Min_Device_Slots are zeroed, so the rules start where Address_RuleList
    // says.
    const size_t empty_slots = (slots - infos.Devices_List.size()) * TLoRaWAN_Device::Image_Size;
    std::memset(p, 0, empty_slots);
    p += empty_slots;
    for (const TLoRaWAN_Rule& r : infos.Rules_List) {
        r.Store(p);
        p += TLoRaWAN_Rule::Image_Size;
    }
    // Test bytes are written in Rules_List order, the same order in which data_test_add was
    // assigned.
    for (const TLoRaWAN_Rule& r : infos.Rules_List) {
        const auto bytes = infos.data_test(r);
        std::copy(bytes.begin(), bytes.end(), p);
        p += bytes.size();
    }
    p += Store_Concentrator_Text(conf_text, p);
    // The result is the offset just past the area within dest, that is position + size.
    return static_cast<size_t>(p - dest.data());
}

} // namespace tessera
