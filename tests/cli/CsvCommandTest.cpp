/*
 * Checks CSV export and import of the devices, uplink, downlink, s7-read and s7-write tables
 * through the command-line front end. write_full_project fills a project directly through the core
 * save functions, so the round trip starts from tables that the CLI did not write. The other tests
 * import fixture files from the csv test data and read the gateway file back with
 * load_lorawan_gateway. Each test gets its own workspace, where new_project creates configurations
 * with the new command.
 */
#include "cli/Cli.h"
#include "tests/cli/CliTestSupport.h"

#include "core/common/AtomicFile.h"
#include "core/lorawan/LoRaWAN_Gateway_Xml.h"
#include "core/s7/S7Rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>

using namespace tessera;
using namespace tessera::cli;
namespace fs = std::filesystem;

using tessera::cli::test::Result;
using tessera::cli::test::run;

namespace {

const fs::path Data = fs::path(TESSERA_TEST_DATA_DIR) / "csv";
const char* const Project_Files[] = {"ParGen.xml", "LoRaWAN_Gateway.xml", "S7_Protocol.xml"};

// Writes value as exactly digits upper-case hex digits, filling from the right: hex(0x2B, 4) puts
// B, 2, 0 and 0 into positions 3 down to 0, giving "002B". Only the low 4 * digits bits of value
// are kept.
std::string hex(unsigned value, int digits) {
    static const char* const Digits = "0123456789ABCDEF";
    std::string s(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        s[static_cast<size_t>(i)] = Digits[value & 15];
    return s;
}

// Devices with both kinds of activation and rules, texts that need quoting, and both S7comm tables.
void write_full_project(const fs::path& dir) {
    // Twelve devices, so that every switch occurs: devices 4 and 9 are disabled, odd devices use
    // ABP with session keys, even devices use OTAA with empty keys, 0, 3, 6 and 9 are class C, and
    // every fourth device has no RX2 data rate.
    LoRaWANDeviceList list;
    for (int i = 0; i < 12; ++i) {
        TDeviceLoRa& d = list[i];
        d.FEnable = i % 5 != 4;
        // Each EUI ends in the device index, e.g. 0004A30B00000005 for device 5, so no two devices
        // share one.
        d.FDeviceEUI = "0004A30B" + hex(static_cast<unsigned>(i), 8);
        d.FJoinEUI = "0004a30b00000000";
        // Device 1's name holds a semicolon and quotes, and device 2's mnemonic has a comma and
        // spaces at both ends. These values only come back unchanged if the CSV quoting works for
        // every delimiter.
        d.FDeviceName = i == 1 ? "Tank; \"north\"" : "K\xC3\xBChlhaus " + std::to_string(i);
        d.FActMethod = i % 2 ? Act_Meth_ABP : Act_Meth_OTAA;
        d.FNetSessKey = i % 2 ? hex(0x5A1E9C03u + static_cast<unsigned>(i), 32) : "";
        d.FAppSessKey = i % 2 ? hex(0xC4D2u, 32) : "";
        d.FAppKey = hex(0x2B7E1516u, 32);
        d.FDevAdd = hex(0x26011F00u + static_cast<unsigned>(i), 8);
        d.FClassLoRa = i % 3 ? "A" : "C";
        d.FDiagTimeOut = std::to_string(i * 1000);
        d.FRX2Datarate = i % 4 ? "SF9BW125" : "";
        d.FMnemonic = i == 2 ? " spaces, both ends " : "";
        // Device i gets i % 4 rules in each direction, from none for device 0 to three for device
        // 3. Up rule 2 is disabled, and only up rule 1 carries a hexadecimal value test.
        for (int k = 0; k < i % 4; ++k) {
            TRuleLoRa up;
            up.FEnable = k != 2;
            up.FPort = std::to_string(10 + k);
            up.FStartTest = k == 1 ? "0" : "";
            up.FLenTest = k == 1 ? "2" : "";
            up.FHexTest = k == 1;
            up.FValueTest = k == 1 ? "a5B6" : "";
            up.FStartBit = "1";
            up.FNumBits = "4";
            // The position 100 * i + 4 * k differs for every uplink rule, e.g. 308 for device 3,
            // rule 2.
            up.FPosBit = std::to_string(100 * i + 4 * k);
            up.FMnemonic = "up " + std::to_string(k);
            d.UpLinkRules.push_back(up);
            TRuleLoRa down;
            down.FPort = std::to_string(20 + k);
            down.FStartBit = "0";
            down.FNumBits = "2";
            // Down rule 0 fires on change and by timer, rule 1 only on command and without a time,
            // and rule 2 only by timer.
            down.FOnChange = k == 0;
            down.FOnCMD = k == 1;
            down.FOnTimer = k != 1;
            down.FTime = k != 1 ? "60000" : "";
            down.FPosBit = std::to_string(1000 + 2 * k);
            d.DownLinkRules.push_back(down);
        }
    }
    save_lorawan_gateway(dir / "LoRaWAN_Gateway.xml", list);

    S7Tables s7;
    // Both S7comm tables get 15 rows. Row 7 is disabled, row 3 has type String with 32 in the next
    // column, and each row's last cell holds quotes and a semicolon.
    for (RuleGrid* t : {&s7.read, &s7.write}) {
        const bool write = t == &s7.write;
        for (int r = 1; r <= 15; ++r) {
            std::vector<std::string> cells{r == 7 ? "N" : "Y", "192.168.1." + std::to_string(r % 4 + 10), "102",
                                           "S71200", "0", "1", r == 3 ? "String" : "Word", r == 3 ? "32" : "", "DB",
                                           std::to_string(r), "Inputs (I)", std::to_string(2 * r), "0", "1000"};
            // The write table has two more columns after the fourteenth, which moves its later
            // cells right by two.
            if (write)
                cells.insert(cells.end(), {"Y", ""});
            cells.insert(cells.end(), {std::to_string(2 * r), "0", r % 2 ? "Y" : "N", "", "tag \"" + std::to_string(r) + "\";x"});
            for (size_t c = 0; c < cells.size(); ++c)
                t->set_text(r, static_cast<int>(c) + 1, cells[c]);
        }
    }
    save_s7_protocol(s7, dir / "S7_Protocol.xml");
}

class CsvCommands : public ::testing::Test {
protected:
    fs::path ws;

    void SetUp() override {
        std::random_device rd;
        ws = fs::temp_directory_path() / ("tessera-csv-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(ws);
    }
    void TearDown() override { fs::remove_all(ws); }

    fs::path new_project(const std::string& name) {
        EXPECT_EQ(run({"new", name, "--workspace", ws.string()}).status, Exit_OK);
        return ws / "PROJECTS" / name;
    }
};

} // namespace

TEST_F(CsvCommands, EveryTableOfAFullProjectGoesThroughCsvUnchanged) {
    const fs::path full = new_project("Full");
    write_full_project(full);
    const fs::path empty = new_project("Empty");
    // Both projects get every file as the windows' OK writes it, the empty one with empty tables.
    ASSERT_EQ(run({"resave", full.string()}).status, Exit_OK);
    ASSERT_EQ(run({"resave", empty.string()}).status, Exit_OK);
    // Each table uses a different delimiter, so the importer must read back ";", "," and tab.
    const std::pair<const char*, const char*> tables[] = {
        {"devices", ";"}, {"uplink", ","}, {"downlink", "tab"}, {"s7-read", ";"}, {"s7-write", ","}};
    for (const auto& [table, delimiter] : tables) {
        SCOPED_TRACE(table);
        const fs::path file = ws / (std::string(table) + ".csv");
        const Result exported = run({"export", table, full.string(), "--out", file.string(), "--delimiter", delimiter});
        ASSERT_EQ(exported.status, Exit_OK) << exported.err;
        const Result imported = run({"import", table, empty.string(), file.string()});
        ASSERT_EQ(imported.status, Exit_OK) << imported.err;
        EXPECT_EQ(imported.err, "");
    }
    // After the five imports, the empty project's three files must match the full project's byte
    // for byte.
    for (const char* name : Project_Files) {
        SCOPED_TRACE(name);
        EXPECT_EQ(read_file_bytes(empty / name), read_file_bytes(full / name));
    }
    // Without --out the table goes to the standard output, without the file's byte-order mark.
    EXPECT_EQ("\xEF\xBB\xBF" + run({"export", "uplink", full.string(), "--delimiter", ","}).out,
              read_file_bytes(ws / "uplink.csv"));
}

TEST_F(CsvCommands, RefusedRowsAreListedAndNothingIsWrittenUnlessAsked) {
    const fs::path project = new_project("P");
    const std::string file = (Data / "faulty_devices.csv").string();
    const fs::path gateway = project / "LoRaWAN_Gateway.xml";
    const Result refused = run({"import", "devices", project.string(), file});
    EXPECT_EQ(refused.status, Exit_Failure);
    EXPECT_NE(refused.err.find(file + ":3: Error Device 2!! Device EUI must have 8 bytes (16 characters)\n"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find(file + ":5: Device EUI 0004a30b001c0601 is also on line 2 of the file\n"),
              std::string::npos);
    EXPECT_NE(refused.err.find(file + ":7: Column enable: \"maybe\" is neither Y nor N\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(gateway));

    const Result accepted = run({"import", "devices", project.string(), file, "--accept-valid"});
    EXPECT_EQ(accepted.status, Exit_OK);
    // The --accept-valid error text is the refused run's text without its last line. rfind,
    // starting at size - 2, skips the final newline and finds the newline that ends the line
    // before it, and + 1 keeps that newline.
    EXPECT_EQ(accepted.err, refused.err.substr(0, refused.err.rfind('\n', refused.err.size() - 2) + 1));
    EXPECT_EQ(accepted.out, "2 rows imported into " + gateway.string() + "\n");
    LoRaWANDeviceList list;
    load_lorawan_gateway(gateway, true, list);
    // Accepted rows fill the list from slot 0 in file order. The EUI that the file writes in lower
    // case is stored in upper case.
    EXPECT_EQ(list[0].FDeviceEUI, "0004A30B001C0601");
    EXPECT_EQ(list[1].FDeviceEUI, "0004A30B001C0607");
    EXPECT_EQ(list[2].FDeviceEUI, "");

    // Again: every row is now a duplicate of the table, or refused as before.
    EXPECT_EQ(run({"import", "devices", project.string(), file}).status, Exit_Failure);
    // Replacing the table takes the file's valid rows alone.
    const Result replaced = run({"import", "devices", project.string(), file, "--replace", "--accept-valid"});
    // Replace empties the table, so the two valid rows no longer clash with the rows imported
    // above.
    EXPECT_EQ(replaced.out, "2 rows imported into " + gateway.string() + "\n");
}

TEST_F(CsvCommands, FilesRefusedAsAWholeAndBadUsage) {
    const fs::path project = new_project("P");
    const fs::path bad = ws / "bad.csv";
    // Whole-file faults are reported as "path: message", without the ":line:" that row faults
    // carry.
    write_file_atomically(bad, "dev_eui;port\n\"0004A30B001C0601;1\n");
    const Result unclosed = run({"import", "uplink", project.string(), bad.string()});
    EXPECT_EQ(unclosed.status, Exit_Failure);
    EXPECT_EQ(unclosed.err, bad.string() + ": Line 2: a quoted field is not closed\n");

    // An uplink file has none of the S7 columns, so s7-read refuses the whole file and creates no
    // S7_Protocol.xml.
    const Result missing = run({"import", "s7-read", project.string(), (Data / "uplink_rules.csv").string()});
    EXPECT_EQ(missing.status, Exit_Failure);
    EXPECT_EQ(missing.err, (Data / "uplink_rules.csv").string() + ": The file has no column \"PLC Address\"\n");
    EXPECT_FALSE(fs::exists(project / "S7_Protocol.xml"));

    // An unknown table, a "|" delimiter and an import without a file are each usage faults.
    EXPECT_EQ(run({"export", "tags", project.string()}).status, Exit_Usage);
    EXPECT_EQ(run({"export", "devices", project.string(), "--delimiter", "|"}).status, Exit_Usage);
    EXPECT_EQ(run({"import", "devices", project.string()}).status, Exit_Usage);
}

TEST_F(CsvCommands, NetworkServerExportGetsItsAddressesAndSaysSo) {
    const fs::path project = new_project("P");
    const fs::path gateway = project / "LoRaWAN_Gateway.xml";
    const std::string file = (Data / "network_server_otaa.csv").string();
    const Result imported =
        run({"import", "devices", project.string(), file, "--accept-valid", "--address-from", "0x1f"});
    ASSERT_EQ(imported.status, Exit_OK) << imported.err;
    EXPECT_EQ(imported.err, file + ":6: Error Device 5!! No value in column dev_addr\n");
    const std::string gets = " gets the device address ";
    EXPECT_EQ(imported.out, file + ":2: Device 1 (Device EUI 70b3d57ed0001a01)" + gets + "0000001F (assigned)\n" +
                                file + ":3: Device 2 (Device EUI 70b3d57ed0001a02)" + gets + "00000020 (assigned)\n" +
                                file + ":5: Device 4 (Device EUI 70b3d57ed0001a04)" + gets + "00000021 (assigned)\n" +
                                "4 rows imported into " + gateway.string() + "\n");
    LoRaWANDeviceList list;
    load_lorawan_gateway(gateway, true, list);
    EXPECT_EQ(list[0].FDevAdd, "0000001F");
    EXPECT_EQ(list[1].FClassLoRa, "C") << "supports_class_c";
    EXPECT_EQ(list[2].FDevAdd, "00000002");

    // A replace whose every row is refused keeps the table, also when the valid rows were asked for.
    const fs::path refused = ws / "refused.csv";
    write_file_atomically(refused, "dev_eui;activation\n0004A30B001C0001;XYZ\n");
    const std::string before = read_file_bytes(gateway);
    const Result replaced =
        run({"import", "devices", project.string(), refused.string(), "--replace", "--accept-valid"});
    EXPECT_EQ(replaced.status, Exit_Failure);
    EXPECT_EQ(replaced.err, refused.string() + ":2: Column activation: \"XYZ\" is not one of the column's entries\n" +
                                refused.string() + ": No row to import: the table is left as it is\n");
    // The refused replace leaves the gateway file byte-identical.
    EXPECT_EQ(read_file_bytes(gateway), before);

    // What the reader noticed goes to the error stream, line by line, and refuses nothing.
    const std::string long_rows = (Data / "overlong_row.csv").string();
    // A row with one field more than its header is still imported with Exit_OK, and only a note
    // goes to the error stream.
    const Result noted = run({"import", "devices", new_project("Q").string(), long_rows});
    EXPECT_EQ(noted.status, Exit_OK);
    EXPECT_EQ(noted.err,
              long_rows + ":2: The row has 7 fields, the header 6: the fields after the last column are not read\n");
}

TEST_F(CsvCommands, AddressFromTakesADeviceAddressForDevicesOnly) {
    const fs::path project = new_project("P");
    const std::string file = (Data / "network_server_otaa.csv").string();
    for (const char* bad : {"123456789", "xyz", "0x"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(run({"import", "devices", project.string(), file, "--address-from", bad}).status, Exit_Usage);
    }
    // Even a well-formed start address is a usage fault for any table other than devices.
    EXPECT_EQ(run({"import", "uplink", project.string(), file, "--address-from", "1"}).status, Exit_Usage);
}
