// The level script on the scene harness: the 21 methods a script sets its level up with (their
// texts, conversions and effects), running a level's script while the level loads, and the
// sample levels' scripts.
#include "game/gameplay/level_script_fixture.h"

#include "resource/mo_mesh.h"
#include "script/vector_script.h"
#include "support/test_support.h"
#include "system/system.h"
#include "ui/game_menu.h"
#include "world/building.h"
#include "world/creature.h"
#include "world/item.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

using leveltest::LevelScriptTest;

using LevelScriptMethodsTest = LevelScriptTest;

// One level serves every case and its state is checked only after the loop, so a call that wrongly
// took effect shows in the last block and not beside its own case. Some calls carry a good first
// argument on purpose: setGoldTime(3, '0') must leave goldTime at 0 and not at 180000, so all
// arguments have to be accepted before anything is stored.
TEST_F(LevelScriptMethodsTest, WrongArgumentsRaiseTheMethodsTextsAndChangeNothing) {
    // The type expected comes first and the type found second. A string such as '3' or '15' counts
    // as a string here and is not converted to a number, although Lua arithmetic would accept it.
    const std::string numberForString = mismatch("number", "string");
    struct Case {
        const char* code;
        std::string message;
    };
    // The messages are compared whole, so the newline that some of them end with is part of the
    // match.
    const Case cases[] = {
        {"Scene:addCreature()",
         failure("addCreature", "SceneFarm::luaAddCreature() Exactly one parameter was expected.")},
        {"Scene:addCreature(1, 2)",
         failure("addCreature", "SceneFarm::luaAddCreature() Exactly one parameter was expected.")},
        {"Scene:addCreature('chicken')", failure("addCreature", numberForString)},
        {"Scene:addBuilding(111, 1)",
         failure("addBuilding", "SceneFarm::luaAddBuilding() Three parameteres was expected.\n")},
        {"Scene:addBuilding(111, 1, '3')", failure("addBuilding", numberForString)},
        {"Scene:addItem()",
         failure("addItem", "SceneFarm::luaAddItem() One parameteres was expected.\n")},
        {"Scene:addItem({})", failure("addItem", mismatch("number", "table"))},
        {"Scene:addDropTrigger(60000, 1)",
         failure("addDropTrigger",
                 "SceneFarm::luaAddDropTrigger() Three parameteres was expected.\n")},
        {"Scene:addDropTrigger(60000, true, 3)",
         failure("addDropTrigger", mismatch("number", "boolean"))},
        {"Scene:setGoldTime(3)",
         failure("setGoldTime", "SceneFarm::luaSetGoldTime() Two parameteres was expected.\n")},
        {"Scene:setGoldTime(3, '0')", failure("setGoldTime", numberForString)},
        {"Scene:setSilverTime(3, 0, 0)",
         failure("setSilverTime", "SceneFarm::luaSetSilverTime() Two parameteres was expected.\n")},
        {"Scene:setBearChance()",
         failure("setBearChance", "SceneFarm::luaSetBearChance() One parameteres was expected.\n")},
        {"Scene:setMoleChance(0.1, 0.2)",
         failure("setMoleChance", "SceneFarm::luaSetMoleChance() One parameteres was expected.\n")},
        {"Scene:setMoleCountVeteran()",
         failure("setMoleCountVeteran",
                 "SceneFarm::luaSetMoleCountVeteran() One parameteres was expected.\n")},
        {"Scene:setMoleCountMature(1, 1)",
         failure("setMoleCountMature",
                 "SceneFarm::luaSetMoleCountMature() One parameteres was expected.\n")},
        {"Scene:setMoleCountBeginner('x')", failure("setMoleCountBeginner", numberForString)},
        {"Scene:sendGlobalEvent()",
         failure("sendGlobalEvent",
                 "SceneFarm::luaSendGlobalEvent() One parameteres was expected.\n")},
        {"Scene:sendGlobalEvent(1, 2)", failure("sendGlobalEvent", mismatch("string", "number"))},
        {"Scene:getGlobalEvent()",
         failure("getGlobalEvent",
                 "SceneFarm::luaGetGloabEvent() One parameteres was expected.\n")},
        {"Scene:getGlobalEvent(5)", failure("getGlobalEvent", mismatch("string", "number"))},
        {"Scene:deleteGlobalEvent()",
         failure("deleteGlobalEvent",
                 "SceneFarm::luaDeleteGloabEvent() One parameteres was expected.\n")},
        // Without an argument there is nothing to read: the type mismatch names what was found.
        {"Scene:isCollectionEffectActive()",
         failure("isCollectionEffectActive", mismatch("number", "nil"))},
        {"Scene:isCollectionEffectActive('15')",
         failure("isCollectionEffectActive", numberForString)},
        // Without self, the library's own argument check.
        {"Scene.setGoldTime(3, 0)",
         "[string \"line\"]:1: bad argument #1 to 'setGoldTime' (userdata expected, got number)"},
        {"Scene.getRandomPoint()",
         failure("getRandomPoint",
                 "Unsupported type found in call to 'ToLuaValue()': -1 (typename: 'no value')")},
    };
    // EXPECT lets the loop go on after a mismatch, and the code appended to it tells which call
    // failed.
    for (const Case& c : cases)
        EXPECT_EQ(raised(c.code), c.message) << c.code;

    // The two chances must still hold the values a level starts with. The refused
    // setMoleChance(0.1, 0.2) would have left 0.1 instead of 0.3, and the refused
    // setMoleCountMature(1, 1) a 1 in molesLeft.
    EXPECT_TRUE(level->gameMenu->getQueued().empty());
    EXPECT_TRUE(level->buildings.empty());
    EXPECT_TRUE(level->items.empty());
    EXPECT_TRUE(level->globalEvents.empty());
    EXPECT_EQ(level->goldTime, 0u);
    EXPECT_EQ(level->silverTime, 0u);
    EXPECT_EQ(level->bearChance, 0.1f);
    EXPECT_EQ(level->moleChance, 0.3f);
    EXPECT_EQ(level->molesLeft, (std::array<std::int32_t, 3>{0, 0, 0}));
}

// Covers integers, which lose their fraction toward zero, and chances, which keep it and are only
// narrowed to float.
TEST_F(LevelScriptMethodsTest, NumbersAreTruncatedByTheKitsRule) {
    // Gives the expected wrapped value. INT32_MIN * 60000 does not fit an int32, so the product is
    // formed in 64 bits and then cut to its low 32. As 60000 and 1000 are both even, the products
    // are multiples of 2^32 and both come out as 0.
    const auto low = [](std::int64_t ms) { return static_cast<std::uint32_t>(ms); };
    const std::int64_t outside = std::numeric_limits<std::int32_t>::min();
    struct Case {
        const char* arguments;
        std::uint32_t ms;
    };
    // Minutes and seconds are each truncated before they are scaled and added. So 2.5 minutes is 2
    // * 60000 = 120000 and not 150000, while 2 minutes and 30.9 seconds is 120000 + 30 * 1000 =
    // 150000.
    const Case cases[] = {
        {"2, 30", 150000},
        {"2, 30.9", 150000},
        {"2.5, 0", 120000},
        {"1.9, 0", 60000},
        {"0, 59.99", 59000},
        {"-0.5, 0", 0},
        // Beyond int32, and NaN, read as INT32_MIN; the sum keeps its low 32 bits.
        {"1e12, 0", low(outside * 60000)},
        {"0/0, 0", low(outside * 60000)},
        {"0, 0/0", low(outside * 1000)},
    };
    for (const Case& c : cases) {
        // Both setters get the same arguments in one chunk, since they have to convert alike. Lua
        // needs no separator between the two calls.
        run(std::string("Scene:setGoldTime(") + c.arguments + ") Scene:setSilverTime(" +
            c.arguments + ")");
        EXPECT_EQ(level->goldTime, c.ms) << c.arguments;
        EXPECT_EQ(level->silverTime, c.ms) << c.arguments;
    }

    run("Scene:setMoleCountVeteran(7.9) Scene:setMoleCountMature(-2.5) "
        "Scene:setMoleCountBeginner(1e12)");
    // The array runs from beginner through mature to veteran, the reverse of the order of the
    // calls. -2.5 becomes -2, not -3, and a negative count is kept as it is, unlike the count of a
    // timed drop below.
    EXPECT_EQ(level->molesLeft,
              (std::array<std::int32_t, 3>{std::numeric_limits<std::int32_t>::min(), -2, 7}));
    run("Scene:setBearChance(0.1) Scene:setMoleChance(1/3)");
    EXPECT_EQ(level->bearChance, 0.1f);
    // Lua divides in doubles, so the expected value is also computed as a double and narrowed once
    // at the end.
    EXPECT_EQ(level->moleChance, static_cast<float>(1.0 / 3.0));
    run("Scene:addCreature(2.9) Scene:addDropTrigger(60000, 1, 3) "
        "Scene:addDropTrigger(1e12, 0/0, -1.5)");
    // The sizes are asserted, not just expected, because indexing a shorter list would be
    // undefined behaviour.
    ASSERT_EQ(level->creatures.size(), 1u);
    EXPECT_EQ(level->creatures[0]->kind, 2);
    // The drops as the game step keeps them; a count below 0 is none.
    ASSERT_EQ(level->timedDrops.size(), 2u);
    EXPECT_EQ(level->timedDrops[0].delay, 60000u);
    EXPECT_EQ(level->timedDrops[0].kind, 1);
    EXPECT_EQ(level->timedDrops[0].count, 3u);
    // 1e12 is out of range and reads as INT32_MIN, and the unsigned delay holds the same 32 bits
    // as 2147483648. The kind is signed, so the NaN given for it stays INT32_MIN.
    EXPECT_EQ(level->timedDrops[1].delay, 2147483648u);
    EXPECT_EQ(level->timedDrops[1].kind, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(level->timedDrops[1].count, 0u);
}

TEST_F(LevelScriptMethodsTest, GlobalEventsAreStoredPairByPairAsFloats) {
    // Five arguments make two pairs and leave 'c' over. The leftover name raises no error, and
    // comparing the whole map proves that it was not stored either.
    run("Scene:sendGlobalEvent('a', 1, 'b', 2, 'c')");
    EXPECT_EQ(level->globalEvents, (std::map<std::string, float>{{"a", 1.0f}, {"b", 2.0f}}));
    // The method returns a found flag and a value, so a script can tell an event stored as 0 from
    // one never sent. Names after the first are ignored.
    run("local found, value = Scene:getGlobalEvent('b') assert(found == true and value == 2)\n"
        "found, value = Scene:getGlobalEvent('never', 'ignored')\n"
        "assert(found == false and value == 0)");

    // A value goes through a 32-bit float on its way.
    run("Scene:sendGlobalEvent('tenth', 0.1)");
    // These names are globals, unlike the locals above, because the test reads value back from C++
    // after the chunk has ended.
    script->doString("found, value = Scene:getGlobalEvent('tenth')");
    EXPECT_EQ((*script)["value"].value().asNumber(), static_cast<double>(0.1f));
    // Lua holds doubles, and 0.1f widened to a double is about 0.10000000149. A script that
    // compares a stored fraction with its own literal therefore finds them different.
    EXPECT_NE((*script)["value"].value().asNumber(), 0.1);

    // A failing pair leaves the pairs before it; a lone name is no pair.
    EXPECT_EQ(raised("Scene:sendGlobalEvent('n', 1, 2, 3)"),
              failure("sendGlobalEvent", mismatch("string", "number")));
    // The pairs are handled from left to right and not checked up front: ('n', 1) is already
    // stored when the 2 is refused as a name.
    EXPECT_EQ(level->globalEvents.at("n"), 1.0f);
    EXPECT_EQ(raised("Scene:sendGlobalEvent('m', 5, 'k', 'v')"),
              failure("sendGlobalEvent", mismatch("number", "string")));
    EXPECT_EQ(level->globalEvents.at("m"), 5.0f);
    // The value is converted before the entry is made, so a bad value does not leave its name
    // behind with some default.
    EXPECT_EQ(level->globalEvents.count("k"), 0u);
    // A single name passes the argument count check, which refuses only an empty call, and then
    // has no value to pair with.
    run("Scene:sendGlobalEvent('alone')");
    EXPECT_EQ(level->globalEvents.count("alone"), 0u);

    // Only the first name is deleted, so 'b' must still be found afterwards. Deleting an unknown
    // name is no error.
    run("Scene:deleteGlobalEvent('a', 'b') Scene:deleteGlobalEvent('never')");
    run("local found, value = Scene:getGlobalEvent('a') assert(not found and value == 0)\n"
        "assert(Scene:getGlobalEvent('b'))");
}

TEST_F(LevelScriptMethodsTest, TheMethodsWithoutEffectGiveNothing) {
    for (const char* name :
         {"getPlayer", "getCreature", "getBuilding", "getTransport", "addTransport"}) {
        const std::string call = std::string("Scene:") + name;
        // Assigning to v gives nil both when a call returns nil and when it returns nothing. The
        // count from select('#', ...) separates the two: a returned nil would count as 1. Each
        // method is tried with arguments and without.
        run("local v = " + call +
            "(1, 'x') assert(v == nil)\n"
            "assert(select('#', " +
            call + "()) == 0)");
    }
    EXPECT_TRUE(level->gameMenu->getQueued().empty());
}

TEST_F(LevelScriptMethodsTest, RandomPointsLieInTheFieldAtHeightZero) {
    // The rectangle's edges may run in either direction, so the checks below take the smaller and
    // the larger of each pair and do not rely on left < right or bottom < top.
    const ruvo::Rect bounds = level->getFieldBounds();
    for (int i = 0; i < 20; ++i) {
        run("p = Scene:getRandomPoint('ignored') assert(p.classname == 'Vector3f')");
        // The point is copied out of the script's object, so it stays valid after the next pass
        // replaces p and Lua frees the old one.
        const ruvo::Vector3f point = *ruvo::Vector3fClass::objectFrom((*script)["p"].value());
        EXPECT_GE(point.x, std::min(bounds.left, bounds.right));
        EXPECT_LE(point.x, std::max(bounds.left, bounds.right));
        EXPECT_GE(point.y, std::min(bounds.bottom, bounds.top));
        EXPECT_LE(point.y, std::max(bounds.bottom, bounds.top));
        EXPECT_EQ(point.z, 0.0f);
    }
    // The level's own draw, handed over as a copy the script owns.
    reseed(7);
    // With the same seed the script's call and the level's own must draw the same x and y, which
    // fails if the binding takes an extra random number first. setZ(5) changes the script's
    // object, so the z read back is 5 while x and y stay as drawn.
    run("p = Scene:getRandomPoint() p:setZ(5)");
    const ruvo::Vector3f drawn = *ruvo::Vector3fClass::objectFrom((*script)["p"].value());
    reseed(7);
    const ruvo::Vector3f expected = level->getRandomFieldPoint();
    EXPECT_EQ(drawn.x, expected.x);
    EXPECT_EQ(drawn.y, expected.y);
    EXPECT_EQ(drawn.z, 5.0f);
    // Dropping the last reference and forcing a collection frees the script's point here, inside
    // the test, and not at some later moment.
    run("p = nil collectgarbage()");
}

TEST_F(LevelScriptMethodsTest, ItemsJoinTheFieldAtARandomPoint) {
    // Watching has to start before the script runs, or the event of the new item would be missed.
    events.watch(*level);
    run("Scene:addItem(301.7)");
    ASSERT_EQ(level->items.size(), 1u);
    const grv::Item& item = *level->items[0];
    EXPECT_EQ(item.uid, 301);
    const ruvo::Rect bounds = level->getFieldBounds();
    const ruvo::Vector3f at = item.getPosition();
    EXPECT_GE(at.x, std::min(bounds.left, bounds.right));
    EXPECT_LE(at.x, std::max(bounds.left, bounds.right));
    EXPECT_EQ(at.z, 0.0f);
    // Exactly one event is expected, and it carries the truncated uid, 301, not the 301.7 the
    // script passed.
    EXPECT_EQ(events.take(), (std::vector<std::string>{"2 301 i:1"}));
    // A uid without a model is passed to the item factory, which refuses it.
    testsupport::LogCapture log;
    run("Scene:addItem(999)");
    EXPECT_EQ(level->items.size(), 1u);
    EXPECT_TRUE(log.contains("Item::create() Item 999 has no model"));
}

// The location model's tags where the first building of each slot stands.
class LevelScriptBuildingsTest : public LevelScriptTest {
protected:
    void SetUp() override {
        LevelScriptTest::SetUp();
        // A failed ASSERT in the base set-up returns only from that function, so this one must
        // stop by itself before it uses a level that may not exist.
        if (HasFatalFailure())
            return;
        auto* location = new ruvo::MOModel();
        // Each tag has its own coordinates, so a building's position alone tells which tag was
        // used. The number at the end of tag_buildings_3 is the slot, while the storage and the
        // well are found by name.
        place(*location, "tag_buildings_3", {300.0f, 200.0f, 0.0f});
        place(*location, "tag_storage", {-400.0f, 250.0f, 0.0f});
        place(*location, "tag_well", {450.0f, -100.0f, 5.0f});
        level->locationModel = location; // the level's from now on
    }

    static void place(ruvo::MOModel& model, const char* name, const ruvo::Vector3f& at) {
        ruvo::MOTag* tag = model.addTag(name);
        tag->position = at;
        tag->scale = {1.0f, 1.0f, 1.0f};
        // The position and scale are written straight into the fields, which cannot announce the
        // change, so the tag is marked dirty once both are set.
        tag->setDirty();
    }
};

TEST_F(LevelScriptBuildingsTest, TheFirstBuildingOfASlotStandsAtItsTagTheNextIsOnlyListed) {
    events.watch(*level);
    // The first argument is the building's uid and the third its slot. Both calls name slot 3, so
    // the second finds it taken: 116 enters the profile's record beside 111, but no second
    // building joins the level.
    run("Scene:addBuilding(111, 1, 3) Scene:addBuilding(116, 1, 3)");
    ASSERT_EQ(level->buildings.size(), 1u);
    const grv::Building& first = *level->buildings[0];
    EXPECT_EQ(first.uid, 111);
    EXPECT_EQ(first.slot, 3);
    const ruvo::Vector3f at = first.getPosition();
    EXPECT_EQ(at.x, 300.0f);
    EXPECT_EQ(at.y, 200.0f);
    const grv::BuildingSlot* record = profile().getBuildingSlot(3);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kindCount, 2);
    EXPECT_EQ(record->kinds[0], 111);
    EXPECT_EQ(record->kinds[1], 116);
    // Only the building that joined the level counts on the field.
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_COUNT), (std::vector<std::string>{"1 111 i:1"}));
}

TEST_F(LevelScriptBuildingsTest, TheStorageAndTheWellHaveTagsOfTheirOwn) {
    struct Case {
        const char* call;
        float x, y, z;
    };
    // The cases add up on one level, each in a slot still empty, so the newest building is the
    // last in the list and three stand at the end.
    const Case cases[] = {
        {"Scene:addBuilding(106, 1, 10)", -400.0f, 250.0f, 0.0f},
        {"Scene:addBuilding(101, 1, 11)", 450.0f, -100.0f, 5.0f},
        // No tag for the slot: the building stays where it was made.
        {"Scene:addBuilding(121, 1, 7)", 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        run(c.call);
        ASSERT_FALSE(level->buildings.empty()) << c.call;
        const grv::Building& last = *level->buildings.back();
        const ruvo::Vector3f at = last.getPosition();
        EXPECT_EQ(at.x, c.x) << c.call;
        EXPECT_EQ(at.y, c.y) << c.call;
        EXPECT_EQ(at.z, c.z) << c.call;
    }
    EXPECT_EQ(level->buildings.size(), 3u);
    // Adding these buildings reaches the profile as well as the field: the storage's room and the
    // well's level are read from there.
    EXPECT_EQ(profile().getStorageRoom(), 100);
    EXPECT_EQ(profile().getWellLevel(), 1);
}

// Slot 12 has no record, so nothing can mark it as taken. The second building therefore joins the
// level too, unlike in slot 3 above, and each call logs its own refused booking.
TEST_F(LevelScriptBuildingsTest, ASlotWithoutARecordCountsAsEmptyAndIsNotBooked) {
    testsupport::LogCapture log;
    run("Scene:addBuilding(111, 1, 12) Scene:addBuilding(116, 1, 12)");
    EXPECT_EQ(level->buildings.size(), 2u);
    EXPECT_EQ(profile().getBuildingSlot(12), nullptr);
    EXPECT_EQ(log.count("ProfileManager::registerBuilding() No building slot 12"), 2);
}

// --- Running the level's script ------------------------------------------------------------

// A level script written for one test into the built store, and removed again.
class ScriptFile {
public:
    // The process id keeps test processes that share the store apart, and the counter keeps files
    // within one process apart. For process 4242 the first name is test_4242_1. loadLevel takes
    // this bare name, while path adds the folder and the extension.
    explicit ScriptFile(const std::string& text) {
        static int counter = 0;
        name = "test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
        path = "store/scripts/levels/" + name + ".lua";
        testsupport::writeFile(path, text);
    }
    ~ScriptFile() {
        // With an error code, remove reports a failure instead of throwing, which a destructor
        // must not do. The result is ignored, so a file already gone does no harm.
        std::error_code error;
        std::filesystem::remove(path, error);
    }
    // A copy would remove the same file a second time, or while the other object still needs it.
    ScriptFile(const ScriptFile&) = delete;
    ScriptFile& operator=(const ScriptFile&) = delete;

    std::string name;
    std::string path;
};

using LevelScriptLoadingTest = LevelScriptTest;

TEST_F(LevelScriptLoadingTest, TheFirstLevelSetsUpItsFarm) {
    ASSERT_EQ(profile().setCurrentLevelByName("1_warm_welcome"), 0);
    // Calls made before the load are dropped here, so the counts below cover the load alone.
    level->gameMenu->takeCalls();
    testsupport::LogCapture log;
    EXPECT_TRUE(level->loadLevel(profile().getCurrentLevelName()));
    EXPECT_EQ(log.count("exception"), 0) << log.text();
    ASSERT_NE(level->levelScript, nullptr);
    EXPECT_TRUE(level->levelScript->executed);

    EXPECT_EQ(profile().getMoney(), 150);
    ASSERT_EQ(level->buildings.size(), 3u);
    // Pairs of uid and slot, in the order in which the buildings joined the level.
    const std::pair<std::int32_t, std::int32_t> placed[] = {{106, 10}, {101, 11}, {110, 1}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(level->buildings[i]->uid, placed[i].first);
        EXPECT_EQ(level->buildings[i]->slot, placed[i].second);
    }
    // The building standing in slot 1 is 110, yet the first kind in the slot's record is 111, so
    // the one cannot be read from the other.
    EXPECT_EQ(profile().getBuildingSlot(1)->kinds[0], 111);
    ASSERT_EQ(profile().getGoals().size(), 1u);
    EXPECT_EQ(profile().getGoals()[0].uid, 301);
    EXPECT_EQ(profile().getGoals()[0].target, 3);
    EXPECT_TRUE(profile().isUnlocked(1));
    // Three minutes for gold and five for silver, in milliseconds.
    EXPECT_EQ(level->goldTime, 180000u);
    EXPECT_EQ(level->silverTime, 300000u);
    EXPECT_EQ(level->bearChance, 0.0f);
    EXPECT_EQ(level->moleChance, 0.0f);
    ASSERT_EQ(level->creatures.size(), 2u);
    EXPECT_EQ(level->creatures[0]->kind, 1);
    EXPECT_EQ(level->creatures[1]->kind, 1);
    EXPECT_EQ(profile().getItemCount(1), 2);
    // The boards laid out once, then (the first two levels have no combometer) no combometer.
    EXPECT_EQ(level->gameMenu->countCalls("clearBoards"), 1);
    EXPECT_EQ(level->gameMenu->getCalls().back(), "showCombometer(false)");
    // The chicken unlocked refreshed the buy buttons.
    EXPECT_EQ(level->gameMenu->countCalls("updateBuyButtons"), 1);
}

TEST_F(LevelScriptLoadingTest, EveryListedLevelLoadsItsScript) {
    const std::vector<grv::LevelRecord*> records = profile().getAllLevels();
    ASSERT_EQ(records.size(), 8u);
    for (const grv::LevelRecord* record : records) {
        SCOPED_TRACE(*record->name);
        // Each level loads into a new scene, but the profile lives on through the loop, so its
        // level state is reset to keep one level's goals and buildings out of the next.
        level = &makeScene<grv::SceneGamePlay>(1);
        profile().resetLevelState();
        const std::int32_t index = profile().setCurrentLevelByName(*record->name);
        level->gameMenu->takeCalls();
        testsupport::LogCapture log;
        EXPECT_TRUE(level->loadLevel(profile().getCurrentLevelName()));
        // A timed drop makes and deletes a creature of its kind to load its assets, and a
        // creature's deletion is logged; nothing else may be.
        std::string text = log.text();
        // So is each creature's AI start.
        for (const std::string line : {"\t\t<li class=\"warning\">Creature::~Creature()\n</li>\n",
                                       "\t\t<li class=\"warning\">Creature::init() AI "
                                       "initialization\n</li>\n"})
            for (std::size_t at; (at = text.find(line)) != std::string::npos;)
                text.erase(at, line.size());
        // With the known lines cut out the log must be empty, so any other line fails the test and
        // is shown in full.
        EXPECT_EQ(text, "");
        ASSERT_NE(level->levelScript, nullptr);
        EXPECT_FALSE(level->buildings.empty());
        EXPECT_FALSE(profile().getGoals().empty());
        EXPECT_GT(level->goldTime, 0u);
        EXPECT_LT(level->goldTime, level->silverTime);
        EXPECT_EQ(level->gameMenu->countCalls("showCombometer"), 1);
        // The index counts from 0, so the levels at 0 and 1 hide the combometer and those from 2
        // on show it. It has to be the last call of the load.
        EXPECT_EQ(level->gameMenu->getCalls().back(),
                  index >= 2 ? "showCombometer(true)" : "showCombometer(false)");
    }
}

TEST_F(LevelScriptLoadingTest, AFailingScriptIsLoggedAndTheLevelGoesOn) {
    struct Case {
        const char* text;
        const char* logged;
        std::uint32_t goldTime; // what ran before the failure stays
    };
    const Case cases[] = {
        {"function onInit() Scene:setGoldTime(1, 0) error('broken farm') end",
         "SceneFarm::loadLevel() Level script throw exception: [string \"line\"]:1: broken farm",
         60000},
        {"function onInit() Scene:setGoldTime(2, 0) Scene:addCreature() end",
         "SceneFarm::loadLevel() Level script throw exception: Error found when calling "
         "'addCreature': SceneFarm::luaAddCreature() Exactly one parameter was expected.",
         120000},
        // The text does not compile: the run is logged, then the missing onInit.
        {"function onInit(", "SceneFarm::loadLevel() Level script throw exception: ", 0},
        {"Scene:setGoldTime(3, 0)",
         "SceneFarm::loadLevel() Level script throw exception: ", 180000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        level = &makeScene<grv::SceneGamePlay>(1);
        level->gameMenu->takeCalls();
        ScriptFile file(c.text);
        testsupport::LogCapture log;
        // A failing script does not make the load fail: the level goes on with whatever was set
        // before the error.
        EXPECT_TRUE(level->loadLevel(file.name.c_str()));
        // The last two cases match on the prefix alone. In the last, the code outside any function
        // runs first and sets 3 * 60000 = 180000, and only then does the missing onInit fail.
        EXPECT_EQ(log.count(c.logged), 1) << log.text();
        EXPECT_EQ(level->goldTime, c.goldTime);
        // The script object stays after a failure, so a non-null levelScript does not mean that
        // the script ran to its end.
        ASSERT_NE(level->levelScript, nullptr);
        // The goals, boards and combometer come after the script: none of them ran.
        EXPECT_EQ(level->gameMenu->countCalls("clearBoards"), 0);
        EXPECT_EQ(level->gameMenu->countCalls("showCombometer"), 0);
    }
}

TEST_F(LevelScriptLoadingTest, AMissingScriptLeavesTheLevelWithoutOne) {
    testsupport::LogCapture log;
    EXPECT_TRUE(level->loadLevel("no_such_level"));
    // A file that does not exist leaves a null levelScript, unlike a script that fails, and
    // loadLevel logs nothing under its own name. A null level name ends the same way.
    EXPECT_EQ(level->levelScript, nullptr);
    EXPECT_EQ(log.count("SceneFarm::loadLevel()"), 0);
    EXPECT_TRUE(level->loadLevel(nullptr));
    EXPECT_EQ(level->levelScript, nullptr);
    EXPECT_TRUE(level->gameMenu->getQueued().empty());
}

} // namespace
