#include "core/s7/S7Warnings.h"

#include "core/common/IpAddress.h"
#include "core/common/Text.h"
#include "core/common/WholeNumber.h"
#include "core/s7/S7Rules.h"

#include <array>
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

// Bytes of one value by data type, as the compiler stores them; 0 for a Bit (one bit), -1 when unknown.
int64_t value_bytes(const RuleGrid& t, int r) {
    const std::string type = to_upper_ascii(trim_view(t.text(r, S7_Data_Type)));
    if (type == "BIT")
        return 0;
    if (type == "BYTE" || type == "CHAR")
        return 1;
    if (type == "WORD" || type == "INT")
        return 2;
    if (type == "DWORD" || type == "DINT" || type == "REAL")
        return 4;
    if (type == "STRING") {
        const int32_t length = read_whole_number(t.text(r, S7_String_Len), -1);
        return length >= 1 ? length : -1;
    }
    return -1;
}

// The bits a rule covers from byte `byte_column` and bit `bit_column`; false when its texts give none.
bool rule_span(const RuleGrid& t, int r, int byte_column, int bit_column, Span& s) {
    const int64_t bytes = value_bytes(t, r);
    const int32_t byte = read_whole_number(t.text(r, byte_column), -1);
    if (bytes < 0 || byte < 0)
        return false;
    s.row = r;
    if (bytes == 0) {
        const int32_t bit = read_whole_number(t.text(r, bit_column), -1);
        if (bit < 0 || bit > 7)
            return false;
        s.first = int64_t{byte} * 8 + bit;
        s.end = s.first + 1;
    } else {
        s.first = int64_t{byte} * 8;
        s.end = s.first + bytes * 8;
    }
    return true;
}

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
        Span s;
        const bool ok = layout.write ? rule_span(t, r, S7_PLC_Add, S7_PLC_Bit, s)
                                     : rule_span(t, r, layout.position, layout.start_bit, s);
        if (!ok)
            continue;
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
            if (e.block != s.block || e.end <= s.first || s.end <= e.first)
                continue;
            const std::string from = std::to_string(s.first / 8);
            const std::string to = std::to_string((s.end - 1) / 8);
            if (layout.write)
                out.push_back({Warn_S7_Write, 0, s.row, S7_PLC_Add, Msg_S7_Write_Overlap,
                               {std::to_string(s.row), from, to, std::string(trim_view(t.text(s.row, S7_PLC_Address))),
                                std::to_string(e.row)}});
            else
                out.push_back({Warn_S7_Read, 0, s.row, layout.position, Msg_S7_Read_Overlap,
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
