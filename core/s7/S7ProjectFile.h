#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessera {

class StringTable;

constexpr const char* S7_Protocol_File_Name = "S7_Protocol.xml";

// What the S7comm window's OK would say about <project_dir>/S7_Protocol.xml: the first failing check's
// message, or the warning for rules beyond the table's 512 rows (they would be lost), or nothing.
// Throws tessera::Error for a file that cannot be loaded.
std::optional<std::string> validate_s7_protocol_file(const std::filesystem::path& project_dir,
                                                     const StringTable& strings);

// The warnings the window's OK would list for the file as it stands, one text each. Throws tessera::Error for
// a file that cannot be loaded.
std::vector<std::string> s7_protocol_file_warnings(const std::filesystem::path& project_dir,
                                                   const StringTable& strings);

// Opening the window and pressing OK: load (empty tables for a missing file), check, and rewrite the file in
// the current format when nothing was reported. A file with rules beyond 512 is left as it is.
std::optional<std::string> resave_s7_protocol_file(const std::filesystem::path& project_dir,
                                                   const StringTable& strings);

} // namespace tessera
