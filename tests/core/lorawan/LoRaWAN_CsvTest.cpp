/*
 * Tests the CSV import and export of the LoRaWAN device table. import_lorawan_csv takes the
 * current list, the flag Check_Data also gets, a parsed CSV document, the target table (devices,
 * uplink or downlink rules) and a mode. It returns a new list plus a preview of the rows added and
 * the rows refused, each refusal with its file line and a message; a whole-file problem comes back
 * as an error instead. export_lorawan_csv writes one table of a list with a given delimiter, and
 * importing its output must rebuild the list.
 */
#include "core/lorawan/LoRaWAN_Csv.h"

#include "core/common/AtomicFile.h"
#include "core/lang/StringTable.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tessera;

namespace {

// Sample files live in the csv folder under the directory the build passes as
// TESSERA_TEST_DATA_DIR.
const std::filesystem::path Data = std::filesystem::path(TESSERA_TEST_DATA_DIR) / "csv";
const std::string Key = "2B7E151628AED2A6ABF7158809CF4F3C";

// A parse error fails the expectation, but the document is still returned, so the test goes on and
// shows what was read.
CsvDocument csv_file(const char* name) {
    const CsvParse p = parse_csv(read_file_bytes(Data / name));
    EXPECT_FALSE(p.error) << name;
    return p.document;
}

CsvDocument csv_text(const std::string& text) {
    const CsvParse p = parse_csv(text);
    EXPECT_FALSE(p.error);
    return p.document;
}

// Built once on first use and shared, so every refusal is formatted with the default English
// strings.
const StringTable& english() {
    static const StringTable table = [] {
        StringTable t;
        t.Build_Default_Strings();
        return t;
    }();
    return table;
}

// Each refused row as "line: message", in English.
std::vector<std::string> refused(const ImportPreview& preview) {
    std::vector<std::string> out;
    for (const ImportRefusal& r : preview.refused)
        out.push_back(std::to_string(r.line) + ": " + r.format(english()));
    return out;
}

// A device that passes the check as OTAA; callers set its EUI and change only the fields a test is
// about.
TDeviceLoRa otaa(const std::string& eui) {
    TDeviceLoRa d;
    d.FDeviceEUI = eui;
    d.FJoinEUI = "0004A30B00000000";
    d.FActMethod = Act_Meth_OTAA;
    d.FAppKey = Key;
    d.FDevAdd = "26011F00";
    d.FDiagTimeOut = "0";
    return d;
}

// A minimal rule that passes, used for both uplink and downlink lists.
TRuleLoRa rule(const char* port) {
    TRuleLoRa r;
    r.FPort = port;
    r.FStartBit = "0";
    r.FNumBits = "1";
    r.FPosBit = "0";
    return r;
}

} // namespace

TEST(LoRaWANCsv, NetworkServerExportImportsAsItIs) {
    LoRaWANDeviceList list;
    list[0] = otaa("0004A30B001C0001");
    // Append adds the file's devices after the rows in use, and the file's own column names such
    // as app_eui and f_nwk_s_int_key fill the table's fields.
    const LoRaWANImport im = import_lorawan_csv(list, true, csv_file("network_server_devices.csv"),
                                                LoRaWANCsvTable::Devices, ImportMode::Append);
    ASSERT_FALSE(im.error);
    EXPECT_EQ(refused(im.preview), std::vector<std::string>{});
    EXPECT_EQ(im.preview.added, 2);
    // The device already in row 1 is left exactly as it was.
    EXPECT_EQ(im.result[0], list[0]);
    const TDeviceLoRa& boiler = im.result[1];
    EXPECT_EQ(boiler.FDeviceEUI, "70b3d57ed0001a01") << "kept as written";
    EXPECT_EQ(boiler.FJoinEUI, "70b3d57ed0000000") << "app_eui is the join EUI";
    EXPECT_EQ(boiler.FDeviceName, "Boiler room");
    EXPECT_EQ(boiler.FActMethod, Act_Meth_OTAA) << "inferred from the application key";
    EXPECT_EQ(boiler.FDiagTimeOut, "0");
    EXPECT_TRUE(boiler.FEnable);
    const TDeviceLoRa& pump = im.result[2];
    EXPECT_EQ(pump.FActMethod, Act_Meth_ABP) << "inferred from the session keys";
    EXPECT_EQ(pump.FNetSessKey, "5a1e9c03d27b48f6a1c3e5b70d9f2468") << "f_nwk_s_int_key is the network session key";
    EXPECT_EQ(pump.FAppSessKey, "c4d2e6f8a0b1c3d5e7f90a1b2c3d4e5f");
    EXPECT_EQ(im.result[3].FDeviceEUI, "");
    // The import works on its own copy: only im.result holds the new rows.
    EXPECT_EQ(list[1].FDeviceEUI, "") << "the table itself is untouched";
}

TEST(LoRaWANCsv, SpreadsheetFilesKeepTheirTexts) {
    // Starting from an empty list; quoted fields keep their delimiters, doubled quotes and line
    // breaks.
    const LoRaWANImport sheet = import_lorawan_csv({}, true, csv_file("spreadsheet_devices.csv"),
                                                   LoRaWANCsvTable::Devices, ImportMode::Append);
    EXPECT_EQ(refused(sheet.preview), std::vector<std::string>{});
    EXPECT_EQ(sheet.result[0].FDeviceName, "Tank 3; north");
    EXPECT_EQ(sheet.result[0].FMnemonic, "says \"hi\"");
    EXPECT_EQ(sheet.result[0].FClassLoRa, "A");
    EXPECT_EQ(sheet.result[0].FDiagTimeOut, "60000");
    EXPECT_EQ(sheet.result[1].FDeviceName, "Line 1\r\nLine 2");

    // A tab-separated file in a single-byte encoding comes back as UTF-8 text, as the escaped byte
    // sequences expected below show.
    const LoRaWANImport legacy = import_lorawan_csv({}, true, csv_file("cp1252_devices.tsv"),
                                                    LoRaWANCsvTable::Devices, ImportMode::Append);
    EXPECT_EQ(refused(legacy.preview), std::vector<std::string>{});
    EXPECT_EQ(legacy.result[0].FDeviceName, "K\xC3\xBChlhaus S\xC3\xBC" "d");
    EXPECT_EQ(legacy.result[0].FMnemonic, "Caf\xC3\xA9 \xE2\x82\xAC price");
}

TEST(LoRaWANCsv, FaultyRowsAreListedWithLineAndCheckMessage) {
    LoRaWANDeviceList list;
    list[0] = otaa("0004A30B001C0607");
    const LoRaWANImport im = import_lorawan_csv(list, true, csv_file("faulty_devices.csv"), LoRaWANCsvTable::Devices,
                                                ImportMode::Append);
    EXPECT_EQ(refused(im.preview), (std::vector<std::string>{
                                       "3: Error Device 3!! Device EUI must have 8 bytes (16 characters)",
                                       "4: Error Device 3!! Network Session Key must have 16 bytes (32 characters)",
                                       "5: Device EUI 0004a30b001c0601 is also on line 2 of the file",
                                       "6: Error Device 3!! Diag. TimeOut must be between 0 and 4294967295 milliseconds",
                                       "7: Column enable: \"maybe\" is neither Y nor N",
                                       "9: Device EUI 0004A30B001C0607 is already in the table",
                                   }));
    EXPECT_EQ(im.preview.added, 1);
    EXPECT_EQ(im.result[1].FDeviceEUI, "0004A30B001C0601");
    EXPECT_EQ(im.result[2].FDeviceEUI, "");
}

TEST(LoRaWANCsv, LimitsAreReportedRowByRow) {
    LoRaWANDeviceList list;
    // Rows 1 to 998 get EUIs ending in the row index as four digits, e.g. 0004A30B00100007 for
    // index 7.
    for (int i = 0; i < 998; ++i)
        list[i] = otaa("0004A30B0010" + std::string(4 - std::to_string(i).size(), '0') + std::to_string(i));
    std::string devices = "dev_eui;join_eui;app_key;dev_addr\n";
    for (const char* eui : {"AAAAAAAAAAAAAAA1", "AAAAAAAAAAAAAAA2", "AAAAAAAAAAAAAAA3", "AAAAAAAAAAAAAAA4"})
        devices += std::string(eui) + ";0004A30B00000000;" + Key + ";26011F00\n";
    const LoRaWANImport im =
        import_lorawan_csv(list, true, csv_text(devices), LoRaWANCsvTable::Devices, ImportMode::Append);
    EXPECT_EQ(im.preview.added, 2);
    EXPECT_EQ(refused(im.preview), (std::vector<std::string>{"4: No place left: the table holds 1000 devices",
                                                             "5: No place left: the table holds 1000 devices"}));

    // Row 1 gets 1023 uplink rules, one short of the 1024 a device may hold in one list. The first
    // file rule fills that place, and the second, for the same device in lower case, is refused.
    list[0].UpLinkRules.assign(1023, rule("1"));
    const LoRaWANImport rules = import_lorawan_csv(
        list, true, csv_text("dev_eui;port;start_byte;number_bytes;position_byte\n0004A30B00100000;2;0;1;0\n"
                             "0004a30b00100000;3;0;1;0\n"),
        LoRaWANCsvTable::Uplink, ImportMode::Append);
    EXPECT_EQ(rules.preview.added, 1);
    EXPECT_EQ(refused(rules.preview),
              std::vector<std::string>{"3: No place left: device 0004a30b00100000 already has 1024 rules in this list"});
    // The accepted rule is appended after the existing ones.
    EXPECT_EQ(rules.result[0].UpLinkRules.back().FPort, "2");
}

TEST(LoRaWANCsv, RulesAttachToTheirDevice) {
    LoRaWANDeviceList list;
    list[0] = otaa("0004A30B001C0530");
    list[1] = otaa("0004A30B001C0531");
    list[1].UpLinkRules = {rule("99")};
    // Uplink rows attach by Device EUI to a device already in the table; device 2 starts with one
    // rule of its own.
    const LoRaWANImport im = import_lorawan_csv(list, true, csv_file("uplink_rules.csv"), LoRaWANCsvTable::Uplink,
                                                ImportMode::Append);
    EXPECT_EQ(refused(im.preview),
              (std::vector<std::string>{
                  "4: Error Device 2, UpLink Rule 2!! Position Byte plus Number Bytes must be minor of 1536",
                  "5: No device with Device EUI 0004A30B001C0599 in the table",
                  "6: Error Device 2, UpLink Rule 2!! Port must be between 0 and 65535",
              }));
    ASSERT_EQ(im.result[0].UpLinkRules.size(), 2u);
    EXPECT_TRUE(im.result[0].UpLinkRules[0].FHexTest);
    EXPECT_EQ(im.result[0].UpLinkRules[0].FValueTest, "0a0b");
    EXPECT_FALSE(im.result[0].UpLinkRules[1].FEnable) << "a disabled rule is not checked, as OK does";
    // Device 2 keeps just its own rule: no row of the file is added to it.
    EXPECT_EQ(im.result[1].UpLinkRules, std::vector<TRuleLoRa>{rule("99")});

    // Replace empties the uplink list of every device before adding, so device 2's rule 99 is gone
    // while device 1 gets the same two rules.
    const LoRaWANImport replaced = import_lorawan_csv(list, true, csv_file("uplink_rules.csv"),
                                                      LoRaWANCsvTable::Uplink, ImportMode::Replace);
    EXPECT_TRUE(replaced.result[1].UpLinkRules.empty()) << "replace empties every device's list of that kind";
    EXPECT_EQ(replaced.result[0].UpLinkRules.size(), 2u);
}

TEST(LoRaWANCsv, ReplacingDevicesKeepsTheRulesOfDevicesStillThere) {
    LoRaWANDeviceList list;
    list[0] = otaa("0004A30B001C0001");
    list[0].DownLinkRules = {rule("5")};
    list[1] = otaa("0004A30B001C0002");
    const std::string file = "dev_eui;join_eui;app_key;dev_addr;name\n0004a30b001c0001;0004A30B00000000;" + Key +
                             ";26011F00;renamed\n";
    // Replace on the devices table: row 1 matches the file's lower-case EUI and keeps its downlink
    // rule while taking the new name. Device 2, absent from the file, is dropped and row 2 is left
    // empty.
    const LoRaWANImport im =
        import_lorawan_csv(list, true, csv_text(file), LoRaWANCsvTable::Devices, ImportMode::Replace);
    EXPECT_EQ(im.preview.added, 1);
    EXPECT_EQ(im.result[0].FDeviceName, "renamed");
    EXPECT_EQ(im.result[0].DownLinkRules, std::vector<TRuleLoRa>{rule("5")});
    EXPECT_EQ(im.result[1].FDeviceEUI, "");
}

TEST(LoRaWANCsv, WholeFileRefusals) {
    const LoRaWANDeviceList list;
    // A rules file without a dev_eui column is refused as a whole, and the error names the column.
    EXPECT_EQ(import_lorawan_csv(list, true, csv_text("name;port\nx;1\n"), LoRaWANCsvTable::Uplink, ImportMode::Append)
                  .error,
              (TableMessage{Msg_Csv_Missing_Column, {"dev_eui"}}));
    // With the flag false the devices table cannot be imported at all; the error carries no
    // arguments.
    EXPECT_EQ(import_lorawan_csv(list, false, csv_file("spreadsheet_devices.csv"), LoRaWANCsvTable::Devices,
                                 ImportMode::Append)
                  .error,
              (TableMessage{Msg_Import_End_Node, {}}));
}

TEST(LoRaWANCsv, ExportReadsBackToTheSameList) {
    LoRaWANDeviceList list;
    list[0] = otaa("0004A30B001C0001");
    list[0].FDeviceName = "Tank; \"north\"";
    list[0].FMnemonic = " two\r\nlines ";
    list[0].FEnable = false;
    list[0].UpLinkRules = {rule("1"), rule("2")};
    list[0].UpLinkRules[1].FEnable = false;
    list[0].UpLinkRules[1].FHexTest = true;
    list[0].DownLinkRules = {rule("3")};
    list[0].DownLinkRules[0].FOnTimer = true;
    list[0].DownLinkRules[0].FTime = "1000";
    list[1] = otaa("0004A30B001C0002");
    list[1].FActMethod = Act_Meth_ABP;
    list[1].FNetSessKey = Key;
    list[1].FAppSessKey = Key;
    list[1].FRX2Datarate = "SF9BW125";
    list[3] = otaa("0004A30B001C0004"); // after the gap: not part of the table's data

    LoRaWANDeviceList back;
    // The same round trip runs for semicolon, comma and tab, and back starts empty each time.
    for (const char delimiter : {';', ',', '\t'}) {
        SCOPED_TRACE(delimiter);
        back = {};
        // Devices are imported first, so the rule rows that follow find their device by EUI.
        for (const auto table : {LoRaWANCsvTable::Devices, LoRaWANCsvTable::Uplink, LoRaWANCsvTable::Downlink}) {
            const CsvDocument doc = csv_text(export_lorawan_csv(list, table, delimiter));
            LoRaWANImport im = import_lorawan_csv(back, true, doc, table, ImportMode::Append);
            EXPECT_EQ(refused(im.preview), std::vector<std::string>{});
            back = std::move(im.result);
        }
        LoRaWANDeviceList expected = list;
        // Row 4 sits after the empty row 3, so it is not exported and the rebuilt list has nothing
        // there.
        expected[3] = {};
        EXPECT_EQ(back, expected);
    }
}

// The network server's export imported again in place of the table: devices still there keep the addresses they
// were given, unless the file gives one of them to another device; new ones get the lowest free.
TEST(LoRaWANCsv, ReplacingByTheSameExportKeepsTheAddressesGivenBefore) {
    LoRaWANDeviceList list;
    list[0] = otaa("0004A30B001C0001");
    list[0].FDevAdd = "00000001";
    list[1] = otaa("0004A30B001C0002");
    list[1].FDevAdd = "00000002";
    list[2] = otaa("0004A30B001C0003");
    list[2].FDevAdd = "00000003";
    const std::string file = "dev_eui;join_eui;app_key;dev_addr\n"
                             "0004A30B001C0002;0004A30B00000000;" + Key + ";\n"
                             "0004a30b001c0001;0004A30B00000000;" + Key + ";\n"
                             "0004A30B001C0004;0004A30B00000000;" + Key + ";\n"
                             "0004A30B001C0003;0004A30B00000000;" + Key + ";\n"
                             "0004A30B001C0005;0004A30B00000000;" + Key + ";00000003\n";
    // Devices 1 and 2 are matched again and keep 00000001 and 00000002. Device 5 brings 00000003,
    // so device 3 loses it. Device 4, new, takes the lowest free address, 00000004, and device 3
    // the next, 00000005. Rows follow the file's order.
    const LoRaWANImport im =
        import_lorawan_csv(list, true, csv_text(file), LoRaWANCsvTable::Devices, ImportMode::Replace);
    ASSERT_EQ(im.preview.added, 5) << ::testing::PrintToString(refused(im.preview));
    std::vector<std::string> addresses;
    for (int i = 0; i < 5; ++i)
        addresses.push_back(im.result[i].FDevAdd);
    EXPECT_EQ(addresses, (std::vector<std::string>{"00000002", "00000001", "00000004", "00000005", "00000003"}));
}

TEST(LoRaWANCsv, AssignedAddressesStayClearOfEveryOtherAndEnd) {
    LoRaWANDeviceList list;
    list[0] = otaa("0004A30B001C0001");
    list[0].FDevAdd = "ffffffff";
    const std::string file = "dev_eui;join_eui;app_key;dev_addr\n"
                             "0004A30B001C0002;0004A30B00000000;" + Key + ";\n"
                             "0004A30B001C0003;0004A30B00000000;" + Key + ";FFFFFFFD\n"
                             "0004A30B001C0004;0004A30B00000000;" + Key + ";\n";
    const LoRaWANImport im = import_lorawan_csv(list, true, csv_text(file), LoRaWANCsvTable::Devices,
                                                ImportMode::Append, 0xFFFFFFFD);
    EXPECT_EQ(im.result[1].FDevAdd, "FFFFFFFE") << "neither the file's FFFFFFFD nor the table's ffffffff";
    EXPECT_EQ(im.result[2].FDevAdd, "FFFFFFFD");
    EXPECT_EQ(refused(im.preview), std::vector<std::string>{"4: No free device address left from FFFFFFFD on"});

    const std::string abp = "dev_eui;join_eui;activation;nwk_s_key;app_s_key\n0004A30B001C0002;0004A30B00000000;ABP;" +
                            Key + ";" + Key + "\n";
    // An ABP row with no dev_addr column is not given an address but refused with a check message
    // for row 2.
    EXPECT_EQ(refused(import_lorawan_csv(list, true, csv_text(abp), LoRaWANCsvTable::Devices, ImportMode::Append)
                          .preview),
              std::vector<std::string>{"2: Error Device 2!! No value in column dev_addr"})
        << "an ABP device has its address before it joins";
}

TEST(LoRaWANCsv, ReplacingByNothingKeepsTheTable) {
    LoRaWANDeviceList list;
    list[0] = otaa("0004A30B001C0001");
    list[0].UpLinkRules = {rule("1")};
    // Every row refused: a short Device EUI, a rule of no device in the table.
    const std::pair<LoRaWANCsvTable, const char*> files[] = {
        {LoRaWANCsvTable::Devices, "dev_eui;join_eui;app_key\n0004A30B001C;0004A30B00000000;00\n"},
        {LoRaWANCsvTable::Uplink, "dev_eui;port;start_byte;number_bytes;position_byte\n0004A30B001C0999;1;0;1;0\n"}};
    for (const auto& [table, file] : files) {
        // Replace where every row is refused changes nothing: the device and its rule stay, and
        // the preview reports nothing to import.
        const LoRaWANImport im = import_lorawan_csv(list, true, csv_text(file), table, ImportMode::Replace);
        EXPECT_EQ(im.preview.refused.size(), 1u);
        EXPECT_TRUE(im.preview.nothing_to_import());
        EXPECT_EQ(im.result, list);
    }
}

TEST(LoRaWANCsv, RulesFindTheirDeviceByACleanedEui) {
    LoRaWANDeviceList list;
    list[0] = otaa("0004A30B001C0530");
    // A comma-separated rules file whose EUI has dashes and lower case still finds the device in
    // row 1.
    const LoRaWANImport im = import_lorawan_csv(
        list, true, csv_text("dev_eui,port,start_byte,number_bytes,position_byte\n00-04-a3-0b-00-1c-05-30,2,0,1,0\n"),
        LoRaWANCsvTable::Uplink, ImportMode::Append);
    EXPECT_EQ(im.preview.added, 1);
    using Rows = std::vector<std::vector<std::string>>;
    // The preview's first row shows the rule as it will be stored, with the EUI cleaned to 16
    // upper-case digits.
    EXPECT_EQ(im.preview.first_rows, (Rows{{"0004A30B001C0530", "Y", "2", "", "", "N", "", "0", "1", "0", ""}}));
}
