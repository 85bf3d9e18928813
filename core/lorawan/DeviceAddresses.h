#pragma once

#include "core/lorawan/DeviceLoRa.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tessera {

// Where address assignment starts counting when nothing else is said.
constexpr uint32_t Default_Address_From = 1;

// A device address as a number, when the text is one: eight hexadecimal digits once cleaned as a paste is.
std::optional<uint32_t> device_address_value(std::string_view text);
// Eight upper-case hexadecimal digits.
std::string device_address_text(uint32_t value);

// Addresses for devices that have none (an OTAA device gets its own only when it joins, yet the converter needs
// one): the lowest from the start on that no device holds, each given once.
class AddressPool {
public:
    explicit AddressPool(uint32_t from) : next_(from) {}
    // Marks the address of `text` taken, when it is one.
    void hold(std::string_view text);
    // The address the next device would get; nothing when none is left up to FFFFFFFF.
    std::optional<uint32_t> peek();
    void take(uint32_t address) { used_.insert(address); }

private:
    uint32_t next_;
    std::unordered_set<uint32_t> used_;
};

// The addresses the devices at `rows` (1-based) get: those with a Device EUI and an empty Device Address, in row
// order, clear of every address of the list. A device that finds none left is not in the answer.
std::vector<std::pair<int, std::string>> assign_device_addresses(const LoRaWANDeviceList& list,
                                                                 const std::vector<int>& rows,
                                                                 uint32_t from = Default_Address_From);

} // namespace tessera
