#pragma once

#include "core/memory/MemorySpan.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessera {

class LoRaWANDeviceList;
struct S7Tables;

// The converter's three memories. Whether they are one and the same is not known: they are kept apart.
enum class MemoryKind { LoRaWAN = 0, S7_Input = 1, S7_Output = 2 };
constexpr int Memory_Count = 3;

// The table a range comes from.
enum class OwnerTable { Uplink, Downlink, S7_Read, S7_Write };

// Write: the rule fills the bytes (uplink, S7comm read); read: the rule takes them (downlink, S7comm write).
enum class MemoryAccess { Write, Read };

// Who a range belongs to, numbered from 1 as the windows show it.
struct MemoryOwner {
    OwnerTable table = OwnerTable::Uplink;
    int device = 0;          // LoRaWAN: the device's row; 0 for S7comm
    std::string dev_eui;     // LoRaWAN: the Device EUI, trimmed
    std::string device_name; // LoRaWAN: the Device Name
    int rule = 0;            // rule of the device's list, or S7comm row
    std::string mnemonic;    // the rule's mnemonic
    std::string plc_address; // S7comm: the PLC address, trimmed
    // Colour key: the device for LoRaWAN, the PLC connection (1 = first address met, over both tables) for S7comm.
    int group = 0;
    bool operator==(const MemoryOwner&) const = default;
};

struct MemoryRange {
    int start = 0;
    int length = 0;
    int bit = -1; // an S7comm Bit rule's bit in its one byte; -1 for whole bytes
    MemoryAccess access = MemoryAccess::Write;
    MemoryOwner owner;
    int end() const { return start + length; }
};

// Bytes where writers of different groups meet (the same rule as the field checks' warnings). `ranges` are
// indexes into the memory's ranges: every writer that takes part in a conflict on these bytes, in table order.
struct MemoryOverlap {
    int start = 0;
    int length = 0;
    std::vector<int> ranges;
    bool operator==(const MemoryOverlap&) const = default;
};

struct FreeRange {
    int start = 0;
    int length = 0;
    bool operator==(const FreeRange&) const = default;
};

// One memory with every range of its enabled rules, in table order (devices, then their rules; rows).
class Memory {
public:
    MemoryKind kind = MemoryKind::LoRaWAN;
    int size = 0;
    std::vector<MemoryRange> ranges;
    std::vector<MemoryOverlap> overlaps;
    std::vector<FreeRange> free;  // bytes no range touches
    int diagnostic_position = -1; // LoRaWAN: where the settings put the diagnostic data; -1 when outside

    // The ranges touching `byte`, in table order; empty outside the memory.
    std::span<const int> ranges_at(int byte) const;
    // The range whose colour `byte` shows: its first writer, else its first reader; -1 for a free byte.
    int shown_range(int byte) const;
    // True when `byte` lies in an overlap.
    bool overlapped(int byte) const;
    // The overlap holding `byte`, or nullptr.
    const MemoryOverlap* overlap_at(int byte) const;
    // Number of bytes some range touches.
    int used_bytes() const;

    // Fills the per-byte index, overlaps and free ranges from `ranges`; called once the ranges are in.
    void finish();

private:
    std::vector<int> byte_start_; // size + 1 offsets into byte_ranges_
    std::vector<int> byte_ranges_;
    std::vector<int> byte_overlap_; // index into overlaps, -1 for none
};

// The three memories, LoRaWAN first, then the S7comm input and output areas (index = MemoryKind).
struct MemoryMap {
    std::array<Memory, Memory_Count> memories;
    const Memory& memory(MemoryKind kind) const { return memories[static_cast<size_t>(kind)]; }
};

// Names used by the command line and the pictures: "lorawan", "s7-input", "s7-output"; "uplink",
// "downlink", "s7-read", "s7-write"; "write", "read".
const char* memory_name(MemoryKind kind);
const char* owner_table_name(OwnerTable table);
const char* access_name(MemoryAccess access);

// Builds the map from the tables as the windows hold them: the saved devices (up to the first empty Device
// EUI; in gateway mode the enabled ones, in end-node mode device 1) with their enabled rules, and the S7comm
// rows up to the table's end whose Enable is "Y". A rule whose position or length texts give no bytes takes
// no range. `diagnostic_text` is the Diagnostic Position of the communication settings.
MemoryMap build_memory_map(const LoRaWANDeviceList& devices, bool mode_master, const S7Tables& s7,
                           std::string_view diagnostic_text);

// The same from the project's files, read as the windows read them (missing files give empty tables).
// Throws tessera::Error naming a file that cannot be loaded.
MemoryMap load_memory_map(const std::filesystem::path& project_dir);

// The map of the tables an editing window holds (`devices` with its working mode, or `s7`; nullptr: from the
// file), with the project's other files as they stand. A file that cannot be read counts as empty here: the
// window's own tables are what the user is looking at.
MemoryMap memory_map_with(const std::filesystem::path& project_dir, const LoRaWANDeviceList* devices, bool mode_master,
                          const S7Tables* s7);

} // namespace tessera
