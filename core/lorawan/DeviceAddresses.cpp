/*
 * Turns device-address text into numbers and back, and hands out addresses no device holds.
 * AddressPool collects every address already in use. peek walks upward from the start to the first
 * free address without reserving it, and take reserves it. assign_device_addresses loads a pool
 * from the whole list and then gives each chosen row the pool's next free address.
 */
#include "core/lorawan/DeviceAddresses.h"

#include "core/common/HexText.h"
#include "core/common/Text.h"

#include <algorithm>

namespace tessera {

std::optional<uint32_t> device_address_value(std::string_view text) {
    const std::optional<std::string> clean = clean_hex_paste(text);
    // Only a cleaned text of exactly eight characters is read, so the value parsed never has more
    // than eight hex digits and fits 32 bits.
    if (!clean || clean->size() != 8)
        return std::nullopt;
    return static_cast<uint32_t>(std::stoul(*clean, nullptr, 16));
}

std::string device_address_text(uint32_t value) {
    static const char* const Digits = "0123456789ABCDEF";
    std::string s(8, '0');
    // Digits are written from the last place backwards, four bits per step: 0x1A2B becomes
    // 00001A2B.
    for (int i = 7; i >= 0; --i, value >>= 4)
        s[static_cast<size_t>(i)] = Digits[value & 15];
    return s;
}

void AddressPool::hold(std::string_view text) {
    if (const std::optional<uint32_t> address = device_address_value(text))
        used_.insert(*address);
}

std::optional<uint32_t> AddressPool::peek() {
    // next_ never moves back, so peek without take returns the same address again. When FFFFFFFF
    // is held, the search stops instead of wrapping to 0.
    while (used_.contains(next_)) {
        if (next_ == UINT32_MAX)
            return std::nullopt;
        ++next_;
    }
    return next_;
}

std::vector<std::pair<int, std::string>> assign_device_addresses(const LoRaWANDeviceList& list,
                                                                 const std::vector<int>& rows, uint32_t from) {
    AddressPool pool(from);
    for (const TDeviceLoRa& d : list.devices())
        pool.hold(d.FDevAdd);
    // Sorting gives row order, and removing duplicates keeps one row from being given two
    // addresses.
    std::vector<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<std::pair<int, std::string>> out;
    for (const int row : sorted) {
        if (row < 1 || row > LoRaWANDeviceList::Size)
            continue;
        const TDeviceLoRa& d = list[row - 1];
        // A row without a Device EUI is unused, and a row that already has an address keeps it.
        if (trim_view(d.FDeviceEUI).empty() || !trim_view(d.FDevAdd).empty())
            continue;
        const std::optional<uint32_t> address = pool.peek();
        // Once the pool is exhausted, no later row can get an address either, so the loop ends.
        if (!address)
            break;
        pool.take(*address);
        out.emplace_back(row, device_address_text(*address));
    }
    return out;
}

} // namespace tessera
