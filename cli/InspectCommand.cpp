/*
 * Dumps a bank image file as indented text or as JSON: its bank number, size, SHA-256 and the
 * problems the inspector found. Both forms walk the same DumpNode tree from Inspect_Bank_File. The
 * JSON form places that tree under a new top object, while the text form prints it recursively.
 * Problems make the status Exit_Failure, after the full dump has been written.
 */
#include "Arguments.h"
#include "Cli.h"
#include "JsonOutput.h"

#include "core/common/Sha256.h"
#include "core/compiler/BankInspector.h"

#include <filesystem>
#include <ostream>
#include <string>

namespace tessera::cli {
namespace {

bool is_scalar(const DumpNode& n) {
    return n.kind != DumpNode::Kind::Object && n.kind != DumpNode::Kind::Array;
}

bool all_scalars(const DumpNode& n) {
    for (const DumpNode& c : n.children)
        if (!is_scalar(c))
            return false;
    return true;
}


// Each level indents by two blanks. A scalar prints as name: value, and a verbatim array prints
// its lines without indent. An array of scalars prints on one line, e.g. name: [1, 2, 3]. Anything
// else prints its name, or its name and " none" when it is empty, then recurses one level deeper.
void write_readable(std::ostream& out, const DumpNode& node, size_t depth) {
    const std::string indent(depth * 2, ' ');
    for (const DumpNode& c : node.children) {
        if (is_scalar(c)) {
            out << indent << c.name << ": " << c.readable_value() << '\n';
        } else if (c.kind == DumpNode::Kind::Array && c.verbatim) {
            out << indent << c.name << ":\n";
            for (const DumpNode& line : c.children)
                out << line.text << '\n';
        } else if (c.kind == DumpNode::Kind::Array && all_scalars(c)) {
            out << indent << c.name << ": [";
            for (size_t i = 0; i < c.children.size(); ++i)
                out << (i > 0 ? ", " : "") << c.children[i].readable_value();
            out << "]\n";
        } else {
            out << indent << c.name << ':' << (c.children.empty() ? " none" : "") << '\n';
            write_readable(out, c, depth + 1);
        }
    }
}

} // namespace

int cmd_inspect(const Args& arguments, std::ostream& out, std::ostream& err) {
    const ParsedArgs args(arguments, {{"--json", false}});
    const bool json = args.flag("--json");
    const std::filesystem::path file = existing_file(args.expect_operands({"FILE"})[0], "Bank file");
    const BankDump dump = Inspect_Bank_File(file);
    // The fingerprint a commissioning report gives, so that a file on a laptop can be matched to it.
    const std::string sha256 = sha256_file_hex(file);
    if (json) {
        DumpNode top;
        top.add_text("File", dump.file_name);
        top.add_number("Bank", static_cast<uint64_t>(dump.bank));
        top.add_number("Size", dump.size);
        top.add_text("SHA-256", sha256);
        DumpNode& problems = top.add_array("Problems");
        for (const std::string& p : dump.problems)
            problems.add_text("", p);
        // The dump's top-level children follow the header fields and Problems as siblings within
        // the same top object.
        top.children.insert(top.children.end(), dump.root.children.begin(), dump.root.children.end());
        write_json(out, top, 0);
        out << '\n';
    } else {
        out << "File: " << dump.file_name << "\nBank: " << dump.bank << "\nSize: " << dump.size << " bytes\nSHA-256: " << sha256
            << '\n';
        write_readable(out, dump.root, 0);
        // Problems come last in the text form but before the dump's own fields in the JSON form.
        out << "Problems:" << (dump.problems.empty() ? " none" : "") << '\n';
        for (const std::string& p : dump.problems)
            out << "  " << p << '\n';
    }
    // The dump is complete either way; the status tells a script whether the image is sound.
    if (!dump.problems.empty()) {
        err << "tessera-cli inspect: " << dump.problems.size() << " problem(s) found in " << dump.file_name << '\n';
        return Exit_Failure;
    }
    return Exit_OK;
}

} // namespace tessera::cli
