#pragma once

#include "core/lorawan/DeviceLoRa.h"
#include "core/memory/MemorySpan.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessera {

class StringTable;

constexpr int Txt_Applied = 5552;
constexpr int Txt_Rule_Disabled = 5553;
constexpr int Txt_Other_Port = 5554;
constexpr int Txt_Payload_Too_Short = 5555;
constexpr int Txt_Test_Failed = 5556;
constexpr int Txt_Rule_Not_Valid = 5557;
constexpr int Txt_Sent_On_Port = 5558;
constexpr int Txt_Payload_Not_Hex = 5562;
constexpr int Txt_Number_Between = 5563;
constexpr int Txt_Select_Device = 5564;

// A text of the string table with the values for its "%d"/"%s".
struct TesterText {
    int message = 0;
    std::vector<std::string> args;
    std::string format(const StringTable& strings) const;
    bool operator==(const TesterText&) const = default;
};

// Bytes a rule puts into the internal memory from `position` on.
struct MemoryWrite {
    int position = 0;
    std::vector<uint8_t> bytes;
    bool operator==(const MemoryWrite&) const = default;
};

// What one uplink rule does with a frame: whether it applies, why (or why not), and what it writes.
struct UplinkOutcome {
    int rule = 0; // counted from 1 in the device's uplink list
    bool applies = false;
    TesterText reason;
    std::vector<MemoryWrite> writes;
};

// The rules of a device in order, each with its outcome for a frame on `port` with `payload`. A rule applies
// when it is enabled, its port is the frame's and its test (when Start Test is set) finds Value Test (hex or
// text, read as the compiler reads it) at Start Test over Len Test bytes; it then copies Number Bytes from Start
// Byte of the payload to Position Byte of the memory, cut at the memory's end. A payload shorter than the test
// or the copy needs is reported rather than guessed at.
std::vector<UplinkOutcome> simulate_uplink(const TDeviceLoRa& device, int port, const std::vector<uint8_t>& payload);

// The converter's internal memory as the tester keeps it: bytes not yet written are 0.
using LoRaWANMemory = std::array<uint8_t, LoRaWAN_Memory_Size>;
void apply_writes(const std::vector<UplinkOutcome>& outcomes, LoRaWANMemory& memory);

// The frame one downlink rule would send: Number Bytes from Position Byte of the memory, placed at Start Byte
// of the payload (the bytes before it 0), on the rule's port. A rule that is disabled or whose numbers are not
// valid sends nothing and says why.
struct DownlinkFrame {
    int rule = 0; // counted from 1 in the device's downlink list
    bool sent = false;
    int port = 0;
    std::vector<uint8_t> payload;
    TesterText reason;
};
std::vector<DownlinkFrame> simulate_downlink(const TDeviceLoRa& device, const LoRaWANMemory& memory);

// A payload as a network server's log shows it: hexadecimal pairs, blanks, "-" and ":" between them and a
// leading "0x" allowed. Nothing for any other text or an odd number of digits.
std::optional<std::vector<uint8_t>> parse_payload_hex(std::string_view text);
// "0A1B2C".
std::string bytes_hex(const std::vector<uint8_t>& bytes);

} // namespace tessera
