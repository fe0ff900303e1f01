// grv::SceneGamePlay: the farm level being played. One object is at once the 3-D scene of the
// level, the profile's listener, the tutorial with its action locks, the holder of the level's
// game triggers and the callback target of the in-game menu; a pointer to any of those parts
// reaches the same level. The level owns every entity of its field, its in-game menu, its
// achievement checker, its level script, the model instances of its location and its content
// scope "SceneGamePlay", whose shared content outlives everything that uses it.
//
// The front end makes one level per level played, calls load, runs frame every application
// frame with the input in between, and deletes it.
//
// Files, one concern each:
//   scene_game_play.cpp           construction and tear-down, the entity lists, focus, the
//                                 camera lock and the small id mappings
//   scene_game_play_field.cpp     putting buildings, creatures and items on the field, and
//                                 the field's bounds, random points and creature list
//   scene_game_play_listener.cpp  the answers to the profile (grv::IGameHandler)
//   scene_game_play_actions.cpp   the tutorial's actions (grv::ITutorial) and the in-game
//                                 menu's callbacks (grv::IGameUICallback)
//   scene_game_play_step.cpp      the frame's update, the game step and its status machine,
//                                 opening, finishing and restarting the level, the special
//                                 products' effects, timed drops, the rescue and the hammer
//                                 cursor
//   scene_game_play_restart.cpp   the restart in place
#pragma once

#include "gameplay/game_handler.h"
#include "gameplay/game_tutorial.h"
#include "gameplay/game_ui_callback.h"
#include "gameplay/scene_game.h"
#include "gameplay/tutorial.h"
#include "world/entity.h"

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ruvo {
class MOMaterial;
class MOTag;
class Script;
class Stopwatch;
} // namespace ruvo

namespace grv {

class Achieve;
class Building;
class Creature;
class Entity;
class GameMenu;
class Item;

class SceneGamePlay : public SceneGame,
                      public IGameHandler,
                      public GameTutorial,
                      public ITutorial,
                      public IGameUICallback {
public:
    static constexpr std::int32_t kTransportCount = 2; // the car, then the plane
    static constexpr std::int32_t kTripAtHome = 3;
    static constexpr float kStopwatchInterval = 1.0f / 30.0f;
    // While the tutorial runs, the bottom of the field is kept this much higher.
    static constexpr float kTutorialFieldLift = 350.0f;
    // The water display may lag the water count by this much before the well counts as
    // differing.
    static constexpr float kWaterDisplayTolerance = 0.05f;

    // The front end and the location shown (0 town, 1 grand farm, 2 player's farm, 3 village).
    SceneGamePlay(ISceneMessage* sceneMessage, std::int32_t location);
    // Everything that uses the level's shared content goes before its content scope is popped.
    ~SceneGamePlay() override;

    // --- grv::SceneGame ----------------------------------------------------------------
    // The application lost the focus: unless the level is opening, pausing, paused or on its
    // goals screen, it pauses.
    void onDeactivate() override;
    void onActivate() override;

    // --- The field ---------------------------------------------------------------------
    // Deletes every item, building, creature, owned entity and critter.
    void clearEntities();
    // The building learns the level and takes four pick ids (itself and its three boards).
    Building& registerBuilding(std::unique_ptr<Building> building);
    // Grass is not pickable and counts as a tuft; anything else takes the next pick id.
    Item& addItemToField(std::unique_ptr<Item> item);
    // A creature comes onto the field: it joins the level (init), stands at a random field
    // point; a bear takes a pick id and is counted on the field, any other kind in the
    // profile; COUNT (kind; the profile's count). Still to come with the creature services:
    // the free-place tries and the fall.
    Creature& addCreature(std::unique_ptr<Creature> creature);
    // The field rectangle narrowed by the margins: left and right by fieldMarginX cells, the
    // top by fieldMarginTop cells; the bottom lifted while the tutorial runs. left is the
    // smallest x, bottom the smallest y.
    ruvo::Rect getFieldBounds();
    // A point of the field bounds at height 0: x, then y.
    ruvo::Vector3f getRandomFieldPoint();
    // The creature pointers; the creatures stay the level's.
    std::vector<Creature*> getCreatures() const;
    // The creatures and the buildings, each by decreasing distance from the renderer's
    // camera, the farthest first; equal distances keep their order. Nothing without a camera.
    void sortForDrawing();

    // --- Small operations --------------------------------------------------------------
    // Unlocking is refused while the tutorial holds the camera (cameraLockState 2).
    void setCameraLocked(bool locked);
    bool canSpawnMoles() const;
    // 3 for creatures (1 to 99), 1 for buildings (100 to 199), 2 for transports (200 to 299),
    // 4 for items (300 to 517), 0 otherwise: the grv::EntityType codes.
    static std::int32_t entityCategory(std::int32_t uid);
    // The product uid a building of the kind makes (by the kind rounded down to five); 0 for
    // none.
    static std::int32_t buildingProduct(std::int32_t kind);
    // A building's hover caption: its localised name and its level, "%s %d".
    static std::u16string buildingCaption(const std::u16string& nameKey, std::int32_t level);
    // The profile's displayed water level still lags its water count.
    bool waterDisplayDiffers() const;

    // --- grv::IGameHandler (the profile's listener) --------------------------------------
    void onBasketChanged(std::int32_t transport, std::int32_t uid, std::int32_t count) override;
    void onTransportDeparted(std::int32_t transport) override;
    void onTransportReturned(std::int32_t transport) override;
    void onTransportArrived(std::int32_t transport) override;
    void onEntityUnlocked(std::int32_t uid) override;
    void spawnEntity(std::int32_t uid) override;
    void removeEntity(std::int32_t uid) override;
    void onCountChanged(std::int32_t uid, std::int32_t count) override;
    void onLevelResult(std::int32_t item) override;
    void onAchievementEarned(std::int32_t index) override;
    void onMoneyChanged(std::int32_t amount) override;
    bool isActionAllowed(std::int32_t amount, std::int32_t actionKind,
                         std::int32_t target) override;

    // --- grv::ITutorial ----------------------------------------------------------------
    void stepGame() override;
    void showTutorialText(const std::string& textKey, bool freeze) override;
    void showTutorialDialog(bool open) override;
    bool takeTutorialNext() override;
    bool takeSkipConfirmed() override;
    void enableDialogInput(bool enabled) override;
    void tutorialHook(std::int32_t value) override;
    void showArrow(const std::string& name, const char* textKey, std::int32_t target,
                   std::int32_t width, std::int32_t height, bool flag) override;
    void hideArrow(const std::string& name) override;
    bool isArrowShown(const std::string& name) override;
    void hideAllArrows() override;
    void fadeSpotlight() override;
    void dropProductOfKind(std::int32_t kind) override;
    void dropProductAndSendMole(std::int32_t kind, std::int32_t grade) override;
    void showOwlPath() override;
    void spawnFlyingTarget() override;
    void spawnBear() override;
    void setComboFrozen(bool frozen) override;
    void setComboLimit(std::int32_t limit) override;
    void setComboPoints(std::int32_t points) override;
    void extendMedalTimes(std::int32_t ms) override;
    void plantGrassAtRandom(std::int32_t count) override;
    void collectItemsOfKind(std::int32_t kind) override;
    void tutorialBuyAnimal(std::int32_t kind) override;
    void buyBuildingByUid(std::int32_t uid) override;
    void openShop(std::int32_t mode) override;
    void closeSellShop() override;
    void startProductionOfKind(std::int32_t uid) override;
    void addToBasket(std::int32_t transport, std::int32_t uid, std::int32_t count) override;
    void dispatchTransport(std::int32_t transport) override;
    void hitRaisedMoles() override;
    void beatRaisedMoles() override;
    void clickFlyingTargets() override;
    void cageAllBears() override;
    void tutorialAddComboPoints(float points) override;
    void upgradeBuildingByUid(std::int32_t uid) override;
    void refreshProductionTimer(std::int32_t uid) override;
    void selectShopItem(std::int32_t uid) override;
    void showTutorialHint(const std::string& name, const std::string& textKey,
                          std::int32_t iconUid) override;
    void setTutorialHold(bool held) override;
    void clearDialogPause() override;

    // --- grv::IGameUICallback ------------------------------------------------------------
    // A click (GUI event 1) fires (7, 0, the control's name), the pointer entering a control
    // (event 3) fires (7, 1, the name); other events fire nothing.
    void onControlEvent(ruvo::GUI::Control* control, std::int32_t type, std::int32_t x,
                        std::int32_t y, std::int32_t extra) override;
    bool isTutorialActive() override;
    bool isActionLocked(std::int32_t index) override;
    bool isActionAllowed(std::int32_t index) override;
    // Fires the leaving event (11, 3, the elapsed level time), then writes GAME_STATUS_EXIT on
    // top of the status stack as it is, with no rule and no clock.
    void quitLevel() override;

    // --- Entities (the level owns every one) ---------------------------------------------
    std::vector<std::unique_ptr<Creature>> creatures; // animals and bears
    std::vector<std::unique_ptr<Building>> buildings;
    std::list<std::unique_ptr<Entity>> ownedEntities;
    std::vector<std::unique_ptr<Item>> items;    // grass and products
    std::list<std::unique_ptr<Entity>> critters; // moles and flying targets
    // Grass tufts on the field. Wide enough for any number of plantings.
    std::int32_t grassCount = 0;
    std::int32_t creatureCounter = 0;
    std::int32_t fieldMarginX = 2;   // cells off the left and the right
    std::int32_t fieldMarginTop = 2; // cells off the top
    std::int32_t fieldMarginThird = 2;
    std::int32_t nextPickId = kPickFirstFree;

    // --- Level parameters ----------------------------------------------------------------
    std::int32_t levelIndex = 0;
    // Named global events of the level script.
    std::map<std::string, float> globalEvents;
    std::unique_ptr<ruvo::Script> levelScript;
    bool aiTickEnabled = true;
    std::unique_ptr<GameMenu> gameMenu;
    std::unique_ptr<Achieve> achieve;
    // Achievements earned while the level ran; the results read it.
    std::int32_t achievementsAwarded = 0;

    // --- Combometer ----------------------------------------------------------------------
    float comboValue = 0.0f;
    float comboReward = 0.0f; // the last reward paid: 20, 50, 100 or 300
    float comboShown = 0.0f;
    float comboTime = 0.0f; // game-time milliseconds of the last rise
    bool comboRewardFlag = false;
    std::uint32_t comboLimit = 0; // 0: no limit

    // --- Critter spawning ----------------------------------------------------------------
    float moleChance = 0.3f;
    std::array<std::int32_t, 3> molesLeft{}; // by mole kind
    std::int32_t molesOnField = 0;
    std::int32_t molesSpawned = 0;
    bool molesEnabled = true;
    std::uint32_t lastMoleTime = 0; // level-clock milliseconds
    float bearChance = 0.1f;
    std::uint32_t lastBearTime = 0; // level-clock milliseconds
    bool bearsEnabled = true;
    std::uint32_t lastTargetTime = 0; // level-clock milliseconds
    std::int32_t bearsOnField = 0;
    std::int32_t bearsTotal = 0;

    // --- The location (owned instances, unless marked shared) ----------------------------
    std::array<ruvo::MOModel*, 2> npcModels{}; // shared
    std::array<std::vector<std::string>, 2> npcActions;
    std::array<std::unique_ptr<ruvo::MOModel>, 2> npcClickEffects;
    std::array<std::unique_ptr<ruvo::MOModel>, 2> animNpcModels;
    std::array<std::unique_ptr<ruvo::MOModel>, 4> envTrees;
    std::array<std::unique_ptr<ruvo::MOModel>, 4> planetTrees;
    std::vector<ruvo::MOTag*> envTreeTags;            // of the location model
    std::vector<ruvo::MOTag*> planetTreeTags;         // of the location model
    std::array<ruvo::MOMaterial*, 3> treeMaterials{}; // summer, autumn, winter; shared
    std::unique_ptr<ruvo::MOModel> vane;
    // Shared models with running animations; null where the location has none.
    std::array<ruvo::MOModel*, 2> clouds{};
    ruvo::MOModel* godRays = nullptr;
    ruvo::MOModel* leafFall = nullptr;
    ruvo::MOModel* leafFallBack = nullptr;
    ruvo::MOModel* rainbow = nullptr;
    ruvo::MOModel* tornado = nullptr;
    ruvo::MOModel* tornadoPath = nullptr;
    ruvo::MOModel* blizzard = nullptr;
    ruvo::MOModel* lampGlow = nullptr;
    ruvo::MOModel* eagle = nullptr;
    ruvo::MOModel* eaglePath = nullptr;
    ruvo::MOModel* vulture = nullptr;
    ruvo::MOModel* vulturePath = nullptr;
    ruvo::MOModel* sand = nullptr;
    std::array<ruvo::MOModel*, 3> bugs{};
    ruvo::MOModel* bugsPath = nullptr;
    std::array<ruvo::MOTag*, 3> bugTags{};
    ruvo::MOModel* animGrass = nullptr;
    std::unique_ptr<ruvo::MOModel> bird;

    // --- The transports ------------------------------------------------------------------
    std::unique_ptr<ruvo::MOModel> carModel;
    std::unique_ptr<ruvo::MOModel> planeModel;
    std::unique_ptr<ruvo::MOModel> transportCar; // the HUD strips
    std::unique_ptr<ruvo::MOModel> transportPlane;
    std::array<std::unique_ptr<ruvo::MOModel>, kTransportCount> transportStart;
    std::array<std::unique_ptr<ruvo::MOModel>, kTransportCount> transportFinish;
    std::array<std::unique_ptr<ruvo::MOModel>, kTransportCount> upgradeEffects;
    std::array<bool, kTransportCount> upgradeEffectActive{};
    // Shared textures: the ground trail, the column, two clouds and the selection ring.
    ruvo::Texture* trailTexture = nullptr;
    ruvo::Texture* columnTexture = nullptr;
    std::array<ruvo::Texture*, 2> cloudTextures{};
    ruvo::Texture* selectionTexture = nullptr;
    // 0 leaving, 1 away, 2 returning, 3 at home.
    std::array<std::int32_t, kTransportCount> tripState{kTripAtHome, kTripAtHome};

    // --- Cursors and camera --------------------------------------------------------------
    win::HCURSOR defaultCursor = nullptr;
    win::HCURSOR hammerCursor1 = nullptr;
    win::HCURSOR hammerCursor2 = nullptr;
    // 0 free, 1 locked or unlocked by the level, 2 held by the tutorial.
    std::int32_t cameraLockState = 0;
    // On game time; the first paces the transport strips.
    std::array<std::unique_ptr<ruvo::Stopwatch>, 3> stopwatches;

    std::int32_t tutorialShopCounter = 0;

    // --- The game step (scene_game_play_step.cpp) -----------------------------------------
    // A field added to the level must get its constructed value back in resetToConstructed
    // (scene_game_play_restart.cpp), or a restarted level starts with what the last one left.
    static constexpr std::uint32_t kHammerStrikeMs = 100;
    static constexpr std::uint32_t kRescueDelayMs = 7000;
    static constexpr float kBoostSeconds = 30.0f;

    // A drop of animals after a delay of level time; kept for the level's life once done.
    struct TimedDrop {
        std::uint32_t delay = 0; // ms of level clock from dropClockStart
        std::int32_t kind = 0;
        std::uint32_t count = 0;
        bool done = false;
    };

    // One frame before anything is drawn: the tutorial's step machine or the game step by
    // status, then the spotlight.
    void update() override;
    // Status 1: the ambient loops (when the sound manager runs and "trees" is not playing yet),
    // then the goals screen, and the drop clock starts.
    void openLevel();
    // Only in GAME_STATUS_PLAY: the medal by the elapsed level time, the profile's result, the
    // level's end events; the combo stream stops.
    void finishLevel();
    // Statuses 6 and 31: the level starts afresh in the same object, back to its constructed
    // state with its content scope and HUD made anew, then loaded again from status 1.
    void restartInPlace();
    // The special products' effects; kind 326, 327 or 328 also starts that product's effect.
    void updateBonusEffects(std::int32_t kind);
    // A count below 0 is taken as 0, with a warning. The kind's assets are loaded at once.
    void addTimedDrop(std::int32_t delay, std::int32_t kind, std::int32_t count);
    void updateRescue();
    // 0 the level's cursor, 1 and 3 the raised hammer, 2 the striking one; a hammer shows only
    // while hitting moles is allowed (lock 11).
    void setHammerCursor(std::int32_t state);
    // Where bear i (1 to count - 1) of a drop stands beside the first, which stands at first:
    // turned from the direction towards the field origin by i x pi / (count + 2), at 1.5 x the
    // bear's extent x the level number's factor (1 up to 25, 2, 3, 4 up to 90, else 0).
    static ruvo::Vector3f besideFirstBear(const ruvo::Vector3f& first, std::int32_t i,
                                          std::int32_t count, float extent,
                                          std::int32_t levelNumber);

    // The tutorial spotlight (drawn by the world pass). start: at (x, y) with radius, closing
    // in over duration ms; hide: fading out over 1000 ms.
    void startSpotlight(float x, float y, float radius, std::int32_t duration);
    void hideSpotlight();
    // Stand-ins until the combometer and the collection effects are built: no rise, nothing
    // to apply.
    bool addComboPoints(float points);
    void applyCollectionEffects();

    std::vector<TimedDrop> timedDrops;
    std::uint32_t dropClockStart = 0; // level clock when the level opened
    std::int32_t hammerState = 0;
    std::uint32_t hammerStamp = 0; // game time
    bool moleUnderPointer = false;
    // The pick id under the pointer in the last drawn frame; -1 for nothing.
    std::int32_t hoveredId = kPickNothing;
    // The special products: 326 asks the animals for a drop, 327 streams combo points until
    // the next reward, 328 boosts production for 30 s.
    bool dropRequest = false;
    bool comboStream = false;
    float boostTime = 0.0f; // seconds
    bool rescueArmed = false;
    std::uint32_t rescueStamp = 0; // level clock
    // While set (by the tutorial) the combometer does not decay.
    bool comboDecayHold = false;
    // A transport left while a shop was open.
    bool dealDone = false;
    // 0 none, 1 start, 2 closing in, 3 moving, 4 and 5 pulsing, 6 to 8 fading out.
    std::int32_t spotState = 0;
    ruvo::Vector2f spotCentre;
    ruvo::Vector2f spotTarget;
    float spotRadius = 0.0f;
    float spotStartRadius = 0.0f;
    float spotTargetRadius = 0.0f;
    std::int32_t spotDuration = 0; // ms
    std::uint32_t spotStamp = 0;   // application time
    float spotPhase = 0.0f;
    float spotAlpha = 0.0f;
    bool spotParked = false; // faded out by a pause, shown again when it ends

private:
    // The game step's parts, in their order.
    void runStatusAction(GameStatus status);
    void stepCritters();
    void stepHammer();
    void stepTimedDrops();
    void dropCreatures(const TimedDrop& drop);
    void stepComboDecay();
    void applyStorageBonus();
    // A shop closed: its transport event, back to play, and the deal's event when a transport
    // left meanwhile.
    void closeShop(std::int32_t closed, std::int32_t dealt);
    // cameraLocked, with cameraLockState 1: the camera neither zooms nor drifts behind a popup.
    void lockCameraForPopup();
    // The cursor the level found at load.
    void setDefaultCursor();
    // Every field back to its constructed value, the content scope, HUD and checker anew.
    void resetToConstructed();
    // Stand-ins for the steps other parts of the level own: the tutorial's step machine (which
    // ends with the game step) and its help texts, the world pass's spotlight step, the bear
    // check and the timed flying targets of the critter spawning.
    void stepTutorialMachine();
    void stepTutorialText();
    void stepSpotlight();
    void stepBearSpawning();
    void stepTimedTargets();

    // The level's own model instances, before the content they were made from goes.
    void deleteLocationInstances();
    // What construction and a restart make: the stopwatches, the HUD (loaded), the
    // achievement checker, the drift switch and the bear clock.
    void makeOwnParts();
};

} // namespace grv
