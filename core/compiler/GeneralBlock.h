#pragma once

#include "core/compiler/LoRaWAN_ParGen.h"
#include "core/compiler/LoRaWAN_Records.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace tessera {

// The 2048-byte general parameter block that becomes bank1.bin.
constexpr size_t General_Block_Size = 2048;
using General_Block = std::array<uint8_t, General_Block_Size>;

// Offsets of the fields this model fills.
namespace General_Block_Offset {
constexpr size_t IP_Address = 40;
constexpr size_t Subnet_Mask = 44;
constexpr size_t Gateway = 48;
constexpr size_t Reset_TimeOut = 276;
constexpr size_t Flags = 1256;
constexpr size_t Device_Name = 1300;
constexpr size_t Secondary_DNS = 1340;
constexpr size_t Primary_DNS = 1420;
constexpr size_t S7_TimeOut = 1434;
constexpr size_t Bank2_Base = 1620;
constexpr size_t S7_Rule_Count = 1624;
constexpr size_t Version = 1644;
constexpr size_t LoRaWAN_Area = 1652;
constexpr size_t Checksum = 2044;
} // namespace General_Block_Offset

// The network-server host name used when ParGen.xml names none, and always in end-node mode.
inline constexpr const char* Default_Server_Address = "localhost";

// The settings record as a ParGen.xml holding only defaults leaves it: gateway mode, EU868, a private
// network, the default server and ports, keep-alive 10, an all-zero end-node identity.
TLoRaWAN_ParGen Default_LoRaWAN_ParGen();

void Init_General_Block(General_Block& block);

// Reads ParGen.xml into the block, the settings record and the settings fields of the header; does nothing
// when the file does not exist. Throws tessera::Error for a file that is not well-formed XML and for a
// US915 frequency sub-band outside 1 to 8, and in gateway mode
// for a forwarder value that Check_Forwarder_Values refuses.
void Read_ParGen(const std::filesystem::path& file, General_Block& block, TLoRaWAN_ParGen& pg, TLoRaWAN_Infos& infos);

// The gateway-mode values that go into the concentrator text as they stand: the ports and the keep-alive
// interval must be decimal numbers (1 to 65535, 1 to 2147483647) and the server address printable ASCII
// other than the double quote and the backslash, each once trimmed of codes up to 32. Rewrites them as written into the text (numbers
// without leading zeros, the address trimmed); throws tessera::Error naming `file`, the element and the value.
void Check_Forwarder_Values(const std::filesystem::path& file, TLoRaWAN_ParGen& pg);

// Sum of the bytes 0 to 2043.
uint32_t General_Block_Checksum(const General_Block& block);

// Stores the checksum in the block, copies the block to dest[position...] and returns position + 2048.
size_t Store_General_Block(General_Block& block, size_t position, std::span<uint8_t> dest);

} // namespace tessera
