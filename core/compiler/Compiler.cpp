#include "core/compiler/Compiler.h"

#include "core/common/AtomicFile.h"
#include "core/common/Error.h"
#include "core/compiler/ImageBytes.h"
#include "core/compiler/LoRaWAN_Area.h"

namespace tessera {

ProjectFiles ProjectFiles::In_Folder(const std::filesystem::path& project_dir) {
    return {project_dir / "ParGen.xml", project_dir / "S7_Protocol.xml", project_dir / "LoRaWAN_Gateway.xml"};
}

ConfigurationCompiler::ConfigurationCompiler()
    : bank1_(new uint8_t[Bank1_Buffer_Size]), bank2_(new uint8_t[Bank2_Buffer_Size]) {
    // Room for the largest lists that fit bank 2, so steady-state compilations allocate nothing here.
    infos_.Devices_List.reserve(1000);
    infos_.Rules_List.reserve(4096);
    infos_.Test_Data.reserve(4096);
}

void ConfigurationCompiler::Compile_Configuration(const ProjectFiles& files) {
    namespace O = General_Block_Offset;
    compiled_ = false;

    Init_General_Block(block_);
    infos_.clear();
    conf_text_.clear();
    s7_table_.fill(0);

    // Every compilation starts from the settings of a ParGen.xml holding only defaults, so the images never
    // depend on what was compiled before in the same run.
    par_gen_ = Default_LoRaWAN_ParGen();
    Read_ParGen(files.ParGen, block_, par_gen_, infos_);

    put_u32(block_.data() + O::Bank2_Base, Bank2_Base);
    put_u32(block_.data() + O::LoRaWAN_Area, LoRaWAN_Area_Address);

    s7_left_out_ = {};
    const uint32_t s7_rules = Read_S7_Protocol(files.S7_Protocol, s7_table_, &s7_left_out_);
    put_u32(block_.data() + O::S7_Rule_Count, s7_rules);

    Read_LoRaWAN_Gateway(files.LoRaWAN_Gateway, LoRaWAN_Area_Address, par_gen_, infos_, conf_text_);

    const size_t bank2_size = S7_Table_Size + LoRaWAN_Area_Size(infos_, conf_text_);
    if (bank2_size > Bank2_Buffer_Size)
        throw Error("The configuration does not fit the converter: bank 2 would take " + std::to_string(bank2_size) +
                    " bytes, but holds at most " + std::to_string(Bank2_Buffer_Size) + " bytes (" +
                    std::to_string(infos_.Num_Devices) + " LoRaWAN devices, " + std::to_string(infos_.Num_Rules) +
                    " rules). Nothing was written.");

    bank1_length_ = 0;
    bank2_length_ = 0;
    const std::span<uint8_t> bank1(bank1_.get(), Bank1_Buffer_Size);
    const std::span<uint8_t> bank2(bank2_.get(), Bank2_Buffer_Size);
    bank1_length_ = Store_General_Block(block_, 0, bank1);
    size_t position = Store_S7_Table(s7_table_, 0, bank2);
    bank2_length_ = Store_LoRaWAN_Area(infos_, conf_text_, position, bank2);
    compiled_ = true;
}

void ConfigurationCompiler::Write_Bank_Files(const std::filesystem::path& bin_dir, FileSystem& fs) const {
    if (!compiled_)
        throw Error("There are no compiled images to write to " + bin_dir.string());
    const auto bytes = [](std::span<const uint8_t> b) {
        return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
    };
    // The converter needs a pair from one compilation: both files are replaced together or not at all.
    const NamedBytes banks[] = {{"bank1.bin", bytes(Bank1())}, {"bank2.bin", bytes(Bank2())}};
    replace_files_together(bin_dir, banks, fs);
}

} // namespace tessera
