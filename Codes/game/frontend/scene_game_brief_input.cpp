// The story scene's keys and pointer: Escape's chain per scene, the credits' way out, the player's
// farm's building hover, the level a clicked character offers, the farm's building clicks and
// the confirmed level handed to the front end. The menu sees every pointer event first.
#include "frontend/scene_game_brief.h"

#include "core/variable.h"
#include "frontend/avatar_model.h"
#include "frontend/scene_message.h"
#include "profile/profile_manager.h"
#include "resource/mo_material.h"
#include "resource/mo_mesh.h"
#include "sound/sound.h"
#include "ui/achievements_menu.h"
#include "ui/brief_menu.h"
#include "ui/hint.h"

namespace grv {

namespace {

constexpr std::int32_t kMainHelpIndex = 35;
// Must name the slot where loadPlayerFarm puts the avatar on the hub, npcModels[1], because the
// reload after a menu click goes into this slot.
constexpr std::size_t kAvatarSlot = 1;
constexpr float kHighlight = 1.5f;

// The player's farm's buildings by pick id 10 to 14.
struct FarmBuilding {
    const char* mesh;
    // Handed to the farm menu while the pointer is over the building; 0 is kept for "no building",
    // so no row may use it.
    std::int32_t hoverCode;
    const char16_t* hint;
    // A pointer to a menu method, so each row picks its own screen; clickBuilding calls it on the
    // current farm menu with true.
    void (AchievementsMenu::*open)(bool);
    std::int32_t storyEvent;
};

// The row order is part of the contract: a building's row is its pick id minus 10. Hover codes and
// story events follow their own numbering, so the gate is row 3, pick id 13, with hover code 5 and
// event 3. Moving a row changes which mesh a pick reaches.
const FarmBuilding kFarmBuildings[] = {
    {"qs_player_farm_gallery", 1, u"$player_farm_hints_achievements",
     &AchievementsMenu::showAchievements, 1},
    {"qs_player_farm_shop", 2, u"$player_farm_hints_shop",
     &AchievementsMenu::showCollectionExchange, 5},
    {"qs_player_farm_pf_house", 3, u"$player_farm_hints_house",
     &AchievementsMenu::showCustomization, 4},
    {"qs_player_farm_gate", 5, u"$player_farm_hints_yard", &AchievementsMenu::showAnimals, 3},
    {"qs_player_farm_barn", 4, u"$player_farm_hints_barn", &AchievementsMenu::showCollectionList,
     2},
};
constexpr std::int32_t kFirstBuildingId = 10;

// Returns null for a pick outside the table, which callers read as "no building". Id 12 gives row
// 2, the house; id 0 gives -10 and id 15 gives 5, both null.
const FarmBuilding* buildingOf(std::int32_t pickedId) {
    const std::int32_t i = pickedId - kFirstBuildingId;
    return i >= 0 && i < std::int32_t(std::size(kFarmBuildings)) ? &kFarmBuildings[i] : nullptr;
}

// A range test, so every id between the two ends counts as a hub; a scene id placed inside that
// range would get the hub's confirmation handling.
bool isHub(std::int32_t id) {
    return id >= SceneGameBrief::kTownHub && id <= SceneGameBrief::kVillageHub;
}

} // namespace

// Null both when there is no menu and when the menu does not implement IBriefScene, so every
// caller tests the result before use.
IBriefScene* SceneGameBrief::briefScene() const {
    return dynamic_cast<IBriefScene*>(menu.get());
}

// Asked only after the menu has declined a pointer event. A pending first help blocks the scene
// everywhere, an open confirmation only on a hub.
bool SceneGameBrief::isSceneInputBlocked() {
    if (mainHelpPending)
        return true;
    IBriefScene* brief = briefScene();
    return isHub(location) && brief && brief->isConfirmationOpen();
}

// --- Keys ---------------------------------------------------------------------------------------

void SceneGameBrief::onKeyDown(ruvo::KeyEvent key) {
    if (key.key == kKeyEscape) {
        IBriefScene* brief = briefScene();
        if (isCutscene()) {
            if (auto* dialog = dynamic_cast<BriefMenu*>(menu.get()))
                dialog->askSkip();
        } else if (location == kPlayerFarmHub) {
            auto* farm = dynamic_cast<AchievementsMenu*>(menu.get());
            // The order matters: one press closes just one layer, the confirmation before the help
            // dialog, and only with neither open can Escape reach the exits below.
            if (brief && brief->isConfirmationOpen()) {
                brief->showConfirmation(nullptr);
            } else if (helpDialogOpen) {
                if (menu)
                    menu->showDialog(false);
                // The menu's dialog, the farm's flag and the scene's own flag describe one state
                // and are cleared together, or the next Escape would take the wrong branch.
                if (farm)
                    farm->helpOpen = false;
                helpDialogOpen = false;
            } else if (mainHelpPending) {
                // Leaving before the first help was seen: it shows on the next visit.
                ProfileManager::getInstance().clearHelpShown(kMainHelpIndex);
                setStatus(GAME_STATUS_EXIT);
            } else if (!farm || farm->closeSubScreen()) {
                // Reached without a farm menu or when closeSubScreen returns true; on false the
                // scene stays.
                setStatus(GAME_STATUS_EXIT);
            }
        } else if (brief && brief->isConfirmationOpen()) {
            brief->showConfirmation(nullptr);
        } else {
            setStatus(GAME_STATUS_EXIT);
        }
    }
    SceneGame::onKeyDown(key);
}

void SceneGameBrief::onKeyUp(ruvo::KeyEvent key) {
    if (location == kCreditsId && key.key == kKeyEscape)
        setStatus(GAME_STATUS_EXIT);
}

void SceneGameBrief::onResize(std::int32_t width, std::int32_t height) {
    if (menu)
        menu->onResize(width, height);
}

// --- The pointer ----------------------------------------------------------------------------

void SceneGameBrief::onPointerMove(std::int32_t x, std::int32_t y) {
    if (menu && menu->onPointerMove(x, y)) {
        // Dropping the pick keeps a later click from acting on a character or building behind the
        // menu: 0 matches no building and no level giver.
        pickedId = 0;
        pointerX = 0;
        pointerY = 0;
        return;
    }
    if (isSceneInputBlocked())
        return;
    idleTime = 0.0f;
    pointerX = x;
    pointerY = y;
    // A move along one axis alone leaves the hover as it is.
    if (location == kPlayerFarmHub && x != lastHoverPointerX && y != lastHoverPointerY)
        hoverBuilding(x, y);
}

void SceneGameBrief::hoverBuilding(std::int32_t x, std::int32_t y) {
    lastHoverPointerX = x;
    lastHoverPointerY = y;
    // A location model, mesh or material that is absent is passed over, so hovering works with
    // incomplete data.
    auto highlight = [&](const char* mesh, float value) {
        ruvo::WrappedMesh* entry = locationModel ? locationModel->getWrappedMesh(mesh) : nullptr;
        if (entry && entry->material)
            entry->material->highlight = value;
    };
    // All highlights go out before one is lit, so leaving a building needs no memory of which one
    // it was.
    for (const FarmBuilding& building : kFarmBuildings)
        highlight(building.mesh, 0.0f);
    auto* farm = dynamic_cast<AchievementsMenu*>(menu.get());
    Hint* hint = farm ? farm->getHint() : nullptr;
    const FarmBuilding* building = buildingOf(pickedId);
    if (building)
        highlight(building->mesh, kHighlight);
    if (farm)
        farm->hoverCode = building ? building->hoverCode : 0;
    if (!hint)
        return;
    if (building)
        hint->showText(float(x), float(y), building->hint);
    else
        hint->applyVisible(false);
}

void SceneGameBrief::onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) {
    if (menu && menu->onPointerDown(x, y, button))
        return;
    if (isSceneInputBlocked())
        return;
    idleTime = 0.0f;
}

void SceneGameBrief::onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) {
    // 1. Any click ends the credits.
    if (location == kCreditsId) {
        if (button == ruvo::BUTTON_LEFT || button == ruvo::BUTTON_RIGHT)
            setStatus(GAME_STATUS_EXIT);
        // Other buttons end here too, so on the credits no release reaches the menu or the base
        // class.
        return;
    }
    // 2. The menu first.
    if (menu && menu->onPointerUp(x, y, button)) {
        // The outfit choice may have changed the avatar.
        if (location == kPlayerFarmHub)
            loadAvatarModel(npcModels[kAvatarSlot], false, false);
        IBriefScene* brief = briefScene();
        if (isHub(location) && brief && brief->isConfirmed()) {
            // The level plays on its own ground: a town level in the town, and so on.
            ProfileManager& profile = ProfileManager::getInstance();
            // The kind comes from the current level, which offerLevel set before it opened the
            // confirmation. A negative kind sends no command, yet the scene still exits.
            const std::int32_t kind = profile.getSceneKind(profile.getCurrentLevelIndex());
            if (kind >= 0)
                sceneMessage->onMenuCommand(kind, 0);
            setStatus(GAME_STATUS_EXIT);
        }
        return;
    }
    // 3.
    if (isSceneInputBlocked() || button == ruvo::BUTTON_RIGHT)
        return;
    // 4 to 6.
    if (button == ruvo::BUTTON_LEFT) {
        // Both calls run on the player's farm, but no pick suits both: 11 opens the shop and
        // yields no levels, while 1 is no building and yields the trader's levels.
        if (location == kPlayerFarmHub)
            clickBuilding();
        offerLevel(levelsOffered());
    }
    // 7.
    SceneGame::onPointerUp(x, y, button);
}

void SceneGameBrief::clickBuilding() {
    const FarmBuilding* building = buildingOf(pickedId);
    auto* farm = dynamic_cast<AchievementsMenu*>(menu.get());
    if (!building || !farm)
        return;
    if (ruvo::Sound* click = sounds.getSound("menu_click"))
        click->play();
    (farm->*building->open)(true);
    // The farm's help notices wait for these.
    fire(TRIGGER_EVENT_STORY, building->storyEvent, ruvo::Variable(std::int32_t(0)));
}

// The order of the result counts, since offerLevel takes the last entry. Pick ids run one ahead of
// the character slots: in the town, pick 1 is slot 0, whose giver id is 6.
std::vector<LevelRecord*> SceneGameBrief::levelsOffered() const {
    const ProfileManager& profile = ProfileManager::getInstance();
    auto byGiver = [&](std::int32_t giver) { return profile.getStartedLevelsByGiver(giver); };
    switch (location) {
    case kTownHub:
        if (pickedId == 1)
            return byGiver(6); // the cook
        if (pickedId == 2)
            return byGiver(5); // the mayor
        break;
    case kGrandFarmHub:
        if (pickedId == 1 || pickedId == 2) {
            // Grandpa and grandma offer the trader's latest level once he has one.
            std::vector<LevelRecord*> levels = byGiver(0);
            const std::vector<LevelRecord*> trader = byGiver(7);
            // Appended last so that they win: levels A, B and trader level C offer C, while an
            // empty trader list leaves B.
            levels.insert(levels.end(), trader.begin(), trader.end());
            return levels;
        }
        if (pickedId == 3)
            return byGiver(8); // the alien
        break;
    case kPlayerFarmHub:
        if (pickedId == 1)
            return byGiver(7); // the trader
        if (pickedId == 2)
            return profile.getOpenLevels(); // the player's own avatar
        break;
    case kVillageHub:
        if (pickedId == 1)
            return byGiver(4); // the confectioner
        if (pickedId == 2)
            return byGiver(3); // the elder
        break;
    default:
        break;
    }
    return {};
}

void SceneGameBrief::offerLevel(const std::vector<LevelRecord*>& levels) {
    IBriefScene* brief = briefScene();
    // Only the last entry is examined; if it is null or has no name nothing is offered, even when
    // earlier entries are usable.
    if (levels.empty() || !levels.back() || !levels.back()->name || !brief)
        return;
    const LevelRecord& level = *levels.back();
    // Has to come before the confirmation is shown, because onPointerUp later reads the profile's
    // current level to choose the scene kind. A missing localized name becomes an empty string,
    // keeping it distinct from the null that Escape passes.
    ProfileManager::getInstance().setCurrentLevelByName(*level.name);
    brief->showConfirmation(level.localizedName.value_or("").c_str());
}

} // namespace grv
