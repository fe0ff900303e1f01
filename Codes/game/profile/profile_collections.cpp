// What the player builds up across levels: level results and the collection drops, collections
// and their effects, the hint and map marks, the unlock flags, and the start of a new game.
#include "core/logger.h"
#include "core/random.h"
#include "gameplay/game_handler.h"
#include "profile/profile_manager.h"

namespace grv {

namespace {

// Keeps the progress a player carries from level to level in fixed arrays of the profile manager.
// Completing a level updates its record, raises unlock flags and may drop collection items; those
// items pay for effects, which move from chosen to active when applied. The accessors test their
// index before touching an array, so a bad number reads as zero or false, or changes nothing.
// Items and collections count from 1, while effect slots, achievements, hints and flags count from
// 0.
constexpr std::int32_t kCollections = 17;
constexpr std::int32_t kItemsPerCollection = 5;
// The effect used up when a building is bought.
constexpr std::int32_t kBuildingEffect = 11;

bool isItem(std::int32_t item) {
    return item >= 1 && item <= ProfileManager::kCollectionItemCount;
}

bool isCollection(std::int32_t collection) {
    return collection >= 1 && collection <= kCollections;
}

// Collection c holds items 5c - 4 to 5c.
std::int32_t firstItemOf(std::int32_t collection) {
    // Collection 3 starts at 5 x 3 - 4 = 11 and so holds items 11 to 15.
    return kItemsPerCollection * collection - (kItemsPerCollection - 1);
}

bool isAchievementIndex(std::int32_t n) {
    return n >= 0 && n < ProfileManager::kAchievementCount;
}

bool isEffectSlot(std::int32_t slot) {
    return slot >= 0 && slot < ProfileManager::kEffectSlots;
}

// The items a medal may drop, by level number: the first range when the draw was above 5,
// the second otherwise.
struct DropRange {
    // Inclusive; a row starts just after the lastLevel of the row before it.
    std::int32_t lastLevel;
    std::int32_t highFirst, highLast;
    std::int32_t lowFirst, lowLast;
};

// Rows must stay in ascending order of lastLevel, because dropRange takes the first that fits.
// Each range is the five items of one collection: 71 to 75 is collection 15. Where both ranges are
// equal, as in the second row, the draw makes no difference.
constexpr DropRange kDrops[] = {
    {7, 1, 5, 71, 75},    {12, 31, 35, 31, 35}, {19, 41, 45, 46, 50},
    {20, 26, 30, 66, 70}, {35, 6, 10, 36, 40},  {50, 51, 55, 61, 65},
    {65, 11, 15, 56, 60}, {80, 21, 25, 81, 85}, {90, 16, 20, 76, 80},
};

// Level 13 passes the rows ending at 7 and 12 and gets the one ending at 19. Levels below 1 or
// above 90 have no row, and so no drops.
const DropRange* dropRange(std::int32_t levelNumber) {
    if (levelNumber < 1)
        return nullptr;
    for (const DropRange& range : kDrops)
        if (levelNumber <= range.lastLevel)
            return &range;
    return nullptr;
}

} // namespace

std::int32_t ProfileManager::getCollectionItemCount(std::int32_t item) const {
    return isItem(item) ? collectionItems[item] : 0;
}

void ProfileManager::decrementCollectionItem(std::int32_t item) {
    if (isItem(item) && collectionItems[item] > 0)
        --collectionItems[item];
}

// The count stops at 255 rather than going past it.
void ProfileManager::incrementCollectionItem(std::int32_t item) {
    if (isItem(item) && collectionItems[item] < 255)
        ++collectionItems[item];
}

// One of each of the five items is enough; extra copies of one do not make up for a missing other.
bool ProfileManager::isCollectionComplete(std::int32_t collection) const {
    if (!isCollection(collection))
        return false;
    const std::int32_t first = firstItemOf(collection);
    for (std::int32_t item = first; item < first + kItemsPerCollection; ++item)
        if (collectionItems[item] < 1)
            return false;
    return true;
}

// Only the slot is checked. An effect number that names no collection is stored as given and
// passed over when applyCollectionEffects takes payment.
void ProfileManager::setChosenEffect(std::int32_t slot, std::int32_t effect) {
    if (isEffectSlot(slot))
        chosenEffects[slot] = effect;
}

void ProfileManager::clearChosenEffect(std::int32_t slot) {
    setChosenEffect(slot, 0);
}

std::int32_t ProfileManager::getChosenEffect(std::int32_t slot) const {
    return isEffectSlot(slot) ? chosenEffects[slot] : 0;
}

std::int32_t ProfileManager::getActiveEffect(std::int32_t slot) const {
    return isEffectSlot(slot) ? activeEffects[slot] : 0;
}

// Replaces the active effects with the chosen ones and empties the choice, so a second call
// without a new choice leaves none active. Each active effect then costs one of each item in its
// collection; the same effect in two slots is paid for twice. Completeness is not tested here, and
// an item at zero stays there.
void ProfileManager::applyCollectionEffects() {
    for (std::int32_t slot = 0; slot < kEffectSlots; ++slot) {
        activeEffects[slot] = chosenEffects[slot];
        chosenEffects[slot] = 0;
    }
    for (std::int32_t effect : activeEffects) {
        if (!isCollection(effect))
            continue; // empty, or a damaged file's number
        const std::int32_t first = firstItemOf(effect);
        for (std::int32_t item = first; item < first + kItemsPerCollection; ++item)
            decrementCollectionItem(item);
    }
}

void ProfileManager::consumeCollectionEffect() {
    for (std::int32_t& effect : activeEffects) {
        if (effect == kBuildingEffect) {
            effect = 0;
            // Only the first matching slot is used up; a second one with the same effect remains
            // for another purchase.
            return;
        }
    }
}

void ProfileManager::onLevelCompleted(std::int32_t time, std::int32_t medal) {
    lastMedal = medal;
    LevelRecord* record = getCurrentLevel();
    if (!record) {
        ruvo::Logger::getInstance().warning(
            "ProfileManager::onLevelCompleted() No current level; only the medal is kept\n");
        return;
    }
    // Widened to 64 bits first, so adding one cannot overflow before saturate receives the value.
    record->playCount = saturate(std::int64_t(record->playCount) + 1);
    record->flags |= LevelRecord::FLAG_DONE;
    // A medal is recorded only together with a new best time.
    if (record->bestTime == 0 || record->bestTime > time) {
        // A best time of 0 stands for none yet. With a best of 100, finishing in 120 with gold
        // leaves the record's medal as it was, while finishing in 90 records it.
        record->bestTime = time;
        // Once gold is held, a later silver adds nothing; a silver flag already set stays when
        // gold is added.
        if (!(record->flags & LevelRecord::FLAG_GOLD)) {
            if (medal == 2)
                record->flags |= LevelRecord::FLAG_GOLD;
            else if (medal == 1)
                record->flags |= LevelRecord::FLAG_SILVER;
        }
    }
    // The flag numbers do not follow the thresholds: lid 7 sets flag 1, 12 sets 3, 20 sets 0 and
    // 50 sets 2. Higher lids set the lower ones too.
    const std::int32_t lid = record->lid;
    if (lid >= 12)
        unlockFlags[3] = 1;
    if (lid >= 7)
        unlockFlags[1] = 1;
    if (lid >= 20)
        unlockFlags[0] = 1;
    if (lid >= 50)
        unlockFlags[2] = 1;

    // Collection items drop once a level of lid 7 or more was completed.
    const DropRange* range = dropRange(currentLevel + 1);
    // The flag was updated just above, so the level that first sets it can already drop items.
    // Replays drop too, since no new best time is asked for here.
    if (unlockFlags[1] && range) {
        const std::int32_t draws = medal == 2 ? 2 : medal == 1 ? 1 : 0;
        for (std::int32_t draw = 0; draw < draws; ++draw) {
            const bool high = randomInt(1, 10) > 5;
            const std::int32_t item = high ? randomInt(range->highFirst, range->highLast)
                                           : randomInt(range->lowFirst, range->lowLast);
            incrementCollectionItem(item);
            // Told after the count was raised, and also when the count was already at its limit.
            if (listener)
                listener->onLevelResult(item);
        }
    }
    // Comes last so that the record, flags and items of this level are already in place.
    unlockByRequirements();
}

// With hints off, every number counts as done, even one out of range.
bool ProfileManager::isHelpNotificationDone(std::int32_t n) const {
    return hintsOff || (n >= 0 && n < kHelpCount && helpShown[n] != 0);
}

void ProfileManager::markHelpShown(std::int32_t n) {
    if (n >= 0 && n < kHelpCount)
        helpShown[n] = 1;
}

void ProfileManager::clearHelpShown(std::int32_t n) {
    if (n >= 0 && n < kHelpCount)
        helpShown[n] = 0;
}

// The count of marked map hints restarts only when the setting really changes; setting the same
// value again keeps it.
void ProfileManager::setTutorialOff(bool value) {
    if (value != tutorialOff)
        mapHintCount = 0;
    tutorialOff = value;
}

void ProfileManager::markMapHint(std::int32_t n) {
    if (n < 0 || n >= kMapHintCount)
        return;
    mapHints[n] = 1;
    // Calls are counted, not distinct hints: the second valid call turns the tutorial off and
    // restarts the count, while the marks themselves stay.
    if (++mapHintCount >= 2) {
        mapHintCount = 0;
        tutorialOff = true;
    }
}

std::int32_t ProfileManager::getMapHint(std::int32_t n) const {
    return n >= 0 && n < kMapHintCount ? mapHints[n] : 0;
}

std::int32_t ProfileManager::getUnlockFlag(std::int32_t i) const {
    return i >= 0 && i < kUnlockFlagCount ? unlockFlags[i] : 0;
}

void ProfileManager::setUnlockFlag(std::int32_t i, bool value) {
    if (i >= 0 && i < kUnlockFlagCount)
        unlockFlags[std::size_t(i)] = value ? 1 : 0;
}

void ProfileManager::awardAchievement(std::int32_t n) {
    if (!isAchievementIndex(n) || achievements[n])
        return;
    // The listener is called before the flag is set, so isAchievementEarned still answers false
    // inside the callback.
    if (listener)
        listener->onAchievementEarned(n);
    achievements[n] = 1;
}

bool ProfileManager::isAchievementEarned(std::int32_t n) const {
    return isAchievementIndex(n) && achievements[n] != 0;
}

// Clears the collections, effects, achievements, hints, flags and statistics on top of what
// resetProgress does. The hintsOff and tutorialOff settings are not among the fields cleared in
// this body.
void ProfileManager::resetGameProgress() {
    resetProgress();
    collectionItems.fill(0);
    activeEffects.fill(0);
    chosenEffects.fill(0);
    achievements.fill(0);
    helpShown.fill(0);
    mapHints.fill(0);
    mapHintCount = 0;
    unlockFlags.fill(0);
    statistics.fill(0);
}

} // namespace grv
