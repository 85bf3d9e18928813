#pragma once

#include "core/editing/RowWarning.h"
#include "core/lorawan/DeviceLoRa.h"

#include <vector>

namespace tessera {

// Tables a LoRaWAN warning points into: the device table, or the uplink table of device `owner`.
constexpr int Warn_Devices = 0;
constexpr int Warn_Uplink = 1;

constexpr int Msg_Duplicate_Device_EUI = 5565;
constexpr int Msg_Duplicate_Device_Address = 5566;
constexpr int Msg_Device_Name_Cut = 5567;
constexpr int Msg_Uplink_Overlap = 5568;

// Characters of a device name the converter keeps.
constexpr int Device_Name_Kept = 16;

// Faults between rows that Check_Data lets pass, in device order: a Device EUI used by an earlier enabled
// device, a device address used by an earlier enabled ABP device, a device name the converter cuts, and an
// enabled uplink rule whose memory bytes an enabled uplink rule of another device also writes. Only the
// devices that are saved count (up to the first empty Device EUI). End-node mode compiles one identity from
// the communication settings and gives none.
std::vector<RowWarning> LoRaWAN_Warnings(const LoRaWANDeviceList& list, bool mode_master);

} // namespace tessera
