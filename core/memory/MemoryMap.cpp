/*
 * Builds, for the LoRaWAN memory and the S7comm input and output areas, the list of byte ranges
 * that enabled rules write or read, then indexes them per byte to find shared bytes and free
 * bytes. build_memory_map fills the three memories through add_lorawan and add_s7 and only then
 * calls finish on each, since the per-byte lookups read the index that finish builds.
 * load_memory_map takes every table from the project files and lets load errors through;
 * memory_map_with uses the tables a window passes and reads the rest from files, counting a file
 * that fails to load as empty.
 */
#include "core/memory/MemoryMap.h"

#include "core/common/Text.h"
#include "core/common/WholeNumber.h"
#include "core/lorawan/LoRaWAN_Gateway_Xml.h"
#include "core/lorawan/LoRaWAN_ProjectFile.h"
#include "core/s7/S7ProjectFile.h"
#include "core/s7/S7Rules.h"
#include "core/settings/ParGen.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace tessera {
namespace {

// Writers of one conflict group never overlap each other: a LoRaWAN device, or a single S7comm row.
int conflict_group(const MemoryOwner& o) {
    // S7comm rows are grouped by row, so two rows on one byte always conflict; LoRaWAN ranges are
    // grouped by device, so rules of one device never do.
    return o.table == OwnerTable::S7_Read || o.table == OwnerTable::S7_Write ? o.rule : o.device;
}

// A whole-byte range (bit -1) covers all eight bits.
bool covers_bit(const MemoryRange& r, int bit) {
    return r.bit < 0 || r.bit == bit;
}

// Clips the span to the memory's end: a span of bytes 250 to 259 in a 256-byte memory keeps 250 to
// 255, length 6; a span starting past the end, or left empty, adds nothing.
void add_range(Memory& m, const WriterSpan& span, int bit, MemoryAccess access, MemoryOwner owner) {
    const int start = span.first_byte();
    const int end = std::min(span.end_byte(), m.size);
    if (start >= m.size || end <= start)
        return;
    m.ranges.push_back({start, end - start, bit, access, std::move(owner)});
}

void add_lorawan(Memory& m, const LoRaWANDeviceList& list, bool mode_master) {
    int saved = 0;
    while (saved < LoRaWANDeviceList::Size && !trim_view(list[saved].FDeviceEUI).empty())
        ++saved;
    // In end-node mode only device 1 counts, and its Enable box is not consulted.
    if (!mode_master)
        saved = std::min(saved, 1);
    for (int i = 0; i < saved; ++i) {
        const TDeviceLoRa& d = list[i];
        if (mode_master && !d.FEnable)
            continue;
        const auto add_list = [&](const std::vector<TRuleLoRa>& rules, OwnerTable table, MemoryAccess access) {
            for (size_t k = 0; k < rules.size(); ++k) {
                const TRuleLoRa& r = rules[k];
                if (!r.FEnable)
                    continue;
                // Uplink rules fill memory and downlink rules take from it; both owner device and
                // colour group are the 1-based device row.
                if (const std::optional<WriterSpan> span = lorawan_rule_span(r, i + 1))
                    add_range(m, *span, -1, access,
                              {table,
                               i + 1,
                               std::string(trim_view(d.FDeviceEUI)),
                               d.FDeviceName,
                               static_cast<int>(k) + 1,
                               r.FMnemonic,
                               {},
                               i + 1});
            }
        };
        add_list(d.UpLinkRules, OwnerTable::Uplink, MemoryAccess::Write);
        add_list(d.DownLinkRules, OwnerTable::Downlink, MemoryAccess::Read);
    }
}

void add_s7(Memory& m, const RuleGrid& t, const S7TableLayout& layout, std::map<std::string, int>& connections) {
    const int rows = s7_used_rows(t);
    for (int r = 1; r <= rows; ++r) {
        if (trim_view(t.text(r, S7_Enable)) != "Y")
            continue;
        const std::optional<WriterSpan> span = s7_rule_span(t, r, layout.position, layout.start_bit);
        if (!span)
            continue;
        std::string plc(trim_view(t.text(r, S7_PLC_Address)));
        // The map is shared by both S7comm tables, so a PLC address gets one group number in input
        // and output alike, numbered in order of first appearance: the first new address 1, the
        // next 2.
        const int group = connections.emplace(plc, static_cast<int>(connections.size()) + 1).first->second;
        // A span one unit long counts as a Bit rule, placed in its byte at first % 8, so a span
        // starting at 83 marks bit 3; longer spans take whole bytes.
        const bool bit = span->end - span->first == 1;
        add_range(m, *span, bit ? static_cast<int>(span->first % 8) : -1,
                  layout.write ? MemoryAccess::Read : MemoryAccess::Write,
                  {layout.write ? OwnerTable::S7_Write : OwnerTable::S7_Read,
                   0,
                   {},
                   {},
                   r,
                   t.text(r, layout.columns() - 1),
                   std::move(plc),
                   group});
    }
}

} // namespace

const char* memory_name(MemoryKind kind) {
    switch (kind) {
    case MemoryKind::LoRaWAN:
        return "lorawan";
    case MemoryKind::S7_Input:
        return "s7-input";
    case MemoryKind::S7_Output:
        return "s7-output";
    }
    return "";
}

const char* owner_table_name(OwnerTable table) {
    switch (table) {
    case OwnerTable::Uplink:
        return "uplink";
    case OwnerTable::Downlink:
        return "downlink";
    case OwnerTable::S7_Read:
        return "s7-read";
    case OwnerTable::S7_Write:
        return "s7-write";
    }
    return "";
}

const char* access_name(MemoryAccess access) {
    return access == MemoryAccess::Write ? "write" : "read";
}

// Compressed layout: the ranges of byte b sit in byte_ranges_ from byte_start_[b] up to
// byte_start_[b + 1]; before finish byte_start_ is empty, so every byte gives nothing.
std::span<const int> Memory::ranges_at(int byte) const {
    if (byte < 0 || byte >= size || byte_start_.empty())
        return {};
    const auto b = static_cast<size_t>(byte);
    return std::span<const int>(byte_ranges_)
        .subspan(static_cast<size_t>(byte_start_[b]), static_cast<size_t>(byte_start_[b + 1] - byte_start_[b]));
}

int Memory::shown_range(int byte) const {
    const std::span<const int> here = ranges_at(byte);
    for (const int i : here)
        if (ranges[static_cast<size_t>(i)].access == MemoryAccess::Write)
            return i;
    return here.empty() ? -1 : here.front();
}

bool Memory::overlapped(int byte) const {
    return overlap_at(byte) != nullptr;
}

const MemoryOverlap* Memory::overlap_at(int byte) const {
    if (byte < 0 || byte >= size || byte_overlap_.empty())
        return nullptr;
    const int o = byte_overlap_[static_cast<size_t>(byte)];
    return o < 0 ? nullptr : &overlaps[static_cast<size_t>(o)];
}

int Memory::used_bytes() const {
    int free_bytes = 0;
    for (const FreeRange& f : free)
        free_bytes += f.length;
    return size - free_bytes;
}

// Counting pass: each range adds one at b + 1 for each byte it covers, and the running sum turns
// the counts into offsets. With range 0 on bytes 0 to 1 and range 1 on bytes 1 to 2 of a 3-byte
// memory, the offsets are 0, 1, 3, 4 and byte_ranges_ reads 0, 0, 1, 1.
void Memory::finish() {
    const auto n = static_cast<size_t>(size);
    byte_start_.assign(n + 1, 0);
    for (const MemoryRange& r : ranges)
        for (int b = r.start; b < r.end(); ++b)
            ++byte_start_[static_cast<size_t>(b) + 1];
    for (size_t b = 0; b < n; ++b)
        byte_start_[b + 1] += byte_start_[b];
    byte_ranges_.assign(static_cast<size_t>(byte_start_[n]), 0);
    // Write cursors per byte; ranges are placed in index order, so each byte lists its ranges in
    // table order.
    std::vector<int> fill(byte_start_.begin(), byte_start_.end() - 1);
    for (size_t i = 0; i < ranges.size(); ++i)
        for (int b = ranges[i].start; b < ranges[i].end(); ++b)
            byte_ranges_[static_cast<size_t>(fill[static_cast<size_t>(b)]++)] = static_cast<int>(i);

    overlaps.clear();
    free.clear();
    byte_overlap_.assign(n, -1);
    std::vector<int> owners;
    for (int b = 0; b < size; ++b) {
        const std::span<const int> here = ranges_at(b);
        if (here.empty()) {
            // Free bytes next to the previous free run extend it, so free holds maximal runs.
            if (!free.empty() && free.back().start + free.back().length == b)
                ++free.back().length;
            else
                free.push_back({b, 1});
            continue;
        }
        // A bit conflicts when writers of two groups cover it; the byte's overlap owners are the writers of
        // its conflicting bits.
        unsigned conflicting = 0;
        // When only whole-byte ranges touch the byte, bit 0 stands for all bits and a conflict
        // marks the full mask 0xFF; otherwise each bit is tested apart. Readers are never counted.
        const bool whole_bytes = std::all_of(here.begin(), here.end(),
                                             [&](int i) { return ranges[static_cast<size_t>(i)].bit < 0; });
        for (int bit = 0; bit < (whole_bytes ? 1 : 8); ++bit) {
            int first_group = 0;
            bool first = true;
            for (const int i : here) {
                const MemoryRange& r = ranges[static_cast<size_t>(i)];
                if (r.access != MemoryAccess::Write || !covers_bit(r, bit))
                    continue;
                const int g = conflict_group(r.owner);
                if (first) {
                    first_group = g;
                    first = false;
                } else if (g != first_group) {
                    conflicting |= whole_bytes ? 0xFFu : 1u << bit;
                    break;
                }
            }
        }
        if (conflicting == 0)
            continue;
        owners.clear();
        for (const int i : here) {
            const MemoryRange& r = ranges[static_cast<size_t>(i)];
            if (r.access != MemoryAccess::Write)
                continue;
            // Owners are the writers covering a conflicting bit: a whole-byte row 1 with Bit rules
            // row 2 on bit 3 and row 3 on bit 5 gives mask 0x08 and owners rows 1 and 2; row 3
            // stays out.
            const unsigned covered = r.bit < 0 ? 0xFFu : 1u << r.bit;
            if (covered & conflicting)
                owners.push_back(i);
        }
        // A byte joins the previous overlap only when adjacent and with the same owner list, so a
        // new writer starts a new overlap.
        if (!overlaps.empty() && overlaps.back().start + overlaps.back().length == b &&
            overlaps.back().ranges == owners)
            ++overlaps.back().length;
        else
            overlaps.push_back({b, 1, owners});
        byte_overlap_[static_cast<size_t>(b)] = static_cast<int>(overlaps.size()) - 1;
    }
}

MemoryMap build_memory_map(const LoRaWANDeviceList& devices, bool mode_master, const S7Tables& s7,
                           std::string_view diagnostic_text) {
    MemoryMap map;
    Memory& lorawan = map.memories[static_cast<size_t>(MemoryKind::LoRaWAN)];
    Memory& input = map.memories[static_cast<size_t>(MemoryKind::S7_Input)];
    Memory& output = map.memories[static_cast<size_t>(MemoryKind::S7_Output)];
    lorawan.kind = MemoryKind::LoRaWAN;
    lorawan.size = LoRaWAN_Memory_Size;
    input.kind = MemoryKind::S7_Input;
    input.size = NByte_IN;
    output.kind = MemoryKind::S7_Output;
    output.size = NByte_OUT;

    // A diagnostic position outside the LoRaWAN memory leaves diagnostic_position at -1.
    const int32_t diagnostic = read_whole_number(diagnostic_text, -1);
    if (diagnostic >= 0 && diagnostic < LoRaWAN_Memory_Size)
        lorawan.diagnostic_position = diagnostic;
    add_lorawan(lorawan, devices, mode_master);
    std::map<std::string, int> connections;
    add_s7(input, s7.read, s7_read_layout(), connections);
    add_s7(output, s7.write, s7_write_layout(), connections);
    for (Memory& m : map.memories)
        m.finish();
    return map;
}

MemoryMap load_memory_map(const std::filesystem::path& project_dir) {
    const std::filesystem::path par_gen = project_dir / "ParGen.xml";
    const bool mode_master = Is_a_Master(par_gen);
    const ParGenRecord settings = load_par_gen(par_gen);
    auto devices = std::make_unique<LoRaWANDeviceList>();
    load_lorawan_gateway(project_dir / LoRaWAN_Gateway_File_Name, mode_master, *devices);
    auto s7 = std::make_unique<S7Tables>();
    load_s7_protocol(project_dir / S7_Protocol_File_Name, *s7);
    return build_memory_map(*devices, mode_master, *s7, settings.LoRaWAN_Diagostic_Position);
}

MemoryMap memory_map_with(const std::filesystem::path& project_dir, const LoRaWANDeviceList* devices, bool mode_master,
                          const S7Tables* s7) {
    std::string diagnostic;
    // A settings file that fails to load leaves the diagnostic text empty and the map is still
    // built.
    try {
        diagnostic = load_par_gen(project_dir / "ParGen.xml").LoRaWAN_Diagostic_Position;
    } catch (const std::exception&) {
    }
    std::unique_ptr<LoRaWANDeviceList> own_devices;
    if (!devices) {
        own_devices = std::make_unique<LoRaWANDeviceList>();
        // Without a window's device list the working mode comes from the settings file, replacing
        // the mode_master argument.
        mode_master = Is_a_Master(project_dir / "ParGen.xml");
        try {
            load_lorawan_gateway(project_dir / LoRaWAN_Gateway_File_Name, mode_master, *own_devices);
        } catch (const std::exception&) {
            // A gateway file that fails to load leaves an emptied list, not a partly read one; the
            // S7comm tables below are handled the same way.
            own_devices->reset();
        }
        devices = own_devices.get();
    }
    std::unique_ptr<S7Tables> own_s7;
    if (!s7) {
        own_s7 = std::make_unique<S7Tables>();
        try {
            load_s7_protocol(project_dir / S7_Protocol_File_Name, *own_s7);
        } catch (const std::exception&) {
            own_s7->reset();
        }
        s7 = own_s7.get();
    }
    return build_memory_map(*devices, mode_master, *s7, diagnostic);
}

} // namespace tessera
