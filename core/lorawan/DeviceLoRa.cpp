/*
 * Keeps the fixed-size device list's row moves and the drop-down texts. Each insert or erase is
 * paired with a pop or append at the end, so the vector always stays at Size records. check_index
 * runs before anything moves, so a bad index throws with the list untouched.
 */
#include "core/lorawan/DeviceLoRa.h"

#include <stdexcept>

namespace tessera {
namespace {

constexpr const char* Act_Meth_SL[] = {Act_Meth_ABP, Act_Meth_OTAA};
constexpr const char* Class_SL[] = {"A", "C"};
constexpr const char* RX2_125[] = {"SF12BW125", "SF11BW125", "SF10BW125", "SF9BW125",
                                   "SF8BW125",  "SF7BW125",  "SF7BW250",  ""};
constexpr const char* RX2_500[] = {"SF12BW500", "SF11BW500", "SF10BW500", "SF9BW500", "SF8BW500", "SF7BW500", ""};

// Valid indexes are 0 to Size-1. The throw comes before any element moves, so a failed call leaves
// every device in place.
void check_index(int index) {
    if (index < 0 || index >= LoRaWANDeviceList::Size)
        throw std::out_of_range("device index " + std::to_string(index) + " outside the device list");
}

} // namespace

void LoRaWANDeviceList::reset() {
    // Copied from one empty device: the texts keep their room for the next reading, and a device that is empty
    // already costs a comparison.
    static const TDeviceLoRa empty;
    for (TDeviceLoRa& d : devices_)
        if (!(d == empty))
            d = empty;
}

void LoRaWANDeviceList::Delete_Device_From_List(int index) {
    check_index(index);
    devices_.erase(devices_.begin() + index);
    devices_.emplace_back();
}

void LoRaWANDeviceList::Insert_Device_In_List(int index) {
    check_index(index);
    // The last record is popped before inserting, so the vector never holds Size+1 records. Index
    // Size-1 then inserts at the new end.
    devices_.pop_back();
    devices_.insert(devices_.begin() + index, TDeviceLoRa{});
}

TDeviceLoRa LoRaWANDeviceList::take_device(int index) {
    check_index(index);
    // The device is moved out first. Delete_Device_From_List then erases the moved-from record and
    // appends an empty one, so the count stays at Size.
    TDeviceLoRa taken = std::move(devices_[static_cast<size_t>(index)]);
    Delete_Device_From_List(index);
    return taken;
}

TDeviceLoRa LoRaWANDeviceList::put_device(int index, TDeviceLoRa device) {
    check_index(index);
    // Unlike Insert_Device_In_List, the last device is moved out before the pop, so the caller
    // gets it back with its rules instead of losing it.
    TDeviceLoRa dropped = std::move(devices_.back());
    devices_.pop_back();
    devices_.insert(devices_.begin() + index, std::move(device));
    return dropped;
}

std::span<const char* const> activation_method_list() {
    return Act_Meth_SL;
}

std::span<const char* const> device_class_list() {
    return Class_SL;
}

std::span<const char* const> rx2_list_for_band(std::string_view rf_band) {
    // A band text with other case or padding, such as "us915", gets the 125 kHz list.
    if (rf_band == "US915")
        return RX2_500;
    return RX2_125;
}

} // namespace tessera
