/*
 * Writes a DumpNode tree as JSON. write_json writes scalars directly and recurses into objects and
 * arrays, using write_json_string for both names and text values. Indentation grows by two blanks
 * per depth, and each closing bracket returns to its parent's indent.
 */
#include "JsonOutput.h"

#include <cstdio>
#include <ostream>
#include <string>

namespace tessera::cli {

void write_json_string(std::ostream& out, const std::string& s) {
    out << '"';
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out << "\\\"";
            break;
        case '\\':
            out << "\\\\";
            break;
        case '\n':
            out << "\\n";
            break;
        case '\t':
            out << "\\t";
            break;
        case '\r':
            out << "\\r";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04X", c);
                out << buf;
            } else {
                out << ch;
            }
        }
    }
    out << '"';
}

void write_json(std::ostream& out, const DumpNode& n, size_t depth) {
    switch (n.kind) {
    case DumpNode::Kind::Text:
        write_json_string(out, n.text);
        return;
    case DumpNode::Kind::Bool:
        out << (n.flag ? "true" : "false");
        return;
    case DumpNode::Kind::Number:
        out << n.number;
        return;
    default:
        break;
    }
    const bool array = n.kind == DumpNode::Kind::Array;
    // An empty object or array prints on one line as {} or [].
    if (n.children.empty()) {
        out << (array ? "[]" : "{}");
        return;
    }
    const std::string inner((depth + 1) * 2, ' ');
    out << (array ? "[\n" : "{\n");
    for (size_t i = 0; i < n.children.size(); ++i) {
        out << inner;
        if (!array) {
            write_json_string(out, n.children[i].name);
            out << ": ";
        }
        write_json(out, n.children[i], depth + 1);
        // A comma follows every child but the last.
        out << (i + 1 < n.children.size() ? ",\n" : "\n");
    }
    out << std::string(depth * 2, ' ') << (array ? ']' : '}');
}

} // namespace tessera::cli
