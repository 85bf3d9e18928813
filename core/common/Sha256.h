#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace tessera {

// SHA-256 of `bytes` as 64 lower-case hexadecimal digits, the form sha256sum prints.
std::string sha256_hex(std::span<const uint8_t> bytes);

// The same for a whole file, read in pieces. Throws tessera::Error naming the file when it cannot be read.
std::string sha256_file_hex(const std::filesystem::path& file);

} // namespace tessera
