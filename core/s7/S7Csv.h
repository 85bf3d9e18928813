#pragma once

#include "core/editing/CsvImport.h"
#include "core/s7/S7Rules.h"

#include <optional>
#include <string>

namespace tessera {

// The columns of the read or the write table by their English titles, in order.
std::vector<std::string> s7_csv_header(bool write_table);

// The rules of one table up to its first empty (trimmed) PLC address, as the file save writes them.
std::string export_s7_csv(const S7Tables& tables, bool write_table, char delimiter = ';');

// The tables an import would give, with its preview; `error` is set when the file as a whole cannot be taken.
struct S7Import {
    ImportPreview preview;
    S7Tables result;
    std::optional<TableMessage> error;
};

// Imports the records of `csv` into a copy of `current`: appended after the table's last row with a PLC
// address, or replacing the table (a replace that would bring in no row leaves the tables as they are). Cells
// are taken as they stand, except that a list column takes only its entries (any case and blanks), stored as
// the entry. A column the file lacks gives every row one value: Enable "Y", Rack and Slot "0" as the file
// reader does, a list column the entry the compiler reads for a missing attribute. Every active rule is
// checked as OK checks it, the connections of the rules already there counted; a rule without PLC address is
// refused, since it would end the table.
S7Import import_s7_csv(const S7Tables& current, const CsvDocument& csv, bool write_table, ImportMode mode);

} // namespace tessera
