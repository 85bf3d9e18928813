#pragma once

#include "core/editing/CsvImport.h"
#include "core/lorawan/DeviceAddresses.h"
#include "core/lorawan/DeviceLoRa.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tessera {

// The three LoRaWAN tables as spreadsheets see them: devices with the network servers' column names, and the
// uplink and downlink rules of every device, each row naming its device by `dev_eui`.
enum class LoRaWANCsvTable { Devices, Uplink, Downlink };

// The columns written for `table`, in order.
std::vector<std::string> lorawan_csv_header(LoRaWANCsvTable table);

// The devices up to the first empty (trimmed) Device EUI, as the file save writes them, or their rules.
std::string export_lorawan_csv(const LoRaWANDeviceList& list, LoRaWANCsvTable table, char delimiter = ';');

// The list an import would give, with its preview; `error` is set when the file as a whole cannot be taken
// (no header, a missing required column, devices in end-node mode), and then nothing is added.
struct LoRaWANImport {
    ImportPreview preview;
    LoRaWANDeviceList result;
    std::optional<TableMessage> error;
};

// Imports the records of `csv` into a copy of `current`. Every row is checked as OK checks it; refused rows are
// listed and left out. Devices: appended after the last row with a Device EUI, or replacing the whole list (a
// device whose Device EUI was already there keeps its rules); an EUI met twice is refused. Rules: attached to
// the device of their `dev_eui` and appended to its list, or (replace) every device's list of that kind is
// emptied first. A replace that would bring in no row leaves the list as it is.
//
// Device rows as network servers write them: `activation` is OTAA or ABP (any case) or the table's text, and
// when missing is inferred from the keys (an application key means OTAA, session keys ABP); `class` is A, B
// (taken as A, which every class-B device also speaks) or C, and without it `supports_class_c` /
// `supports_class_b` decide; hexadecimal fields are cleaned as a paste is. An OTAA device without `dev_addr`
// gets the lowest address from `address_from` on that no device of the table or the file has. Without a
// `diag_timeout` column the time-out is "0".
LoRaWANImport import_lorawan_csv(const LoRaWANDeviceList& current, bool mode_master, const CsvDocument& csv,
                                 LoRaWANCsvTable table, ImportMode mode,
                                 uint32_t address_from = Default_Address_From);

} // namespace tessera
