#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessera {

class StringTable;

constexpr const char* LoRaWAN_Gateway_File_Name = "LoRaWAN_Gateway.xml";

// What the LoRaWAN window's OK would say about <project_dir>/LoRaWAN_Gateway.xml, in the working mode that
// <project_dir>/ParGen.xml gives: the note about devices or rules beyond the tables' rows (they would be
// lost), else the first failing check's message, else nothing. The end-node note about devices after the
// first is one of the warnings below. Throws tessera::Error for a file that cannot be loaded.
std::optional<std::string> validate_lorawan_gateway_file(const std::filesystem::path& project_dir,
                                                         const StringTable& strings);

// The warnings the window's OK would list for the file as it stands, one text each. Throws tessera::Error for
// a file that cannot be loaded.
std::vector<std::string> lorawan_gateway_file_warnings(const std::filesystem::path& project_dir,
                                                       const StringTable& strings);

// Opening the window and pressing OK: load (empty list for a missing file), check, and rewrite the file in
// the current format when nothing was reported. A file with more than the tables hold, or with devices that
// end-node mode would drop, is left as it is.
std::optional<std::string> resave_lorawan_gateway_file(const std::filesystem::path& project_dir,
                                                       const StringTable& strings);

} // namespace tessera
