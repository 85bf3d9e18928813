#pragma once

#include "core/lorawan/DeviceLoRa.h"
#include "core/lorawan/LoRaWAN_Gateway_Xml.h"

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace tessera {

// The two readers behind load_lorawan_gateway, apart so that tests can hold them to the same results. Both
// expect `list` reset and `result` fresh with its mode set, and leave the end-node Device EUI to the caller.

// Reads the text of LoRaWAN_Gateway.xml straight into `list`, without building a document, when it has the
// shape this program writes: every attribute present in the written order, nothing but the known elements,
// blanks and comments, no more devices than the list holds and no more than `rule_limit` rules in a list (a
// rule table's capacity unless the caller takes more). Returns false for any other text, which may then have
// left part of it in `list` and `result`. A NUL must follow the text, as one follows the bytes of a
// std::string.
bool read_lorawan_gateway_text(std::string_view text, bool mode_master, LoRaWANDeviceList& list,
                               LoRaWANLoadResult& result, size_t rule_limit = TDeviceLoRa::Max_Rules);

// The whole file into `text`, a NUL after it; false when it is missing or cannot be read, which the document
// reader then reports as it always does.
bool read_lorawan_gateway_bytes(const std::filesystem::path& file, LoRaWANOpenedDevices::Text& text);

// Reads any file through a parsed document, naming the place of a missing element or attribute; a missing
// file leaves `result.file_found` false.
void read_lorawan_gateway_document(const std::filesystem::path& file, bool mode_master, LoRaWANDeviceList& list,
                                   LoRaWANLoadResult& result);

} // namespace tessera
