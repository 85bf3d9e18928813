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
