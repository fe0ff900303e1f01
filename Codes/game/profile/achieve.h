// grv::Achieve: the achievement checker of one farm level. It registers named triggers on the
// level's game triggers for every achievement the player has not earned yet; when one fires it
// tests the achievement's condition on the profile and on its own per-level counters, awards it
// through the profile, and re-arms or removes triggers as each rule says. Lifetime counts live
// in the profile's statistics, per-level ones here.
#pragma once

#include "gameplay/game_triggers.h"

#include <array>
#include <cstdint>

namespace grv {

class ProfileManager;

class Achieve : public ITriggerHandler {
public:
    static constexpr std::int32_t kFamilies = 85; // family uid - 100
    static constexpr std::int32_t kFirstTarget = 13;
    static constexpr std::int32_t kTargets = 13; // target parameters 13 to 25

    // The level's triggers and the profile singleton.
    explicit Achieve(GameTriggers& triggers);
    // Tests give a profile of their own.
    Achieve(GameTriggers& triggers, ProfileManager& profile);

    // Starts the per-level counters anew and registers the triggers of every achievement whose
    // flag is clear.
    void registerAchievementTriggers();

    void onTrigger(Trigger& trigger) override;

    // Per-level counters, for the HUD and tests.
    std::int32_t getTrackedFamily() const { return trackedFamily; }
    std::int32_t getFamilyStreak(std::int32_t family) const;
    std::int32_t getLostWhileFull() const { return lostWhileFull; }
    std::int32_t getComboMoney() const { return comboMoney; }
    bool getStorageHadRoom() const { return storageHadRoom; }

    // What each trigger does when it fires.
    enum class Rule : std::int32_t;

private:
    void apply(Rule rule, std::int32_t achievement, std::int32_t detail, const char* counterpart,
               Trigger& trigger);
    void award(std::int32_t achievement);
    // A lifetime counter of the profile, saturating.
    std::int32_t addStatistic(std::int32_t entry, std::int64_t amount);
    void industrious(Trigger& trigger);

    GameTriggers* triggers;
    ProfileManager& profile;
    std::array<std::int32_t, kFamilies> familyBuilt{};
    std::array<std::int32_t, kFamilies> familyStreak{};
    std::int32_t trackedFamily = -1;
    std::int32_t lostWhileFull = 0;
    std::array<std::uint8_t, kTargets> targetsShot{};
    std::int32_t comboMoney = 0;
    std::array<std::int32_t, 6> animalsBought{}; // chicken, cow, dog, pig, sheep, cat
    bool storageHadRoom = true;
};

} // namespace grv
