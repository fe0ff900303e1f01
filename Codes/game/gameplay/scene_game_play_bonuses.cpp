// The combometer, which pays quick successive actions with money from the third level on, and
// the collection effects, the bonuses the player's active collections give the level.
#include "gameplay/scene_game_play.h"

#include "core/timer.h"
#include "core/variable.h"
#include "gameplay/game_handler.h"
#include "profile/profile_manager.h"
#include "sound/sound.h"
#include "world/building.h"
#include "world/creature.h"

namespace grv {

namespace {

// The tiers in the order they are tested: the combometer reaches `value` while the last
// reward paid is below `reward`, and pays `reward`. The last tier empties the combometer.
struct ComboTier {
    float value;
    float reward;
};
constexpr ComboTier kComboTiers[] = {
    {20.0f, 20.0f}, {40.0f, 50.0f}, {60.0f, 100.0f}, {80.0f, 300.0f}};
constexpr float kComboFull = 100.0f;
constexpr std::int32_t kComboFullReward = 500;

constexpr std::int32_t kEffectFreeWell = 1;
constexpr std::int32_t kEffectCraftBoost = 5;
constexpr std::int32_t kEffectFoodBoost = 8;
constexpr std::int32_t kEffectTimeBonus = 9;
constexpr std::int32_t kEffectFreeStorage = 10;
constexpr std::int32_t kEffectPig = 12;
constexpr std::int32_t kEffectChickens = 14;
constexpr std::int32_t kEffectDoubleCombo = 15;
constexpr std::int32_t kEffectLongerMedals = 16;
constexpr std::int32_t kEffectCat = 17;

constexpr std::int32_t kWellSlot = 11;
constexpr std::int32_t kStorageSlot = 10;
constexpr std::int32_t kTopBuildingLevel = 4;
constexpr std::uint32_t kMedalExtension = 10000; // ms

} // namespace

bool SceneGamePlay::addComboPoints(float points) {
    if (levelIndex == 0 || levelIndex == 1)
        return false;
    ProfileManager& profile = ProfileManager::getInstance();
    comboTime =
        static_cast<float>(ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME].time);

    float rise = points * profile.getComboRate();
    if (profile.isCollectionEffectActive(kEffectDoubleCombo))
        rise *= 2.0f;
    comboValue += rise;
    if (comboLimit != 0 && comboValue > static_cast<float>(comboLimit))
        comboValue = static_cast<float>(comboLimit);
    comboShown = comboValue;
    fire(TRIGGER_EVENT_COMBO, 0, ruvo::Variable(comboValue));

    // At most one tier a rise, however far it went.
    std::int32_t paid = 0;
    bool smallTier = false;
    for (const ComboTier& tier : kComboTiers) {
        if (comboReward < tier.reward && comboValue >= tier.value) {
            paid = static_cast<std::int32_t>(tier.reward);
            comboReward = tier.reward;
            smallTier = true;
            break;
        }
    }
    if (!paid && comboValue >= kComboFull) {
        paid = kComboFullReward;
        comboReward = 0.0f;
        comboValue = 0.0f;
        comboShown = 0.0f;
    }
    if (!paid)
        return false;
    profile.addMoney(paid, IGameHandler::ACTION_REWARD, 0);
    comboRewardFlag = true;
    if (ruvo::Sound* sound = sounds.getSound("sfx_combometer_up"))
        if (!sound->isPlaying())
            sound->play();
    return smallTier;
}

void SceneGamePlay::applyCollectionEffects() {
    ProfileManager& profile = ProfileManager::getInstance();
    auto active = [&](std::int32_t effect) { return profile.isCollectionEffectActive(effect); };

    // The free upgrades stop at the top level: a well at 104 or a storage at 109 stays.
    if (active(kEffectFreeWell) && profile.getWellLevel() < kTopBuildingLevel)
        buyBuilding(kWellSlot, profile.getWellLevel() + 101, 1);
    if (active(kEffectFreeStorage) && profile.getStorageLevel() < kTopBuildingLevel)
        buyBuilding(kStorageSlot, profile.getStorageLevel() + 106, 1);

    if (active(kEffectCraftBoost))
        for (const std::unique_ptr<Building>& building : buildings)
            boostBuilding(*building, kEffectCraftBoost);
    if (active(kEffectFoodBoost))
        for (const std::unique_ptr<Building>& building : buildings)
            boostBuilding(*building, kEffectFoodBoost);
    if (active(kEffectTimeBonus))
        for (const std::unique_ptr<Building>& building : buildings)
            boostBuilding(*building, kEffectTimeBonus);

    if (active(kEffectPig))
        addNewCreature(CREATURE_PIG);
    if (active(kEffectChickens))
        for (int i = 0; i < 3; ++i)
            addNewCreature(CREATURE_CHICKEN);
    if (active(kEffectCat))
        addNewCreature(CREATURE_CAT);

    if (active(kEffectLongerMedals)) {
        goldTime += kMedalExtension;
        silverTime += kMedalExtension;
    }
    refreshLevelInformation();
}

} // namespace grv
