#include "core/common/Xml.h"

#include <gtest/gtest.h>

#include <string>

using namespace tessera;

TEST(AttributeLookup, FindsEveryAttributeInAnyOrderAndKeepsElementsApart) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(R"(<r><a x="1" y="2" z="3"/><a z="6" y="5"/></r>)"));
    const pugi::xml_node first = doc.child("r").first_child();
    const pugi::xml_node second = first.next_sibling();
    AttributeLookup find;
    // Stored order, then backwards, a repeat and a missing name: each gives what a plain lookup gives.
    for (const char* name : {"x", "y", "z", "y", "x", "x", "w", "z"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(find(first, name), first.attribute(name));
    }
    for (const char* name : {"y", "z", "x", "y"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(find(second, name), second.attribute(name));
    }
    EXPECT_STREQ(find(first, "z").value(), "3");
}

TEST(ReadAttributes, GivesWhatAPlainLookupGivesInAnyStoredOrder) {
    constexpr const char* names[] = {"a", "b", "c"};
    const struct {
        const char* element;
        const char* expected[3]; // nullptr: missing
    } cases[] = {
        {R"(<e a="1" b="2" c="3"/>)", {"1", "2", "3"}},
        {R"(<e c="3" b="2" a="1"/>)", {"1", "2", "3"}},
        {R"(<e x="0" a="1" y="0" c="3"/>)", {"1", nullptr, "3"}},
        {R"(<e/>)", {nullptr, nullptr, nullptr}},
        // Repeated names (pugixml keeps them): the first counts, and a repeat never hides a later name.
        {R"(<e b="2" a="1" b="9" c="3"/>)", {"1", "2", "3"}},
        {R"(<e a="1" a="9" b="2" c="3"/>)", {"1", "2", "3"}},
        // Names that share a beginning are told apart.
        {R"(<e ab="9" a="1" bb="9" b="2" c="3" cc="9"/>)", {"1", "2", "3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(c.element));
        const char* values[3] = {"stale", "stale", "stale"};
        read_attributes(doc.first_child(), names, values);
        for (int i = 0; i < 3; ++i) {
            if (c.expected[i] == nullptr)
                EXPECT_EQ(values[i], nullptr) << names[i];
            else
                EXPECT_STREQ(values[i], c.expected[i]) << names[i];
        }
    }
}
