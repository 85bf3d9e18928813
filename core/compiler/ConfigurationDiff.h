#pragma once

#include "core/compiler/BankInspector.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tessera {

// One difference between two configurations or two bank images.
struct DiffEntry {
    enum class Change { Added, Removed, Changed };

    std::string file;  // "ParGen.xml", "LoRaWAN_Gateway.xml", "S7_Protocol.xml", "bank1.bin", "bank2.bin"
    std::string item;  // the record: "device 0004A30B001C0530, uplink rule 2", "write rule 3", "Devices.4"; may be ""
    std::string field; // the value that differs; "" when the whole item was added or removed
    Change change = Change::Changed;
    std::string before; // Removed and Changed
    std::string after;  // Added and Changed

    bool operator==(const DiffEntry&) const = default;
};

// What differs between the project files of two folders, field by field, as the editing windows read them:
// the settings by element; the devices matched by Device EUI (blanks and case aside), with their uplink and
// downlink rules by position; the S7comm rules by table and row. Missing files read as the windows read them
// (defaults, no devices, no rules). Throws tessera::Error for a file that cannot be read.
std::vector<DiffEntry> Diff_Projects(const std::filesystem::path& a, const std::filesystem::path& b);

// What differs between two decoded bank images, field by field (lists by position); `file` names them.
std::vector<DiffEntry> Diff_Bank_Images(const BankDump& a, const BankDump& b, const std::string& file);

} // namespace tessera
