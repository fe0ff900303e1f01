// The atlas list as change records: own atlases made by their first emitter, shared, and
// deleted with their last one (later indexes move down); run-time atlases packed, shrunk to
// fit, refilled by a rebuild.
#include "kit_fixture.h"

#include <string>

namespace {

using kittest::Change;
using kittest::draw;
using kittest::Kit;

// Drives the kit through emitter loads, unloads and packing calls, and compares its queue of atlas
// changes with the exact records expected. Draining empties the queue, so a comparison sees what
// happened since the drain before it, and the order of calls inside a test matters. Drawing an
// emitter then checks from the other side that it points at the index the records announced. The
// indexes are absolute numbers, which works because the fixture resets the kit before a test
// starts.
const std::string kOwn = R"(<particles version="1">
  <atlas image="first.png" width="64" height="64">
    <frame name="a" x="0" y="0" width="32" height="32"/>
  </atlas>
  <atlas image="second.png" width="128" height="32">
    <frame name="b" x="32" y="0" width="32" height="32"/>
  </atlas>
  <emitter name="ea"><layer texture="a" rate="100"/></emitter>
  <emitter name="eb"><layer texture="b" rate="100"/></emitter>
</particles>)";

const std::string kRuntime = R"(<particles version="1">
  <texture name="smoke" image="smoke.png" width="100" height="60"/>
  <texture name="fire" image="fire.tga" width="40" height="40"/>
  <texture name="huge" image="huge.png" width="400" height="100"/>
  <emitter name="both">
    <layer texture="smoke" rate="100"/><layer texture="fire" rate="100"/>
  </emitter>
  <emitter name="fire"><layer texture="fire" rate="100"/></emitter>
  <emitter name="huge"><layer texture="huge" rate="100"/></emitter>
</particles>)";

// The text reads kind, atlas, place, size, name: "2 @0 101,0 40x40 fire.tga" is a picture put into
// atlas 0 at x 101. In the records expected below, kind 0 makes an atlas, 1 deletes one, 2 adds a
// picture and 3 clears. A dash stands for a null name.
std::string describe(const Change& change) {
    const ptc::AtlasChange& c = change.record;
    return std::to_string(c.kind) + " @" + std::to_string(c.atlas) + " " + std::to_string(c.x) +
           "," + std::to_string(c.y) + " " + std::to_string(c.width) + "x" +
           std::to_string(c.height) + " " + (change.named ? change.name : "-");
}

std::vector<std::string> describe(const std::vector<Change>& changes) {
    std::vector<std::string> out;
    for (const Change& c : changes)
        out.push_back(describe(c));
    return out;
}

// The update comes first because a layer without particles gives no group; at rate 100, 100 ms
// make about ten. The check is an EXPECT because a fatal ASSERT cannot be used in a function that
// returns a value.
std::int32_t atlasOf(std::int32_t emitter) {
    ptc::updateEmitter(emitter, 100.0);
    ptc::ParticleGroup group;
    EXPECT_EQ(ptc::firstParticleGroup(emitter, &group), ptc::kSuccess);
    return group.atlas;
}

TEST_F(Kit, OwnAtlasesLiveWhileEmittersDrawFromThem) {
    const std::int32_t file = open(kOwn);
    ASSERT_NE(file, 0) << log;
    EXPECT_TRUE(drainChanges().empty()) << "no atlas before an emitter needs it";

    // Loading 'eb' first gives second.png index 0 although it stands second in the file: indexes
    // follow first use. The second 'ea' and the duplicate add no record.
    const std::int32_t b = ptc::loadEmitter(file, "eb");
    const std::int32_t a = ptc::loadEmitter(file, "ea");
    const std::int32_t a2 = ptc::loadEmitter(file, "ea");
    const std::int32_t bCopy = ptc::duplicateEmitter(b);
    EXPECT_EQ(describe(drainChanges()),
              (std::vector<std::string>{"0 @0 0,0 128x32 second.png", "0 @1 0,0 64x64 first.png"}));
    EXPECT_EQ(atlasOf(a), 1);
    EXPECT_EQ(atlasOf(bCopy), 0);

    // A second file naming the same picture at the same size shares the atlas.
    const std::int32_t other = open(kOwn);
    const std::int32_t a3 = ptc::loadEmitter(other, "ea");
    EXPECT_TRUE(drainChanges().empty());

    ptc::unloadEmitter(b);
    EXPECT_TRUE(drainChanges().empty()) << "its copy still draws from it";
    ptc::unloadEmitter(bCopy);
    EXPECT_EQ(describe(drainChanges()), (std::vector<std::string>{"1 @0 0,0 0x0 -"}));
    EXPECT_EQ(atlasOf(a), 0) << "later atlases move down one index";
    // first.png now has index 0, so its deletion reads @0 as well. Three emitters from two files
    // hold it, and their three unloads leave one record.
    ptc::unloadEmitter(a);
    ptc::unloadEmitter(a2);
    ptc::unloadEmitter(a3);
    EXPECT_EQ(describe(drainChanges()), (std::vector<std::string>{"1 @0 0,0 0x0 -"}));

    ptc::AtlasChange change;
    EXPECT_EQ(ptc::nextAtlasChange(&change), ptc::kFailure);
    EXPECT_EQ(ptc::nextAtlasChange(nullptr), ptc::kFailure);
}

TEST_F(Kit, RuntimeTexturesArePackedIntoAtlasesOnRequest) {
    const std::int32_t file = open(kRuntime);
    ASSERT_NE(file, 0) << log;
    ASSERT_TRUE(ptc::filePacksTexturesAtRunTime(file));
    const std::int32_t both = ptc::loadEmitter(file, "both");
    const std::int32_t fire = ptc::loadEmitter(file, "fire");
    EXPECT_TRUE(drainChanges().empty());
    // Before packing there is nothing to draw from.
    ptc::updateEmitter(both, 100.0);
    ptc::ParticleGroup group;
    // The update above has already made particles, as draw(both) shows later without another one,
    // so this failure comes from the missing atlas.
    EXPECT_EQ(ptc::firstParticleGroup(both, &group), ptc::kFailure);

    // 999 is no loaded emitter. The first build counts it in and still succeeds, so an unknown
    // handle is skipped.
    const std::int32_t handles[] = {both, fire, 999};
    ASSERT_EQ(ptc::buildAtlases(1, handles, 256, 128, 3, 0.1f), ptc::kSuccess);
    EXPECT_EQ(describe(drainChanges()),
              (std::vector<std::string>{"0 @0 0,0 256x128 -", "2 @0 0,0 100x60 smoke.png",
                                        "2 @0 101,0 40x40 fire.tga"}));
    const kittest::Drawn drawn = draw(both);
    ASSERT_EQ(drawn.groups.size(), 2u);
    EXPECT_EQ(drawn.groups[1].atlas, 0);
    // fire.tga starts at x 101 because one pixel stays free beside the 100 wide smoke.png. The
    // last quad belongs to the fire layer.
    EXPECT_FLOAT_EQ(drawn.quads.back().corners[0].u, 101.0f / 256.0f);
    EXPECT_FLOAT_EQ(drawn.quads.back().corners[2].v, 40.0f / 128.0f);
    EXPECT_EQ(atlasOf(fire), 0) << "the picture already packed is shared";

    // Built emitters are passed over; a new packing opens a new atlas.
    ASSERT_EQ(ptc::buildAtlases(1, handles, 256, 128, 2, 0.1f), ptc::kSuccess);
    EXPECT_TRUE(drainChanges().empty());
    // After this call fire.tga is packed a second time, into atlas 1, although atlas 0 already
    // holds it.
    ptc::startAtlasBuilding();
    const std::int32_t fire2 = ptc::loadEmitter(file, "fire");
    ASSERT_EQ(ptc::buildAtlases(1, &fire2, 256, 128, 1, 0.1f), ptc::kSuccess);
    EXPECT_EQ(describe(drainChanges()),
              (std::vector<std::string>{"0 @1 0,0 256x128 -", "2 @1 0,0 40x40 fire.tga"}));

    // Too large for the atlas: shrunk by the step until it fits; never: logged, no atlas.
    const std::int32_t huge = ptc::loadEmitter(file, "huge");
    // The first try at 0.75 gives 300x75, too wide for 256. One step of 0.25 leads to 0.5 and
    // 200x50, which fits.
    ASSERT_EQ(ptc::setAtlasScale(0.75f), ptc::kSuccess);
    ASSERT_EQ(ptc::buildAtlases(1, &huge, 256, 128, 1, 0.25f), ptc::kSuccess);
    const std::vector<Change> shrunk = drainChanges();
    ASSERT_EQ(shrunk.size(), 2u);
    EXPECT_EQ(describe(shrunk[1]), "2 @2 0,0 200x50 huge.png");
    EXPECT_FLOAT_EQ(shrunk[1].record.scale, 0.5f);
    // From 0.75 a step of 0.5 leaves 0.25, still 100x25 against 16x16, and another would fall
    // below zero. The build returns success all the same, so the log is what tells the caller.
    const std::int32_t tooHuge = ptc::loadEmitter(file, "huge");
    ASSERT_EQ(ptc::buildAtlases(1, &tooHuge, 16, 16, 1, 0.5f), ptc::kSuccess);
    EXPECT_NE(log.find("ptc::buildAtlases() The pictures of emitter 'huge' do not fit a 16x16"),
              std::string::npos)
        << log;
    EXPECT_EQ(ptc::firstParticleGroup(tooHuge, &group), ptc::kFailure);
    EXPECT_TRUE(drainChanges().empty());

    // A rebuild clears every run-time atlas and loads its pictures again.
    ASSERT_EQ(ptc::rebuildAtlases(1, 128, 256, 0.1f), ptc::kSuccess);
    EXPECT_EQ(describe(drainChanges()),
              (std::vector<std::string>{"3 @0 0,0 256x128 -", "2 @0 0,0 100x60 smoke.png",
                                        "2 @0 101,0 40x40 fire.tga", "3 @1 0,0 256x128 -",
                                        "2 @1 0,0 40x40 fire.tga", "3 @2 0,0 256x128 -",
                                        "2 @2 0,0 200x50 huge.png"}));
}

TEST_F(Kit, AtlasBuildingRefusesSettingsThatCannotWork) {
    const std::int32_t file = open(kRuntime);
    const std::int32_t e = ptc::loadEmitter(file, "fire");
    // These calls spoil one argument at a time: 200 and 100 are not powers of two, and a step of
    // zero could never shrink a picture.
    EXPECT_EQ(ptc::buildAtlases(0, &e, 256, 256, 1, 0.1f), ptc::kFailure);
    EXPECT_EQ(ptc::buildAtlases(1, &e, 200, 256, 1, 0.1f), ptc::kFailure);
    EXPECT_EQ(ptc::buildAtlases(1, &e, 256, 0, 1, 0.1f), ptc::kFailure);
    EXPECT_EQ(ptc::buildAtlases(1, &e, 256, 256, 1, 0.0f), ptc::kFailure);
    EXPECT_EQ(ptc::buildAtlases(1, nullptr, 256, 256, 1, 0.1f), ptc::kFailure);
    EXPECT_EQ(ptc::buildAtlases(1, &e, 256, 256, -1, 0.1f), ptc::kFailure);
    EXPECT_EQ(ptc::rebuildAtlases(1, 100, 256, 0.1f), ptc::kFailure);
    EXPECT_EQ(ptc::setAtlasScale(0.0f), ptc::kFailure);
    EXPECT_EQ(ptc::setAtlasScale(1.5f), ptc::kFailure);
    EXPECT_TRUE(drainChanges().empty());
    EXPECT_EQ(ptc::buildAtlases(1, nullptr, 256, 256, 0, 0.1f), ptc::kSuccess);
}

} // namespace
