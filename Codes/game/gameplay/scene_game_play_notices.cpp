// The level's notices, made as the HUD's notifications: no money, the empty well, the full
// storage, missing ingredients and an earned achievement. A notice whose bubble is still
// queued is never made twice: its time starts again instead.
#include "gameplay/scene_game_play.h"

#include "core/string_utils.h"
#include "core/timer.h"
#include "gui/container.h"
#include "gui/window.h"
#include "profile/profile_manager.h"
#include "ui/game_menu.h"
#include "ui/key_tables.h"
#include "ui/notifications.h"
#include "world/building.h"

namespace grv {

namespace {

// The same name serves the search in prolongQueued and the queueing below it, so both must use one
// constant: if they differed, the search would miss the queued bubble and a second one would be
// made.
constexpr const char* kNoMoney = "notify_no_money";
constexpr const char* kNoMoneyArrow = "notify_no_money_arrow";
constexpr const char* kWellEmpty = "notify_well_empty";
constexpr const char* kWellEmptyArrow = "notify_well_empty_arrow";
constexpr const char* kStorageFull = "notify_storage_full";
constexpr const char* kStorageFullArrow = "notify_storage_full_arrow";
constexpr std::int32_t kMoneyIcon = 400;
// Kinds are multiples of five here, as findBuildingOfKind needs, and they also start the icon
// numbers: the well's notice shows 100 plus the well level, the storage's 105 plus the storage
// level.
constexpr std::int32_t kWellKind = 100;
constexpr std::int32_t kStorageKind = 105;

// The queued bubble of that name has its time started again; false when none is queued.
bool prolongQueued(UINotifications& notices, const std::string& name) {
    NotifyControl* shown = notices.findQueued(name);
    if (shown)
        shown->prolong();
    return shown != nullptr;
}

} // namespace

// Strips the part of the uid below the next multiple of five and compares what remains: uid 103
// gives 103 - 3 = 100, the well, and 107 gives 105, the storage. The first match in the list wins,
// and null comes back when the field has none, which the notices pass on to the arrow as it is.
Building* SceneGamePlay::findBuildingOfKind(std::int32_t kind) const {
    for (const std::unique_ptr<Building>& building : buildings)
        if (building->uid - building->uid % 5 == kind)
            return building.get();
    return nullptr;
}

// The sound for missing money is played here and not in showNoMoney, so a direct call to that
// method is silent. showWellEmpty plays its own sound, the full storage has none, and an unknown
// kind does nothing.
void SceneGamePlay::showNotice(std::int32_t kind) {
    switch (kind) {
    case NOTICE_NO_MONEY:
        playLevelSound("sfx_nothing");
        showNoMoney();
        return;
    case NOTICE_WELL_EMPTY:
        showWellEmpty();
        return;
    case NOTICE_STORAGE_FULL:
        showStorageFull();
        return;
    default:
        return;
    }
}

void SceneGamePlay::showNoMoney() {
    if (!gameMenu || prolongQueued(*gameMenu, kNoMoney))
        return;
    ruvo::GUI::Window* hud = gameMenu->windowOf(NOTIFY_WINDOW_HUD);
    // Without a HUD window the coin stays null; the arrow and the text are still asked for.
    ruvo::GUI::Control* coin = hud ? hud->GetContainer()->FindChild("coin") : nullptr;
    NotifyControl* arrow =
        gameMenu->arrowOnWindow(NOTIFY_WINDOW_HUD, kNoMoneyArrow, nullptr, coin, SCREEN_SIDE_RIGHT);
    gameMenu->queueTextHint(kNoMoney, u"$money_low_popup", kMoneyIcon, arrow);
}

// The sound comes before the checks, so it is heard on each call, even when no bubble follows.
void SceneGamePlay::showWellEmpty() {
    playLevelSound("sfx_nothing");
    // The water display still running down tells the player enough.
    if (waterDisplayDiffers())
        return;
    const std::uint32_t now = ruvo::Timer::getInstance().channels[ruvo::Timer::LEVEL_TIME].time;
    // The flag lets the first notice through whatever the clock reads. The times are unsigned, so
    // if the level clock reads less than the last notice's time, the difference wraps to a large
    // number instead of turning negative.
    if (wellNoticeShown && now - lastWellNoticeTime < kWellNoticeGapMs)
        return;
    // Noted before the queue is looked at, so prolonging a bubble starts the gap anew just as
    // making one does.
    wellNoticeShown = true;
    lastWellNoticeTime = now;
    if (!gameMenu || prolongQueued(*gameMenu, kWellEmpty))
        return;
    NotifyControl* arrow =
        gameMenu->arrowAtEntity(kWellEmptyArrow, nullptr, findBuildingOfKind(kWellKind),
                                ANCHOR_ABOVE, kArrowHintWidth, kArrowHintHeight, 0);
    // The icon follows the upgrade: a well of level 2 gives 100 + 2 = 102.
    gameMenu->queueTextHint(kWellEmpty, u"$empty_well_popup",
                            kWellKind + ProfileManager::getInstance().getWellLevel(), arrow);
}

void SceneGamePlay::showStorageFull() {
    if (!gameMenu || prolongQueued(*gameMenu, kStorageFull))
        return;
    NotifyControl* arrow =
        gameMenu->arrowAtEntity(kStorageFullArrow, nullptr, findBuildingOfKind(kStorageKind),
                                ANCHOR_ABOVE, kArrowHintWidth, kArrowHintHeight, 0);
    gameMenu->queueTextHint(kStorageFull, u"$warehouse_full",
                            kStorageKind + ProfileManager::getInstance().getStorageLevel(), arrow);
}

void SceneGamePlay::showMissingInputNotice(Building& building, std::int32_t first,
                                           std::int32_t second) {
    if (!gameMenu)
        return;
    // The uid is part of the name, so buildings with different uids can have their notices queued
    // side by side, while a repeated one for uid 112 finds "notify_no_ingradient_112" and prolongs
    // it. The arrow takes the same name with "_arrow" added.
    const std::string name = ruvo::strprintf("notify_no_ingradient_%d", building.uid);
    if (prolongQueued(*gameMenu, name))
        return;
    const ruvo::Vector3f at = building.getPosition();
    NotifyControl* arrow =
        gameMenu->arrowInWorld(at.x, at.y, at.z, first, second, (name + "_arrow").c_str());
    gameMenu->queueIngredientsHint(name, first, second, arrow);
}

void SceneGamePlay::showAchievementNotice(std::int32_t index) {
    if (!gameMenu)
        return;
    const std::string name = ruvo::strprintf("notify_achieve_%d", index);
    // Unlike the other notices, one already queued is left as it is, with no call to prolong it.
    if (gameMenu->containsQueued(name))
        return;
    gameMenu->queueIconHint(name, achievementNameKey(index).c_str(), index);
}

} // namespace grv
