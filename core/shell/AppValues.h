#pragma once

#include "core/lang/LanguageFolders.h"
#include "core/shell/Workspace.h"

#include <filesystem>
#include <string>

namespace tessera {

// The application-wide values every window reads; one instance lives for the whole run.
struct AppValues {
    std::filesystem::path Dir_Workspace;
    std::filesystem::path Dir_Master;
    std::filesystem::path Dir_Projects;
    std::filesystem::path Dir_Language;
    // The installed program's own LANGUAGE folder, read beneath Dir_Language; empty for a portable copy.
    std::filesystem::path Dir_Language_Shipped;

    std::string Name_Project;
    std::filesystem::path Dir_Project; // empty: no configuration is active

    std::filesystem::path File_ParGen;
    std::filesystem::path File_LoRaWAN_Gateway;
    std::filesystem::path File_S7_Protocol;

    std::string Update_IP_Address = "192.168.2.205";
    int Update_Option = 0;
    bool Update_Read_Back = true;

    std::string Language = "English";
    bool Enable_Internet = false;
    bool Enable_Update = false;
    bool Enable_Jump_Field_Tables = false;
    bool Double_Click_Auto_Size = false;

    static constexpr const char* SW_Code = "KQ-2231";
    static constexpr const char* SW_Description = "S7comm Client / LoRaWAN Gateway - Converter";
    static constexpr const char* Main_Title = "Norvane - Configurator KQ-2231 S7comm Client / LoRaWAN Gateway ";
    static constexpr const char* SW_Version = "1.000";

    LanguageFolders language_folders() const { return {Dir_Language, Dir_Language_Shipped}; }
    bool project_active() const { return !Dir_Project.empty(); }
    // The update-check timer runs only with both consents given.
    bool update_timer_enabled() const { return Enable_Internet && Enable_Update; }
    // Derives the three project file paths from Dir_Project; all three are empty while no configuration is active.
    void Set_Files();
};

class StringTable;

// The start-up steps that need no window, in their order: folders under the workspace (created when missing),
// settings file, language, the remembered configuration (active only when its folder exists), Set_Files.
// Never throws for a missing or broken settings file or language file.
void start_up(AppValues& app, StringTable& table, const WorkspaceChoice& workspace);

} // namespace tessera
