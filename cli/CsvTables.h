#pragma once

#include "core/editing/CsvImport.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tessera::cli {

// One table of a project as `export` and `import` name it: devices, uplink, downlink, s7-read, s7-write.
class ProjectTable {
public:
    // Throws UsageError for an unknown name.
    static std::unique_ptr<ProjectTable> named(const std::string& name);
    virtual ~ProjectTable() = default;

    // The project file holding the table.
    virtual const char* file_name() const = 0;
    // Loads the project's file (a missing file gives empty tables). Throws tessera::Error for a file that cannot
    // be read, or one holding more than the tables do, since writing it back would lose the rest.
    virtual void load(const std::filesystem::path& project_dir) = 0;
    virtual std::string export_csv(char delimiter) const = 0;
    // Prepares the import into the loaded tables; the message is set when the file as a whole is refused.
    // Devices without an address get one from `address_from` on.
    virtual std::optional<TableMessage> import_csv(const CsvDocument& csv, ImportMode mode, uint32_t address_from,
                                                   ImportPreview& preview) = 0;
    // The check of the window's OK over the imported tables: its message, or nothing when they pass.
    virtual std::optional<std::string> check() const = 0;
    // Writes the imported tables to the project file as OK does.
    virtual void save(const std::filesystem::path& project_dir) const = 0;
};

} // namespace tessera::cli
