/*
 * Adapts the LoRaWAN gateway file and the S7 protocol file to the ProjectTable interface that
 * export and import use. Each adapter owns its loaded data through a unique_ptr that load creates,
 * so load must come before export_csv, import_csv, check or save, which all dereference it. A
 * LoRaWAN table keeps which of devices, uplink and downlink it stands for, and whether ParGen.xml
 * marks the project as a master. An S7 table keeps whether it is the write or the read section.
 * named maps the command-line table names to these adapters.
 */
#include "CsvTables.h"

#include "Cli.h"
#include "ProjectFiles.h"

#include "core/common/Error.h"
#include "core/lorawan/LoRaWAN_Check.h"
#include "core/lorawan/LoRaWAN_Csv.h"
#include "core/lorawan/LoRaWAN_Gateway_Xml.h"
#include "core/lorawan/LoRaWAN_ProjectFile.h"
#include "core/s7/S7Check.h"
#include "core/s7/S7Csv.h"
#include "core/s7/S7ProjectFile.h"

namespace tessera::cli {
namespace {

class LoRaWANTable : public ProjectTable {
public:
    explicit LoRaWANTable(LoRaWANCsvTable table) : table_(table) {}
    const char* file_name() const override { return LoRaWAN_Gateway_File_Name; }
    void load(const std::filesystem::path& dir) override {
        // The master mode is read before the gateway file because the load, the import and the
        // check all depend on it.
        mode_master_ = Is_a_Master(dir / "ParGen.xml");
        list_ = std::make_unique<LoRaWANDeviceList>();
        const LoRaWANLoadResult result = load_lorawan_gateway(dir / file_name(), mode_master_, *list_);
        // The loop throws on its first pass, so any warning aborts the load; a file the tables
        // cannot hold whole is never edited and written back.
        for (const LoRaWANFailure& warning : result.warnings())
            throw Error(std::string(file_name()) + ": " + warning.format(english_strings()));
    }
    std::string export_csv(char delimiter) const override { return export_lorawan_csv(*list_, table_, delimiter); }
    std::optional<TableMessage> import_csv(const CsvDocument& csv, ImportMode mode, uint32_t address_from,
                                           ImportPreview& preview) override {
        LoRaWANImport result = import_lorawan_csv(*list_, mode_master_, csv, table_, mode, address_from);
        preview = std::move(result.preview);
        // The loaded list is replaced only when the import was not refused as a whole; the preview
        // is filled either way, for the caller to report.
        if (!result.error)
            *list_ = std::move(result.result);
        return result.error;
    }
    std::optional<std::string> check() const override {
        if (const auto failure = Check_Data(*list_, mode_master_))
            return failure->format(english_strings());
        return std::nullopt;
    }
    void save(const std::filesystem::path& dir) const override { save_lorawan_gateway(dir / file_name(), *list_); }

private:
    LoRaWANCsvTable table_;
    bool mode_master_ = true;
    std::unique_ptr<LoRaWANDeviceList> list_;
};

class S7Table : public ProjectTable {
public:
    explicit S7Table(bool write) : write_(write) {}
    const char* file_name() const override { return S7_Protocol_File_Name; }
    void load(const std::filesystem::path& dir) override {
        tables_ = std::make_unique<S7Tables>();
        for (const S7LoadWarning& warning : load_s7_protocol(dir / file_name(), *tables_))
            throw Error(std::string(file_name()) + ": " + warning.format(english_strings()));
    }
    std::string export_csv(char delimiter) const override { return export_s7_csv(*tables_, write_, delimiter); }
    // The address start is ignored here because S7 rows get no device address.
    std::optional<TableMessage> import_csv(const CsvDocument& csv, ImportMode mode, uint32_t,
                                           ImportPreview& preview) override {
        S7Import result = import_s7_csv(*tables_, csv, write_, mode);
        preview = std::move(result.preview);
        if (!result.error)
            *tables_ = std::move(result.result);
        return result.error;
    }
    std::optional<std::string> check() const override {
        if (const auto failure = Controllo_dati(*tables_))
            return failure->format(english_strings());
        return std::nullopt;
    }
    void save(const std::filesystem::path& dir) const override { save_s7_protocol(*tables_, dir / file_name()); }

private:
    bool write_;
    std::unique_ptr<S7Tables> tables_;
};

} // namespace

std::unique_ptr<ProjectTable> ProjectTable::named(const std::string& name) {
    if (name == "devices")
        return std::make_unique<LoRaWANTable>(LoRaWANCsvTable::Devices);
    if (name == "uplink")
        return std::make_unique<LoRaWANTable>(LoRaWANCsvTable::Uplink);
    if (name == "downlink")
        return std::make_unique<LoRaWANTable>(LoRaWANCsvTable::Downlink);
    if (name == "s7-read")
        return std::make_unique<S7Table>(false);
    if (name == "s7-write")
        return std::make_unique<S7Table>(true);
    // Names are matched exactly and case-sensitively; any other name is a UsageError, which
    // run_cli turns into Exit_Usage.
    throw UsageError("unknown table '" + name + "' (devices, uplink, downlink, s7-read or s7-write)");
}

} // namespace tessera::cli
