#pragma once

#include "core/memory/MemoryMap.h"

#include <string>

namespace tessera {

class StringTable;

// Texts of the memory map, shared by the window, its pictures and the command line.
constexpr int Txt_Memory_Map = 1509;
constexpr int Txt_Memory_LoRaWAN = 1510;
constexpr int Txt_Memory_S7_Input = 1511;
constexpr int Txt_Memory_S7_Output = 1512;
constexpr int Txt_Legend_Write = 1513;
constexpr int Txt_Legend_Read = 1514;
constexpr int Txt_Legend_Overlap = 1515;
constexpr int Txt_Legend_Free = 1516;
constexpr int Txt_Diagnostic_At = 1517;
constexpr int Txt_Owner_Uplink = 1518;
constexpr int Txt_Owner_Downlink = 1519;
constexpr int Txt_Owner_S7_Read = 1520;
constexpr int Txt_Owner_S7_Write = 1521;
constexpr int Txt_Byte = 1522;
constexpr int Txt_Byte_Free = 1523;
constexpr int Txt_Legend_Device = 1524;
constexpr int Txt_Legend_PLC = 1525;
constexpr int Txt_Legend_More = 1526;
constexpr int Txt_Memory_Usage = 1527;
constexpr int Txt_Export_Picture = 1528;
constexpr int Txt_Export_Picture_Hint = 1529;
constexpr int Txt_Memory_Map_Help = 1535;
constexpr int Txt_Png_Filter = 1536;
constexpr int Txt_Svg_Filter = 1537;
constexpr int Txt_Picture_Not_Written = 1538;
constexpr int Txt_Bit = 1539;

// The memory's heading, e.g. "LoRaWAN internal memory, 1536 bytes".
std::string memory_title(const Memory& memory, const StringTable& strings);
// "Device 3 (70B3D57ED0000003), UpLink Rule 2", "S7comm Read, Row 5 (PLC 192.168.0.10)", then " - " and the
// mnemonic when there is one.
std::string owner_text(const MemoryOwner& owner, const StringTable& strings);
// A range's owner with its bytes: "Byte 12 to 15: <owner>" style text for lists and tooltips.
std::string range_text(const MemoryRange& range, const StringTable& strings);
// What a byte holds, one line per owner: the byte, then each owner, overlaps and the diagnostic mark noted.
std::string byte_text(const Memory& memory, int byte, const StringTable& strings);
// "812 of 1536 bytes used, 24 overlapping".
std::string memory_usage_text(const Memory& memory, const StringTable& strings);

} // namespace tessera
