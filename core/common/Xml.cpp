#include "core/common/Xml.h"

#include "core/common/AtomicFile.h"
#include "core/common/Error.h"
#include "core/common/FileKind.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tessera {

bool load_xml_file(pugi::xml_document& doc, const std::filesystem::path& path) {
    // Anything but a regular file is an error: taken as missing, it would be read as defaults and replaced.
    if (!regular_file_or_missing(path))
        return false;
    // One read straight into a buffer that the document owns and parses in place: the file's bytes are never
    // copied, which matters for the largest files.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        throw Error("Cannot read file " + path.string());
    const std::streamoff size = in.tellg();
    in.seekg(0);
    if (size < 0 || !in)
        throw Error("Cannot read file " + path.string());
    const size_t length = static_cast<size_t>(size);
    void* buffer = pugi::get_memory_allocation_function()(length > 0 ? length : 1);
    if (buffer == nullptr)
        throw Error("Cannot read file " + path.string() + ": out of memory");
    if (!in.read(static_cast<char*>(buffer), size)) {
        pugi::get_memory_deallocation_function()(buffer);
        throw Error("Cannot read file " + path.string());
    }
    // A value of blanks only is a value: the editors and the compiler must read it the same way.
    const pugi::xml_parse_result r =
        doc.load_buffer_inplace_own(buffer, length, pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!r)
        throw Error("File " + path.string() + " is not valid XML: " + r.description() + " at offset " +
                    std::to_string(r.offset));
    return true;
}

pugi::xml_attribute AttributeLookup::search(pugi::xml_node node, const char* name) {
    if (node != node_) {
        node_ = node;
        next_ = node.first_attribute();
    }
    // From the attribute after the last one found to the end, then from the first up to there.
    for (pugi::xml_attribute a = next_; a; a = a.next_attribute())
        if (std::strcmp(a.name(), name) == 0) {
            next_ = a.next_attribute();
            return a;
        }
    for (pugi::xml_attribute a = node.first_attribute(); a != next_; a = a.next_attribute())
        if (std::strcmp(a.name(), name) == 0) {
            next_ = a.next_attribute();
            return a;
        }
    return {};
}

namespace {

bool same_name(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

} // namespace

void read_attributes(pugi::xml_node node, std::span<const char* const> names, std::span<const char*> values) {
    const size_t n = std::min(names.size(), values.size());
    const char* const* name_of = names.data();
    const char** value_of = values.data();
    std::fill_n(value_of, n, nullptr);
    size_t expected = 0; // the name the stored order gives next
    size_t left = n;
    for (pugi::xml_attribute a = node.first_attribute(); left > 0 && a; a = a.next_attribute()) {
        const char* name = a.name();
        size_t i = expected;
        if (i >= n || !same_name(name, name_of[i])) {
            for (i = 0; i < n && !same_name(name, name_of[i]); ++i) {
            }
            if (i == n)
                continue;
        }
        if (value_of[i] != nullptr) // a repeated name: the first counts
            continue;
        value_of[i] = a.value();
        --left;
        expected = i + 1;
    }
}

pugi::xml_node root_element(const pugi::xml_document& doc) {
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element)
            return n;
    return {};
}

std::string element_text(pugi::xml_node element) {
    std::string text;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
    return text;
}

std::string to_compact_xml(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

void save_xml_file(const pugi::xml_document& doc, const std::filesystem::path& path) {
    write_file_atomically(path, to_compact_xml(doc));
}

} // namespace tessera
