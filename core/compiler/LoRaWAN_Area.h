#pragma once

#include "core/compiler/LoRaWAN_ParGen.h"
#include "core/compiler/LoRaWAN_Records.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tessera {

// At least this many device slots are reserved in the device list.
constexpr uint32_t Min_Device_Slots = 100;

// Builds the device and rule lists of `infos` from LoRaWAN_Gateway.xml (none when the file does not exist),
// computes the area's addresses from the base address and replaces `conf_text` with the concentrator text.
// Needs the settings that Read_ParGen left in `pg` and `infos`. Throws tessera::Error naming the file,
// element and attribute for the values the compilation cannot do without.
void Read_LoRaWAN_Gateway(const std::filesystem::path& file, uint32_t base_address, const TLoRaWAN_ParGen& pg,
                          TLoRaWAN_Infos& infos, std::vector<std::string>& conf_text);

// Address_DevList, Address_RuleList, every rule's data_test_add and Address_ConfFile from the base address.
void Compute_LoRaWAN_Addresses(TLoRaWAN_Infos& infos, uint32_t base_address);

// Bytes Store_LoRaWAN_Area writes for these lists and text.
size_t LoRaWAN_Area_Size(const TLoRaWAN_Infos& infos, const std::vector<std::string>& conf_text);

// Writes header, device slots, rules, test bytes and concentrator text to dest[position...] and returns the
// position after the final NUL byte.
size_t Store_LoRaWAN_Area(const TLoRaWAN_Infos& infos, const std::vector<std::string>& conf_text, size_t position,
                          std::span<uint8_t> dest);

} // namespace tessera
