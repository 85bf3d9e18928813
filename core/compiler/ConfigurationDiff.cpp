/*
 * Compares two projects, or two decoded bank images, by turning each into a DumpNode tree and
 * walking the two trees together. For projects, project_tree reads ParGen.xml, the gateway file
 * and the S7 protocol file into three objects in a fixed order, so Diff_Projects can pair the
 * roots' children by index. TreeDiff matches children by name or position and appends one
 * DiffEntry per differing value, per value present on one side only, and per whole object added or
 * removed. The separator builds nested item paths: ", " for project records and "." for bank
 * fields.
 */
#include "core/compiler/ConfigurationDiff.h"

#include "core/common/Text.h"
#include "core/lorawan/LoRaWAN_Gateway_Xml.h"
#include "core/lorawan/LoRaWAN_ProjectFile.h"
#include "core/s7/S7ProjectFile.h"
#include "core/s7/S7Rules.h"
#include "core/settings/ParGen.h"

#include <map>
#include <tuple>

namespace tessera {
namespace {

using Kind = DumpNode::Kind;

bool is_scalar(const DumpNode& n) {
    return n.kind != Kind::Object && n.kind != Kind::Array;
}

// Walks two trees side by side: objects match their children by name, arrays by position.
class TreeDiff {
public:
    TreeDiff(std::string file, std::string separator, std::vector<DiffEntry>& out)
        : file_(std::move(file)), separator_(std::move(separator)), out_(out) {}

    // Object children are keyed by name, or by index when they have no name; array children are
    // always keyed by index. Keys found only in a are Removed and keys found in both are paired,
    // in a's order. Keys of b not seen in a follow as Added, in b's order. emplace keeps the first
    // child of b when a key repeats.
    void compare(const DumpNode& a, const DumpNode& b, const std::string& item) {
        const bool array = a.kind == Kind::Array;
        std::map<std::string, const DumpNode*> in_b;
        for (size_t i = 0; i < b.children.size(); ++i)
            in_b.emplace(key(b.children[i], i, array), &b.children[i]);
        std::map<std::string, bool> seen;
        for (size_t i = 0; i < a.children.size(); ++i) {
            const DumpNode& child = a.children[i];
            const std::string k = key(child, i, array);
            seen[k] = true;
            const auto it = in_b.find(k);
            if (it == in_b.end())
                one_side(child, item, k, DiffEntry::Change::Removed);
            else
                pair(child, *it->second, item, k);
        }
        for (size_t i = 0; i < b.children.size(); ++i) {
            const std::string k = key(b.children[i], i, array);
            if (!seen.count(k))
                one_side(b.children[i], item, k, DiffEntry::Change::Added);
        }
    }

private:
    static std::string key(const DumpNode& n, size_t index, bool array) {
        return array || n.name.empty() ? std::to_string(index) : n.name;
    }
    std::string join(const std::string& item, const std::string& k) const {
        // With separator ", ", item "device 0004A30B001C0530" and key "uplink rule 2" give "device
        // 0004A30B001C0530, uplink rule 2". At the top level the item is empty, so the key stands
        // alone.
        return item.empty() ? k : item + separator_ + k;
    }

    // Two scalars give one Changed entry when their texts differ. Two containers recurse with the
    // key appended to the item. A scalar facing a container is reported as the old side Removed
    // and the new side Added under the same key.
    void pair(const DumpNode& a, const DumpNode& b, const std::string& item, const std::string& k) {
        if (is_scalar(a) && is_scalar(b)) {
            const std::string before = a.readable_value();
            const std::string after = b.readable_value();
            if (before != after)
                out_.push_back({file_, item, k, DiffEntry::Change::Changed, before, after});
        } else if (!is_scalar(a) && !is_scalar(b)) {
            compare(a, b, join(item, k));
        } else {
            one_side(a, item, k, DiffEntry::Change::Removed);
            one_side(b, item, k, DiffEntry::Change::Added);
        }
    }

    // A container is reported as a whole: its path goes into item, field stays empty, and it has
    // no before or after. A scalar keeps its key as field and puts its value in after when Added,
    // or in before when Removed.
    void one_side(const DumpNode& n, const std::string& item, const std::string& k, DiffEntry::Change change) {
        DiffEntry e{file_, item, k, change, {}, {}};
        if (!is_scalar(n)) {
            e.item = join(item, k);
            e.field.clear();
        } else {
            (change == DiffEntry::Change::Added ? e.after : e.before) = n.readable_value();
        }
        out_.push_back(std::move(e));
    }

    std::string file_;
    std::string separator_;
    std::vector<DiffEntry>& out_;
};

const char* yes_no(bool flag) {
    return flag ? "Y" : "N";
}

// Uplink rules carry the test fields and downlink rules the trigger and timer fields. Both share
// Enable, Port, the bit fields, PositionBit and Mnemonic, in this order.
void add_rule(DumpNode& device, const std::string& name, const TRuleLoRa& r, bool downlink) {
    DumpNode& n = device.add_object(name);
    n.add_text("Enable", yes_no(r.FEnable));
    n.add_text("Port", r.FPort);
    if (!downlink) {
        n.add_text("StartTest", r.FStartTest);
        n.add_text("LenTest", r.FLenTest);
        n.add_text("HexTest", yes_no(r.FHexTest));
        n.add_text("ValueTest", r.FValueTest);
    }
    n.add_text("StartBit", r.FStartBit);
    n.add_text("NumberBits", r.FNumBits);
    if (downlink) {
        n.add_text("OnChange", yes_no(r.FOnChange));
        n.add_text("OnCommand", yes_no(r.FOnCMD));
        n.add_text("OnTimer", yes_no(r.FOnTimer));
        n.add_text("Time", r.FTime);
    }
    n.add_text("PositionBit", r.FPosBit);
    n.add_text("Mnemonic", r.FMnemonic);
}

// The project as the three windows read it, one object per file.
DumpNode project_tree(const std::filesystem::path& dir) {
    DumpNode root;
    DumpNode& settings = root.add_object("ParGen.xml");
    for (const auto& [element, text] : par_gen_elements(load_par_gen(dir / "ParGen.xml")))
        settings.add_text(element, text);

    DumpNode& gateway = root.add_object(LoRaWAN_Gateway_File_Name);
    LoRaWANDeviceList list;
    load_lorawan_gateway(dir / LoRaWAN_Gateway_File_Name, Is_a_Master(dir / "ParGen.xml"), list);
    std::map<std::string, int> euis;
    for (const TDeviceLoRa& d : list.devices()) {
        std::string eui = to_upper_ascii(trim_view(d.FDeviceEUI));
        // A device with a blank Device EUI has no key to be matched by, so it gets no object and
        // is left out of the comparison.
        if (eui.empty())
            continue;
        // A Device EUI used twice: the second is matched with the other project's second.
        if (const int n = ++euis[eui]; n > 1)
            eui += " (" + std::to_string(n) + ")";
        DumpNode& n = gateway.add_object("device " + eui);
        const std::pair<const char*, const std::string*> fields[] = {
            {"DeviceEUI", &d.FDeviceEUI},      {"JoinEUI", &d.FJoinEUI},
            {"DeviceName", &d.FDeviceName},    {"ActivationMethod", &d.FActMethod},
            {"NetworkSessionKey", &d.FNetSessKey}, {"ApplicationSessionKey", &d.FAppSessKey},
            {"ApplicationKey", &d.FAppKey},    {"DeviceAddress", &d.FDevAdd},
            {"Class", &d.FClassLoRa},          {"DiagTimeOut", &d.FDiagTimeOut},
            {"RX2_Datarate", &d.FRX2Datarate}, {"Mnemonic", &d.FMnemonic},
        };
        n.add_text("Enable", yes_no(d.FEnable));
        for (const auto& [name, text] : fields)
            n.add_text(name, *text);
        for (size_t k = 0; k < d.UpLinkRules.size(); ++k)
            add_rule(n, "uplink rule " + std::to_string(k + 1), d.UpLinkRules[k], false);
        for (size_t k = 0; k < d.DownLinkRules.size(); ++k)
            add_rule(n, "downlink rule " + std::to_string(k + 1), d.DownLinkRules[k], true);
    }

    DumpNode& s7 = root.add_object(S7_Protocol_File_Name);
    S7Tables tables;
    load_s7_protocol(dir / S7_Protocol_File_Name, tables);
    // Rows run from 1 to s7_used_rows. Column c runs from 1 to one less than the layout's column
    // count and is named by attributes[c - 1].
    for (const auto& [table, layout, name] : {std::tuple{&tables.read, &s7_read_layout(), "read rule "},
                                              std::tuple{&tables.write, &s7_write_layout(), "write rule "}}) {
        const int rows = s7_used_rows(*table);
        for (int r = 1; r <= rows; ++r) {
            DumpNode& n = s7.add_object(name + std::to_string(r));
            for (int c = 1; c < layout->columns(); ++c)
                n.add_text(layout->attributes[static_cast<size_t>(c - 1)], table->text(r, c));
        }
    }
    return root;
}

} // namespace

// Both trees always hold the same three file objects in the same order, so index i names the same
// file on each side. That object's name becomes the file of its entries.
std::vector<DiffEntry> Diff_Projects(const std::filesystem::path& a, const std::filesystem::path& b) {
    const DumpNode tree_a = project_tree(a);
    const DumpNode tree_b = project_tree(b);
    std::vector<DiffEntry> out;
    for (size_t i = 0; i < tree_a.children.size(); ++i)
        TreeDiff(tree_a.children[i].name, ", ", out).compare(tree_a.children[i], tree_b.children[i], "");
    return out;
}

std::vector<DiffEntry> Diff_Bank_Images(const BankDump& a, const BankDump& b, const std::string& file) {
    std::vector<DiffEntry> out;
    // A size difference comes first, as a Changed entry with an empty item and the field "Size".
    // The field-by-field walk follows either way.
    if (a.size != b.size)
        out.push_back({file, "", "Size", DiffEntry::Change::Changed, std::to_string(a.size), std::to_string(b.size)});
    TreeDiff(file, ".", out).compare(a.root, b.root, "");
    return out;
}

} // namespace tessera
