#pragma once

#include <string>
#include <vector>

namespace tessera {

class StringTable;

// A fault between rows that the user may override: where it is (the window's table, its data row counted
// from 1, the column of the field) and what it says (string-table index and the texts for its "%d"/"%s").
// Row 0 means the warning belongs to no row.
struct RowWarning {
    int table = 0;
    int owner = 0; // the row that owns the warned table's rows (a rule's device), 0 when none
    int row = 0;
    int column = 0;
    int message = 0;
    std::vector<std::string> args;

    std::string format(const StringTable& strings) const;

    bool operator==(const RowWarning&) const = default;
};

// The text of the OK question: the warnings one a line (at most `shown`, then a count of the rest), a blank
// line, and the question whether to save anyway.
std::string warnings_question(const std::vector<RowWarning>& warnings, const StringTable& strings, size_t shown = 20);

constexpr int Msg_Save_Anyway = 1580;
constexpr int Msg_More_Warnings = 1581;

} // namespace tessera
