#include "core/editing/CsvImport.h"

#include "core/common/Text.h"
#include "core/lang/StringTable.h"

namespace tessera {

std::string format_message(const StringTable& table, const TableMessage& message) {
    if (message.message < 0)
        return message.args.empty() ? std::string() : message.args.front();
    return format_text(table.text(message.message), message.args);
}

std::string ImportRefusal::format(const StringTable& table) const {
    std::string out;
    for (const TableMessage& part : parts)
        out += format_message(table, part);
    return out;
}

bool read_csv_flag(const std::string& text, bool empty, bool& value) {
    const std::string t = to_upper_ascii(trim_view(text));
    if (t.empty()) {
        value = empty;
        return true;
    }
    if (t == "Y" || t == "YES" || t == "TRUE" || t == "1") {
        value = true;
        return true;
    }
    if (t == "N" || t == "NO" || t == "FALSE" || t == "0") {
        value = false;
        return true;
    }
    return false;
}

} // namespace tessera
