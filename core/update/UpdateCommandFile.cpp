#include "core/update/UpdateCommandFile.h"

#include "core/common/AtomicFile.h"
#include "core/common/Xml.h"

#include <pugixml.hpp>

namespace tessera {
namespace {

enum class Transfer { Firmware, Bank1, Bank2 };

void add_text(pugi::xml_node parent, const char* name, const std::string& value) {
    pugi::xml_node n = parent.append_child(name);
    if (!value.empty())
        n.text().set(value.c_str());
}

void add_operation(pugi::xml_node operations, Transfer kind, bool go_to_app_after, const UpdateCommand& cmd) {
    const bool fw = kind == Transfer::Firmware;
    std::filesystem::path file;
    const char* start = "";
    switch (kind) {
    case Transfer::Firmware:
        file = cmd.dir_master / "Img2231.sim";
        start = "0x8000";
        break;
    case Transfer::Bank1:
        file = cmd.dir_project / "bin" / "bank1.bin";
        start = "0x07000";
        break;
    case Transfer::Bank2:
        file = cmd.dir_project / "bin" / "bank2.bin";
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
    switch (cmd.option) {
    case 1:
        add_operation(ops, Transfer::Firmware, true, cmd);
        break;
    case 2:
        add_operation(ops, Transfer::Bank1, false, cmd);
        add_operation(ops, Transfer::Bank2, true, cmd);
        break;
    default:
        add_operation(ops, Transfer::Firmware, false, cmd);
        add_operation(ops, Transfer::Bank1, false, cmd);
        add_operation(ops, Transfer::Bank2, true, cmd);
        break;
    }
    return to_compact_xml(doc);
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
