#include "core/common/Xml.h"

#include "core/common/AtomicFile.h"
#include "core/common/Error.h"

#include <sstream>

namespace tessera {

bool load_xml_file(pugi::xml_document& doc, const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    const std::string bytes = read_file_bytes(path);
    // A value of blanks only is a value: the editors and the compiler must read it the same way.
    const pugi::xml_parse_result r =
        doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!r)
        throw Error("File " + path.string() + " is not valid XML: " + r.description() + " at offset " +
                    std::to_string(r.offset));
    return true;
}

pugi::xml_node root_element(const pugi::xml_document& doc) {
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element)
            return n;
    return {};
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
