/*
 * Tests the folder-level check and rewrite of LoRaWAN_Gateway.xml. validate_lorawan_gateway_file
 * and resave_lorawan_gateway_file take the folder, which may also hold ParGen.xml with the mode.
 * They return a message text when they refuse the file and nullopt when it passes. A passing file
 * is rewritten in the saved form, while a refused one stays byte for byte. A file that cannot be
 * loaded throws Error from both and is left untouched.
 */
#include "core/lorawan/LoRaWAN_ProjectFile.h"

#include "core/common/AtomicFile.h"
#include "core/common/Error.h"
#include "core/lang/StringTable.h"
#include "core/lorawan/DeviceLoRa.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

using namespace tessera;
namespace fs = std::filesystem;

namespace {

// One OTAA device whose fields pass every check, with one rule per list; `extra` goes after its rules.
std::string device(const std::string& join_eui, const std::string& up_port, const std::string& extra_rules = "") {
    // Omits Class and RX2_Datarate and writes the rule's Enable as "y". extra_rules goes after the
    // first uplink rule, before the list closes.
    return R"(<LoRaWAN_Device Enable="Y" DeviceEUI="0011223344556677" JoinEUI=")" + join_eui +
           R"(" DeviceName="" ActivationMethod="Over-the-Air Activation [OTAA]" NetworkSessionKey="" )"
           R"(ApplicationSessionKey="" ApplicationKey="000102030405060708090a0b0c0d0e0f" DeviceAddress="26011BDA" )"
           R"(DiagTimeOut="0" Mnemonic=""><LoRaWAN_Rules><LoRaWAN_UpLink_Rules><Rule Enable="y" Port=")" +
           up_port + R"(" StartBit="0" NumberBits="1" PositionBit="0" Mnemonic=""/>)" + extra_rules +
           R"(</LoRaWAN_UpLink_Rules><LoRaWAN_DownLink_Rules/></LoRaWAN_Rules></LoRaWAN_Device>)";
}

// Adds a declaration and line breaks, so a rewrite can be told from the original file.
std::string gateway_file(const std::string& devices) {
    return "<?xml version=\"1.0\"?>\n<LoRaWAN_Gateway>\n<LoRaWAN_Devices_List>" + devices +
           "</LoRaWAN_Devices_List></LoRaWAN_Gateway>";
}

} // namespace

TEST(LoRaWANProjectFile, ValidateAndResaveAsTheWindowsOK) {
    // The expected messages are the default texts built here.
    StringTable strings;
    strings.Build_Default_Strings();
    std::string too_many_rules;
    // Max_Rules rules after the device's own give Max_Rules + 1 rules, one beyond the table.
    for (int i = 0; i < TDeviceLoRa::Max_Rules; ++i)
        too_many_rules += R"(<Rule Enable="Y" Port="1" StartBit="0" NumberBits="1" PositionBit="0" Mnemonic=""/>)";
    struct Case {
        const char* name;
        const char* mode; // LoRaWAN_Mode in ParGen.xml; nullptr: no ParGen.xml
        std::string file;
        const char* outcome; // nullptr: passes and the file is rewritten
    };
    // With no ParGen.xml the mode is gateway. An empty Join EUI is refused only in gateway mode,
    // but Port 65536 is refused in both. Device and rule numbers in the messages are 1-based.
    const Case cases[] = {
        {"valid, gateway mode", nullptr, gateway_file(device("8899AABBCCDDEEFF", "1")), nullptr},
        {"Join EUI missing, gateway mode", "Gateway", gateway_file(device("", "1")),
         "Error Device 1!! Join EUI must have 8 bytes (16 characters)"},
        {"Join EUI missing, end-node mode", "End Node", gateway_file(device("", "1")), nullptr},
        {"rule fault, end-node mode", "End Node", gateway_file(device("", "65536")),
         "Error Device 1, UpLink Rule 1!! Port must be between 0 and 65535"},
        {"rules beyond the table", nullptr, gateway_file(device("8899AABBCCDDEEFF", "1", too_many_rules)),
         "1 LoRaWAN rules after the first 1024 of their list were not loaded and will not be saved"},
    };
    const fs::path dir = fs::temp_directory_path() / ("tessera_lorawan_project_" + std::to_string(::getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The one folder is cleared for each case, so a ParGen.xml from an earlier case cannot
        // reach a case without one.
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (c.mode != nullptr)
            write_file_atomically(dir / "ParGen.xml",
                                  std::string("<Par_Gen><LoRaWAN_Mode>") + c.mode + "</LoRaWAN_Mode></Par_Gen>");
        const fs::path file = dir / LoRaWAN_Gateway_File_Name;
        write_file_atomically(file, c.file);

        const std::optional<std::string> validated = validate_lorawan_gateway_file(dir, strings);
        const std::optional<std::string> resaved = resave_lorawan_gateway_file(dir, strings);
        if (c.outcome == nullptr) {
            EXPECT_EQ(validated, std::nullopt);
            EXPECT_EQ(resaved, std::nullopt);
            // rfind with position 0 tests for a prefix: the rewritten file starts directly with
            // the root element.
            EXPECT_EQ(read_file_bytes(file).rfind("<LoRaWAN_Gateway><LoRaWAN_Devices_List><LoRaWAN_Device ", 0), 0u)
                << "rewritten without declaration or line breaks";
        } else {
            EXPECT_EQ(validated, c.outcome);
            EXPECT_EQ(resaved, c.outcome);
            EXPECT_EQ(read_file_bytes(file), c.file) << "a refused file stays as it was";
        }
    }

    // A file that cannot be read is an error; resave then writes nothing either.
    write_file_atomically(dir / LoRaWAN_Gateway_File_Name, "<LoRaWAN_Gateway/>");
    EXPECT_THROW(validate_lorawan_gateway_file(dir, strings), Error);
    EXPECT_THROW(resave_lorawan_gateway_file(dir, strings), Error);
    EXPECT_EQ(read_file_bytes(dir / LoRaWAN_Gateway_File_Name), "<LoRaWAN_Gateway/>");
    // No fixture here, so the folder is removed at the end of the test.
    fs::remove_all(dir);
}
