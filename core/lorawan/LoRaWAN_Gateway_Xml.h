#pragma once

#include "core/lorawan/DeviceLoRa.h"
#include "core/lorawan/LoRaWAN_Check.h"

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessera {

// The working mode from ParGen.xml: false (end-node mode) only when the text of LoRaWAN_Mode under the root,
// in upper case, is "END NODE". A missing file, a missing element or any reading error gives gateway mode.
bool Is_a_Master(const std::filesystem::path& par_gen);

// RX2_SL for the RF band stored in ParGen.xml; the 125 kHz list when the file is missing or unreadable.
std::span<const char* const> read_rx2_list(const std::filesystem::path& par_gen);

constexpr int Msg_LoRaWAN_Devices_Not_Loaded = 5520;
constexpr int Msg_LoRaWAN_Rules_Not_Loaded = 5521;
constexpr int Msg_LoRaWAN_End_Node_Devices_Ignored = 5523;

// What loading LoRaWAN_Gateway.xml found beyond the data model; the caller warns about any count above 0.
struct LoRaWANLoadResult {
    bool file_found = false;
    int devices_read = 0;
    int devices_not_loaded = 0; // device elements after the 1000th (gateway mode)
    int rules_not_loaded = 0;   // rule elements after the 1024th of their list, all lists together
    int devices_in_file = 0;    // device elements of the file; in end-node mode only the first is read
    bool mode_master = true;

    // The notes to show after loading, as messages with their "%d" texts; empty when everything was read.
    std::vector<LoRaWANFailure> warnings() const;

    bool operator==(const LoRaWANLoadResult&) const = default;
};

// Resets `list`, then reads LoRaWAN_Gateway.xml into it: every device element in gateway mode, only the first
// in end-node mode, where device 1 is also given End_Node_Device_EUI when it has no Device EUI. A missing file
// leaves the list empty and is no error. Throws tessera::Error naming the file and the missing element or
// attribute, or the XML fault; what was read before the fault stays in `list`.
LoRaWANLoadResult load_lorawan_gateway(const std::filesystem::path& file, bool mode_master, LoRaWANDeviceList& list);
// The same, with what lies beyond the data model counted before any device is read, so that `result` still
// tells it when a fault stops the reading.
void load_lorawan_gateway(const std::filesystem::path& file, bool mode_master, LoRaWANDeviceList& list,
                          LoRaWANLoadResult& result);

// The devices as a window opened them, so that it can tell later whether they were changed. A file taken by
// the direct reader is kept as its text and read again only when asked: opening holds no second copy of every
// device then.
class LoRaWANOpenedDevices {
public:
    // A file's bytes with a NUL after them, read without clearing their room first.
    struct Text {
        std::unique_ptr<char[]> bytes;
        size_t size = 0;
        std::string_view view() const { return {bytes.get(), size}; }
    };

    void keep_text(Text text, bool mode_master);
    void keep_copy(const LoRaWANDeviceList& list);
    // True when `list` holds exactly the devices kept; before anything was kept, the empty list.
    bool same_as(const LoRaWANDeviceList& list) const;

private:
    Text text_;
    bool mode_master_ = true;
    bool from_text_ = false;
    std::unique_ptr<LoRaWANDeviceList> copy_;
};

// The same, keeping in `opened` the devices as read, also when a fault stops the reading.
void load_lorawan_gateway(const std::filesystem::path& file, bool mode_master, LoRaWANDeviceList& list,
                          LoRaWANLoadResult& result, LoRaWANOpenedDevices& opened);

// The exact bytes of LoRaWAN_Gateway.xml: the root, the comment "SW_VERSION = 1.000", the devices up to the
// first whose trimmed Device EUI is empty, each with both rule lists; no declaration, no indentation.
std::string lorawan_gateway_xml(const LoRaWANDeviceList& list);

// Replaces the file atomically with lorawan_gateway_xml. Throws tessera::Error naming the file on failure.
void save_lorawan_gateway(const std::filesystem::path& file, const LoRaWANDeviceList& list);

} // namespace tessera
