// The sample store's "default.ptc": it opens, every emitter loads and draws from the file's own
// atlases, and it holds the effects the engine and the game ask for by name.
#include "kit_fixture.h"
#include "support/test_support.h"

#include <filesystem>
#include <set>

namespace {

using kittest::Change;
using kittest::Kit;

TEST_F(Kit, TheSampleEffectsLoadWithEveryEmitter) {
    // The path starts at this source file and goes up three folders, from tests/platform/particles
    // to the root of the tree, so the working directory of the run does not matter.
    const std::filesystem::path path =
        std::filesystem::path(__FILE__).parent_path() / "../../../store/particles/default.ptc";
    const std::int32_t file = open(testsupport::readFile(path.string()));
    ASSERT_NE(file, 0) << log;
    EXPECT_TRUE(ptc::fileHasOwnAtlases(file));
    EXPECT_FALSE(ptc::filePacksTexturesAtRunTime(file));

    std::set<std::string> names;
    std::vector<std::int32_t> emitters;
    for (const std::string& folder :
         {std::string(""), std::string("farm"), std::string("scenes")}) {
        // Goes back to the root first, so that "scenes" is looked up from there and not inside
        // "farm".
        ASSERT_EQ(ptc::setCurrentFolder(file, ""), ptc::kSuccess);
        ASSERT_EQ(ptc::setCurrentFolder(file, folder.c_str()), ptc::kSuccess) << folder;
        ptc::FolderEntry entry;
        for (const char* name = ptc::firstEntry(file, &entry); name;
             name = ptc::nextEntry(file, &entry))
            if (entry.kind) {
                // Entries whose kind is 0 are passed over; the others are loaded by their name.
                names.insert(name);
                emitters.push_back(ptc::loadEmitter(file, name));
                EXPECT_NE(emitters.back(), 0) << name;
            }
    }
    // The sets are compared whole, so an effect added to the store fails here until it is listed.
    EXPECT_EQ(names, (std::set<std::string>{"item_death", "mole_hit", "shoot_range", "snow",
                                            "magic_light"}));
    std::set<std::string> atlases;
    // Loading the emitters has queued the atlas changes. Just creations by image name may be among
    // them, and the set folds repeats of a name.
    for (const Change& change : drainChanges()) {
        EXPECT_EQ(change.record.kind, ptc::ATLAS_CREATE);
        EXPECT_TRUE(change.named);
        atlases.insert(change.name);
    }
    EXPECT_EQ(atlases, (std::set<std::string>{"sparks.png", "weather.png"}));
    for (std::int32_t e : emitters) {
        SCOPED_TRACE(ptc::getEmitterName(e));
        EXPECT_FALSE(ptc::hasLeadIn(e));
        ptc::updateEmitter(e, 600.0);
        const kittest::Drawn drawn = kittest::draw(e);
        // Without a group the loop below would check nothing.
        ASSERT_FALSE(drawn.groups.empty());
        for (const ptc::ParticleGroup& g : drawn.groups)
            EXPECT_TRUE(g.atlas == 0 || g.atlas == 1);
    }
    EXPECT_EQ(log, "");
}

} // namespace
