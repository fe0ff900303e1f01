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
//   scene_game_play.cpp           construction (the scripts' bare level too) and tear-down,
//                                 the entity lists, focus, the camera lock and the small id
//                                 mappings
//   scene_game_play_field.cpp     putting buildings, creatures and items on the field, and
//                                 the field's bounds, random points and creature list
//   scene_game_play_listener.cpp  the answers to the profile (grv::IGameHandler)
//   scene_game_play_trips.cpp     the trip paths on the field and the HUD's trip strips
//   scene_game_play_actions.cpp   the tutorial's actions (grv::ITutorial) and the in-game
//                                 menu's callbacks (grv::IGameUICallback)
//   scene_game_play_script.cpp    the level script and the script class's methods
//   scene_game_play_bonuses.cpp   the combometer and the collection effects
//   scene_game_play_step.cpp      the frame's update, the game step and its status machine,
//                                 opening and finishing the level, the special products'
//                                 effects, timed drops, the rescue and the hammer cursor
//   scene_game_play_restart.cpp   the restart in place
//   scene_game_play_buying.cpp    buying animals, buildings and transport upgrades, and the
//                                 collection effects' boosts and animals
//   scene_game_play_boards.cpp    the HUD's progress bars and price boards
//   scene_game_play_spawning.cpp  bears, moles and flying targets coming by chance and time
//   scene_game_play_load.cpp      loading the level: sounds, location, characters, transports,
//                                 scenery, camera, cursors, the script and the level-start event
//   scene_game_play_render.cpp    the world pass: scenery, the ground pass with the removal of
//                                 finished creatures and items, trees, the entities farther
//                                 first, the vehicles, sky effects, particles, the HUD's matrices
//   scene_game_play_spotlight.cpp the tutorial spotlight's step and its overlay
//   scene_game_play_fireworks.cpp the end-of-level fireworks, streamers and the finale's fade
//   scene_game_play_notices.cpp   the level's notices through the HUD's notifications
//   scene_game_play_arrows.cpp    the tutorial's named arrows and the spotlight's fading
//   scene_game_play_input.cpp     keys, the pointer, the click on the field and what it does
//                                 (collecting, planting, hitting), the camera's zoom for the HUD
//   scene_game_play_pick.cpp      the pick of what lies under the pointer
//   scene_game_play_hover.cpp     the hover highlight and the hover hint
#pragma once

#include "core/matrix.h"
#include "core/quaternion.h"
#include "core/vector.h"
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

struct lua_State;

namespace ruvo {
class MOMaterial;
class MOTag;
class Script;
class Sound;
class Stopwatch;
class VertexBatch;
} // namespace ruvo

namespace Diluculum {
class LuaValue;
using LuaValueList = std::vector<LuaValue>;
} // namespace Diluculum

namespace grv {

class Achieve;
class Building;
class Creature;
class Entity;
class GameMenu;
class Item;
class Mole;
class Shooting;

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
    // Tries for a free place of a new creature, and the height it falls in from.
    static constexpr int kPlacementTries = 13;
    static constexpr float kFallHeight = 768.0f;
    // The field queries look no farther than this.
    static constexpr float kSearchReach = 1000.0f;

    // A creature comes onto the field: it joins the level (init); up to 13 random field
    // points are tried for one where it meets no other creature, where it falls in from 768
    // higher (action 13, "appearance" once); after 13 failures it stays at the last point
    // without the fall, and one without a model is not placed at all. A bear takes a pick id
    // and is counted on the field, any other kind in the profile; COUNT (kind; the profile's
    // count).
    Creature& addCreature(std::unique_ptr<Creature> creature);
    // The nearest item but grass nearer than 1000 (the earlier one on a tie), or none.
    Item* findNearestItem(const ruvo::Vector3f& point) const;
    // The nearest uneaten tuft nearer than 1000, or none; with no grass on the field at all
    // NO_GRASS (0; 0) fires.
    Item* findNearestGrass(const ruvo::Vector3f& point);
    // The nearest creature of the kind nearer than 1000 (the asker included), or none.
    Creature* findNearestCreature(const ruvo::Vector3f& point, std::int32_t kind) const;
    // The field rectangle narrowed by the margins: left and right by fieldMarginX cells, the
    // top by fieldMarginTop cells; the bottom lifted while the tutorial runs. left is the
    // smallest x, bottom the smallest y.
    ruvo::Rect getFieldBounds();
    // A point of the field bounds at height 0: x, then y.
    ruvo::Vector3f getRandomFieldPoint();
    // The creature pointers; the creatures stay the level's.
    std::vector<Creature*> getCreatures() const;
    // An animal stores a product for the player: the first pickable item with item's pick id
    // goes into the storage (or the storage-full notice shows) like a click's, but without
    // sound, storage animation or STORED event.
    void pickUpItem(Item* item);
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

    // What an arrow's world code points at: 10 to 12 the first active mole of that grade, 13
    // the owl, 17 the ashberry, another creature kind its first creature, a building code its
    // first building of that kind, an item uid its first item on the field; none otherwise.
    Entity* arrowTarget(std::int32_t code) const;
    // The first of the building slots 1 to 10 that offers the uid; 0 for none.
    std::int32_t slotOffering(std::int32_t uid) const;
    // Every mole among the critters gets that many hits, as clicks on it would give.
    void hitMolesTimes(std::int32_t hits);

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

    // --- Notices (scene_game_play_notices.cpp) -------------------------------------------
    // Each notice is a queued bubble, most with an arrow that lives as long as the bubble;
    // while its bubble is queued a notice only has its time started again.
    enum Notice : std::int32_t {
        NOTICE_NO_MONEY = 0,
        NOTICE_WELL_EMPTY = 1,
        NOTICE_STORAGE_FULL = 2,
    };
    // The empty-well notice shows again only this long after the last one (level clock).
    static constexpr std::uint32_t kWellNoticeGapMs = 10001;
    // The no-money notice: an arrow right of the HUD's coin and the bubble "$money_low_popup"
    // with the money icon.
    void showNoMoney() override;
    // 0: "sfx_nothing" and the no-money notice; 1 the empty well; 2 the full storage; any
    // other kind nothing.
    void showNotice(std::int32_t kind);
    // "sfx_nothing"; then, unless the water display still runs down or the last one showed
    // less than 10001 ms of level clock ago, an arrow over the well and "$empty_well_popup"
    // with the icon of the well's level.
    void showWellEmpty();
    // An arrow over the storage and "$warehouse_full" with the icon of the storage's level.
    void showStorageFull();
    // "notify_no_ingradient_<uid>": an arrow beside the building and the bubble with the
    // missing ingredients' icons (second 0 for one).
    void showMissingInputNotice(Building& building, std::int32_t first, std::int32_t second);
    // "notify_achieve_<index>" with the achievement's icon and title.
    void showAchievementNotice(std::int32_t index);
    // The first building whose uid rounded down to a multiple of 5 is kind, or none.
    Building* findBuildingOfKind(std::int32_t kind) const;
    // The empty-well notice's last showing; none yet at load.
    bool wellNoticeShown = false;
    std::uint32_t lastWellNoticeTime = 0; // level clock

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
    // The HUD's trip strips (scene_game_play_trips.cpp): shown, the vehicle's tag on the strip,
    // the strip's last animation time; the plane's heading on its strip; where the car was
    // last drawn on its strip.
    std::array<bool, kTransportCount> stripShown{};
    std::array<ruvo::MOTag*, kTransportCount> stripTags{};
    std::array<float, kTransportCount> stripTimes{};
    ruvo::Quaternionf planeHeading;
    ruvo::Vector3f carStripPosition;
    // After each drawn frame, unless the status stands the trips still: the vehicles on their
    // paths, then the strips of the trips under way.
    void postRender() override;

    // --- Cursors and camera --------------------------------------------------------------
    win::HCURSOR defaultCursor = nullptr;
    win::HCURSOR hammerCursor1 = nullptr;
    win::HCURSOR hammerCursor2 = nullptr;
    // 0 free, 1 locked or unlocked by the level, 2 held by the tutorial.
    std::int32_t cameraLockState = 0;
    // On game time; the first paces the transport strips.
    std::array<std::unique_ptr<ruvo::Stopwatch>, 3> stopwatches;

    std::int32_t tutorialShopCounter = 0;

    // --- The level script, the combometer and the collection effects ----------------------
    // The scripts' form (SceneGamePlay.new; the arguments are ignored): a bare level with its
    // bases and fields as they start, no HUD, achievement checker or stopwatches, no content
    // scope of its own, a tutorial without owner, and not the profile's listener. It is never
    // loaded, stepped or drawn, and deleting it touches nothing outside it.
    explicit SceneGamePlay(const Diluculum::LuaValueList& arguments);
    // Runs "store/scripts/levels/<name>.lua": the game's script globals and the text, then its
    // "onInit"; then the goals and boards are refreshed and the HUD's combometer shown from the
    // third level on. A missing file leaves the level without a script; a script error is
    // logged and the level goes on. True in every case.
    bool loadLevel(const char* name);
    // The same for a script already made (the level takes it over; null for none).
    bool runLevelScript(ruvo::Script* script);
    // A rise of the combometer by points x the combo rate (doubled under collection effect
    // 15), paying at most one tier; true when one of the four smaller tiers paid. Nothing on
    // the first two levels.
    bool addComboPoints(float points);
    // The active collection effects, applied to the level in their fixed order.
    void applyCollectionEffects();
    // The profile's goals recomputed and the building boards laid out again.
    void refreshLevelInformation();

    // The script class's methods: the arguments after self in, the results out; the wrong
    // count raises Diluculum::LuaError with the method's own text, a wrong type the kit's type
    // mismatch, before anything changes.
    int luaGetRandomPoint(lua_State* state); // pushes one Vector3f
    Diluculum::LuaValueList luaGetPlayer(const Diluculum::LuaValueList& params);
    Diluculum::LuaValueList luaGetCreature(const Diluculum::LuaValueList& params);
    Diluculum::LuaValueList luaGetBuilding(const Diluculum::LuaValueList& params);
    Diluculum::LuaValueList luaGetTransport(const Diluculum::LuaValueList& params);
    Diluculum::LuaValueList luaAddCreature(const Diluculum::LuaValueList& params);
    Diluculum::LuaValueList luaAddTransport(const Diluculum::LuaValueList& params);
    Diluculum::LuaValueList luaAddBuilding(const Diluculum::LuaValueList& params);
    Diluculum::LuaValueList luaAddItem(const Diluculum::LuaValueList& params);
    Diluculum::LuaValueList luaAddDropTrigger(const Diluculum::LuaValueList& params);
    Diluculum::LuaValueList luaSendGlobalEvent(const Diluculum::LuaValueList& params);
    Diluculum::LuaValueList luaGetGloabEvent(const Diluculum::LuaValueList& params);
    Diluculum::LuaValueList luaDeleteGloabEvent(const Diluculum::LuaValueList& params);
    Diluculum::LuaValueList luaSetGoldTime(const Diluculum::LuaValueList& params);
    Diluculum::LuaValueList luaSetSilverTime(const Diluculum::LuaValueList& params);
    Diluculum::LuaValueList luaSetBearChance(const Diluculum::LuaValueList& params);
    Diluculum::LuaValueList luaSetMoleChance(const Diluculum::LuaValueList& params);
    Diluculum::LuaValueList luaSetMoleCountVeteran(const Diluculum::LuaValueList& params);
    Diluculum::LuaValueList luaSetMoleCountMature(const Diluculum::LuaValueList& params);
    Diluculum::LuaValueList luaSetMoleCountBeginner(const Diluculum::LuaValueList& params);
    Diluculum::LuaValueList luaIsCollectionEffectActive(const Diluculum::LuaValueList& params);

    // Made by the script constructor.
    bool scriptMade = false;

    // --- Buying (scene_game_play_buying.cpp) -------------------------------------------
    // Behind the kind's lock (5 chicken, 6 pig, 7 cow, 8 dog, 9 cat, 10 sheep); chickens and
    // pigs at half price while "BONUS_DOLLI" is a global event; without the money the
    // no-money notice (not while the tutorial runs). Then the animal comes onto the field and
    // ANIMAL_BOUGHT (kind; 1) fires.
    void buyAnimal(std::int32_t kind) override;
    // A bare base kind buys its level 1; behind lock 18 for the mixer's first two levels, 17
    // otherwise; free, or free once by collection effect 11 when another kind replaces the one
    // there. The profile records the slot's uid (the storage's and the well's levels too); the
    // slot's building is rebuilt with the sound by level, COUNT (uid; 1) and BUILDING_BOUGHT
    // (2 empty slot, 0 upgrade, 1 replacement; uid); then the boards.
    void buyBuilding(std::int32_t slot, std::int32_t uid, std::int32_t free) override;
    // Car (1) to uid - 200, plane (2) to uid - 205, any other pays without a change; the
    // upgrade effect, TRANSPORT_UPGRADED (0; 0), the boards.
    void upgradeTransport(std::int32_t transport, std::int32_t uid) override;
    // The production boost of collection effect 5, 8 or 9 for one building.
    void boostBuilding(Building& building, std::int32_t effect);
    // A new creature of the kind joins the level as a bought animal does.
    void addNewCreature(std::int32_t kind);
    // The lock that guards buying an animal kind; 0 for none.
    static std::int32_t animalLock(std::int32_t kind);
    // A sound of the level's bank, when it has it.
    void playLevelSound(const char* name);

    // --- The HUD's boards (scene_game_play_boards.cpp) -----------------------------------
    // The HUD's boards cleared and made again: each built building's progress bar (which
    // the building keeps), the buy boards of the empty slots (one per choice of the slot's
    // record, 130 apart), the upgrade and replace boards of the built ones, and the boards of
    // the car's and the plane's next levels; each priced, the buy and replace boards with the
    // product's icon.
    void updateBuildingBoards();

    // --- Critter spawning (scene_game_play_spawning.cpp) ---------------------------------
    static constexpr std::uint32_t kBearSpawnMs = 5000;
    static constexpr std::uint32_t kTargetSpawnMs = 10000;
    static constexpr std::int32_t kMaxTimedTargets = 4;
    static constexpr std::int32_t kFruitTries = 10;
    // A chance c passes always at 1 (or above) and never at 0 (or below); otherwise when
    // randomInt(0, trunc(10 - 10c)) gives 1, so one strictly between 0.9 and 1 never passes.
    static bool passesChance(float chance);
    // The checks of every game step: a bear every 5 s of level clock by chance, and a flying
    // target at most every 10 s by chance, at most four on the field.
    void stepBearSpawning();
    void stepTimedTargets();
    // The owl's path on a location: 1 "game_grand_farm_owl_path", 2 "game_player_farm_owl_path",
    // 3 "game_village_owl_path"; null for the town and anything else.
    static const char* owlPathOf(std::int32_t location);
    // The mole check for a product just put on the field (not grass): unless bears and moles
    // are off by collection effect 6, moles cannot come or the tutorial runs, and unless the
    // chance fails, a mole of a kind with moles left grabs it; SPAWN (9 + kind; 1) and MOLE
    // (molesSpawned; 0).
    void checkMoleSpawn(Item& product);
    // The tutorial's mole of kind (its escape time 0) on the first item a mole can take: not
    // grass, not taken, not carried. No counter changes, no event. False when no item fits.
    bool sendTutorialMole(std::int32_t kind);
    // A flying target joins the critters with the next pick id, pickable and hovered; owls
    // and tumbleweeds use up one id more first.
    Shooting& addFlyingTarget(std::unique_ptr<Shooting> target);
    // Fruit of kind 2, 3 or 9 at a random environment tree but the first tag's, on the near
    // side of its tree when ten draws find it; none when the tag does not read, no tree model
    // matches or the location has fewer than two tree tags.
    std::unique_ptr<Shooting> makeFruit(std::int32_t kind);

    // --- Loading (scene_game_play_load.cpp) ----------------------------------------------
    // Turns the freshly made level into a playable farm, reporting its progress to the front
    // end; it ends in GAME_STATUS_TO_OPEN with the level-start event fired.
    void load() override;
    // The car's and the plane's models, and their "truck" and "plane" sounds, for the
    // profile's transport levels (level 0: that transport keeps what it has); also after an
    // upgrade, once its effect has played far enough (the world pass ends the effect's wait).
    void loadTransportModels();
    // How often the transport models were loaded.
    std::int32_t transportModelLoads = 0;
    // The upgrade effect over the car (1) or the plane (2), when the profile has that
    // transport; anything else does nothing.
    void playUpgradeEffect(std::int32_t transport);

    // The location model's tags (null without a location model): the vane's, and the car's
    // and the plane's stands, whose positions are copied at load.
    ruvo::MOTag* vaneTag = nullptr;
    std::array<ruvo::MOTag*, kTransportCount> standTags{};
    std::array<ruvo::Vector3f, kTransportCount> standPositions{};

    // --- World rendering (scene_game_play_render.cpp) ------------------------------------
    static constexpr float kMaxSceneryStep = 0.05f; // seconds the scenery moves at most a frame
    // The figures rest when their path host's animation passes this window, for 3 to 5 s.
    static constexpr float kRestWindowStart = 12.8f;
    static constexpr float kRestWindowEnd = 13.0f;
    static constexpr float kJustRested = -1.0f;
    // No figures walk at the places on these level indices.
    static constexpr std::int32_t kNoFiguresFirst = 7;
    static constexpr std::int32_t kNoFiguresLast = 11;
    // The last of the levels, which ends with the fireworks' finale.
    static constexpr std::int32_t kLastLevelIndex = 89;
    static constexpr std::size_t kSceneryStopwatch = 1;

    // drawLocation gates the location model and is every entity's refresh flag; groundPass
    // gates the ground pass (decals, and the removal of what finished in the last step).
    void renderWorld(bool drawLocation, bool groundPass) override;
    // The draw order of creatures and buildings: a farther from the renderer's camera than b.
    // False without a camera.
    static bool isFartherFromCamera(const Entity& a, const Entity& b);
    // The trees' and the grass's step clocks are the process's, shared by every level; tests
    // start them afresh.
    static void resetSceneryClocks();
    static float getTreeClock();
    static float getGrassClock();

    // The leaf falls' countdowns to their next fall (seconds; leafFall, leafFallBack).
    std::array<float, 2> leafCountdowns{};
    // The figures' rest timers, car side and plane side (seconds): 0 walking, kJustRested just
    // rested, above 0 resting.
    std::array<float, kTransportCount> npcRestTimers{};
    // The tags the vehicles stand at; null: the location model's "tag_car" and "tag_plane".
    std::array<ruvo::MOTag*, kTransportCount> vehicleTags{};

    // --- The tutorial spotlight (scene_game_play_spotlight.cpp) ---------------------------
    // Radii, centres and the window are in pixels; times on application time (ms).
    static constexpr float kSpotStartWidths = 5.0f; // the start radius, in window widths
    static constexpr float kSpotAlpha = 0.5f;
    static constexpr float kSpotPulse = 50.0f;
    static constexpr std::int32_t kSpotFadeMs = 1000;
    static constexpr std::uint32_t kSpotMoveMs = 1000;
    // At (x, y) with radius, closing in over duration ms from five window widths.
    void startSpotlight(float x, float y, float radius, std::int32_t duration);
    // Fading out over 1000 ms.
    void hideSpotlight();
    // One step of the spotlight's states, at the end of the frame's update.
    void stepSpotlight();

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

    // --- End-of-level fireworks (scene_game_play_fireworks.cpp) ---------------------------
    static constexpr std::size_t kSaluteSounds = 24;
    static constexpr float kFadePerSecond = 15.0f;
    static constexpr float kFadeDone = 210.0f;
    static constexpr float kFadeBlack = 255.0f;

    // A firework: its model and the variant bursting with it (either may be none when its
    // file is missing), launched at a random point or from the bottom centre.
    struct Firework {
        std::unique_ptr<ruvo::MOModel> model;
        std::unique_ptr<ruvo::MOModel> secondModel;
        bool scattered = false;
    };
    // A paper streamer falling down the screen, turning by its motion (1 to 9).
    struct Streamer {
        ruvo::Texture* texture = nullptr; // shared
        ruvo::Matrix4f matrix;            // orientation and position in pixels
        float speed = 0.0f;               // pixels a second
        float size = 0.0f;
        std::int32_t motion = 1;
    };

    // One frame of fireworks over the results screen (the world pass calls it).
    void updateFireworks();
    // Appends a firework of "store/models/<name>" with "store/models/animation/<name>" and, when
    // secondName is given, its variant; the firework clock starts again.
    void loadFirework(const std::string& name, const char* secondName, bool scattered);
    // Each loads its salvo only while no firework is loaded.
    void spawnSmallSalvo();
    void spawnLargeSalvo();
    void spawnFinale();
    void releaseFireworks();

    std::vector<Firework> fireworks;
    std::vector<Streamer> streamers;
    // The salute of each of the first 24 firework places; made by the level's loading and
    // owned by the sound manager. Empty without one.
    std::vector<ruvo::Sound*> fireworkSounds;
    float fireworkTime = 0.0f; // seconds since the salvo was loaded
    float fadeAlpha = 0.0f;    // the finale's black, 0 to 255
    std::unique_ptr<ruvo::VertexBatch> streamerBatch;

    // --- Input, picking and field clicks (scene_game_play_input.cpp, _pick.cpp, _hover.cpp) -
    static constexpr std::uint16_t kKeyEscape = 27;
    // Ids from here on are nobody's: a click on them plants nothing either.
    static constexpr std::int32_t kPickIdLimit = 10000;
    static constexpr float kPlacePickRadius = 120.0f;
    static constexpr float kFigureClickRest = 2.0f; // seconds a clicked figure stands still
    static constexpr float kGrassCircle = 80.0f;    // the tufts of a planting lie within it
    static constexpr std::int32_t kTuftsPerPlanting = 4;
    static constexpr std::int32_t kPumpLevel = 4; // the well at this level pumps for coins
    static constexpr std::int32_t kPumpPrice = 2;
    static constexpr std::int32_t kFirstSpecialProduct = 326;
    static constexpr std::int32_t kLastSpecialProduct = 328;
    static constexpr std::int32_t kMixerKind = 110;  // its buildings have their own locks
    static constexpr float kHintOffset = 30.0f;      // pixels right of and below the pointer
    static constexpr float kBoardHintOffset = 20.0f; // the same for a board's hint

    // The action locks the field's clicks and glows ask.
    enum FieldLock : std::int32_t {
        LOCK_GRASS = 1,
        LOCK_STORAGE = 2,
        LOCK_CAR_PLACE = 3,
        LOCK_PLANE_PLACE = 4,
        LOCK_MOLES = 11,
        LOCK_TARGETS = 12,
        LOCK_BEARS = 13,
        LOCK_WORKSHOP = 14,
        LOCK_MIXER = 15,
        LOCK_WELL = 16,
    };

    // The front end hands key releases here: Escape acts by status and the level then runs
    // its update once more at once; F1 opens or closes the HUD's cheat panel while the
    // developer marker exists; then the base's (F1 also switches the fog).
    void onKeyDown(ruvo::KeyEvent key) override;
    // Nothing.
    void onKeyUp(ruvo::KeyEvent key) override;
    // The HUD, the building boards, and the tutorial's arrows while it runs.
    void onResize(std::int32_t width, std::int32_t height) override;
    // The HUD sees the pointer first; a move it takes leaves nothing on the field to pick.
    // In an admitted status the field follows, and in play a held button sweeps products up.
    void onPointerMove(std::int32_t x, std::int32_t y) override;
    // A left press on the field starts a press (buttonHeld).
    void onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) override;
    // The click, on what the last drawn frame picked: the places, buildings, bears, moles,
    // flying targets and products, or grass on empty ground. Locked actions do nothing.
    void onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) override;
    // The pick, after the world pass.
    void renderOverlay() override;
    // The base's, then the HUD's boards take the zoom share: 1 - d / a, a the distance
    // between the presets, d the camera's from the far one (1 there, 0 at the near one; 1 when
    // the presets coincide).
    void updateCamera() override;

    // True for statuses 0 to 8, 10, 12, 13, 21, 24, 31, 32, 34, 38 and 39.
    bool isFieldInputStatus() const;
    // hoveredId: the id of the first pick shape that the ray through the pointer meets, in the
    // order gathered (bears, moles and flying targets, items but grass, buildings, the
    // figures, the places), even when a later one lies nearer; -1 for none, and for a pointer
    // off the window (the HUD's).
    void pickEntityUnderPointer();
    // Into the storage, or used where it lies for a special product; COUNT (kind; count)
    // last in every case.
    void collectItem(Item& item);
    // The first pickable item carrying hoveredId while the button is held; sweeping skips the
    // special products and marks the press.
    void collectItemUnderPointer(bool sweeping);
    // One hit; while the mole needs more, the hammer strikes, a combometer point and MOLE
    // (1; 0).
    void hitMole(Mole& mole);
    // Four tufts around the point for one water, or for two coins at the pump.
    void plantGrass(const ruvo::Vector3f& point);
    // The first storage building (kind 106), or none.
    Building* findStorage() const;
    // The tag of the car's (0) or the plane's (1) place: the one its vehicle follows
    // (vehicleTags) or the location model's "tag_car" and "tag_plane"; null for none. The
    // place counts only while its vehicle exists (vehicleModel).
    ruvo::MOTag* placeTag(std::size_t side) const;
    // The car's (0) or the plane's (1) model; null for none.
    ruvo::MOModel* vehicleModel(std::size_t side) const;
    // The hover highlight by lock and the hover hint, once per drawn frame (the world pass).
    void updateHoverHints();

    // hoveredId (with the game step's fields) is the pick id under the pointer in the last
    // drawn frame.
    std::int32_t lastHoveredId = kPickNothing; // seen by the last hover update
    // The pointer the field admitted last; -1 while the HUD holds it.
    std::int32_t fieldPointerX = 0;
    std::int32_t fieldPointerY = 0;
    // A left press on the field is under way; it collected a product by sweeping.
    bool buttonHeld = false;
    bool dragCollected = false;
    // Products collected by clicks (and animals) since the last release.
    std::int32_t collectedCount = 0;
    bool carPlaceHovered = false;
    bool planePlaceHovered = false;
    float carPlaceHoverTime = 0.0f; // restarts when the hovering starts
    float planePlaceHoverTime = 0.0f;

private:
    // The trips' parts: a vehicle's step on the field (0 the car, 1 the plane), a strip, its
    // trail sprites and its vehicle.
    void stepTrip(std::size_t side, ruvo::MOModel* vehicle);
    void drawStrip(std::size_t side, float stripSeconds);
    void drawTrail(ruvo::MOModel& strip);
    void drawStripVehicle(std::size_t side, float stripSeconds);
    // The world pass's parts, in their order.
    void drawClouds(float dt);
    void drawLeafFalls(float dt);
    void drawFigures(float dt);
    void drawFigure(std::size_t side, float dt);
    void drawLocationModel();
    void drawBirdsOfPrey(float dt);
    void drawGroundPass();
    void removeFinishedCreatures();
    void removeFinishedItems();
    void drawTrees(float dt);
    void drawInsects(float dt);
    void drawGrass(float dt);
    void drawVane(float dt);
    void drawTutorialSquare();
    void drawEntities(bool refresh);
    void drawVehicles(float dt);
    void drawVehicle(std::size_t side, ruvo::MOModel* vehicle, float dt);
    void drawSkyEffects(float dt);
    void handHudTransforms();
    // The HUD over the world, its pooled quads drawn and the camera applied again.
    void drawHud();
    bool fireworksDue();
    void drawSpotlight();
    // The click's parts: the figures, then in play the places and the entities under h.
    void clickFigure(std::size_t side);
    void clickField(std::int32_t h);
    // A click on the building with pick id h; false when there is none.
    bool clickBuilding(std::int32_t h);
    void startBuilding(Building& building);
    // A production cycle started: the production event, and the workshop's for a workshop.
    void reportProductionStarted(const Building& building);
    void escapeKey();
    // The hover's parts: the places' flags and vehicle glows, the entities' glows, the hint.
    void lightPlaces();
    void lightHovered();
    void fillHoverHint(std::int32_t id);
    // The hint at (x + offset, y + offset) in window fractions, put to the other side where
    // it would reach past the window's edge, and shown.
    void placeHoverHint(float offset);
    // The fireworks' parts.
    void drawFinaleFade();
    void stepStreamers(bool done);
    void addStreamer();
    void launchFireworks(bool done);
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
    // The tutorial's step machine of the level index (which ends with the game step), and its
    // help descriptions.
    void stepTutorialMachine();
    void stepTutorialText();

    // The level's own model instances, before the content they were made from goes.
    void deleteLocationInstances();
    // Destroys the two hammer cursors, first putting the default cursor back when one shows.
    void releaseHammerCursors();

    // The steps of load, in its order.
    void loadSceneSounds();
    void loadLocation(std::int32_t musicDraw);
    void loadCharacters(std::int32_t levelNumber);
    void placeLocationModel();
    void preloadSlotBuildings();
    void loadTreesAndVane();
    void loadTransportPaths();
    void loadLateContent();
    void makeFireworkSounds();
    void loadGrassAndBugs();
    void loadCursors();
    void placeCamera();
    void loadWeather();
    void clearLevelState();

    // What construction and a restart make: the stopwatches, the HUD (loaded), the
    // achievement checker, the drift switch and the bear clock.
    void makeOwnParts();
};

} // namespace grv
