/*
 * Collects what identifies bank1.bin and bank2.bin in the project's bin folder: whether each
 * exists, its size, write time, SHA-256 and which project files were written after it. Failing to
 * read an image that exists throws, while a project file that cannot be queried is simply left out
 * of the comparison.
 */
#include "core/report/BankFiles.h"

#include "core/common/Error.h"
#include "core/common/Sha256.h"
#include "core/lorawan/LoRaWAN_ProjectFile.h"
#include "core/s7/S7ProjectFile.h"

#include <array>
#include <system_error>

namespace tessera {

// file_clock::to_sys may use a different duration than system_clock, so the result is cast to the
// system clock's precision.
std::chrono::system_clock::time_point to_system_time(std::filesystem::file_time_type time) {
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(time));
}

std::vector<BankFileFacts> bank_file_facts(const std::filesystem::path& project_dir) {
    const std::array<const char*, 3> project_files{"ParGen.xml", LoRaWAN_Gateway_File_Name, S7_Protocol_File_Name};
    std::vector<BankFileFacts> banks;
    for (const char* name : {"bank1.bin", "bank2.bin"}) {
        BankFileFacts facts;
        facts.name = name;
        const std::filesystem::path file = project_dir / "bin" / name;
        std::error_code ec;
        // The error_code form returns false instead of throwing, so a path that cannot be queried
        // counts as a missing image.
        if (std::filesystem::is_regular_file(file, ec)) {
            facts.present = true;
            facts.size = std::filesystem::file_size(file, ec);
            if (ec)
                throw Error(file.string() + ": cannot be read: " + ec.message());
            const std::filesystem::file_time_type written = std::filesystem::last_write_time(file, ec);
            if (ec)
                throw Error(file.string() + ": cannot be read: " + ec.message());
            facts.modified = to_system_time(written);
            facts.sha256 = sha256_file_hex(file);
            for (const char* project_file : project_files) {
                // A separate error code lets a missing project file be skipped instead of
                // throwing.
                std::error_code missing;
                const std::filesystem::file_time_type changed =
                    std::filesystem::last_write_time(project_dir / project_file, missing);
                // Only a strictly later write time counts, so equal times leave the image current.
                if (!missing && changed > written)
                    facts.newer_project_files.emplace_back(project_file);
            }
        }
        banks.push_back(std::move(facts));
    }
    return banks;
}

} // namespace tessera
