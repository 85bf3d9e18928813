#pragma once

#include "core/common/Csv.h"
#include "core/lorawan/DeviceLoRa.h"

#include <optional>
#include <span>
#include <vector>

namespace tessera {

// Messages of rule placement.
constexpr int Msg_Place_Past_End = 5575;        // Device %d: the block of %d bytes from %d runs past the end (%d)
constexpr int Msg_Place_Collision = 5576;       // Device %d, UpLink Rule %d: bytes %d to %d also written by ...
constexpr int Msg_Place_Rule_Limit = 5577;      // Device %d would hold %d rules in one list, more than %d
constexpr int Msg_Place_Unreadable_Up = 5578;   // UpLink Rule %d has no Position Byte and Number Bytes to move
constexpr int Msg_Place_Unreadable_Down = 5579; // the same for a DownLink rule
constexpr int Msg_Place_No_Rules = 5580;        // there are no rules to copy
constexpr int Msg_Place_Source_Target = 5583;   // Device %d is the device the rules are copied from

// The uplink and downlink rules of one device, or of a profile, to be copied to other devices.
struct RuleSet {
    std::vector<TRuleLoRa> uplink;
    std::vector<TRuleLoRa> downlink;

    bool empty() const { return uplink.empty() && downlink.empty(); }
    bool operator==(const RuleSet&) const = default;
};

// The rules of `device`, with every readable Position Byte made relative to the lowest byte any of them takes,
// uplink and downlink together (the rules keep their layout; a rule that cannot be read stays as it is).
RuleSet relative_rules(const TDeviceLoRa& device);

// The bytes from the lowest to the highest byte the rules take, uplink and downlink together; 0 when they take
// none. The stride that puts the copies one after the other.
int rules_span(const RuleSet& rules);

// Where the copies go. Without a start, each device's uplink block and downlink block (the span from the lowest
// to the highest byte of the copied rules of that kind) take the first free place after the last byte used by
// rules of that kind, one device after the other. With a start, device k (counted from 0) has its rules moved
// together so that their lowest byte lands on start + k × stride; the stride defaults to the span of all the
// copied rules. Without a start but with a stride, the start is the byte after the last one used.
struct PlacementOptions {
    std::optional<int> start;
    std::optional<int> stride;
    bool keep = false; // keep the targets' rules and append the copies; else the copies replace them
};

// A block of one device: its first and last byte and the number of rules copied into it. Without readable rules
// there is no block: `last` is then below `first`.
struct LinkBlock {
    int first = 0;
    int last = -1;
    int rules = 0;

    bool has_bytes() const { return last >= first; }
    bool operator==(const LinkBlock&) const = default;
};

// What one target device gets: its blocks and its rule lists after the copy.
struct DeviceBlock {
    int device = 0; // list index, from 0
    LinkBlock uplink;
    LinkBlock downlink;
    std::vector<TRuleLoRa> uplink_rules;
    std::vector<TRuleLoRa> downlink_rules;
};

// Every target's blocks, or the refusal that names the device and the reason: then nothing may change.
struct Placement {
    std::vector<DeviceBlock> devices;
    std::optional<TableMessage> refusal;
};

// Places `rules` on each device of `targets` (list indexes, in the order given; `source`, the index of the device
// the rules come from or -1, may not be among them), in gateway mode. Free bytes are those of the memory map with
// every device and rule enabled (so that enabling one later overlaps nothing), once the rules a copy replaces are
// gone. The whole copy is refused when a block runs past the end of the memory, when a copy makes an overlap of
// the memory map (an enabled uplink rule writing bytes that one of another device writes, as the field checks
// warn), when a list would exceed the rules a table holds, or when a copied rule fails the check OK makes.
Placement place_rules(const LoRaWANDeviceList& list, const RuleSet& rules, std::span<const int> targets,
                      const PlacementOptions& options, int source = -1);

// Gives each target of a successful placement its rule lists.
void apply_placement(LoRaWANDeviceList& list, const Placement& placement);

} // namespace tessera
