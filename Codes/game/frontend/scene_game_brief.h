// grv::SceneGameBrief: the 3-D scene of the story: the four hubs where the characters hand out
// levels (ids 4 town, 5 grand farm, 6 player's farm, 7 village), the cut-scenes between levels
// (8 to 27, 27 the outro) and the credits (30), each over one of the four locations. The
// front end makes it, loads it once and drives it frame by frame.
//
// Construction, load, the help notices and tear-down are in scene_game_brief.cpp; what each
// location loads in scene_game_brief_locations.cpp; the drawn frame, the trees, the shadows and
// the picking in scene_game_brief_render.cpp; keys and the pointer in scene_game_brief_input.cpp;
// the per-frame update, the hub characters' walk and their highlight in
// scene_game_brief_update.cpp; the credits' set-up and text in scene_game_brief_credits.cpp;
// what each cut-scene puts on its stage in scene_game_brief_stage.cpp; the playback machinery
// shared by the cut-scenes, the footprints and the tracks in scene_game_brief_playback.cpp, and
// cut-scene 1 in scene_game_brief_cutscene_1.cpp; the outro's dance in
// scene_game_brief_outro.cpp.
#pragma once

#include "core/matrix.h"
#include "frontend/cutscene_actions.h"
#include "gameplay/game_triggers.h"
#include "gameplay/scene_game.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace ruvo {
struct Matrix4f;
class MOMaterial;
class MOTag;
class RibbonTrail;
class Texture;
} // namespace ruvo

namespace grv {

class BriefMenu;
class CutsceneMenu;
class IBriefScene;
struct LevelRecord;
class Shooting;

// A footprint decal of the cut-scenes: drawn at its transform, fading out with its age.
struct Footprint {
    ruvo::Texture* texture = nullptr;
    float alpha = 1.0f;
    float age = 0.0f; // a third of the frame seconds lived
    ruvo::Matrix4f transform;
};

class SceneGameBrief : public SceneGame, public GameTriggers, public ITriggerHandler {
public:
    static constexpr std::int32_t kTownHub = 4;
    static constexpr std::int32_t kGrandFarmHub = 5;
    static constexpr std::int32_t kPlayerFarmHub = 6;
    static constexpr std::int32_t kVillageHub = 7;
    static constexpr std::int32_t kCreditsId = 30;
    static constexpr std::uint16_t kKeyEscape = 27;
    static constexpr std::int32_t kOutroId = 27;
    static constexpr std::int32_t kNoGiver = 9;
    static constexpr std::int32_t kSlotCount = 9;
    // The player's farm help notices: the first shows this long after the farm opens.
    static constexpr std::int32_t kMainHelpDelayMs = 2000;

    enum Place : std::int32_t {
        PLACE_NONE = -1,
        PLACE_TOWN,
        PLACE_GRAND_FARM,
        PLACE_PLAYER_FARM,
        PLACE_VILLAGE
    };

    // owner is the front end (kept, not owned); id the hub, cut-scene or credits id. Opens the
    // content scope "SceneGameBrief", which the destructor closes.
    SceneGameBrief(ISceneMessage* owner, std::int32_t id);
    // Stops every sound, deletes the scene's own objects, the location instance and the
    // emitters, and only then gives the scene's shared content back.
    ~SceneGameBrief() override;

    void load() override;
    // The status step, the help text's "next", the locations' timer event, then the cut-scene
    // playback or the hub characters' walk.
    void update() override;
    // Key releases: Escape asks to skip a cut-scene, closes what the player's farm has open or
    // leaves; then the base's keys.
    void onKeyDown(ruvo::KeyEvent key) override;
    // Key presses: Escape leaves the credits.
    void onKeyUp(ruvo::KeyEvent key) override;
    void onResize(std::int32_t width, std::int32_t height) override;
    void onPointerMove(std::int32_t x, std::int32_t y) override;
    void onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) override;
    // The scene's models in their fixed order, the credits text, then the menu and the particles.
    void renderWorld(bool drawWorld, bool groundPass) override;
    // The picking pass: the character or building under the pointer into pickedId.
    void renderOverlay() override;

    // The credits camera and the hub characters' walk along their paths.
    void updateHubActors();
    // The character under the pointer gets the highlight, every other one none.
    void updateNpcHighlight();
    // A shadow of size under the matrix's origin, shrinking as the origin rises; nothing
    // without a texture or a size above 0.
    void drawShadow(ruvo::Texture* texture, const ruvo::Matrix4f& matrix, float size);
    // Its quad in the matrix's space: position and texture coordinates, drawn as the
    // triangles 0, 1, 2 and 3, 0, 2.
    struct ShadowVertex {
        float x, y, z, u, v;
    };
    static std::array<ShadowVertex, 4> shadowQuad(const ruvo::Matrix4f& matrix, float size);

    // The player's farm help notices.
    void onTrigger(Trigger& trigger) override;

    // Ids 8 and above but the credits play a story and end by themselves.
    bool isCutscene() const { return location >= 8 && location != kCreditsId; }
    // Plays a sound that load put into the bank once, at that volume, unless it is playing.
    void playSound(const std::string& name, float volume);

    // The location of a scene id (PLACE_NONE for the ids the story never uses).
    static Place placeOf(std::int32_t id);

    // The model's transform := the tag's matrix.
    static void placeAtTag(ruvo::MOModel& model, ruvo::MOTag& tag);

    // The trees at the env and planet tree tags, with the season materials of the hubs.
    void loadTrees();

    // --- Cut-scenes (scene_game_brief_stage.cpp, _playback.cpp, _cutscene_1.cpp) ----------
    static constexpr std::int32_t kCutsceneOne = 8;
    static constexpr std::int32_t kStageCount = 5;
    static constexpr std::int32_t kTrailCount = 5;
    static constexpr std::int32_t kWalkerCount = 4;
    // Where the chickens of the farm's cut-scenes stand on stage 1 (props 1 to 3).
    static constexpr std::array<const char*, 3> kChickenTags{"tag_chicken_1", "tag_chicken_2",
                                                             "tag_chicken_3"};
    // Load step 7: the stage, cast and props of a cut-scene id (the credits' and the outro's
    // are drawn by their own code).
    void setupCutscene();
    // One frame of the cut-scene of the scene id: the skip check, then its choreography.
    void playCutscene();
    // The scene camera on two tags (either null: the camera stays), then lights, camera, view
    // and projection to the renderer.
    void setCameraFromTags(ruvo::MOTag* cameraAt, ruvo::MOTag* targetAt);
    // The tag of stage k (1 to 5), or null with one warning per name and scene.
    ruvo::MOTag* stageTag(std::int32_t stage, const char* name);
    // The model's transform := the stage's tag; nothing without the model or the tag.
    void placeAtStageTag(ruvo::MOModel* model, std::int32_t stage, const char* name);
    // Stage k's "process" from its start: playing, not looping.
    void startStage(std::int32_t stage);
    // Stage k's animation time (0 without the stage).
    float stageTime(std::int32_t stage) const;
    bool isStagePlaying(std::int32_t stage) const;
    // The menu as the location's brief menu (null for the player-farm hub's).
    BriefMenu* briefMenu() const;
    // Plays a bank sound looped unless it is playing; stops one.
    void playSoundLooped(const std::string& name);
    void stopSound(const std::string& name);

    // Footprints: a print each time a foot tag of the walker rises past 1.5; word is the
    // walker's footFlags index.
    void stepFootprints(ruvo::MOModel& model, ruvo::Texture* texture, std::size_t word);
    // The characters' prints (npcTrailTexture), the first walker on word 0, the next on 1...;
    // a null walker keeps its word.
    void stepFootprintsOf(std::initializer_list<ruvo::MOModel*> walkers);
    void addFootprint(ruvo::MOModel& model, ruvo::Texture* texture, std::size_t word,
                      std::int32_t bit, ruvo::MOTag& tag);
    // Ages, removes and draws the prints (called by the drawing after the trails).
    void renderFootprints();
    // White with the print's alpha at that age: 150 for 2 and younger, fading to 0 at 3.
    static std::uint32_t footprintColor(float age);
    // The car's four wheel tracks (trails 0 to 3) and the robot's (trail 4).
    void addWheelTracks();
    void addRobotTrack(const ruvo::MOModel& robot);

    // The speech table's step when it is due (the first by itself, every later one on a
    // "cutscene-next" press, once a frame): the step run, or -1. A press past the table (only
    // while the closed window is still going) raises the phase and starts the table again.
    std::int32_t stepSpeeches(std::span<const SpeechStep> table);
    // Every listed character that is done plays its fidget.
    struct SlotFidget {
        std::int32_t slot;
        Fidget fidget;
    };
    void fidgetAll(std::span<const SlotFidget> fidgets);
    // The end check of a cut-scene's frame: once the letterbox is off, status 37.
    void endCutsceneAfterLetterbox();
    // The brief menu's setDialogActive (nothing without one).
    void setDialogActive(bool active);
    // Placed at the stage's tag with the tag's scale times factor.
    void placeAtStageTagScaled(ruvo::MOModel* model, std::int32_t stage, const char* name,
                               float factor = 1.0f);
    // Stage k's "process" from its start (startStage, the cursor back to 0), then advanced by
    // advance seconds so that its tags are posed at once.
    void restartStage(std::int32_t stage, float advance);

    // --- The outro (scene_game_brief_outro.cpp) ---------------------------------------------
    // Load step 7 of id 27: stages 1 to 5 of "cut_scene_outro" (stage 1 playing), then the nine
    // dancers in slots 0 to 8 with their 21 moves, walk and idle.
    void loadOutroDance();

    std::vector<Footprint> footprints;
    std::array<std::unique_ptr<ruvo::RibbonTrail>, kTrailCount> trails;

    // Shared models belong to the content scope; own ones are the scene's.
    ruvo::MOModel* smokeTubeModel = nullptr;
    std::int32_t outroStage = 0;
    float creditsScroll = 0.0f;
    float creditsFade = 120.0f;
    ruvo::MOModel* creditsModel = nullptr;
    ruvo::MOModel* shovelModel = nullptr;
    ruvo::MOModel* photoModel = nullptr;
    std::unique_ptr<ruvo::MOModel> ufoSparksModel, groundUfoModel, ufoLightModel, ufoGlowModel;
    std::array<std::int32_t, kWalkerCount> footFlags{};
    std::array<float, 4> creditsRect{};
    ruvo::Texture* shadowTexture = nullptr;
    ruvo::Texture* npcTrailTexture = nullptr;
    ruvo::Texture* chickenTrailTexture = nullptr;
    std::array<std::int32_t, 3> giverIds{kNoGiver, kNoGiver, kNoGiver};
    std::array<ruvo::MOModel*, kSlotCount> npcModels{};
    std::array<bool, kSlotCount> npcHovered{};
    std::array<std::unique_ptr<ruvo::MOModel>, 4> propModels;
    std::unique_ptr<ruvo::MOModel> wharfModel;
    std::unique_ptr<ruvo::MOModel> kiteModel, kiteTagModel;
    std::array<ruvo::MOModel*, 3> bugModels{};
    ruvo::MOModel* bugsPathModel = nullptr;
    std::array<ruvo::MOTag*, 3> bugTags{};
    std::array<std::unique_ptr<ruvo::MOModel>, 4> planetTrees, envTrees;
    std::array<ruvo::MOModel*, 5> fountainModels{};
    ruvo::MOModel* snowmanModel = nullptr;
    ruvo::MOModel* lampGlowModel = nullptr;
    std::vector<ruvo::MOTag*> snowmanTags;
    ruvo::MOModel* grassModel = nullptr;
    std::vector<ruvo::MOTag*> envTreeTags, planetTreeTags;
    ruvo::MOModel* weatherModel = nullptr;
    ruvo::MOModel* carModel = nullptr;
    std::array<ruvo::MOModel*, 2> cloudModels{};
    ruvo::MOModel* godraysModel = nullptr;
    std::array<std::unique_ptr<ruvo::MOModel>, 4> pathModels;
    // A grv::BriefMenu, or the player-farm hub menu in the player's farm hub.
    std::unique_ptr<CutsceneMenu> menu;
    std::array<std::unique_ptr<Shooting>, 4> shootingTargets;
    // Player's farm: gallery, shop, home, paddock, barn.
    std::array<ruvo::MOTag*, 5> hotspotTags{};
    ruvo::MOModel* tornadoModel = nullptr;
    ruvo::MOModel* sandModel = nullptr;
    ruvo::MOModel* tornadoPathModel = nullptr;
    // Summer, autumn, winter.
    std::array<ruvo::MOMaterial*, 3> treeMaterials{};
    std::array<ruvo::MOModel*, kStageCount> stageModels{};
    ruvo::MOTag* cameraTag = nullptr;
    ruvo::MOTag* cameraTargetTag = nullptr;
    std::int32_t cutscenePhase = 0;
    std::int32_t cutsceneStep = 0;
    bool helpDialogOpen = false;
    float frameTime = 0.0f;
    std::int32_t lastHoverPointerX = 0;
    std::int32_t lastHoverPointerY = 0;
    bool mainHelpPending = false;
    // The 3-D pass's picked character or building (0 none).
    std::int32_t pickedId = 0;
    // The lid that chose the characters of the last load (0 without an open level).
    std::int32_t latestLid = 0;

private:
    // Cut-scene frames.
    void playFallback();
    void playCutsceneOne();
    void runCutsceneOneStep();
    void idleCutsceneOne();
    // The grand farm's stories 3 to 6 (scene_game_brief_cutscene_9_13.cpp).
    void playCutscene9();
    void playCutscene9Talk();
    void playCutscene9Flight();
    void playCutscene10();
    void playCutscene11();
    void playCutscene13();

    // The town's and the village's stories 7 to 11 (scene_game_brief_cutscene_14_18.cpp).
    void playCutsceneMayorsWelcome();
    void playCutsceneChefsRequest();
    void playCutsceneTownPlans();
    void playCutsceneVillageWalk();
    void playCutsceneConfectionersDespair();

    // The grand farm's stories 12 to 14 (scene_game_brief_cutscene_20_22.cpp).
    void playCutscene20();
    void playCutscene20Arrival();
    void playCutscene20Crash();
    void playCutscene21();
    void playCutscene22();

    // The player's farm's, the town's and the grand farm's late stories and the introduction
    // (scene_game_brief_cutscene_23_26.cpp).
    void playCutscene23();
    void playRescueWalk();
    void playRescueStare();
    void playRescueLift();
    void playRescueDrop();
    void liftUnderSaucer(std::int32_t stage);
    void playCutscene24();
    void playGatheringArrivals();
    void fidgetWhileWaiting();
    void playCutscene25();
    void playCutscene26();

    // The outro (scene_game_brief_outro.cpp): walking in, the dance loop while the credits
    // last, the turn and the end pose.
    void playOutro();

    // Stage set-up (scene_game_brief_stage.cpp).
    void loadStages(const char* folder, std::int32_t count);
    void loadCharacter(std::size_t slot, const char* model,
                       const std::vector<const char*>& animations);
    void loadAvatar(std::size_t slot, bool childOnly, bool adultOnly);
    // An own instance of a prop model with its animation files (full stems), selected and
    // playing when play is given, placed at a stage 1 tag when at is given.
    std::unique_ptr<ruvo::MOModel> makeProp(const char* model,
                                            const std::vector<const char*>& animations,
                                            const char* extension, const char* playing, bool loop,
                                            const char* at);
    // Props 1 to 3: chickens at their stage 1 tags, idling.
    void makeChickens(const std::vector<const char*>& animations);
    void makeTrails(std::size_t count);
    void loadTruckSound();
    void useCameraTags(const char* cameraAt, const char* targetAt);
    void makeUfoLight();
    void makeUfoGlow(bool fullSet, bool loop);
    // A stage tag missing during the playback.
    void warnMissingInPlay(const std::string& name);

    // The credits: their characters, paths and camera model (scene_game_brief_credits.cpp).
    void setUpCredits();
    void drawCreditsText();
    void drawTrees();
    // The hub's level for the character in the slot picked; an empty list offers nothing.
    std::vector<LevelRecord*> levelsOffered() const;
    void offerLevel(const std::vector<LevelRecord*>& levels);
    void clickBuilding();
    void hoverBuilding(std::int32_t x, std::int32_t y);
    // The 3-D input waits for the farm's first help, and a location's for its confirmation.
    bool isSceneInputBlocked();
    IBriefScene* briefScene() const;

    // Location loads (scene_game_brief_locations.cpp).
    void loadLocation();
    void loadTown();
    void loadGrandFarm();
    void loadPlayerFarm();
    void loadVillage();
    // The location model into locationModel (shared until load makes it an instance).
    void loadLocationModel(const char* path);
    void loadSkyBox(const char* path);
    void loadMusic(const char* path);
    void makeBriefMenu();
    void makeShootingTargets();
    void placeCharacter(std::size_t slot, const char* model,
                        const std::vector<const char*>& animations, const char* tag,
                        const char* selected, bool loopSelected);
    void makePath(std::size_t slot);
    // A shared model playing "process" from the animation of path.
    ruvo::MOModel* sharedPlaying(const std::string& model, const std::string& animation,
                                 bool fromStart = false);
    std::unique_ptr<ruvo::MOModel> ownPlaying(const std::string& model,
                                              const std::string& animation, float advance);
    // The location's tag, or null with one warning per name and load.
    ruvo::MOTag* requireTag(const char* name);
    // A model with meshes, or false with one warning per path and load.
    bool requireModel(const ruvo::MOModel* model, const std::string& path);
    void warnMissing(const std::string& what, const std::string& name);

    void loadCommonSounds();
    void armHelpNotices();
    // The sound of name in the bank, or null with one warning per name and load.
    ruvo::Sound* requireSound(const char* name);

    std::set<std::string> warned;
    std::string pathModelName;
    std::string pathAnimationName;
};

} // namespace grv
