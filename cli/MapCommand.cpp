/*
 * Implements the map and simulate commands. Map loads a project's memory map and prints it as text
 * or JSON, and with --svg also writes a drawing of it. Simulate finds one LoRaWAN device by its
 * Device EUI. It then runs either a payload on a port through the device's uplink rules, or a
 * memory image through its downlink rules. cmd_map and cmd_simulate parse the options, and the
 * helpers in the anonymous namespace check operands and format output with the built-in English
 * string table.
 */
#include "Arguments.h"
#include "Cli.h"
#include "JsonOutput.h"
#include "ProjectArgument.h"
#include "ProjectFiles.h"

#include "core/common/AtomicFile.h"
#include "core/common/Error.h"
#include "core/common/Text.h"
#include "core/common/WholeNumber.h"
#include "core/editing/CsvImport.h"
#include "core/lang/StringTable.h"
#include "core/lorawan/LoRaWAN_Gateway_Xml.h"
#include "core/lorawan/LoRaWAN_ProjectFile.h"
#include "core/memory/MemoryMap.h"
#include "core/memory/MemoryMapSvg.h"
#include "core/memory/MemoryMapTexts.h"
#include "core/memory/PayloadTester.h"

#include <memory>
#include <ostream>
#include <string>

namespace tessera::cli {
namespace {

// Formats a span as its first and last position inclusive: start 10 with length 4 gives "10-13",
// while length 1 gives just "10".
std::string span_text(int start, int length) {
    return length == 1 ? std::to_string(start) : std::to_string(start) + "-" + std::to_string(start + length - 1);
}

// Writes one owner as a JSON object; device and dev_eui appear only for uplink and downlink
// owners, plc_address only for S7 read and write owners, while table, rule and mnemonic are always
// written.
void write_owner_json(std::ostream& out, const MemoryOwner& o) {
    out << '{';
    if (o.table == OwnerTable::Uplink || o.table == OwnerTable::Downlink) {
        out << "\"device\": " << o.device << ", \"dev_eui\": ";
        write_json_string(out, o.dev_eui);
        out << ", ";
    }
    out << "\"table\": \"" << owner_table_name(o.table) << "\", \"rule\": " << o.rule << ", \"mnemonic\": ";
    write_json_string(out, o.mnemonic);
    if (o.table == OwnerTable::S7_Read || o.table == OwnerTable::S7_Write) {
        out << ", \"plc_address\": ";
        write_json_string(out, o.plc_address);
    }
    out << '}';
}

void write_map_json(std::ostream& out, const MemoryMap& map) {
    out << "{\n  \"memories\": [";
    // Each element after the first is preceded by a comma, so the array stays valid JSON without a
    // trailing separator.
    for (size_t k = 0; k < map.memories.size(); ++k) {
        const Memory& m = map.memories[k];
        out << (k ? "," : "") << "\n    {\n      \"name\": \"" << memory_name(m.kind)
            << "\",\n      \"size\": " << m.size << ",\n";
        // Only the LoRaWAN memory carries diagnostic_position; a negative position is written as
        // null.
        if (m.kind == MemoryKind::LoRaWAN)
            out << "      \"diagnostic_position\": "
                << (m.diagnostic_position < 0 ? std::string("null") : std::to_string(m.diagnostic_position)) << ",\n";
        out << "      \"ranges\": [";
        for (size_t i = 0; i < m.ranges.size(); ++i) {
            const MemoryRange& r = m.ranges[i];
            out << (i ? "," : "") << "\n        {\"start\": " << r.start << ", \"length\": " << r.length;
            if (r.bit >= 0)
                out << ", \"bit\": " << r.bit;
            out << ", \"access\": \"" << access_name(r.access) << "\", \"owner\": ";
            write_owner_json(out, r.owner);
            out << '}';
        }
        // The closing newline and indent are added only when the array had entries, so an empty
        // list prints as [].
        out << (m.ranges.empty() ? "" : "\n      ") << "],\n      \"overlaps\": [";
        for (size_t i = 0; i < m.overlaps.size(); ++i) {
            const MemoryOverlap& o = m.overlaps[i];
            out << (i ? "," : "") << "\n        {\"start\": " << o.start << ", \"length\": " << o.length
                << ", \"owners\": [";
            // An overlap holds indices into this memory's ranges, not owners, so each index is
            // looked up in m.ranges to print that range's owner.
            for (size_t j = 0; j < o.ranges.size(); ++j) {
                out << (j ? ", " : "");
                write_owner_json(out, m.ranges[static_cast<size_t>(o.ranges[j])].owner);
            }
            out << "]}";
        }
        out << (m.overlaps.empty() ? "" : "\n      ") << "],\n      \"free\": [";
        for (size_t i = 0; i < m.free.size(); ++i)
            out << (i ? ", " : "") << "{\"start\": " << m.free[i].start << ", \"length\": " << m.free[i].length << '}';
        out << "]\n    }";
    }
    out << "\n  ]\n}\n";
}

// Prints one block per memory: a heading with title and usage, the diagnostic position when it is
// zero or more, then ranges, overlaps and free spans, each list saying none when it is empty.
void write_map_text(std::ostream& out, const MemoryMap& map, const StringTable& strings) {
    for (const Memory& m : map.memories) {
        out << memory_name(m.kind) << ": " << memory_title(m, strings) << "; " << memory_usage_text(m, strings) << '\n';
        if (m.diagnostic_position >= 0)
            out << "  " << format_text(strings.text(Txt_Diagnostic_At), {std::to_string(m.diagnostic_position)})
                << '\n';
        out << "  ranges:" << (m.ranges.empty() ? " none" : "") << '\n';
        // A range on a single bit gets a ".bit" suffix, so bit 3 of byte 12 with length 1 prints
        // as "12.3".
        for (const MemoryRange& r : m.ranges)
            out << "    " << span_text(r.start, r.length) << (r.bit >= 0 ? "." + std::to_string(r.bit) : "") << ' '
                << access_name(r.access) << ' ' << owner_text(r.owner, strings) << '\n';
        out << "  overlaps:" << (m.overlaps.empty() ? " none" : "") << '\n';
        for (const MemoryOverlap& o : m.overlaps) {
            out << "    " << span_text(o.start, o.length) << ':';
            // The owners of one overlap share its line, separated by semicolons.
            for (size_t j = 0; j < o.ranges.size(); ++j)
                out << (j ? ";" : "") << ' ' << owner_text(m.ranges[static_cast<size_t>(o.ranges[j])].owner, strings);
            out << '\n';
        }
        out << "  free:" << (m.free.empty() ? " none" : "");
        for (size_t i = 0; i < m.free.size(); ++i)
            out << (i ? ", " : " ") << span_text(m.free[i].start, m.free[i].length);
        out << '\n';
    }
}

// The device of the project with that Device EUI (any case, separators or not), as the LoRaWAN window reads the file.
const TDeviceLoRa& project_device(const std::filesystem::path& dir, const std::string& eui, LoRaWANDeviceList& list) {
    // Whether the project is in master mode is read from ParGen.xml and handed to the gateway
    // loader together with the gateway file.
    const bool mode_master = Is_a_Master(dir / "ParGen.xml");
    load_lorawan_gateway(dir / LoRaWAN_Gateway_File_Name, mode_master, list);
    const std::string wanted = to_upper_ascii(clean_hex_field(eui)); // as the CSV import reads a Device EUI
    // The search stops at the first device with a blank Device EUI, so devices after a gap are
    // never matched; the returned reference points into list, which the caller must keep alive
    // while using it.
    for (const TDeviceLoRa& d : list.devices()) {
        if (trim_view(d.FDeviceEUI).empty())
            break;
        if (to_upper_ascii(trim_view(d.FDeviceEUI)) == wanted)
            return d;
    }
    // Reached when no device before the first blank matches; the message names the EUI as typed
    // and the gateway file's full path.
    throw Error("no device with Device EUI " + eui + " in " + (dir / LoRaWAN_Gateway_File_Name).string());
}

// Parses the operand with parse_payload_hex and turns a rejected text into a usage error quoting
// both the text and the operand's name.
std::vector<uint8_t> hex_operand(const std::string& text, const char* what) {
    std::optional<std::vector<uint8_t>> bytes = parse_payload_hex(text);
    if (!bytes)
        throw UsageError(std::string(what) + " must be hexadecimal digits, two per byte: '" + text + "'");
    return std::move(*bytes);
}

// Reads the operand as a whole number and throws a usage error naming the range unless it lies in
// low..high inclusive; -1 is passed as read_whole_number's second argument, below every low used
// in this file.
int number_operand(const std::string& text, const char* what, int low, int high) {
    const int32_t n = read_whole_number(text, -1);
    if (n < low || n > high)
        throw UsageError(std::string(what) + " must be a number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ": '" + text + "'");
    return n;
}

int simulate_uplink_command(const ParsedArgs& args, std::ostream& out) {
    // Operands are the word uplink, the project, the Device EUI, the port and the payload, in that
    // order.
    const Args& ops = args.expect_operands({"uplink", "PROJECT_DIR", "DEV_EUI", "PORT", "HEX"});
    const std::filesystem::path dir = project_argument(ops[1], args);
    // PORT takes 0 to 65535 and HEX two hex digits per byte; both are checked before the gateway
    // file is loaded.
    const int port = number_operand(ops[3], "PORT", 0, 65535);
    const std::vector<uint8_t> payload = hex_operand(ops[4], "HEX");
    // The device list is held on the heap here and must outlive the device reference that
    // project_device returns, which points into it.
    auto list = std::make_unique<LoRaWANDeviceList>();
    const std::vector<UplinkOutcome> outcomes = simulate_uplink(project_device(dir, ops[2], *list), port, payload);
    const StringTable& strings = english_strings();
    // JSON lists every outcome with its applies flag and reason, plus its memory writes as
    // position and hex bytes.
    if (args.flag("--json")) {
        out << "{\n  \"rules\": [";
        for (size_t i = 0; i < outcomes.size(); ++i) {
            const UplinkOutcome& o = outcomes[i];
            out << (i ? "," : "") << "\n    {\"rule\": " << o.rule
                << ", \"applies\": " << (o.applies ? "true" : "false") << ", \"reason\": ";
            write_json_string(out, o.reason.format(strings));
            out << ", \"writes\": [";
            for (size_t j = 0; j < o.writes.size(); ++j)
                out << (j ? ", " : "") << "{\"position\": " << o.writes[j].position << ", \"bytes\": \""
                    << bytes_hex(o.writes[j].bytes) << "\"}";
            out << "]}";
        }
        out << (outcomes.empty() ? "" : "\n  ") << "]\n}\n";
        return Exit_OK;
    }
    // The text form says so when there are no rules, where JSON prints an empty array.
    if (outcomes.empty())
        out << "The device has no uplink rules.\n";
    for (const UplinkOutcome& o : outcomes) {
        out << "Rule " << o.rule << ": " << o.reason.format(strings) << '\n';
        // Each write is shown as the span it covers: 3 bytes at position 20 print as "20-22".
        for (const MemoryWrite& w : o.writes)
            out << "  writes " << span_text(w.position, static_cast<int>(w.bytes.size())) << ": " << bytes_hex(w.bytes)
                << '\n';
    }
    return Exit_OK;
}

int simulate_downlink_command(const ParsedArgs& args, std::ostream& out) {
    // Operands are the word downlink, the project, the Device EUI and the memory image as hex;
    // --from sets where the image starts.
    const Args& ops = args.expect_operands({"downlink", "PROJECT_DIR", "DEV_EUI", "MEMORY_HEX"});
    const std::filesystem::path dir = project_argument(ops[1], args);
    const std::vector<uint8_t> bytes = hex_operand(ops[3], "MEMORY_HEX");
    // --from defaults to 0 and must name a position inside the memory; the next check keeps the
    // whole image inside too, so with 4 bytes the last start allowed is LoRaWAN_Memory_Size - 4.
    const int from = number_operand(args.value_or("--from", "0"), "--from", 0, LoRaWAN_Memory_Size - 1);
    if (from + bytes.size() > LoRaWAN_Memory_Size)
        throw UsageError("MEMORY_HEX from position " + std::to_string(from) + " runs past the memory's " +
                         std::to_string(LoRaWAN_Memory_Size) + " bytes");
    // The memory starts value-initialised, so every byte outside the copied image is zero when the
    // downlink rules read it.
    LoRaWANMemory memory{};
    std::copy(bytes.begin(), bytes.end(), memory.begin() + from);
    auto list = std::make_unique<LoRaWANDeviceList>();
    const std::vector<DownlinkFrame> frames = simulate_downlink(project_device(dir, ops[2], *list), memory);
    const StringTable& strings = english_strings();
    if (args.flag("--json")) {
        out << "{\n  \"frames\": [";
        bool first = true;
        // Frames whose rule did not send are left out of the JSON; first tracks whether a comma
        // and the closing indent are needed.
        for (const DownlinkFrame& f : frames) {
            if (!f.sent)
                continue;
            out << (first ? "" : ",") << "\n    {\"rule\": " << f.rule << ", \"port\": " << f.port
                << ", \"payload\": \"" << bytes_hex(f.payload) << "\"}";
            first = false;
        }
        out << (first ? "" : "\n  ") << "]\n}\n";
        return Exit_OK;
    }
    if (frames.empty())
        out << "The device has no downlink rules.\n";
    // The text form lists every frame with its reason, appending the payload only when it was
    // sent.
    for (const DownlinkFrame& f : frames)
        out << "Rule " << f.rule << ": " << f.reason.format(strings) << (f.sent ? ": " + bytes_hex(f.payload) : "")
            << '\n';
    return Exit_OK;
}

} // namespace

// Loads the project's memory map; with --svg the drawing is written atomically to that file before
// the map is printed to out as JSON or text.
int cmd_map(const Args& arguments, std::ostream& out, std::ostream&) {
    // In each option spec the bool tells whether the option takes a value: --svg is read with
    // value, --json with flag.
    const ParsedArgs args(arguments, {{"--json", false}, {"--svg", true}, Workspace_Option});
    const std::filesystem::path dir = project_argument(args.expect_operands({"PROJECT_DIR"})[0], args);
    const MemoryMap map = load_memory_map(dir);
    if (const std::optional<std::string> svg = args.value("--svg"))
        write_file_atomically(*svg, memory_map_svg(map, english_strings()));
    if (args.flag("--json"))
        write_map_json(out, map);
    else
        write_map_text(out, map, english_strings());
    return Exit_OK;
}

// Dispatches on the first operand; the chosen helper then checks the full operand list itself.
int cmd_simulate(const Args& arguments, std::ostream& out, std::ostream&) {
    const ParsedArgs args(arguments, {{"--json", false}, {"--from", true}, Workspace_Option});
    const std::string direction = args.operands().empty() ? "" : args.operands()[0];
    if (direction == "uplink") {
        // The shared parser accepts --from for both directions, so uplink rejects it here.
        if (args.value("--from"))
            throw UsageError("--from belongs to simulate downlink");
        return simulate_uplink_command(args, out);
    }
    if (direction == "downlink")
        return simulate_downlink_command(args, out);
    throw UsageError("say uplink or downlink");
}

} // namespace tessera::cli
