#include "core/s7/S7Csv.h"

#include "core/common/Text.h"
#include "core/s7/S7Check.h"

namespace tessera {
namespace {

// English titles of the columns 1..last of each table; the file's attribute names are accepted too.
const std::vector<const char*>& titles(bool write_table) {
    static const std::vector<const char*> read{
        "Enable",   "PLC Address", "PLC Port",  "PLC Type", "Rack",      "Slot", "Data Type",
        "Str Len",  "Data Identifier", "DB Number", "PLC Area", "PLC Add", "PLC Bit", "Poll Time",
        "Position", "Start Bit",   "Swap",      "Swap Word", "Mnemonic"};
    static const std::vector<const char*> write{
        "Enable",    "PLC Address", "PLC Port",  "PLC Type", "Rack",     "Slot",      "Data Type", "Str Len",
        "Data Identifier", "DB Number", "PLC Area", "PLC Add", "PLC Bit", "Poll Time", "On Change", "On CMD",
        "Position",  "Start Bit",   "Swap",      "Swap Word", "Mnemonic"};
    return write_table ? write : read;
}

const S7TableLayout& layout_of(bool write_table) {
    return write_table ? s7_write_layout() : s7_read_layout();
}

std::vector<std::vector<const char*>> column_names(bool write_table) {
    const auto& t = titles(write_table);
    const auto& attributes = layout_of(write_table).attributes;
    std::vector<std::vector<const char*>> names;
    for (size_t i = 0; i < t.size(); ++i)
        names.push_back({t[i], attributes[i]});
    return names;
}

// Cells of a column the file lacks: what the file reader gives a missing Enable, Rack or Slot, and for a list
// column the entry the compiler reads a missing attribute as (a tag list of data blocks has no PLC Area).
const char* missing_default(std::string_view attribute) {
    if (attribute == "Enable")
        return "Y";
    if (attribute == "Rack" || attribute == "Slot" || attribute == "PLC_Bit" || attribute == "Position" ||
        attribute == "Bit")
        return "0";
    if (attribute == "PLC_Type")
        return "S7200";
    if (attribute == "Data_Type")
        return "Bit";
    if (attribute == "Data_Identifier")
        return "OB";
    if (attribute == "PLC_Area")
        return "Direct peripheral access (P)";
    return "";
}

// The last row holding a PLC address; rows after a gap count, so appending never overwrites them.
int last_used_row(const RuleGrid& table) {
    for (int r = table.row_count(); r >= 1; --r)
        if (!trim_view(table.text(r, S7_PLC_Address)).empty())
            return r;
    return 0;
}

bool active(const RuleGrid& table, int row) {
    return trim_view(table.text(row, S7_Enable)) == "Y";
}

void clear_row(RuleGrid& table, int row) {
    table.set_text(row, S7_Enable, "Y");
    for (int c = S7_Enable + 1; c <= table.last_column(); ++c)
        table.set_text(row, c, "");
}

ImportRefusal refusal(int line, const S7Failure& f) {
    return {line,
            {TableMessage{Msg_S7_Error_Row, {}}, TableMessage{-1, {std::to_string(f.row)}},
             TableMessage{f.message, {}}, TableMessage{-1, {f.suffix}}}};
}

} // namespace

std::vector<std::string> s7_csv_header(bool write_table) {
    const auto& t = titles(write_table);
    return {t.begin(), t.end()};
}

std::string export_s7_csv(const S7Tables& tables, bool write_table, char delimiter) {
    const RuleGrid& table = write_table ? tables.write : tables.read;
    std::vector<std::vector<std::string>> rows;
    const int used = s7_used_rows(table);
    for (int r = 1; r <= used; ++r) {
        std::vector<std::string> row;
        for (int c = 1; c <= table.last_column(); ++c)
            row.push_back(table.text(r, c));
        rows.push_back(std::move(row));
    }
    return write_csv(s7_csv_header(write_table), rows, delimiter);
}

S7Import import_s7_csv(const S7Tables& current, const CsvDocument& csv, bool write_table, ImportMode mode) {
    S7Import out{{}, current, std::nullopt};
    const auto names = column_names(write_table);
    const CsvColumns cols(csv.header, names);
    if (!cols.present(S7_PLC_Address - 1)) {
        out.error = TableMessage{Msg_Csv_Missing_Column, {titles(write_table)[S7_PLC_Address - 1]}};
        return out;
    }
    out.preview.take_reading(csv, cols);
    const auto& attributes = layout_of(write_table).attributes;
    for (size_t i = 0; i < attributes.size(); ++i)
        if (!cols.present(i) && *missing_default(attributes[i]) != '\0')
            out.preview.filled.emplace_back(static_cast<int>(i), missing_default(attributes[i]));
    RuleGrid& table = write_table ? out.result.write : out.result.read;
    const RuleGrid& other = write_table ? out.result.read : out.result.write;
    if (mode == ImportMode::Replace)
        for (int r = 1; r <= table.row_count(); ++r)
            clear_row(table, r);

    // The connections of the active rules already in both tables, in the order the check meets them.
    S7Connections connections;
    const auto count_connections = [&](const RuleGrid& t, bool write) {
        const int used = s7_used_rows(t);
        for (int r = 1; r <= used; ++r)
            if (active(t, r))
                (void)check_s7_row(t, r, write, connections);
    };
    if (write_table) {
        count_connections(other, false);
        count_connections(table, true);
    } else {
        count_connections(table, false);
        count_connections(other, true);
    }

    int next = last_used_row(table) + 1;
    for (const CsvRecord& rec : csv.records) {
        if (next > table.row_count()) {
            out.preview.refused.push_back(
                {rec.line, {TableMessage{Msg_Import_Row_Limit, {std::to_string(table.row_count())}}}});
            continue;
        }
        std::optional<ImportRefusal> not_listed;
        for (int c = 1; c <= table.last_column() && !not_listed; ++c) {
            const auto i = static_cast<size_t>(c - 1);
            std::string text = cols.present(i) ? cols.get(rec, i) : missing_default(attributes[i]);
            // A list column takes only its entries, stored as the entry: the compiler knows no other text.
            if (table.column_kind(c) == RuleGrid::ColumnKind::List) {
                if (std::optional<std::string> entry = list_entry(text, table.column_items(c)))
                    text = std::move(*entry);
                else
                    not_listed = ImportRefusal{
                        rec.line, {TableMessage{Msg_Import_Not_Listed, {titles(write_table)[i], text}}}};
            }
            table.set_text(next, c, std::move(text));
        }
        if (not_listed) {
            out.preview.refused.push_back(std::move(*not_listed));
            clear_row(table, next);
            continue;
        }
        std::optional<S7Failure> failure;
        if (trim_view(table.text(next, S7_PLC_Address)).empty()) {
            // A rule without address would end the table: refused whether active or not.
            failure = S7Failure{write_table, next, write_table ? 5179 : 5171, {}, S7_PLC_Address};
        } else if (active(table, next)) {
            S7Connections trial = connections;
            failure = check_s7_row(table, next, write_table, trial);
            if (!failure)
                connections = trial;
        }
        if (failure) {
            out.preview.refused.push_back(refusal(rec.line, *failure));
            clear_row(table, next);
            continue;
        }
        std::vector<std::string> cells;
        for (int c = 1; c <= table.last_column(); ++c)
            cells.push_back(table.text(next, c));
        out.preview.show_row(std::move(cells));
        ++next;
        ++out.preview.added;
    }
    // Replacing by nothing would empty the table: a file whose every row is refused must not do that.
    if (mode == ImportMode::Replace && out.preview.nothing_to_import())
        out.result = current;
    return out;
}

} // namespace tessera
