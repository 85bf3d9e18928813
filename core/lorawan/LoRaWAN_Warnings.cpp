/*
 * Collects the cross-row warnings of a LoRaWAN device list in gateway mode, each aimed at a cell
 * through its table, owner, row and column and carrying the texts its message is filled with.
 * LoRaWAN_Warnings counts the saved devices once and hands that count to every check, so devices
 * past the first empty Device EUI never take part. Duplicate EUIs, duplicate ABP addresses,
 * over-long names and uplink overlaps are gathered in that order, and a final stable sort groups
 * them by device without reordering them inside one device.
 */
#include "core/lorawan/LoRaWAN_Warnings.h"

#include "core/common/Text.h"
#include "core/common/WholeNumber.h"
#include "core/lorawan/LoRaWAN_Tables.h"
#include "core/memory/MemorySpan.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <unordered_map>

namespace tessera {
namespace {

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so "Café" gives 4 though it
// takes 5 bytes; Device_Name_Kept is compared with this count, not with the byte size.
int64_t count_characters(std::string_view text) {
    return std::count_if(text.begin(), text.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

bool is_otaa(const TDeviceLoRa& d) {
    // The compiler's reading: anything but the OTAA text activates by personalisation.
    return iequals_ascii(trim_view(d.FActMethod), Act_Meth_OTAA);
}

// The saved devices: those before the first empty (trimmed) Device EUI.
int saved_devices(const LoRaWANDeviceList& list) {
    int n = 0;
    while (n < LoRaWANDeviceList::Size && !trim_view(list[n].FDeviceEUI).empty())
        ++n;
    return n;
}

// Keys are trimmed and upper-cased, so "ab" and " AB" clash; disabled devices, and with abp_only
// the OTAA ones, are left out, and an empty key never pairs with anything.
void duplicates(const LoRaWANDeviceList& list, int devices, bool abp_only, std::vector<RowWarning>& out) {
    std::unordered_map<std::string, int> first; // normalised text -> row of its first device
    for (int i = 0; i < devices; ++i) {
        const TDeviceLoRa& d = list[i];
        if (!d.FEnable || (abp_only && is_otaa(d)))
            continue;
        const std::string& text = abp_only ? d.FDevAdd : d.FDeviceEUI;
        const std::string key = to_upper_ascii(trim_view(text));
        if (key.empty())
            continue;
        // emplace keeps the first row for a key: with rows 2, 5 and 7 sharing an EUI, rows 5 and 7
        // each get a warning naming row 2, all numbered from 1 as the table shows them.
        const auto [it, added] = first.emplace(key, i + 1);
        if (!added)
            out.push_back({Warn_Devices,
                           0,
                           i + 1,
                           abp_only ? dev_col::DevAdd : dev_col::DeviceEUI,
                           abp_only ? Msg_Duplicate_Device_Address : Msg_Duplicate_Device_EUI,
                           {std::to_string(i + 1), std::string(trim_view(text)), std::to_string(it->second)}});
    }
}

// Each memory byte remembers its first writer and the first writer of another device than that one, so a
// rule finds a writer of another device whatever its own device wrote before.
struct Writer {
    int device = 0; // 0: none
    int rule = 0;
};

void uplink_overlaps(const LoRaWANDeviceList& list, int devices, std::vector<RowWarning>& out) {
    std::vector<std::array<Writer, 2>> memory(LoRaWAN_Memory_Size);
    for (int i = 0; i < devices; ++i) {
        const TDeviceLoRa& d = list[i];
        if (!d.FEnable)
            continue;
        for (size_t k = 0; k < d.UpLinkRules.size(); ++k) {
            const TRuleLoRa& r = d.UpLinkRules[k];
            const std::optional<WriterSpan> span = r.FEnable ? lorawan_rule_span(r, i + 1) : std::nullopt;
            if (!span)
                continue;
            const int position = span->first_byte();
            const int end = span->end_byte();
            const Writer self{i + 1, static_cast<int>(k) + 1};
            bool warned = false;
            for (int b = position; b < end; ++b) {
                std::array<Writer, 2>& w = memory[static_cast<size_t>(b)];
                // Takes w[0] unless it is empty or this device's own, else w[1]. On one byte:
                // device 1 rule 1 fills w[0]; device 2 rule 1 finds it, warns and fills w[1];
                // device 1 rule 3 skips its own w[0] and warns against device 2 in w[1].
                const Writer& other = w[0].device != 0 && w[0].device != self.device ? w[0] : w[1];
                // A rule is reported once, at its first clashing byte, but the message gives its
                // whole range from position to end - 1 and the earlier rule it met there.
                if (!warned && other.device != 0 && other.device != self.device) {
                    out.push_back(
                        {Warn_Uplink,
                         self.device,
                         self.rule,
                         up_col::PositionByte,
                         Msg_Uplink_Overlap,
                         {std::to_string(self.device), std::to_string(self.rule), std::to_string(position),
                          std::to_string(end - 1), std::to_string(other.device), std::to_string(other.rule)}});
                    warned = true;
                }
                if (w[0].device == 0)
                    w[0] = self;
                else if (w[1].device == 0 && w[0].device != self.device)
                    w[1] = self;
            }
        }
    }
}

} // namespace

std::vector<RowWarning> LoRaWAN_Warnings(const LoRaWANDeviceList& list, bool mode_master) {
    std::vector<RowWarning> out;
    if (!mode_master)
        return out;
    const int devices = saved_devices(list);
    duplicates(list, devices, false, out);
    duplicates(list, devices, true, out);
    for (int i = 0; i < devices; ++i) {
        const int64_t length = count_characters(list[i].FDeviceName);
        if (length > Device_Name_Kept)
            out.push_back({Warn_Devices,
                           0,
                           i + 1,
                           dev_col::DeviceName,
                           Msg_Device_Name_Cut,
                           {std::to_string(i + 1), std::to_string(length), std::to_string(Device_Name_Kept)}});
    }
    uplink_overlaps(list, devices, out);
    // Device order, so the first warning is the topmost and the list reads down the table.
    std::stable_sort(out.begin(), out.end(), [](const RowWarning& a, const RowWarning& b) {
        // Device-table warnings carry owner 0 and the device in row, uplink warnings the device in
        // owner, so both sort by device number.
        return (a.owner ? a.owner : a.row) < (b.owner ? b.owner : b.row);
    });
    return out;
}

} // namespace tessera
