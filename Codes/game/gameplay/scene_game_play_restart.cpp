// The farm level's restart in place: the level goes back to what construction gave it, in
// the same object (its content scope, HUD and achievement checker made anew, the profile's
// listener kept), then loads again; the next frame opens it from GAME_STATUS_TO_OPEN.
//
// Every field of the level is put back here: a field added to the level needs its line in
// resetToConstructed, or a restarted level starts with what the last one left.
#include "gameplay/scene_game_play.h"

#include "graphics/camera.h"
#include "graphics/lights.h"
#include "graphics/renderer.h"
#include "profile/achieve.h"
#include "resource/resource_manager.h"
#include "script/script.h"
#include "sound/sound_manager.h"
#include "ui/game_menu.h"
#include "world/building.h"
#include "world/creature.h"
#include "world/item.h"

namespace grv {

namespace {

const char* const kContentScope = "SceneGamePlay";

} // namespace

void SceneGamePlay::restartInPlace() {
    resetToConstructed();
    // The transports are at home with nothing on their way.
    gameMenu->setTransportPath(-2);
    requestFrontEnd(0);
    if (ruvo::SoundManager* manager = ruvo::DeviceManager::getInstance().getSoundManager())
        manager->stopAll();
    clearTriggers();
    hideAllArrows();
    showTutorialDialog(false);
    gameMenu->setTransportPath(-2);
    setStatus(GAME_STATUS_IN_RESTART);
    load();
    resetStatus();
    gameMenu->showPause(false);
    gameMenu->resetHud();
    requestFrontEnd(20);
    drift = {};
}

void SceneGamePlay::resetToConstructed() {
    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();

    // What tear-down gives back, in its order: whatever uses the level's shared content goes
    // before the content scope.
    achieve.reset();
    // The triggers went with the object; the checker's handler with them.
    clearTriggers();
    levelScript.reset();
    releaseFireworks();
    clearEntities();
    deleteLocationInstances();
    if (ruvo::SoundManager* manager = ruvo::DeviceManager::getInstance().getSoundManager())
        manager->stopAll();
    sounds.stopAll();
    sounds.sounds.clear();
    gameMenu.reset();
    delete camera;
    camera = nullptr;
    delete lights;
    lights = nullptr;
    if (ruvo::Renderer* renderer = ruvo::DeviceManager::getInstance().getRenderer()) {
        renderer->setCamera(nullptr);
        renderer->setLights(nullptr);
    }
    content.popScope();
    content.pushScope(kContentScope);

    // The status stack and the level's times (the game controller).
    resetStatus();
    levelFinished = false;
    levelStartTime = 0;
    goldTime = 0;
    silverTime = 0;
    dialogStatusSaved = false;
    savedDialogStatus = GAME_STATUS_NONE;

    // The scene base; the location, the front end and the pointer's place stay.
    resetSceneBase();

    // The tutorial and its locks.
    unlockAll();
    active = false;
    step = 0;
    showingDescription = false;
    description = 0;
    descriptions.clear();

    // The field and the level's parameters.
    grassCount = 0;
    creatureCounter = 0;
    fieldMarginX = 2;
    fieldMarginTop = 2;
    fieldMarginThird = 2;
    nextPickId = kPickFirstFree;
    levelIndex = 0;
    globalEvents.clear();
    aiTickEnabled = true;
    achievementsAwarded = 0;

    // The combometer and the critters.
    comboValue = 0.0f;
    comboReward = 0.0f;
    comboShown = 0.0f;
    comboTime = 0.0f;
    comboRewardFlag = false;
    comboLimit = 0;
    moleChance = 0.3f;
    molesLeft = {};
    molesOnField = 0;
    molesSpawned = 0;
    molesEnabled = true;
    lastMoleTime = 0;
    bearChance = 0.1f;
    bearsEnabled = true;
    lastTargetTime = 0;
    bearsOnField = 0;
    bearsTotal = 0;

    // The location's shared models and textures (the owned ones went above).
    npcModels = {};
    for (std::vector<std::string>& actions : npcActions)
        actions.clear();
    treeMaterials = {};
    clouds = {};
    godRays = leafFall = leafFallBack = rainbow = tornado = tornadoPath = nullptr;
    blizzard = lampGlow = eagle = eaglePath = vulture = vulturePath = sand = nullptr;
    bugs = {};
    bugsPath = nullptr;
    animGrass = nullptr;
    upgradeEffectActive = {};
    vaneTag = nullptr;
    standTags = {};
    standPositions = {};
    trailTexture = columnTexture = selectionTexture = nullptr;
    cloudTextures = {};
    tripState.fill(kTripAtHome);
    stripShown = {};
    stripTags = {};
    stripTimes = {};
    planeHeading = {};
    carStripPosition = {};

    // The world pass's own; the 24 salutes stay the sound manager's, and the loading makes
    // them only while there are none.
    fireworkTime = 0.0f;
    fadeAlpha = 0.0f;
    leafCountdowns = {};
    npcRestTimers = {};
    vehicleTags = {};
    transportModelLoads = 0;

    // The notices' own.
    wellNoticeShown = false;
    lastWellNoticeTime = 0;

    // Cursors (the hammers are this level's own), camera lock, the shop counter.
    releaseHammerCursors();
    defaultCursor = hammerCursor1 = hammerCursor2 = nullptr;
    cameraLockState = 0;
    tutorialShopCounter = 0;

    // The game step's own.
    timedDrops.clear();
    dropClockStart = 0;
    hammerState = 0;
    hammerStamp = 0;
    moleUnderPointer = false;
    hoveredId = kPickNothing;
    dropRequest = false;
    comboStream = false;
    boostTime = 0.0f;
    rescueArmed = false;
    rescueStamp = 0;
    comboDecayHold = false;
    dealDone = false;
    spotState = 0;
    spotCentre = {};
    spotTarget = {};
    spotRadius = spotStartRadius = spotTargetRadius = 0.0f;
    spotDuration = 0;
    spotStamp = 0;
    spotPhase = 0.0f;
    spotAlpha = 0.0f;
    spotParked = false;

    // The input's own.
    lastHoveredId = kPickNothing;
    fieldPointerX = fieldPointerY = 0;
    buttonHeld = dragCollected = false;
    collectedCount = 0;
    carPlaceHovered = planePlaceHovered = false;
    carPlaceHoverTime = planePlaceHoverTime = 0.0f;

    // The level stays the profile's listener throughout.
    makeOwnParts();
}

} // namespace grv
