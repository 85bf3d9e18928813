/*
 * Reads and writes LoRaWAN_Gateway.xml, and reads the mode and RF band from ParGen.xml. Loading
 * first tries the direct text reader on the file's bytes. When that reader declines, the list and
 * result are reset and the file is read through a pugixml document, where Place tracks the device,
 * list and rule being read so that a missing element or attribute can be named.
 * LoRaWANOpenedDevices keeps either the bytes that read cleanly or a copy of the loaded list, so
 * same_as can later tell whether the edited list still matches the file. Saving builds a document
 * from the devices up to the first empty Device EUI and writes it atomically.
 */
#include "core/lorawan/LoRaWAN_Gateway_Xml.h"

#include "core/common/AtomicFile.h"
#include "core/common/Error.h"
#include "core/common/FileKind.h"
#include "core/common/Text.h"
#include "core/common/Xml.h"
#include "core/lorawan/GatewayXmlPlace.h"
#include "core/lorawan/LoRaWAN_Gateway_Read.h"

#include <pugixml.hpp>

#include <algorithm>
#include <exception>
#include <fstream>

namespace tessera {
namespace {

// Written on every save as a comment node placed after the root element, as its sibling rather
// than inside it.
constexpr const char* Comment_Text = "SW_VERSION = 1.000";

// Text of the first element `name` under the root of ParGen.xml; false when the file or the element is missing
// or the file cannot be read, which the callers answer with their default.
bool read_par_gen_value(const std::filesystem::path& par_gen, const char* name, std::string& value) {
    // An exception derived from std::exception while loading becomes false, so a broken ParGen.xml
    // gives the caller its default instead of aborting.
    try {
        pugi::xml_document doc;
        if (!load_xml_file(doc, par_gen))
            return false;
        const pugi::xml_node element = root_element(doc).child(name);
        if (!element)
            return false;
        value = element_text(element);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// required reads through the base's attribute(), optional through lookup(...).value(), so the
// choice between the two per name decides which attributes a file may leave out.
struct Place : GatewayXmlPlace {
    std::string required(pugi::xml_node node, const char* name) const { return std::string(attribute(node, name)); }
    bool required_yes(pugi::xml_node node, const char* name) const { return is_yes(required(node, name)); }

    std::string optional(pugi::xml_node node, const char* name) const { return lookup(node, name).value(); }
    // Trimmed and upper-cased before comparing: " y " counts as yes, while "Yes" and "N" do not.
    static bool is_yes(std::string_view text) { return to_upper_ascii(trim_view(text)) == "Y"; }
};

// Skips text, comment and other non-element nodes; a null node, or no element left among the
// siblings, gives a null node.
pugi::xml_node next_element(pugi::xml_node n) {
    while (n && n.type() != pugi::node_element)
        n = n.next_sibling();
    return n;
}

// Each field is stored as soon as it is read, so a fault leaves what came before it in the record.
void read_uplink(pugi::xml_node e, const Place& at, TRuleLoRa& r) {
    // StartTest, LenTest, HexTest and ValueTest are read as optional, so older files without test
    // fields still load, and HexTest is then false.
    r.FEnable = at.required_yes(e, "Enable");
    r.FPort = at.required(e, "Port");
    r.FStartTest = at.optional(e, "StartTest");
    r.FLenTest = at.optional(e, "LenTest");
    r.FHexTest = Place::is_yes(at.optional(e, "HexTest"));
    r.FValueTest = at.optional(e, "ValueTest");
    r.FStartBit = at.required(e, "StartBit");
    r.FNumBits = at.required(e, "NumberBits");
    r.FPosBit = at.required(e, "PositionBit");
    r.FMnemonic = at.required(e, "Mnemonic");
}

void read_downlink(pugi::xml_node e, const Place& at, TRuleLoRa& r) {
    r.FEnable = at.required_yes(e, "Enable");
    r.FPort = at.required(e, "Port");
    r.FStartBit = at.required(e, "StartBit");
    r.FNumBits = at.required(e, "NumberBits");
    r.FOnChange = at.required_yes(e, "OnChange");
    r.FOnCMD = at.required_yes(e, "OnCommand");
    r.FOnTimer = at.required_yes(e, "OnTimer");
    r.FTime = at.required(e, "Time");
    r.FPosBit = at.required(e, "PositionBit");
    r.FMnemonic = at.required(e, "Mnemonic");
}

// at.rules and at.rule name the current list and rule for any fault raised while reading it.
// at.rules is cleared afterwards so that a later fault at device level is not attributed to this
// list.
void read_rules(pugi::xml_node list, bool downlink, Place& at, std::vector<TRuleLoRa>& rules) {
    at.rules = downlink ? "LoRaWAN_DownLink_Rules" : "LoRaWAN_UpLink_Rules";
    at.rule = 0;
    // Room for every rule at once: growing the list rule by rule moves each rule's texts several times.
    size_t count = 0;
    // The count stops at Max_Rules, so the reservation never exceeds a rule table's capacity,
    // however long the file's list is.
    for (pugi::xml_node e = next_element(list.first_child()); e && count < TDeviceLoRa::Max_Rules;
         e = next_element(e.next_sibling()))
        ++count;
    rules.reserve(rules.size() + count);
    for (pugi::xml_node e = next_element(list.first_child()); e; e = next_element(e.next_sibling())) {
        // Rules past capacity are dropped silently here; count_beyond_the_model has already added
        // them to rules_not_loaded.
        if (static_cast<int>(rules.size()) == TDeviceLoRa::Max_Rules)
            break;
        // Rules are numbered from 1 in messages, and at.rule is raised before the rule is read so
        // that a fault names this rule.
        ++at.rule;
        TRuleLoRa& r = rules.emplace_back();
        if (downlink)
            read_downlink(e, at, r);
        else
            read_uplink(e, at, r);
    }
    at.rules = nullptr;
}

void read_device(pugi::xml_node e, Place& at, TDeviceLoRa& d) {
    // Exactly "Y": unlike the rules, a device's flag is neither trimmed nor case-folded.
    d.FEnable = at.optional(e, "Enable") == "Y";
    d.FDeviceEUI = at.required(e, "DeviceEUI");
    d.FJoinEUI = at.required(e, "JoinEUI");
    d.FDeviceName = at.required(e, "DeviceName");
    d.FActMethod = at.required(e, "ActivationMethod");
    d.FNetSessKey = at.required(e, "NetworkSessionKey");
    d.FAppSessKey = at.required(e, "ApplicationSessionKey");
    d.FAppKey = at.required(e, "ApplicationKey");
    d.FDevAdd = at.required(e, "DeviceAddress");
    d.FClassLoRa = at.optional(e, "Class");
    d.FDiagTimeOut = at.optional(e, "DiagTimeOut");
    d.FRX2Datarate = at.optional(e, "RX2_Datarate");
    d.FMnemonic = at.required(e, "Mnemonic");
    const pugi::xml_node rules = at.child(e, "LoRaWAN_Rules");
    const pugi::xml_node up = at.child(rules, "LoRaWAN_UpLink_Rules");
    const pugi::xml_node down = at.child(rules, "LoRaWAN_DownLink_Rules");
    // Uplink rules are read before downlink rules, so a fault in an uplink rule leaves the
    // downlink list empty.
    read_rules(up, false, at, d.UpLinkRules);
    read_rules(down, true, at, d.DownLinkRules);
}

// A null parent has no first child, so it counts 0.
int count_elements(pugi::xml_node parent) {
    int n = 0;
    for (pugi::xml_node e = next_element(parent.first_child()); e; e = next_element(e.next_sibling()))
        ++n;
    return n;
}

// Counted before reading: a fault further on must not hide what OK would drop.
void count_beyond_the_model(pugi::xml_node devices, bool mode_master, LoRaWANLoadResult& result) {
    // End-node mode keeps one device. For example, three devices give devices_in_file 3, and rules
    // are counted only for the first.
    const int device_limit = mode_master ? LoRaWANDeviceList::Size : 1;
    for (pugi::xml_node e = next_element(devices.first_child()); e; e = next_element(e.next_sibling())) {
        if (++result.devices_in_file > device_limit)
            continue;
        // Plain child() rather than Place, so a device without LoRaWAN_Rules adds nothing here and
        // raises no fault; read_device reports it later.
        const pugi::xml_node rules = e.child("LoRaWAN_Rules");
        for (const char* name : {"LoRaWAN_UpLink_Rules", "LoRaWAN_DownLink_Rules"})
            result.rules_not_loaded += std::max(0, count_elements(rules.child(name)) - TDeviceLoRa::Max_Rules);
    }
    // Only master mode reports dropped devices. In end-node mode, warnings() reports the ignored
    // devices from devices_in_file instead.
    if (mode_master)
        result.devices_not_loaded = std::max(0, result.devices_in_file - device_limit);
}

} // namespace

bool read_lorawan_gateway_bytes(const std::filesystem::path& file, LoRaWANOpenedDevices::Text& text) {
    // A path that exists but is not a regular file is refused here.
    if (!regular_file_or_missing(file))
        return false;
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    // The stream is opened at its end, so tellg gives the size; a failed open or tellg gives -1
    // and the read is abandoned.
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size < 0 || !in.seekg(0))
        return false;
    text.size = static_cast<size_t>(size);
    // One byte more than the file, for the NUL that the text reader's scans rely on to stop.
    text.bytes.reset(new char[text.size + 1]);
    text.bytes[text.size] = '\0';
    // A short read fails the stream, so a file that shrank between tellg and read gives false.
    return static_cast<bool>(in.read(text.bytes.get(), size));
}

namespace {

LoRaWANLoadResult fresh_result(bool mode_master) {
    LoRaWANLoadResult result;
    result.mode_master = mode_master;
    return result;
}

// End-node mode: device 1 must keep a Device EUI, else saving would stop before it and drop its rules. This
// holds also when the file breaks off, since the window goes on editing what was read.
void give_end_node_eui(bool mode_master, LoRaWANDeviceList& list) {
    // Trimmed: a Device EUI of blanks also counts as empty and is replaced.
    if (!mode_master && trim_view(list[0].FDeviceEUI).empty())
        list[0].FDeviceEUI = End_Node_Device_EUI;
}

void load(const std::filesystem::path& file, bool mode_master, LoRaWANDeviceList& list, LoRaWANLoadResult& result,
          LoRaWANOpenedDevices* opened) {
    list.reset();
    result = fresh_result(mode_master);
    // Run on every path out of the document reader, including an Error it throws, so the window
    // always gets the end-node EUI and a copy of whatever was read.
    const auto finish = [&] {
        give_end_node_eui(mode_master, list);
        if (opened != nullptr)
            opened->keep_copy(list);
    };
    try {
        LoRaWANOpenedDevices::Text text;
        if (read_lorawan_gateway_bytes(file, text) &&
            read_lorawan_gateway_text(text.view(), mode_master, list, result)) {
            give_end_node_eui(mode_master, list);
            if (opened != nullptr)
                opened->keep_text(std::move(text), mode_master);
            return;
        }
        // The text reader may have filled part of the list and counts before declining, so both
        // start afresh for the document reader.
        list.reset();
        result = fresh_result(mode_master);
        read_lorawan_gateway_document(file, mode_master, list, result);
    } catch (const Error&) {
        finish();
        // Only Error is caught here; other exception types leave without finish().
        throw;
    }
    finish();
}

void add_yes_no(pugi::xml_node e, const char* name, bool value) {
    e.append_attribute(name).set_value(value ? "Y" : "N");
}

void add_text(pugi::xml_node e, const char* name, const std::string& value) {
    e.append_attribute(name).set_value(value.c_str());
}

} // namespace

void read_lorawan_gateway_document(const std::filesystem::path& file, bool mode_master, LoRaWANDeviceList& list,
                                   LoRaWANLoadResult& result) {
    pugi::xml_document doc;
    // A missing or unreadable file returns with file_found still false and the list empty.
    if (!load_xml_file(doc, file))
        return;
    result.file_found = true;
    Place at{{file}};
    const pugi::xml_node root = root_element(doc);
    if (std::string_view(root.name()) != "LoRaWAN_Gateway")
        at.fail("element LoRaWAN_Gateway is missing");
    const pugi::xml_node devices = at.child(root, "LoRaWAN_Devices_List");
    // Counted before any device is read, so the warnings stay right even when a fault stops the
    // reading part way.
    count_beyond_the_model(devices, mode_master, result);
    for (pugi::xml_node e = next_element(devices.first_child()); e; e = next_element(e.next_sibling())) {
        if (result.devices_read == (mode_master ? LoRaWANDeviceList::Size : 1))
            break;
        // at.device is numbered from 1 and devices_read is raised before read_device, so a device
        // that faults part way is still counted as read.
        at.device = result.devices_read + 1;
        ++result.devices_read;
        read_device(e, at, list[at.device - 1]);
    }
}

std::vector<LoRaWANFailure> LoRaWANLoadResult::warnings() const {
    std::vector<LoRaWANFailure> out;
    if (devices_not_loaded > 0)
        out.push_back({Msg_LoRaWAN_Devices_Not_Loaded, {std::to_string(devices_not_loaded)}, {}});
    if (rules_not_loaded > 0)
        out.push_back({Msg_LoRaWAN_Rules_Not_Loaded, {std::to_string(rules_not_loaded)}, {}});
    // Gives the total in the file, including the one device loaded: 3 devices read in end-node
    // mode give "3".
    if (!mode_master && devices_in_file > 1)
        out.push_back({Msg_LoRaWAN_End_Node_Devices_Ignored, {std::to_string(devices_in_file)}, {}});
    return out;
}

bool Is_a_Master(const std::filesystem::path& par_gen) {
    std::string mode;
    // A missing ParGen.xml or LoRaWAN_Mode element means master mode.
    if (!read_par_gen_value(par_gen, "LoRaWAN_Mode", mode))
        return true;
    // Upper-cased but not trimmed: "end node" gives false, " End Node" gives true.
    return to_upper_ascii(mode) != "END NODE";
}

std::span<const char* const> read_rx2_list(const std::filesystem::path& par_gen) {
    std::string band;
    // The result is ignored: on failure band stays empty, and an empty band goes to
    // rx2_list_for_band.
    read_par_gen_value(par_gen, "LoRaWAN_RF_Band", band);
    return rx2_list_for_band(band);
}

LoRaWANLoadResult load_lorawan_gateway(const std::filesystem::path& file, bool mode_master, LoRaWANDeviceList& list) {
    LoRaWANLoadResult result;
    load_lorawan_gateway(file, mode_master, list, result);
    return result;
}

void load_lorawan_gateway(const std::filesystem::path& file, bool mode_master, LoRaWANDeviceList& list,
                          LoRaWANLoadResult& result) {
    load(file, mode_master, list, result, nullptr);
}

void load_lorawan_gateway(const std::filesystem::path& file, bool mode_master, LoRaWANDeviceList& list,
                          LoRaWANLoadResult& result, LoRaWANOpenedDevices& opened) {
    load(file, mode_master, list, result, &opened);
}

void LoRaWANOpenedDevices::keep_text(Text text, bool mode_master) {
    text_ = std::move(text);
    mode_master_ = mode_master;
    from_text_ = true;
    // Only one of text and copy is kept; same_as checks from_text_ to choose between them.
    copy_.reset();
}

void LoRaWANOpenedDevices::keep_copy(const LoRaWANDeviceList& list) {
    text_ = {};
    from_text_ = false;
    copy_ = std::make_unique<LoRaWANDeviceList>(list);
}

bool LoRaWANOpenedDevices::same_as(const LoRaWANDeviceList& list) const {
    // With nothing kept at all, the list matches only when it equals a default list.
    if (!from_text_)
        return copy_ ? *copy_ == list : list == LoRaWANDeviceList{};
    LoRaWANDeviceList opened;
    LoRaWANLoadResult result = fresh_result(mode_master_);
    // The text was read whole when it was kept, so it reads the same again.
    read_lorawan_gateway_text(text_.view(), mode_master_, opened, result);
    // The same end-node EUI as load() gave, so a list that was loaded unchanged compares equal.
    give_end_node_eui(mode_master_, opened);
    return opened == list;
}

std::string lorawan_gateway_xml(const LoRaWANDeviceList& list) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("LoRaWAN_Gateway");
    doc.append_child(pugi::node_comment).set_value(Comment_Text);
    pugi::xml_node devices = root.append_child("LoRaWAN_Devices_List");
    for (const TDeviceLoRa& d : list.devices()) {
        // Saving stops at the first empty trimmed Device EUI, so devices after a gap in the table
        // are not written.
        if (trim_view(d.FDeviceEUI).empty())
            break;
        // Attributes are added in the order the text reader expects, so a file this writes reads
        // back on the fast path.
        pugi::xml_node e = devices.append_child("LoRaWAN_Device");
        add_yes_no(e, "Enable", d.FEnable);
        add_text(e, "DeviceEUI", d.FDeviceEUI);
        add_text(e, "JoinEUI", d.FJoinEUI);
        add_text(e, "DeviceName", d.FDeviceName);
        add_text(e, "ActivationMethod", d.FActMethod);
        add_text(e, "NetworkSessionKey", d.FNetSessKey);
        add_text(e, "ApplicationSessionKey", d.FAppSessKey);
        add_text(e, "ApplicationKey", d.FAppKey);
        add_text(e, "DeviceAddress", d.FDevAdd);
        add_text(e, "Class", d.FClassLoRa);
        add_text(e, "DiagTimeOut", d.FDiagTimeOut);
        add_text(e, "RX2_Datarate", d.FRX2Datarate);
        add_text(e, "Mnemonic", d.FMnemonic);
        pugi::xml_node rules = e.append_child("LoRaWAN_Rules");
        pugi::xml_node up = rules.append_child("LoRaWAN_UpLink_Rules");
        for (const TRuleLoRa& r : d.UpLinkRules) {
            pugi::xml_node x = up.append_child("Rule");
            add_yes_no(x, "Enable", r.FEnable);
            add_text(x, "Port", r.FPort);
            add_text(x, "StartTest", r.FStartTest);
            add_text(x, "LenTest", r.FLenTest);
            add_yes_no(x, "HexTest", r.FHexTest);
            add_text(x, "ValueTest", r.FValueTest);
            add_text(x, "StartBit", r.FStartBit);
            add_text(x, "NumberBits", r.FNumBits);
            add_text(x, "PositionBit", r.FPosBit);
            add_text(x, "Mnemonic", r.FMnemonic);
        }
        pugi::xml_node down = rules.append_child("LoRaWAN_DownLink_Rules");
        for (const TRuleLoRa& r : d.DownLinkRules) {
            pugi::xml_node x = down.append_child("Rule");
            add_yes_no(x, "Enable", r.FEnable);
            add_text(x, "Port", r.FPort);
            add_text(x, "StartBit", r.FStartBit);
            add_text(x, "NumberBits", r.FNumBits);
            add_yes_no(x, "OnChange", r.FOnChange);
            add_yes_no(x, "OnCommand", r.FOnCMD);
            add_yes_no(x, "OnTimer", r.FOnTimer);
            add_text(x, "Time", r.FTime);
            add_text(x, "PositionBit", r.FPosBit);
            add_text(x, "Mnemonic", r.FMnemonic);
        }
    }
    return to_compact_xml(doc);
}

void save_lorawan_gateway(const std::filesystem::path& file, const LoRaWANDeviceList& list) {
    // The whole document is built in memory before anything is written.
    write_file_atomically(file, lorawan_gateway_xml(list));
}

} // namespace tessera
