/*
 * Defines the read and write table layouts and converts the S7 protocol XML file to and from two
 * RuleGrid tables. make_table sets up each grid's check-box and list columns from its layout.
 * load_s7_protocol resets the tables and counts each section's rules to warn of any beyond
 * S7_Rows. It then fills the tables through load_section, throwing for a missing section or a
 * missing required attribute. Saving builds the document with save_section, which stops at each
 * table's first row without a PLC address, and writes it through write_file_atomically.
 */
#include "core/s7/S7Rules.h"

#include "core/common/AtomicFile.h"
#include "core/common/Error.h"
#include "core/common/Text.h"
#include "core/common/Xml.h"
#include "core/lang/StringTable.h"

#include <cstring>

namespace tessera {
namespace {

constexpr const char* Root_Name = "S7_Protocol";
constexpr const char* Read_Section = "S7_Protocol_Read";
constexpr const char* Write_Section = "S7_Protocol_Write";
constexpr const char* Row_Name = "row";
constexpr const char* Comment_Text = "SW_VERSION = 1.000";

// Gives the texts "0" to count - 1; for example, numbers(8) gives the eight bit numbers 0 to 7.
std::vector<std::string> numbers(int count) {
    std::vector<std::string> items;
    items.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        items.push_back(std::to_string(i));
    return items;
}

// Attribute i of the layout sits in column i + 1, so the loops stop before layout.columns() and
// read attributes[c - 1].
RuleGrid make_table(const S7TableLayout& layout) {
    using Kind = RuleGrid::ColumnKind;
    RuleGrid grid(RuleGrid::Variant::Rule, S7_Rows, layout.columns());
    for (int c = 1; c < layout.columns(); ++c) {
        const std::string_view name = layout.attributes[static_cast<size_t>(c - 1)];
        // These columns take the DataCheck kind; the others keep the grid's default unless they
        // are listed below.
        if (name == "Enable" || name == "Swap" || name == "SwapWord" || name == "OnChange" || name == "OnCMD")
            grid.set_column_kind(c, Kind::DataCheck);
    }
    // These are the list columns and their allowed entries; the Position list has one entry per
    // byte of its direction, matching the Position range check.
    const std::pair<int, std::vector<std::string>> lists[] = {
        {S7_PLC_Type, s7_plc_types()},
        {S7_Data_Type, s7_data_types()},
        {S7_Data_Identifier, s7_data_identifiers()},
        {S7_PLC_Area, s7_plc_areas()},
        {S7_PLC_Bit, numbers(8)},
        {layout.position, numbers(layout.write ? NByte_OUT : NByte_IN)},
        {layout.start_bit, numbers(8)},
    };
    for (const auto& [col, items] : lists) {
        grid.set_column_kind(col, Kind::List);
        grid.set_column_items(col, items);
    }
    return grid;
}

// Optional attributes and the value a rule takes without them; every other attribute is required.
const char* default_for(std::string_view attribute) {
    // nullptr marks a required attribute, while an empty string marks one that is optional and
    // left blank.
    if (attribute == "Enable")
        return "Y";
    if (attribute == "Rack" || attribute == "Slot")
        return "0";
    if (attribute == "String_Len")
        return "";
    return nullptr;
}

// Fills `table` from the section's child elements, whatever their names. Returns how many the file holds.
void load_section(const std::filesystem::path& file, pugi::xml_node section, const S7TableLayout& layout,
                  RuleGrid& table) {
    int count = 0;
    // Only element nodes count as rules, so comments and text between rows neither take a row nor
    // shift the numbering.
    for (pugi::xml_node element = section.first_child(); element; element = element.next_sibling()) {
        if (element.type() != pugi::node_element)
            continue;
        // Elements past S7_Rows are dropped without error; load_s7_protocol has already warned
        // about them.
        if (++count > S7_Rows)
            return;
        // In a file written in the layout's order each attribute is the one after the last taken, where a search
        // from the first would compare every name before it. Every attribute before `next` was taken under
        // another name, so the one found there is also the first of its name, as the search would find.
        pugi::xml_attribute next = element.first_attribute();
        for (int c = 1; c < layout.columns(); ++c) {
            const char* name = layout.attributes[static_cast<size_t>(c - 1)];
            pugi::xml_attribute attribute;
            if (next && std::strcmp(next.name(), name) == 0) {
                attribute = next;
                next = next.next_attribute();
            } else {
                attribute = element.attribute(name);
            }
            if (attribute) {
                table.set_text(count, c, attribute.value());
            } else if (const char* fallback = default_for(name)) {
                table.set_text(count, c, fallback);
            } else {
                // The rule number in the message is 1-based among the section's element children;
                // rows loaded before the throw stay in the table.
                throw Error("File " + file.string() + ": rule " + std::to_string(count) + " of " + section.name() +
                            " has no attribute " + name);
            }
        }
    }
}

void save_section(pugi::xml_node root, const char* name, const S7TableLayout& layout, const RuleGrid& table) {
    pugi::xml_node section = root.append_child(name);
    // Rows after the first empty PLC address are not written, so they are lost on the next save.
    const int rows = s7_used_rows(table);
    for (int r = 1; r <= rows; ++r) {
        pugi::xml_node row = section.append_child(Row_Name);
        // Every attribute is written in layout order, empty ones included, which lets load_section
        // take each one through its fast path.
        for (int c = 1; c < layout.columns(); ++c)
            row.append_attribute(layout.attributes[static_cast<size_t>(c - 1)]).set_value(table.text(r, c).c_str());
    }
}

} // namespace

const S7TableLayout& s7_read_layout() {
    // After the attributes come two lists of string-table indexes and then the Position and Bit
    // column numbers; Position is attribute 14, so its column is 15.
    static const S7TableLayout layout{
        false,
        {"Enable", "PLC_Address", "PLC_Port", "PLC_Type", "Rack", "Slot", "Data_Type", "String_Len", "Data_Identifier",
         "DB_Number", "PLC_Area", "PLC_Add", "PLC_Bit", "PollTime", "Position", "Bit", "Swap", "SwapWord", "Mnemonic"},
        {5116, 5117, 5118, 5119, 5120, 5213, 5214, 5121, 5225, 5122,
         5189, 5190, 5191, 5192, 5123, 5124, 5125, 5126, 5127, 5128},
        {5144, 5145, 5146, 5147, 5217, 5218, 5148, 5227, 5149, 5197, 5198, 5199, 5200, 5150, 5151, 5152, 5153, 5154,
         5155},
        15,
        16,
    };
    return layout;
}

const S7TableLayout& s7_write_layout() {
    // OnChange and OnCMD add two attributes to the read layout's list, which moves Position and
    // Bit to columns 17 and 18.
    static const S7TableLayout layout{
        true,
        {"Enable",     "PLC_Address",     "PLC_Port",  "PLC_Type", "Rack",    "Slot",     "Data_Type",
         "String_Len", "Data_Identifier", "DB_Number", "PLC_Area", "PLC_Add", "PLC_Bit",  "PollTime",
         "OnChange",   "OnCMD",           "Position",  "Bit",      "Swap",    "SwapWord", "Mnemonic"},
        {5129, 5130, 5131, 5132, 5133, 5215, 5216, 5134, 5226, 5135, 5193,
         5194, 5195, 5196, 5136, 5137, 5138, 5139, 5140, 5141, 5142, 5143},
        {5156, 5157, 5158, 5159, 5219, 5220, 5160, 5228, 5161, 5201, 5202,
         5203, 5204, 5162, 5163, 5164, 5165, 5166, 5167, 5168, 5169},
        17,
        18,
    };
    return layout;
}

const std::vector<std::string>& s7_plc_types() {
    static const std::vector<std::string> items{"Logo0BA8", "S7200", "S7300", "S7400", "S71200", "S71500"};
    return items;
}

const std::vector<std::string>& s7_data_types() {
    static const std::vector<std::string> items{"Bit",   "Byte", "Char", "Word",  "Int",
                                                "DWord", "DInt", "Real", "String"};
    return items;
}

const std::vector<std::string>& s7_data_identifiers() {
    static const std::vector<std::string> items{"OB", "DB", "SDB", "FC", "SFC", "FB", "SFB"};
    return items;
}

const std::vector<std::string>& s7_plc_areas() {
    static const std::vector<std::string> items{"Direct peripheral access (P)", "Inputs (I)", "Output (Q)",
                                                "Flags (M) (Merker)"};
    return items;
}

// Both grids are built from their layouts before reset empties their rows.
S7Tables::S7Tables() : read(make_table(s7_read_layout())), write(make_table(s7_write_layout())) {
    reset();
}

void S7Tables::reset() {
    read.clear_rows(true);
    write.clear_rows(true);
}

int s7_used_rows(const RuleGrid& table) {
    // Counts the rows before the first empty trimmed address. For example, addresses in rows 1, 2
    // and 4 with row 3 blank give 2, and row 4 is then ignored by the checks and by saving.
    for (int r = 1; r <= table.row_count(); ++r)
        if (trim_view(table.text(r, S7_PLC_Address)).empty())
            return r - 1;
    return table.row_count();
}

RowsCut s7_rows_cut(const RuleGrid& table) {
    return Rows_Cut_By_Saving(
        table, [](const RuleGrid& t, int r) { return trim_view(t.text(r, S7_PLC_Address)).empty(); });
}

std::string S7LoadWarning::format(const StringTable& table) const {
    return format_text(table.text(message), args);
}

std::vector<S7LoadWarning> load_s7_protocol(const std::filesystem::path& file, S7Tables& tables) {
    std::vector<S7LoadWarning> warnings;
    load_s7_protocol(file, tables, warnings);
    return warnings;
}

void load_s7_protocol(const std::filesystem::path& file, S7Tables& tables, std::vector<S7LoadWarning>& warnings) {
    // The tables are reset and the warnings cleared first, so neither keeps content from an
    // earlier load.
    tables.reset();
    warnings.clear();
    pugi::xml_document doc;
    // When load_xml_file returns false, the tables stay empty and no warning is given.
    if (!load_xml_file(doc, file))
        return;
    // The first element is the root even after a declaration or comment, so a file saved by an editor
    // still loads instead of failing with empty tables that the next OK would write back.
    const pugi::xml_node root = root_element(doc);
    const struct {
        const char* name;
        const S7TableLayout& layout;
        RuleGrid& table;
        int message;
    } sections[] = {
        {Read_Section, s7_read_layout(), tables.read, Msg_S7_Read_Rows_Dropped},
        {Write_Section, s7_write_layout(), tables.write, Msg_S7_Write_Rows_Dropped},
    };
    // Counted first: a fault further on must not hide that OK would drop rules.
    for (const auto& s : sections) {
        int count = 0;
        // A missing section gives a null node in pugixml, whose child loop runs zero times, so
        // counting never throws; the missing section is reported in the next loop.
        for (pugi::xml_node e = root.child(s.name).first_child(); e; e = e.next_sibling())
            count += e.type() == pugi::node_element ? 1 : 0;
        if (count > S7_Rows)
            warnings.push_back({s.message, {std::to_string(count)}});
    }
    for (const auto& s : sections) {
        const pugi::xml_node section = root.child(s.name);
        if (!section)
            throw Error("File " + file.string() + ": element " + s.name + " is missing");
        load_section(file, section, s.layout, s.table);
    }
}

std::string s7_protocol_xml(const S7Tables& tables) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(Root_Name);
    // The comment is appended to the document after the root, so it sits beside the root rather
    // than inside it.
    doc.append_child(pugi::node_comment).set_value(Comment_Text);
    save_section(root, Read_Section, s7_read_layout(), tables.read);
    save_section(root, Write_Section, s7_write_layout(), tables.write);
    return to_compact_xml(doc);
}

void save_s7_protocol(const S7Tables& tables, const std::filesystem::path& file) {
    // The whole document is built in memory before any part of the file is written.
    write_file_atomically(file, s7_protocol_xml(tables));
}

} // namespace tessera
