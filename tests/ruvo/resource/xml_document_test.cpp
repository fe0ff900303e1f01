// The guarded XML parse every loader takes: a document nested deeper than the limit is refused
// with one log line naming its file before TinyXML recurses through it (some 37,000 levels
// exhaust the stack), and each loader then takes its own fallback.
#include "content_fixture.h"
#include "resource/mo_material.h"
#include "resource/mo_mesh.h"
#include "resource/xml_document.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

std::string refusal(const std::string& file) {
    return "parseXmlDocument() File '" + file + "' nests elements more than 256 deep: it is " +
           "not read\n";
}

} // namespace

TEST(XmlDocument, DocumentsUpToTheLimitAreParsedAndDeeperOnesAreNot) {
    const struct Case {
        int depth;
        bool parsed;
    } cases[] = {{1, true}, {256, true}, {257, false}, {40000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        const std::string text = testsupport::nestedElements(c.depth);
        testsupport::LogCapture log;
        TiXmlDocument document;
        EXPECT_EQ(ruvo::parseXmlDocument(document, text.c_str(), "deep.xml"), c.parsed);
        EXPECT_EQ(document.RootElement() != nullptr, c.parsed);
        EXPECT_FALSE(document.Error());
        EXPECT_EQ(log.count(refusal("deep.xml")), c.parsed ? 0 : 1) << log.text();
    }
    // What TinyXML parses is what the count saw: the text up to its first NUL.
    const std::string cut =
        testsupport::nestedElements(2) + std::string(1, '\0') + testsupport::nestedElements(300);
    TiXmlDocument shallow;
    EXPECT_TRUE(ruvo::parseXmlDocument(shallow, cut.c_str(), "cut.xml"));
    EXPECT_NE(shallow.RootElement(), nullptr);
    TiXmlDocument none;
    EXPECT_TRUE(ruvo::parseXmlDocument(none, nullptr, "none.xml"));
    EXPECT_TRUE(none.Error()); // an empty document
}

TEST(XmlDocument, EveryResourceLoaderRefusesADeepDocument) {
    const std::string deep = testsupport::nestedElements(40000);
    using Load = std::function<bool(ruvo::ResourceData&)>;
    const struct Case {
        const char* file;
        Load load; // true when the loader took the document
    } cases[] = {
        {"store/models/deep.mox",
         [](ruvo::ResourceData& r) { return ruvo::MOModel().loadFromResource(r); }},
        {"store/models/deep.moxsa",
         [](ruvo::ResourceData& r) { return ruvo::MOSkeletalAnimation().LoadFromResource(r); }},
        {"store/models/deep.moxva",
         [](ruvo::ResourceData& r) { return ruvo::MOPervertexAnimation().LoadFromResource(r); }},
        {"store/models/materials/deep.mom",
         [](ruvo::ResourceData& r) { return ruvo::MOMaterial().LoadFromResource(r); }},
        {"store/gui/deep.ui", [](ruvo::ResourceData& r) { return r.getXmlRoot() != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        contenttest::Resource resource = contenttest::memory(deep, c.file);
        testsupport::LogCapture log;
        EXPECT_FALSE(c.load(*resource));
        EXPECT_EQ(log.count(refusal(c.file)), 1) << log.text();
    }
}
