// The game's script classes and the globals of a game script state: the seven globals and
// their class names, objects by reference that Lua never destroys, the profile's methods
// through its class, and what "new" makes for each class (a second profile manager, a bare
// level, a bare building and transport) and gives back when collected.
#include "game/gameplay/level_script_fixture.h"

#include "bindings/creature_class.h"
#include "bindings/entity_classes.h"
#include "bindings/profile_manager_class.h"
#include "bindings/scene_game_play_class.h"
#include "core/timer.h"
#include "graphics/camera.h"
#include "graphics/renderer.h"
#include "resource/resource_manager.h"
#include "support/test_support.h"
#include "ui/game_menu.h"
#include "world/building.h"

#include <string>
#include <vector>

namespace {

using leveltest::LevelScriptTest;

using ScriptClassesTest = LevelScriptTest;

TEST_F(ScriptClassesTest, TheSevenGlobalsStandBeforeTheTextRuns) {
    struct Case {
        const char* global;
        const char* type;
        const char* classname;
    };
    const Case cases[] = {
        {"_Scene", "table", "SceneGamePlay"},      {"_Player", "table", "ProfileManager"},
        {"Creature", "table", "Creature"},         {"Building", "table", "Building"},
        {"Transport", "table", "Transport"},       {"Scene", "userdata", "SceneGamePlay"},
        {"Profile", "userdata", "ProfileManager"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(valueOf(std::string("type(") + c.global + ")").asString(), c.type) << c.global;
        EXPECT_EQ(valueOf(std::string(c.global) + ".classname").asString(), c.classname)
            << c.global;
    }
    // The objects reach the level and the profile they were made for.
    EXPECT_EQ(grv::SceneGamePlayClass::objectFrom((*script)["Scene"].value()), level);
    EXPECT_EQ(grv::ProfileManagerClass::objectFrom((*script)["Profile"].value()), &profile());
    // Classes without methods offer only the class functions.
    for (const char* name : {"Building", "Transport"}) {
        script->doString(std::string("keys = {} for k in pairs(") + name +
                         ") do keys[#keys + 1] = k end table.sort(keys) "
                         "result = table.concat(keys, ' ')");
        EXPECT_EQ((*script)["result"].value().asString(), "__gc __index classname delete new")
            << name;
    }
}

TEST_F(ScriptClassesTest, SceneAndProfileAreNeverDestroyedByLua) {
    run("Scene:delete() Profile:delete()");
    run("Scene:setGoldTime(3, 30) Profile:setMoneyCount(500)");
    EXPECT_EQ(level->goldTime, 210000u);
    EXPECT_EQ(profile().getMoney(), 500);
    run("Scene = nil Profile = nil collectgarbage() collectgarbage()");
    // Both still answer, and a second state refers to the same two objects.
    auto second = makeScriptState();
    second->doString("Scene:setSilverTime(4, 0) Profile:setMoneyCount(20)");
    EXPECT_EQ(level->silverTime, 240000u);
    EXPECT_EQ(profile().getMoney(), 20);
}

TEST_F(ScriptClassesTest, TheProfilesMethodsThroughItsClass) {
    run("Profile:setMoneyCount(250.7)");
    EXPECT_EQ(profile().getMoney(), 250);
    run("Profile:unlockEntity(103)");
    EXPECT_TRUE(profile().isUnlocked(103));
    EXPECT_TRUE(profile().isUnlocked(102));
    EXPECT_TRUE(profile().isUnlocked(101));
    EXPECT_FALSE(profile().isUnlocked(100));
    run("Profile:addGoal(301, 3)");
    ASSERT_EQ(profile().getGoals().size(), 1u);
    EXPECT_EQ(profile().getGoals()[0].target, 3);
    run("Profile:setTransportLevel(2, 3)");
    EXPECT_EQ(profile().getTransportLevel(2), 3);
    EXPECT_EQ(raised("Profile:setMoneyCount()"),
              failure("setMoneyCount",
                      "ProfileManager::luaSetMoneyCount() One parameteres was expected."));
    EXPECT_EQ(raised("Profile:unlockEntity(518)"),
              failure("unlockEntity", "ProfileManager::luaUnlockBuy() Unknown uid."));
    EXPECT_EQ(raised("Profile:setItemCount(301, 'many')"),
              failure("setItemCount", mismatch("number", "string")));
    EXPECT_EQ(profile().getMoney(), 250);
}

TEST_F(ScriptClassesTest, NewProfileManagerIsASecondEmptyManagerOfItsOwn) {
    run("Profile:setMoneyCount(75)");
    testsupport::LogCapture log;
    run("other = _Player.new(1, 'x') assert(other.classname == 'ProfileManager')\n"
        "other:setMoneyCount(9) other:addGoal(301, 4) other:unlockEntity(103)");
    EXPECT_EQ(log.text(), "") << "the script's manager reads no file";
    grv::ProfileManager* other = grv::ProfileManagerClass::objectFrom((*script)["other"].value());
    ASSERT_NE(other, &profile());
    EXPECT_EQ(&grv::ProfileManager::getInstance(), &profile());
    EXPECT_EQ(other->getMoney(), 9);
    EXPECT_EQ(other->getGoals().size(), 1u);
    EXPECT_EQ(other->getProfileCount(), 0u);
    EXPECT_EQ(other->getCurrentProfile(), nullptr);
    EXPECT_TRUE(other->getLevels().empty());
    EXPECT_EQ(other->getListener(), nullptr);
    EXPECT_EQ(other->getComboRate(), 0.0f);
    EXPECT_FALSE(other->isCameraSaved());
    // The singleton and Profile are untouched, before and after the collection.
    EXPECT_EQ(profile().getMoney(), 75);
    EXPECT_TRUE(profile().getGoals().empty());
    EXPECT_TRUE(other->isUnlocked(101));
    EXPECT_FALSE(profile().isUnlocked(101));
    run("other = nil collectgarbage() collectgarbage() Profile:setMoneyCount(76)");
    EXPECT_EQ(profile().getMoney(), 76);
    EXPECT_EQ(profile().getListener(), static_cast<grv::IGameHandler*>(level));
}

TEST_F(ScriptClassesTest, NewBuildingAndTransportAreBareEntities) {
    const std::size_t buildingsBefore = level->buildings.size();
    run("b = Building.new(111, 1, 3) t = Transport.new({}, 'x')\n"
        "assert(b.classname == 'Building' and t.classname == 'Transport')");
    grv::Building* building = grv::BuildingClass::objectFrom((*script)["b"].value());
    EXPECT_EQ(building->getType(), grv::ENTITY_BUILDING);
    EXPECT_EQ(building->uid, 0);
    EXPECT_EQ(building->model, nullptr);
    EXPECT_TRUE(building->nameKey.empty());
    EXPECT_EQ(grv::TransportClass::objectFrom((*script)["t"].value())->getType(),
              grv::ENTITY_TRANSPORT);
    EXPECT_EQ(level->buildings.size(), buildingsBefore);
    // Deleted once: "delete" first, then the collector finds nothing left to release.
    run("b:delete() b = nil t = nil collectgarbage() collectgarbage()");
}

TEST_F(ScriptClassesTest, NewCreatureIsACreatureOfNoLevelThatLuaReleasesOnce) {
    testsupport::LogCapture log;
    run("c = Creature.new(2.9) assert(c.classname == 'Creature')");
    const grv::Creature* creature = grv::CreatureClass::objectFrom((*script)["c"].value());
    EXPECT_EQ(creature->getType(), grv::ENTITY_CREATURE);
    EXPECT_EQ(creature->kind, 2);
    EXPECT_TRUE(level->creatures.empty());
    run("c:delete() c = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(log.count("Creature::~Creature()"), 1);
    run("Creature.new(1) collectgarbage() collectgarbage()");
    EXPECT_EQ(log.count("Creature::~Creature()"), 2);

    // With a colon the class table is a second argument.
    EXPECT_EQ(raised("Creature:new(2)"),
              failure("new", "Creature::Creature() Exactly one parameter was expected."));
    EXPECT_EQ(raised("Creature.new('cow')"), failure("new", mismatch("number", "string")));
}

// A bare level lives and dies beside the level being played without touching it: the content
// scope, the profile's listener, the renderer's camera and lights and the sounds all stay.
TEST_F(ScriptClassesTest, ABareLevelMadeAndCollectedWhileALevelLives) {
    level->SceneGame::load(); // a camera and lights for the renderer
    ruvo::Renderer* r = renderer;
    r->setCamera(level->camera);
    r->setLights(level->lights);
    // Something of the level's content scope, which a pop would delete.
    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
    ASSERT_TRUE(content.setObject("bare level marker", ruvo::CONTENT_MATERIAL, new ruvo::IContent));
    sound().take();
    const std::vector<std::string> menuBefore = level->gameMenu->getCalls();

    run("bare = _Scene.new(1, 'any', {})\n"
        "assert(bare.classname == 'SceneGamePlay')\n"
        "bare:setGoldTime(1, 0) bare:setMoleCountBeginner(4) bare:sendGlobalEvent('x', 1)\n"
        "assert(select(2, bare:getGlobalEvent('x')) == 1)\n"
        "bare:addBuilding(111, 1, 3) bare:addCreature(1) bare:addItem(301)\n"
        "bare:addDropTrigger(1000, 1, 1)\n"
        "assert(select('#', bare:getRandomPoint()) == 0)");
    grv::SceneGamePlay* bare = grv::SceneGamePlayClass::objectFrom((*script)["bare"].value());
    ASSERT_NE(bare, level);
    EXPECT_EQ(bare->goldTime, 60000u);
    EXPECT_EQ(bare->molesLeft[0], 4);
    EXPECT_TRUE(bare->buildings.empty());
    EXPECT_TRUE(bare->items.empty());
    EXPECT_EQ(bare->gameMenu, nullptr);
    EXPECT_EQ(bare->achieve, nullptr);
    // Nothing reached the profile or the level being played.
    EXPECT_EQ(profile().getBuildingSlot(3)->kindCount, 0);
    EXPECT_EQ(level->goldTime, 0u);
    EXPECT_TRUE(level->globalEvents.empty());

    run("bare = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(profile().getListener(), static_cast<grv::IGameHandler*>(level));
    EXPECT_EQ(r->currentCamera, level->camera);
    EXPECT_EQ(r->currentLights, level->lights);
    EXPECT_TRUE(sound().take().empty()) << "no sound was stopped";
    EXPECT_TRUE(content.hasObject(ruvo::CONTENT_MATERIAL, "bare level marker"))
        << "the level's content scope is still in place";
    EXPECT_EQ(level->gameMenu->getCalls(), menuBefore);
    // An explicit delete, then the collector: destroyed once.
    run("again = _Scene.new() again:delete() again = nil collectgarbage()");
    EXPECT_EQ(profile().getListener(), static_cast<grv::IGameHandler*>(level));
}

} // namespace
