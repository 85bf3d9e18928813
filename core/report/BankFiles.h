#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessera {

// What identifies one compiled image on disk: enough to match the file on a laptop, or in the converter's
// update log, to the configuration it came from.
struct BankFileFacts {
    std::string name; // "bank1.bin", "bank2.bin"
    bool present = false;
    uint64_t size = 0;
    std::string sha256;
    std::chrono::system_clock::time_point modified;
    // Project files changed after the image was written: the image may not be what they now give.
    std::vector<std::string> newer_project_files;
};

// The two images in <project_dir>/bin, bank1.bin first; an image that is missing (or is not a regular file)
// has `present` false and nothing else. Throws tessera::Error naming a file that exists but cannot be read.
std::vector<BankFileFacts> bank_file_facts(const std::filesystem::path& project_dir);

// A file time as the system clock's, for showing it.
std::chrono::system_clock::time_point to_system_time(std::filesystem::file_time_type time);

} // namespace tessera
