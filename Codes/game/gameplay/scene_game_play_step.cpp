// The farm level's frame step: update (the tutorial's step machine or the game step, then the
// spotlight) and the game step itself: the special products' effects, the storage bonus, the
// action of the current game status, and then the per-frame work (timer event, hammer cursor,
// moles and flying targets, goals, the profile's tick, timed drops, the combometer's decay,
// the stuck player's rescue). Also opening and finishing the level; the restart in place is in
// scene_game_play_restart.cpp.
#include "gameplay/scene_game_play.h"

#include "core/logger.h"
#include "core/timer.h"
#include "core/variable.h"
#include "profile/profile_manager.h"
#include "resource/mo_mesh.h"
#include "sound/sound.h"
#include "sound/sound_manager.h"
#include "ui/board_tables.h"
#include "ui/game_menu.h"
#include "world/building.h"
#include "world/creature.h"
#include "world/item.h"
#include "world/mole.h"
#include "world/shooting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace grv {

namespace {

// Key of the storage bonus factor in globalEvents. While it is absent, applyStorageBonus sets the
// bonus back to 0.
const char* const kStorageBonusEvent = "BONUS_CERBER";

constexpr std::int32_t kProductDrop = 326;
constexpr std::int32_t kProductCombo = 327;
constexpr std::int32_t kProductBoost = 328;
// The game step's own call starts no product's effect.
constexpr std::int32_t kNoProductEffect = 8;
constexpr float kMostBonusStep = 0.05f;
constexpr float kComboStreamRate = 10.0f; // points per second

// Milliseconds added to both medal times before the level's elapsed time is compared with them.
constexpr std::uint32_t kMedalGrace = 1000;
constexpr std::int32_t kMedalGold = 2;
constexpr std::int32_t kMedalSilver = 1;

// Divided by comboShown to give the milliseconds between two drained points.
constexpr double kComboDrainMs = 25000.0;
constexpr float kComboEmpty = 0.9f;
// Kept under INT32_MAX (2147483647), so the cast to int32 in stepGame stays defined.
constexpr float kMostShownCombo = 2.0e9f;

constexpr std::int32_t kRescueMoney = 15;
constexpr std::int32_t kRescueProductsValue = 15;
constexpr std::int32_t kPumpMoney = 2;
constexpr std::int32_t kPumpLevel = 4;
constexpr double kRescueWaterShare = 0.25;

constexpr std::int32_t kCollectionCount = 17;
constexpr std::int32_t kNoMolesOrBearsEffect = 6;
constexpr std::int32_t kLockHitMoles = 11;

constexpr float kBearSpacing = 1.5f;

// Money paid per mole kind. The texts below share the index and must be changed together with it,
// because the player is paid from this table and shown the other.
constexpr std::int32_t kMoleRewards[Mole::kKinds] = {20, 35, 50};
const char* const kMoleRewardTexts[Mole::kKinds] = {"+20", "+35", "+50"};

ruvo::TimerChannel& channel(ruvo::Timer::Channel which) {
    return ruvo::Timer::getInstance().channels[which];
}

std::uint32_t levelClock() {
    return channel(ruvo::Timer::LEVEL_TIME).time;
}

std::uint32_t gameClock() {
    return channel(ruvo::Timer::GAME_TIME).time;
}

ruvo::SoundManager* runningSoundManager() {
    ruvo::SoundManager* manager = ruvo::DeviceManager::getInstance().getSoundManager();
    return manager && manager->isInitialized() ? manager : nullptr;
}

// The statuses in which a running tutorial machine steps the game itself.
bool isTutorialMachineStatus(GameStatus status) {
    switch (status) {
    case GAME_STATUS_PLAY:
    case GAME_STATUS_TUTORIAL_DIALOG:
    case GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ:
    case GAME_STATUS_SHOP_STORAGE:
    case GAME_STATUS_SHOP_SELL:
    case GAME_STATUS_SHOP_BUY:
    case GAME_STATUS_SHOP_SELL_CLOSE:
    case GAME_STATUS_SHOP_BUY_CLOSE:
        return true;
    default:
        return false;
    }
}

// The shot event's parameter of a flying target's kind; 0 for a kind that fires none.
std::int32_t targetShotParameter(std::int32_t kind) {
    // Kinds 0 to 7 give 14 to 21, kind 8 gives 13 and kinds 9 to 12 give 22 to 25. The results
    // fill 13 to 25 without overlap, which leaves 0 free to mean no event.
    if (kind >= 0 && kind <= 7)
        return 14 + kind;
    if (kind == 8)
        return 13;
    if (kind >= 9 && kind <= 12)
        return 13 + kind;
    return 0;
}

// The spacing factor of a bear drop by level number.
float bearSpacingFactor(std::int32_t levelNumber) {
    if (levelNumber >= 1 && levelNumber <= 25)
        return 1.0f;
    if (levelNumber >= 26 && levelNumber <= 50)
        return 2.0f;
    if (levelNumber >= 51 && levelNumber <= 70)
        return 3.0f;
    if (levelNumber >= 71 && levelNumber <= 90)
        return 4.0f;
    // Level numbers outside 1 to 90 get no spacing: the reach becomes 0 and the later bears land
    // on the first one's point.
    return 0.0f;
}

bool isOutside(const ruvo::Rect& bounds, const ruvo::Vector3f& p) {
    // A point exactly on an edge counts as inside. Height (z) plays no part.
    return p.x < bounds.left || p.x > bounds.right || p.y < bounds.bottom || p.y > bounds.top;
}

void playLooped(ruvo::SoundBank& bank, const char* name) {
    if (ruvo::Sound* sound = bank.getSound(name))
        sound->playLooped();
}

} // namespace

// --- The frame ------------------------------------------------------------------------------

void SceneGamePlay::update() {
    const GameStatus status = getStatus();
    // In any status the machine does not handle, such as a pause, an active tutorial level falls
    // back to stepGame, so the action of that status still runs.
    if (active && isTutorialLevel(levelIndex)) {
        if (isTutorialMachineStatus(status))
            stepTutorialMachine();
        else
            stepGame();
    } else {
        // Help descriptions wait while a tutorial runs.
        if (!active && (status == GAME_STATUS_PLAY || status == GAME_STATUS_TUTORIAL_DIALOG))
            stepTutorialText();
        stepGame();
    }
    stepSpotlight();
}

void SceneGamePlay::stepGame() {
    // This call only moves running effects on by one frame. A product's effect starts through a
    // separate call with its own kind.
    updateBonusEffects(kNoProductEffect);
    applyStorageBonus();
    // Read before the action, because runStatusAction may change the status and the restart test
    // below needs the one that was acted on.
    const GameStatus status = getStatus();
    runStatusAction(status);
    // The restarted level runs from the next frame on.
    if (status == GAME_STATUS_TO_RESTART || status == GAME_STATUS_RESTART)
        return;

    fire(TRIGGER_EVENT_TIMER, 0, ruvo::Variable(std::int32_t(0)));
    stepBearSpawning();
    // Must come before stepHammer, which reads the flag. A mole counts only while it is the
    // hovered entity, is not removed, has not escaped and still has hits left.
    moleUnderPointer = std::any_of(critters.begin(), critters.end(), [&](const auto& entity) {
        if (entity->getType() != ENTITY_MOLE || entity->getPickId() != hoveredId ||
            entity->isRemoved())
            return false;
        const Mole& mole = static_cast<const Mole&>(*entity);
        return mole.state != MOLE_ESCAPED && mole.hitsLeftOfKind() > 0;
    });
    // The status is read afresh: the action or a timer handler may have left play, and then the
    // hammer cursor must not replace the one they set.
    if (getStatus() == GAME_STATUS_PLAY)
        stepHammer();
    stepCritters();
    stepTimedTargets();
    ProfileManager& profile = ProfileManager::getInstance();
    // The goals may stay met for many frames. finishLevel does nothing outside GAME_STATUS_PLAY,
    // so the repeated calls do not award the level again.
    if (profile.areGoalsMet())
        finishLevel();
    profile.update();
    // While effect 6 is active the drops are not marked as done. A drop whose delay has passed in
    // the meantime would arrive on the first step after the effect ends.
    if (!profile.isCollectionEffectActive(kNoMolesOrBearsEffect))
        stepTimedDrops();
    stepComboDecay();
    updateRescue();
    // One rise far past the full bar stays until the next rise; the whole points shown are
    // held within the int range, beyond which the conversion is undefined.
    const float shown = std::isnan(comboValue)
                            ? 0.0f
                            : std::clamp(std::trunc(comboValue), -kMostShownCombo, kMostShownCombo);
    gameMenu->setCombometerValue(static_cast<std::int32_t>(shown));
}

void SceneGamePlay::applyStorageBonus() {
    ProfileManager& profile = ProfileManager::getInstance();
    const auto found = globalEvents.find(kStorageBonusEvent);
    if (found == globalEvents.end()) {
        profile.setStorageBonus(0);
        return;
    }
    // A factor below 1 settles at room x b / (1 - b); one of 1 or more grows every step, so the
    // room and the bonus together are held within 0 .. INT32_MAX, and the free room with them.
    const double room = profile.getStorageRoom();
    const double factor = found->second;
    // The last bonus feeds the next, so the value climbs over several steps. With room 100 and
    // factor 0.5 it goes 50, 75, 87, 93, 96, 98, 99 and stays there, since trunc(199 x 0.5) is 99.
    double bonus = std::trunc((double(profile.getStorageBonus()) + room) * factor);
    // std::clamp would let a NaN through, and converting it to an integer is undefined.
    if (std::isnan(bonus))
        bonus = 0.0;
    bonus = std::clamp(bonus, -room, double(INT32_MAX) - room);
    profile.setStorageBonus(static_cast<std::int32_t>(bonus));
}

// --- The status actions ---------------------------------------------------------------------

void SceneGamePlay::runStatusAction(GameStatus status) {
    GameMenu& menu = *gameMenu;
    // A status that calls setStatus here passes on after one step. One that does not, such as the
    // pause or an open shop, runs its case again on each step, so its calls must bear repeating.
    switch (status) {
    case GAME_STATUS_TO_OPEN:
        openLevel();
        break;
    case GAME_STATUS_TO_BEGIN:
        // One status is handled per step: TO_BEGIN becomes TO_PLAY now, and PLAY is set on the
        // following step together with the HUD and sound work.
        setStatus(GAME_STATUS_TO_PLAY);
        break;
    case GAME_STATUS_TO_PLAY:
        setStatus(GAME_STATUS_PLAY);
        menu.updateBuyButtons();
        menu.showHud(true);
        menu.showResults(false);
        menu.showGoals(0);
        menu.showShop(0);
        menu.showPause(false);
        if (ruvo::SoundManager* manager = runningSoundManager())
            manager->resumeAll();
        // Undoes lockCameraForPopup for whichever screen led back to play.
        setCameraLocked(false);
        break;
    case GAME_STATUS_TO_FINISH:
        setStatus(GAME_STATUS_RESULTS_SCREEN);
        break;
    case GAME_STATUS_TO_EXIT:
        quitLevel();
        setDefaultCursor();
        sounds.stopAll();
        break;
    case GAME_STATUS_TO_RESTART:
    case GAME_STATUS_RESTART:
        menu.showResults(false);
        restartInPlace();
        break;
    case GAME_STATUS_TO_PAUSE:
        // Clears the count of milk picks, so the level-2 tutorial may select the item again after
        // the pause.
        tutorialShopCounter = 0;
        setStatus(GAME_STATUS_PAUSE);
        break;
    case GAME_STATUS_PAUSE:
        tutorialShopCounter = 0;
        // This case repeats while the pause lasts. The spotParked flag makes the fade-out start
        // once and tells the unpause that there is a spotlight to bring back.
        if (spotState != 0 && !spotParked) {
            // Faded out where it stands; the unpause brings it back.
            spotParked = true;
            hideSpotlight();
        }
        menu.showPause(true);
        setDefaultCursor();
        if (ruvo::SoundManager* manager = runningSoundManager())
            manager->pauseMusic();
        lockCameraForPopup();
        break;
    case GAME_STATUS_UNPAUSE:
        tutorialShopCounter = 0;
        if (spotParked) {
            // Restarted from the stored target, radius and duration, which hideSpotlight must
            // therefore leave intact.
            startSpotlight(spotTarget.x, spotTarget.y, spotRadius, spotDuration);
            spotParked = false;
        }
        popStatus();
        menu.showPause(false);
        // A shop that was open when the pause began is shown again in the same mode.
        if (menu.getShopMode() != 0)
            menu.showShop(menu.getShopMode());
        if (ruvo::SoundManager* manager = runningSoundManager())
            manager->resumeMusic();
        setCameraLocked(false);
        break;
    case GAME_STATUS_OPTIONS:
        menu.showOptions(true);
        setDefaultCursor();
        lockCameraForPopup();
        break;
    case GAME_STATUS_TO_HELP_ANIMALS:
        menu.showHelpAnimals(true);
        setDefaultCursor();
        lockCameraForPopup();
        setStatus(GAME_STATUS_HELP_ANIMALS);
        break;
    case GAME_STATUS_TO_HELP_ACHIEVE:
        menu.showHelpAchieve(true);
        setDefaultCursor();
        lockCameraForPopup();
        setStatus(GAME_STATUS_HELP_ACHIEVE);
        break;
    case GAME_STATUS_HELP:
        menu.showHelp(true);
        setDefaultCursor();
        lockCameraForPopup();
        break;
    case GAME_STATUS_RESULTS_SCREEN:
        // Every step while the results stand; an unchanged profile writes no file.
        menu.showHud(false);
        menu.showResults(true);
        ProfileManager::getInstance().saveProfile();
        break;
    case GAME_STATUS_ACHIEVES_SCREEN:
        // With no achievement awarded there is nothing to show, so the level is left at once.
        if (achievementsAwarded != 0)
            menu.showAchievementsResult();
        else
            quitLevel();
        break;
    case GAME_STATUS_COLLECTIONS_SCREEN_OPEN: {
        const ProfileManager& profile = ProfileManager::getInstance();
        bool complete = false;
        // The search stops at the first complete collection, because one is enough to open the
        // screen. With none complete the level goes straight on to begin.
        for (std::int32_t collection = 1; collection <= kCollectionCount && !complete; ++collection)
            complete = profile.isCollectionComplete(collection);
        if (complete) {
            menu.showCollectionsSlots(true, false);
            setStatus(GAME_STATUS_COLLECTIONS_SCREEN);
        } else {
            setStatus(GAME_STATUS_TO_BEGIN);
        }
        break;
    }
    case GAME_STATUS_COLLECTIONS_SCREEN:
        menu.updateCollectionsScreen();
        break;
    case GAME_STATUS_COLLECTIONS_SCREEN_APPLY:
        // The effects are applied before the status moves on, so they are in force when play
        // begins.
        applyCollectionEffects();
        setStatus(GAME_STATUS_TO_BEGIN);
        break;
    case GAME_STATUS_GOALS_SCREEN:
        menu.showHud(false);
        // Mode 1 is the goals screen before play and mode 2 the one reached through the continue
        // status. TO_PLAY closes either with mode 0.
        menu.showGoals(1);
        break;
    case GAME_STATUS_GOALS_SCREEN_CONTINUE:
        menu.showHud(false);
        menu.showGoals(2);
        break;
    case GAME_STATUS_SHOP_STORAGE:
        menu.showHud(false);
        menu.showShop(3);
        break;
    case GAME_STATUS_SHOP_SELL:
        // The level-2 tutorial picks the milk in the sell shop for the player.
        if (active && levelIndex == 1 && step >= 20 && step <= 25 && tutorialShopCounter < 5) {
            // Repeated for at most five steps, after which the selection is left to the player.
            // The counter goes back to 0 when the game is paused or unpaused.
            selectShopItem(302);
            ++tutorialShopCounter;
        }
        menu.showHud(false);
        menu.showShop(1);
        break;
    case GAME_STATUS_SHOP_BUY:
        menu.showHud(false);
        menu.showShop(2);
        break;
    case GAME_STATUS_SHOP_SELL_CLOSE:
        // Transport events of the sell shop: 2 when it closes, then 4 if a deal was made. The buy
        // shop uses 3 and 5 in the same way.
        closeShop(2, 4);
        break;
    case GAME_STATUS_SHOP_BUY_CLOSE:
        closeShop(3, 5);
        break;
    case GAME_STATUS_CONFIRM_GOALS_EXIT:
        menu.showGoalsExitConfirmation(true);
        break;
    case GAME_STATUS_CONFIRM_EXIT:
        menu.showExitConfirmation(true);
        break;
    case GAME_STATUS_CONFIRM_RESTART:
        menu.showRestartConfirmation(true);
        break;
    case GAME_STATUS_CONFIRM_TUTORIAL_RESTART:
        menu.showTutorialRestartConfirmation(true);
        break;
    case GAME_STATUS_TUTORIAL_DIALOG:
    case GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ:
        setDefaultCursor();
        break;
    default:
        // 7, 15, 16, 23, 30, 32 and 37: the front end or the input act on them.
        break;
    }
}

void SceneGamePlay::closeShop(std::int32_t closed, std::int32_t dealt) {
    // The closing event fires while the shop status still stands, the deal event only after the
    // switch to TO_PLAY. A handler that reads the status sees that difference.
    fire(TRIGGER_EVENT_TRANSPORT, closed, ruvo::Variable(std::int32_t(0)));
    setStatus(GAME_STATUS_TO_PLAY);
    if (dealDone) {
        fire(TRIGGER_EVENT_TRANSPORT, dealt, ruvo::Variable(std::int32_t(0)));
        // Cleared so that the next shop closed without a deal does not report this one again.
        dealDone = false;
    }
}

void SceneGamePlay::lockCameraForPopup() {
    cameraLocked = true;
    cameraLockState = 1;
}

void SceneGamePlay::setDefaultCursor() {
    // A level that found no cursor at load leaves the device's as it is.
    if (defaultCursor)
        ruvo::DeviceManager::getInstance().setCursor(defaultCursor);
}

// --- Opening and finishing ------------------------------------------------------------------

void SceneGamePlay::openLevel() {
    ruvo::SoundManager* manager = runningSoundManager();
    ruvo::Sound* trees = sounds.getSound("trees");
    // "trees" stands for the whole ambience. If it is already playing, nothing is stopped or
    // restarted; if the bank has no such sound, the others are still started.
    if (manager && !(trees && trees->isPlaying())) {
        manager->stopAll();
        playLooped(sounds, "trees");
        playLooped(sounds, "water");
        if (ruvo::Sound* vaneSound = sounds.getSound("vane")) {
            vaneSound->setVolume(0.1f);
            vaneSound->playLooped();
        }
        if (ruvo::Sound* theme = sounds.getSound("theme1")) {
            theme->playLooped();
            theme->setVolume(0.6f);
        }
    }
    setStatus(GAME_STATUS_GOALS_SCREEN);
    // The delays of the timed drops count from this moment, when the goals screen comes up, and
    // not from the first frame of play.
    dropClockStart = levelClock();
}

void SceneGamePlay::finishLevel() {
    // Keeps the medal, the profile record and the level events to one per finish, since stepGame
    // calls this on each frame with the goals met.
    if (getStatus() != GAME_STATUS_PLAY)
        return;
    setStatus(GAME_STATUS_TO_FINISH);
    // The stream of a combo product would go on paying under the results.
    comboStream = false;
    // Unsigned subtraction gives the right length even if the clock wraps between the two
    // readings.
    const std::uint32_t elapsed = levelClock() - levelStartTime;
    // In 64 bits: a script's medal time near the top of the range must not wrap past the grace.
    std::int32_t medal = 0;
    // The grace is inclusive: with a goldTime of 60000, a finish at 61000 ms still earns gold and
    // 61001 falls to the silver test. Past both limits the medal stays 0.
    if (std::uint64_t(elapsed) <= std::uint64_t(goldTime) + kMedalGrace)
        medal = kMedalGold;
    else if (std::uint64_t(elapsed) <= std::uint64_t(silverTime) + kMedalGrace)
        medal = kMedalSilver;
    // Recorded before the events below, so their handlers find the result already in the profile.
    ProfileManager::getInstance().onLevelCompleted(static_cast<std::int32_t>(elapsed), medal);
    levelFinished = true;
    setDefaultCursor();
    // The event carries the level number counted from 1, while levelIndex counts from 0.
    fire(TRIGGER_EVENT_LEVEL, 2, ruvo::Variable(std::int32_t(levelIndex + 1)));
    fire(TRIGGER_EVENT_LEVEL_RESULT, 0, ruvo::Variable(std::int32_t(0)));
}

// --- Moles and flying targets ---------------------------------------------------------------

void SceneGamePlay::stepHammer() {
    const std::uint32_t held = gameClock() - hammerStamp;
    // 0 is the default cursor, 1 the raised hammer over a mole, 2 the strike and 3 the lift after
    // it. Leaving the mole returns any of them to 0 at once; otherwise 2 goes to 3 and 3 to 1,
    // each after kHammerStrikeMs.
    switch (hammerState) {
    case 0:
        if (moleUnderPointer)
            setHammerCursor(1);
        break;
    case 1:
        if (!moleUnderPointer)
            setHammerCursor(0);
        break;
    case 2:
    case 3:
        // A strike shows for 100 ms, then the hammer is lifted for 100 ms more.
        if (!moleUnderPointer)
            setHammerCursor(0);
        else if (held >= kHammerStrikeMs)
            setHammerCursor(hammerState == 2 ? 3 : 1);
        break;
    default:
        break;
    }
}

void SceneGamePlay::setHammerCursor(std::int32_t state) {
    // Setting the same state again must not renew hammerStamp, or a strike would never reach its
    // end.
    if (state == hammerState)
        return;
    hammerState = state;
    hammerStamp = gameClock();
    if (state == 0) {
        setDefaultCursor();
        return;
    }
    // With hitting moles locked, the state and its stamp still advance and only the hammer picture
    // is withheld. The return to the default cursor above is not subject to the lock.
    if (!isActionAllowed(kLockHitMoles))
        return;
    ruvo::DeviceManager::getInstance().setCursor(state == 2 ? hammerCursor2 : hammerCursor1);
}

void SceneGamePlay::stepCritters() {
    // Frozen statuses stop the logic of living critters only. Those already marked as removed are
    // still paid out and erased.
    const bool frozen = isWorldFrozenStatus();
    for (auto at = critters.begin(); at != critters.end();) {
        Entity& entity = **at;
        if (!entity.isRemoved()) {
            if (!frozen)
                entity.updateLogic();
            ++at;
            continue;
        }
        if (entity.getType() == ENTITY_MOLE) {
            Mole& mole = static_cast<Mole&>(entity);
            // A removed mole was either beaten, which pays and fires event 2, or got away, which
            // takes its product and fires event 3.
            if (mole.state == MOLE_BEATEN) {
                mole.grabItem(nullptr);
                // Guards both reward tables against an index out of range. Such a mole pays
                // nothing but still reports event 2.
                if (mole.kind >= 0 && mole.kind < Mole::kKinds) {
                    const std::size_t kind = std::size_t(mole.kind);
                    ProfileManager::getInstance().addMoney(kMoleRewards[kind],
                                                           IGameHandler::ACTION_REWARD, 0);
                    gameMenu->flyMessage(mole.getPosition(), kMoleRewardTexts[kind]);
                }
                fire(TRIGGER_EVENT_MOLE, 2, ruvo::Variable(std::int32_t(0)));
            } else {
                // Carried off: the product goes quietly from where it lies.
                if (Item* product = mole.product) {
                    product->consume(ITEM_REMOVAL_MOLE, false);
                    product->setQuiet();
                    // Pointing the target at its own position keeps the product from travelling
                    // anywhere while it disappears.
                    product->target = product->getPosition();
                }
                fire(TRIGGER_EVENT_MOLE, 3, ruvo::Variable(std::int32_t(0)));
            }
        } else if (entity.getType() == ENTITY_SHOOTING) {
            const std::int32_t parameter =
                targetShotParameter(static_cast<const Shooting&>(entity).kind);
            if (parameter != 0)
                fire(TRIGGER_EVENT_TARGET_SHOT, parameter, ruvo::Variable(std::int32_t(0)));
        }
        // The reference taken above refers to this element, so everything that needs the mole or
        // target has to happen before the erase. The returned iterator already stands on the next
        // critter.
        at = critters.erase(at);
        // Sent for each critter removed, flying targets included, after it has left the list.
        fire(TRIGGER_EVENT_MOLE, 0, ruvo::Variable(static_cast<std::uint32_t>(molesSpawned)));
    }
}

// --- Timed drops ----------------------------------------------------------------------------

void SceneGamePlay::addTimedDrop(std::int32_t delay, std::int32_t kind, std::int32_t count) {
    if (count < 0) {
        // Read as unsigned, -1 would be four billion animals in one frame.
        ruvo::Logger::getInstance().warning(
            "SceneGamePlay::addTimedDrop() A drop of %d creatures of kind %d is taken as none\n",
            count, kind);
        count = 0;
    }
    timedDrops.push_back(TimedDrop{static_cast<std::uint32_t>(delay), kind,
                                   static_cast<std::uint32_t>(count), false});
    // Made and deleted at once: the kind's assets are in the caches before the drop comes.
    Creature preload(kind);
}

void SceneGamePlay::stepTimedDrops() {
    // Milliseconds of level time since openLevel, the same scale as the delays given to
    // addTimedDrop.
    const std::uint32_t since = levelClock() - dropClockStart;
    // By index: a creature's arrival fires events whose handlers may add drops.
    for (std::size_t i = 0; i < timedDrops.size(); ++i) {
        // A copy, because a handler that adds a drop may move the container's elements and leave a
        // reference dangling. The done flag is written back by index for the same reason.
        const TimedDrop drop = timedDrops[i];
        if (drop.done || since < drop.delay)
            continue;
        // With bears disabled a due bear drop is skipped but still marked as done, so enabling
        // them later does not bring it back.
        if (drop.kind != CREATURE_BEAR || bearsEnabled)
            dropCreatures(drop);
        timedDrops[i].done = true;
    }
}

void SceneGamePlay::dropCreatures(const TimedDrop& drop) {
    const std::int32_t levelNumber = levelIndex + 1;
    ruvo::Vector3f first;
    for (std::uint32_t i = 0; i < drop.count; ++i) {
        Creature& added = addCreature(std::make_unique<Creature>(drop.kind));
        // Other animals stay where addCreature put them. Only bears are arranged as a group.
        if (drop.kind != CREATURE_BEAR)
            continue;
        const ruvo::Vector3f placed = added.getPosition();
        // The first bear keeps its place and becomes the point around which the others are laid
        // out.
        if (i == 0) {
            first = placed;
            continue;
        }
        // Without a model the extent is 0, and the bear lands on the first one's spot.
        const float extent = added.model ? added.model->getMaxSizeXY() : 0.0f;
        ruvo::Vector3f beside =
            besideFirstBear(first, static_cast<std::int32_t>(i),
                            static_cast<std::int32_t>(drop.count), extent, levelNumber);
        // A bear near the edge could be laid out beyond the field, so it goes to a random point
        // inside instead and leaves the group.
        if (isOutside(getFieldBounds(), beside))
            beside = getRandomFieldPoint();
        added.setPosition(beside.x, beside.y, placed.z);
    }
}

ruvo::Vector3f SceneGamePlay::besideFirstBear(const ruvo::Vector3f& first, std::int32_t i,
                                              std::int32_t count, float extent,
                                              std::int32_t levelNumber) {
    // The direction from the first bear to the origin is turned by i x pi / (count + 2) and
    // followed for the reach. With the first bear at (10, 0), count 4, i 3, extent 2 and level 30,
    // the angle is 90 degrees and the reach 1.5 x 2 x 2 = 6, which gives (10, -6).
    const float length = std::hypot(first.x, first.y);
    if (length == 0.0f)
        return first; // at the origin there is no direction towards it
    const float dx = -first.x / length;
    const float dy = -first.y / length;
    // As i stays below count, the angle stays below pi, so the bears fan out on one side and no
    // two share a direction.
    const float angle = float(i) * std::numbers::pi_v<float> / float(count + 2);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float reach = kBearSpacing * extent * bearSpacingFactor(levelNumber);
    return {first.x + (dx * c - dy * s) * reach, first.y + (dx * s + dy * c) * reach, first.z};
}

// --- The special products -------------------------------------------------------------------

void SceneGamePlay::updateBonusEffects(std::int32_t kind) {
    const float dt = std::clamp(::getFrameSeconds(), 0.0f, kMostBonusStep);
    if (kind == kProductDrop) {
        // Only a request: the drop itself is handled at the end of this same call.
        dropRequest = true;
    } else if (kind == kProductCombo) {
        comboStream = true;
        // A reward flag left from earlier would otherwise end the new stream a few lines below,
        // before it paid anything.
        comboRewardFlag = false;
    } else if (kind == kProductBoost) {
        // Set, not added: a second boost during the first starts the full time again and does not
        // extend it.
        boostTime = kBoostSeconds;
    }
    // The stream ends at the next reward it pays.
    if (comboRewardFlag) {
        comboStream = false;
        comboRewardFlag = false;
    }
    // The points follow frame time: a frame of 0.02 s adds 0.2 points, about 10 per second in all.
    if (comboStream)
        addComboPoints(dt * kComboStreamRate);
    // A negative time marks a boost that has just run out. With 0.01 s left and a frame of 0.02 s,
    // this step still speeds the buildings up and leaves -0.01; the next step slows them down and
    // sets 0.
    if (boostTime > 0.0f) {
        boostTime -= dt;
        for (const std::unique_ptr<Building>& building : buildings)
            building->speedUp();
    } else if (boostTime < 0.0f) {
        boostTime = 0.0f;
        for (const std::unique_ptr<Building>& building : buildings)
            building->slowDown();
    }
    if (dropRequest) {
        dropRequest = false;
        for (const std::unique_ptr<Creature>& creature : creatures) {
            // Only these four kinds react. Bears and any other creatures on the field are passed
            // over.
            const std::int32_t k = creature->kind;
            if (k != CREATURE_CHICKEN && k != CREATURE_COW && k != CREATURE_PIG &&
                k != CREATURE_SHEEP)
                continue;
            creature->playAnimationOnce("drop");
            // Both actions play the same animation; the separate value keeps the fact that the
            // animal was asleep.
            creature->action = creature->sleeping ? CREATURE_DROP_SLEEP : CREATURE_DROP;
        }
    }
}

// --- The combometer and the rescue ----------------------------------------------------------

void SceneGamePlay::stepComboDecay() {
    if (comboValue <= 0.0f || comboDecayHold)
        return;
    // The higher the last rise took it, the faster it drains.
    const double interval =
        comboShown > 0.0f ? std::trunc(kComboDrainMs / double(comboShown)) : 0.0;
    const double now = gameClock();
    // At comboShown 10 a point goes every 2500 ms, at 30 every 833 ms. With comboShown at 0 the
    // interval is 0 and a point goes on each step.
    if (now - double(comboTime) >= interval) {
        comboValue -= 1.0f;
        comboTime = static_cast<float>(now);
    }
    // Less than 0.9 counts as empty. From 1.5 one drain leaves 0.5, which clears the rise and its
    // reward; the zero interval then takes the remainder on the next step.
    if (comboValue < kComboEmpty) {
        comboShown = 0.0f;
        comboReward = 0.0f;
    }
}

void SceneGamePlay::updateRescue() {
    ProfileManager& profile = ProfileManager::getInstance();
    const std::uint32_t now = levelClock();
    // The rescue comes kRescueDelayMs after the player was found stuck. Being stuck is not tested
    // again at that point; only the current well level and money decide what is given.
    if (rescueArmed && now - rescueStamp >= kRescueDelayMs) {
        const std::int32_t well = profile.getWellLevel();
        if (well == kPumpLevel) {
            const std::int32_t money = profile.getMoney();
            // Money is topped up to 2, not added on top: a player with 1 gets 1, and one with 2 or
            // more gets nothing.
            if (money < kPumpMoney)
                profile.addMoney(kPumpMoney - money, IGameHandler::ACTION_REWARD, 0);
        } else {
            const std::int32_t capacity = boardUpgradeLevel(100 + well);
            const auto water = static_cast<std::int32_t>(std::trunc(kRescueWaterShare * capacity));
            // A quarter of the well's capacity, rounded down but never under 1: 10 gives 2, while
            // 3 would give 0 and is raised to 1.
            profile.setItemCountPaid(ProfileManager::kWaterUid, std::max(1, water));
        }
        // Disarmed before the test below, which this same call goes on to make with the new money
        // and water.
        rescueArmed = false;
    }
    if (rescueArmed)
        return;
    // Stuck: no money to plant, nothing planted, no water and nothing the car could sell.
    if (profile.getMoney() < kRescueMoney && grassCount == 0 &&
        profile.getItemCount(ProfileManager::kWaterUid) == 0 &&
        (profile.getTransportLevel(ProfileManager::kCar) == 0 ||
         profile.getProductsValue() < kRescueProductsValue)) {
        // The stamp is set only on arming. The early return above keeps later frames from pushing
        // the rescue back.
        rescueArmed = true;
        rescueStamp = now;
    }
}

// --- The tutorial ---------------------------------------------------------------------------

void SceneGamePlay::stepTutorialMachine() {
    // Indices count from 0, so case 6 is level 7. An index without a machine still steps the game,
    // or the level would stand still.
    switch (levelIndex) {
    case 0:
        stepLevel1();
        break;
    case 1:
        stepLevel2();
        break;
    case 2:
        stepLevel3();
        break;
    case 3:
        stepLevel4();
        break;
    case 6:
        stepLevel7();
        break;
    default:
        stepGame();
        break;
    }
}

void SceneGamePlay::stepTutorialText() {
    showDescriptions();
}

} // namespace grv
