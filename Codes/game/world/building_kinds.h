// The building kinds: every kind owns a block of five uids starting at a multiple of five from
// 100 to 180. The block's base uid is the empty slot offered for that kind, base + 1 the built
// building, and uid + level - 1 names the kind at a level (prices, statistics, unlock flags, the
// HUD). Each kind has an asset stem (its models, animations and textures by level), a name key,
// a working sound with the volume set on it, and the text logged when its model cannot be
// loaded.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace grv {

struct BuildingKind {
    std::int32_t base; // the empty slot; base + 1 is the built kind
    const char* stem;
    const char16_t* nameKey;
    // The working sound: a name the content manager's wildcard completes, or one with its
    // ".wav"; null for none. The well's depends on the level (buildingSound).
    const char* sound;
    float volume; // set on the sound when above 0
    const char* modelFailure;
};

inline constexpr std::int32_t kFirstBuildingUid = 100;
inline constexpr std::int32_t kLastBuildingBase = 180;
inline constexpr std::int32_t kBuildingKindCount = 17;
inline constexpr std::int32_t kMaxBuildingLevel = 4;
// The blocks whose buildings the rules single out.
inline constexpr std::int32_t kWellBase = 100;
inline constexpr std::int32_t kStorageBase = 105;

// The kind of uid when it is one of a block's two building uids (the empty slot or the built
// kind); null for every other uid, the level names 102 to 104 and the like included.
const BuildingKind* findBuildingKind(std::int32_t uid);
// The kinds in uid order.
std::span<const BuildingKind> buildingKinds();

constexpr bool isEmptySlotUid(std::int32_t uid) {
    return uid % 5 == 0;
}
// The base of the block a uid lies in: 113 is of the mixer's block, 110.
constexpr std::int32_t buildingBaseOf(std::int32_t uid) {
    return uid - uid % 5;
}
// The uid that stands for the kind at a level: the mixer (111) at level 3 is 113.
constexpr std::int32_t buildingLevelUid(std::int32_t uid, std::int32_t level) {
    return uid + level - 1;
}
constexpr bool isBuildingLevel(std::int32_t level) {
    return level >= 1 && level <= kMaxBuildingLevel;
}

// "store/models/{stem}_{level}.mob" and "store/models/animation/{stem}_{level}.mobva".
std::string buildingModelPath(const BuildingKind& kind, std::int32_t level);
std::string buildingAnimationPath(const BuildingKind& kind, std::int32_t level);
// The working sound at a level (the well's: one per level up to 3), or null.
const char* buildingSound(const BuildingKind& kind, std::int32_t level);
// The volume to set on the working sound at a level; 0 leaves the sound's own.
float buildingSoundVolume(const BuildingKind& kind, std::int32_t level);

} // namespace grv
