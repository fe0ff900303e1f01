// The effect-file validator: the sample store's file passes against the sample texture list,
// and each kind of problem the game would meet fails with a line that names it.
#include "ptc_validator.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// __FILE__ lies in tests/tools/ptc_validator, so three steps up from its folder reach the one that
// holds sources and store.
const std::filesystem::path kRoot = std::filesystem::path(__FILE__).parent_path() / "../../..";

std::vector<tools::ListedTexture> sampleTextures() {
    std::vector<tools::ListedTexture> list;
    std::string error;
    EXPECT_TRUE(tools::parseTextureList(
        testsupport::readFile((kRoot / "sources/textures.txt").string()), list, error))
        << error;
    return list;
}

// Fills in the path and the size; the other fields keep their defaults.
tools::ListedTexture listed(const std::string& path, int width, int height) {
    tools::ListedTexture t;
    t.path = path;
    t.width = width;
    t.height = height;
    return t;
}

TEST(PtcValidator, TheSampleEffectsPass) {
    std::vector<std::string> problems;
    std::vector<std::string> emitters;
    EXPECT_TRUE(tools::validateEffectFile(
        testsupport::readFile((kRoot / "store/particles/default.ptc").string()), sampleTextures(),
        problems, &emitters));
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    // The names come in file order, with the folder joined to the emitter by a slash.
    EXPECT_EQ(emitters,
              (std::vector<std::string>{"farm/item_death", "farm/mole_hit", "farm/shoot_range",
                                        "scenes/snow", "scenes/magic_light"}));
}

// The rows vary one valid file or its texture list. A .jpg in the list satisfies an atlas that
// asks for .png, so the ending is not compared, but the folder and the size are. An emitter in a
// folder still clashes with one of the same name outside it: 'f/e' against 'e'.
TEST(PtcValidator, EachProblemFailsWithALineThatNamesIt) {
    const std::string atlas = "<atlas image=\"fx.png\" width=\"64\" height=\"32\">"
                              "<frame name=\"dot\" x=\"0\" y=\"0\" width=\"16\" height=\"16\"/>"
                              "</atlas>";
    const std::string emitter = "<emitter name=\"e\"><layer texture=\"dot\"/></emitter>";
    // Wraps a body in the root element, so a row spells out just what differs.
    auto file = [](const std::string& body) {
        return "<particles version=\"1\">" + body + "</particles>";
    };
    const std::vector<tools::ListedTexture> right = {
        listed("store/textures/particles/fx.png", 64, 32)};
    // A null problem marks a row that has to pass.
    struct Case {
        const char* what;
        std::string effect;
        std::vector<tools::ListedTexture> textures;
        const char* problem;
    };
    const Case cases[] = {
        {"passes", file(atlas + emitter), right, nullptr},
        {"other extension",
         file(atlas + emitter),
         {listed("store/textures/particles/fx.jpg", 64, 32)},
         nullptr},
        {"not listed",
         file(atlas + emitter),
         {listed("store/textures/fx.png", 64, 32)},
         "atlas picture 'fx.png' is not in the texture list under store/textures/particles/"},
        {"other size",
         file(atlas + emitter),
         {listed("store/textures/particles/fx.png", 64, 64)},
         "atlas picture 'fx.png' is 64x64 in the texture list, 64x32 in the file"},
        {"run-time textures",
         file("<texture name=\"t\" image=\"t.png\" width=\"8\" height=\"8\"/>"
              "<emitter name=\"e\"><layer texture=\"t\"/></emitter>"),
         right, "the file packs its textures at run time"},
        {"same name twice", file(atlas + emitter + "<folder name=\"f\">" + emitter + "</folder>"),
         right, "emitter 'f/e' has the name of 'e'"},
        {"no emitters", file(atlas), right, "the file has no emitters"},
        {"refused", file(atlas + "<emitter name=\"e\"/>"), right, "an emitter without layers"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> problems;
        // The emitter list is optional, and null is passed where the names aren't needed.
        const bool passed = tools::validateEffectFile(c.effect, c.textures, problems, nullptr);
        EXPECT_EQ(passed, c.problem == nullptr) << c.what;
        if (c.problem) {
            // Fatal, because the message below takes the first problem.
            ASSERT_FALSE(problems.empty()) << c.what;
            // A file may give several problems, so the expected text may stand in any of them.
            bool found = false;
            for (const std::string& p : problems)
                found = found || p.find(c.problem) != std::string::npos;
            EXPECT_TRUE(found) << c.what << ": " << problems.front();
        }
    }
}

} // namespace
