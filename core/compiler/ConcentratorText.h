#pragma once

#include "compiler/LoRaWAN_ParGen.h"

#include <string>
#include <vector>

namespace tessera {

// The packet forwarder's configuration for the band in `pg.RF_Band`, one entry per line without line ends.
// A band outside 0..3 gives no lines. US915 (band 1) needs `freq_sub_band` in 1..8, else throws tessera::Error.
std::vector<std::string> Build_Concentrator_Text(const TLoRaWAN_ParGen& pg, int freq_sub_band);

// The bytes stored in the image: each line followed by LF, then one NUL.
std::string Concentrator_Text_Bytes(const std::vector<std::string>& lines);

} // namespace tessera
