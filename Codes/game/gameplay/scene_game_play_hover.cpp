// The farm level's hover: once every drawn frame, what the pick found under the pointer glows
// (when its action lock allows), the HUD's hover clock follows the hovered id, and once the
// pointer has rested on one thing long enough the HUD's hover hint is filled for it (a place, a
// special product, a building or a building's upgrade board), placed beside the pointer on the
// side where it fits, and shown.
#include "gameplay/scene_game_play.h"

#include "core/device_manager.h"
#include "profile/farm_kinds.h"
#include "resource/mo_material.h"
#include "resource/mo_mesh.h"
#include "ui/game_menu.h"
#include "ui/hint.h"
#include "world/building.h"
#include "world/item.h"

namespace grv {

namespace {

// The board ids a building hands out after its own: its two upgrade boards.
constexpr std::int32_t kFirstBoardOffset = 1;
constexpr std::int32_t kLastBoardOffset = 2;
constexpr float kUnlit = 0.0f;

// Both ends belong to the range. fillHoverHint uses the distance from the first as an index into
// tables of three, so the range must not grow without them.
bool isSpecialProduct(std::int32_t uid) {
    return uid >= SceneGamePlay::kFirstSpecialProduct && uid <= SceneGamePlay::kLastSpecialProduct;
}

// The lock that lets a hovered building glow.
std::int32_t hoverLockOf(std::int32_t uid) {
    // A uid not named here falls to the workshop lock, so a building with a lock of its own needs
    // its own case.
    switch (uid) {
    case 111:
    case 112:
        return SceneGamePlay::LOCK_MIXER;
    case kWellUid:
        return SceneGamePlay::LOCK_WELL;
    case kStorageUid:
        return SceneGamePlay::LOCK_STORAGE;
    default:
        return SceneGamePlay::LOCK_WORKSHOP;
    }
}

// Writes the highlight either way, so a glow goes out only when this is called again with lit
// false. Only mesh 0 is touched, and a model without that mesh or its material is left as it is.
void lightFirstMesh(ruvo::MOModel& model, bool lit) {
    ruvo::WrappedMesh* first = model.getWrappedMeshByIndex(0);
    if (first && first->material)
        first->material->highlight = lit ? Entity::kHoverHighlight : kUnlit;
}

} // namespace

void SceneGamePlay::updateHoverHints() {
    // Returning here leaves the glows and the hover clock as the last frame set them. Past it,
    // lighting comes before the HUD test, so things glow even when there is no gameMenu.
    if (!isFieldInputStatus() || active || getStatus() == GAME_STATUS_CONFIRM_GOALS_EXIT)
        return;
    lightPlaces();
    lightHovered();
    if (!gameMenu)
        return;
    // A change of id only resets the clock; it is enabled from the next frame that finds the same
    // id. Moving from item 7 to item 8 therefore gives a reset on the first frame and an enable on
    // the second, and resting on nothing enables nothing.
    if (hoveredId != lastHoveredId) {
        lastHoveredId = hoveredId;
        gameMenu->resetHoverHint();
    } else if (hoveredId != kPickNothing) {
        gameMenu->enableHoverHint();
    }
    const float x = float(fieldPointerX);
    const float y = float(fieldPointerY);
    gameMenu->setPointerPosition(x, y);
    if (hoveredId < 0 || !gameMenu->isHoverHintDue())
        return;
    gameMenu->scheduleHoverHint(x, y);
    // Only ids from 1 to kPickIdLimit - 1 can name a thing on the field with a hint.
    if (hoveredId >= 1 && hoveredId < kPickIdLimit)
        fillHoverHint(hoveredId);
}

void SceneGamePlay::lightPlaces() {
    // The four tables share one order, the car at 0 and the plane at 1, and it must also be the
    // order of vehicleModel and placeTag.
    const std::int32_t locks[kTransportCount] = {LOCK_CAR_PLACE, LOCK_PLANE_PLACE};
    const std::int32_t ids[kTransportCount] = {kPickCarPlace, kPickPlanePlace};
    bool* hovered[kTransportCount] = {&carPlaceHovered, &planePlaceHovered};
    float* clocks[kTransportCount] = {&carPlaceHoverTime, &planePlaceHoverTime};
    for (std::size_t side = 0; side < std::size_t(kTransportCount); ++side) {
        ruvo::MOModel* vehicle = vehicleModel(side);
        if (!vehicle || !placeTag(side))
            continue;
        // The hover time restarts only on the frame the pointer arrives. Flag and time follow the
        // pointer under a lock too; the lock holds back only the write to the highlight.
        const bool now = hoveredId == ids[side];
        if (now && !*hovered[side])
            *clocks[side] = 0.0f;
        *hovered[side] = now;
        if (isActionAllowed(locks[side]))
            lightFirstMesh(*vehicle, now);
    }
}

void SceneGamePlay::lightHovered() {
    // Everything is set on each call, lit or not, so the glow leaves the old thing without its id
    // being remembered. Items ask no lock, and neither do critters other than moles and shooting
    // targets.
    for (const std::unique_ptr<Item>& item : items)
        item->setHovered(item->getPickId() == hoveredId);
    for (const std::unique_ptr<Entity>& critter : critters) {
        bool lit = critter->getPickId() == hoveredId;
        if (critter->getType() == ENTITY_MOLE)
            lit = lit && isActionAllowed(LOCK_MOLES);
        else if (critter->getType() == ENTITY_SHOOTING)
            lit = lit && isActionAllowed(LOCK_TARGETS);
        critter->setHovered(lit);
    }
    for (const std::unique_ptr<Building>& building : buildings)
        building->setHovered(building->getPickId() == hoveredId &&
                             isActionAllowed(hoverLockOf(building->uid)));
}

void SceneGamePlay::fillHoverHint(std::int32_t id) {
    // The id is tried against the places, then the special products, then the buildings, and the
    // first match ends the search. An id that matches nothing, such as an ordinary product's, or
    // one behind a lock leaves the hint unshown by this call.
    Hint* hint = gameMenu ? gameMenu->hoverHint : nullptr;
    if (!hint)
        return;
    if (id == kPickCarPlace || id == kPickPlanePlace) {
        const std::size_t side = id == kPickCarPlace ? 0 : 1;
        if (!vehicleModel(side) || !placeTag(side) ||
            !isActionAllowed(side == 0 ? LOCK_CAR_PLACE : LOCK_PLANE_PLACE))
            return;
        hint->setLayout(HINT_TEXT);
        hint->setCaption(side == 0 ? u"$trans_car" : u"$trans_plane");
        hint->setText2(side == 0 ? u"$car_hint" : u"$plane_hint");
        placeHoverHint(kHintOffset);
        return;
    }
    for (const std::unique_ptr<Item>& item : items)
        if (item->getPickId() == id && isSpecialProduct(item->uid)) {
            static const char16_t* const captions[] = {
                u"$brown_egg_hint_caption", u"$sweter_hint_caption", u"$nut_paste_hint_caption"};
            static const char16_t* const texts[] = {u"$brown_egg_hint", u"$sweter_hint",
                                                    u"$nut_paste_hint"};
            // The first special product gives 0 and so the brown egg's texts; both tables must
            // keep the order of the uids.
            const std::size_t which = std::size_t(item->uid - kFirstSpecialProduct);
            hint->setLayout(HINT_TEXT);
            hint->setCaption(captions[which]);
            hint->setText2(texts[which]);
            placeHoverHint(kHintOffset);
            return;
        }
    for (const std::unique_ptr<Building>& entry : buildings) {
        Building& building = *entry;
        const std::int32_t own = building.getPickId();
        const std::u16string caption = buildingCaption(building.nameKey, building.level);
        // An empty slot shows nothing for its own id, and it cannot fall through to the board test
        // below, since boards begin at own + 1.
        if (own == id && !building.emptySlot) {
            if (building.uid == kStorageUid) {
                if (!isActionAllowed(LOCK_STORAGE))
                    return;
                hint->setLayout(HINT_STORAGE);
            } else if (building.uid == kWellUid) {
                if (!isActionAllowed(LOCK_WELL))
                    return;
                const bool pump = building.level >= kPumpLevel;
                hint->setLayout(pump ? HINT_WELL_TOP : HINT_WELL);
                // The caption goes in as an argument, not as the format, so a percent sign in a
                // building's name is not read as a placeholder.
                hint->setCaption(u"%s", caption.c_str());
                if (pump)
                    hint->setText2(u"$well_4_description");
                hint->setIcon1(buildingLevelUid(building.uid, building.level));
            } else {
                hint->setLayout(HINT_PRODUCTION);
                hint->setIcon1(building.input1);
                hint->setIcon2(building.input2);
                hint->setIcon3(building.output);
                hint->setCaption(u"%s", caption.c_str());
                hint->setTime(building.productionTime);
            }
            placeHoverHint(kHintOffset);
            return;
        }
        // A building with pick id 40 has its boards at 41 and 42, so the ids of two buildings must
        // lie at least three apart. No lock is asked for the boards.
        if (id >= own + kFirstBoardOffset && id <= own + kLastBoardOffset) {
            hint->setLayout(HINT_UPGRADE);
            hint->setIcon1(building.input1);
            hint->setIcon2(building.input2);
            hint->setIcon3(building.output);
            hint->setCaption(u"%s", caption.c_str());
            hint->setTime(building.productionTime);
            hint->setSecondTime(building.productionTime);
            placeHoverHint(kBoardHintOffset);
            return;
        }
    }
}

// Called after the layout and texts are set, so that the size read here is the current one. The
// hint must exist, which fillHoverHint has checked.
void SceneGamePlay::placeHoverHint(float offset) {
    Hint* hint = gameMenu->hoverHint;
    const ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    const float width = float(device.getWidth());
    const float height = float(device.getHeight());
    // A window without size would make the divisions below divide by zero.
    if (width <= 0.0f || height <= 0.0f)
        return;
    float left = (float(fieldPointerX) + offset) / width;
    float top = (float(fieldPointerY) + offset) / height;
    // Positions are shares of the window. With a width of 1280, the pointer at 1200 and an offset
    // of 20, left is 0.953; a hint 0.2 wide would end at 1.153, so it moves to 0.753, on the
    // pointer's other side. Height is treated alike, on its own.
    if (left + hint->GetWidth() > 1.0f)
        left -= hint->GetWidth();
    if (top + hint->GetHeight() > 1.0f)
        top -= hint->GetHeight();
    hint->set_left(left);
    hint->set_top(top);
    hint->SetVisible(true);
}

} // namespace grv
