#pragma once

#include "core/compiler/LoRaWAN_ParGen.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessera {

// The packet forwarder's configuration for the band in `pg.RF_Band`, one entry per line without line ends.
// A band outside 0..3 gives no lines. US915 (band 1) needs `freq_sub_band` in 1..8, else throws tessera::Error.
std::vector<std::string> Build_Concentrator_Text(const TLoRaWAN_ParGen& pg, int freq_sub_band);

// Bytes the text takes in the image: one per character except carriage returns, an LF after each line, a
// final NUL; an empty text still stores one LF.
size_t Concentrator_Text_Size(const std::vector<std::string>& lines);

// Stores the text at `dest`, which has room for Concentrator_Text_Size bytes, and returns that size.
size_t Store_Concentrator_Text(const std::vector<std::string>& lines, uint8_t* dest);

// The bytes stored in the image, as a string.
std::string Concentrator_Text_Bytes(const std::vector<std::string>& lines);

} // namespace tessera
