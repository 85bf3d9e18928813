/*
 * Keeps the program's settings in a small XML file, using pugixml for parsing and writing.
 * read_settings always resets the values to their defaults first, so any early return leaves a
 * complete set, and only then overwrites each value found in the file. settings_document builds
 * the same group/element layout that read_settings looks for, and Save_Setting hands that text to
 * write_file_atomically.
 */
#include "core/shell/SettingsFile.h"

#include "core/common/AtomicFile.h"
#include "core/common/Text.h"
#include "core/common/Xml.h"
#include "core/common/TextDecoding.h"
#include "core/shell/AppValues.h"

#include <optional>
#include <pugixml.hpp>

namespace tessera {
namespace {

constexpr const char* Default_IP_Address = "192.168.2.205";
constexpr const char* Default_Language = "English";

// The text content of an element; nullopt when it is missing or holds elements instead of text.
std::optional<std::string> element_text(pugi::xml_node parent, const char* name) {
    const pugi::xml_node node = parent.child(name);
    if (!node)
        return std::nullopt;
    // An element that holds any child element counts as missing, so
    // <projectname><x/></projectname> gives the caller's fallback rather than some partial text.
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            return std::nullopt;
    return tessera::element_text(node);
}

// A file saved by an editor in another encoding must not put malformed UTF-8 into the values (and from
// there into the next file written): such bytes become U+FFFD, as in the language files.
std::string value_or(pugi::xml_node root, const char* group, const char* name, const char* fallback) {
    // A missing group gives an empty node whose child is empty too, so the fallback is used; the
    // fallback itself also passes the UTF-8 check.
    const std::string text = element_text(root.child(group), name).value_or(fallback);
    return valid_utf8(text) ? text : sanitise_utf8(text);
}

bool flag(pugi::xml_node group, const char* name) {
    // Only the exact text "1" is true: "true", "01" or " 1" (blanks are kept by parse_ws_pcdata)
    // are false, as is a missing element or group.
    return element_text(group, name) == "1";
}

// These are the same fields read_settings fills below, so a failed read never leaves a value from
// an earlier read.
void set_defaults(AppValues& app) {
    app.Name_Project.clear();
    app.Update_IP_Address = Default_IP_Address;
    app.Language = Default_Language;
    app.Enable_Internet = false;
    app.Enable_Update = false;
    app.Enable_Jump_Field_Tables = false;
    app.Double_Click_Auto_Size = false;
}

void add_text(pugi::xml_node parent, const char* name, const std::string& value) {
    pugi::xml_node node = parent.append_child(name);
    // An empty value gets no text node, so the element is written as an empty element.
    if (!value.empty())
        node.append_child(pugi::node_pcdata).set_value(value.c_str());
}

} // namespace

std::filesystem::path settings_file_path(const AppValues& app) {
    return app.Dir_Workspace / "Tessera.xml";
}

void read_settings(AppValues& app, const std::filesystem::path& file) {
    // Defaults come first because every return below simply stops, leaving whatever has been set
    // so far.
    set_defaults(app);
    std::string bytes;
    // Exceptions from reading the file become all defaults, so read_settings itself never throws
    // for a bad file.
    try {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec))
            return;
        bytes = read_file_bytes(file);
    } catch (const std::exception&) {
        return;
    }
    pugi::xml_document doc;
    // Blanks in a value are kept as written, also around CDATA sections.
    if (!doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata))
        return;
    const pugi::xml_node root = root_element(doc);
    if (!root)
        return;

    app.Name_Project = value_or(root, "lastproj", "projectname", "");
    app.Update_IP_Address = value_or(root, "lastipadd", "ipaddress", Default_IP_Address);
    app.Language = value_or(root, "lastlang", "language", Default_Language);
    // All four flags sit under the one lastinternet group; without that group each flag reads as
    // false.
    const pugi::xml_node internet = root.child("lastinternet");
    app.Enable_Internet = flag(internet, "enable_internet");
    app.Enable_Update = flag(internet, "enable_update");
    app.Enable_Jump_Field_Tables = flag(internet, "enable_jump_field_tables");
    app.Double_Click_Auto_Size = flag(internet, "Double_Click_Auto_Size");
}

std::string settings_document(const AppValues& app) {
    pugi::xml_document doc;
    // The names written here must match the ones read_settings looks up; renaming one side only
    // drops that value on the next start.
    pugi::xml_node root = doc.append_child("Conf_Settings");
    add_text(root.append_child("lastproj"), "projectname", app.Name_Project);
    add_text(root.append_child("lastipadd"), "ipaddress", app.Update_IP_Address);
    add_text(root.append_child("lastlang"), "language", app.Language);
    pugi::xml_node internet = root.append_child("lastinternet");
    add_text(internet, "enable_internet", app.Enable_Internet ? "1" : "0");
    add_text(internet, "enable_update", app.Enable_Update ? "1" : "0");
    add_text(internet, "enable_jump_field_tables", app.Enable_Jump_Field_Tables ? "1" : "0");
    add_text(internet, "Double_Click_Auto_Size", app.Double_Click_Auto_Size ? "1" : "0");
    return to_compact_xml(doc);
}

void Save_Setting(const AppValues& app, const std::filesystem::path& file) {
    // Any failure to write propagates to the caller; there is no fallback here.
    write_file_atomically(file, settings_document(app));
}

} // namespace tessera
