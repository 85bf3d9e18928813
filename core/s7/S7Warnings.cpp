/*
 * Finds overlapping active rules in the S7 read and write tables and reports each one as a
 * RowWarning. active_spans turns every enabled row up to s7_used_rows into a bit range through
 * s7_rule_span, adding a block key for write rules. overlaps then compares each span with the
 * earlier ones. The read table is checked first.
 */
#include "core/s7/S7Warnings.h"

#include "core/common/IpAddress.h"
#include "core/common/Text.h"
#include "core/common/WholeNumber.h"
#include "core/memory/MemorySpan.h"
#include "core/s7/S7Rules.h"

#include <array>
#include <optional>
#include <string>

namespace tessera {
namespace {

// An active rule's bits [first, end), counted from bit 0 of byte 0.
struct Span {
    int row = 0;
    int64_t first = 0;
    int64_t end = 0;
    std::string block; // write rules: PLC address, area and data block
};

// The key joins the address, area, data identifier and DB number with newlines, so write rules
// collide only within one key. An unparsable DB number becomes -1. An invalid address gives an
// empty key, and active_spans skips that rule.
std::string plc_block(const RuleGrid& t, int r) {
    std::array<uint8_t, 4> ip{};
    if (Conv_IP_Address(t.text(r, S7_PLC_Address), ip))
        return {};
    return std::to_string(ip[0]) + '.' + std::to_string(ip[1]) + '.' + std::to_string(ip[2]) + '.' +
           std::to_string(ip[3]) + '\n' + std::string(trim_view(t.text(r, S7_PLC_Area))) + '\n' +
           std::string(trim_view(t.text(r, S7_Data_Identifier))) + '\n' +
           std::to_string(read_whole_number(t.text(r, S7_DB_Number), -1));
}

std::vector<Span> active_spans(const RuleGrid& t, const S7TableLayout& layout) {
    std::vector<Span> spans;
    const int rows = s7_used_rows(t);
    for (int r = 1; r <= rows; ++r) {
        if (trim_view(t.text(r, S7_Enable)) != "Y")
            continue;
        // Write rules are placed by PLC Add and PLC Bit, read rules by the layout's Position and
        // Start Bit columns. A row whose span cannot be formed gets no warning.
        const std::optional<WriterSpan> w = layout.write ? s7_rule_span(t, r, S7_PLC_Add, S7_PLC_Bit)
                                                         : s7_rule_span(t, r, layout.position, layout.start_bit);
        if (!w)
            continue;
        // Read spans keep an empty block, so every pair of read rules is compared.
        Span s{r, w->first, w->end, {}};
        if (layout.write && (s.block = plc_block(t, r)).empty())
            continue;
        spans.push_back(std::move(s));
    }
    return spans;
}

// Each rule is warned once, against the first earlier rule it overlaps; 512 rows keep the pairwise search small.
void overlaps(const RuleGrid& t, const S7TableLayout& layout, std::vector<RowWarning>& out) {
    const std::vector<Span> spans = active_spans(t, layout);
    for (size_t i = 1; i < spans.size(); ++i) {
        const Span& s = spans[i];
        for (size_t j = 0; j < i; ++j) {
            const Span& e = spans[j];
            if (e.block != s.block || !writers_conflict({s.row, s.first, s.end}, {e.row, e.first, e.end}))
                continue;
            // These are the bytes covered, inclusive: bits 16 up to an exclusive end of 32 give
            // bytes 2 to 3.
            const std::string from = std::to_string(s.first / 8);
            const std::string to = std::to_string((s.end - 1) / 8);
            // Write warnings also name the PLC address text as it was entered.
            if (layout.write)
                out.push_back({Warn_S7_Write,
                               0,
                               s.row,
                               S7_PLC_Add,
                               Msg_S7_Write_Overlap,
                               {std::to_string(s.row), from, to, std::string(trim_view(t.text(s.row, S7_PLC_Address))),
                                std::to_string(e.row)}});
            else
                out.push_back({Warn_S7_Read,
                               0,
                               s.row,
                               layout.position,
                               Msg_S7_Read_Overlap,
                               {std::to_string(s.row), from, to, std::to_string(e.row)}});
            break;
        }
    }
}

} // namespace

std::vector<RowWarning> S7_Warnings(const S7Tables& tables) {
    std::vector<RowWarning> out;
    overlaps(tables.read, s7_read_layout(), out);
    overlaps(tables.write, s7_write_layout(), out);
    return out;
}

} // namespace tessera
