/*
 * Compares either two projects through Diff_Projects, or, with --images, two bank images or two
 * folders holding them. It prints the differences as readable lines or as a JSON array. Both paths
 * produce DiffEntry records of file, item, field, change and the values before and after; the
 * writers only format them. The exit status tells equal from different.
 */
#include "Arguments.h"
#include "Cli.h"
#include "JsonOutput.h"
#include "ProjectArgument.h"

#include "core/compiler/BankInspector.h"
#include "core/compiler/ConfigurationDiff.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace tessera::cli {
namespace {

namespace fs = std::filesystem;

// The bank files a folder names: its own when it holds them (a --out folder of compile), else its bin folder.
fs::path bank_folder(const fs::path& dir) {
    std::error_code ec;
    // A folder holding either bank file counts as a bank folder. For example, a compile --out
    // folder holding only bank1.bin is used as it stands, while a project folder gives dir/bin. An
    // error from exists counts as absent.
    return fs::exists(dir / "bank1.bin", ec) || fs::exists(dir / "bank2.bin", ec) ? dir : dir / "bin";
}

std::vector<DiffEntry> diff_images(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    // Two files are compared directly, labelled with the first file's name; a mix of a file and a
    // folder is refused below.
    if (fs::is_regular_file(a, ec) && fs::is_regular_file(b, ec))
        return Diff_Bank_Images(Inspect_Bank_File(a), Inspect_Bank_File(b), a.filename().string());
    if (!fs::is_directory(a, ec) || !fs::is_directory(b, ec))
        throw UsageError("--images compares two bank files or two folders holding them");
    std::vector<DiffEntry> out;
    // A bank present in only one folder counts as a whole file added or removed; a bank present in
    // neither is skipped without output.
    for (const char* name : {"bank1.bin", "bank2.bin"}) {
        const fs::path file_a = bank_folder(a) / name;
        const fs::path file_b = bank_folder(b) / name;
        const bool in_a = fs::is_regular_file(file_a, ec);
        const bool in_b = fs::is_regular_file(file_b, ec);
        if (in_a && in_b) {
            const std::vector<DiffEntry> d = Diff_Bank_Images(Inspect_Bank_File(file_a), Inspect_Bank_File(file_b), name);
            out.insert(out.end(), d.begin(), d.end());
        } else if (in_a != in_b) {
            // A file present only in the first folder counts as removed going from a to b.
            out.push_back({name, "", "", in_a ? DiffEntry::Change::Removed : DiffEntry::Change::Added, {}, {}});
        }
    }
    return out;
}

std::string quoted(const std::string& text) {
    return '"' + text + '"';
}

void write_readable(std::ostream& out, const std::vector<DiffEntry>& entries) {
    for (const DiffEntry& e : entries) {
        out << e.file << ':';
        if (!e.item.empty())
            out << ' ' << e.item << ':';
        if (!e.field.empty())
            out << ' ' << e.field << ':';
        switch (e.change) {
        case DiffEntry::Change::Changed:
            // A changed field prints as file: item: field: "before" -> "after"; an empty item or
            // field drops its part.
            out << ' ' << quoted(e.before) << " -> " << quoted(e.after);
            break;
        case DiffEntry::Change::Added:
            // A whole record added or removed shows no value; a single field shows its new value,
            // or its old one when removed.
            out << " added" << (e.field.empty() ? "" : ' ' + quoted(e.after));
            break;
        case DiffEntry::Change::Removed:
            out << " removed" << (e.field.empty() ? "" : ' ' + quoted(e.before));
            break;
        }
        out << '\n';
    }
    if (entries.empty())
        out << "no differences\n";
}

void write_json_entries(std::ostream& out, const std::vector<DiffEntry>& entries) {
    DumpNode list;
    list.kind = DumpNode::Kind::Array;
    for (const DiffEntry& e : entries) {
        DumpNode& n = list.add_object("");
        n.add_text("file", e.file);
        n.add_text("item", e.item);
        n.add_text("field", e.field);
        // Any change that is neither added nor removed is written as changed.
        const char* change = e.change == DiffEntry::Change::Added     ? "added"
                             : e.change == DiffEntry::Change::Removed ? "removed"
                                                                      : "changed";
        n.add_text("change", change);
        // A whole record added or removed has no value of its own.
        if (!e.field.empty() && e.change != DiffEntry::Change::Added)
            n.add_text("before", e.before);
        if (!e.field.empty() && e.change != DiffEntry::Change::Removed)
            n.add_text("after", e.after);
    }
    write_json(out, list);
    out << '\n';
}

} // namespace

int cmd_diff(const Args& arguments, std::ostream& out, std::ostream&) {
    const ParsedArgs args(arguments, {{"--images", false}, {"--json", false}, Workspace_Option});
    const Args& operands = args.expect_operands({"PROJECT_A", "PROJECT_B"});
    std::vector<DiffEntry> entries;
    if (args.flag("--images"))
        entries = diff_images(operands[0], operands[1]);
    else
        entries = Diff_Projects(project_argument(operands[0], args), project_argument(operands[1], args));
    if (args.flag("--json"))
        write_json_entries(out, entries);
    else
        write_readable(out, entries);
    // As diff does: a script tells equal from different by the status.
    return entries.empty() ? Exit_OK : Exit_Failure;
}

} // namespace tessera::cli
