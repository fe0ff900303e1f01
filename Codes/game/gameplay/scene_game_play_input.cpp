// The farm level's input: keys (Escape by status, the developer's F1), the window's resize, the
// pointer as the HUD leaves it to the field, the click on what the last drawn frame picked and
// what it does (opening the shops, starting buildings, hitting bears, moles and flying
// targets, collecting products, planting grass), and the camera's zoom share for the HUD.
//
// Every action on the field asks its action lock first; a locked one does nothing and says
// nothing.
#include "gameplay/scene_game_play.h"

#include "core/file_utils.h"
#include "core/geometry.h"
#include "core/variable.h"
#include "graphics/camera.h"
#include "gui/menu_manager.h"
#include "profile/farm_kinds.h"
#include "profile/profile_manager.h"
#include "resource/mo_mesh.h"
#include "sound/sound.h"
#include "ui/board_tables.h"
#include "ui/collections.h"
#include "ui/game_menu.h"
#include "world/building.h"
#include "world/creature.h"
#include "world/item.h"
#include "world/mole.h"

namespace grv {

namespace {

// The answers of Building::activate.
enum StartAnswer : std::int32_t {
    // The values must match what Building::activate returns; startBuilding treats any other answer
    // as nothing to report.
    START_DONE = 0,
    START_NO_MONEY = 1,
    START_NO_FIRST_INPUT = 2,
    START_NO_SECOND_INPUT = 3,
    START_NO_INPUTS = 4,
};

constexpr std::int32_t kNoMoneyNotice = 0;
constexpr std::int32_t kWellEmptyNotice = 1;
constexpr std::int32_t kStorageFullNotice = 2;
constexpr std::int32_t kSellShopTransport = 0; // the TRANSPORT event's parameter for the car
constexpr std::int32_t kBuyShopTransport = 1;
constexpr std::int32_t kMoleHit = 1; // the MOLE event's parameter for a hit
constexpr float kClickCombo = 1.0f;
constexpr float kPumpCombo = 0.1f;

ProfileManager& profile() {
    return ProfileManager::getInstance();
}

ruvo::Variable intValue(std::int32_t value) {
    return ruvo::Variable(value);
}

// Follows the same two constants as the test in the hover code, so the products that get a hint
// are those a sweep leaves lying.
bool isSpecialProduct(std::int32_t uid) {
    return uid >= SceneGamePlay::kFirstSpecialProduct && uid <= SceneGamePlay::kLastSpecialProduct;
}

} // namespace

bool SceneGamePlay::isFieldInputStatus() const {
    return isFieldInputOpen(getStatus());
}

// --- Keys and the window ------------------------------------------------------------------

void SceneGamePlay::onKeyDown(ruvo::KeyEvent key) {
    // Escape is followed by an update at once, so the new status does not wait for the next frame.
    // The marker file is looked up at each press of F1, and every key goes on to SceneGame
    // whatever was done with it here.
    if (key.key == kKeyEscape) {
        escapeKey();
        update();
    } else if (key.key == kKeyF1 && gameMenu &&
               ruvo::fileExists(ruvo::GUI::developerMarkerPath())) {
        gameMenu->toggleCheatPanel();
    }
    SceneGame::onKeyDown(key);
}

void SceneGamePlay::escapeKey() {
    // The statuses that return at once are passing or closing ones, where a key must not change
    // the course. Every status not named falls to the default and pauses, so a new one that must
    // not be paused has to be listed.
    switch (getStatus()) {
    case GAME_STATUS_TO_OPEN:
    case GAME_STATUS_TO_BEGIN:
    case GAME_STATUS_TO_PLAY:
    case GAME_STATUS_TO_FINISH:
    case GAME_STATUS_TO_EXIT:
    case GAME_STATUS_RESULTS_SCREEN:
    case GAME_STATUS_EXIT:
    case GAME_STATUS_RESTART:
        return;
    case GAME_STATUS_PAUSE:
        setStatus(GAME_STATUS_UNPAUSE);
        return;
    case GAME_STATUS_ACHIEVES_SCREEN:
        quitLevel();
        return;
    case GAME_STATUS_COLLECTIONS_SCREEN:
        if (gameMenu)
            gameMenu->collections->showSlots(false);
        setStatus(GAME_STATUS_TO_BEGIN);
        return;
    case GAME_STATUS_GOALS_SCREEN:
        setStatus(GAME_STATUS_CONFIRM_GOALS_EXIT);
        return;
    case GAME_STATUS_GOALS_PAUSE:
        if (gameMenu)
            gameMenu->showGoals(0);
        setStatus(GAME_STATUS_TO_PLAY);
        return;
    case GAME_STATUS_SHOP_SELL:
    case GAME_STATUS_SHOP_BUY:
        // The same choice of status serves both shops: with active set the level goes to the
        // pause, otherwise back to play.
        setStatus(active ? GAME_STATUS_TO_PAUSE : GAME_STATUS_TO_PLAY);
        return;
    case GAME_STATUS_CONFIRM_GOALS_EXIT:
        // Only the question is taken away; the status is not set here.
        if (gameMenu)
            gameMenu->showGoalsExitConfirmation(false);
        return;
    case GAME_STATUS_TUTORIAL_DIALOG:
        if (active) {
            setStatus(GAME_STATUS_TO_PAUSE);
            return;
        }
        showTutorialDialog(false);
        hideAllArrows();
        return;
    default:
        setStatus(GAME_STATUS_TO_PAUSE);
    }
}

// Left empty on purpose of the override: a key's release does nothing here and is not handed on to
// SceneGame.
void SceneGamePlay::onKeyUp(ruvo::KeyEvent) {}

void SceneGamePlay::onResize(std::int32_t width, std::int32_t height) {
    if (gameMenu)
        gameMenu->onResize(width, height);
    updateBuildingBoards();
    if (active)
        relayoutArrows(levelIndex + 1);
}

void SceneGamePlay::updateCamera() {
    // The base moves the camera first, so the share below is measured from its new position.
    SceneGame::updateCamera();
    if (!camera || !gameMenu)
        return;
    // The share is 1 at the far preset and 0 at the near one: with the presets 40 apart and the
    // camera 10 from the far one, it is 1 - 10 / 40 = 0.75.
    const float span = ruvo::Vector3f::distance(nearPosition, farPosition);
    const float fromFar = ruvo::Vector3f::distance(camera->getPosition(), farPosition);
    // Presets in one place leave no way to share: the boards stand as at the far preset.
    gameMenu->updateBoards(span > 0.0f ? 1.0f - fromFar / span : 1.0f);
}

// --- The pointer --------------------------------------------------------------------------

void SceneGamePlay::onPointerMove(std::int32_t x, std::int32_t y) {
    // The HUD is asked first, and what it takes never reaches the field. The pointer of -1 is what
    // the hover code then sees.
    if (gameMenu && gameMenu->onPointerMove(x, y)) {
        // Over the HUD nothing on the field is picked, lit or swept.
        fieldPointerX = fieldPointerY = -1;
        pointerX = pointerY = -1;
        return;
    }
    // The general pointer follows in every status, the field's pointer only while the field takes
    // input, so it keeps its last place behind a dialog.
    idleTime = 0.0f;
    pointerX = x;
    pointerY = y;
    if (!isFieldInputStatus())
        return;
    fieldPointerX = x;
    fieldPointerY = y;
    const GameStatus status = getStatus();
    // Sweeping works only in play. Without a held button the call returns at once.
    if (status == GAME_STATUS_PLAY || status == GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ)
        collectItemUnderPointer(true);
}

void SceneGamePlay::onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) {
    idleTime = 0.0f;
    // The HUD is told of every press. A drag starts only from a left press that it did not take
    // while the field was open, and dragCollected is cleared for the new drag.
    const bool taken = gameMenu && gameMenu->onPointerDown(x, y, button);
    if (!taken && isFieldInputStatus() && button == ruvo::BUTTON_LEFT) {
        buttonHeld = true;
        dragCollected = false;
    }
}

void SceneGamePlay::onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) {
    collectedCount = 0;
    buttonHeld = false;
    // The status is read before the HUD gets the release, since a button there may change it. The
    // later isFieldInputStatus test reads it afresh, so a click goes on only if the field was in
    // play before and is still open.
    const GameStatus status = getStatus();
    const bool playing =
        status == GAME_STATUS_PLAY || status == GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ;
    if (playing || status == GAME_STATUS_TUTORIAL_DIALOG)
        SceneGame::onPointerUp(x, y, button);
    if (gameMenu) {
        gameMenu->suspendHoverHint();
        if (gameMenu->onPointerUp(x, y, button))
            return;
    }
    if (!isFieldInputStatus() || button != ruvo::BUTTON_LEFT)
        return;
    // The figures answer whenever the field takes input, even when play is halted; the rest of the
    // field answers only in play.
    if (hoveredId == kPickCar)
        clickFigure(0);
    else if (hoveredId == kPickPlane)
        clickFigure(1);
    if (!playing)
        return;
    clickField(hoveredId);
    // clickField raises buttonHeld for its own collecting, so it is lowered again here; otherwise
    // moving the pointer afterwards would sweep up products with no button down.
    collectedCount = 0;
    buttonHeld = false;
}

void SceneGamePlay::clickFigure(std::size_t side) {
    if (ruvo::Sound* click = sounds.getSound("click"))
        click->play();
    // The rest starts again at each click, while an effect still running is left to finish and is
    // not restarted.
    npcRestTimers[side] = kFigureClickRest;
    ruvo::MOModel* effect = npcClickEffects[side].get();
    if (effect && !effect->playing)
        effect->playAnimation("process");
}

void SceneGamePlay::clickField(std::int32_t h) {
    if (h <= 0 || h >= kPickIdLimit) {
        // Of the ids outside the field's range only kPickNothing, bare ground, plants grass. A
        // drag that collected something plants none, so letting go after a sweep does not spend
        // water.
        if (h != kPickNothing || !isActionAllowed(LOCK_GRASS) || dragCollected)
            return;
        const ruvo::Rect bounds = getFieldBounds();
        // Bottom is the smaller y and top the larger, and points on the edge count as inside.
        const bool inside = pointerGround.x >= bounds.left && pointerGround.x <= bounds.right &&
                            pointerGround.y >= bounds.bottom && pointerGround.y <= bounds.top;
        if (inside)
            plantGrass(pointerGround);
        return;
    }
    ProfileManager& player = profile();
    if (h == kPickCarPlace) {
        if (isActionAllowed(LOCK_CAR_PLACE) && player.isTransportAvailable(ProfileManager::kCar)) {
            if (ruvo::Sound* click = sounds.getSound("menu_click"))
                click->play();
            // The cargo is emptied before the shop opens, so each visit starts with nothing
            // loaded. The search by id below still runs afterwards.
            player.clearCargo(ProfileManager::kCar);
            setStatus(GAME_STATUS_SHOP_SELL);
            fire(TRIGGER_EVENT_TRANSPORT, kSellShopTransport, intValue(0));
        }
    } else if (h == kPickPlanePlace) {
        if (isActionAllowed(LOCK_PLANE_PLACE) &&
            player.isTransportAvailable(ProfileManager::kPlane)) {
            if (ruvo::Sound* click = sounds.getSound("menu_click"))
                click->play();
            player.clearCargo(ProfileManager::kPlane);
            setStatus(GAME_STATUS_SHOP_BUY);
            fire(TRIGGER_EVENT_TRANSPORT, kBuyShopTransport, intValue(0));
        }
    }
    // A building that has the id counts as handled even when its lock refused, and then neither
    // bears nor moles are tried.
    bool handled = clickBuilding(h);

    if (isActionAllowed(LOCK_BEARS) && !handled)
        for (const std::unique_ptr<Creature>& creature : creatures)
            if (creature->getPickId() == h) {
                // A creature that is no bear takes the click without reacting, and still keeps it
                // from the moles.
                if (creature->isBear())
                    creature->onClick();
                handled = true;
                break;
            }

    // A striking hammer lands no second blow.
    if (isActionAllowed(LOCK_MOLES) && moleUnderPointer && !handled && hammerState != 2)
        for (const std::unique_ptr<Entity>& critter : critters)
            if (critter->getType() == ENTITY_MOLE && critter->getPickId() == h) {
                // The type test above is what makes this cast valid.
                hitMole(static_cast<Mole&>(*critter));
                break;
            }

    // This search does not look at handled, and it takes every critter that is not a mole for a
    // target. Each click on one earns combo points.
    if (isActionAllowed(LOCK_TARGETS))
        for (const std::unique_ptr<Entity>& critter : critters)
            if (critter->getType() != ENTITY_MOLE && critter->getPickId() == h) {
                critter->onClick();
                addComboPoints(kClickCombo);
                break;
            }

    // onPointerUp has already lowered the flag, and collectItemUnderPointer does nothing without
    // it, so it is raised for this one call.
    buttonHeld = true;
    collectItemUnderPointer(false);
}

// Tells whether the id belongs to a building, not whether anything was done: a locked building or
// a well with water left still answers true and ends the click for bears and moles.
bool SceneGamePlay::clickBuilding(std::int32_t h) {
    Building* found = nullptr;
    for (const std::unique_ptr<Building>& building : buildings)
        if (building->getPickId() == h) {
            found = building.get();
            break;
        }
    if (!found)
        return false;
    Building& building = *found;
    if (building.uid == kStorageUid) {
        if (isActionAllowed(LOCK_STORAGE)) {
            if (ruvo::Sound* click = sounds.getSound("menu_click"))
                click->play();
            // With the car away nothing can be sold, so the storage opens for viewing instead; the
            // same event fires in both cases.
            setStatus(profile().isTransportAvailable(ProfileManager::kCar)
                          ? GAME_STATUS_SHOP_SELL
                          : GAME_STATUS_SHOP_STORAGE);
            fire(TRIGGER_EVENT_TRANSPORT, kSellShopTransport, intValue(0));
        }
    } else if (building.uid == kWellUid) {
        // Below its top level the well starts only when the water is gone.
        if (isActionAllowed(LOCK_WELL) && (building.level >= kPumpLevel ||
                                           profile().getItemCount(ProfileManager::kWaterUid) == 0))
            startBuilding(building);
    } else {
        // Taking off the remainder of five rounds the uid down to its kind: 112 gives 110, and so
        // does 111.
        const bool mixer = building.uid - building.uid % 5 == kMixerKind;
        if (isActionAllowed(mixer ? LOCK_MIXER : LOCK_WORKSHOP))
            startBuilding(building);
    }
    return true;
}

void SceneGamePlay::reportProductionStarted(const Building& building) {
    const std::int32_t uid = buildingLevelUid(building.uid, building.level);
    const ruvo::Variable upgrade = intValue(boardUpgradeLevel(uid));
    // The uid sent is that of the building at its present level. A well reports production alone,
    // any other building reports as a workshop too.
    fire(TRIGGER_EVENT_PRODUCTION, uid, upgrade);
    if (building.uid != kWellUid)
        fire(TRIGGER_EVENT_WORKSHOP, uid, upgrade);
}

void SceneGamePlay::startBuilding(Building& building) {
    const bool well = building.uid == kWellUid;
    switch (building.activate()) {
    case START_DONE:
        // A start earns combo points except for a well at kPumpLevel or above, which can be
        // started whatever water is left.
        if (!(well && building.level >= kPumpLevel))
            addComboPoints(kClickCombo);
        reportProductionStarted(building);
        return;
    case START_NO_MONEY:
        showNotice(kNoMoneyNotice);
        break;
    case START_NO_FIRST_INPUT:
        // The zero says that no second input is missing; when both are, the two uids are passed
        // together.
        showMissingInputNotice(building, building.input1, 0);
        break;
    case START_NO_SECOND_INPUT:
        showMissingInputNotice(building, building.input2, 0);
        break;
    case START_NO_INPUTS:
        showMissingInputNotice(building, building.input1, building.input2);
        break;
    default:
        return; // an empty slot or a cycle running
    }
    // Reached only by the refusals that showed a notice; success and the default have returned
    // before it.
    if (ruvo::Sound* nothing = sounds.getSound("sfx_nothing"))
        nothing->play();
}

// --- What a click does --------------------------------------------------------------------

void SceneGamePlay::collectItemUnderPointer(bool sweeping) {
    // The one entry to collecting for both the sweep and the click. At most one item is taken at
    // each call, the first pickable one with the hovered id.
    if (!buttonHeld || hoveredId == 0)
        return;
    for (const std::unique_ptr<Item>& item : items) {
        if (!item->pickable || item->getPickId() != hoveredId)
            continue;
        // Special products are left to a click of their own, so passing over one with the button
        // held does not use it up.
        if (sweeping && isSpecialProduct(item->uid))
            continue;
        collectItem(*item);
        // Set even when the storage was full and refused the item, so that releasing the button
        // does not plant grass there.
        if (sweeping)
            dragCollected = true;
        return;
    }
}

void SceneGamePlay::collectItem(Item& item) {
    const std::int32_t kind = item.uid;
    ProfileManager& player = profile();
    if (isSpecialProduct(kind)) {
        item.consume(ITEM_REMOVAL_COLLECTED, true);
        // A special product vanishes where it lies, so its target is its own place, unlike the
        // others, which head for the storage.
        item.target = item.getPosition();
        updateBonusEffects(kind);
        player.addItem(kind);
        if (ruvo::Sound* click = sounds.getSound("click"))
            click->play();
    } else if (!player.addItem(kind)) {
        // A refused item is not consumed and stays on the field, so it can be collected once there
        // is room.
        showNotice(kStorageFullNotice);
    } else {
        ++collectedCount;
        // The item is marked as consumed and not erased here, as the caller is still walking the
        // list it belongs to.
        item.consume(ITEM_REMOVAL_COLLECTED, true);
        if (Building* storage = findStorage()) {
            item.target = storage->getPosition();
            if (storage->model)
                storage->model->playAnimation("process");
        }
        if (ruvo::Sound* click = sounds.getSound("click"))
            click->play();
        addComboPoints(kClickCombo);
        fire(TRIGGER_EVENT_STORED, 0, intValue(0));
    }
    // Sent for refused items too, with the count read after the attempt.
    fire(TRIGGER_EVENT_COUNT, kind, intValue(player.getItemCount(kind)));
}

void SceneGamePlay::hitMole(Mole& mole) {
    mole.onClick();
    // The blow that beats it is paid when the mole goes.
    if (mole.hitsLeftOfKind() <= 0)
        return;
    setHammerCursor(2);
    addComboPoints(kClickCombo);
    fire(TRIGGER_EVENT_MOLE, kMoleHit, intValue(0));
}

// Gives null when the level has no storage; collectItem then leaves the target unset and plays no
// storage animation.
Building* SceneGamePlay::findStorage() const {
    for (const std::unique_ptr<Building>& building : buildings)
        if (building->uid == kStorageUid)
            return building.get();
    return nullptr;
}

void SceneGamePlay::plantGrass(const ruvo::Vector3f& point) {
    ProfileManager& player = profile();
    // Water must be there in both cases, even for a pump that is paid in money.
    if (player.getItemCount(ProfileManager::kWaterUid) == 0) {
        showNotice(kWellEmptyNotice);
        return;
    }
    const bool pump = player.getWellLevel() >= kPumpLevel;
    if (pump) {
        // The price goes in as a negative sum. When the money does not suffice nothing is planted,
        // so payment has to come before the tufts.
        if (!player.addMoney(-kPumpPrice, ACTION_WATER_PAID, 0)) {
            showNotice(kNoMoneyNotice);
            return;
        }
    } else {
        player.removeItem(ProfileManager::kWaterUid);
    }
    // The price or the one unit of water covers the whole planting, however many tufts it makes.
    // clickField checked only the centre against the field's bounds; each tuft gets its own random
    // point within kGrassCircle of it.
    for (std::int32_t i = 0; i < kTuftsPerPlanting; ++i) {
        std::unique_ptr<Item> tuft = Item::create(kGrassUid);
        if (!tuft)
            continue;
        const ruvo::Vector2f at = ruvo::randomPointInCircle({point.x, point.y, kGrassCircle});
        tuft->setPosition(at.x, at.y, 0.0f);
        // Ownership passes to the field here, so the tuft must not be used after this call.
        addItemToField(std::move(tuft));
    }
    // Planting with a pump earns a tenth of the usual points, 0.1 against 1.
    addComboPoints(pump ? kPumpCombo : kClickCombo);
    fire(TRIGGER_EVENT_COUNT, ProfileManager::kWaterUid,
         intValue(player.getItemCount(ProfileManager::kWaterUid)));
}

} // namespace grv
