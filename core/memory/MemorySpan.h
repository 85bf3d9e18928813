#pragma once

#include "core/lorawan/DeviceLoRa.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessera {

class RuleGrid;

// Sizes of the converter's three memories. The S7comm areas are NByte_IN and NByte_OUT (core/s7/S7Rules.h).
constexpr int LoRaWAN_Memory_Size = 1536;

// What a rule covers in one memory, in bits [first, end) counted from bit 0 of byte 0, and who it belongs to:
// spans of one group never conflict. A LoRaWAN device is one group, since its uplink rules tell frames apart by
// their tests; every S7comm rule is a group of its own.
struct WriterSpan {
    int group = 0;
    int64_t first = 0;
    int64_t end = 0;
    int first_byte() const { return static_cast<int>(first / 8); }
    int end_byte() const { return static_cast<int>((end + 7) / 8); }
};

// Two writers conflict when they are of different groups and share a bit.
inline bool writers_conflict(const WriterSpan& a, const WriterSpan& b) {
    return a.group != b.group && a.first < b.end && b.first < a.end;
}

// The memory bytes of a LoRaWAN rule (Position Byte, Number Bytes), cut at the memory's end; nothing when the
// texts give no position inside the memory or no byte.
std::optional<WriterSpan> lorawan_rule_span(const TRuleLoRa& rule, int group);

// Bytes of one S7comm value by data type as the checks read it (trimmed, any case): 0 for a Bit, which takes
// one bit; String: Str Len when it is at least 1; -1 when the type or the length is unknown.
int64_t s7_value_bytes(std::string_view data_type, std::string_view string_len);

// The bits an S7comm rule covers from the byte in `byte_column` (and, for a Bit, the bit in `bit_column`);
// nothing when its texts give none. The group is the row.
std::optional<WriterSpan> s7_rule_span(const RuleGrid& table, int row, int byte_column, int bit_column);

} // namespace tessera
