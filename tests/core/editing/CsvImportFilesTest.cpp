// Files as network servers and spreadsheets write them, one case each: what goes into the table, what is
// refused and what the preview notes, line by line.
#include "core/common/AtomicFile.h"
#include "core/lang/StringTable.h"
#include "core/lorawan/LoRaWAN_Csv.h"
#include "core/s7/S7Csv.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tessera;

namespace {

const std::filesystem::path Data = std::filesystem::path(TESSERA_TEST_DATA_DIR) / "csv";
// The AppKey of the existing device, which several fixture rows also carry.
const std::string Key = "2B7E151628AED2A6ABF7158809CF4F3C";
using Rows = std::vector<std::vector<std::string>>;
using Lines = std::vector<std::string>;

// Built once on the first call and shared by every test. Refusals and messages are formatted
// against it, so the expected texts are the default English strings.
const StringTable& english() {
    static const StringTable table = [] {
        StringTable t;
        t.Build_Default_Strings();
        return t;
    }();
    return table;
}

// Each entry becomes "line: text", where the line number is the file's own, as the expected notes
// and refusals below read.
Lines lines_of(const std::vector<ImportRefusal>& list) {
    Lines out;
    for (const ImportRefusal& r : list)
        out.push_back(std::to_string(r.line) + ": " + r.format(english()));
    return out;
}

// The table the devices go into: one device holding address 00000001, which no assigned address may take.
LoRaWANDeviceList one_device() {
    LoRaWANDeviceList list;
    TDeviceLoRa& d = list[0];
    d.FDeviceEUI = "0004A30B001C0001";
    d.FJoinEUI = "0004A30B00000000";
    d.FActMethod = Act_Meth_OTAA;
    d.FAppKey = Key;
    // Because 00000001 is taken, assigned addresses start above it and also skip any address a row
    // of the file brings.
    d.FDevAdd = "00000001";
    d.FDiagTimeOut = "0";
    return list;
}

// Either error is set and the file is refused whole, or preview tells what the import would do.
struct Outcome {
    std::optional<TableMessage> error;
    ImportPreview preview;
};

// A parse error stops before any import. S7 rows go into empty tables, and LoRaWAN rows go into
// the Devices table beside one_device.
Outcome import_file(const char* file, bool s7, ImportMode mode) {
    const CsvParse parse = parse_csv(read_file_bytes(Data / file));
    if (parse.error)
        return {parse.error, {}};
    if (s7) {
        S7Import im = import_s7_csv(S7Tables{}, parse.document, false, mode);
        return {im.error, std::move(im.preview)};
    }
    LoRaWANImport im = import_lorawan_csv(one_device(), true, parse.document, LoRaWANCsvTable::Devices, mode);
    return {im.error, std::move(im.preview)};
}

const std::string OTAA = Act_Meth_OTAA;
const std::string ABP = Act_Meth_ABP;

} // namespace

TEST(CsvImportFiles, EachFileGoesInAsItMeans) {
    struct Case {
        const char* file;
        bool s7;
        int added;
        Lines refused;
        Lines notes;
        Rows first_rows; // as they go into the table, in the columns the export writes
        // Columns the import fills in itself, as index and value. Most LoRaWAN cases expect column
        // 10 set to "0", as every expected row shows; the cases that override it give their own
        // list or none.
        std::vector<std::pair<int, std::string>> filled = {{10, "0"}};
        // When set, the file is expected to be refused whole and only this message is compared.
        const char* error = nullptr;
    };
    // In network_server_otaa, rows 2, 3 and 5 get addresses 00000003, 00000004 and 00000005 in row
    // order. They pass over 00000001, held by the existing device, and 00000002, which row 4
    // brings. Row 6 is refused and not counted, so 4 rows are added. In hex_with_dashes, 00000002
    // is still free and goes to row 2.
    const Case cases[] = {
        {"network_server_otaa.csv",
         false,
         4,
         {"6: Error Device 6!! No value in column dev_addr"},
         {"2: Device 2 (Device EUI 70b3d57ed0001a01) gets the device address 00000003 (assigned)",
          "3: Device 3 (Device EUI 70b3d57ed0001a02) gets the device address 00000004 (assigned)",
          "5: Device 5 (Device EUI 70b3d57ed0001a04) gets the device address 00000005 (assigned)"},
         {{"Y", "70b3d57ed0001a01", "70b3d57ed0000000", "Boiler room 1", OTAA, "", "",
           "8f2a9c61b0d94e73a5c21e8d4f60b7a3", "00000003", "A", "0", "", ""},
          {"Y", "70b3d57ed0001a02", "70b3d57ed0000000", "Pump 2", OTAA, "", "", "1c7e3a90d4b2f6580e9a1d3c5b7f2e46",
           "00000004", "C", "0", "", ""},
          {"Y", "70b3d57ed0001a03", "70b3d57ed0000000", "Valve 3", OTAA, "", "", "4b0e6d2a9c8f1e3b5a7d9c0e2f4a6b8d",
           "00000002", "A", "0", "", ""},
          {"Y", "70b3d57ed0001a04", "70b3d57ed0000000", "Meter 4", OTAA, "", "", "9d3f5b7a1c2e4d6f8a0b2c4e6f8a1b3d",
           "00000005", "A", "0", "", ""}}},
        {"sep_line_devices.csv",
         false,
         1,
         {},
         {},
         {{"Y", "0004A30B001C0540", "0004A30B00000000", "Cold store, north", OTAA, "", "", Key, "26011F40", "C", "0",
           "", ""}},
         {}},
        {"utf16_no_bom_devices.txt",
         false,
         1,
         {},
         {},
         {{"Y", "0004A30B001C0541", "0004A30B00000000",
           "K\xC3\xBChlhaus S\xC3\xBC"
           "d",
           OTAA, "", "", Key, "26011F41", "", "0", "", ""}}},
        {"blank_before_quote.csv",
         false,
         1,
         {},
         {},
         {{"Y", "0004A30B001C0550", "0004A30B00000000", "Tank 3; north", OTAA, "", "", Key, "26011F50", "", "0", "",
           "says \"hi\""}}},
        {"hex_with_dashes.csv",
         false,
         2,
         {"4: Error Device 4!! Device EUI must have only valid chatacter (0..9 and A..F)"},
         {"2: Device 2 (Device EUI 70B3D57ED0001A10) gets the device address 00000002 (assigned)"},
         {{"Y", "70B3D57ED0001A10", "70B3D57ED0000000", "Dashes", OTAA, "", "", Key, "00000002", "", "0", "", ""},
          {"Y", "70B3D57ED0001A11", "70B3D57ED0000000", "Blanks", ABP, "5A1E9C03D27B48F6A1C3E5B70D9F2468",
           "C4D2E6F8A0B1C3D5E7F90A1B2C3D4E5F", "", "260B1C2E", "", "0", "", ""}}},
        {"nul_byte.csv", false, 0, {}, {}, {}, {}, "Line 3: a field holds a NUL byte"},
        {"overlong_row.csv",
         false,
         2,
         {},
         {"2: The row has 7 fields, the header 6: the fields after the last column are not read"},
         {{"Y", "0004A30B001C0560", "0004A30B00000000", "Pump", OTAA, "", "", Key, "26011F60", "", "0", "", ""},
          {"Y", "0004A30B001C0561", "0004A30B00000000", "Fan", OTAA, "", "", Key, "26011F61", "", "0", "", ""}}},
        {"list_values.csv",
         false,
         2,
         {"3: Column activation: \"XYZ\" is not one of the column's entries",
          "4: Column class: \"Q\" is not one of the column's entries"},
         {"5: Device 3: class B is taken as class A, which every class B device also speaks"},
         {{"Y", "0004A30B001C0580", "0004A30B00000000", "", OTAA, "", "", Key, "26011F80", "A", "0", "", ""},
          {"Y", "0004A30B001C0583", "0004A30B00000000", "", OTAA, "", "", Key, "26011F83", "A", "0", "", ""}}},
        {"mixed_utf8.csv",
         false,
         2,
         {},
         {"3: A byte that is not UTF-8 was read as Windows-1252, while the rest of the file is UTF-8: check the "
          "special characters"},
         {{"Y", "0004A30B001C0590", "0004A30B00000000", "K\xC3\xBChlhaus", OTAA, "", "", Key, "26011F90", "", "0", "",
           ""},
          {"Y", "0004A30B001C0591", "0004A30B00000000", "Caf\xC3\xA9", OTAA, "", "", Key, "26011F91", "", "0", "",
           ""}}},
        {"s7_db_tags.csv",
         true,
         2,
         {"4: Column Data Type: \"Float\" is not one of the column's entries",
          "5: Column Position: \"1500\" is not one of the column's entries"},
         {},
         {{"Y", "192.168.10.5", "102", "S71500", "0", "1", "Real", "", "DB", "20", "Direct peripheral access (P)", "0",
           "0", "1000", "0", "0", "", "", "Tank level"},
          {"Y", "192.168.10.5", "102", "S71500", "0", "1", "DInt", "", "DB", "20", "Direct peripheral access (P)", "4",
           "0", "1000", "4", "0", "", "", "Flow total"}},
         {{0, "Y"}, {10, "Direct peripheral access (P)"}, {12, "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Every file goes in by appending to the existing entries.
        const Outcome out = import_file(c.file, c.s7, ImportMode::Append);
        if (c.error) {
            ASSERT_TRUE(out.error);
            EXPECT_EQ(format_message(english(), *out.error), c.error);
            continue;
        }
        // The message is streamed so that a failing case shows why the file was refused.
        ASSERT_FALSE(out.error) << format_message(english(), *out.error);
        EXPECT_EQ(out.preview.added, c.added);
        EXPECT_EQ(lines_of(out.preview.refused), c.refused);
        EXPECT_EQ(lines_of(out.preview.notes), c.notes);
        // Cells are compared as strings, in the column order the export writes.
        EXPECT_EQ(out.preview.first_rows, c.first_rows);
        EXPECT_EQ(out.preview.filled, c.filled);
    }
}
