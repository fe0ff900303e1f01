// The HUD's progress bars and price boards over the buildings and the transports, laid out
// again after the load, a purchase, a resize and the collection effects.
#include "gameplay/scene_game_play.h"

#include "core/device_manager.h"
#include "core/string_utils.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/window.h"
#include "profile/farm_kinds.h"
#include "profile/profile_manager.h"
#include "resource/mo_mesh.h"
#include "ui/game_menu.h"
#include "ui/icon_tables.h"
#include "world/building.h"

#include <algorithm>

namespace grv {

namespace {

// Rebuilds the bars and boards from nothing on each call, so no old board has to be found and
// moved. updateBuildingBoards clears the HUD and walks the buildings: an empty slot gets one
// buying board per choice, while a standing building gets a progress bar and, where they apply, an
// upgrade board and a replacement board. The two transports follow, placed from their stands. Each
// board is created by the HUD with one of these modes and then passed to dressBoard, which fills
// in price and icon. Positions come from the building's place, its model's size and a few
// exceptions by slot.
enum BoardMode : std::int32_t {
    BOARD_BUY = 0,
    BOARD_UPGRADE = 1,
    BOARD_REPLACE = 2,
    BOARD_TRANSPORT = 3
};

// Decides two things: the mirrored flag handed to addBoard, and the inward shift of this slot's
// upgrade board.
constexpr std::int32_t kMirroredSlot = 11;
constexpr std::int32_t kStorageSlot = 10;
constexpr std::int32_t kSideSlot = 6;
constexpr std::int32_t kNarrowSlot = 1; // crowded on a 1024 x 768 window
constexpr float kChoiceStart = 65.0f;
constexpr float kChoiceStep = 130.0f;
constexpr float kUpgradeHeight = 75.0f;
constexpr float kReplaceHeight = 150.0f;
constexpr float kTransportReach = 150.0f;

// How much higher each next choice of a slot stands.
float choiceRise(std::int32_t slot) {
    // The result is multiplied by the choice's index: in slot 3 the first choice is not raised,
    // the second stands 40 higher and the third 80.
    switch (slot) {
    case 1:
    case 6:
        return 10.0f;
    case 2:
    case 5:
        return 20.0f;
    case 3:
    case 4:
        return 40.0f;
    default:
        return 0.0f;
    }
}

bool narrowWindow() {
    const ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    // Matches this exact size; a smaller window does not count as narrow.
    return device.getWidth() == 1024 && device.getHeight() == 768;
}

// The board's price in its "price" label, and the product's icon in its "icon" image.
void dressBoard(ruvo::GUI::Window* board, std::int32_t price, std::int32_t iconUid) {
    if (!board)
        return;
    ruvo::GUI::Container* parts = board->GetContainer();
    if (auto* label = dynamic_cast<ruvo::GUI::Label*>(parts->FindChild("price")))
        label->SetText(u"%d", price);
    // Zero leaves the image as it is, which the upgrade and transport boards rely on.
    if (iconUid != 0)
        if (auto* icon = dynamic_cast<ruvo::GUI::Image*>(parts->FindChild("icon")))
            icon->SetTexture(getEntityIcon(iconUid));
}

} // namespace

void SceneGamePlay::updateBuildingBoards() {
    if (!gameMenu)
        return;
    GameMenu& hud = *gameMenu;
    const ProfileManager& player = ProfileManager::getInstance();
    hud.clearBoards();
    const bool narrow = narrowWindow();
    for (const std::unique_ptr<Building>& owned : buildings) {
        Building& b = *owned;
        b.setProgressBar(nullptr); // the cleared bars are gone
        const ruvo::Vector3f p = b.getPosition();
        // Without a model the size is 0, and the offsets scaled by it collapse onto the building's
        // own position.
        const float m = b.model ? b.model->getMaxSize() : 0.0f;
        // Points away from the middle of the farm. For x = 200 and m = 100 the progress bar moves
        // inward to 155 and the ordinary upgrade board outward to 270. An x of exactly 0 counts as
        // the left side.
        const float s = p.x > 0.0f ? 1.0f : -1.0f;
        const std::int32_t k = b.uid;
        const std::int32_t level = b.level;
        const std::int32_t slot = b.slot;
        const bool mirrored = slot == kMirroredSlot;
        const BuildingSlot* record = player.getBuildingSlot(slot);
        // A missing record gives 0 choices, so record is dereferenced below just where choices
        // proves it exists. The clamp also keeps the loops within kMaxKinds.
        const std::int32_t choices =
            record ? std::clamp(record->kindCount, 0, BuildingSlot::kMaxKinds) : 0;

        if (!b.emptySlot) {
            if (k == kWellUid)
                b.setProgressBar(
                    hud.addProgressBar("well", p.x + 0.8f * m, p.y + 0.6f * m, p.z, 6));
            else if (k == kStorageUid)
                b.setProgressBar(
                    hud.addProgressBar("storage", p.x - 25.0f, p.y - 0.5f * m, p.z, 4));
            else
                b.setProgressBar(
                    hud.addProgressBar("progress", p.x - 0.45f * m * s, p.y + 0.5f * m, p.z, 5));
        } else {
            if (choices < 2) {
                const std::int32_t uid = buildingLevelUid(k, level);
                dressBoard(hud.addBoard(slot, uid, p.x, p.y, p.z, BOARD_BUY,
                                        player.getPrice(k + level), mirrored),
                           player.getPrice(k + level), buildingProduct(uid));
            } else {
                // The first two choices straddle the building, at y - 65 and y + 65; a third would
                // stand at y + 195.
                for (std::int32_t i = 0; i < choices; ++i) {
                    const std::int32_t uid = record->kinds[std::size_t(i)];
                    dressBoard(hud.addBoard(slot, uid, p.x,
                                            p.y - kChoiceStart + kChoiceStep * float(i),
                                            p.z + choiceRise(slot) * float(i), BOARD_BUY,
                                            player.getPrice(uid), mirrored),
                               player.getPrice(uid), buildingProduct(uid));
                }
            }
            // An empty slot has nothing to upgrade or replace, so the rest is skipped.
            continue;
        }

        // The kind's uid plus the current level names the next level: uid 111 at level 2 gives
        // 113.
        const std::int32_t next = k + level;
        if (level < kMaxBuildingLevel && player.isUnlocked(next)) {
            const float e = buildingLevelUid(k, level) == 111 ? m * 0.75f : m;
            float dx = 0.7f * e * s;
            float dy = 0.0f;
            if (slot == kMirroredSlot) {
                // The sign is turned round here, so the board goes towards the middle.
                dx = -s * e;
            } else if (slot == kStorageSlot) {
                dx = 0.7f * e;
                dy = 0.4f * e;
            } else if (slot == kSideSlot) {
                const float h = b.model ? b.model->getMaxSizeXY() : 0.0f;
                dx = 0.5f * h;
                dy = -0.5f * h;
            }
            // Must follow the slot cases, because it overrides the dx they chose.
            if (narrow && slot == kNarrowSlot)
                dx = 0.3f * m * s;
            dressBoard(hud.addBoard(slot, next, p.x + dx, p.y + dy, p.z + kUpgradeHeight,
                                    BOARD_UPGRADE, player.getPrice(next), mirrored),
                       player.getPrice(next), 0);
        }
        if (choices > 1) {
            std::int32_t other = 0;
            // Stops at the first listed kind with another base, so one alternative is offered even
            // if the slot allows more.
            for (std::int32_t i = 0; i < choices && other == 0; ++i)
                if (buildingBaseOf(record->kinds[std::size_t(i)]) != buildingBaseOf(k))
                    other = record->kinds[std::size_t(i)];
            // The same slot is pulled in closer on a narrow window, as its upgrade board is above.
            const float f = narrow && slot == kNarrowSlot ? 0.3f : 0.65f;
            dressBoard(hud.addBoard(slot, other, p.x + f * m * s, p.y, p.z + kReplaceHeight,
                                    BOARD_REPLACE, player.getPrice(other), mirrored),
                       player.getPrice(other), buildingProduct(other));
        }
    }

    // A transport's board offers its next level.
    const std::int32_t car = kCarUid + player.getTransportLevel(ProfileManager::kCar) + 1;
    if (player.isUnlocked(car)) {
        const ruvo::Vector3f at = standPositions[0];
        // The car's board stands to the right of its stand, and the plane's below to the left of
        // its own.
        dressBoard(hud.addBoard(1, car, at.x + kTransportReach, at.y, at.z, BOARD_TRANSPORT,
                                player.getPrice(car), false),
                   player.getPrice(car), 0);
    }
    const std::int32_t plane = kPlaneUid + player.getTransportLevel(ProfileManager::kPlane) + 1;
    if (player.isUnlocked(plane)) {
        const ruvo::Vector3f at = standPositions[1];
        dressBoard(hud.addBoard(2, plane, at.x - kTransportReach, at.y, at.z, BOARD_TRANSPORT,
                                player.getPrice(plane), false),
                   player.getPrice(plane), 0);
    }
}

} // namespace grv
