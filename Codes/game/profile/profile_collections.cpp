// Collections and their effects.
#include "profile/profile_manager.h"

namespace grv {

namespace {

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

bool isEffectSlot(std::int32_t slot) {
    return slot >= 0 && slot < ProfileManager::kEffectSlots;
}

} // namespace

std::int32_t ProfileManager::getCollectionItemCount(std::int32_t item) const {
    return isItem(item) ? collectionItems[item] : 0;
}

void ProfileManager::decrementCollectionItem(std::int32_t item) {
    if (isItem(item) && collectionItems[item] > 0)
        --collectionItems[item];
}

bool ProfileManager::isCollectionComplete(std::int32_t collection) const {
    if (!isCollection(collection))
        return false;
    const std::int32_t first = kItemsPerCollection * collection - (kItemsPerCollection - 1);
    for (std::int32_t item = first; item < first + kItemsPerCollection; ++item)
        if (collectionItems[item] < 1)
            return false;
    return true;
}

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

void ProfileManager::applyCollectionEffects() {
    for (std::int32_t slot = 0; slot < kEffectSlots; ++slot) {
        activeEffects[slot] = chosenEffects[slot];
        chosenEffects[slot] = 0;
    }
    for (std::int32_t effect : activeEffects) {
        if (!isCollection(effect))
            continue; // empty, or a damaged file's number
        const std::int32_t first = kItemsPerCollection * effect - (kItemsPerCollection - 1);
        for (std::int32_t item = first; item < first + kItemsPerCollection; ++item)
            decrementCollectionItem(item);
    }
}

void ProfileManager::consumeCollectionEffect() {
    for (std::int32_t& effect : activeEffects) {
        if (effect == kBuildingEffect) {
            effect = 0;
            return;
        }
    }
}

} // namespace grv
