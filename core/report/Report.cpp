/*
 * Builds one HTML page describing a project folder. ReportWriter::write first calls load, which
 * reads ParGen.xml, the LoRaWAN gateway file and the S7 protocol file and records every failure
 * and warning as a finding. It then appends the sections in a fixed order to the single string
 * out_: header, settings, devices, device rules, S7 tables, memory map, checks and images. Tables
 * are written through begin_table, row and end_table, and captions queued by caption or
 * caption_note wait for the next begin_table. The options choose plain or collapsed table styles,
 * captions inside tables, shown or hidden keys, and inline SVG or image links for the map.
 */
#include "core/report/Report.h"

#include "core/common/Error.h"
#include "core/common/Text.h"
#include "core/compiler/BankUsage.h"
#include "core/compiler/Compiler.h"
#include "core/compiler/ImageBytes.h"
#include "core/editing/RowWarning.h"
#include "core/lang/StringTable.h"
#include "core/lorawan/LoRaWAN_Check.h"
#include "core/lorawan/LoRaWAN_Gateway_Xml.h"
#include "core/lorawan/LoRaWAN_ProjectFile.h"
#include "core/lorawan/LoRaWAN_Warnings.h"
#include "core/memory/MemoryMap.h"
#include "core/memory/MemoryMapSvg.h"
#include "core/memory/MemoryMapTexts.h"
#include "core/report/BankFiles.h"
#include "core/report/SiemensAddress.h"
#include "core/s7/S7Check.h"
#include "core/s7/S7ProjectFile.h"
#include "core/s7/S7Rules.h"
#include "core/s7/S7Warnings.h"
#include "core/settings/ParGen.h"
#include "core/settings/ParGenCheck.h"

#include <ctime>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tessera {
namespace {

// Both the settings file read by load and the file named in its findings.
constexpr const char* Par_Gen_File_Name = "ParGen.xml";
// The prefix hidden_key puts in front of the visible tail of a key.
constexpr const char* Hidden_Mark = "\u2022\u2022\u2022\u2022";

// Printed on A4 in portrait: small type for the wide tables, header rows repeated on every page, rows kept
// whole. Only what both browsers and the desktop program's renderer understand; no '<' or '&', so that the page
// also reads as XML.
constexpr const char* Style_Page = R"(
@page { size: A4 portrait; margin: 14mm 12mm 16mm 12mm; }
)";
// write joins these style fragments into one style element, choosing the plain or the collapsed
// variant of body, table and cell by options_.plain_tables.
constexpr const char* Style_Body = R"(body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 9pt; color: #000; }
)";
// The renderer of plain tables draws black text itself: a colour on every character costs it time.
constexpr const char* Style_Plain_Body = R"(body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 9pt; }
)";
constexpr const char* Style = R"(h1 { font-size: 15pt; margin: 0 0 4pt 0; }
h2 { font-size: 11.5pt; margin: 12pt 0 4pt 0; border-bottom: 1px solid #555; page-break-after: avoid; }
h3 { font-size: 9.5pt; margin: 8pt 0 3pt 0; page-break-after: avoid; }
h4 { font-size: 8.5pt; margin: 4pt 0 2pt 0; page-break-after: avoid; }
)";
// Collapsed tables get their borders from CSS. Plain tables get them from the attributes
// table_attributes writes.
constexpr const char* Style_Collapsed_Table = R"(table { border-collapse: collapse; margin: 0 0 4pt 0; }
)";
constexpr const char* Style_Plain_Table = R"(table { margin: 0 0 4pt 0; }
)";
// The grid class is the one begin_table gives its tables; the facts tables of header and settings
// do not have it.
constexpr const char* Style_Grid = R"(table.grid { width: 100%; font-size: 7pt; }
thead { display: table-header-group; }
tr { page-break-inside: avoid; }
)";
// Cell borders drawn by CSS, used only when the tables are not plain.
constexpr const char* Style_Collapsed_Cell =
    R"(th, td { border: 1px solid #888; padding: 1pt 3pt; text-align: left; vertical-align: top; }
)";
// Plain cells take their border from the table's border="1" attribute instead.
constexpr const char* Style_Plain_Cell = R"(th, td { text-align: left; vertical-align: top; }
)";
// The .off class greys rows that row marks disabled, and .raw marks S7 operand cells that make no
// address. The .error and .warning classes mark findings, h2.page starts the memory map on a new
// page, and div.next puts the second map picture on its own page.
constexpr const char* Style_Rest = R"(th { background-color: #e4e4e4; font-weight: bold; }
table.facts th { background-color: #f2f2f2; }
.mono { font-family: "DejaVu Sans Mono", "Courier New", monospace; white-space: nowrap; }
.off { color: #777; }
.raw { color: #555; font-size: 6pt; }
.note { font-size: 8pt; color: #333; }
.error { color: #a00000; }
.warning { color: #8a5a00; }
h2.page { page-break-before: always; }
div.map { page-break-inside: avoid; }
div.next { page-break-before: always; }
svg { max-width: 100%; height: auto; }
@media print { h2 { page-break-after: avoid; } }
)";
// Captions in the table's type, but a device's name larger: other sizes in header rows cost the renderer time.
constexpr const char* Style_Captions = R"(th.h3 { font-size: 9.5pt; background-color: #fff; }
th.h4 { background-color: #fff; }
th.note { font-weight: normal; color: #333; background-color: #fff; }
)";

// Blanks, TABs among them, are all alike to HTML; everything else is escaped as in XML, so that the page also
// reads as XML.
void escape_into(std::string& out, std::string_view text) {
    // Appends to the caller's buffer, which is how every section writes its text into out_.
    out += xml_escaped(text);
}

std::string escaped(std::string_view text) {
    return xml_escaped(text);
}

// A cell of a table: its text escaped; `mono` for the hexadecimal values.
struct Cell {
    // The text is escaped by row() unless `html` is set.
    std::string text;
    bool mono = false;
    bool html = false; // `text` is markup already
};

// Holds all state for one report. write() loads the files, builds the page in out_, and moves out_
// and map_svgs_ into its result.
class ReportWriter {
public:
    ReportWriter(const std::filesystem::path& dir, const StringTable& strings, const ReportOptions& options)
        : dir_(dir), strings_(strings), options_(options) {}

    ReportPage write();

private:
    // A reference into the string table; the index is passed to strings_.text as it is.
    const std::string& t(int index) const { return strings_.text(index); }
    std::string yes_no(bool on) const { return t(on ? Txt_Report_Yes : Txt_Report_No); }
    // Shows the full key only when the options ask for keys; otherwise it shows the form
    // hidden_key gives.
    std::string key_text(const std::string& key) const { return options_.show_keys ? key : hidden_key(key); }

    void heading(int level, std::string_view text, std::string_view id = {});
    void paragraph(std::string_view text, std::string_view css_class = "note");
    // A heading, or the note under one, right before a table: a header row of that table when the options ask
    // for captions in tables; the next begin_table() takes them.
    void caption(int level, std::string_view text, std::string_view id = {});
    void caption_note(std::string_view text);
    // A table with a repeated header row; each row is given with the attribute that names what it shows.
    void begin_table(const std::vector<std::string>& headers);
    void row(std::string_view attribute, std::string_view value, const std::vector<Cell>& cells, bool disabled = false);
    void end_table() { out_ += "</tbody></table>\n"; }
    std::string table_attributes() const;

    void load();
    void header();
    void settings();
    void devices();
    void device_rules();
    void s7_rules(bool write);
    void memory_map();
    void checks();
    void images();

    void finding(std::string_view file, const std::string& text, bool error);

    // The project folder, whose name titles the page and whose files load reads.
    std::filesystem::path dir_;
    const StringTable& strings_;
    const ReportOptions& options_;
    std::string out_;
    // One SVG per map picture, in the order memory_map writes them.
    std::vector<std::string> map_svgs_;
    // Captions waiting for their table: the class of the cell and its text.
    std::vector<std::pair<std::string, std::string>> captions_;

    ParGenRecord par_gen_;
    // Read from ParGen.xml; it decides how the gateway file is read and checked, and how the
    // memory map is built.
    bool mode_master_ = true;
    std::unique_ptr<LoRaWANDeviceList> devices_ = std::make_unique<LoRaWANDeviceList>();
    LoRaWANLoadResult lorawan_load_;
    // The number of leading devices with a non-blank DeviceEUI. Every device section stops there.
    int device_count_ = 0;
    std::unique_ptr<S7Tables> s7_ = std::make_unique<S7Tables>();
    std::vector<S7LoadWarning> s7_load_;
    // What reading the files said, in the order of the main window's steps: the file, the text and whether
    // OK would refuse it (or only ask).
    struct Finding {
        std::string file;
        std::string text;
        bool error;
    };
    std::vector<Finding> findings_;
};

// The id is written without escaping, and callers pass only fixed ids such as "settings".
void ReportWriter::heading(int level, std::string_view text, std::string_view id) {
    const std::string tag = "h" + std::to_string(level);
    out_ += '<' + tag;
    if (!id.empty())
        out_ += " id=\"" + std::string(id) + '"';
    out_ += '>';
    escape_into(out_, text);
    out_ += "</" + tag + ">\n";
}

void ReportWriter::paragraph(std::string_view text, std::string_view css_class) {
    out_ += "<p class=\"" + std::string(css_class) + "\">";
    escape_into(out_, text);
    out_ += "</p>\n";
}

// The class is "h3" or "h4" for the level, matching the th.h3 and th.h4 rules in Style_Captions.
void ReportWriter::caption(int level, std::string_view text, std::string_view id) {
    if (options_.captions_in_tables)
        captions_.emplace_back("h" + std::to_string(level), text);
    else
        heading(level, text, id);
}

void ReportWriter::caption_note(std::string_view text) {
    if (options_.captions_in_tables)
        captions_.emplace_back("note", text);
    else
        paragraph(text);
}

// Each queued caption becomes a header row spanning all columns inside thead, so it repeats with
// the column titles on each printed page. The queue is then cleared, so a caption belongs to this
// table only.
void ReportWriter::begin_table(const std::vector<std::string>& headers) {
    out_ += "<table class=\"grid\" width=\"100%\" " + table_attributes() + "><thead>";
    for (const auto& [css_class, text] : captions_) {
        out_ += "<tr><th colspan=\"" + std::to_string(headers.size()) + "\" class=\"" + css_class + "\">";
        escape_into(out_, text);
        out_ += "</th></tr>";
    }
    captions_.clear();
    out_ += "<tr>";
    for (const std::string& h : headers) {
        out_ += "<th>";
        escape_into(out_, h);
        out_ += "</th>";
    }
    out_ += "</tr></thead><tbody>\n";
}

// Without plain tables only cellspacing is set and CSS draws the borders. Plain tables get padding
// and borders as attributes.
std::string ReportWriter::table_attributes() const {
    if (!options_.plain_tables)
        return "cellspacing=\"0\"";
    return "cellspacing=\"0\" cellpadding=\"3\" border=\"1\" style=\"border-color: #888; border-style: solid\"";
}

// The attribute name is written as given and its value escaped; row("data-device", "3", ...) opens
// the row as tr data-device="3". A disabled row also gets the off class.
void ReportWriter::row(std::string_view attribute, std::string_view value, const std::vector<Cell>& cells,
                       bool disabled) {
    out_ += "<tr " + std::string(attribute) + "=\"" + escaped(value) + '"';
    if (disabled)
        out_ += " class=\"off\"";
    out_ += '>';
    for (const Cell& c : cells) {
        out_ += c.mono ? "<td class=\"mono\">" : "<td>";
        if (c.html)
            out_ += c.text;
        else
            escape_into(out_, c.text);
        out_ += "</td>";
    }
    out_ += "</tr>\n";
}

// The checks section lists findings in the order they are added here.
void ReportWriter::finding(std::string_view file, const std::string& text, bool error) {
    findings_.push_back({std::string(file), text, error});
}

// Reads the three files as the windows read them, and runs the checks of their OK on what was read.
void ReportWriter::load() {
    // If load_par_gen throws, par_gen_ keeps its default value and later sections show that. A
    // load error and a failed check are both recorded as errors.
    try {
        par_gen_ = load_par_gen(dir_ / Par_Gen_File_Name);
        if (const std::optional<ParGenFailure> f = Controllo_Dati(par_gen_))
            finding(Par_Gen_File_Name, f->format(strings_), true);
    } catch (const std::exception& e) {
        finding(Par_Gen_File_Name, e.what(), true);
    }

    // The mode is needed before the gateway file is read, since load_lorawan_gateway takes it.
    mode_master_ = Is_a_Master(dir_ / Par_Gen_File_Name);
    bool lorawan_read = false;
    try {
        // lorawan_load_ is filled during the read, so the warnings loop below runs even after a
        // throw and lists whatever was gathered.
        load_lorawan_gateway(dir_ / LoRaWAN_Gateway_File_Name, mode_master_, *devices_, lorawan_load_);
        lorawan_read = true;
    } catch (const std::exception& e) {
        finding(LoRaWAN_Gateway_File_Name, e.what(), true);
    }
    for (const LoRaWANFailure& w : lorawan_load_.warnings())
        finding(LoRaWAN_Gateway_File_Name, w.format(strings_), false);
    // Counting stops at the first device whose EUI is blank after trimming: EUIs "A", "B", "" and
    // "C" give 2, and "C" is not reported.
    for (const TDeviceLoRa& d : devices_->devices()) {
        if (trim_view(d.FDeviceEUI).empty())
            break;
        ++device_count_;
    }
    // The checks run only on a file that was read, so a read error is not followed by findings
    // about an empty list.
    if (lorawan_read) {
        if (const std::optional<LoRaWANFailure> f = Check_Data(*devices_, mode_master_))
            finding(LoRaWAN_Gateway_File_Name, f->format(strings_), true);
        for (const RowWarning& w : LoRaWAN_Warnings(*devices_, mode_master_))
            finding(LoRaWAN_Gateway_File_Name, w.format(strings_), false);
    }

    // The S7 file follows the same pattern: read errors and load warnings first, then the check
    // and row warnings only if reading succeeded.
    bool s7_read = false;
    try {
        load_s7_protocol(dir_ / S7_Protocol_File_Name, *s7_, s7_load_);
        s7_read = true;
    } catch (const std::exception& e) {
        finding(S7_Protocol_File_Name, e.what(), true);
    }
    for (const S7LoadWarning& w : s7_load_)
        finding(S7_Protocol_File_Name, w.format(strings_), false);
    if (s7_read) {
        if (const std::optional<S7Failure> f = Controllo_dati(*s7_))
            finding(S7_Protocol_File_Name, f->format(strings_), true);
        for (const RowWarning& w : S7_Warnings(*s7_))
            finding(S7_Protocol_File_Name, w.format(strings_), false);
    }

    try {
        // The bank usage warning counts as an error only for Msg_Bank2_Too_Large; any other
        // message is listed as a warning.
        if (const std::optional<RowWarning> w = BankUsage{Bank2_Size(ProjectFiles::In_Folder(dir_))}.warning())
            finding("bank2.bin", w->format(strings_), w->message == Msg_Bank2_Too_Large);
    } catch (const std::exception& e) {
        // A file the compiler cannot use is named above already when the windows cannot read it either.
        if (lorawan_read && s7_read)
            finding("bank2.bin", e.what(), true);
    }
}

// The facts table gives the folder's name, its path, the converter, the program name with
// TESSERA_VERSION, and options_.created as formatted by report_time.
void ReportWriter::header() {
    const std::string name = dir_.filename().string();
    heading(1, t(Txt_Report_Title) + " \u2013 " + name);
    out_ += "<table class=\"facts\" " + table_attributes() + "><tbody>\n";
    const std::pair<int, std::string> facts[] = {
        {Txt_Report_Configuration, name},
        {Txt_Report_Folder, dir_.string()},
        {Txt_Report_Converter, "KQ-2231"},
        {Txt_Report_Program, std::string("Tessera ") + TESSERA_VERSION},
        {Txt_Report_Created, report_time(options_.created)},
    };
    for (const auto& [label, value] : facts) {
        out_ += "<tr><th>";
        escape_into(out_, t(label));
        out_ += "</th><td>";
        escape_into(out_, value);
        out_ += "</td></tr>\n";
    }
    out_ += "</tbody></table>\n";
}

std::string address_text(const std::array<std::string, 4>& bytes) {
    return bytes[0] + '.' + bytes[1] + '.' + bytes[2] + '.' + bytes[3];
}

// Writes three groups, each a level-3 heading over a facts table. The titles and labels are string
// table indexes, and data-setting carries the ParGen field name. Two entries join an enable flag
// and a value with a middle dot, such as the yes text, a dot, then an address.
void ReportWriter::settings() {
    heading(2, t(Txt_Report_Settings), "settings");
    const ParGenRecord& r = par_gen_;
    const std::string sep = " \u00b7 ";
    struct Setting {
        const char* key;
        int label;
        std::string value;
    };
    const std::pair<int, std::vector<Setting>> groups[] = {
        {406,
         {{"Eth_Conn_Device_Name", 407, r.Eth_Conn_Device_Name},
          {"Eth_Conn_DHCP_Cable", 409, yes_no(r.Eth_Conn_DHCP_Cable)},
          {"Eth_Conn_Enable_DNS", 413, yes_no(r.Eth_Conn_Enable_DNS)},
          {"Eth_Conn_Primary_DNS", 415, address_text(r.Eth_Conn_Primary_DNS)},
          {"Eth_Conn_Secondary_DNS", 420, address_text(r.Eth_Conn_Secondary_DNS)}}},
        {1337,
         {{"LoRaWAN_RF_Band", 1338, r.LoRaWAN_RF_Band},
          {"LoRaWAN_Network_Type", 1374, r.LoRaWAN_Network_Type},
          {"LoRaWAN_Diagostic_Position", 1406, r.LoRaWAN_Diagostic_Position},
          {"LoRaWAN_RX2_Datarate", 1409, r.LoRaWAN_RX2_Datarate},
          {"LoRaWAN_Frequency_Sub_Band", 1411, r.LoRaWAN_Frequency_Sub_Band}}},
        {1018,
         {{"S7_Protocol_IP", 1019, address_text(r.S7_Protocol_IP)},
          {"S7_Protocol_SM", 1024, address_text(r.S7_Protocol_SM)},
          {"S7_Protocol_GAT", 1029, yes_no(r.S7_Protocol_EN_GAT) + sep + address_text(r.S7_Protocol_GAT)},
          {"S7_Protocol_TimeOut", 1442, r.S7_Protocol_TimeOut},
          {"S7_Protocol_Reset_TimeOut", 1445,
           yes_no(r.S7_Protocol_Enable_Reset_TimeOut) + sep + r.S7_Protocol_Reset_TimeOut}}},
    };
    for (const auto& [title, entries] : groups) {
        heading(3, t(title));
        out_ += "<table class=\"facts\" " + table_attributes() + "><tbody>\n";
        for (const Setting& s : entries) {
            out_ += "<tr data-setting=\"" + std::string(s.key) + "\"><th>";
            escape_into(out_, t(s.label));
            out_ += "</th><td>";
            escape_into(out_, s.value);
            out_ += "</td></tr>\n";
        }
        out_ += "</tbody></table>\n";
    }
}

// Y or N, as the rule files write flags.
std::string flag(bool on) {
    return on ? "Y" : "N";
}

// Rules are counted only over the first device_count_ devices. When there are none, the section is
// the count paragraph alone. A disabled device's rows are greyed in both the device table and the
// key table.
void ReportWriter::devices() {
    heading(2, t(5414), "devices");
    int uplinks = 0;
    int downlinks = 0;
    for (int i = 0; i < device_count_; ++i) {
        uplinks += static_cast<int>((*devices_)[i].UpLinkRules.size());
        downlinks += static_cast<int>((*devices_)[i].DownLinkRules.size());
    }
    paragraph(format_text(t(Txt_Report_Device_Count),
                          {std::to_string(device_count_), std::to_string(uplinks), std::to_string(downlinks)}));
    if (device_count_ == 0)
        return;
    begin_table({t(5418), t(5419), t(5420), t(5421), t(5422), t(5423), t(5427), t(5428), t(5429), t(5515), t(5430)});
    for (int i = 0; i < device_count_; ++i) {
        const TDeviceLoRa& d = (*devices_)[i];
        row("data-device", std::to_string(i + 1),
            {{std::to_string(i + 1)},
             {flag(d.FEnable)},
             {d.FDeviceEUI, true},
             {d.FJoinEUI, true},
             {d.FDeviceName},
             {d.FActMethod},
             {d.FDevAdd, true},
             {d.FClassLoRa},
             {d.FDiagTimeOut},
             {d.FRX2Datarate},
             {d.FMnemonic}},
            !d.FEnable);
    }
    end_table();

    // The caption and the note are queued, then taken by the begin_table call that follows;
    // without captions in tables they are written right away as a heading and a paragraph.
    caption(3, t(Txt_Report_Keys), "keys");
    if (!options_.show_keys)
        caption_note(t(Txt_Report_Keys_Hidden));
    begin_table({t(5418), t(5420), t(5424), t(5425), t(5426)});
    for (int i = 0; i < device_count_; ++i) {
        const TDeviceLoRa& d = (*devices_)[i];
        row("data-keys", std::to_string(i + 1),
            {{std::to_string(i + 1)},
             {d.FDeviceEUI, true},
             {key_text(d.FNetSessKey), true},
             {key_text(d.FAppSessKey), true},
             {key_text(d.FAppKey), true}},
            !d.FEnable);
    }
    end_table();
}

// Devices with no rules of either kind get no caption. The caption uses the number alone when the
// name is blank. Rules are numbered from 1 within each list, so the third uplink of device 2 has
// data-uplink "2.3". A row is greyed when either the rule or its device is disabled.
void ReportWriter::device_rules() {
    for (int i = 0; i < device_count_; ++i) {
        const TDeviceLoRa& d = (*devices_)[i];
        if (d.UpLinkRules.empty() && d.DownLinkRules.empty())
            continue;
        const std::string number = std::to_string(i + 1);
        caption(3, trim_view(d.FDeviceName).empty() ? format_text(t(5536), {number})
                                                    : format_text(t(5535), {number, d.FDeviceName}));
        if (!d.UpLinkRules.empty()) {
            caption(4, t(5416));
            begin_table(
                {t(5443), t(5444), t(5445), t(5446), t(5447), t(5448), t(5449), t(5450), t(5451), t(5452), t(5453)});
            int n = 0;
            for (const TRuleLoRa& r : d.UpLinkRules) {
                ++n;
                row("data-uplink", number + '.' + std::to_string(n),
                    {{std::to_string(n)},
                     {flag(r.FEnable)},
                     {r.FPort},
                     {r.FStartTest},
                     {r.FLenTest},
                     {flag(r.FHexTest)},
                     {r.FValueTest, true},
                     {r.FStartBit},
                     {r.FNumBits},
                     {r.FPosBit},
                     {r.FMnemonic}},
                    !r.FEnable || !d.FEnable);
            }
            end_table();
        }
        if (!d.DownLinkRules.empty()) {
            caption(4, t(5417));
            begin_table(
                {t(5464), t(5465), t(5466), t(5467), t(5468), t(5469), t(5470), t(5471), t(5472), t(5473), t(5474)});
            int n = 0;
            for (const TRuleLoRa& r : d.DownLinkRules) {
                ++n;
                row("data-downlink", number + '.' + std::to_string(n),
                    {{std::to_string(n)},
                     {flag(r.FEnable)},
                     {r.FPort},
                     {r.FStartBit},
                     {r.FNumBits},
                     {flag(r.FOnChange)},
                     {flag(r.FOnCMD)},
                     {flag(r.FOnTimer)},
                     {r.FTime},
                     {r.FPosBit},
                     {r.FMnemonic}},
                    !r.FEnable || !d.FEnable);
            }
            end_table();
        }
    }
}

// The read table and the write table share this code; `write` picks the grid, its layout and the
// two extra columns.
void ReportWriter::s7_rules(bool write) {
    const RuleGrid& table = write ? s7_->write : s7_->read;
    const S7TableLayout& layout = write ? s7_write_layout() : s7_read_layout();
    const int rules = s7_used_rows(table);
    // With no used rows, the heading is written directly rather than as a caption, because no
    // table follows to take a caption.
    if (rules == 0) {
        heading(3, t(write ? 5115 : 5114));
        paragraph(t(Txt_Report_None));
        return;
    }
    caption(3, t(write ? 5115 : 5114));
    // Titles of the window's own table; the five cells of the PLC operand become one.
    std::vector<std::string> headers{
        t(5116), t(5117), t(5118), t(5119), t(5120), t(5213), t(5214), t(5121), t(Txt_Report_Siemens_Address), t(5123)};
    if (write) {
        headers.push_back(t(5137));
        headers.push_back(t(5138));
    }
    for (const int h : {5124, 5125, 5126, 5127, 5128})
        headers.push_back(t(h));
    begin_table(headers);
    // Rows are read from 1 to the number of used rows, and the first column of the table shows
    // that number.
    for (int r = 1; r <= rules; ++r) {
        const auto cell = [&](int col) -> const std::string& { return table.text(r, col); };
        std::string data_type = cell(S7_Data_Type);
        // A non-blank string length is added in parentheses, so a type with length 20 shows as the
        // type followed by "(20)".
        if (!trim_view(cell(S7_String_Len)).empty())
            data_type += " (" + cell(S7_String_Len) + ')';
        const std::string address =
            siemens_address({cell(S7_Data_Type), cell(S7_String_Len), cell(S7_Data_Identifier), cell(S7_DB_Number),
                             cell(S7_PLC_Area), cell(S7_PLC_Add), cell(S7_PLC_Bit), write});
        // Cells that make no operand are shown as they stand, so that the page still tells what the file holds.
        Cell operand{address, true};
        // When siemens_address gives nothing, the five raw cells are joined with middle dots. They
        // are escaped here because an html cell is not escaped again by row().
        if (address.empty()) {
            const std::string sep = " \u00b7 ";
            operand = {"<span class=\"raw\">" +
                           escaped(cell(S7_Data_Identifier) + sep + cell(S7_DB_Number) + sep + cell(S7_PLC_Area) + sep +
                                   cell(S7_PLC_Add) + sep + cell(S7_PLC_Bit)) +
                           "</span>",
                       false, true};
        }
        std::vector<Cell> cells{{std::to_string(r)}, {cell(S7_Enable)},   {cell(S7_PLC_Address), true},
                                {cell(S7_PLC_Port)}, {cell(S7_PLC_Type)}, {cell(S7_Rack)},
                                {cell(S7_Slot)},     {data_type},         operand,
                                {cell(S7_PollTime)}};
        // Write tables carry the two columns right after S7_PollTime, matching the two extra
        // titles added to the headers.
        if (write) {
            cells.push_back({cell(S7_PollTime + 1)});
            cells.push_back({cell(S7_PollTime + 2)});
        }
        // Then every column from layout.position to the layout's last column.
        for (int col = layout.position; col <= layout.columns() - 1; ++col)
            cells.push_back({cell(col)});
        // A row is greyed unless its Enable cell is exactly "Y".
        row(write ? "data-s7-write" : "data-s7-read", std::to_string(r), cells, cell(S7_Enable) != "Y");
    }
    end_table();
}

// Builds the map from the devices, the mode, the S7 tables and the diagnostic position. It draws
// two pictures, each selecting its memories by a bitmask of MemoryKind bits: the LoRaWAN memory
// alone, then both S7 memories. Every SVG is kept in map_svgs_, even when the page links to
// images. A list then gives each memory's usage.
void ReportWriter::memory_map() {
    out_ += "<h2 id=\"memory\" class=\"page\">";
    escape_into(out_, t(Txt_Report_Memory_Map));
    out_ += "</h2>\n";
    const MemoryMap map = build_memory_map(*devices_, mode_master_, *s7_, par_gen_.LoRaWAN_Diagostic_Position);
    // Two pictures, each with the legend of its own owners, so that either fits a page.
    const std::pair<unsigned, const char*> pictures[] = {
        {1u << static_cast<unsigned>(MemoryKind::LoRaWAN), "mm-lorawan-"},
        {(1u << static_cast<unsigned>(MemoryKind::S7_Input)) | (1u << static_cast<unsigned>(MemoryKind::S7_Output)),
         "mm-s7-"}};
    for (const auto& [memories, prefix] : pictures) {
        MemoryMapSvgOptions o;
        o.memories = memories;
        o.id_prefix = prefix;
        map_svgs_.push_back(memory_map_svg(map, strings_, o));
        // Only the second picture gets the next class, which starts it on a new page.
        const bool first = map_svgs_.size() == 1;
        out_ += first ? "<div class=\"map\">" : "<div class=\"map next\">";
        // Without an image source the SVG is inlined. Otherwise the source gets the picture's
        // number and ".png", so source "map" gives map1.png and map2.png.
        if (options_.map_image_source.empty()) {
            out_ += '\n' + map_svgs_.back();
        } else {
            // As wide as the page's text; the renderer scales the picture it is handed to that.
            out_ += "<img src=\"" + escaped(options_.map_image_source + std::to_string(map_svgs_.size()) + ".png") +
                    "\" width=\"680\" alt=\"" + escaped(t(Txt_Report_Memory_Map)) + "\"/>";
        }
        out_ += "</div>\n";
    }
    out_ += "<ul>\n";
    for (const Memory& m : map.memories) {
        out_ += "<li data-memory=\"" + std::string(memory_name(m.kind)) + "\">";
        escape_into(out_, memory_title(m, strings_) + ": " + memory_usage_text(m, strings_));
        out_ += "</li>\n";
    }
    out_ += "</ul>\n";
}

// Each finding shows its file, a colon and its text; error and warning set both the class and
// data-check.
void ReportWriter::checks() {
    heading(2, t(Txt_Report_Checks), "checks");
    if (findings_.empty()) {
        paragraph(t(Txt_Report_No_Findings));
        return;
    }
    out_ += "<ul>\n";
    for (const Finding& f : findings_) {
        out_ += std::string("<li class=\"") + (f.error ? "error" : "warning") + "\" data-check=\"" +
                (f.error ? "error" : "warning") + "\">";
        escape_into(out_, f.file + ": " + f.text);
        out_ += "</li>\n";
    }
    out_ += "</ul>\n";
}

// An exception from bank_file_facts is not caught here, so it leaves write() and Report_Page. When
// neither image exists, one paragraph replaces the table.
void ReportWriter::images() {
    heading(2, t(Txt_Report_Images), "images");
    const std::vector<BankFileFacts> banks = bank_file_facts(dir_);
    bool any = false;
    for (const BankFileFacts& b : banks)
        any = any || b.present;
    if (!any) {
        paragraph(t(Txt_Report_Not_Compiled));
        return;
    }
    begin_table(
        {t(Txt_Report_File), t(Txt_Report_Size), t(Txt_Report_Sha256), t(Txt_Report_Modified), t(Txt_Report_Status)});
    for (const BankFileFacts& b : banks) {
        if (!b.present) {
            // A missing image gets a row with empty size, hash and time cells.
            row("data-bank", b.name, {{b.name}, {""}, {""}, {""}, {t(Txt_Report_Image_Missing)}});
            continue;
        }
        std::string status = t(Txt_Report_Image_Current);
        // The status names the newer project files, separated by commas, for example "ParGen.xml"
        // followed by the S7 file.
        if (!b.newer_project_files.empty()) {
            std::string names;
            for (const std::string& n : b.newer_project_files)
                names += (names.empty() ? "" : ", ") + n;
            status = format_text(t(Txt_Report_Image_Older), {names});
        }
        row("data-bank", b.name,
            {{b.name}, {std::to_string(b.size)}, {b.sha256, true}, {report_time(b.modified)}, {status}});
    }
    end_table();
}

// load runs first, so every section sees what was read and the checks section sees all findings.
// out_ is then assigned, not appended, and the sections follow in page order. The caption styles
// are added only when captions go into tables.
ReportPage ReportWriter::write() {
    load();
    out_ = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"/>\n<title>";
    escape_into(out_, t(Txt_Report_Title) + " \u2013 " + dir_.filename().string());
    out_ += "</title>\n<style>";
    out_ += Style_Page;
    out_ += options_.plain_tables ? Style_Plain_Body : Style_Body;
    out_ += Style;
    out_ += options_.plain_tables ? Style_Plain_Table : Style_Collapsed_Table;
    out_ += Style_Grid;
    out_ += options_.plain_tables ? Style_Plain_Cell : Style_Collapsed_Cell;
    out_ += Style_Rest;
    if (options_.captions_in_tables)
        out_ += Style_Captions;
    out_ += "</style></head>\n<body>\n";
    header();
    settings();
    devices();
    device_rules();
    // The S7 section heading and the used-row counts of the read and write tables come before the
    // two tables.
    heading(2, t(5101), "s7");
    paragraph(format_text(t(Txt_Report_S7_Count),
                          {std::to_string(s7_used_rows(s7_->read)), std::to_string(s7_used_rows(s7_->write))}));
    s7_rules(false);
    s7_rules(true);
    memory_map();
    checks();
    images();
    out_ += "</body></html>\n";
    // out_ and map_svgs_ are moved into the result and are not used again.
    return {std::move(out_), std::move(map_svgs_)};
}

} // namespace

// An empty key gives an empty text. Otherwise the key walks back from its end, counting a
// character at each byte that is not a UTF-8 continuation byte (bit pattern 10xxxxxx), until it
// has kept four. A 16-character key such as "0011223344556677" shows the mark and "6677"; a
// 7-character key shows the mark alone.
std::string hidden_key(const std::string& key) {
    if (key.empty())
        return {};
    // Fewer than 8 characters would show half of the key or more.
    size_t start = key.size();
    int kept = 0;
    while (start > 0 && kept < 4) {
        --start;
        if ((static_cast<unsigned char>(key[start]) & 0xC0) != 0x80)
            ++kept;
    }
    if (kept < 4 || code_point_count(key) < 8)
        return Hidden_Mark;
    return Hidden_Mark + key.substr(start);
}

// Formats the time in the local time zone as year-month-day, hours, minutes and seconds, then the
// UTC offset. If strftime returns 0 the text is empty.
std::string report_time(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    const size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local);
    return std::string(text, n);
}

// Only the HTML is kept; the map SVGs are dropped.
std::string Report_Html(const std::filesystem::path& project_dir, const StringTable& strings,
                        const ReportOptions& options) {
    return Report_Page(project_dir, strings, options).html;
}

// Each call builds a new ReportWriter, so every report reads the project files afresh.
ReportPage Report_Page(const std::filesystem::path& project_dir, const StringTable& strings,
                       const ReportOptions& options) {
    return ReportWriter(project_dir, strings, options).write();
}

} // namespace tessera
