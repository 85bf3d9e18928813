/*
 * Simulates a LoRaWAN device's rules on sample data. simulate_uplink judges each uplink rule
 * against one frame; apply_writes copies the bytes of the rules that apply into a memory image;
 * simulate_downlink builds from that image the frame each downlink rule would send. Reasons are
 * kept as a text index with arguments and are formatted later against a StringTable.
 * parse_payload_hex and bytes_hex convert between pasted hex text and bytes.
 */
#include "core/memory/PayloadTester.h"

#include "core/common/HexText.h"
#include "core/common/Text.h"
#include "core/common/WholeNumber.h"
#include "core/compiler/LoRaWAN_Records.h"
#include "core/lang/StringTable.h"

#include <algorithm>

namespace tessera {
namespace {

// The numbers a rule needs, read as the compiler reads them; nothing when one is not a valid number.
struct RuleNumbers {
    // The rule's port, the payload byte where its data starts, the number of bytes, and the memory
    // byte it maps to.
    int port = 0;
    int start = 0;
    int count = 0;
    int position = 0;
};

std::optional<RuleNumbers> rule_numbers(const TRuleLoRa& r) {
    const RuleNumbers n{read_whole_number(r.FPort, -1), read_whole_number(r.FStartBit, -1),
                        read_whole_number(r.FNumBits, -1), read_whole_number(r.FPosBit, -1)};
    // Start has no upper limit here: an uplink reports a payload too short for it, and a downlink
    // pads that many zero bytes.
    if (n.port < 0 || n.port > 65535 || n.start < 0 || n.count < 1 || n.position < 0 ||
        n.position >= LoRaWAN_Memory_Size)
        return std::nullopt;
    return n;
}

std::string hex_of(const std::vector<uint8_t>& payload, size_t from, size_t count) {
    // The caller ensures from + count is within the payload.
    return bytes_hex(std::vector<uint8_t>(payload.begin() + static_cast<std::ptrdiff_t>(from),
                                          payload.begin() + static_cast<std::ptrdiff_t>(from + count)));
}

UplinkOutcome uplink_outcome(const TRuleLoRa& r, int number, int port, const std::vector<uint8_t>& payload) {
    UplinkOutcome o;
    o.rule = number;
    // The checks run in order (enabled, valid numbers, port, test, payload length), and the first
    // one that fails gives the reason.
    if (!r.FEnable) {
        o.reason = {Txt_Rule_Disabled, {}};
        return o;
    }
    const std::optional<RuleNumbers> n = rule_numbers(r);
    if (!n) {
        o.reason = {Txt_Rule_Not_Valid, {}};
        return o;
    }
    if (n->port != port) {
        o.reason = {Txt_Other_Port, {std::to_string(port), std::to_string(n->port)}};
        return o;
    }
    const std::string size = std::to_string(payload.size());
    // The test runs only when Start Test is non-blank; Len Test must then be readable too.
    if (!trim_view(r.FStartTest).empty()) {
        const int32_t start = read_whole_number(r.FStartTest, -1);
        const int32_t length = read_whole_number(r.FLenTest, -1);
        if (start < 0 || length < 0) {
            o.reason = {Txt_Rule_Not_Valid, {}};
            return o;
        }
        // Start 2 with Len 3 ends at 5, so a 4-byte payload is reported as too short, with 4 and 5
        // as the arguments.
        const auto end = static_cast<size_t>(start) + static_cast<size_t>(length);
        if (payload.size() < end) {
            o.reason = {Txt_Payload_Too_Short, {size, std::to_string(end)}};
            return o;
        }
        std::vector<uint8_t> expected;
        Append_Test_Bytes(r.FValueTest, r.FHexTest, expected);
        // The four-iterator std::equal also compares lengths, so the expected bytes must number
        // exactly Len Test to match.
        if (!std::equal(expected.begin(), expected.end(), payload.begin() + start, payload.begin() + start + length)) {
            o.reason = {Txt_Test_Failed,
                        {std::to_string(start), std::to_string(end - 1),
                         hex_of(payload, static_cast<size_t>(start), static_cast<size_t>(length)),
                         bytes_hex(expected)}};
            return o;
        }
    }
    // The whole count must be present in the payload, even when the memory's end later clips the
    // copy.
    const auto end = static_cast<size_t>(n->start) + static_cast<size_t>(n->count);
    if (payload.size() < end) {
        o.reason = {Txt_Payload_Too_Short, {size, std::to_string(end)}};
        return o;
    }
    // Position 1530 with count 10 keeps only 6 bytes.
    const size_t kept =
        std::min<size_t>(static_cast<size_t>(n->count), static_cast<size_t>(LoRaWAN_Memory_Size - n->position));
    o.applies = true;
    o.reason = {Txt_Applied, {}};
    o.writes.push_back(
        {n->position, std::vector<uint8_t>(payload.begin() + n->start,
                                           payload.begin() + n->start + static_cast<std::ptrdiff_t>(kept))});
    return o;
}

} // namespace

std::string TesterText::format(const StringTable& strings) const {
    return format_text(strings.text(message), args);
}

std::vector<UplinkOutcome> simulate_uplink(const TDeviceLoRa& device, int port, const std::vector<uint8_t>& payload) {
    std::vector<UplinkOutcome> out;
    out.reserve(device.UpLinkRules.size());
    for (size_t k = 0; k < device.UpLinkRules.size(); ++k)
        out.push_back(uplink_outcome(device.UpLinkRules[k], static_cast<int>(k) + 1, port, payload));
    return out;
}

void apply_writes(const std::vector<UplinkOutcome>& outcomes, LoRaWANMemory& memory) {
    // Writes are applied in outcome order, so a later rule overwrites an earlier one on shared
    // bytes. Each write was already clipped to the memory's end.
    for (const UplinkOutcome& o : outcomes)
        for (const MemoryWrite& w : o.writes)
            std::copy(w.bytes.begin(), w.bytes.end(), memory.begin() + w.position);
}

std::vector<DownlinkFrame> simulate_downlink(const TDeviceLoRa& device, const LoRaWANMemory& memory) {
    std::vector<DownlinkFrame> out;
    for (size_t k = 0; k < device.DownLinkRules.size(); ++k) {
        const TRuleLoRa& r = device.DownLinkRules[k];
        DownlinkFrame f;
        f.rule = static_cast<int>(k) + 1;
        // A disabled rule skips the number check, so its reason is "disabled" even when its
        // numbers are invalid.
        const std::optional<RuleNumbers> n = r.FEnable ? rule_numbers(r) : std::nullopt;
        if (!n) {
            f.reason = {r.FEnable ? Txt_Rule_Not_Valid : Txt_Rule_Disabled, {}};
            out.push_back(std::move(f));
            continue;
        }
        // The same clipping at the memory's end as for uplinks.
        const int kept = std::min(n->count, LoRaWAN_Memory_Size - n->position);
        f.sent = true;
        f.port = n->port;
        // Start 2, count 3 and position 10 give the payload 00 00 m[10] m[11] m[12].
        f.payload.assign(static_cast<size_t>(n->start), 0);
        f.payload.insert(f.payload.end(), memory.begin() + n->position, memory.begin() + n->position + kept);
        f.reason = {Txt_Sent_On_Port, {std::to_string(n->port)}};
        out.push_back(std::move(f));
    }
    return out;
}

std::optional<std::vector<uint8_t>> parse_payload_hex(std::string_view text) {
    const std::optional<std::string> digits = clean_hex_paste(text);
    if (!digits || digits->size() % 2 != 0)
        return std::nullopt;
    std::vector<uint8_t> bytes(digits->size() / 2);
    // The value function maps only '0'-'9' and 'A'-'F', and each pair is read high nibble first,
    // so "1F" becomes 31.
    const auto value = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(value((*digits)[2 * i]) * 16 + value((*digits)[2 * i + 1]));
    return bytes;
}

std::string bytes_hex(const std::vector<uint8_t>& bytes) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const uint8_t b : bytes) {
        // The high nibble comes first, so 0xA5 becomes "A5"; an empty vector gives an empty
        // string.
        text += Digits[b >> 4];
        text += Digits[b & 0x0F];
    }
    return text;
}

} // namespace tessera
