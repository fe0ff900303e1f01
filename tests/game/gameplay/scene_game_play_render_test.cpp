// The farm level's world pass on the recording device: the draw order of creatures and
// buildings, the feature rows that switch scenery off, the ground pass's removal of finished
// creatures and items with their events, the trees by their tags, the figures at the places,
// the leaf falls, the tutorial square, the vehicles' upgrade effect and the HUD's matrices.
#include "world_pass_fixture.h"

#include "core/random.h"
#include "d3d9/objects.h"
#include "gameplay/game_triggers.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "resource/mo_emitter.h"
#include "resource/mo_material.h"
#include "ui/game_menu.h"
#include "world/building.h"
#include "world/creature.h"
#include "world/item.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using grv::SceneGamePlay;
using worldpass::content;
using worldpass::samePoint;

// Gives the tests below their common helpers on top of the world pass fixture. A test makes a
// level, plants models, creatures or tags in it by hand, runs frames, and then reads the level's
// own fields, the recorded device calls or the events. Calls and events pile up across frames, so
// a test that counts them empties the record first.
class WorldPassTest : public worldpass::WorldPassFixture {
protected:
    // The model is the cow's whatever the kind, so tests tell creatures apart by kind or position
    // and not by what is drawn. The caller owns the result and hands it over by pushing it into
    // the level's creatures.
    static std::unique_ptr<grv::Creature> creatureAt(std::int32_t kind, float x, float y) {
        auto creature = std::make_unique<grv::Creature>(kind);
        creature->model.reset(content().CreateModel("store/models/item_cow.mob"));
        creature->setPosition(x, y, 0.0f);
        return creature;
    }
    // The location model, with the tags named, at the points given.
    ruvo::MOModel& giveLocation(SceneGamePlay& level) {
        // One small stock model stands in as the location in these tests; only the tags and
        // emitters that a test adds to it matter.
        level.locationModel = content().CreateModel("store/models/item_butter.mob");
        return *level.locationModel;
    }
    // Writes the sixteen numbers in storage order, parted by single spaces, so an identity matrix
    // gives name([1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1]). The text is compared whole with the menu's
    // recorded calls, so both must format floats alike.
    static std::string matrixLine(const char* name, const ruvo::Matrix4f& m) {
        std::string line = std::string(name) + "([";
        for (int i = 0; i < 16; ++i) {
            char text[32];
            std::snprintf(text, sizeof text, "%g", double(m.m[i]));
            line += (i ? " " : "") + std::string(text);
        }
        return line + "])";
    }
    // Sums the four draw entry points, so a count holds whichever of them the renderer picks for a
    // mesh or a batch. Two counts compare only if the calls were cleared before each and the same
    // number of frames ran.
    int drawCount() const {
        return callCount("DrawIndexedPrimitive") + callCount("DrawPrimitive") +
               callCount("DrawPrimitiveUP") + callCount("DrawIndexedPrimitiveUP");
    }
};

// Checks the order through the level's own lists, which the frames sort in place, rather than
// through the recorded draws.
TEST_F(WorldPassTest, CreaturesAndBuildingsAreDrawnFartherFirst) {
    SceneGamePlay& level = makeLevel();
    // The camera stands at y -600 above the field: larger y is farther.
    level.creatures.push_back(creatureAt(grv::CREATURE_COW, 0.0f, 0.0f));
    // The cow at 0, the pig at -400 and the sheep at 600 go in neither sorted nor reversed, so the
    // expected sheep, cow, pig can only come from sorting.
    level.creatures.push_back(creatureAt(grv::CREATURE_PIG, 0.0f, -400.0f));
    level.creatures.push_back(creatureAt(grv::CREATURE_SHEEP, 0.0f, 600.0f));
    // The buildings are mixed in the same way: -300, 500, 100 must come out as 500, 100, -300.
    for (float y : {-300.0f, 500.0f, 100.0f}) {
        grv::Building& building =
            level.registerBuilding(std::make_unique<grv::Building>(101, 1, 11));
        building.setPosition(0.0f, y, 0.0f);
    }
    frame();
    frame();

    std::vector<std::int32_t> kinds;
    for (const auto& creature : level.creatures)
        kinds.push_back(creature->getKind());
    EXPECT_EQ(kinds, (std::vector<std::int32_t>{grv::CREATURE_SHEEP, grv::CREATURE_COW,
                                                grv::CREATURE_PIG}));
    std::vector<float> ys;
    for (const auto& building : level.buildings)
        ys.push_back(building->getPosition().y);
    EXPECT_EQ(ys, (std::vector<float>{500.0f, 100.0f, -300.0f}));
    EXPECT_TRUE(SceneGamePlay::isFartherFromCamera(*level.creatures[0], *level.creatures[1]));
    EXPECT_FALSE(SceneGamePlay::isFartherFromCamera(*level.creatures[1], *level.creatures[0]));
    // Nothing is farther than itself. Sorting needs such a strict order; a comparison that
    // answered true for equals would break the rules of std::sort.
    EXPECT_FALSE(SceneGamePlay::isFartherFromCamera(*level.creatures[1], *level.creatures[1]));
}

// For each row the same five frames are run with the feature on and then off. With it on, the
// model's time must advance and the model be drawn; with it off, its time must stand still and its
// draws vanish.
TEST_F(WorldPassTest, EachFeatureRowSwitchesItsSceneryOff) {
    SceneGamePlay& level = makeLevel();
    ruvo::MOModel& location = giveLocation(level);
    ruvo::MOModel* cloud = sharedModel("store/models/item_cow.mob", {{"process", 20}});
    playLooped(*cloud, "process");
    level.clouds[0] = cloud;
    level.envTrees[0] = model("store/models/item_pig.mob", {{"process", 20}});
    playLooped(*level.envTrees[0], "process");
    // The tag's point is the one the tree's row below looks for, so the two must change together.
    level.envTreeTags.push_back(addTag(location, "tag_env_tree_oak_1", 300.0f, 300.0f, 0.0f));
    ruvo::MOModel* grass = sharedModel("store/models/item_sheep.mob", {{"process", 20}});
    playLooped(*grass, "process");
    level.animGrass = grass;

    struct Row {
        const char* feature;
        ruvo::MOModel* model;
        ruvo::Vector3f at; // the grass stands where the location model does
    };
    const Row rows[] = {
        {"GAME_PLAY_CLOUD", cloud, {0.0f, 0.0f, 130.0f}},
        {"GAME_PLAY_TREE", level.envTrees[0].get(), {300.0f, 300.0f, 0.0f}},
        {"GAME_PLAY_GRASS", grass, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.feature);
        // Starts from everything on, so the feature switched off by the row before does not lower
        // this row's count.
        switchAllOn();
        clearCalls();
        const float before = row.model->time;
        frames(5);
        const int drawsOn = drawCount();
        EXPECT_GT(row.model->time, before);
        EXPECT_TRUE(drewAt(row.at));
        switchOff(row.feature);
        clearCalls();
        const float still = row.model->time;
        frames(5);
        EXPECT_EQ(row.model->time, still);
        // One draw a frame over five frames. Taking the difference cancels whatever else the level
        // draws, as long as that stays the same between the two runs.
        EXPECT_EQ(drawsOn - drawCount(), 5);
        // The grass has the zero point, where other things may be drawn too, so a draw there
        // proves nothing once the grass is off. Its row rests on the time and the draw count
        // alone.
        if (row.at != ruvo::Vector3f{}) {
            EXPECT_FALSE(drewAt(row.at));
        }
    }

    // The particles of the location's emitter.
    switchAllOn();
    // The emitter, the tag on the location model and the key in the level's map all carry the same
    // name, "root".
    auto* root = new ruvo::MOEmitter(&location, "root");
    location.addTag("root");
    root->setParticlesEffectName("magic_light");
    root->setEnabled(true);
    level.emitters["root"] = root;
    // These frames run before the count begins, giving the effect time to put out particles.
    frames(25);
    clearCalls();
    frames(5);
    const int drawsOn = drawCount();
    switchOff("GAME_PLAY_EFFECT");
    clearCalls();
    frames(5);
    // Only fewer draws are asked for, not an exact difference, unlike the rows above where one
    // model means one draw a frame.
    EXPECT_LT(drawCount(), drawsOn);
}

// The number at the end of a tag picks the model: n takes model n - 1, and 0 takes model 0 as
// well. A season word in the name picks the material, with summer for names that have neither
// autumn nor winter.
TEST_F(WorldPassTest, TreeTagsPickTheirModelAndSeason) {
    SceneGamePlay& level = makeLevel();
    ruvo::MOModel& location = giveLocation(level);
    const char* files[4] = {"store/models/item_pig.mob", "store/models/item_cow.mob",
                            "store/models/item_chicken.mob", "store/models/item_sheep.mob"};
    for (std::size_t i = 0; i < 4; ++i)
        level.envTrees[i] = model(files[i]);
    ruvo::MOMaterial* summer = content().LoadMaterial("store/models/materials/grass.mom");
    ruvo::MOMaterial* autumn = content().LoadMaterial("store/models/materials/complete_check.mom");
    ruvo::MOMaterial* winter = content().LoadMaterial("store/models/materials/complete_effect.mom");
    ASSERT_TRUE(summer && autumn && winter);
    // The order matters: summer, autumn, winter are found by their place in this list.
    level.treeMaterials = {summer, autumn, winter};
    struct Tagged {
        std::string name;
        float x;
        bool drawn;
    };
    // Each tag has an x of its own at y 2000, so a draw can be traced back to its tag. The last
    // five try the edges: the highest model, one past it, a negative number, an overlong name and
    // a name without a number.
    const Tagged tags[] = {
        {"tag_env_tree_pine_0", 100.0f, true},   // model 0
        {"tag_env_tree_pine_1", 200.0f, true},   // model 0 again
        {"tag_env_tree_winter_2", 300.0f, true}, // model 1
        {"tag_env_tree_autumn_3", 400.0f, true}, // model 2
        {"tag_env_tree_oak_4", 500.0f, true},    // model 3
        {"tag_env_tree_oak_5", 600.0f, false},   // a fifth model
        {"tag_env_tree_oak_-1", 700.0f, false},  // below 0
        {"tag_env_tree_" + std::string(64, 'o') + "_1", 800.0f, false},
        {"tag_env_tree_oak", 900.0f, false}, // no number
    };
    for (const Tagged& tag : tags)
        level.envTreeTags.push_back(addTag(location, tag.name, tag.x, 2000.0f, 0.0f));
    level.planetTrees[0] = model("store/models/item_cheese.mob");
    // Two tags but one planet tree model: the same model is drawn once at each of them.
    level.planetTreeTags.push_back(addTag(location, "tag_planet_tree_1", 0.0f, 3000.0f, 0.0f));
    level.planetTreeTags.push_back(addTag(location, "tag_planet_tree_2", 0.0f, 3100.0f, 0.0f));
    // The first frame is run and its calls dropped, so the checks below see a single frame.
    frame();
    clearCalls();
    frame();

    for (const Tagged& tag : tags)
        EXPECT_EQ(drewAt({tag.x, 2000.0f, 0.0f}), tag.drawn) << tag.name;
    EXPECT_TRUE(drewAt({0.0f, 3000.0f, 0.0f}));
    EXPECT_TRUE(drewAt({0.0f, 3100.0f, 0.0f}));
    // The material stays on the model's first mesh after the draw, so it can be read once the
    // frame is over.
    auto materialOf = [&](std::size_t i) {
        return level.envTrees[i]->getWrappedMeshByIndex(0)->material;
    };
    // Both tags of model 0 are pines, so it ends with summer whichever of them came last.
    EXPECT_EQ(materialOf(0), summer);
    EXPECT_EQ(materialOf(1), winter);
    EXPECT_EQ(materialOf(2), autumn);
    EXPECT_EQ(materialOf(3), summer);
    // Model 0 stands where its last tag put it.
    EXPECT_TRUE(samePoint(level.envTrees[0]->transform.getTranslation(), {200.0f, 2000.0f, 0.0f}));
}

// Marking a creature only flags it; the ground pass takes it out of the list and settles the
// counts and events. That pass must still do so while the game is paused, but not while the
// creatures' switch is off.
TEST_F(WorldPassTest, RemovedCreaturesLeaveInTheNextGroundPassEvenWhileFrozen) {
    SceneGamePlay& level = makeLevel();
    ASSERT_TRUE(profile().addItem(grv::CREATURE_COW));
    ASSERT_TRUE(profile().addItem(grv::CREATURE_COW));
    level.creatures.push_back(creatureAt(grv::CREATURE_BEAR, 100.0f, 0.0f));
    level.creatures.push_back(creatureAt(grv::CREATURE_COW, 0.0f, 0.0f));
    level.creatures.push_back(creatureAt(grv::CREATURE_PIG, -100.0f, 0.0f));
    level.bearsOnField = 1;
    frame();
    level.setStatus(grv::GAME_STATUS_PAUSE);
    // The rest of the test means something only if this status really freezes the world, so it
    // stops here otherwise.
    ASSERT_TRUE(level.isWorldFrozenStatus());
    // The frame sorted them: found by kind.
    for (const auto& creature : level.creatures)
        if (creature->getKind() != grv::CREATURE_PIG)
            creature->markRemoved();
    // Drops what was fired so far, so the events read later come from the removals alone.
    events.take();

    // With the creatures' switch off they stay, removed or not.
    level.renderSwitches[grv::RENDER_CREATURES] = false;
    frame();
    // The marked bear and cow are still held and no event has gone out: the removal is put off,
    // not lost.
    EXPECT_EQ(level.creatures.size(), 3u);
    EXPECT_TRUE(events.ofType(grv::TRIGGER_EVENT_BEAR_GONE).empty());

    level.renderSwitches[grv::RENDER_CREATURES] = true;
    frame();
    // The first frame with the switch back on removes both marked creatures at once and leaves the
    // unmarked pig.
    ASSERT_EQ(level.creatures.size(), 1u);
    EXPECT_EQ(level.creatures[0]->getKind(), grv::CREATURE_PIG);
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_BEAR_GONE), (std::vector<std::string>{"6 1 i:0"}));
    EXPECT_EQ(level.bearsOnField, 0);
    // Two cows were put in the profile and one cow left the field, so one remains.
    EXPECT_EQ(profile().getItemCount(grv::CREATURE_COW), 1);
}

// Only items taken by the mole or spoiled report a loss, and the second number of the event tells
// the two apart: 1 for the mole, 0 for spoiling. Collected and eaten items go without one.
TEST_F(WorldPassTest, RemovedItemsFireTheirLossByReason) {
    SceneGamePlay& level = makeLevel();
    struct Gone {
        std::int32_t uid;
        std::int32_t reason;
        std::vector<std::string> lost;
    };
    const Gone cases[] = {
        {301, grv::ITEM_REMOVAL_MOLE, {"14 1 i:0"}},
        {302, grv::ITEM_REMOVAL_SPOILED, {"14 0 i:0"}},
        {303, grv::ITEM_REMOVAL_COLLECTED, {}},
        {grv::kGrassUid, grv::ITEM_REMOVAL_EATEN, {}},
    };
    // The cases share one level, so each must leave the field empty for the next.
    for (const Gone& c : cases) {
        SCOPED_TRACE(c.uid);
        std::unique_ptr<grv::Item> made = grv::Item::create(c.uid);
        ASSERT_NE(made, nullptr);
        // The field takes ownership of the item. The reference holds only until the frame that
        // removes it, so it must not be used after that frame.
        grv::Item& item = level.addItemToField(std::move(made));
        // Read after the item was added, so for grass the count already includes it and must drop
        // by one on removal; for the others it must not move.
        const std::int32_t grass = level.grassCount;
        frame();
        events.take();
        item.removalReason = c.reason;
        item.markRemoved();
        frame();
        EXPECT_TRUE(level.items.empty());
        EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_ITEM_LOST), c.lost);
        EXPECT_EQ(level.grassCount, c.uid == grv::kGrassUid ? grass - 1 : grass);
    }
}

// The path host of the car side and its figure: a host whose "process" runs 20 s and carries
// the car side's tag, and a figure that walks, idles and is happy.
class FigureTest : public WorldPassTest {
protected:
    // Puts one walking figure on the car side. The host's animation moves the tag, the figure
    // stands at the tag, and the two listed actions are what it may do while resting.
    SceneGamePlay& levelWithFigure(std::int32_t levelIndex = 0) {
        SceneGamePlay& level = makeLevel();
        level.levelIndex = levelIndex;
        level.animNpcModels[0] = model("store/models/item_cow.mob", {{"process", 20}});
        host = level.animNpcModels[0].get();
        addTag(*host, "tag_npc_1", 150.0f, 250.0f, 0.0f);
        host->playAnimation("process");
        figure = sharedModel("store/models/item_pig.mob", {{"walk", 2}, {"idle", 2}, {"happy", 2}});
        level.npcModels[0] = figure;
        level.npcActions[0] = {"idle", "happy"};
        return level;
    }
    // Gives an empty text when nothing is playing, so a comparison fails plainly instead of
    // following a null pointer.
    std::string figureAnimation() const {
        return figure->currentAnimation ? figure->currentAnimation->getAnimationName() : "";
    }

    // Both pointers are borrowed and are set only by levelWithFigure, so a test must call it
    // before using them.
    ruvo::MOModel* host = nullptr;
    ruvo::MOModel* figure = nullptr;
};

// Follows one whole round: walking, reaching the window, resting, walking on without a second
// rest, and the new start of the path that allows the next rest. The rest timer carries the state:
// zero is ready, positive is resting, and the negative mark is just rested.
TEST_F(FigureTest, RestsThreeToFiveSecondsWhenItsHostPassesTheWindow) {
    SceneGamePlay& level = levelWithFigure();
    frame();
    EXPECT_EQ(figureAnimation(), "walk");
    EXPECT_TRUE(samePoint(figure->transform.getTranslation(), {150.0f, 250.0f, 0.0f}));
    EXPECT_FLOAT_EQ(level.npcRestTimers[0], 0.0f);

    // The host walks at half the scenery's pace until it reaches 12.8 s.
    host->time = 12.7f;
    // The host gains 0.01 s in a 20 ms frame, so the 0.1 s from 12.7 to 12.8 takes about ten
    // frames. The check for nine leaves room for float rounding.
    const int walked = runUntil([&] { return level.npcRestTimers[0] > 0.0f; }, 20);
    EXPECT_GE(walked, 9);
    // The rest drew a whole number of seconds and lost its first frame at once.
    const float rest = std::round(level.npcRestTimers[0] + 0.02f);
    // A draw of 4 s reads 3.98 here; adding the lost 0.02 and rounding gives back 4, the length
    // the later checks use.
    EXPECT_NEAR(level.npcRestTimers[0], rest - 0.02f, 1e-4f);
    EXPECT_TRUE(rest == 3.0f || rest == 4.0f || rest == 5.0f) << rest;
    const float stopped = host->time;
    EXPECT_GE(stopped, 12.8f);

    frame();
    EXPECT_TRUE(figureAnimation() == "idle" || figureAnimation() == "happy") << figureAnimation();
    // The frame just run is part of the rest but not of this count, so one is added back below.
    // The tolerance of 0.03 s covers a frame and a half.
    const int rested = runUntil([&] { return level.npcRestTimers[0] < 0.0f; }, 300);
    // 20 ms a frame: 3 s are 150 frames, 5 s 250.
    EXPECT_NEAR(float(rested + 1) * 0.02f, rest, 0.03f);
    // The host stood still for the whole rest, so the figure goes on from the point where it
    // stopped.
    EXPECT_FLOAT_EQ(host->time, stopped);
    // The host is still past 12.8 s when the rest ends. Without this mark the figure would meet
    // the same condition again and never get away.
    EXPECT_EQ(level.npcRestTimers[0], SceneGamePlay::kJustRested);

    // Just rested: it walks on and does not rest again in the same window.
    frame();
    EXPECT_EQ(figureAnimation(), "walk");
    EXPECT_GT(host->time, stopped);
    frames(5);
    EXPECT_EQ(level.npcRestTimers[0], SceneGamePlay::kJustRested);

    // When the host's path ends it starts again, and the figure may rest at the next pass.
    host->time = 19.99f;
    // From 19.99 s the 20 s path ends within a frame or two; a time below 1 s shows that it
    // wrapped round.
    runUntil([&] { return host->time < 1.0f; }, 10);
    EXPECT_FLOAT_EQ(level.npcRestTimers[0], 0.0f);
}

// A host without the expected tag gives its figure no place, so the figure is parked far away and
// not drawn, while the figure on the other side is unaffected.
TEST_F(FigureTest, StandsOutOfSightWithoutItsTagAndNotAtAllOnSomeLevels) {
    SceneGamePlay& level = levelWithFigure();
    // The plane side's host lacks "tag_npc_2".
    level.animNpcModels[1] = model("store/models/item_cow.mob", {{"process", 20}});
    level.animNpcModels[1]->playAnimation("process");
    ruvo::MOModel* other = sharedModel("store/models/item_pig.mob", {{"walk", 2}});
    level.npcModels[1] = other;
    clearCalls();
    frame();
    EXPECT_TRUE(samePoint(other->transform.getTranslation(), {10000.0f, 10000.0f, 10000.0f}));
    EXPECT_FALSE(drewAt({10000.0f, 10000.0f, 10000.0f}));
    EXPECT_TRUE(drewAt({150.0f, 250.0f, 0.0f}));

    // Level indices 7 to 11 have nobody at the places.
    for (std::int32_t index : {6, 7, 11, 12}) {
        // 6 and 12 are the last index before the range and the first after it; 7 and 11 are its
        // two ends. Inside the range the host's time must stop as well, not just the drawing.
        level.levelIndex = index;
        const float before = host->time;
        clearCalls();
        frame();
        const bool shown = index < 7 || index > 11;
        EXPECT_EQ(host->time > before, shown) << index;
        EXPECT_EQ(drewAt({150.0f, 250.0f, 0.0f}), shown) << index;
    }
}

TEST_F(WorldPassTest, LeavesFallAgainThreeSecondsAfterEachFall) {
    SceneGamePlay& level = makeLevel();
    // The clip stops at its last frame, a second in.
    ruvo::MOModel* leaves = sharedModel("store/models/item_cow.mob", {{"process", 2}});
    level.leafFall = leaves;
    frame();
    ASSERT_TRUE(leaves->playing);
    EXPECT_FLOAT_EQ(level.leafCountdowns[0], 3.0f);
    // A second of clip at half the scenery's pace: 100 frames of 20 ms.
    const int fell = runUntil([&] { return !leaves->playing; }, 120);
    EXPECT_NEAR(fell, 100, 2);
    EXPECT_FLOAT_EQ(leaves->transform.m[13], -500.0f);
    // The countdown of 3 s starts to run only when the clip has stopped: 150 frames of 20 ms. Had
    // it run during the fall, about 50 frames would have been enough.
    const int waited = runUntil([&] { return bool(leaves->playing); }, 200);
    EXPECT_NEAR(waited, 150, 2);
}

TEST_F(WorldPassTest, TutorialSquareShowsAtTwoStepsOnly) {
    SceneGamePlay& level = makeLevel();
    // The square is the only thing of the level drawn with the shadow texture; the HUD's draws
    // vary from frame to frame, so only those draws are counted.
    ruvo::Texture* shadow = content().LoadTexture2D("store/textures/shadow.", true);
    ASSERT_NE(shadow, nullptr);
    const std::string bound = "SetTexture(0, " + d3d9::objectText(shadow->getHandle()) + ")";
    // Walks the recorded calls in order, remembering whether the shadow texture is the one bound
    // at stage 0. Shadow bound, one draw, another texture bound, two draws gives 1.
    auto squareDraws = [&] {
        int count = 0;
        bool onShadow = false;
        for (const std::string& line : callTexts()) {
            if (line.rfind("SetTexture(0, ", 0) == 0)
                onShadow = line == bound;
            else if (onShadow && line.rfind("Draw", 0) == 0)
                ++count;
        }
        return count;
    };
    frame();
    clearCalls();
    frame();
    EXPECT_EQ(squareDraws(), 0);
    struct Step {
        bool active;
        std::int32_t levelIndex;
        std::int32_t step;
        bool shown;
    };
    // Only level index 0 at step 5 and index 2 at step 7 show the square. The other rows swap the
    // two pairs, switch the tutorial off, or use an index that has no square.
    const Step steps[] = {{true, 0, 5, true},  {true, 2, 7, true},   {true, 0, 7, false},
                          {true, 2, 5, false}, {false, 0, 5, false}, {true, 1, 5, false}};
    for (const Step& s : steps) {
        level.active = s.active;
        level.levelIndex = s.levelIndex;
        level.step = s.step;
        clearCalls();
        frame();
        EXPECT_EQ(squareDraws(), s.shown ? 1 : 0)
            << s.active << " " << s.levelIndex << " " << s.step;
    }
}

// The effect is placed at the car's tag and enlarged. Once its animation is past frame 30 the
// level loads the models and clears the active flag, which keeps the next frames from loading them
// again.
TEST_F(WorldPassTest, VehicleUpgradeLoadsTheNewModelsOncePastFrameThirty) {
    SceneGamePlay& level = makeLevel();
    ruvo::MOModel& location = giveLocation(level);
    addTag(location, "tag_car", 400.0f, -200.0f, 0.0f);
    level.carModel = model("store/models/item_cow.mob");
    level.upgradeEffects[0] = model("store/models/building_upgrade.mob");
    ruvo::MOModel& effect = *level.upgradeEffects[0];
    effect.AddAnimation(content().LoadAnimation("store/models/animation/building_upgrade.mobva"));
    effect.playAnimation("process");
    level.upgradeEffectActive[0] = true;
    clearCalls();
    frame();
    EXPECT_TRUE(drewAt({400.0f, -200.0f, 0.0f}));
    EXPECT_TRUE(samePoint(effect.transform.getTranslation(), {400.0f, -200.0f, 0.0f}));
    EXPECT_TRUE(samePoint(effect.scale, {2.5f, 2.5f, 2.5f}));
    EXPECT_EQ(level.transportModelLoads, 0);

    // 45 frames at 30 a second: past frame 30 after a little over a second.
    ASSERT_GE(runUntil([&] { return effect.frameA > 30; }, 80), 0);
    // One more frame, so that the level has seen the frame number past 30.
    frame();
    EXPECT_EQ(level.transportModelLoads, 1);
    EXPECT_FALSE(level.upgradeEffectActive[0]);
    frames(5);
    EXPECT_EQ(level.transportModelLoads, 1);
}

TEST_F(WorldPassTest, HudReceivesWorldViewAndProjection) {
    SceneGamePlay& level = makeLevel();
    frame();
    // Throws away the calls of the first frame, so exactly one set of three matrices is expected
    // below.
    level.gameMenu->takeCalls();
    frame();
    ruvo::Matrix4f projection, view, world;
    renderer->getMatrix(ruvo::MATRIX_PROJECTION, projection.m);
    renderer->getMatrix(ruvo::MATRIX_VIEW, view.m);
    renderer->getMatrix(ruvo::MATRIX_WORLD, world.m);
    // If view and projection were equal, handing them to the HUD in the wrong order would go
    // unnoticed.
    ASSERT_FALSE(ruvo::Matrix4f::nearlyEquals(view, projection));
    std::vector<std::string> hud;
    for (const std::string& call : level.gameMenu->takeCalls())
        if (call.rfind("setHudTransform", 0) == 0)
            hud.push_back(call);
    EXPECT_EQ(hud, (std::vector<std::string>{matrixLine("setHudTransform1", world),
                                             matrixLine("setHudTransform2", view),
                                             matrixLine("setHudTransform3", projection)}));
}

// The clocks belong to the class and not to a level, so a new level goes on from where the last
// one left them.
TEST_F(WorldPassTest, SceneryClocksAreSharedAcrossLevels) {
    SceneGamePlay& first = makeLevel();
    ruvo::MOModel* grass = sharedModel("store/models/item_sheep.mob", {{"process", 20}});
    playLooped(*grass, "process");
    first.animGrass = grass;
    frames(2);
    const float kept = SceneGamePlay::getGrassClock();
    EXPECT_GT(kept, 0.0f);
    SceneGamePlay& second = makeLevel();
    EXPECT_FLOAT_EQ(SceneGamePlay::getGrassClock(), kept);
    // Made anew: the first level's content went with it.
    grass = sharedModel("store/models/item_sheep.mob", {{"process", 20}});
    playLooped(*grass, "process");
    second.animGrass = grass;
    const float before = grass->time;
    // The grass steps past 0.025 s of its clock, 0.008 s a frame: the clock kept from the first
    // level brings the step two frames closer.
    EXPECT_EQ(runUntil([&] { return grass->time > before; }, 10), 2);
    // Both clocks go back to zero, or they would carry over into whatever test runs next in this
    // process. From zero the grass would need four frames to step (0.032 s), against the two
    // counted above (0.016 s kept, then 0.024 and 0.032).
    SceneGamePlay::resetSceneryClocks();
    EXPECT_EQ(SceneGamePlay::getGrassClock(), 0.0f);
    EXPECT_EQ(SceneGamePlay::getTreeClock(), 0.0f);
}

} // namespace
