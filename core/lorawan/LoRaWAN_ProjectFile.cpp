#include "core/lorawan/LoRaWAN_ProjectFile.h"

#include "core/lorawan/LoRaWAN_Check.h"
#include "core/lorawan/LoRaWAN_Gateway_Xml.h"
#include "core/lorawan/LoRaWAN_Warnings.h"

namespace tessera {
namespace {

// What the file holds beyond what the window keeps fails the file. In end-node mode the devices after the first
// are a note the window shows before its OK drops them: a warning where nothing is written (`dropping_warned`),
// a failure for a rewrite, which cannot ask.
std::optional<std::string> load_and_check(const std::filesystem::path& project_dir, LoRaWANDeviceList& list,
                                          const StringTable& strings, bool dropping_warned) {
    const bool mode_master = Is_a_Master(project_dir / "ParGen.xml");
    const LoRaWANLoadResult result = load_lorawan_gateway(project_dir / LoRaWAN_Gateway_File_Name, mode_master, list);
    for (const LoRaWANFailure& warning : result.warnings())
        if (!dropping_warned || warning.message != Msg_LoRaWAN_End_Node_Devices_Ignored)
            return warning.format(strings);
    if (const std::optional<LoRaWANFailure> failure = Check_Data(list, mode_master))
        return failure->format(strings);
    return std::nullopt;
}

} // namespace

std::optional<std::string> validate_lorawan_gateway_file(const std::filesystem::path& project_dir,
                                                         const StringTable& strings) {
    LoRaWANDeviceList list;
    return load_and_check(project_dir, list, strings, true);
}

std::vector<std::string> lorawan_gateway_file_warnings(const std::filesystem::path& project_dir,
                                                       const StringTable& strings) {
    const bool mode_master = Is_a_Master(project_dir / "ParGen.xml");
    LoRaWANDeviceList list;
    const LoRaWANLoadResult result = load_lorawan_gateway(project_dir / LoRaWAN_Gateway_File_Name, mode_master, list);
    std::vector<std::string> texts;
    for (const LoRaWANFailure& note : result.warnings())
        if (note.message == Msg_LoRaWAN_End_Node_Devices_Ignored)
            texts.push_back(note.format(strings));
    for (const RowWarning& w : LoRaWAN_Warnings(list, mode_master))
        texts.push_back(w.format(strings));
    return texts;
}

std::optional<std::string> resave_lorawan_gateway_file(const std::filesystem::path& project_dir,
                                                       const StringTable& strings) {
    LoRaWANDeviceList list;
    std::optional<std::string> outcome = load_and_check(project_dir, list, strings, false);
    if (!outcome)
        save_lorawan_gateway(project_dir / LoRaWAN_Gateway_File_Name, list);
    return outcome;
}

} // namespace tessera
