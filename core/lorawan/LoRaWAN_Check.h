#pragma once

#include "core/lorawan/DeviceLoRa.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessera {

class StringTable;

// The cell a failed check speaks of: the device's row (1-based), the table and, in a rule table, the rule's
// row, and the column of the field (the columns of LoRaWAN_Tables.h). Zero everywhere for a load warning.
struct LoRaWANPlace {
    enum Table { Devices = 0, Uplink = 1, Downlink = 2 };
    int device = 0;
    Table table = Devices;
    int rule = 0;
    int column = 0;

    bool operator==(const LoRaWANPlace&) const = default;
};

// A failed check: the string-table index of its message and the texts that replace its "%d"s, in order.
struct LoRaWANFailure {
    int message = 0;
    std::vector<std::string> args;
    LoRaWANPlace place;

    // The text the user sees, as the window's error box and the command line show it.
    std::string format(const StringTable& table) const;

    bool operator==(const LoRaWANFailure&) const = default;
};

// 0 when `text`, upper-cased and trimmed, has exactly `length` characters, all of them 0-9 or A-F; 1 when the
// length differs; 2 when a character is not a hexadecimal digit. The text itself is not changed.
int CheckStringHex(std::string_view text, int64_t length);

// The checks OK runs over the whole list before saving, in their order; the first failure, or nothing when
// all pass. Devices with an empty Device EUI are skipped, disabled devices are checked, disabled rules are
// not. In end-node mode (`mode_master` false) device 1's own fields are not checked, since the converter
// takes its identity from the communication settings; its rules are.
std::optional<LoRaWANFailure> Check_Data(const LoRaWANDeviceList& list, bool mode_master);

// The parts of Check_Data for one record, numbered as its messages name them: a device's own fields (steps 1
// to 10), and one rule, whether enabled or not.
std::optional<LoRaWANFailure> check_device_fields(const TDeviceLoRa& device, int device_number);
std::optional<LoRaWANFailure> check_uplink_rule(const TRuleLoRa& rule, int device_number, int rule_number);
std::optional<LoRaWANFailure> check_downlink_rule(const TRuleLoRa& rule, int device_number, int rule_number);

} // namespace tessera
