#include "core/memory/RulePlacement.h"

#include "core/common/Text.h"
#include "core/lorawan/LoRaWAN_Check.h"
#include "core/memory/MemoryMap.h"
#include "core/memory/MemorySpan.h"
#include "core/s7/S7Rules.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>

namespace tessera {
namespace {

constexpr size_t Up = 0;
constexpr size_t Down = 1;

TableMessage refusal(int message, std::initializer_list<int64_t> args) {
    TableMessage m{message, {}};
    for (const int64_t a : args)
        m.args.push_back(std::to_string(a));
    return m;
}

std::optional<WriterSpan> span_of(const TRuleLoRa& rule) {
    return lorawan_rule_span(rule, 0);
}

// The lowest byte and the end of the bytes the rules of a list take.
struct Extent {
    int first = LoRaWAN_Memory_Size;
    int end = 0;

    bool empty() const { return end <= first; }
    int length() const { return end - first; }
    void add(int from, int to) {
        first = std::min(first, from);
        end = std::max(end, to);
    }
};

// The extent of `rules`; the first enabled rule that takes no bytes gives its refusal instead, since it cannot be
// moved (a disabled one is copied as it is).
std::optional<TableMessage> extent_of(const std::vector<TRuleLoRa>& rules, int unreadable, Extent& extent) {
    for (size_t k = 0; k < rules.size(); ++k) {
        if (const auto span = span_of(rules[k]))
            extent.add(span->first_byte(), span->end_byte());
        else if (rules[k].FEnable)
            return refusal(unreadable, {static_cast<int64_t>(k) + 1});
    }
    return std::nullopt;
}

std::vector<TRuleLoRa> shifted(const std::vector<TRuleLoRa>& rules, int shift) {
    std::vector<TRuleLoRa> out = rules;
    for (TRuleLoRa& r : out)
        if (const auto span = span_of(r))
            r.FPosBit = std::to_string(span->first_byte() + shift);
    return out;
}

const Memory& lorawan_memory(const MemoryMap& map) {
    return map.memory(MemoryKind::LoRaWAN);
}

MemoryMap map_of(const LoRaWANDeviceList& list) {
    static const auto no_s7 = std::make_unique<S7Tables>();
    return build_memory_map(list, true, *no_s7, "");
}

// The list with every device and rule enabled: their bytes are not free, so that enabling one later overlaps
// nothing.
std::unique_ptr<LoRaWANDeviceList> all_enabled(const LoRaWANDeviceList& list) {
    auto copy = std::make_unique<LoRaWANDeviceList>(list);
    for (TDeviceLoRa& d : copy->devices()) {
        d.FEnable = true;
        for (auto* rules : {&d.UpLinkRules, &d.DownLinkRules})
            for (TRuleLoRa& r : *rules)
                r.FEnable = true;
    }
    return copy;
}

// The free ranges of the memory map, less the blocks placed so far, and the last byte rules of each kind use.
class FreeSpace {
public:
    explicit FreeSpace(const Memory& memory) : free_(memory.free) {
        for (const MemoryRange& r : memory.ranges) {
            int& last = last_used[r.owner.table == OwnerTable::Uplink ? Up : Down];
            last = std::max(last, r.end() - 1);
        }
    }
    int last_any() const { return std::max(last_used[Up], last_used[Down]); }
    // The first place of `length` free bytes from `from`; -1 when none is left.
    int find(int from, int length) const {
        for (const FreeRange& f : free_) {
            const int start = std::max(f.start, from);
            if (start + length <= f.start + f.length)
                return start;
        }
        return -1;
    }
    void take(int first, int end, size_t kind) {
        std::vector<FreeRange> rest;
        for (const FreeRange& f : free_) {
            if (f.start < first)
                rest.push_back({f.start, std::min(f.length, first - f.start)});
            if (f.start + f.length > end) {
                const int start = std::max(f.start, end);
                rest.push_back({start, f.start + f.length - start});
            }
        }
        free_ = std::move(rest);
        last_used[kind] = std::max(last_used[kind], end - 1);
    }

    std::array<int, 2> last_used{-1, -1};

private:
    std::vector<FreeRange> free_;
};

std::optional<TableMessage> as_message(const std::optional<LoRaWANFailure>& failure) {
    if (!failure)
        return std::nullopt;
    return TableMessage{failure->message, failure->args};
}

// The last `copied` rules of a device's list: a rule without Port (uplink: nor Start Test) would end the window's
// list, disabled or not, and fails as a missing Port does; an enabled rule takes the check of OK.
std::optional<TableMessage> check_copies(const std::vector<TRuleLoRa>& rules, size_t copied, bool uplink,
                                         int device_number) {
    for (size_t k = rules.size() - copied; k < rules.size(); ++k) {
        const TRuleLoRa& r = rules[k];
        const int number = static_cast<int>(k) + 1;
        if (trim_view(r.FPort).empty() && (!uplink || trim_view(r.FStartTest).empty()))
            return refusal(uplink ? 5498 : 5508, {device_number, number});
        if (r.FEnable)
            if (auto m = as_message(uplink ? check_uplink_rule(r, device_number, number)
                                           : check_downlink_rule(r, device_number, number)))
                return m;
    }
    return std::nullopt;
}

// The first overlap of the memory map in which a copied uplink rule takes part, named by the copy and a writer of
// another device. `first_copy[d]` is the number of the first copied uplink rule of device d (from 1), 0 when none.
std::optional<TableMessage> collision(const Memory& memory, const std::vector<int>& first_copy) {
    const auto copied = [&](const MemoryRange& r) {
        const int first = first_copy[static_cast<size_t>(r.owner.device - 1)];
        return r.owner.table == OwnerTable::Uplink && first > 0 && r.owner.rule >= first;
    };
    for (const MemoryOverlap& o : memory.overlaps)
        for (const int i : o.ranges) {
            const MemoryRange& self = memory.ranges[static_cast<size_t>(i)];
            if (!copied(self))
                continue;
            for (const int j : o.ranges) {
                const MemoryRange& other = memory.ranges[static_cast<size_t>(j)];
                if (other.owner.device != self.owner.device)
                    return refusal(Msg_Place_Collision, {self.owner.device, self.owner.rule, self.start,
                                                         self.end() - 1, other.owner.device, other.owner.rule});
            }
        }
    return std::nullopt;
}

} // namespace

RuleSet relative_rules(const TDeviceLoRa& device) {
    Extent all;
    for (const auto* rules : {&device.UpLinkRules, &device.DownLinkRules})
        for (const TRuleLoRa& r : *rules)
            if (const auto span = span_of(r))
                all.add(span->first_byte(), span->end_byte());
    const int shift = all.empty() ? 0 : -all.first;
    return {shifted(device.UpLinkRules, shift), shifted(device.DownLinkRules, shift)};
}

int rules_span(const RuleSet& rules) {
    Extent all;
    for (const auto* list : {&rules.uplink, &rules.downlink})
        for (const TRuleLoRa& r : *list)
            if (const auto span = span_of(r))
                all.add(span->first_byte(), span->end_byte());
    return all.empty() ? 0 : all.length();
}

Placement place_rules(const LoRaWANDeviceList& list, const RuleSet& rules, std::span<const int> targets,
                      const PlacementOptions& options, int source) {
    Placement out;
    const auto refuse = [&out](TableMessage m) {
        out.devices.clear();
        out.refusal = std::move(m);
        return out;
    };
    if (rules.empty())
        return refuse({Msg_Place_No_Rules, {}});
    std::array<Extent, 2> extent;
    if (auto m = extent_of(rules.uplink, Msg_Place_Unreadable_Up, extent[Up]))
        return refuse(*m);
    if (auto m = extent_of(rules.downlink, Msg_Place_Unreadable_Down, extent[Down]))
        return refuse(*m);
    Extent all = extent[Up];
    if (!extent[Down].empty())
        all.add(extent[Down].first, extent[Down].end);
    for (const int t : targets)
        if (t == source)
            return refuse(refusal(Msg_Place_Source_Target, {int64_t{t} + 1}));

    // The memory as it stays: the targets' rules gone unless they are kept.
    auto result = std::make_unique<LoRaWANDeviceList>(list);
    if (!options.keep)
        for (const int t : targets) {
            (*result)[t].UpLinkRules.clear();
            (*result)[t].DownLinkRules.clear();
        }
    FreeSpace space(lorawan_memory(map_of(*all_enabled(*result))));

    const std::array<const std::vector<TRuleLoRa>*, 2> kinds{&rules.uplink, &rules.downlink};
    const bool fixed = options.start || options.stride;
    const int start = options.start.value_or(space.last_any() + 1);
    const int stride = options.stride.value_or(all.empty() ? 0 : all.length());
    std::vector<int> first_copy(LoRaWANDeviceList::Size);
    for (size_t k = 0; k < targets.size(); ++k) {
        const int device = targets[k];
        TDeviceLoRa& target = (*result)[device];
        DeviceBlock block{device, {}, {}, {}, {}};
        const std::array<LinkBlock*, 2> blocks{&block.uplink, &block.downlink};
        const std::array<std::vector<TRuleLoRa>*, 2> lists{&target.UpLinkRules, &target.DownLinkRules};
        std::array<size_t, 2> kept{lists[Up]->size(), lists[Down]->size()};
        for (const size_t kind : {Up, Down}) {
            const Extent& e = extent[kind];
            const int count = static_cast<int>(kinds[kind]->size());
            int shift = 0;
            if (fixed && !all.empty()) {
                const int64_t first = start + static_cast<int64_t>(k) * stride;
                if (first < 0 || first + all.length() > LoRaWAN_Memory_Size)
                    return refuse(refusal(Msg_Place_Past_End,
                                          {int64_t{device} + 1, all.length(), first, LoRaWAN_Memory_Size}));
                shift = static_cast<int>(first) - all.first;
            } else if (!fixed && !e.empty()) {
                const int from = space.last_used[kind] + 1;
                const int first = space.find(from, e.length());
                if (first < 0)
                    return refuse(
                        refusal(Msg_Place_Past_End, {int64_t{device} + 1, e.length(), from, LoRaWAN_Memory_Size}));
                space.take(first, first + e.length(), kind);
                shift = first - e.first;
            }
            // Rules that take no bytes have no block.
            *blocks[kind] = e.empty() ? LinkBlock{0, -1, count} : LinkBlock{e.first + shift, e.end - 1 + shift, count};
            const std::vector<TRuleLoRa> copies = shifted(*kinds[kind], shift);
            lists[kind]->insert(lists[kind]->end(), copies.begin(), copies.end());
            if (lists[kind]->size() > static_cast<size_t>(TDeviceLoRa::Max_Rules))
                return refuse(refusal(Msg_Place_Rule_Limit, {int64_t{device} + 1,
                                                             static_cast<int64_t>(lists[kind]->size()),
                                                             TDeviceLoRa::Max_Rules}));
            // The copies pass the check OK makes, under the numbers they get in their device.
            if (auto m = check_copies(*lists[kind], copies.size(), kind == Up, device + 1))
                return refuse(*m);
        }
        if (!rules.uplink.empty())
            first_copy[static_cast<size_t>(device)] = static_cast<int>(kept[Up]) + 1;
        block.uplink_rules = target.UpLinkRules;
        block.downlink_rules = target.DownLinkRules;
        out.devices.push_back(std::move(block));
    }
    if (auto m = collision(lorawan_memory(map_of(*result)), first_copy))
        return refuse(*m);
    return out;
}

void apply_placement(LoRaWANDeviceList& list, const Placement& placement) {
    if (placement.refusal)
        return;
    for (const DeviceBlock& b : placement.devices) {
        list[b.device].UpLinkRules = b.uplink_rules;
        list[b.device].DownLinkRules = b.downlink_rules;
    }
}

} // namespace tessera
