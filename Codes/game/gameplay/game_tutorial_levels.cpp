// The step machines of the five tutorial levels and their arrows, as tables: each level's steps
// in order, and its arrows by the step that shows them. A step is either a set-up (its actions
// in the order listed, then on to the next step), a trigger wait (on once the trigger fired;
// "next" does the asked action for the player) or a wait for "next". After the step the arrows
// of the step just set up run, so running them every frame is harmless: an arrow already shown
// is not made again.
#include "gameplay/game_tutorial.h"

#include "gameplay/game_handler.h"
#include "gameplay/tutorial.h"
#include "profile/profile_manager.h"
#include "resource/locale_manager.h"
#include "ui/notifications.h"

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace grv {

namespace {

using Call = void (*)(GameTutorial&);

constexpr std::int32_t kCount = TRIGGER_EVENT_COUNT;
constexpr std::int32_t kSpawn = TRIGGER_EVENT_SPAWN;
constexpr std::int32_t kCombo = TRIGGER_EVENT_COMBO;
constexpr std::int32_t kMole = TRIGGER_EVENT_MOLE;
constexpr std::int32_t kShot = TRIGGER_EVENT_TARGET_SHOT;
constexpr std::int32_t kBearGone = TRIGGER_EVENT_BEAR_GONE;
// The param of a transport event tells which one happened. As the waits and their shortcuts pair
// up: 0 goes with opening the sell shop, 2 with closing it, 1 with opening the buy shop, 4 with
// sending the car and 5 with sending the plane.
constexpr std::int32_t kTransport = TRIGGER_EVENT_TRANSPORT;
constexpr std::int32_t kBasket = TRIGGER_EVENT_BASKET;
constexpr std::int32_t kProduction = TRIGGER_EVENT_PRODUCTION;

constexpr std::int32_t kEqual = TRIGGER_OP_EQUAL;
constexpr std::int32_t kAtMost = TRIGGER_OP_LESS_EQUAL;
constexpr std::int32_t kAtLeast = TRIGGER_OP_GREATER_EQUAL;

// Param of the count triggers in two kinds of step: the grass steps of levels 1 and 3 wait for its
// count to be at most 4, and the step after it in level 1 for at least 1.
constexpr std::int32_t kWaterUid = 402;
constexpr std::int32_t kShopSell = 1;
constexpr std::int32_t kShopBuy = 2;
// Must equal the flag of help_notification_mole_low in the kHelpNotices table of
// game_tutorial.cpp.
constexpr std::int32_t kMoleLowFlag = 16;
constexpr std::int32_t kLevel3Money = 200;

} // namespace

// One action of a set-up step.
struct TutorialAct {
    // The kind decides which of the other fields runAct reads; the rest keep their defaults. A new
    // kind needs a case in runAct and a builder below.
    enum Kind : std::uint8_t {
        LOCK,    // every lock closed, then those of the mask opened
        DIALOG,  // the tutorial dialog shown (value 1) or hidden
        TEXT,    // a text in the dialog; value 1 freezes the game
        TRIGGER, // a step trigger: event, op, param, value
        TIMER,   // a timer trigger of value ms
        CALL,    // anything else the step does
        CLOSE,   // the dialogs' end: closed, and the hook told 0
        FINISH,  // the tutorial's end
    };
    Kind kind;
    const char* name = nullptr;
    // The order is a contract between the builders and runAct. LOCK, DIALOG, TEXT and TIMER use
    // the first slot alone; TRIGGER uses all four.
    std::int32_t values[4] = {};
    // A plain function pointer, so the lambdas in the tables cannot capture: whatever they need
    // has to come from the GameTutorial passed in or from a singleton.
    Call call = nullptr;
};

// Declared outside the unnamed namespaces, like the act and the machine, because the header
// forward-declares types of this file in grv. A step's position in the vector is its number, the
// one step, the arrow table and allowsMoneyAction refer to.
struct TutorialStep {
    enum Kind : std::uint8_t { SET_UP, WAIT_TRIGGER, WAIT_NEXT };
    Kind kind;
    std::vector<TutorialAct> acts; // SET_UP
    // Must be the name of a trigger or timer that an earlier set-up added; with a name that
    // findTrigger does not know, the wait would never end.
    const char* trigger = nullptr; // WAIT_TRIGGER
    Call shortcut = nullptr;       // WAIT_TRIGGER: what "next" does, if anything
};

// What the step numbered shown does to the arrows, in the order listed.
struct TutorialArrow {
    enum Kind : std::uint8_t {
        SHOW,
        SHOW_FLAGGED_IN_JAPANESE, // shown with its flag set for the Japanese texts only
        HIDE,
        FADE_SPOTLIGHT,
        HIDE_ALL,
    };
    // The number of the set-up step these arrows belong to. Inserting or removing a step shifts
    // the later numbers, so the entries after it have to be moved along.
    std::int32_t shown;
    Kind kind;
    const char* name = nullptr;
    const char* text = nullptr;
    std::int32_t code = 0;
    std::int32_t height = kArrowHintHeight;
};

// The entries of arrows are scanned from first to last and run in that order when their number
// matches, so within one step the order of shows and hides counts.
struct TutorialMachine {
    std::vector<TutorialStep> steps;
    std::vector<TutorialArrow> arrows;
};

namespace {

// --- The table builders -----------------------------------------------------------------------

TutorialAct lock(std::initializer_list<int> open = {}) {
    // Builds a bit mask with bit n set for lock n: lock({1}) gives 2 and lock({24, 26, 27, 21})
    // gives 0x0D200000. With no arguments the mask is 0 and the step closes every lock. Indices
    // have to stay from 0 to 29, the range setActionLock accepts.
    std::int32_t mask = 0;
    for (int index : open)
        mask |= std::int32_t(1) << index;
    return {TutorialAct::LOCK, nullptr, {mask}};
}
TutorialAct dialog(bool shown) {
    return {TutorialAct::DIALOG, nullptr, {shown ? 1 : 0}};
}
TutorialAct text(const char* key, bool freeze) {
    return {TutorialAct::TEXT, key, {freeze ? 1 : 0}};
}
// Describes a trigger for the table; nothing is added until runAct reaches the act. The wait that
// follows must use the same name.
TutorialAct trigger(const char* name, std::int32_t eventType, std::int32_t op, std::int32_t param,
                    std::int32_t value) {
    return {TutorialAct::TRIGGER, name, {eventType, op, param, value}};
}
TutorialAct timer(const char* name, std::int32_t ms) {
    return {TutorialAct::TIMER, name, {ms}};
}
TutorialAct call(Call what) {
    return {TutorialAct::CALL, nullptr, {}, what};
}
// A table entry, not the member function of the same name. Inside GameTutorial the member is found
// first, so runAct calls that one.
TutorialAct closeDialog() {
    return {TutorialAct::CLOSE};
}
// Also a table entry. It goes in the machine's last step: finish clears active, and stepMachine
// then runs no further steps.
TutorialAct finish() {
    return {TutorialAct::FINISH};
}

TutorialStep setUp(std::vector<TutorialAct> acts) {
    return {TutorialStep::SET_UP, std::move(acts), nullptr, nullptr};
}
// Leave the shortcut out where "next" has nothing to do for the player, as with the timers: such a
// wait ends by its trigger alone.
TutorialStep waitFor(const char* trigger, Call shortcut = nullptr) {
    return {TutorialStep::WAIT_TRIGGER, {}, trigger, shortcut};
}
TutorialStep waitNext() {
    return {TutorialStep::WAIT_NEXT, {}, nullptr, nullptr};
}

TutorialArrow show(std::int32_t shown, const char* name, const char* text, std::int32_t code,
                   std::int32_t height = kArrowHintHeight) {
    return {shown, TutorialArrow::SHOW, name, text, code, height};
}
TutorialArrow hide(std::int32_t shown, const char* name) {
    return {shown, TutorialArrow::HIDE, name};
}
TutorialArrow fadeSpotlight(std::int32_t shown) {
    return {shown, TutorialArrow::FADE_SPOTLIGHT};
}
TutorialArrow hideAll(std::int32_t shown) {
    return {shown, TutorialArrow::HIDE_ALL};
}

// --- Level 1: grass, the well, an egg, a chicken ----------------------------------------------

const TutorialMachine kLevel1 = {
    {
        setUp({lock(), timer("tut1_1", 1000)}), // 0
        waitFor("tut1_1"),
        setUp({lock(), dialog(true), text("$tutorial_1_1", true)}), // 2
        waitNext(),
        setUp({lock({1}), trigger("tut1_4", kCount, kAtMost, kWaterUid, 4),
               text("$tutorial_1_2", false)}), // 4
        waitFor("tut1_4", [](GameTutorial& t) { t.owner->plantGrassAtRandom(5); }),
        setUp({lock({16}), call([](GameTutorial& t) { t.owner->plantGrassAtRandom(4); }),
               trigger("tut1_13", kCount, kAtLeast, kWaterUid, 1),
               text("$tutorial_1_3", false)}), // 6
        waitFor("tut1_13", [](GameTutorial& t) { t.owner->startProductionOfKind(101); }),
        setUp({lock(), call([](GameTutorial& t) { t.owner->dropProductOfKind(1); }),
               trigger("tut1_17", kCount, kAtLeast, 301, 1), text("$tutorial_1_4", false)}), // 8
        waitFor("tut1_17", [](GameTutorial& t) { t.owner->collectItemsOfKind(301); }),
        setUp({lock({5}), trigger("tut1_24", kCount, kAtLeast, 1, 2),
               text("$tutorial_1_5", false)}), // 10
        waitFor("tut1_24", [](GameTutorial& t) { t.owner->tutorialBuyAnimal(1); }),
        setUp({lock(), text("$tutorial_1_6", true)}), // 12
        waitNext(),
        setUp({lock(), call([](GameTutorial& t) { t.owner->setTutorialHold(false); }),
               text("$tutorial_1_9", true)}), // 14
        waitNext(),
        setUp({closeDialog()}), // 16
        setUp({finish()}),
    },
    {
        show(2, "tut1_2", nullptr, 1),
        hide(4, "tut1_2"),
        show(4, "tut1_6", nullptr, 1000),
        hide(6, "tut1_6"),
        show(6, "tut1_12", nullptr, 100),
        hide(8, "tut1_12"),
        show(8, "tut1_17", nullptr, 301),
        hide(10, "tut1_17"),
        show(10, "tut1_24", nullptr, 1010),
        fadeSpotlight(12),
        hide(12, "tut1_24"),
        hideAll(17),
    },
};

// --- Level 2: the mixer, the storage, the car and a mole --------------------------------------

const TutorialMachine kLevel2 = {
    {
        setUp({lock(), timer("tut2_1", 1000)}), // 0
        waitFor("tut2_1"),
        setUp({lock({18}), dialog(true), text("$tutorial_2_1", false),
               trigger("tut2_7", kCount, kAtLeast, 111, 1)}), // 2
        waitFor("tut2_7", [](GameTutorial& t) { t.owner->buyBuildingByUid(111); }),
        setUp({lock(), text("$tutorial_2_2", true)}), // 4
        waitNext(),
        setUp({lock(), dialog(false), call([](GameTutorial& t) { t.owner->dropProductOfKind(1); }),
               trigger("tut2_11", kCount, kAtLeast, 301, 1)}), // 6
        waitFor("tut2_11", [](GameTutorial& t) { t.owner->collectItemsOfKind(301); }),
        setUp({lock({2}), trigger("tut2_15", kTransport, kEqual, 0, 0)}), // 8
        waitFor("tut2_15", [](GameTutorial& t) { t.owner->openShop(kShopSell); }),
        setUp({lock({19}), trigger("tut2_17", kTransport, kEqual, 2, 0)}), // 10
        waitFor("tut2_17", [](GameTutorial& t) { t.owner->closeSellShop(); }),
        setUp({lock({15}), trigger("tut2_21", kProduction, kAtLeast, 111, 1)}), // 12
        waitFor("tut2_21", [](GameTutorial& t) { t.owner->startProductionOfKind(111); }),
        setUp({lock(), trigger("tut2_23", kSpawn, kAtLeast, 302, 1)}), // 14
        waitFor("tut2_23", [](GameTutorial& t) { t.owner->refreshProductionTimer(111); }),
        setUp({lock(), trigger("tut2_27", kCount, kAtLeast, 302, 1)}), // 16
        waitFor("tut2_27", [](GameTutorial& t) { t.owner->collectItemsOfKind(302); }),
        setUp({lock({3}), trigger("tut2_33", kTransport, kEqual, 0, 0)}), // 18
        waitFor("tut2_33", [](GameTutorial& t) { t.owner->openShop(kShopSell); }),
        setUp({lock(), call([](GameTutorial& t) { t.owner->selectShopItem(302); }), dialog(true),
               text("$tutorial_2_8", true)}), // 20
        waitNext(),
        setUp({lock({27}), dialog(false), trigger("tut2_22", kBasket, kAtLeast, 302, 1)}), // 22
        waitFor("tut2_22",
                [](GameTutorial& t) { t.owner->addToBasket(ProfileManager::kCar, 302, 1); }),
        setUp({lock({21}), dialog(false), trigger("tut2_48", kTransport, kAtLeast, 4, 0)}), // 24
        waitFor("tut2_48",
                [](GameTutorial& t) { t.owner->dispatchTransport(ProfileManager::kCar); }),
        setUp({lock({21}), timer("tut2_46", 3000)}), // 26
        waitFor("tut2_46"),
        setUp({lock(), call([](GameTutorial& t) { t.owner->dropProductAndSendMole(1, 0); }),
               timer("tut2_28n", 1500)}), // 28
        waitFor("tut2_28n"),
        setUp({lock(), dialog(true), text("$tutorial_2_11", true)}), // 30
        waitNext(),
        setUp({lock({11}), dialog(false), trigger("tut2_56", kMole, kEqual, 1, 0)}), // 32
        waitFor("tut2_56", [](GameTutorial& t) { t.owner->hitRaisedMoles(); }),
        setUp({lock(), dialog(true), text("$tutorial_2_13", true)}), // 34
        waitNext(),
        setUp({lock({11}), dialog(false), trigger("tut2_34", kMole, kEqual, 2, 0)}), // 36
        waitFor("tut2_34", [](GameTutorial& t) { t.owner->beatRaisedMoles(); }),
        setUp({lock(), call([](GameTutorial&) {
                   // The mole has just been explained by this level, so its one-time help
                   // notification is marked shown and setup does not arm it on later levels.
                   ProfileManager::getInstance().markHelpShown(kMoleLowFlag);
               }),
               dialog(true), text("$tutorial_2_14", true)}), // 38
        waitNext(),
        setUp({lock(), closeDialog()}), // 40
        setUp({finish()}),
    },
    {
        show(2, "tut2_arrow5", nullptr, 1301),
        hide(4, "tut2_arrow5"),
        show(6, "tut12_arrow6", nullptr, 301),
        hide(8, "tut12_arrow6"),
        {8, TutorialArrow::SHOW_FLAGGED_IN_JAPANESE, "tut2_arrow8", "$tutorial_2_3", 105, 130},
        hide(10, "tut2_arrow8"),
        show(10, "tut2_arrow17", "$tutorial_2_4", 1030),
        hide(12, "tut2_arrow17"),
        hide(12, "tut2_arrow17_text"),
        show(12, "tut2_arrow19", "$tutorial_2_5", 110),
        hide(14, "tut2_arrow19"),
        hide(16, "tut2_arrow19"),
        show(16, "tut2_arrow14x", nullptr, 302),
        hide(18, "tut2_arrow14x"),
        show(18, "tut2_arrow31", "$tutorial_2_6", 200),
        show(20, "tut2_arrow35", nullptr, 1041),
        hide(20, "tut2_arrow31"),
        hide(24, "tut2_arrow35"),
        show(24, "tut2_arrow46", "$tutorial_2_9", 1031),
        hide(26, "tut2_arrow35"),
        hide(26, "tut2_arrow46"),
        hide(26, "tut2_arrow46_text"),
        show(32, "tut2_arrow56", "$tutorial_2_12", 12),
        hide(38, "tut2_arrow56"),
        hideAll(41),
    },
};

// --- Level 3: an owl, a bear, the combometer and an upgrade -----------------------------------

const TutorialMachine kLevel3 = {
    {
        setUp({lock(), call([](GameTutorial& t) {
                   // Frozen and capped from the first step, so that the combometer cannot run
                   // ahead of its explanation. Steps 22 and 26 lift the two again, and abort does
                   // the same for a player who skips.
                   t.owner->setComboFrozen(true);
                   t.owner->setComboLimit(19);
               }),
               timer("tut3_1", 1000)}), // 0
        waitFor("tut3_1"),
        setUp({lock(), dialog(true), text("$tutorial_3_1", true)}), // 2
        waitNext(),
        setUp({lock(), text("$tutorial_3_2", true)}), // 4
        waitNext(),
        setUp({lock({1}), dialog(false), trigger("tut3_11", kCount, kAtMost, kWaterUid, 4)}), // 6
        waitFor("tut3_11", [](GameTutorial& t) { t.owner->plantGrassAtRandom(5); }),
        setUp({lock(), call([](GameTutorial& t) {
                   // The same planting of 4 as in level 1 after its grass step. It happens whether
                   // the player planted or pressed "next", so the level goes on with more grass
                   // either way.
                   t.owner->plantGrassAtRandom(4);
                   t.owner->showOwlPath();
               }),
               timer("tut3_12", 1000)}), // 8
        waitFor("tut3_12"),
        setUp({lock(), dialog(true), text("$tutorial_3_4", true)}), // 10
        waitNext(),
        setUp({lock({12}), dialog(false), trigger("tut3_17", kShot, kAtMost, 13, 0)}), // 12
        waitFor("tut3_17", [](GameTutorial& t) { t.owner->clickFlyingTargets(); }),
        setUp({lock(), dialog(true), text("$tutorial_3_6", true)}), // 14
        waitNext(),
        setUp({lock(), call([](GameTutorial& t) { t.owner->spawnBear(); }),
               text("$tutorial_3_7", true)}), // 16
        waitNext(),
        setUp({lock({13}), dialog(false), timer("tut3_24", 2000)}), // 18
        waitFor("tut3_24"),
        setUp({lock({13}), dialog(true), text("$tutorial_3_9", false),
               trigger("tut3_27", kBearGone, kAtMost, 1, 0)}), // 20
        waitFor("tut3_27", [](GameTutorial& t) { t.owner->cageAllBears(); }),
        setUp({lock(), call([](GameTutorial& t) {
                   // Puts the combometer at exactly 19 and lifts the cap set in step 0. One more
                   // point, from the player or from the shortcut of step 25, then gives 19 + 1 =
                   // 20, the value in the tut3_33 trigger.
                   t.owner->setComboPoints(19);
                   t.owner->setComboLimit(0);
               }),
               text("$tutorial_3_10", true)}), // 22
        waitNext(),
        setUp({lock({12}), call([](GameTutorial& t) {
                   // The hold lasts from here to step 26, while the player deals with the target
                   // spawned on the next line.
                   t.owner->setTutorialHold(true);
                   t.owner->spawnFlyingTarget();
               }),
               dialog(false),
               // Combo events are matched by their parameter: any next rise of the combometer.
               trigger("tut3_33", kCombo, kAtLeast, 0, 20)}), // 24
        waitFor("tut3_33", [](GameTutorial& t) { t.owner->tutorialAddComboPoints(1.0f); }),
        setUp({lock(), call([](GameTutorial& t) {
                   // Undoes the hold of step 24 and the freeze of step 0. The empty set-up that
                   // follows does nothing but pass one frame, and it keeps the set-up with the
                   // money at number 28, which its arrow entries use.
                   t.owner->setTutorialHold(false);
                   t.owner->setComboFrozen(false);
               }),
               dialog(true)}), // 26
        setUp({}),
        setUp({lock(), call([](GameTutorial&) {
                   // Makes sure the upgrade asked for in step 30 finds at least 200 in the purse.
                   // A player with 150 gets 50; one with 200 or more gets nothing, and no negative
                   // amount is ever added.
                   ProfileManager& player = ProfileManager::getInstance();
                   if (player.getMoney() < kLevel3Money)
                       player.addMoney(kLevel3Money - player.getMoney(),
                                       IGameHandler::ACTION_REWARD, 0);
               }),
               text("$tutorial_3_12", true)}), // 28
        waitNext(),
        setUp({lock({18}), dialog(false), trigger("tut3_41", kCount, kAtLeast, 112, 1)}), // 30
        waitFor("tut3_41", [](GameTutorial& t) { t.owner->upgradeBuildingByUid(111); }),
        setUp({lock(), dialog(true), text("$tutorial_3_14", true)}), // 32
        waitNext(),
        setUp({closeDialog(), finish()}), // 34
    },
    {
        show(2, "tut3_arrow5", nullptr, 1020),
        hide(6, "tut3_arrow5"),
        show(6, "tut3_arrow10", "$tutorial_3_3", 1000),
        hide(8, "tut3_arrow10"),
        show(12, "tut3_arrow15", "$tutorial_3_5", 13),
        hide(14, "tut3_arrow15"),
        show(20, "tut3_arrow23", nullptr, 5),
        show(24, "tut3_arrow24_x", nullptr, 17),
        fadeSpotlight(26),
        hide(26, "tut3_arrow24_x"),
        show(28, "tut3_arrow39", "$tutorial_3_13", 1300, 70),
        hide(32, "tut3_arrow39"),
        hideAll(34),
    },
};

// --- Level 4: a pig beside the chickens -------------------------------------------------------

const TutorialMachine kLevel4 = {
    {
        setUp({lock(), timer("tut4_1", 1000)}), // 0
        waitFor("tut4_1"),
        setUp({lock(), dialog(true), text("$tutorial_4_1", true)}), // 2
        waitNext(),
        setUp({lock({6}), dialog(true), text("$tutorial_4_3", false),
               trigger("tut4_10", kCount, kAtLeast, 4, 1)}), // 4
        waitFor("tut4_10", [](GameTutorial& t) { t.owner->tutorialBuyAnimal(4); }),
        setUp({lock(), dialog(false), trigger("tut4_12", kSpawn, kAtLeast, 326, 1)}), // 6
        // The special product comes from the animals themselves: there is no shortcut.
        waitFor("tut4_12"),
        setUp({lock(), dialog(true), text("$tutorial_4_5", false),
               trigger("tut4_18", kCount, kEqual, 326, 1)}), // 8
        waitFor("tut4_18", [](GameTutorial& t) { t.owner->collectItemsOfKind(326); }),
        setUp({lock(), timer("tut4_20", 1500)}), // 10
        waitFor("tut4_20"),
        setUp({lock(), text("$tutorial_4_7", true)}), // 12
        waitNext(),
        setUp({lock(), closeDialog()}), // 14
        setUp({finish()}),
    },
    {
        show(4, "tut4_arrow10", "$tutorial_4_4", 1011),
        fadeSpotlight(6),
        hide(6, "tut4_arrow10"),
        show(8, "tut4_arrow16", "$tutorial_4_6", 326),
        hide(10, "tut4_arrow16"),
        hideAll(15),
    },
};

// --- Level 7: goods by plane ------------------------------------------------------------------

const TutorialMachine kLevel7 = {
    {
        setUp({lock(), timer("tut7_1", 1000)}), // 0
        waitFor("tut7_1"),
        setUp({lock(), dialog(true), text("$tutorial_7_1", true)}), // 2
        waitNext(),
        setUp({lock({4}), dialog(false), trigger("tut7_8", kTransport, kEqual, 1, 0)}), // 4
        waitFor("tut7_8", [](GameTutorial& t) { t.owner->openShop(kShopBuy); }),
        setUp({lock({24, 26, 27, 21}), dialog(true), text("$tutorial_7_3", true)}), // 6
        waitNext(),
        setUp({// The shop stays open until something is bought.
               call([](GameTutorial&) { LockedControls::instance().lockShopClose(); }),
               lock({24, 26, 27, 21}), call([](GameTutorial& t) {
                   // Added directly because the value is a control's name, while addStepTrigger
                   // takes an integer. It fires on clicks of the shop's close button, which the
                   // act before has locked, and onTrigger answers with an arrow.
                   t.owner->addTrigger("tut7_close_arrow", TRIGGER_EVENT_CONTROL, kEqual, 0,
                                       ruvo::Variable("shop_window-close"));
                   // The handler is looked up by name, so it is set after the trigger is added;
                   // the acts of a step run in the order listed. The same goes for
                   // tut7_sugar_arrow below.
                   t.owner->setTriggerHandler("tut7_close_arrow", &t);
               }),
               trigger("tut7_sugar_arrow", kBasket, kAtLeast, 308, 1),
               call([](GameTutorial& t) { t.owner->setTriggerHandler("tut7_sugar_arrow", &t); }),
               dialog(false), trigger("tut7_12", kTransport, kEqual, 5, 0)}), // 8
        waitFor("tut7_12",
                [](GameTutorial& t) {
                    // Does both halves of the player's job: one 308 into the plane's basket, then
                    // the plane sent off. The basket has to be filled first, and it is the
                    // dispatch that the tut7_12 wait is looking for.
                    t.owner->addToBasket(ProfileManager::kPlane, 308, 1);
                    t.owner->dispatchTransport(ProfileManager::kPlane);
                }),
        setUp({call([](GameTutorial&) { LockedControls::instance().unlockShopClose(); }), lock(),
               timer("tut7_14", 1000)}), // 10
        waitFor("tut7_14"),
        setUp({lock(), dialog(true), text("$tutorial_7_4", true)}), // 12
        waitNext(),
        setUp({lock(), text("$tutorial_7_5", true)}), // 14
        waitNext(),
        setUp({lock(), closeDialog()}), // 16
        setUp({finish(), call([](GameTutorial& t) {
                   // finish does not remove triggers, and these two still have the tutorial as
                   // handler: left in, they would go on placing and hiding arrows in the shop
                   // after the tutorial's end. This act still runs after finish because runStep
                   // completes the whole list of the step.
                   t.owner->removeTrigger("tut7_close_arrow");
                   t.owner->removeTrigger("tut7_sugar_arrow");
               })}),
    },
    {
        show(4, "tut7_arrow6", "$tutorial_7_2", 205),
        hide(6, "tut7_arrow6"),
        hideAll(17),
    },
};

} // namespace

// --- The runner -------------------------------------------------------------------------------

void GameTutorial::stepLevel1() {
    stepMachine(kLevel1);
}

void GameTutorial::stepLevel2() {
    stepMachine(kLevel2);
}

void GameTutorial::stepLevel3() {
    stepMachine(kLevel3);
}

void GameTutorial::stepLevel4() {
    stepMachine(kLevel4);
}

void GameTutorial::stepLevel7() {
    stepMachine(kLevel7);
}

// Takes the level number, not the index isTutorialLevel takes. Null for other levels, which
// relayoutArrows has to check.
const TutorialMachine* GameTutorial::machineOfLevel(std::int32_t levelNumber) {
    switch (levelNumber) {
    case 1:
        return &kLevel1;
    case 2:
        return &kLevel2;
    case 3:
        return &kLevel3;
    case 4:
        return &kLevel4;
    case 7:
        return &kLevel7;
    default:
        return nullptr;
    }
}

// The common frame of the five levels. The game step at the end runs whether the tutorial is
// active, finished or has just been skipped, so the level goes on playing in each case.
void GameTutorial::stepMachine(const TutorialMachine& machine) {
    if (!owner)
        return;
    // checkSkipped comes before the step, so a skip confirmed since the last frame stops the
    // machine before it opens another dialog or adds another trigger. abort has then hidden the
    // arrows itself.
    if (active && !checkSkipped()) {
        runStep(machine);
        // step - 1 is the set-up just run. In level 1, set-up 2 raises step to 3, so the entries
        // numbered 2 run in this frame and again in each frame that waits at 3. When the wait
        // ends, step is 4 and nothing is listed for 3.
        showArrows(machine, step - 1);
    }
    owner->stepGame();
}

// Handles at most one step per call, so two set-ups in a row, such as 16 and 17 in level 1, take
// two frames.
void GameTutorial::runStep(const TutorialMachine& machine) {
    // Past the last step the machine has nothing more to do.
    if (step < 0 || std::size_t(step) >= machine.steps.size())
        return;
    const TutorialStep& current = machine.steps[std::size_t(step)];
    switch (current.kind) {
    case TutorialStep::SET_UP:
        for (const TutorialAct& act : current.acts)
            runAct(act);
        advance();
        break;
    case TutorialStep::WAIT_TRIGGER: {
        // A missing trigger counts as not fired. Pressing "next" runs the shortcut but does not
        // advance: the action has to make the trigger fire, and a later frame then moves on, the
        // same way as when the player does it. Since fired is tested first, the shortcut is not
        // run for a job already done.
        const Trigger* trigger = owner->findTrigger(current.trigger);
        if (trigger && trigger->fired)
            advance();
        else if (current.shortcut && owner->takeTutorialNext())
            current.shortcut(*this);
        break;
    }
    case TutorialStep::WAIT_NEXT:
        if (owner->takeTutorialNext())
            advance();
        break;
    }
}

void GameTutorial::runAct(const TutorialAct& act) {
    switch (act.kind) {
    case TutorialAct::LOCK:
        // Closing everything first means a step lists just what it allows, and nothing opened by
        // the step before stays open by accident.
        lockAll();
        // The mask is a signed 32-bit value, so bits 0 to 30 are tested and the sign bit is left
        // out. A lock value of 0 means open.
        for (std::int32_t index = 0; index < 31; ++index)
            if (act.values[0] & (std::int32_t(1) << index))
                setActionLock(index, 0);
        break;
    case TutorialAct::DIALOG:
        owner->showTutorialDialog(act.values[0] != 0);
        break;
    case TutorialAct::TEXT:
        owner->showTutorialText(act.name, act.values[0] != 0);
        break;
    case TutorialAct::TRIGGER:
        addStepTrigger(act.name, act.values[0], act.values[1], act.values[2], act.values[3]);
        break;
    case TutorialAct::TIMER:
        addTimer(act.name, act.values[0]);
        break;
    case TutorialAct::CALL:
        // The function gets this object and may use owner freely: stepMachine has already checked
        // it.
        act.call(*this);
        break;
    case TutorialAct::CLOSE:
        closeDialog();
        break;
    case TutorialAct::FINISH:
        finish();
        break;
    }
}

void GameTutorial::showArrows(const TutorialMachine& machine, int shown) {
    // Reached in the frame of the last step: finish has cleared active during runStep, and the
    // arrows go at once, before the table is looked at.
    if (!active) {
        owner->hideAllArrows();
        return;
    }
    for (const TutorialArrow& arrow : machine.arrows) {
        if (arrow.shown != shown)
            continue;
        switch (arrow.kind) {
        case TutorialArrow::SHOW:
        case TutorialArrow::SHOW_FLAGGED_IN_JAPANESE: {
            // The language is asked for only when the entry is of the flagged kind. In the tables
            // that is tut2_arrow8 of level 2; the plain SHOW entries pass false in every language.
            const bool flag = arrow.kind == TutorialArrow::SHOW_FLAGGED_IN_JAPANESE &&
                              ruvo::LocaleManager::getInstance().getLanguageName() == "japanese";
            // Called in each frame the step is current; showArrow leaves an arrow that is already
            // there as it is.
            owner->showArrow(arrow.name, arrow.text, arrow.code, kArrowHintWidth, arrow.height,
                             flag);
            break;
        }
        case TutorialArrow::HIDE:
            owner->hideArrow(arrow.name);
            break;
        case TutorialArrow::FADE_SPOTLIGHT:
            owner->fadeSpotlight();
            break;
        case TutorialArrow::HIDE_ALL:
            owner->hideAllArrows();
            break;
        }
    }
}

void GameTutorial::relayoutArrows(std::int32_t levelNumber) {
    if (!active || !owner)
        return;
    // Everything goes first because an arrow already shown is not made again and would keep its
    // place from before the resize.
    owner->hideAllArrows();
    const TutorialMachine* machine = machineOfLevel(levelNumber);
    if (!machine)
        return;
    // Replays the table from step 0 up to the last step run, hides included, so what remains is
    // what was on screen. In level 2 at step 19 the numbers 0 to 18 run: each earlier arrow is
    // shown and hidden again, and tut2_arrow31 of set-up 18 is left.
    for (int shown = 0; shown < step; ++shown)
        showArrows(*machine, shown);
}

} // namespace grv
