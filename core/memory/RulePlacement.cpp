#include "core/memory/RulePlacement.h"

#include "core/common/Text.h"
#include "core/common/WholeNumber.h"
#include "core/lorawan/LoRaWAN_Check.h"

#include <algorithm>
#include <array>
#include <string>

namespace tessera {
namespace {

constexpr int Memory_Size = 1536; // bytes of the converter's internal data memory

std::string num(int64_t value) {
    return std::to_string(value);
}

TableMessage refusal(int message, std::initializer_list<int64_t> args) {
    TableMessage m{message, {}};
    for (const int64_t a : args)
        m.args.push_back(num(a));
    return m;
}

// The lowest and highest byte the readable rules of a list take.
struct Extent {
    int first = Memory_Size;
    int last = -1;

    bool empty() const { return last < first; }
    int length() const { return last - first + 1; }
    void add(const ByteSpan& s) {
        first = std::min(first, s.first);
        last = std::max(last, s.last);
    }
};

// The extent of `rules`; the first enabled rule that cannot be read gives its refusal instead.
std::optional<TableMessage> extent_of(const std::vector<TRuleLoRa>& rules, int unreadable, Extent& extent) {
    for (size_t k = 0; k < rules.size(); ++k) {
        if (const auto span = rule_bytes(rules[k]))
            extent.add(*span);
        else if (rules[k].FEnable)
            return refusal(unreadable, {static_cast<int64_t>(k) + 1});
    }
    return std::nullopt;
}

// The devices the file save writes: those before the first empty (trimmed) Device EUI.
int saved_devices(const LoRaWANDeviceList& list) {
    int n = 0;
    while (n < LoRaWANDeviceList::Size && !trim_view(list[n].FDeviceEUI).empty())
        ++n;
    return n;
}

// Bytes taken, and the last byte taken by each kind of rule.
struct Occupancy {
    std::vector<bool> taken = std::vector<bool>(Memory_Size);
    std::array<int, 2> last_used{-1, -1}; // uplink, downlink

    void take(int first, int last) {
        for (int b = first; b <= last; ++b)
            taken[static_cast<size_t>(b)] = true;
    }
    void add(const std::vector<TRuleLoRa>& rules, int kind) {
        for (const TRuleLoRa& r : rules)
            if (const auto span = rule_bytes(r)) {
                take(span->first, span->last);
                last_used[static_cast<size_t>(kind)] = std::max(last_used[static_cast<size_t>(kind)], span->last);
            }
    }
    int last_any() const { return std::max(last_used[0], last_used[1]); }
    // The first place of `length` free bytes from `from`; past the end when none is left.
    int first_free(int from, int length) const {
        int p = from;
        while (p + length <= Memory_Size) {
            int clash = -1;
            for (int b = p; b < p + length; ++b)
                if (taken[static_cast<size_t>(b)])
                    clash = b;
            if (clash < 0)
                return p;
            p = clash + 1;
        }
        return p;
    }
};

std::vector<TRuleLoRa> shifted(const std::vector<TRuleLoRa>& rules, int shift) {
    std::vector<TRuleLoRa> out = rules;
    for (TRuleLoRa& r : out)
        if (const auto span = rule_bytes(r))
            r.FPosBit = num(span->first + shift);
    return out;
}

// An uplink writer of a memory byte, as the overlap warning of the field checks sees it.
struct Writer {
    int device = 0; // from 1; 0: none
    int rule = 0;
};

// Each byte remembers its first writer and the first writer of another device, so that a rule finds a writer of
// another device whatever its own device wrote before.
class UplinkWriters {
public:
    // The writer of another device than `device` of one of the bytes, or none.
    Writer other_than(int device, const ByteSpan& span) const {
        for (int b = span.first; b <= span.last; ++b) {
            const auto& w = bytes_[static_cast<size_t>(b)];
            for (const Writer& x : w)
                if (x.device != 0 && x.device != device)
                    return x;
        }
        return {};
    }
    void add(const Writer& self, const ByteSpan& span) {
        for (int b = span.first; b <= span.last; ++b) {
            auto& w = bytes_[static_cast<size_t>(b)];
            if (w[0].device == 0)
                w[0] = self;
            else if (w[1].device == 0 && w[0].device != self.device)
                w[1] = self;
        }
    }

private:
    std::vector<std::array<Writer, 2>> bytes_ = std::vector<std::array<Writer, 2>>(Memory_Size);
};

void add_writers(UplinkWriters& writers, const TDeviceLoRa& device, int number, size_t rules) {
    if (!device.FEnable)
        return;
    for (size_t k = 0; k < rules; ++k)
        if (const TRuleLoRa& r = device.UpLinkRules[k]; r.FEnable)
            if (const auto span = rule_bytes(r))
                writers.add({number, static_cast<int>(k) + 1}, *span);
}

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

} // namespace

std::optional<ByteSpan> rule_bytes(const TRuleLoRa& rule) {
    const int32_t position = read_whole_number(rule.FPosBit, -1);
    const int32_t count = read_whole_number(rule.FNumBits, -1);
    if (position < 0 || count < 1 || int64_t{position} + count > Memory_Size)
        return std::nullopt;
    return ByteSpan{position, position + count - 1};
}

RuleSet relative_rules(const TDeviceLoRa& device) {
    Extent all;
    for (const auto* rules : {&device.UpLinkRules, &device.DownLinkRules})
        for (const TRuleLoRa& r : *rules)
            if (const auto span = rule_bytes(r))
                all.add(*span);
    const int shift = all.empty() ? 0 : -all.first;
    return {shifted(device.UpLinkRules, shift), shifted(device.DownLinkRules, shift)};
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
    std::array<Extent, 2> extent; // uplink, downlink
    if (auto m = extent_of(rules.uplink, Msg_Place_Unreadable_Up, extent[0]))
        return refuse(*m);
    if (auto m = extent_of(rules.downlink, Msg_Place_Unreadable_Down, extent[1]))
        return refuse(*m);
    Extent all = extent[0];
    if (!extent[1].empty())
        all.add({extent[1].first, extent[1].last});

    std::vector<bool> is_target(LoRaWANDeviceList::Size);
    for (const int t : targets) {
        if (t == source)
            return refuse(refusal(Msg_Place_Source_Target, {int64_t{t} + 1}));
        is_target.at(static_cast<size_t>(t)) = true;
    }
    // What stays in the memory: every saved device's rules but those the copies replace.
    const int saved = saved_devices(list);
    Occupancy occupied;
    for (int i = 0; i < saved; ++i)
        if (options.keep || !is_target[static_cast<size_t>(i)]) {
            occupied.add(list[i].UpLinkRules, 0);
            occupied.add(list[i].DownLinkRules, 1);
        }

    const std::array<const std::vector<TRuleLoRa>*, 2> kinds{&rules.uplink, &rules.downlink};
    const bool fixed = options.start || options.stride;
    const int start = options.start.value_or(occupied.last_any() + 1);
    const int stride = options.stride.value_or(all.empty() ? 0 : all.length());
    for (size_t k = 0; k < targets.size(); ++k) {
        const int device = targets[k];
        DeviceBlock block{device, {}, {}, {}, {}};
        std::array<LinkBlock*, 2> blocks{&block.uplink, &block.downlink};
        std::array<std::vector<TRuleLoRa>, 2> copies;
        for (size_t kind = 0; kind < 2; ++kind) {
            const Extent& e = extent[kind];
            int shift = 0;
            if (fixed) {
                const int64_t first = start + static_cast<int64_t>(k) * stride;
                if (!all.empty() && (first < 0 || first + all.length() > Memory_Size))
                    return refuse(refusal(Msg_Place_Past_End, {int64_t{device} + 1, all.length(), first, Memory_Size}));
                shift = all.empty() ? 0 : static_cast<int>(first) - all.first;
            } else if (!e.empty()) {
                const int first = occupied.first_free(occupied.last_used[kind] + 1, e.length());
                if (first + e.length() > Memory_Size)
                    return refuse(refusal(Msg_Place_Past_End, {int64_t{device} + 1, e.length(),
                                                               occupied.last_used[kind] + 1, Memory_Size}));
                shift = first - e.first;
            }
            if (!e.empty()) {
                *blocks[kind] = {e.first + shift, e.last + shift, static_cast<int>(kinds[kind]->size())};
                if (!fixed) {
                    occupied.take(blocks[kind]->first, blocks[kind]->last);
                    occupied.last_used[kind] = std::max(occupied.last_used[kind], blocks[kind]->last);
                }
            } else {
                // Only rules that take no readable bytes: no block.
                *blocks[kind] = {0, -1, static_cast<int>(kinds[kind]->size())};
            }
            copies[kind] = shifted(*kinds[kind], shift);
        }
        const TDeviceLoRa& target = list[device];
        block.uplink_rules = options.keep ? target.UpLinkRules : std::vector<TRuleLoRa>{};
        block.downlink_rules = options.keep ? target.DownLinkRules : std::vector<TRuleLoRa>{};
        block.uplink_rules.insert(block.uplink_rules.end(), copies[0].begin(), copies[0].end());
        block.downlink_rules.insert(block.downlink_rules.end(), copies[1].begin(), copies[1].end());
        for (const auto* list_after : {&block.uplink_rules, &block.downlink_rules})
            if (list_after->size() > static_cast<size_t>(TDeviceLoRa::Max_Rules))
                return refuse(refusal(Msg_Place_Rule_Limit, {int64_t{device} + 1,
                                                             static_cast<int64_t>(list_after->size()),
                                                             TDeviceLoRa::Max_Rules}));
        // The copies pass the check OK makes, under the numbers they get in their device.
        if (auto m = check_copies(block.uplink_rules, copies[0].size(), true, device + 1))
            return refuse(*m);
        if (auto m = check_copies(block.downlink_rules, copies[1].size(), false, device + 1))
            return refuse(*m);
        out.devices.push_back(std::move(block));
    }

    // Overlaps between uplink writers of different devices, as the field checks warn of them.
    UplinkWriters writers;
    for (int i = 0; i < saved; ++i)
        add_writers(writers, list[i], i + 1, is_target[static_cast<size_t>(i)] && !options.keep ? 0 : list[i].UpLinkRules.size());
    for (const DeviceBlock& b : out.devices) {
        if (!list[b.device].FEnable)
            continue;
        const size_t kept = options.keep ? list[b.device].UpLinkRules.size() : 0;
        for (size_t r = kept; r < b.uplink_rules.size(); ++r) {
            const TRuleLoRa& rule = b.uplink_rules[r];
            const auto span = rule.FEnable ? rule_bytes(rule) : std::nullopt;
            if (!span)
                continue;
            const Writer self{b.device + 1, static_cast<int>(r) + 1};
            if (const Writer other = writers.other_than(self.device, *span); other.device != 0)
                return refuse(refusal(Msg_Place_Collision,
                                      {self.device, self.rule, span->first, span->last, other.device, other.rule}));
            writers.add(self, *span);
        }
    }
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
