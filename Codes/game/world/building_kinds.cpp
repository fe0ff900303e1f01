// The building kind table and the asset names it gives by level.
#include "world/building_kinds.h"

#include "core/string_utils.h"

namespace grv {

namespace {

// Holds one row of data per building kind and answers lookups on it. findBuildingKind turns a uid
// into a row by arithmetic, and the path, sound and volume functions then take that row with a
// level. They read what the row says, except for the well, whose sound and volume are chosen in
// code while its row holds null and 0.
constexpr const char* kCommonFailure = "Building::Building() Can not loading model.\n";
constexpr float kWellVolume = 0.7f; // at levels 1 and 2 only

// A row's index is (base - 100) / 5, so the rows must stay in uid order, five apart and without
// gaps. Fewer rows than kBuildingKindCount would leave zeroed ones with a null stem at the end.
constexpr BuildingKind kKinds[kBuildingKindCount] = {
    {100, "well", u"$build_well", nullptr, 0.0f, kCommonFailure},
    {105, "storage", u"$build_storage", nullptr, 0.0f, kCommonFailure},
    {110, "mixer", u"$build_mixer", "store/sounds/sfx_mix", 0.4f,
     "Building Can not loading model for mixer.\n"},
    {115, "dryer", u"$build_dryer", "store/sounds/sfx_dryer.wav", 0.0f, kCommonFailure},
    {120, "bakery", u"$build_bakery", "store/sounds/sfx_bakery", 0.4f,
     "Building() Can not loading model for bakery.\n"},
    {125, "confect", u"$build_confectionery", "store/sounds/sfx_confectionary.wav", 0.0f,
     kCommonFailure},
    {130, "butcher", u"$build_butchery", "store/sounds/sfx_butcher.wav", 0.0f, kCommonFailure},
    {135, "separator", u"$build_separator", "store/sounds/sfx_separator", 0.85f,
     "Building() Can not loading model for separator.\n"},
    {140, "butter", u"$build_butterblend", "store/sounds/sfx_butter.wav", 0.0f, kCommonFailure},
    {145, "spinner", u"$build_spinner", "store/sounds/sfx_spin", 0.8f, kCommonFailure},
    {150, "cheese", u"$build_cheesecatory", "store/sounds/sfx_cheese.wav", 0.67f, kCommonFailure},
    {155, "sausage", u"$build_sausage", "store/sounds/sfx_sausage.wav", 0.0f, kCommonFailure},
    {160, "paint", u"$build_painter", "store/sounds/sfx_dye.wav", 0.0f, kCommonFailure},
    {165, "weaver", u"$build_weaver", "store/sounds/sfx_weaver.wav", 0.0f, kCommonFailure},
    {170, "studio", u"$build_studio", "store/sounds/sfx_parlour.wav", 0.0f, kCommonFailure},
    {175, "smoke", u"$build_smoker", "store/sounds/sfx_smoke.wav", 0.0f, kCommonFailure},
    {180, "grill", u"$build_grill", "store/sounds/sfx_grill.wav", 0.0f, kCommonFailure},
};

} // namespace

const BuildingKind* findBuildingKind(std::int32_t uid) {
    if (uid < kFirstBuildingUid || uid > kLastBuildingBase + 1 || uid % 5 > 1)
        return nullptr;
    // The division drops the remainder, so slot and building share a row: 115 and 116 both give 3,
    // the dryer.
    return &kKinds[(uid - kFirstBuildingUid) / 5];
}

std::span<const BuildingKind> buildingKinds() {
    return kKinds;
}

std::string buildingModelPath(const BuildingKind& kind, std::int32_t level) {
    return ruvo::strprintf("store/models/%s_%d.mob", kind.stem, level);
}

std::string buildingAnimationPath(const BuildingKind& kind, std::int32_t level) {
    return ruvo::strprintf("store/models/animation/%s_%d.mobva", kind.stem, level);
}

const char* buildingSound(const BuildingKind& kind, std::int32_t level) {
    if (kind.base != kWellBase)
        return kind.sound;
    if (level <= 1)
        return "store/sounds/sfx_well_1";
    // Level 4 shares the sound of level 3.
    return level == 2 ? "store/sounds/sfx_well_2" : "store/sounds/sfx_well_3";
}

float buildingSoundVolume(const BuildingKind& kind, std::int32_t level) {
    // From level 3 on the well gives 0, which leaves the sound's own volume.
    if (kind.base == kWellBase)
        return level == 1 || level == 2 ? kWellVolume : 0.0f;
    return kind.volume;
}

} // namespace grv
