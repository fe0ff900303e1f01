// The farm level's field: putting buildings, creatures and items on it, and the field's
// bounds, random points and creature list that the animals and the level script use.
#include "gameplay/scene_game_play.h"

#include "core/random.h"
#include "core/variable.h"
#include "profile/profile_manager.h"
#include "resource/mo_mesh.h"
#include "world/building.h"
#include "world/creature.h"
#include "world/item.h"

#include <algorithm>

namespace grv {

namespace {

// A building takes ids for itself and its three boards.
constexpr std::int32_t kBuildingPickIds = 4;
// Puts entities into the level's lists, which own them, and answers questions about what stands
// where. The three adding methods prepare the entity, hand out pick ids from the shared
// nextPickId, move it into its list and then fire an event, so listeners find it already listed.
// Searches go through nearestOf with a filter of their own, and random points are drawn from
// getFieldBounds. pickUpItem runs the other way: it finds a clicked item by its pick id and passes
// it to the profile.
constexpr std::int32_t kStorageFullNotice = 2;

} // namespace

Building& SceneGamePlay::registerBuilding(std::unique_ptr<Building> building) {
    // Taken before the move below; the object itself stays where it is, so the reference remains
    // good for the return.
    Building& placed = *building;
    placed.setScene(this);
    placed.setPickable(true, nextPickId);
    // Skips the whole block: a building given id 20 also keeps 21 to 23, and the next entity
    // starts at 24.
    nextPickId += kBuildingPickIds;
    buildings.push_back(std::move(building));
    fire(TRIGGER_EVENT_COUNT, placed.uid, ruvo::Variable(std::int32_t(1)));
    return placed;
}

Creature& SceneGamePlay::addCreature(std::unique_ptr<Creature> creature) {
    Creature& added = *creature;
    added.init(this);
    // Placing needs the model's size: one without a model is counted and listed as it is.
    if (added.model) {
        // The newcomer is not in the list yet, so it cannot collide with itself.
        const std::vector<Creature*> others = getCreatures();
        const float extent = added.model->getMaxSizeXY();
        // If every try collides, the creature stays at the last point tried, on the ground and
        // without the falling action.
        for (int attempt = 0; attempt < kPlacementTries; ++attempt) {
            const ruvo::Vector3f point = getRandomFieldPoint();
            added.setPosition(point.x, point.y, point.z);
            if (added.findCollidingCreature(others, point, extent))
                continue;
            // The collision test is made at ground level, and the creature is lifted to fall onto
            // that point afterwards.
            added.setPosition(point.x, point.y, point.z + kFallHeight);
            added.action = CREATURE_FALLING;
            added.playAnimationOnce("appearance");
            break;
        }
    }
    ProfileManager& profile = ProfileManager::getInstance();
    // Bears are counted by the level and can be clicked; other kinds are counted in the profile
    // and get no pick id here.
    if (added.kind == CREATURE_BEAR) {
        added.setPickable(true, nextPickId++);
        ++bearsOnField;
        ++bearsTotal;
    } else {
        profile.addItem(added.kind);
    }
    creatures.push_back(std::move(creature));
    fire(TRIGGER_EVENT_COUNT, added.kind, ruvo::Variable(profile.getItemCount(added.kind)));
    return added;
}

Item& SceneGamePlay::addItemToField(std::unique_ptr<Item> item) {
    Item& added = *item;
    // Grass takes no pick id and sets off no mole check, but grassCount has to follow it because
    // findNearestGrass relies on that count.
    if (added.uid == kGrassUid) {
        added.setPickable(false, 0);
        ++grassCount;
    } else {
        added.setPickable(true, nextPickId++);
        checkMoleSpawn(added);
    }
    items.push_back(std::move(item));
    // Sends the length of the whole list, grass and the new item included.
    fire(TRIGGER_EVENT_SPAWN, added.uid, ruvo::Variable(static_cast<std::int32_t>(items.size())));
    return added;
}

// The margins are counted in cells: 2 cells of width 50 take 100 off both the left and the right.
// The bottom has no margin, but the tutorial raises it.
ruvo::Rect SceneGamePlay::getFieldBounds() {
    ruvo::Rect bounds;
    bounds.left = fieldRect.left + float(fieldMarginX) * cellWidth;
    bounds.right = fieldRect.right - float(fieldMarginX) * cellWidth;
    bounds.bottom = fieldRect.bottom;
    bounds.top = fieldRect.top - float(fieldMarginTop) * cellHeight;
    if (isTutorialActive())
        bounds.bottom += kTutorialFieldLift;
    return bounds;
}

ruvo::Vector3f SceneGamePlay::getRandomFieldPoint() {
    const ruvo::Rect bounds = getFieldBounds();
    const float x =
        randomFloat(std::max(bounds.left, bounds.right), std::min(bounds.left, bounds.right));
    const float y =
        randomFloat(std::max(bounds.bottom, bounds.top), std::min(bounds.bottom, bounds.top));
    return {x, y, 0.0f};
}

namespace {

// The entity of the list nearest to the point among those accepted, nearer than reach; the
// earlier one on a tie.
template <class T, class Accept>
T* nearestOf(const std::vector<std::unique_ptr<T>>& list, const ruvo::Vector3f& point, float reach,
             Accept accept) {
    T* nearest = nullptr;
    // Starting from reach lets one comparison do both jobs: with reach 100 and distances 120, 40
    // and 40, the first 40 is returned. An entry at exactly reach is left out.
    float best = reach;
    for (const std::unique_ptr<T>& entry : list) {
        if (!accept(*entry))
            continue;
        const float distance = ruvo::Vector3f::distance(point, entry->getPosition());
        if (distance < best) {
            best = distance;
            nearest = entry.get();
        }
    }
    return nearest;
}

} // namespace

Item* SceneGamePlay::findNearestItem(const ruvo::Vector3f& point) const {
    return nearestOf(items, point, kSearchReach,
                     [](const Item& item) { return item.uid != kGrassUid; });
}

Item* SceneGamePlay::findNearestGrass(const ruvo::Vector3f& point) {
    // The event tells that no grass is left at all. If some is counted but it is eaten or too far
    // away, the result is null without an event.
    if (grassCount == 0) {
        fire(TRIGGER_EVENT_NO_GRASS, 0, ruvo::Variable(std::int32_t(0)));
        return nullptr;
    }
    return nearestOf(items, point, kSearchReach,
                     [](const Item& item) { return item.uid == kGrassUid && !item.eaten; });
}

Creature* SceneGamePlay::findNearestCreature(const ruvo::Vector3f& point, std::int32_t kind) const {
    return nearestOf(creatures, point, kSearchReach,
                     [kind](const Creature& creature) { return creature.kind == kind; });
}

std::vector<Creature*> SceneGamePlay::getCreatures() const {
    // The pointers are borrowed from the level's list and hold as long as their creatures stay in
    // it.
    std::vector<Creature*> out;
    out.reserve(creatures.size());
    for (const std::unique_ptr<Creature>& creature : creatures)
        out.push_back(creature.get());
    return out;
}

void SceneGamePlay::pickUpItem(Item* item) {
    if (!item)
        return;
    Item* found = nullptr;
    // The item is matched by pick id among the pickable ones, so grass cannot be collected. The
    // pointer passed in is read for its id and must still be valid.
    for (const std::unique_ptr<Item>& candidate : items)
        if (candidate->pickable && candidate->getPickId() == item->getPickId()) {
            found = candidate.get();
            break;
        }
    if (!found)
        return;
    Item& taken = *found;
    const std::int32_t kind = taken.uid;
    ProfileManager& player = ProfileManager::getInstance();
    // A refusal leaves the item on the field untouched, with no combo points and no event.
    if (!player.addItem(kind)) {
        showNotice(kStorageFullNotice);
        return;
    }
    ++collectedCount;
    taken.consume(ITEM_REMOVAL_COLLECTED, false);
    // The item is given the storage's position as its target; without a storage the target is left
    // as it was.
    if (Building* storage = findStorage())
        taken.target = storage->getPosition();
    addComboPoints(1.0f);
    updateBonusEffects(kind);
    fire(TRIGGER_EVENT_COUNT, kind, ruvo::Variable(player.getItemCount(kind)));
}

} // namespace grv
