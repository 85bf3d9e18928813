#pragma once

#include "core/common/Error.h"
#include "core/common/Xml.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace tessera {

// Where a reader of LoRaWAN_Gateway.xml is, so that a missing element or attribute is reported with the
// device and rule it belongs to. Turned into text only when something fails.
struct GatewayXmlPlace {
    const std::filesystem::path& file;
    size_t device = 0; // 1-based position among the device elements; 0: not inside a device
    const char* rules = nullptr;
    size_t rule = 0;
    // Lookups on one element go on where the previous one ended (see AttributeLookup).
    mutable AttributeLookup lookup{};

    [[noreturn]] void fail(const std::string& what) const {
        std::string where = "File " + file.string();
        if (device > 0)
            where += ", device element " + std::to_string(device) + " of LoRaWAN_Devices_List";
        if (rules != nullptr)
            where += ", rule element " + std::to_string(rule) + " of " + rules;
        throw Error(where + ": " + what);
    }
    pugi::xml_node child(pugi::xml_node parent, const char* name) const {
        const pugi::xml_node n = parent.child(name);
        if (!n)
            fail(std::string("element ") + name + " is missing");
        return n;
    }
    std::string_view attribute(pugi::xml_node node, const char* name) const {
        const pugi::xml_attribute a = lookup(node, name);
        if (!a)
            fail(std::string("attribute \"") + name + "\" is missing");
        return a.value();
    }
};

} // namespace tessera
