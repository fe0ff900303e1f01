// Buying on a farm level: animals behind their locks and at their prices, buildings and their
// upgrades with the free replacement of collection effect 11, transports; new creatures coming
// onto the field; and the field queries the animals use.
#include "world_pass_fixture.h"

#include "game/support/creature_models.h"
#include "gameplay/game_triggers.h"
#include "gui/label.h"
#include "gui/window.h"
#include "profile/profile_manager.h"
#include "script/script.h"
#include "ui/game_menu.h"
#include "world/building.h"
#include "world/creature.h"
#include "world/item.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using grv::Building;
using grv::Creature;

// Counts the notices for missing money instead of showing them, so a test can tell a refused
// purchase from a silent one.
class BuyingLevel : public grv::SceneGamePlay {
public:
    using SceneGamePlay::SceneGamePlay;
    void showNoMoney() override { ++noMoney; }
    int noMoney = 0;
};

// Builds a playable level by hand, with an open field, a watched event log and 1000 money. Tests
// call the buying methods directly and read the outcome from the level, the profile and the
// recorded events.
class BuyingTest : public worldpass::WorldPassFixture {
protected:
    void SetUp() override {
        WorldPassFixture::SetUp();
        if (HasFatalFailure())
            return;
        BuyingLevel& made = makeScene<BuyingLevel>(2);
        // The qualified name switches off virtual dispatch, so only the SceneGame part of loading
        // runs, not an override in a derived scene.
        made.SceneGame::load();
        made.setStatus(grv::GAME_STATUS_PLAY);
        made.cameraLocked = true;
        // The order is left, top, right, bottom with y pointing up, so top is the larger number.
        // The margins are zeroed below so that the field depends on this rectangle alone.
        made.fieldRect = ruvo::Rect{-1000.0f, 800.0f, 1000.0f, -800.0f};
        made.fieldMarginX = 0;
        made.fieldMarginTop = 0;
        events.watch(made);
        level = &made;
        profile().setStorageLevel(4);
        setMoney(1000);
    }
    void TearDown() override {
        // The deferred upgrades' assets load on this thread while the test's scope lives.
        while (worldpass::content().getPreloadQueueSize() > 0)
            worldpass::content().preloadStep();
        WorldPassFixture::TearDown();
    }
    // The profile only adds money, so the difference is added: from 1500 to 1000 it is -500. All
    // events recorded so far are dropped too, so a test must check its earlier events before
    // calling this.
    void setMoney(std::int32_t money) {
        profile().addMoney(money - profile().getMoney(), grv::IGameHandler::ACTION_REWARD, 0);
        events.take();
    }
    std::int32_t money() { return profile().getMoney(); }
    // The level owns the building. A purchase changes that same object in place, so the returned
    // reference can be checked for its new uid and level afterwards.
    Building& slot(std::int32_t uid, std::int32_t lvl, std::int32_t number) {
        return level->registerBuilding(std::make_unique<Building>(uid, lvl, number));
    }
    void activateEffects(std::initializer_list<std::int32_t> effects) {
        std::int32_t n = 0;
        for (std::int32_t effect : effects)
            profile().setChosenEffect(n++, effect);
        profile().applyCollectionEffects();
    }
    // A creature with its kind's model, as a script that loads one leaves it.
    static std::unique_ptr<Creature> modelled(std::int32_t kind) {
        auto made = std::make_unique<Creature>(kind);
        // addCreature gives a place on the field only to a creature with a model, so tests about
        // positions need this.
        creaturetest::giveModel(*made, creaturetest::modelOf(kind));
        return made;
    }

    // Not owned here; it is null until SetUp has finished building the scene.
    BuyingLevel* level = nullptr;
};

TEST_F(BuyingTest, AnAnimalWaitsForItsLockAndPaysItsPrice) {
    struct Case {
        std::int32_t kind, lock;
    };
    // Each pair is a creature kind and the lock that guards it. Kind 5, the bear, is left out
    // because it is not tied to a lock, which the last check shows as 0.
    const Case cases[] = {{1, 5}, {4, 6}, {2, 7}, {3, 8}, {6, 9}, {7, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A lock set to 1 is closed and 0 is open. The closed attempt must leave the herd as it
        // was before the open one is tried.
        level->setLock(c.lock, 1);
        const std::size_t before = level->creatures.size();
        level->buyAnimal(c.kind);
        EXPECT_EQ(level->creatures.size(), before);
        level->setLock(c.lock, 0);
        const std::int32_t price = profile().getPrice(c.kind);
        // Besides restoring the balance this drops the events of the previous round, so exactly
        // one purchase is expected below.
        setMoney(1000);
        level->buyAnimal(c.kind);
        EXPECT_EQ(money(), 1000 - price);
        ASSERT_EQ(level->creatures.size(), before + 1);
        EXPECT_EQ(level->creatures.back()->kind, c.kind);
        EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_ANIMAL_BOUGHT),
                  (std::vector<std::string>{"21 " + std::to_string(c.kind) + " i:1"}));
    }
    EXPECT_EQ(grv::SceneGamePlay::animalLock(5), 0);
}

// The halved price loses its fraction: 75 would become 37. The cow, kind 2, is the control and
// costs its full price.
TEST_F(BuyingTest, BonusDolliHalvesChickensAndPigsOnly) {
    level->globalEvents["BONUS_DOLLI"] = 1.0f;
    for (std::int32_t kind : {1, 4, 2}) {
        setMoney(1000);
        const std::int32_t price = profile().getPrice(kind);
        level->buyAnimal(kind);
        EXPECT_EQ(money(), 1000 - (kind == 2 ? price : std::int32_t(float(price) * 0.5f))) << kind;
    }
}

TEST_F(BuyingTest, WithoutTheMoneyNothingIsBoughtAndTheNoticeShowsOutsideTheTutorial) {
    setMoney(0);
    // A price of zero would let the purchase succeed with no money, and the test would then prove
    // nothing.
    ASSERT_GT(profile().getPrice(2), 0);
    level->buyAnimal(2);
    EXPECT_TRUE(level->creatures.empty());
    EXPECT_EQ(level->noMoney, 1);
    // During the tutorial all three kinds of purchase are still refused, but silently, so the
    // count stays at 1. The two attempts after it ends bring the count to 3.
    profile().setTutorialRunning(true);
    level->buyAnimal(2);
    slot(115, 1, 3);
    level->buyBuilding(3, 115, 0);
    level->upgradeTransport(1, 202);
    EXPECT_EQ(level->noMoney, 1);
    profile().setTutorialRunning(false);
    level->buyBuilding(3, 115, 0);
    level->upgradeTransport(1, 202);
    EXPECT_EQ(level->noMoney, 3);
    EXPECT_TRUE(level->creatures.empty());
    // A refused purchase leaves the slot's building as it was, with its bare uid.
    EXPECT_EQ(level->buildings[0]->uid, 115);
    EXPECT_TRUE(events.ofType(grv::TRIGGER_EVENT_BUILDING_BOUGHT).empty());
    EXPECT_TRUE(events.ofType(grv::TRIGGER_EVENT_TRANSPORT_UPGRADED).empty());
}

// 110 is the kind without a level; buying it puts 111, its first level, into the slot. Lock 18
// holds back that first purchase, while lock 17 holds back level 3 only.
TEST_F(BuyingTest, ABareKindBuysItsFirstLevelBehindItsLock) {
    Building& mixer = slot(110, 1, 1);
    level->setLock(18, 1);
    level->buyBuilding(1, 110, 0);
    EXPECT_EQ(mixer.uid, 110);
    // Lock 17 is closed just as 18 opens, which shows that the first level does not ask for 17.
    level->setLock(17, 1);
    level->setLock(18, 0);
    level->buyBuilding(1, 110, 0);
    EXPECT_EQ(mixer.uid, 111);
    EXPECT_EQ(mixer.level, 1);
    EXPECT_EQ(profile().getSlotUid(1), 111);
    EXPECT_EQ(money(), 1000 - profile().getPrice(111));
    // The middle number tells the sort of purchase: 2 for a first build on a bare slot, 0 for an
    // upgrade within the kind and 1 for another kind in its place.
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_BUILDING_BOUGHT),
              (std::vector<std::string>{"13 2 i:111"}));
    events.take();
    // Level 3 of the mixer waits for lock 17.
    level->buyBuilding(1, 113, 1);
    EXPECT_EQ(mixer.level, 1);
    level->setLock(17, 0);
    // The last argument of 1 makes the purchase free, though not exempt from locks. The building
    // goes from level 1 straight to 3, since 113 is two past 111.
    level->buyBuilding(1, 113, 1);
    EXPECT_EQ(mixer.level, 3);
    EXPECT_EQ(money(), 1000 - profile().getPrice(111)); // free
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_BUILDING_BOUGHT),
              (std::vector<std::string>{"13 0 i:113"}));
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_COUNT), (std::vector<std::string>{"1 113 i:1"}));
}

// The effect is used up by the first change to another kind, not by an upgrade. 117 is the next
// level of 116, so it is paid; 121 is of another kind and free; 126 is yet another and costs its
// full price again.
TEST_F(BuyingTest, EffectElevenMakesOneReplacementFreeAndKeepsForUpgrades) {
    Building& dryer = slot(116, 1, 2);
    activateEffects({11});
    ASSERT_TRUE(profile().isCollectionEffectActive(11));
    // An upgrade of the same kind is paid and keeps the effect.
    level->buyBuilding(2, 117, 0);
    EXPECT_EQ(money(), 1000 - profile().getPrice(117));
    EXPECT_TRUE(profile().isCollectionEffectActive(11));
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_BUILDING_BOUGHT),
              (std::vector<std::string>{"13 0 i:117"}));
    // Another kind in its place: free, once.
    setMoney(1000);
    level->buyBuilding(2, 121, 0);
    EXPECT_EQ(money(), 1000);
    EXPECT_EQ(dryer.uid, 121);
    // Spending the effect switches it off in the profile, which is why the next replacement is
    // charged.
    EXPECT_FALSE(profile().isCollectionEffectActive(11));
    level->buyBuilding(2, 126, 0);
    EXPECT_EQ(money(), 1000 - profile().getPrice(126));
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_BUILDING_BOUGHT),
              (std::vector<std::string>{"13 1 i:121", "13 1 i:126"}));
}

// The level comes from the uid's distance to the first one of its kind: 108 - 106 + 1 is 3 and 104
// - 101 + 1 is 4. Both purchases are free, so the balance stays at 1000.
TEST_F(BuyingTest, TheStorageAndTheWellSetTheirLevelsInTheProfile) {
    slot(106, 1, 10);
    slot(101, 1, 11);
    level->buyBuilding(10, 108, 1);
    EXPECT_EQ(profile().getStorageLevel(), 3);
    EXPECT_EQ(profile().getStorageRoom(), 600);
    level->buyBuilding(11, 104, 1);
    EXPECT_EQ(profile().getWellLevel(), 4);
    EXPECT_EQ(money(), 1000);
}

// With no building object on the level the profile still takes the price and records the uid, and
// the boards are laid out again, but neither the purchase event nor the count event fires.
TEST_F(BuyingTest, ASlotWithoutABuildingStillPaysAndRecords) {
    level->buyBuilding(4, 131, 0);
    EXPECT_EQ(money(), 1000 - profile().getPrice(131));
    EXPECT_EQ(profile().getSlotUid(4), 131);
    EXPECT_TRUE(events.ofType(grv::TRIGGER_EVENT_BUILDING_BOUGHT).empty());
    EXPECT_TRUE(events.ofType(grv::TRIGGER_EVENT_COUNT).empty());
    EXPECT_EQ(level->gameMenu->countCalls("clearBoards"), 1);
}

TEST_F(BuyingTest, TheBuildingSoundFollowsTheLevel) {
    worldpass::content(); // the bank's sounds, by name
    level->sounds.sounds["sfx_building"] = sound().makeSound("sfx_building", 0, nullptr, 0);
    level->sounds.sounds["sfx_building_ok"] = sound().makeSound("sfx_building_ok", 0, nullptr, 0);
    slot(140, 1, 5);
    // Drops whatever was played during the set-up, so the list below holds only what the two
    // purchases start.
    sound().take();
    level->buyBuilding(5, 140, 1);
    level->buyBuilding(5, 143, 1);
    const std::vector<std::string> played = sound().take();
    // The first level bought from the bare 140 and level 3 at 143 must between them start both
    // sounds. The searches fix neither their order nor which purchase started which.
    EXPECT_NE(std::find(played.begin(), played.end(), "play sfx_building"), played.end());
    EXPECT_NE(std::find(played.begin(), played.end(), "play sfx_building_ok"), played.end());
}

// The first argument picks the transport, 1 for the car and 2 for the plane, and the uid gives the
// level: 203 is 201 + 2, so level 3, and 207 is 206 + 1, so level 2.
TEST_F(BuyingTest, TransportsUpgradeByTheirBaseUid) {
    setMoney(100000);
    level->upgradeTransport(1, 203);
    EXPECT_EQ(profile().getTransportLevel(grv::ProfileManager::kCar), 3);
    EXPECT_EQ(money(), 100000 - profile().getPrice(203));
    level->upgradeTransport(2, 207);
    EXPECT_EQ(profile().getTransportLevel(grv::ProfileManager::kPlane), 2);
    // The event is the same for both transports and carries neither the transport nor its new
    // level; a listener has to ask the profile.
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_TRANSPORT_UPGRADED),
              (std::vector<std::string>(2, "15 0 i:0")));
    setMoney(100000);
    // 208 is the plane's level 3, but 3 names neither transport, so the plane stays at 2 while the
    // price is taken and the event still fires.
    level->upgradeTransport(3, 208); // pays, changes no level
    EXPECT_EQ(money(), 100000 - profile().getPrice(208));
    EXPECT_EQ(profile().getTransportLevel(grv::ProfileManager::kPlane), 2);
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_TRANSPORT_UPGRADED),
              (std::vector<std::string>{"15 0 i:0"}));
}

// Bears are counted by the level and can be picked, so they take a pick id. Farm animals are
// counted as items in the profile and take none.
TEST_F(BuyingTest, ABearCountsOnTheFieldAndACowInTheProfile) {
    const std::int32_t firstId = level->nextPickId;
    // Without their AI neither loads a model.
    const auto withoutAI = [](std::int32_t kind) {
        auto made = std::make_unique<Creature>(kind);
        // The script has to go before addCreature sees the creature, since it is what would load
        // the model.
        made->script.reset();
        return made;
    };
    Creature& bear = level->addCreature(withoutAI(grv::CREATURE_BEAR));
    EXPECT_TRUE(bear.pickable);
    EXPECT_EQ(bear.pickId, firstId);
    EXPECT_EQ(level->bearsOnField, 1);
    EXPECT_EQ(level->bearsTotal, 1);
    EXPECT_EQ(profile().getItemCount(grv::CREATURE_BEAR), 0);
    Creature& cow = level->addCreature(withoutAI(grv::CREATURE_COW));
    EXPECT_FALSE(cow.pickable);
    EXPECT_EQ(profile().getItemCount(grv::CREATURE_COW), 1);
    // The id moved on by one although two creatures were added: only the bear used one.
    EXPECT_EQ(level->nextPickId, firstId + 1);
    // The cow's count: the profile's report, then the field's.
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_COUNT),
              (std::vector<std::string>{"1 5 i:0", "1 2 i:1", "1 2 i:1"}));
    // Without a model neither is placed: they stay where they were made.
    EXPECT_EQ(cow.action, grv::CREATURE_IDLE);
}

TEST_F(BuyingTest, ANewCreatureFallsInAtAFreePointOrStaysAfterThirteenTries) {
    Creature& hen = level->addCreature(modelled(grv::CREATURE_CHICKEN));
    EXPECT_EQ(hen.action, grv::CREATURE_FALLING);
    // A placed creature starts 768 above the ground and falls from there; its x must already lie
    // within the field.
    EXPECT_FLOAT_EQ(hen.getPosition().z, 768.0f);
    const ruvo::Rect field = level->getFieldBounds();
    EXPECT_GE(hen.getPosition().x, field.left);
    EXPECT_LE(hen.getPosition().x, field.right);

    // A field too small for two: every try meets the hen, and the cow stays without the fall.
    hen.setPosition(0.0f, 0.0f, 0.0f);
    // The hen stands in the middle of a 2 by 2 field, so no point is more than about 1.42 away
    // from her, and every try lands too close.
    level->fieldRect = ruvo::Rect{-1.0f, 1.0f, 1.0f, -1.0f};
    Creature& cow = level->addCreature(modelled(grv::CREATURE_COW));
    EXPECT_NE(cow.action, grv::CREATURE_FALLING);
    EXPECT_FLOAT_EQ(cow.getPosition().z, 0.0f);
    // Finding no free point does not cancel the purchase: the cow is on the level all the same, on
    // the ground and without the fall.
    EXPECT_EQ(level->creatures.size(), 2u);
}

TEST_F(BuyingTest, TheNearestItemGrassAndCreature) {
    auto put = [&](std::int32_t uid, float x) -> grv::Item& {
        // The position is set after the item joins the field, so it replaces whatever place the
        // item got there.
        grv::Item& item = level->addItemToField(grv::Item::create(uid));
        item.setPosition(x, 0.0f, 0.0f);
        return item;
    };
    // A field with no grass at all fires the event. A field whose tufts are all being eaten also
    // gives null, but without the event, as the end of this part shows.
    EXPECT_EQ(level->findNearestGrass({0.0f, 0.0f, 0.0f}), nullptr);
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_NO_GRASS), (std::vector<std::string>{"19 0 i:0"}));
    events.take();

    grv::Item& near = put(301, 300.0f);
    grv::Item& tie = put(303, -300.0f);
    put(302, 1000.0f);
    // At 10 the tuft is the nearest thing to the origin, yet findNearestItem passes over it,
    // because grass is only found by findNearestGrass.
    grv::Item& tuft = put(401, 10.0f);
    EXPECT_EQ(level->findNearestItem({0.0f, 0.0f, 0.0f}), &near); // the earlier on a tie
    // From -250 this item is 50 away and the one at 300 is 550 away.
    EXPECT_EQ(level->findNearestItem({-250.0f, 0.0f, 0.0f}), &tie);
    // The closest item, at 1000, is 1100 away, which is out of reach, while 300 was within it. The
    // creature search at the end has the same limit: from 1500 the nearer pig is also 1100 away.
    EXPECT_EQ(level->findNearestItem({2100.0f, 0.0f, 0.0f}), nullptr);
    EXPECT_EQ(level->findNearestGrass({0.0f, 0.0f, 0.0f}), &tuft);
    // Every tuft being eaten: none, and no event.
    tuft.consume(grv::ITEM_REMOVAL_EATEN, false);
    EXPECT_EQ(level->findNearestGrass({0.0f, 0.0f, 0.0f}), nullptr);
    EXPECT_TRUE(events.ofType(grv::TRIGGER_EVENT_NO_GRASS).empty());

    Creature& a = level->addCreature(modelled(grv::CREATURE_PIG));
    a.setPosition(100.0f, 0.0f, 0.0f);
    Creature& b = level->addCreature(modelled(grv::CREATURE_PIG));
    b.setPosition(400.0f, 0.0f, 0.0f);
    // The pigs are 20 and 280 away here, and 290 and 10 away in the next check, so each is found
    // once.
    EXPECT_EQ(level->findNearestCreature({120.0f, 0.0f, 0.0f}, grv::CREATURE_PIG), &a);
    EXPECT_EQ(level->findNearestCreature({390.0f, 0.0f, 0.0f}, grv::CREATURE_PIG), &b);
    // A pig close by does not answer a search for cows.
    EXPECT_EQ(level->findNearestCreature({120.0f, 0.0f, 0.0f}, grv::CREATURE_COW), nullptr);
    EXPECT_EQ(level->findNearestCreature({1500.0f, 0.0f, 0.0f}, grv::CREATURE_PIG), nullptr);
}

// --- The boards ------------------------------------------------------------------------------

// The HUD's board lines of the last layout, after its clearBoards.
std::vector<std::string> boardLines(const grv::GameMenu& hud) {
    std::vector<std::string> out;
    for (const std::string& line : hud.getCalls()) {
        // The log covers every layout so far, so each clearBoards throws away the lines gathered
        // before it. The rfind calls from position 0 test whether a line starts with the name, and
        // other calls are skipped.
        if (line == "clearBoards()")
            out.clear();
        else if (line.rfind("addBoard(", 0) == 0 || line.rfind("addProgressBar(", 0) == 0)
            out.push_back(line);
    }
    return out;
}

TEST_F(BuyingTest, AnEmptySlotWithThreeChoicesGetsThreePricedBoards) {
    // Three bare kinds recorded for one slot make three choices, and each is offered at its first
    // level: 115 as 116, 120 as 121 and 125 as 126.
    profile().registerBuilding(115, 1, 3);
    profile().registerBuilding(120, 1, 3);
    profile().registerBuilding(125, 1, 3);
    Building& empty = slot(115, 1, 3);
    empty.setPosition(200.0f, 100.0f, 0.0f);
    level->updateBuildingBoards();
    // The boards stack upwards in steps of 130, starting 65 below the building's y of 100: 35, 165
    // and 295. The number before the price is 0 for an empty slot, 1 for an upgrade, 2 for a
    // replacement and 3 for a transport.
    EXPECT_EQ(boardLines(*level->gameMenu),
              (std::vector<std::string>{"addBoard(3, 116, 200, 35, 0, 0, 500, false)",
                                        "addBoard(3, 121, 200, 165, 40, 0, 600, false)",
                                        "addBoard(3, 126, 200, 295, 80, 0, 700, false)"}));
    // Each board shows its price in its label.
    std::vector<ruvo::GUI::Control*> boards;
    for (const grv::BoardEntry& entry : level->gameMenu->getBoards())
        if (entry.type <= 3)
            boards.push_back(entry.control);
    ASSERT_EQ(boards.size(), 3u);
    // The entries keep the order of the layout, so the second board is the one for 121, whose
    // price is 600. The cast gives null if the child is not a label, which the assertion catches
    // before the text is read.
    auto* price = dynamic_cast<ruvo::GUI::Label*>(boards[1]->GetContainer()->FindChild("price"));
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(std::u16string(price->GetText()), u"600");
    EXPECT_NE(boards[1]->GetContainer()->FindChild("icon"), nullptr);

    // A slot of one choice offers its built kind at the built kind's price.
    Building& single = slot(130, 1, 4);
    single.setPosition(-50.0f, 0.0f, 0.0f);
    level->updateBuildingBoards();
    // A lone choice sits exactly at the building's position, without the shift used for three. Its
    // slot was added last, so its line closes the layout.
    EXPECT_EQ(boardLines(*level->gameMenu).back(), "addBoard(4, 130, -50, 0, 0, 0, 800, false)");
}

TEST_F(BuyingTest, ABuiltBuildingGetsItsBarAndItsUpgradeAndReplaceBoards) {
    profile().registerBuilding(116, 1, 2);
    profile().registerBuilding(120, 1, 2);
    // An upgrade board appears only for an unlocked level. The replacement 121 needs no unlocking
    // here; having 120 recorded for the slot is enough.
    profile().unlockEntity(117);
    Building& dryer = slot(116, 1, 2);
    dryer.setPosition(-300.0f, 0.0f, 0.0f);
    // The bar's place is derived from the model's size, so the expected text is computed from it:
    // a size of 200 would put the bar at x -210 and y 100.
    const float m = dryer.model->getMaxSize();
    level->updateBuildingBoards();
    const std::vector<std::string> lines = boardLines(*level->gameMenu);
    ASSERT_EQ(lines.size(), 3u);
    // Left of the field's middle: the bar stands to the right of the building.
    char bar[96];
    std::snprintf(bar, sizeof bar, "addProgressBar(progress, %g, %g, 0, 5)", -300.0f + 0.45f * m,
                  0.5f * m);
    EXPECT_EQ(lines[0], bar);
    // Only the start and the end of these lines are compared, because the coordinates between them
    // depend on the model.
    EXPECT_EQ(lines[1].substr(0, 15), "addBoard(2, 117");
    EXPECT_NE(lines[1].find(", 1, 1000, false)"), std::string::npos);
    EXPECT_EQ(lines[2].substr(0, 15), "addBoard(2, 121");
    EXPECT_NE(lines[2].find(", 150, 2, 600, false)"), std::string::npos);
    EXPECT_NE(dryer.progressBar, nullptr);

    // The well's bar on slot 11, with its mirrored upgrade board.
    Building& well = slot(101, 1, 11);
    well.setPosition(100.0f, 0.0f, 0.0f);
    profile().unlockEntity(102);
    level->updateBuildingBoards();
    // The dryer's three lines come first again, so the well's bar is at index 3 and its upgrade
    // board at index 4. The final true marks that board as mirrored.
    const std::vector<std::string> again = boardLines(*level->gameMenu);
    EXPECT_EQ(again[3].substr(0, 21), "addProgressBar(well, ");
    EXPECT_EQ(again[4].substr(0, 16), "addBoard(11, 102");
    EXPECT_NE(again[4].find(", true)"), std::string::npos);
    EXPECT_NE(well.progressBar, nullptr);
}

// A transport's board offers its next level, beside its stand, once that level is unlocked.
TEST_F(BuyingTest, TheTransportBoardsOfferTheNextUnlockedLevel) {
    // The first stand belongs to the car and the second to the plane. The car's board stands 150
    // to the right of its stand and the plane's 150 to the left, so 10 becomes 160 and -10 becomes
    // -160.
    level->standPositions = {ruvo::Vector3f{10.0f, 20.0f, 0.0f},
                             ruvo::Vector3f{-10.0f, 30.0f, 0.0f}};
    profile().setTransportLevel(grv::ProfileManager::kCar, 1);
    profile().setTransportLevel(grv::ProfileManager::kPlane, 2);
    // The next uid is the transport's first uid plus its present level: 201 + 1 is 202 for the car
    // and 206 + 2 is 208 for the plane, which is still locked at this point.
    profile().unlockEntity(202); // the car's level 2
    level->updateBuildingBoards();
    char car[96];
    std::snprintf(car, sizeof car, "addBoard(1, 202, 160, 20, 0, 3, %d, false)",
                  int(profile().getPrice(202)));
    EXPECT_EQ(boardLines(*level->gameMenu), (std::vector<std::string>{car}))
        << "the plane's level 3 is locked";

    profile().unlockEntity(208); // the plane's level 3
    level->updateBuildingBoards();
    char plane[96];
    std::snprintf(plane, sizeof plane, "addBoard(2, 208, -160, 30, 0, 3, %d, false)",
                  int(profile().getPrice(208)));
    // The car's level has not changed, so its line stays the same and comes before the plane's.
    EXPECT_EQ(boardLines(*level->gameMenu), (std::vector<std::string>{car, plane}));
}

} // namespace
