#pragma once

#include "core/common/FileSystem.h"
#include "core/compiler/GeneralBlock.h"
#include "core/compiler/LoRaWAN_ParGen.h"
#include "core/compiler/LoRaWAN_Records.h"
#include "core/compiler/S7Table.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tessera {

// Device address of the first byte of bank2.bin, and of the LoRaWAN area behind the S7comm rule table.
constexpr uint32_t Bank2_Base = 0x80000;
constexpr uint32_t LoRaWAN_Area_Address = Bank2_Base + static_cast<uint32_t>(S7_Table_Size);

constexpr size_t Bank1_Buffer_Size = 131072;
constexpr size_t Bank2_Buffer_Size = 524288;

// The three project files the compiler reads.
struct ProjectFiles {
    std::filesystem::path ParGen;
    std::filesystem::path S7_Protocol;
    std::filesystem::path LoRaWAN_Gateway;

    static ProjectFiles In_Folder(const std::filesystem::path& project_dir);
};

// Turns the project files into the images of bank1.bin and bank2.bin. One instance serves the whole run:
// its buffers are allocated once and every compilation writes into them by offset.
class ConfigurationCompiler {
public:
    ConfigurationCompiler();

    // Compiles the project files into the bank buffers. Every compilation starts from the same state, so
    // its images depend only on the files. Throws tessera::Error naming file, element and attribute for a
    // file the compilation cannot use, and for a bank 2 image larger than 524288 bytes; the images of the
    // previous compilation are then no longer available for writing.
    void Compile_Configuration(const ProjectFiles& files);

    // Writes bank1.bin and bank2.bin of the last successful compilation into `bin_dir` as one pair: a failure
    // or an interruption at any moment leaves both previous files or both new ones (replace_files_together).
    // Throws tessera::Error naming the file that failed.
    void Write_Bank_Files(const std::filesystem::path& bin_dir, FileSystem& fs = system_file_system()) const;

    std::span<const uint8_t> Bank1() const { return {bank1_.get(), bank1_length_}; }
    std::span<const uint8_t> Bank2() const { return {bank2_.get(), bank2_length_}; }

    const General_Block& General() const { return block_; }
    const S7_Table& S7() const { return s7_table_; }
    // Enabled S7comm rules of the last compilation that did not fit the table and are not in bank 2.
    const S7_Rules_Left_Out& S7_Left_Out() const { return s7_left_out_; }
    const TLoRaWAN_ParGen& LoRaWAN_ParGen() const { return par_gen_; }
    // The header, device and rule lists and concentrator text of the last compilation.
    const TLoRaWAN_Infos& LoRaWAN_Infos() const { return infos_; }
    const std::vector<std::string>& Concentrator_Text() const { return conf_text_; }

private:
    General_Block block_{};
    S7_Table s7_table_{};
    S7_Rules_Left_Out s7_left_out_;
    TLoRaWAN_ParGen par_gen_;
    TLoRaWAN_Infos infos_;
    std::vector<std::string> conf_text_;
    // Left uninitialised: a compilation writes every byte up to its image's length and nothing reads beyond, so
    // only the pages an image needs are ever touched.
    std::unique_ptr<uint8_t[]> bank1_;
    std::unique_ptr<uint8_t[]> bank2_;
    size_t bank1_length_ = 0;
    size_t bank2_length_ = 0;
    bool compiled_ = false;
};

} // namespace tessera
