/*
 * Builds the readable strings of the memory map from string-table templates: memory headings,
 * owner names, range and per-byte tooltip texts, and usage summaries. Each function picks a text
 * index and fills its placeholders through format_text. range_text and byte_text both reuse
 * owner_text, so an owner reads the same in lists and tooltips.
 */
#include "core/memory/MemoryMapTexts.h"

#include "core/lang/StringTable.h"

namespace tessera {

std::string memory_title(const Memory& memory, const StringTable& strings) {
    // Every kind other than LoRaWAN and S7_Input gets the S7 output heading.
    const int index = memory.kind == MemoryKind::LoRaWAN    ? Txt_Memory_LoRaWAN
                      : memory.kind == MemoryKind::S7_Input ? Txt_Memory_S7_Input
                                                            : Txt_Memory_S7_Output;
    return format_text(strings.text(index), {std::to_string(memory.size)});
}

std::string owner_text(const MemoryOwner& o, const StringTable& strings) {
    std::string text;
    // LoRaWAN owners are named by device number, EUI and rule; S7comm owners by row and PLC
    // address.
    switch (o.table) {
    case OwnerTable::Uplink:
    case OwnerTable::Downlink:
        text = format_text(strings.text(o.table == OwnerTable::Uplink ? Txt_Owner_Uplink : Txt_Owner_Downlink),
                           {std::to_string(o.device), o.dev_eui, std::to_string(o.rule)});
        break;
    case OwnerTable::S7_Read:
    case OwnerTable::S7_Write:
        text = format_text(strings.text(o.table == OwnerTable::S7_Read ? Txt_Owner_S7_Read : Txt_Owner_S7_Write),
                           {std::to_string(o.rule), o.plc_address});
        break;
    }
    if (!o.mnemonic.empty())
        text += " - " + o.mnemonic;
    return text;
}

std::string range_text(const MemoryRange& r, const StringTable& strings) {
    std::string bytes = format_text(strings.text(Txt_Byte), {std::to_string(r.start)});
    // end() is exclusive, so a range starting at 12 with length 4 reads "12-15"; a one-byte range
    // shows only its start.
    if (r.length > 1)
        bytes += "-" + std::to_string(r.end() - 1);
    // A negative bit marks a whole-byte range, which gets no bit suffix.
    if (r.bit >= 0)
        bytes += ", " + format_text(strings.text(Txt_Bit), {std::to_string(r.bit)});
    return bytes + ": " + owner_text(r.owner, strings);
}

std::string byte_text(const Memory& m, int byte, const StringTable& strings) {
    const std::span<const int> here = m.ranges_at(byte);
    // A byte that no range covers takes the free-byte text instead of the plain byte text.
    std::string text = format_text(strings.text(here.empty() ? Txt_Byte_Free : Txt_Byte), {std::to_string(byte)});
    if (byte == m.diagnostic_position)
        text += "\n" + format_text(strings.text(Txt_Diagnostic_At), {std::to_string(byte)});
    if (m.overlapped(byte))
        text += "\n" + strings.text(Txt_Legend_Overlap);
    // ranges_at yields indices into m.ranges, giving one line per owner; an owner of a single bit
    // also gets that bit in parentheses.
    for (const int i : here) {
        const MemoryRange& r = m.ranges[static_cast<size_t>(i)];
        text += "\n" + owner_text(r.owner, strings);
        if (r.bit >= 0)
            text += " (" + format_text(strings.text(Txt_Bit), {std::to_string(r.bit)}) + ")";
    }
    return text;
}

std::string memory_usage_text(const Memory& m, const StringTable& strings) {
    // The overlapping count is the summed length of the overlap records, not recounted from the
    // ranges.
    int overlapping = 0;
    for (const MemoryOverlap& o : m.overlaps)
        overlapping += o.length;
    return format_text(strings.text(Txt_Memory_Usage),
                       {std::to_string(m.used_bytes()), std::to_string(m.size), std::to_string(overlapping)});
}

} // namespace tessera
