#pragma once

#include <filesystem>
#include <string_view>

namespace tessera {

// Replaces `path` with `bytes` through a temporary file in the same folder and a rename, so an interrupted
// or failed write leaves the previous file whole. Throws tessera::Error naming the file on failure.
void write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// Reads a whole file as bytes. Throws tessera::Error naming the file when it cannot be read.
std::string read_file_bytes(const std::filesystem::path& path);

} // namespace tessera
