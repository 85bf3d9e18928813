/*
 * Turns rule texts into spans of bits in one memory. LoRaWAN rules use Position Byte and Number
 * Bytes; S7comm rules use data type, byte and bit. Any unreadable number yields no span. Spans
 * count bits so that two Bit values in one byte do not overlap.
 */
#include "core/memory/MemorySpan.h"

#include "core/common/RuleGrid.h"
#include "core/common/Text.h"
#include "core/common/WholeNumber.h"
#include "core/s7/S7Rules.h"

#include <algorithm>

namespace tessera {

std::optional<WriterSpan> lorawan_rule_span(const TRuleLoRa& rule, int group) {
    const int32_t position = read_whole_number(rule.FPosBit, -1);
    const int32_t count = read_whole_number(rule.FNumBits, -1);
    if (position < 0 || count < 1 || position >= LoRaWAN_Memory_Size)
        return std::nullopt;
    // The span is clipped at the memory's end: position 1530 with count 10 ends at byte 1536,
    // giving bits 12240 to 12288.
    const int64_t end = std::min<int64_t>(int64_t{position} + count, LoRaWAN_Memory_Size);
    return WriterSpan{group, int64_t{position} * 8, end * 8};
}

int64_t s7_value_bytes(std::string_view data_type, std::string_view string_len) {
    const std::string type = to_upper_ascii(trim_view(data_type));
    if (type == "BIT")
        return 0;
    if (type == "BYTE" || type == "CHAR")
        return 1;
    if (type == "WORD" || type == "INT")
        return 2;
    if (type == "DWORD" || type == "DINT" || type == "REAL")
        return 4;
    if (type == "STRING") {
        const int32_t length = read_whole_number(string_len, -1);
        // A String takes its Str Len, so "10" gives 10 bytes; an empty, zero or unreadable length
        // gives -1.
        return length >= 1 ? length : -1;
    }
    return -1;
}

std::optional<WriterSpan> s7_rule_span(const RuleGrid& t, int r, int byte_column, int bit_column) {
    const int64_t bytes = s7_value_bytes(t.text(r, S7_Data_Type), t.text(r, S7_String_Len));
    const int32_t byte = read_whole_number(t.text(r, byte_column), -1);
    if (bytes < 0 || byte < 0)
        return std::nullopt;
    // The row number serves as the group, so no two S7comm rows share one.
    WriterSpan s{r, int64_t{byte} * 8, 0};
    if (bytes == 0) {
        const int32_t bit = read_whole_number(t.text(r, bit_column), -1);
        if (bit < 0 || bit > 7)
            return std::nullopt;
        // A Bit value covers exactly one bit: bit 3 of byte 5 gives bits [43, 44).
        s.first += bit;
        s.end = s.first + 1;
    } else {
        s.end = s.first + bytes * 8;
    }
    return s;
}

} // namespace tessera
