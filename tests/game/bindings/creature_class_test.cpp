// The Creature class in a game script state: its 40 methods with their count and type checks
// and results, the event set, the effects made before an error, the searches of the level,
// and blocks that outlive their creature or item.
#include "game/gameplay/level_script_fixture.h"
#include "game/support/creature_models.h"
#include "game/support/notice_names.h"

#include "bindings/creature_class.h"
#include "core/random.h"
#include "resource/mo_emitter.h"
#include "resource/mo_mesh.h"
#include "script/script.h"
#include "script/vector_script.h"
#include "support/test_support.h"
#include "system/system.h"
#include "ui/game_menu.h"
#include "world/item.h"

#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

using grv::Creature;
using leveltest::LevelScriptTest;

// Checks the script-side Creature class by running short Lua snippets against creatures and items
// put in a test level, then comparing what comes back with the expected text and with the C++
// objects themselves. A test usually places creatures under global script names, calls methods on
// those names, and reads either the joined results of the calls or the text of the error raised.
// Since the script and the C++ side look at the same entity, a test can write a field directly and
// read it through Lua, or the other way round. The level, the script and the call helpers come
// from the base fixture and are set up anew by SetUp, so the helpers here need it to have
// finished.
class CreatureClassTest : public LevelScriptTest {
protected:
    // A fatal failure in the base SetUp ends only that function, so it has to be asked for here:
    // the lines below use the level and the script, which may not have been made.
    void SetUp() override {
        LevelScriptTest::SetUp();
        if (HasFatalFailure())
            return;
        // The map point test builds on these numbers: with no margins, the corner points of a cow
        // lie at half the rectangle, such as (500, 400) for the upper right. Changing the
        // rectangle or a margin changes those expected values.
        level->fieldRect = ruvo::Rect{-1000.0f, 800.0f, 1000.0f, -800.0f};
        level->fieldMarginX = 0;
        level->fieldMarginTop = 0;
        // Vector3f.new makes the zero vector: points are set up through the setters.
        script->doString("function point(x, y, z) local v = Vector3f.new() v:setX(x) "
                         "v:setY(y) v:setZ(z) return v end");
    }

    // A creature of the level with the store's model of its kind at (x, y), quiet AI, and the
    // global name in the test state referring to it.
    Creature& place(const char* name, std::int32_t kind, float x = 0.0f, float y = 0.0f) {
        // The reference is taken before the pointer is moved into the level. The move hands over
        // ownership but leaves the object where it is, so the reference and the script's block
        // both stay good for as long as the level keeps the creature.
        auto made = std::make_unique<Creature>(kind);
        Creature& creature = *made;
        // Without a script of its own the creature does nothing by itself, so whatever changes in
        // it was caused by the test's calls.
        creature.script.reset();
        creature.init(level);
        creaturetest::giveModel(creature, creaturetest::modelOf(kind));
        creature.setPosition(x, y, 0.0f);
        // New creatures go to the end of the level's list. The test of outlived blocks relies on
        // that when it deletes the last one placed.
        level->creatures.push_back(std::move(made));
        (*script)[name] = grv::CreatureClass::byReference(&creature);
        return creature;
    }

    // Puts an item of kind 401 on the field, which findFood, getFoodPosition and ateFood treat as
    // grass. The level owns it; the reference is good until the level drops the item.
    grv::Item& tuft(float x, float y) {
        grv::Item& item = level->addItemToField(grv::Item::create(401));
        item.setPosition(x, y, 0.0f);
        return item;
    }

    // The results of an expression list, joined with spaces (numbers as %g, points as (x y z),
    // creatures as "creature" or "none", other userdata as "userdata").
    std::string results(const std::string& expressions) {
        // Defines the Lua helpers on each call, so they need no setup. The count comes from
        // select('#'), which includes nil results, and the extra parentheses around select cut it
        // to one value per turn. A Creature is shown as "none" when getType raises on it, which is
        // how a block without a living creature is told apart.
        script->doString(R"(
            local function show(v)
                if type(v) == 'userdata' then
                    if not getmetatable(v) then
                        return 'userdata' -- an item: no class, no methods
                    elseif v.classname == 'Vector3f' then
                        return string.format('(%g %g %g)', v:getX(), v:getY(), v:getZ())
                    elseif v.classname == 'Creature' then
                        local ok = pcall(function() return v:getType() end)
                        return ok and 'creature' or 'none'
                    end
                    return 'userdata'
                elseif type(v) == 'number' then
                    return string.format('%g', v)
                end
                return tostring(v)
            end
            function showAll(...)
                local out = {}
                for i = 1, select('#', ...) do out[#out + 1] = show((select(i, ...))) end
                return table.concat(out, ' ')
            end)");
        // Lua cuts a call to its first value unless it stands last in the list, so a method with
        // several results has to be last or alone: "c:findItem()" alone gives "false (0 0 0)
        // userdata". A call that returns nothing gives an empty string.
        return valueOf("showAll(" + expressions + ")").asString();
    }
};

// The keys are sorted because pairs visits them in no fixed order. The list is the 40 methods plus
// __gc, __index, classname, delete and new, which makes the 45 expected of the method table; a
// method added to the class has to be added to both expectations.
TEST_F(CreatureClassTest, TheClassHoldsTheFortyMethodsAndTheClassFunctions) {
    script->doString("keys = {} for k in pairs(Creature) do keys[#keys + 1] = k end "
                     "table.sort(keys) result = table.concat(keys, ' ')");
    EXPECT_EQ((*script)["result"].value().asString(),
              "__gc __index addParticlesEmitter ateFood availableEvent checkPach classname "
              "clearAllEvent delete fearGetPoint findBonuseCreature findCreature findFood "
              "findItem getAction getCollide getEvent getFoodPosition getLastAction "
              "getMapPoint getPosition getSpeed getType goTo goToCreature handleBonus "
              "heartCommand isPlayAnimation loadAnimation loadModel loadSound3D new "
              "particlesPlay particlesPlayAll pickupItem playAnim playSound3D rand "
              "randomViewPoint sendEvent setAction setCollisionFilter setItemType setSleep "
              "setSpeed");
    EXPECT_EQ(grv::CreatureClass::methodTable().size(), 45u);
}

// Runs one call per row and compares the error it raises, or the fact that it raised none. The
// texts are matched literally, so a change of wording in the bindings shows up here.
TEST_F(CreatureClassTest, EveryMethodChecksItsArgumentsWithItsOwnText) {
    place("c", grv::CREATURE_COW);
    run("p = c:getPosition()");
    const auto count = [](const char* text) { return std::string(text); };
    // The name is the method under which the wrapper reports the failure; it is kept apart from
    // the text because failure() joins the two.
    struct Case {
        const char* call;
        const char* name;
        std::string text; // empty: the call runs
    };
    // The type wanted comes first and the type given second: setSpeed('fast') wants a number and
    // gets a string.
    const std::string number = mismatch("number", "string");
    const std::string string = mismatch("string", "number");
    const std::string boolean = mismatch("boolean", "number");
    const std::string userdata = mismatch("userdata", "number");
    // The rows run in order on one cow, so a call that succeeds can change what later rows meet.
    // They also pin which argument counts are looked at: getAction(1) is refused but getAction(1,
    // 2) runs, and getMapPoint('x') has its type checked while getMapPoint(1, 'x') does not.
    const Case cases[] = {
        {"c:getPosition(1, 'x')", "getPosition", ""},
        {"c:getType(1)", "getType", ""},
        {"c:rand(1)", "rand", ""},
        {"c:getSpeed()", "getSpeed",
         count("Creature::luaSetSpeed() Exactly one parameter was expected.")},
        {"c:getSpeed('any')", "getSpeed", ""},
        {"c:setSpeed()", "setSpeed",
         count("Creature::luaSetSpeed() Exactly one parameter was expected.")},
        {"c:setSpeed(1, 2)", "setSpeed",
         count("Creature::luaSetSpeed() Exactly one parameter was expected.")},
        {"c:setSpeed('fast')", "setSpeed", number},
        {"c:sendEvent()", "sendEvent",
         count("Creature::luaSendEvent() Exactly one parameter was expected.")},
        {"c:sendEvent(5)", "sendEvent", string},
        {"c:getEvent(1)", "getEvent",
         count("Creature::luaSendEvent() Exactly one parameter was expected.")},
        {"c:availableEvent()", "availableEvent",
         count("Creature::luaAvailableEvent() Exactly one parameter was expected.")},
        {"c:availableEvent(1)", "availableEvent", string},
        {"c:clearAllEvent(1, 2)", "clearAllEvent", ""},
        {"c:setAction()", "setAction",
         count("Creature::luaSetAction() Exactly one parameter was expected.")},
        {"c:setAction(true)", "setAction", mismatch("number", "boolean")},
        {"c:getAction(1)", "getAction",
         count("Creature::luaGetAction() Exactly one parameter was expected.")},
        {"c:getAction(1, 2)", "getAction", ""},
        {"c:getLastAction(1)", "getLastAction",
         count("Creature::luaGetAction() Exactly one parameter was expected.")},
        {"c:getLastAction()", "getLastAction", ""},
        {"c:handleBonus(1)", "handleBonus", boolean},
        {"c:pickupItem()", "pickupItem",
         count("Creature::luaPickupItem() Exactly one parameter was expected.")},
        {"c:pickupItem(1)", "pickupItem", userdata},
        {"c:findItem(1)", "findItem", ""},
        {"c:findFood(1)", "findFood", ""},
        {"c:ateFood(1)", "ateFood",
         count("Creature::luaAteFood() Exactly one parameter was expected.")},
        {"c:getFoodPosition(1)", "getFoodPosition", ""},
        {"c:goTo()", "goTo", count("Creature::luaGoTo() Exactly one parameter was expected.")},
        {"c:goTo(1)", "goTo", userdata},
        {"c:goToCreature()", "goToCreature",
         count("Creature::luaGoToCreature() Exactly one parameter was expected.")},
        {"c:goToCreature(1)", "goToCreature", userdata},
        {"c:goToCreature(c, 'up')", "goToCreature", number},
        {"c:findCreature()", "findCreature",
         count("Creature::luaFindCreature() Exactly one parameter was expected.")},
        {"c:findCreature('cow')", "findCreature", number},
        {"c:isPlayAnimation(1)", "isPlayAnimation", ""},
        {"c:playAnim('walk', true)", "playAnim",
         count("Creature::luaPlayAnim() Exactly one parameter was expected.")},
        {"c:playAnim(1, true, 0)", "playAnim", string},
        {"c:playAnim('walk', 1, 0)", "playAnim", boolean},
        {"c:playAnim('walk', true, 'once')", "playAnim", number},
        {"c:loadModel()", "loadModel",
         count("Creature::luaLoadModel() Exactly one parameter was expected.")},
        {"c:loadModel(1)", "loadModel", string},
        {"c:loadAnimation()", "loadAnimation",
         count("Creature::luaLoadAnimation() Exactly one parameter was expected.")},
        {"c:loadAnimation(1)", "loadAnimation", string},
        {"c:loadSound3D('a')", "loadSound3D",
         count("Creature::luaLoadSound3D() Exactly one parameter was expected.")},
        {"c:loadSound3D('a', 2)", "loadSound3D", string},
        {"c:loadSound3D(1, true)", "loadSound3D", mismatch("string", "boolean")}, // second first
        {"c:playSound3D()", "playSound3D",
         count("Creature::luaPlaySound3D() Exactly one parameter was expected.")},
        {"c:playSound3D(1)", "playSound3D", string},
        {"c:playSound3D('absent', 'loud')", "playSound3D", ""}, // not started: not looked at
        {"c:setItemType()", "setItemType",
         count("Creature::luaSetItemType() Exactly one parameter was expected.")},
        {"c:setItemType('egg')", "setItemType", number},
        {"c:setCollisionFilter()", "setCollisionFilter",
         count("Creature::luaSetCollisionFilter() Exactly one parameter was expected.")},
        {"c:setCollisionFilter('x')", "setCollisionFilter", number},
        {"c:addParticlesEmitter('a', 'b')", "addParticlesEmitter",
         count("Creature::luaAddParticleEmitter() Exactly two parameter was expected.")},
        {"c:addParticlesEmitter('a', 'b', 3)", "addParticlesEmitter", string},
        {"c:particlesPlayAll(1)", "particlesPlayAll",
         count("Creature::luaPartclesPlayAll() Exactly two parameter was expected.")},
        {"c:particlesPlay()", "particlesPlay",
         count("Creature::luaAddParticleEmitter() Exactly 3 parameter was expected.")},
        {"c:particlesPlay(1)", "particlesPlay", string},
        {"c:checkPach(1)", "checkPach", ""},
        {"c:randomViewPoint(1)", "randomViewPoint", ""},
        {"c:getMapPoint('x')", "getMapPoint", number},
        {"c:getMapPoint(1, 'x')", "getMapPoint", ""},
        {"c:fearGetPoint()", "fearGetPoint",
         count("Creature::luaSetCollisionFilter() Exactly one parameter was expected.")},
        {"c:fearGetPoint({})", "fearGetPoint", ""},
        {"c:setSleep()", "setSleep",
         count("Creature::luaSetSleep() Exactly one parameter was expected.")},
        {"c:setSleep(1)", "setSleep", boolean},
        {"c:heartCommand()", "heartCommand",
         count("Creature::luaHeartCommand() Exactly one parameter was expected.")},
        {"c:heartCommand('blow')", "heartCommand", number},
        {"c:heartCommand(2, 1)", "heartCommand", userdata},
        {"c:heartCommand(2, c)", "heartCommand", mismatch("Vector3f", "Creature")},
        {"c:findBonuseCreature()", "findBonuseCreature",
         count("Creature::luaFindBonuseCreature() Exactly one parameter was expected.")},
        {"c:findBonuseCreature('x')", "findBonuseCreature", number},
        {"c:getCollide(1)", "getCollide", ""},
    };
    // An empty text stands for "(ran)", the value raised() gives when there was no error. The call
    // is printed with a mismatch, since all rows fail at the same line.
    for (const Case& c : cases) {
        const std::string expected = c.text.empty() ? "(ran)" : failure(c.name, c.text);
        EXPECT_EQ(raised(c.call), expected) << c.call;
    }
}

TEST_F(CreatureClassTest, TheSimpleMethodsReadAndWriteTheCreature) {
    Creature& cow = place("c", grv::CREATURE_COW, 120.0f, -40.0f);
    EXPECT_EQ(results("c:getType(), c:getPosition()"), "2 (120 -40 0)");
    run("c:setSpeed(1.5)");
    // The script's speed is a hundredth of the stored one: 1.5 is kept as 150, and getSpeed
    // divides it back to 1.5.
    EXPECT_FLOAT_EQ(cow.walkSpeed, 150.0f);
    EXPECT_EQ(results("c:getSpeed(0), c:getSpeed(1, 2)"), "1.5 1.5");
    // Numbers from the script are cut toward zero, not rounded: 3.9 becomes 3 and -2.5 becomes -2.
    // The item type below follows the same rule, 326.7 giving 326.
    run("c:setAction(3.9)");
    EXPECT_EQ(cow.action, 3);
    run("c:setAction(-2.5)");
    EXPECT_EQ(cow.action, -2);
    cow.action = 7;
    // The last action is held apart from the current one, so it still reads 0 after the action was
    // set to 7.
    EXPECT_EQ(results("c:getAction(), c:getAction(1, 2), c:getLastAction(), c:getLastAction(1, 2)"),
              "7 7 0 0");
    // Without an argument handleBonus reads the flag; with a boolean it writes the flag and
    // returns nothing, hence the empty string on the next line.
    EXPECT_EQ(results("c:handleBonus()"), "true");
    EXPECT_EQ(results("c:handleBonus(false)"), "");
    EXPECT_EQ(cow.handleBonus, 0);
    EXPECT_EQ(results("c:handleBonus()"), "false");
    run("c:setItemType(326.7) c:setCollisionFilter(4) c:setSleep(true)");
    EXPECT_EQ(cow.productUid, 326);
    EXPECT_EQ(cow.collisionFilter, 4);
    EXPECT_EQ(cow.sleeping, 1);
    cow.mapPoint = 3;
    // With no argument getMapPoint returns the stored corner number rather than a point, and with
    // two arguments it returns nothing.
    EXPECT_EQ(results("c:getMapPoint()"), "3");
    EXPECT_EQ(results("c:getMapPoint(1, 2)"), "");
    EXPECT_EQ(results("c:fearGetPoint(c)"), "");
    // rand is the program's own generator.
    win::srand(77);
    // The generator is seeded a second time so that the script's call draws the same number as
    // this one. Any draw between the second seeding and the call would break the match.
    const int first = win::rand();
    win::srand(77);
    EXPECT_EQ(results("c:rand()"), std::to_string(first));
}

TEST_F(CreatureClassTest, TheEventSetKeepsEachNameOnceInByteOrder) {
    Creature& cow = place("c", grv::CREATURE_COW);
    // The second 'b' is already in the set, so three names leave two entries.
    run("c:sendEvent('b', 'a', 'b')");
    EXPECT_EQ(cow.events.size(), 2u);
    // getEvent removes the name it returns. It takes 'a', the smallest, so by the time
    // availableEvent('a') is evaluated the name is gone while 'b' is still there.
    EXPECT_EQ(results("c:getEvent(), c:availableEvent('a'), c:availableEvent('b')"),
              "a false true");
    EXPECT_EQ(results("c:getEvent()"), "b");
    // An empty set: nothing is removed and the wrapper reports an unknown exception.
    EXPECT_EQ(raised("c:getEvent()"), failure("getEvent", "Unknown exception caught by wrapper."));
    // The names before a bad argument stay.
    EXPECT_EQ(raised("c:sendEvent('a', 5, 'z')"),
              failure("sendEvent", mismatch("string", "number")));
    // sendEvent adds its names one at a time: 'a' went in before the 5 was refused, and 'z' was
    // not reached.
    EXPECT_EQ(cow.events.size(), 1u);
    EXPECT_EQ(cow.events.count("a"), 1u);
    // The game's own names in plain byte order.
    cow.events.clear();
    // In byte order capitals are compared by their codes, so "bearI..." comes before "bearN...",
    // whatever order the names were sent in.
    run("c:sendEvent('click', 'bearNormal', 'bearInBoxNoMove')");
    EXPECT_EQ(results("c:getEvent(), c:getEvent(), c:getEvent()"),
              "bearInBoxNoMove bearNormal click");
    run("c:sendEvent('x', 'y') c:clearAllEvent()");
    EXPECT_TRUE(cow.events.empty());
}

TEST_F(CreatureClassTest, SoundsAndHeartsStartBeforeTheirSecondArgumentIsChecked) {
    Creature& cow = place("c", grv::CREATURE_COW);
    run("c:loadSound3D('store/sounds/sfx_animal_die_1.wav', 's1')");
    // The cast to the recording type gives access to the file name the sound was made from. The
    // result is checked before use because a missing sound would give null.
    auto* sound = dynamic_cast<scenetest::RecordingSound*>(cow.sounds.getSound("s1"));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->soundName(), "store/sounds/sfx_animal_die_1.wav");
    // Empties the recorded calls, so that the list compared below starts with the first
    // playSound3D. The "this->" is needed because the local variable hides the fixture's method of
    // the same name.
    this->sound().take();
    // The sound is started first and the volume read afterwards, so the call raises an error and
    // yet leaves the sound playing.
    EXPECT_EQ(raised("c:playSound3D('s1', 'loud')"),
              failure("playSound3D", mismatch("number", "string")));
    EXPECT_TRUE(sound->isPlaying());
    // Playing: not started again, and the volume is not looked at.
    run("c:playSound3D('s1', 'loud')");
    // One entry for two calls: the refused call started the sound, and the second, finding it
    // playing, did not start it again.
    EXPECT_EQ(this->sound().take(),
              std::vector<std::string>{"play store/sounds/sfx_animal_die_1.wav"});

    ASSERT_NE(cow.heartBlowModel, nullptr);
    // Command 0 starts the blow model before its point is looked at, so the model plays although
    // the 5 is refused.
    EXPECT_EQ(raised("c:heartCommand(0, 5)"),
              failure("heartCommand", mismatch("userdata", "number")));
    EXPECT_EQ(cow.heartBlowModel->playing, 1);
    EXPECT_EQ(cow.heartSpinModel->playing, 0);
    run("c:heartCommand(1, point(30, 40, 5))");
    EXPECT_EQ(cow.heartSpinModel->playing, 1);
    EXPECT_EQ(cow.heartPoint.x, 30.0f);
    EXPECT_EQ(cow.heartPoint.y, 40.0f);
    // Both flags are cleared first so that a start by command 2 would be seen; it starts neither
    // model.
    cow.heartBlowModel->playing = 0;
    cow.heartSpinModel->playing = 0;
    run("c:heartCommand(2)");
    EXPECT_EQ(cow.heartBlowModel->playing, 0);
    EXPECT_EQ(cow.heartSpinModel->playing, 0);
}

TEST_F(CreatureClassTest, TheModelAnimationsAndEmitters) {
    Creature& cow = place("c", grv::CREATURE_COW);
    // A name the model lacks: false, and the flags stay.
    cow.model->playing = 0;
    // The flags are set to the opposite of what the call asks for, playing 0 against true and
    // looping 1 against a last argument of 1, so that any write to them would show.
    cow.model->looping = 1;
    EXPECT_EQ(results("c:playAnim('dance', true, 1)"), "false");
    EXPECT_EQ(cow.model->playing, 0);
    EXPECT_EQ(cow.model->looping, 1);
    // The result tells whether the model has the animation, the second argument sets whether it
    // plays, and the third turns looping off when it is not 0. That is why 'idle' with false
    // further down returns true while isPlayAnimation returns false.
    EXPECT_EQ(results("c:playAnim('walk', true, 0), c:isPlayAnimation()"), "true true");
    EXPECT_EQ(cow.model->looping, 1);
    EXPECT_EQ(results("c:playAnim('eat', true, 1)"), "true");
    EXPECT_EQ(cow.model->looping, 0);
    EXPECT_EQ(results("c:playAnim('idle', false, 0.5), c:isPlayAnimation()"), "true false");
    EXPECT_EQ(cow.model->looping, 1); // 0.5 truncates to 0

    run("c:loadModel('store/models/sheep.mob')");
    ASSERT_NE(cow.model, nullptr);
    EXPECT_TRUE(cow.model->isInstance());
    // The shadow is sized from the newly loaded model, its largest extent plus 10, so it has to be
    // set again with each model.
    EXPECT_FLOAT_EQ(cow.shadowSize, cow.model->getMaxSize() + 10.0f);
    EXPECT_NE(cow.shadowTexture, nullptr);
    EXPECT_EQ(results("c:loadAnimation('store/models/animation/sheep_walk.mobsa')"), "true");
    EXPECT_TRUE(cow.model->hasAnimation("walk"));

    EXPECT_EQ(raised("c:addParticlesEmitter('dust', 'mouth', 3)"),
              failure("addParticlesEmitter", mismatch("string", "number")));
    run("c:addParticlesEmitter('dust', 'mouth', 'magic_light')");
    ASSERT_EQ(cow.emitters.count("dust"), 1u);
    // The pointer is kept to compare later: it shows that a second emitter of the same name and a
    // change of model both leave this object in place.
    auto* dust = dynamic_cast<ruvo::MOEmitter*>(cow.emitters["dust"]);
    ASSERT_NE(dust, nullptr);
    EXPECT_EQ(dust->model, cow.model.get());
    EXPECT_NE(dust->tag, nullptr);
    EXPECT_EQ(dust->enabled, 1);
    EXPECT_EQ(dust->mode, 1);
    // The first emitter of a name stays.
    run("c:addParticlesEmitter('dust', 'product', 'snow')");
    EXPECT_EQ(cow.emitters["dust"], dust);
    dust->setEnabled(false);
    // A name with no emitter is passed over without an error, so the second call in the snippet
    // still runs and turns the emitter on.
    run("c:particlesPlay('smoke') c:particlesPlay('dust')");
    EXPECT_EQ(dust->enabled, 1);
    dust->setEnabled(false);
    run("c:particlesPlayAll()");
    EXPECT_EQ(dust->enabled, 1);
    // A new model takes the emitters along to its own tags.
    run("c:loadModel('store/models/cow.mob')");
    // The emitter holds plain pointers to a model and a tag in it. loadModel has to point both at
    // the new model, looking the tag up again by its name, or the emitter would go on following a
    // model the cow no longer has.
    EXPECT_EQ(dust->model, cow.model.get());
    EXPECT_EQ(dust->tag, cow.model->getTag("mouth"));
    // Has no expectation of its own: it makes the emitters use the pointers that were just
    // replaced.
    ruvo::updateAllObjects(cow.emitters); // follows the new model's tag
}

TEST_F(CreatureClassTest, WalkTargetsKeepOffNearPointsAndBears) {
    Creature& cow = place("c", grv::CREATURE_COW, 0.0f, 0.0f);
    place("bear", grv::CREATURE_BEAR, 300.0f, 0.0f);
    place("nearBear", grv::CREATURE_BEAR, 0.0f, 40.0f);
    place("sheep", grv::CREATURE_SHEEP, 0.0f, -500.0f);
    cow.action = grv::CREATURE_IDLE;
    run("c:goTo(point(60, 70, 0))"); // 92 away on the ground
    EXPECT_EQ(cow.action, grv::CREATURE_IDLE);
    // Far enough on the ground, so the cow sets off. The height is stored as given.
    run("c:goTo(point(400, 0, 900))");
    EXPECT_EQ(cow.action, grv::CREATURE_WALK);
    EXPECT_EQ(cow.target.x, 400.0f);
    EXPECT_EQ(cow.target.z, 900.0f);

    // With no distance given, the cow stops 100 short of the bear, on its own side: the bear
    // stands at 300, so the target is 300 - 100 = 200.
    run("c:goToCreature(bear)");
    EXPECT_FLOAT_EQ(cow.target.x, 200.0f);
    EXPECT_FLOAT_EQ(cow.target.y, 0.0f);
    // Set back to idle, since the walk before would hide whether the next call starts one.
    cow.action = grv::CREATURE_IDLE;
    run("c:goToCreature(nearBear)"); // 60 behind the cow: near, so nothing changes
    EXPECT_EQ(cow.action, grv::CREATURE_IDLE);
    EXPECT_FLOAT_EQ(cow.target.x, 200.0f);
    // A given distance replaces the 100 and is cut to a whole number: 30.9 becomes 30, and from
    // the sheep at -500 the target is -500 + 30 = -470.
    run("c:goToCreature(sheep, 30.9)");
    EXPECT_FLOAT_EQ(cow.target.y, -470.0f);
}

TEST_F(CreatureClassTest, MapPointsLieNearTheFieldsCornersAndABearRemembersTheCorner) {
    Creature& cow = place("c", grv::CREATURE_COW);
    Creature& bear = place("b", grv::CREATURE_BEAR, 500.0f, 0.0f);
    // Works out the random shift getMapPoint will add, by drawing x and then y from the same seed,
    // and seeds again so the method repeats those draws. It has to be called right before each
    // getMapPoint, with no other draw between.
    const auto offsets = [](unsigned seed) {
        win::srand(seed);
        const float ox = randomFloat(150.0f, -150.0f);
        const float oy = randomFloat(150.0f, -150.0f);
        win::srand(seed);
        return std::pair{ox, oy};
    };
    auto [ox, oy] = offsets(5);
    run("p = c:getMapPoint(2)");
    // Corner 2 for a cow is half the field, 1000 / 2 and 800 / 2, plus the random shift.
    EXPECT_FLOAT_EQ(valueOf("p:getX()").asNumber(), 500.0 + ox);
    EXPECT_FLOAT_EQ(valueOf("p:getY()").asNumber(), 400.0 + oy);
    EXPECT_FLOAT_EQ(valueOf("p:getZ()").asNumber(), 15.0);
    EXPECT_EQ(cow.mapPoint, 0);
    std::tie(ox, oy) = offsets(9);
    run("p = b:getMapPoint(2)");
    // For a bear the corner lies at two thirds of the field instead: 1000 * 2 / 3 = 666.667 and
    // 800 * 2 / 3 = 533.333. These expected values are rounded, hence the tolerance.
    EXPECT_NEAR(valueOf("p:getX()").asNumber(), 666.667 + ox, 0.01);
    EXPECT_NEAR(valueOf("p:getY()").asNumber(), 533.333 + oy, 0.01);
    EXPECT_NEAR(valueOf("p:getZ()").asNumber(), 16.667, 0.01);
    // The bear keeps the corner number it was given, while the cow's stayed 0 after the same call.
    EXPECT_EQ(bear.mapPoint, 2);
    std::tie(ox, oy) = offsets(3);
    // 7 is none of the four corners, so the point is the random shift around the middle of the
    // field.
    run("p = c:getMapPoint(7)");
    EXPECT_FLOAT_EQ(valueOf("p:getX()").asNumber(), ox);
    EXPECT_FLOAT_EQ(valueOf("p:getZ()").asNumber(), 10.0);
    // The four corners in their order.
    const char* corners[] = {"(-500 400)", "(500 400)", "(-500 -400)", "(500 -400)"};
    for (int n = 1; n <= 4; ++n) {
        std::tie(ox, oy) = offsets(11);
        run("p = c:getMapPoint(" + std::to_string(n) + ")");
        const double x = valueOf("p:getX()").asNumber() - ox;
        const double y = valueOf("p:getY()").asNumber() - oy;
        // Taking the shift off leaves small float errors, so the corner is rounded to whole
        // numbers before it is compared as text.
        EXPECT_EQ("(" + std::to_string(int(std::lround(x))) + " " +
                      std::to_string(int(std::lround(y))) + ")",
                  corners[n - 1]);
    }
}

TEST_F(CreatureClassTest, SearchesOfTheLevelAndWhatTheyFindWhenThereIsNothing) {
    Creature& cow = place("c", grv::CREATURE_COW, 0.0f, 0.0f);
    Creature& sheep = place("s", grv::CREATURE_SHEEP, 300.0f, 0.0f);
    place("far", grv::CREATURE_SHEEP, -1500.0f, 0.0f);
    // Another cow or pig nowhere in range.
    EXPECT_EQ(results("c:findCreature(4)"), "false none 0");
    // A search also sets the searcher's target: it is cleared when nothing is found and set to the
    // creature when one is.
    EXPECT_EQ(cow.getTargetEntity(), nullptr);
    EXPECT_EQ(results("c:findCreature(7)"), "true creature 300");
    EXPECT_EQ(cow.getTargetEntity(), &sheep);
    // The caller itself is of its own kind.
    EXPECT_EQ(results("c:findCreature(2)"), "true creature 0");
    // With nothing found, findBonuseCreature gives 1000 as the distance, where findCreature gives
    // 0. Scripts can't tell the two apart by distance alone and need the first result.
    EXPECT_EQ(results("c:findBonuseCreature(4)"), "false none 1000");
    EXPECT_EQ(cow.getTargetEntity(), nullptr);
    EXPECT_EQ(results("c:findBonuseCreature(7)"), "true creature 300");
    // With the flag at 0 the sheep is left out of the bonus search, though findCreature does not
    // ask for the flag.
    sheep.handleBonus = 0;
    EXPECT_EQ(results("c:findBonuseCreature(7)"), "false none 1000"); // the far one is beyond
    EXPECT_EQ(results("c:findBonuseCreature(2)"), "true creature 0");
    // The null Creature a search gives: sendEvent does nothing, anything else is refused.
    run("found, none = c:findCreature(4)");
    // The check for a missing creature comes before the argument count here: sendEvent without a
    // name is an error on a living creature, but passes silently on this one.
    run("none:sendEvent('x') none:sendEvent()");
    EXPECT_EQ(raised("none:getType()"), failure("getType", "Creature: the object does not exist."));
    EXPECT_EQ(raised("c:goToCreature(none)"),
              failure("goToCreature", "Creature: the object does not exist."));

    // Collisions: nothing, then the sheep moved into the cow.
    EXPECT_EQ(results("c:getCollide()"), "false none 0");
    sheep.setPosition(10.0f, 0.0f, 0.0f);
    const float size = sheep.model->getMaxSizeXY();
    // The overlap is the two ground sizes added together less the distance between the creatures,
    // which is 10 after the move.
    const float expected = size + cow.model->getMaxSizeXY() - 10.0f;
    script->doString("found, other, overlap = c:getCollide()");
    EXPECT_TRUE((*script)["found"].value().asBoolean());
    // The block is turned back into its pointer to show that it stands for this very sheep, which
    // the printed word "creature" could not.
    EXPECT_EQ(grv::CreatureClass::objectFrom((*script)["other"].value()), &sheep);
    EXPECT_NEAR((*script)["overlap"].value().asNumber(), expected, 0.001);
}

TEST_F(CreatureClassTest, FoodAndProductsOfTheField) {
    Creature& cow = place("c", grv::CREATURE_COW, 100.0f, 50.0f);
    // No grass: the own position, no food, and the level hears that grass is missing.
    EXPECT_EQ(results("c:getFoodPosition(), c:findFood()"), "(100 50 0) false");
    run("c:ateFood()");
    grv::Item& near = tuft(200.0f, 50.0f);
    grv::Item& far = tuft(600.0f, 50.0f);
    // From the cow at x = 100 the grass at 200 is nearer than the one at 600. findFood also makes
    // it the cow's target, which is checked next.
    EXPECT_EQ(results("c:findFood(), c:getFoodPosition()"), "true (200 50 0)");
    EXPECT_EQ(cow.getTargetEntity(), &near);
    run("c:ateFood()");
    // The cow eats the nearer grass. Once marked eaten it no longer counts as food, so the next
    // position is that of the far one.
    EXPECT_EQ(near.eaten, 1);
    EXPECT_EQ(far.eaten, 0);
    EXPECT_EQ(results("c:getFoodPosition()"), "(600 50 0)");

    // The third result is a block even when there is no item. It can be passed on to pickupItem,
    // which then returns false instead of raising an error.
    EXPECT_EQ(results("c:findItem()"), "false (0 0 0) userdata");
    // select(3, ...) hands over just the third result of findItem, the item block.
    EXPECT_EQ(results("c:pickupItem(select(3, c:findItem()))"), "false");
    grv::Item& egg = level->addItemToField(grv::Item::create(301));
    egg.setPosition(150.0f, 80.0f, 0.0f);
    // Without room the storage-full notice shows; the item was handed over all the same.
    EXPECT_EQ(results("c:pickupItem(select(3, c:findItem()))"), "true");
    EXPECT_EQ(scenetest::queuedNotices(*level->gameMenu),
              std::vector<std::string>{"notify_storage_full"});
    // The true result does not mean the item was stored: with no room it stays lying on the field
    // and can be found again below.
    EXPECT_EQ(egg.getState(), grv::ITEM_LYING);
    profile().setStorageLevel(1);
    // Read just before the pickup, so the check is of the change by one, whatever the profile held
    // before.
    const std::int32_t before = profile().getItemCount(301);
    EXPECT_EQ(results("c:findItem()"), "true (150 80 0) userdata");
    EXPECT_EQ(results("c:pickupItem(select(3, c:findItem()))"), "true");
    EXPECT_EQ(profile().getItemCount(301), before + 1);
    EXPECT_EQ(egg.getState(), grv::ITEM_TAKEN);
    // Of the two pickups that returned true, the one without room was not counted.
    EXPECT_EQ(level->collectedCount, 1);
    // Objects of other classes are no items.
    EXPECT_EQ(results("c:pickupItem(c), c:pickupItem(point(1, 2, 3))"), "false false");
}

// A block outlives its creature, also when a new creature stands at the freed address; an item
// block outlives its item.
TEST_F(CreatureClassTest, ABlockKeptAfterItsEntityWentStandsForNothing) {
    // One piece of memory for two creatures in turn, so the second takes the first's address.
    alignas(Creature) static unsigned char storage[sizeof(Creature)];
    {
        // The creature is built in the static memory, which nothing frees, so its destructor has
        // to be called by hand. Deleting it would be an error.
        auto* first = new (storage) Creature(grv::CREATURE_COW);
        first->script.reset();
        (*script)["kept"] = grv::CreatureClass::byReference(first);
        run("assert(kept:getType() == 2) kept:sendEvent('a')");
        first->~Creature();
    }
    auto* second = new (storage) Creature(grv::CREATURE_PIG);
    second->script.reset();
    // The test rests on this: if the addresses differed, the calls below would not show that an
    // old block keeps away from a new creature in the same place.
    EXPECT_EQ(static_cast<void*>(second), static_cast<void*>(storage));
    EXPECT_EQ(raised("kept:getType()"), failure("getType", "Creature: the object does not exist."));
    EXPECT_EQ(raised("kept:setAction(3)"),
              failure("setAction", "Creature: the object does not exist."));
    run("kept:sendEvent('b')");
    // The old block's sendEvent is silent, so the proof is on the C++ side: neither the event nor
    // the action reached the creature now at that address.
    EXPECT_TRUE(second->events.empty());
    EXPECT_EQ(second->action, 0);
    // A fresh block of the new creature works.
    (*script)["fresh"] = grv::CreatureClass::byReference(second);
    run("assert(fresh:getType() == 4)");
    second->~Creature();

    // A level's creature the level deleted, found by another's search.
    Creature& cow = place("c", grv::CREATURE_COW);
    // Placed after the cow so that it is last in the level's list and is the one pop_back deletes.
    place("s", grv::CREATURE_SHEEP, 200.0f, 0.0f);
    run("found, sheep = c:findCreature(7) assert(sheep:getType() == 7)");
    level->creatures.pop_back();
    EXPECT_EQ(raised("sheep:getType()"),
              failure("getType", "Creature: the object does not exist."));
    EXPECT_EQ(raised("c:goToCreature(sheep)"),
              failure("goToCreature", "Creature: the object does not exist."));
    // The search had made the sheep the cow's target, so the cow would hold a dangling pointer if
    // the deletion did not clear it.
    EXPECT_EQ(cow.getTargetEntity(), nullptr); // its deletion cleared the link

    // An item block of a product that was collected and deleted.
    grv::Item& egg = level->addItemToField(grv::Item::create(301));
    egg.setPosition(50.0f, 0.0f, 0.0f);
    run("found, at, egg = c:findItem() assert(found)");
    // Deletes the item, so from here the C++ reference egg must not be used. The "egg" in the call
    // below is the script's global, which outlives it.
    level->items.clear();
    const std::int32_t before = profile().getItemCount(301);
    EXPECT_EQ(results("c:pickupItem(egg)"), "false");
    EXPECT_EQ(profile().getItemCount(301), before);
}

TEST_F(CreatureClassTest, ACreatureOfNoLevelGivesItsNothingResults) {
    // Has to exist before the first creature is made and destroyed, as the destructor's log lines
    // are counted at the end.
    testsupport::LogCapture log;
    // Made by the script alone, this creature has not been through init: it has neither a level
    // nor a model, and the script owns it.
    run("n = Creature.new(2)");
    EXPECT_EQ(results("n:getType(), n:getPosition(), n:getFoodPosition(), n:randomViewPoint()"),
              "2 (0 0 0) (0 0 0) (0 0 0)");
    EXPECT_EQ(results("n:findFood()"), "false");
    EXPECT_EQ(results("n:findItem()"), "false (0 0 0) userdata");
    // The search gives nothing even for the creature's own kind, while one placed in a level finds
    // itself at distance 0.
    EXPECT_EQ(results("n:findCreature(2)"), "false none 0");
    EXPECT_EQ(results("n:findBonuseCreature(2)"), "false none 1000");
    EXPECT_EQ(results("n:getCollide()"), "false none 0");
    EXPECT_EQ(results("n:checkPach(), n:isPlayAnimation(), n:playAnim('walk', true, 0)"),
              "true false false");
    // Without a model the call returns false before its argument is looked at; with one, the 5
    // would be refused as not a string.
    EXPECT_EQ(results("n:loadAnimation(5)"), "false");
    EXPECT_EQ(results("n:getMapPoint(1)"), "(0 0 0)");
    run("n:goTo(point(500, 0, 0)) n:ateFood() n:heartCommand(0) n:heartCommand(1) "
        "n:particlesPlayAll() n:particlesPlay('x')");
    // The target was 500 away, far enough to set a placed cow walking, but without a level the
    // action stays 0.
    EXPECT_EQ(results("n:getAction()"), "0");
    EXPECT_EQ(
        raised("n:addParticlesEmitter('a', 'b', 'c')"),
        failure("addParticlesEmitter", "Creature::luaAddParticleEmitter() Model not loaded."));
    // Destroyed exactly once, by delete or by the collector.
    run("n:delete() n = nil collectgarbage() collectgarbage()");
    // The explicit delete destroys the creature, and the collector, which later finalizes the same
    // block, must not do it again. Two collections are run because Lua finalizes a userdata in one
    // cycle and frees it in a later one.
    EXPECT_EQ(log.count("Creature::~Creature()"), 1);
    // This one is not kept in any variable, so the collector is what destroys it, bringing the
    // count to 2.
    run("Creature.new(2) collectgarbage() collectgarbage()");
    EXPECT_EQ(log.count("Creature::~Creature()"), 2);
    // The colon passes the Creature table itself as a first argument, so new receives two
    // arguments and refuses the count.
    EXPECT_EQ(raised("Creature:new(2)"),
              failure("new", "Creature::Creature() Exactly one parameter was expected."));
}

} // namespace
