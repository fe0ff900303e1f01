// The tutorial: set-up, the help notifications and their descriptions, skipping and the end,
// the triggers and the dialog's close the steps use, and the money check. The machines and
// their tables are in game_tutorial_levels.cpp.
#include "gameplay/game_tutorial.h"

#include "core/string_utils.h"
#include "gameplay/game_handler.h"
#include "gameplay/tutorial.h"
#include "profile/profile_manager.h"
#include "ui/notifications.h"

#include <cstring>

namespace grv {

namespace {

// What a help notification does when it fires.
enum HelpAction { HELP_FLAG_ONLY, HELP_FOLLOW_UP, HELP_DESCRIPTION };

// One help trigger and what follows from it. setup passes the name, event, op, param and value to
// addTrigger, unless the profile already has the flag; when the trigger fires, onTrigger finds the
// row again by its name and does what action says.
struct HelpNotice {
    const char* name;
    std::int32_t eventType;
    std::int32_t op;
    std::int32_t param;
    std::int32_t value;
    std::int32_t flag; // the profile's helpShown flag
    HelpAction action;
    // HELP_FOLLOW_UP: the timer and its delay; HELP_DESCRIPTION: the description number.
    const char* followUp;
    std::int32_t number;
};

constexpr std::int32_t kCount = TRIGGER_EVENT_COUNT;
constexpr std::int32_t kSpawn = TRIGGER_EVENT_SPAWN;
constexpr std::int32_t kAtLeast = TRIGGER_OP_GREATER_EQUAL;

// Every name starts with "help", because setup clears the old triggers by that prefix. The cow
// row, traced: help_notification_cow_wait fires once the count for 2 is at least 1 and starts the
// 2000 ms timer help_notification_cow; that timer comes back to onTrigger, matches kFollowUps,
// queues description 1 and marks flag 11. The dryer row has no delay: it queues description 7 and
// marks flag 19 at once.
const HelpNotice kHelpNotices[] = {
    {"help_notification_bear", kCount, kAtLeast, 5, 1, 10, HELP_FLAG_ONLY, nullptr, 0},
    {"help_notification_pig", kCount, kAtLeast, 4, 1, 12, HELP_FLAG_ONLY, nullptr, 0},
    {"help_notification_cow_wait", kCount, kAtLeast, 2, 1, 11, HELP_FOLLOW_UP,
     "help_notification_cow", 2000},
    {"help_notification_sheep_wait", kCount, kAtLeast, 7, 1, 13, HELP_FOLLOW_UP,
     "help_notification_sheep", 2000},
    {"help_notification_cat_wait", kCount, kAtLeast, 6, 1, 14, HELP_FOLLOW_UP,
     "help_notification_cat", 2000},
    {"help_notification_dog_wait", kCount, kAtLeast, 3, 1, 15, HELP_FOLLOW_UP,
     "help_notification_dog", 2000},
    {"help_notification_mole_low", kSpawn, kAtLeast, 9, 1, 16, HELP_FLAG_ONLY, nullptr, 0},
    {"help_notification_mole_mid_wait", kSpawn, kAtLeast, 10, 1, 17, HELP_FOLLOW_UP,
     "help_notification_mole_mid", 500},
    {"help_notification_mole_hard_wait", kSpawn, kAtLeast, 11, 1, 18, HELP_FOLLOW_UP,
     "help_notification_mole_hard", 500},
    {"help_notification_dryer", kCount, kAtLeast, 116, 1, 19, HELP_DESCRIPTION, nullptr, 7},
    {"help_notification_bakery", kCount, kAtLeast, 121, 1, 20, HELP_DESCRIPTION, nullptr, 8},
    {"help_notification_confect", kCount, kAtLeast, 126, 1, 21, HELP_DESCRIPTION, nullptr, 9},
    {"help_notification_separator", kCount, kAtLeast, 136, 1, 22, HELP_DESCRIPTION, nullptr, 10},
    {"help_notification_butter", kCount, kAtLeast, 141, 1, 23, HELP_DESCRIPTION, nullptr, 11},
    {"help_notification_cheese", kCount, kAtLeast, 151, 1, 24, HELP_DESCRIPTION, nullptr, 12},
    {"help_notification_butchery", kCount, kAtLeast, 131, 1, 25, HELP_DESCRIPTION, nullptr, 13},
    {"help_notification_sausage", kCount, kAtLeast, 156, 1, 26, HELP_DESCRIPTION, nullptr, 14},
    {"help_notification_smoke", kCount, kAtLeast, 176, 1, 27, HELP_DESCRIPTION, nullptr, 15},
    {"help_notification_grill", kCount, kAtLeast, 181, 1, 28, HELP_DESCRIPTION, nullptr, 16},
    {"help_notification_spinner", kCount, kAtLeast, 146, 1, 29, HELP_DESCRIPTION, nullptr, 17},
    {"help_notification_weaver", kCount, kAtLeast, 166, 1, 30, HELP_DESCRIPTION, nullptr, 18},
    {"help_notification_paint", kCount, kAtLeast, 161, 1, 31, HELP_DESCRIPTION, nullptr, 19},
    {"help_notification_studio", kCount, kAtLeast, 171, 1, 32, HELP_DESCRIPTION, nullptr, 20},
    // No description goes with it: it only marks itself shown.
    {"help_notification_collection", kCount, kAtLeast, 171, 1, 33, HELP_FLAG_ONLY, nullptr, 0},
    // Level 8 loaded.
    {"help_notification_replace", TRIGGER_EVENT_LEVEL, TRIGGER_OP_EQUAL, 0, 8, 34, HELP_DESCRIPTION,
     nullptr, 43},
};

// The follow-up timers of the waiting notifications: the description each queues, and the
// flag of its notification.
struct FollowUp {
    const char* name;
    std::int32_t number;
    std::int32_t flag;
};

// The names must equal the followUp strings in kHelpNotices, and each flag the flag of that same
// row. With a different flag here the waiting notification would stay unmarked, and the next setup
// would arm it again.
const FollowUp kFollowUps[] = {
    {"help_notification_cow", 1, 11},      {"help_notification_sheep", 2, 13},
    {"help_notification_cat", 3, 14},      {"help_notification_dog", 4, 15},
    {"help_notification_mole_mid", 5, 17}, {"help_notification_mole_hard", 6, 18},
};

// The arrow target of each description.
struct DescriptionArrow {
    std::int32_t number;
    std::int32_t code;
};

// For descriptions 1 to 6 the code equals the param of the notification behind them (sheep: 7 and
// 7); for 7 to 20 it is one less (dryer: param 116, code 115). A new description without a row
// here is shown as text alone.
const DescriptionArrow kDescriptionArrows[] = {
    {1, 2},    {2, 7},    {3, 6},    {4, 3},    {5, 10},   {6, 11},   {7, 115},
    {8, 120},  {9, 125},  {10, 135}, {11, 140}, {12, 150}, {13, 130}, {14, 155},
    {15, 175}, {16, 180}, {17, 145}, {18, 165}, {19, 160}, {20, 170}, {43, 1302},
};

// -1: a number without an arrow.
std::int32_t descriptionArrowCode(std::int32_t number) {
    for (const DescriptionArrow& entry : kDescriptionArrows)
        if (entry.number == number)
            return entry.code;
    return -1;
}

// The arrow's name, used once to show it and again to hide it, for example description_7. The text
// key has a leading $ and is built apart from this.
std::string descriptionName(std::int32_t number) {
    return ruvo::strprintf("description_%d", number);
}

ProfileManager& profile() {
    return ProfileManager::getInstance();
}

} // namespace

// Stores the pointer and nothing more: the owner is the level this object is a base of, still
// under construction at this point, so its methods must not be called here.
GameTutorial::GameTutorial(ITutorial* owner_) : owner(owner_) {}

// The level's own part is already destroyed when this base destructor runs, so nothing here may go
// through owner.
GameTutorial::~GameTutorial() {
    // The level-7 shop's close button is locked process-wide: a level left in the middle of
    // that step must not leave the next level's shop without it.
    LockedControls::instance().unlockShopClose();
}

void GameTutorial::setActionLock(std::int32_t index, std::uint8_t value) {
    setLock(index, value);
}

// Must agree with machineOfLevel, which takes the level number, one more than the index: index 6
// here is level 7 there.
bool GameTutorial::isTutorialLevel(std::int32_t levelIndex) {
    return levelIndex == 0 || levelIndex == 1 || levelIndex == 2 || levelIndex == 3 ||
           levelIndex == 6;
}

// --- Set-up and the help notifications ------------------------------------------------------

void GameTutorial::setup() {
    unlockAll();
    step = 0;
    active = true;
    showingDescription = false;
    LockedControls::instance().unlockShopClose();
    ProfileManager& player = profile();
    if (owner) {
        // Clearing by prefix lets a restart in place add the triggers again without doubling them.
        // A follow-up timer still running starts with "help" too and goes as well; its flag is not
        // marked yet, so its waiting notification is armed again below.
        owner->removeTriggersByPrefix("tut");
        owner->removeTriggersByPrefix("help");
        for (const HelpNotice& notice : kHelpNotices) {
            if (player.isHelpNotificationDone(notice.flag))
                continue;
            owner->addTrigger(notice.name, notice.eventType, notice.op, notice.param,
                              ruvo::Variable(notice.value));
            owner->setTriggerHandler(notice.name, this);
        }
    }
    // This replaces the provisional true set above. Index 3 with the option on gives a running
    // tutorial; index 4 does not, and then the help notifications armed above are all that is left
    // of it.
    active = isTutorialLevel(player.getCurrentLevelIndex()) && !player.getTutorialOff();
    player.setTutorialRunning(active);
}

// The flag is marked on queueing, not on display, so a notification whose text is still waiting in
// the list is already skipped by the next setup.
void GameTutorial::queueDescription(std::int32_t number, std::int32_t flag) {
    descriptions.push_back(number);
    profile().markHelpShown(flag);
}

// Reached by the triggers that have this object as handler: the help notifications, their
// follow-up timers and the two arrow triggers of level 7. The other step triggers get no handler;
// runStep polls their fired flag instead.
void GameTutorial::onTrigger(Trigger& trigger) {
    if (!owner)
        return;
    const std::string& name = trigger.name;
    if (name == "tut7_close_arrow") {
        // Stays armed: every click on the locked close button points the way again.
        trigger.fired = false;
        trigger.firedValue.clear();
        // With goods already in the plane's cargo the arrow points at 1031; with an empty cargo it
        // points at 1042. Both arrows are placed here and not by the level's arrow table, so
        // relayoutArrows removes them and the next click on the locked button brings one back.
        if (!profile().isCargoEmpty(ProfileManager::kPlane)) {
            if (!owner->isArrowShown("tut2_arrow36x"))
                owner->showArrow("tut2_arrow36x", nullptr, 1031, kArrowHintWidth, kArrowHintHeight,
                                 false);
            owner->hideArrow("tut2_arrow35x");
        } else if (!owner->isArrowShown("tut2_arrow35x")) {
            owner->showArrow("tut2_arrow35x", nullptr, 1042, kArrowHintWidth, kArrowHintHeight,
                             false);
        }
        return;
    }
    if (name == "tut7_sugar_arrow") {
        if (owner->isArrowShown("tut2_arrow35x"))
            owner->hideArrow("tut2_arrow35x");
        return;
    }
    for (const HelpNotice& notice : kHelpNotices) {
        if (name != notice.name)
            continue;
        switch (notice.action) {
        case HELP_FLAG_ONLY:
            profile().markHelpShown(notice.flag);
            break;
        case HELP_FOLLOW_UP:
            // Nothing is marked shown yet; that happens when the timer fires and its name is found
            // in kFollowUps. The handler is set by name, hence after the timer is added.
            addTimer(notice.followUp, notice.number);
            owner->setTriggerHandler(notice.followUp, this);
            break;
        case HELP_DESCRIPTION:
            queueDescription(notice.number, notice.flag);
            break;
        }
        return;
    }
    for (const FollowUp& followUp : kFollowUps)
        if (name == followUp.name) {
            queueDescription(followUp.number, followUp.flag);
            return;
        }
}

void GameTutorial::showDescriptions() {
    if (!owner)
        return;
    if (showingDescription) {
        if (owner->takeTutorialNext()) {
            owner->showTutorialDialog(false);
            showingDescription = false;
            // description still holds the number on screen, because the next one is taken from the
            // queue in a later call. The dialog therefore closes for at least one call between two
            // descriptions.
            owner->hideArrow(descriptionName(description));
        }
        return;
    }
    if (descriptions.empty())
        return;
    description = descriptions.front();
    descriptions.pop_front();
    owner->showTutorialDialog(true);
    owner->showTutorialText(ruvo::strprintf("$description_%d", description), true);
    owner->enableDialogInput(true);
    showingDescription = true;
    const std::int32_t code = descriptionArrowCode(description);
    if (code >= 0)
        owner->showArrow(descriptionName(description), nullptr, code, kArrowHintWidth,
                         kArrowHintHeight, false);
}

// --- Skipping and the end -------------------------------------------------------------------

bool GameTutorial::checkSkipped() {
    ProfileManager& player = profile();
    if (owner->takeSkipConfirmed()) {
        // The option is stored in the profile, so setup leaves the tutorial inactive on the
        // tutorial levels that follow, not just on this one.
        player.setTutorialOff(true);
        abort();
        return true;
    }
    // Catches the option being switched off while the level is running, without a confirmed skip.
    if (isTutorialLevel(player.getCurrentLevelIndex()) && player.getTutorialOff()) {
        abort();
        return true;
    }
    return false;
}

// Needs an owner; stepMachine has checked it before checkSkipped gets here. It has to undo
// whatever step the machine was in, so it resets dialog, arrows, locks and combometer whether or
// not that step touched them.
void GameTutorial::abort() {
    active = false;
    profile().setTutorialRunning(false);
    // Just the "tut" triggers go: the help notifications keep working after a skip.
    owner->removeTriggersByPrefix("tut");
    owner->clearDialogPause();
    owner->showTutorialDialog(false);
    owner->tutorialHook(0);
    owner->hideAllArrows();
    unlockAll();
    LockedControls::instance().unlockShopClose();
    // The level-3 tutorial holds the combometer at 19 until its own later steps; a player who
    // skips it gets the combometer back whole.
    owner->setComboFrozen(false);
    owner->setComboLimit(0);
}

// Unlike abort, this leaves dialog, arrows and triggers alone. The tables put closeDialog before
// it, showArrows hides the arrows in the same frame because active is now false, and level 7
// removes its own two arrow triggers afterwards.
void GameTutorial::finish() {
    unlockAll();
    active = false;
    profile().setTutorialRunning(false);
    owner->clearDialogPause();
}

// --- What steps use -------------------------------------------------------------------------

void GameTutorial::addStepTrigger(const char* name, std::int32_t eventType, std::int32_t op,
                                  std::int32_t param, std::int32_t value) {
    owner->addTrigger(name, eventType, op, param, ruvo::Variable(value));
}

// The delay travels in the param slot and the value is 0, so a timer of 1000 ms is added as event
// timer, param 1000, value 0.
void GameTutorial::addTimer(const char* name, std::int32_t ms) {
    owner->addTrigger(name, TRIGGER_EVENT_TIMER, TRIGGER_OP_GREATER_EQUAL, ms,
                      ruvo::Variable(std::int32_t(0)));
}

void GameTutorial::closeDialog() {
    owner->showTutorialDialog(false);
    owner->tutorialHook(0);
}

// --- The money check --------------------------------------------------------------------------

bool GameTutorial::allowsMoneyAction(std::int32_t actionKind, std::int32_t target) {
    // The step numbers are those of the waits in the level tables, one past the set-up that asks
    // for the purchase: in level 1, set-up 10 asks for the animal and step 11 waits for it.
    // Inserting a step in a table means moving the numbers here. On a step listed here the early
    // return also refuses sales and rewards.
    switch (profile().getCurrentLevelIndex()) {
    case 0:
        if (step == 7)
            return actionKind == IGameHandler::ACTION_WATER_PAID;
        if (step == 11)
            return actionKind == IGameHandler::ACTION_ANIMAL_BOUGHT && target == 1;
        break;
    case 1:
        if (step == 3)
            return actionKind == IGameHandler::ACTION_BUILDING_BOUGHT && target == 111;
        break;
    case 2:
        // Level 3 sets no limits here, which also lets through the reward its step 28 pays.
        return true;
    case 3:
        if (step == 5)
            return actionKind == IGameHandler::ACTION_ANIMAL_BOUGHT && target == 4;
        break;
    case 6:
        if (step == 9)
            return actionKind == IGameHandler::ACTION_GOODS_BOUGHT;
        break;
    default:
        break;
    }
    // On the remaining steps money may come in from sales and rewards, but the purchases are
    // refused.
    return actionKind == IGameHandler::ACTION_GOODS_SOLD ||
           actionKind == IGameHandler::ACTION_REWARD;
}

} // namespace grv
