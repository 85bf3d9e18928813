#pragma once

#include <cstring>
#include <filesystem>
#include <span>
#include <string>

#include <pugixml.hpp>

namespace tessera {

// Loads a whole XML file. Returns false when the file does not exist; throws tessera::UnusableFileError when it
// exists as anything but a regular file, and tessera::Error naming the file and the parser's description when
// it is not well-formed or cannot be read. An element whose only
// content is blanks keeps them as its text.
bool load_xml_file(pugi::xml_document& doc, const std::filesystem::path& path);

// Attribute lookups that go on from where the previous lookup on the same element ended. The files this
// program writes store attributes in the order the readers ask for them, so a lookup usually compares a single
// name instead of every name before it; any other order still finds every attribute.
class AttributeLookup {
public:
    pugi::xml_attribute operator()(pugi::xml_node node, const char* name) {
        if (node == node_ && next_ && std::strcmp(next_.name(), name) == 0) {
            const pugi::xml_attribute found = next_;
            next_ = found.next_attribute();
            return found;
        }
        return search(node, name);
    }

private:
    pugi::xml_attribute search(pugi::xml_node node, const char* name);

    pugi::xml_node node_;
    pugi::xml_attribute next_;
};

// The values of one element's attributes `names`, in one pass over the element's attributes: `values[i]` is
// the value of `names[i]`, nullptr when the element has no such attribute. Files this program writes store the
// attributes in the order asked, so each costs a single name comparison; any other order is still found, and
// of a repeated name the first counts, as with pugixml's own lookup. Unasked attributes after the last asked
// one are not visited.
void read_attributes(pugi::xml_node node, std::span<const char* const> names, std::span<const char*> values);

// The document's first element, passing over a declaration, comment or processing instruction before it.
pugi::xml_node root_element(const pugi::xml_document& doc);

// An element's value: all its text and CDATA pieces joined, whatever comments or elements stand between them.
std::string element_text(pugi::xml_node element);

// The exact bytes the program writes: UTF-8, no declaration, no indentation, no line breaks.
std::string to_compact_xml(const pugi::xml_document& doc);

// to_compact_xml + write_file_atomically.
void save_xml_file(const pugi::xml_document& doc, const std::filesystem::path& path);

} // namespace tessera
