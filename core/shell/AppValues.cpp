#include "core/shell/AppValues.h"

#include "core/lang/StringTable.h"
#include "core/shell/Configurations.h"
#include "core/shell/SettingsFile.h"

#include <system_error>

namespace tessera {

void AppValues::Set_Files() {
    // Without an active configuration the paths stay empty rather than pointing at a file outside PROJECTS.
    if (Dir_Project.empty()) {
        File_ParGen.clear();
        File_LoRaWAN_Gateway.clear();
        File_S7_Protocol.clear();
        return;
    }
    File_ParGen = Dir_Project / "ParGen.xml";
    File_LoRaWAN_Gateway = Dir_Project / "LoRaWAN_Gateway.xml";
    File_S7_Protocol = Dir_Project / "S7_Protocol.xml";
}

void start_up(AppValues& app, StringTable& table, const WorkspaceChoice& ws) {
    std::filesystem::path workspace = ws.dir.lexically_normal();
    if (!workspace.has_filename() && workspace.has_relative_path())
        workspace = workspace.parent_path();
    app.Dir_Workspace = workspace;
    app.Dir_Language_Shipped = ws.shipped_language;
    app.Dir_Master = workspace / "MASTER";
    app.Dir_Projects = workspace / "PROJECTS";
    app.Dir_Language = workspace / "LANGUAGE";
    for (const auto* dir : {&app.Dir_Master, &app.Dir_Projects, &app.Dir_Language}) {
        // A folder that cannot be created is not reported: the operations on it fail later in their own way.
        std::error_code ignored;
        std::filesystem::create_directory(*dir, ignored);
    }

    app.Name_Project.clear();
    app.Update_Read_Back = true;
    read_settings(app, settings_file_path(app));

    Load_Language(table, app.language_folders(), app.Language);

    // The name stays remembered even when its folder is gone, so it is written back at exit.
    app.Dir_Project.clear();
    const std::filesystem::path folder = configuration_folder(app, app.Name_Project);
    std::error_code ec;
    if (!folder.empty() && std::filesystem::is_directory(folder, ec))
        app.Dir_Project = folder;
    app.Set_Files();
}

} // namespace tessera
