// The nesting count taken before TinyXML parses: it counts as deep as TinyXML nests, never
// shallower, whatever the text holds between and inside its tags.
#include "xml/xml_depth.h"

#include "support/test_support.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

int depth(const std::string& text) {
    return xml::nestingDepth(text.data(), text.size());
}

// How deep TinyXML's own tree nests elements below node.
int treeDepth(const TiXmlNode* node) {
    int deepest = 0;
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
        deepest = std::max(deepest, treeDepth(child));
    return node->ToElement() ? deepest + 1 : deepest;
}

} // namespace

TEST(XmlDepth, CountsAsDeepAsTinyXmlNests) {
    const struct Case {
        const char* what;
        std::string text;
        int depth;
    } cases[] = {
        {"nothing", "", 0},
        {"text only", "a > b", 0},
        {"one empty element", "<a/>", 1},
        {"siblings and children", "<a><b/><c><d/>text</c><e></e></a>", 3},
        {"a declaration and a document type", "<?xml version=\"1.0\"?><!DOCTYPE a><a><b/></a>", 2},
        {"tags inside a comment", "<a><!-- <b><c><d> --></a>", 1},
        {"tags inside CDATA", "<a><![CDATA[<b><c>]]><b/></a>", 2},
        {"a processing instruction", "<a><?pi <b> ?><b/></a>", 2},
        {"an end and a slash inside quoted attributes", "<a x=\"/>\" y='>'><b z=\"<c>\"/></a>", 2},
        {"an unquoted value before the slash", "<a><b x=1/></a>", 2},
        {"stray end tags before the root", "</x></x></x><a><b><c/></b></a>", 3},
        {"ends of the wrong name", "<a><b></c><d/></a>", 2},
        {"tags that never end", "<a><b><c>", 3},
        {"a slash apart from the end", "<a><b / ></a>", 2},
        {"deep nesting", testsupport::nestedElements(300), 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(depth(c.text), c.depth);
        // Never shallower than the tree TinyXML builds of the same text.
        TiXmlDocument document;
        document.Parse(c.text.c_str(), nullptr, TIXML_ENCODING_UTF8);
        EXPECT_GE(depth(c.text), treeDepth(&document));
    }
}

TEST(XmlDepth, ReadsOnlyTheBytesItIsGiven) {
    const std::string text = "<a><b><c/></b></a>";
    EXPECT_EQ(xml::nestingDepth(text.data(), 3), 1);
    EXPECT_EQ(xml::nestingDepth(text.data(), 6), 2);
    // A comment, CDATA or tag cut off by the end is skipped to the end (held in a buffer of
    // exactly its size, so a read past it shows under the address sanitizer).
    for (const char* cut : {"<a><!-- <b>", "<a><![CDATA[<b>", "<a x=\"<b>", "<a><b", "<a></"}) {
        SCOPED_TRACE(cut);
        const std::vector<char> piece(cut, cut + std::strlen(cut));
        EXPECT_LE(xml::nestingDepth(piece.data(), piece.size()), 2);
    }
}
