/*
 * Checks which selected rows assign_device_addresses fills, and with which 8-digit hex address.
 */
#include "core/lorawan/DeviceAddresses.h"

#include <gtest/gtest.h>

using namespace tessera;

TEST(DeviceAddresses, SelectedDevicesWithoutOneGetTheLowestFree) {
    LoRaWANDeviceList list;
    const std::pair<const char*, const char*> devices[] = {
        {"0004A30B001C0001", "00000002"},    {"0004A30B001C0002", ""}, {"0004A30B001C0003", "  "}, {"", ""},
        {"0004A30B001C0005", "00-00-00-01"}, {"0004A30B001C0006", ""}};
    for (int i = 0; i < 6; ++i) {
        list[i].FDeviceEUI = devices[i].first;
        list[i].FDevAdd = devices[i].second;
    }
    using Assigned = std::vector<std::pair<int, std::string>>;
    // Rows 2, 3 (blank address) and 6 qualify, and a duplicate selection counts once. 00000002 and
    // the dashed 00000001 are taken, so they get 3, 4 and 5.
    EXPECT_EQ(assign_device_addresses(list, {6, 3, 2, 1, 4, 3}),
              (Assigned{{2, "00000003"}, {3, "00000004"}, {6, "00000005"}}))
        << "row order, only rows with a Device EUI and an empty address, clear of 1 and 2";
    EXPECT_EQ(assign_device_addresses(list, {2}, 0xFFFFFFFF), (Assigned{{2, "FFFFFFFF"}}));
    // Lower-case ffffffff still blocks FFFFFFFF, and counting stops there instead of wrapping.
    list[0].FDevAdd = "ffffffff";
    EXPECT_EQ(assign_device_addresses(list, {2, 3}, 0xFFFFFFFF), Assigned{}) << "none left";
}
