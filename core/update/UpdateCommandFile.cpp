/*
 * Builds the command file for the external Ethernet updater and checks the files it would send.
 * update_command_xml writes a fixed header with the joined device address, then one Operation per
 * transfer that cmd.option selects, in the order transfers_of gives. update_files and
 * first_update_file_problem walk that same order, so the files checked are exactly the ones the
 * operations name. Compile_XML_Parameter_New_Boot stores the text in the workspace folder, where
 * updater_path also points.
 */
#include "core/update/UpdateCommandFile.h"

#include "core/common/AtomicFile.h"
#include "core/common/Xml.h"

#include <pugixml.hpp>

#include <fstream>
#include <vector>

namespace tessera {
namespace {

enum class Transfer { Firmware, Bank1, Bank2 };

// The element is always appended; an empty value just leaves it without text, so it serializes as
// an empty element such as Ope_IP_Address.
void add_text(pugi::xml_node parent, const char* name, const std::string& value) {
    pugi::xml_node n = parent.append_child(name);
    if (!value.empty())
        n.text().set(value.c_str());
}

// Firmware comes from dir_master, the two bank images from the bin folder of dir_project; the
// final return, an empty path, is reached only for a value outside the three enumerators.
std::filesystem::path file_of(Transfer kind, const UpdateCommand& cmd) {
    switch (kind) {
    case Transfer::Firmware:
        return cmd.dir_master / "Img2231.sim";
    case Transfer::Bank1:
        return cmd.dir_project / "bin" / "bank1.bin";
    case Transfer::Bank2:
        return cmd.dir_project / "bin" / "bank2.bin";
    }
    return {};
}

// The transfers of a choice, in their order.
std::vector<Transfer> transfers_of(int option) {
    // Any option other than 1 or 2, including 0 and out-of-range values, selects all three
    // transfers.
    switch (option) {
    case 1:
        return {Transfer::Firmware};
    case 2:
        return {Transfer::Bank1, Transfer::Bank2};
    default:
        return {Transfer::Firmware, Transfer::Bank1, Transfer::Bank2};
    }
}

void add_operation(pugi::xml_node operations, Transfer kind, bool go_to_app_after, const UpdateCommand& cmd) {
    // Only the firmware transfer gets bank type 1 and a CSS write; both bank images get bank type
    // 2 and none.
    const bool fw = kind == Transfer::Firmware;
    const std::filesystem::path file = file_of(kind, cmd);
    const char* start = "";
    switch (kind) {
    case Transfer::Firmware:
        start = "0x8000";
        break;
    case Transfer::Bank1:
        start = "0x07000";
        break;
    case Transfer::Bank2:
        start = "0x80000";
        break;
    }
    pugi::xml_node op = operations.append_child("Operation");
    add_text(op, "Ope_Protection_Enabled", "");
    add_text(op, "Ope_GoToBoot_Before", "0");
    add_text(op, "Ope_GoToApp_Before", "0");
    add_text(op, "Ope_IP_Address", "");
    add_text(op, "Ope_Port", "2008");
    add_text(op, "Ope_Port_Sec", "2007");
    add_text(op, "Ope_Erase_Memory", "0");
    add_text(op, "Ope_FileName", file.string());
    add_text(op, "Ope_Start_Address", start);
    add_text(op, "Ope_Memory_Type", "0");
    add_text(op, "Ope_Bank_Type", fw ? "1" : "2");
    add_text(op, "Ope_Read_Back", cmd.read_back ? "1" : "0");
    add_text(op, "Ope_Write_CSS", fw ? "1" : "0");
    add_text(op, "Ope_Address_CSS", "0x07A00");
    add_text(op, "Ope_Command_CSS", "0x02");
    add_text(op, "Ope_Write_Internal_Data", "0");
    add_text(op, "Ope_WID_Address", "0x07810");
    add_text(op, "Ope_WID_Command", "0x02");
    add_text(op, "Ope_WID_Data", "0x00, 0x00, 0x00, 0x01");
    add_text(op, "Ope_GoToApp_After", go_to_app_after ? "1" : "0");
}

} // namespace

std::string join_ip_fields(const std::array<std::string, 4>& fields) {
    // Fields are joined as typed, with no checks, so an empty field gives text such as "192..1.5".
    return fields[0] + "." + fields[1] + "." + fields[2] + "." + fields[3];
}

std::string update_command_xml(const UpdateCommand& cmd) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Ethernet_Update");
    add_text(root, "Version", "1000");
    add_text(root, "Title", "Norvane - KQ-2231 Ethernet Update");
    add_text(root, "IP_Address_Dev", join_ip_fields(cmd.ip_fields));
    add_text(root, "Application_Port", "10000");
    add_text(root, "Boot_Port", "2008");
    add_text(root, "Boot_Port_Sec", "2007");
    add_text(root, "Address_Protection", "0x07800");
    add_text(root.append_child("Protections"), "Protection", "0x2D7");
    pugi::xml_node ops = root.append_child("Operations");
    // Only the last transfer of a choice asks the boot loader to start the application afterwards.
    const std::vector<Transfer> transfers = transfers_of(cmd.option);
    // For option 2, Bank1 (i = 0) gets GoToApp_After 0 and Bank2 (i + 1 == 2) gets 1.
    for (size_t i = 0; i < transfers.size(); ++i)
        add_operation(ops, transfers[i], i + 1 == transfers.size(), cmd);
    return to_compact_xml(doc);
}

std::vector<std::filesystem::path> update_files(const UpdateCommand& command) {
    std::vector<std::filesystem::path> files;
    for (const Transfer t : transfers_of(command.option))
        files.push_back(file_of(t, command));
    return files;
}

std::optional<UpdateFileProblem> first_update_file_problem(const UpdateCommand& command) {
    // Returns at the first problem in transfer order, so later files are not checked.
    for (const std::filesystem::path& file : update_files(command)) {
        std::error_code ec;
        const std::filesystem::file_status status = std::filesystem::status(file, ec);
        // With an error code, status does not throw; a failed lookup gives an unknown or not-found
        // status that exists() rejects, so an unreachable path counts as missing.
        if (!std::filesystem::exists(status))
            return UpdateFileProblem{file, true};
        // A folder opens as a stream too; only a regular file the updater can read will do.
        std::ifstream in(file, std::ios::binary);
        char byte;
        // One byte is read to prove the file can be read; an empty file fails the read but reaches
        // eof, so it passes.
        if (!std::filesystem::is_regular_file(status) || !in || (!in.read(&byte, 1) && !in.eof()))
            return UpdateFileProblem{file, false};
    }
    return std::nullopt;
}

std::filesystem::path Compile_XML_Parameter_New_Boot(const UpdateCommand& command,
                                                     const std::filesystem::path& dir_workspace) {
    const std::filesystem::path file = dir_workspace / "Ethernet_Update.xml";
    write_file_atomically(file, update_command_xml(command));
    return file;
}

std::filesystem::path updater_path(const std::filesystem::path& dir_workspace) {
#ifdef _WIN32
    return dir_workspace / "Ethernet_Update.exe";
#else
    return dir_workspace / "Ethernet_Update";
#endif
}

} // namespace tessera
