// The CSV reader and the device, rule and S7comm imports on top of it. The first byte chooses the table, the
// mode and the delimiter written back; the rest is the file. Whatever is read: its texts are UTF-8, any cells
// the writer writes read back as the same cells, and a table written after an import reads back into the same
// table.
#include "FuzzSupport.h"

#include "core/common/Csv.h"
#include "core/lorawan/LoRaWAN_Csv.h"
#include "core/s7/S7Csv.h"

namespace {

using namespace tessera;

using Rows = std::vector<std::vector<std::string>>;

bool all_empty(const std::vector<std::string>& row) {
    for (const std::string& cell : row)
        if (!cell.empty())
            return false;
    return true;
}

// Arbitrary cells under a plain header: what the writer makes of them, the reader gives back.
void cells_read_back(const CsvDocument& doc, char delimiter) {
    Rows rows;
    for (const CsvRecord& rec : doc.records) {
        std::vector<std::string> row = rec.fields;
        row.resize(3);
        if (!all_empty(row))
            rows.push_back(std::move(row));
    }
    const CsvParse back = parse_csv(write_csv({"a", "b", "c"}, rows, delimiter));
    FUZZ_CHECK(!back.error);
    FUZZ_CHECK(back.document.delimiter == delimiter);
    FUZZ_CHECK(back.document.notes.empty());
    FUZZ_CHECK(back.document.records.size() == rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        FUZZ_CHECK(back.document.records[i].fields == rows[i]);
}

CsvDocument reparse(const std::string& bytes) {
    CsvParse p = parse_csv(bytes);
    FUZZ_CHECK(!p.error);
    FUZZ_CHECK(p.document.notes.empty());
    return std::move(p.document);
}

// A device of each kind already in the table, so that imports meet EUIs, addresses and rules of their own.
LoRaWANDeviceList start_list() {
    LoRaWANDeviceList list;
    list[0].FDeviceEUI = "0004A30B001C0001";
    list[0].FJoinEUI = "0004A30B00000000";
    list[0].FActMethod = Act_Meth_OTAA;
    list[0].FAppKey = "2B7E151628AED2A6ABF7158809CF4F3C";
    list[0].FDevAdd = "00000001";
    list[0].FDiagTimeOut = "0";
    list[1] = list[0];
    list[1].FDeviceEUI = "70B3D57ED0001A01";
    list[1].FActMethod = Act_Meth_ABP;
    list[1].FNetSessKey = list[1].FAppSessKey = list[0].FAppKey;
    list[1].FDevAdd = "00000003";
    return list;
}

void lorawan(const CsvDocument& doc, LoRaWANCsvTable table, ImportMode mode, char delimiter, uint32_t from) {
    const LoRaWANDeviceList start = start_list();
    const LoRaWANImport im = import_lorawan_csv(start, true, doc, table, mode, from);
    if (im.error)
        return;
    FUZZ_CHECK(im.preview.added + im.preview.refused.size() <= doc.records.size());
    FUZZ_CHECK(im.preview.first_rows.size() <= ImportPreview::First_Rows);
    if (mode == ImportMode::Replace && im.preview.added == 0)
        FUZZ_CHECK(im.result == start);
    // What the table holds now goes out and comes back the same: into an empty list for devices, into the same
    // devices without rules for rules.
    const std::string out = export_lorawan_csv(im.result, table, delimiter);
    LoRaWANDeviceList empty = im.result;
    for (TDeviceLoRa& d : empty.devices()) {
        if (table == LoRaWANCsvTable::Devices)
            d = {};
        else
            (table == LoRaWANCsvTable::Uplink ? d.UpLinkRules : d.DownLinkRules).clear();
    }
    const LoRaWANImport back = import_lorawan_csv(empty, true, reparse(out), table, ImportMode::Append, from);
    FUZZ_CHECK(!back.error);
    FUZZ_CHECK(back.preview.refused.empty());
    FUZZ_CHECK(export_lorawan_csv(back.result, table, delimiter) == out);
}

void s7(const CsvDocument& doc, bool write, ImportMode mode, char delimiter) {
    S7Tables start;
    for (RuleGrid* t : {&start.read, &start.write}) {
        // A rule that passes the check, so that the table written after the import holds only such rules.
        std::vector<std::string> cells{"Y", "192.168.1.10", "102", "S7300",      "0", "2", "Int",
                                       "",  "DB",           "1",   "Inputs (I)", "0", "0", "500"};
        if (t == &start.write)
            cells.insert(cells.end(), {"N", "Y"});
        cells.insert(cells.end(), {"0", "0", "N", "", "start"});
        for (size_t c = 0; c < cells.size(); ++c)
            t->set_text(1, static_cast<int>(c) + 1, cells[c]);
    }
    const S7Import im = import_s7_csv(start, doc, write, mode);
    if (im.error)
        return;
    FUZZ_CHECK(im.preview.added + im.preview.refused.size() <= doc.records.size());
    const std::string out = export_s7_csv(im.result, write, delimiter);
    const S7Import back = import_s7_csv(S7Tables{}, reparse(out), write, ImportMode::Append);
    FUZZ_CHECK(!back.error);
    FUZZ_CHECK(back.preview.refused.empty());
    FUZZ_CHECK(export_s7_csv(back.result, write, delimiter) == out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t choice = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const CsvParse parse = parse_csv(bytes);
    if (parse.error)
        return 0;
    const CsvDocument& doc = parse.document;
    FUZZ_CHECK(!doc.header.empty());
    int line = 0;
    for (const CsvRecord& rec : doc.records) {
        FUZZ_CHECK(rec.line > line);
        line = rec.line;
        for (const std::string& cell : rec.fields)
            FUZZ_CHECK(valid_utf8(cell) && cell.find('\0') == std::string::npos);
    }
    for (const std::string& cell : doc.header)
        FUZZ_CHECK(valid_utf8(cell));

    static constexpr char Delimiters[] = {';', ',', '\t'};
    const char delimiter = Delimiters[(choice >> 4) % 3];
    cells_read_back(doc, delimiter);
    const ImportMode mode = (choice & 8) ? ImportMode::Replace : ImportMode::Append;
    const uint32_t from = (choice & 0x80) ? 0xFFFFFFF0u : 1u;
    switch (choice % 5) {
    case 0:
        lorawan(doc, LoRaWANCsvTable::Devices, mode, delimiter, from);
        break;
    case 1:
        lorawan(doc, LoRaWANCsvTable::Uplink, mode, delimiter, from);
        break;
    case 2:
        lorawan(doc, LoRaWANCsvTable::Downlink, mode, delimiter, from);
        break;
    default:
        s7(doc, choice % 5 == 4, mode, delimiter);
        break;
    }
    return 0;
}
