// The world map: construction and tear-down, the load, the givers' panels, the status step and
// the input handed to the menu.
#include "frontend/scene_map.h"

#include "core/file_utils.h"
#include "core/logger.h"
#include "core/matrix.h"
#include "frontend/front_end_codes.h"
#include "frontend/main_menu.h"
#include "graphics/lights.h"
#include "graphics/renderer.h"
#include "gui/container.h"
#include "gui/control.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "profile/levels_database.h"
#include "profile/profile_manager.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "ui/map_menu.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace grv {

namespace {

// The map's first-visit help, shown until hints go off or the first level is picked.
constexpr std::int32_t kMapVisitedNotice = 0;
constexpr std::int32_t kFirstLevelPickedNotice = 2;
// Tags named with this prefix and a number choose one of the numbered tree models; treeIndexOfTag
// strips it before reading the digits.
constexpr const char* kTreeNumberPrefix = "tag_planet_tree_";
constexpr const char* kAnimation = "process";
constexpr ruvo::Vector3f kLightPosition{-310.018f, 566.833f, 995.005f};

// The array index is the giver number that the profile, kNudges and giverTags use, so reordering
// the names would put panels over the wrong tags.
constexpr const char* kGiverTags[SceneMap::kGiverCount] = {
    "tag_grandpa", "tag_grandma", "tag_helper_1", "tag_elder", "tag_confect",
    "tag_mayor",   "tag_chef",    "tag_trader",   "tag_alien",
};

// The summer, autumn and winter looks of the trees.
constexpr const char* kTreeMaterials[3] = {
    "store/models/materials/planet_tree.mom",
    "store/models/materials/planet_tree_autumn.mom",
    "store/models/materials/planet_tree_winter.mom",
};

// Panels that would crowd their neighbours on a window size move by these amounts.
struct Nudge {
    std::int32_t width;  // 0: any size
    std::int32_t height; // 0: any size
    std::int32_t giver;
    float x;
    float y;
};
// A row with both sizes 0 applies on any window size, and panelNudge adds up the rows that match.
// Giver 0 moves by 28 in x on 1024x768, by -30 on 1920x1080 and not at all on other sizes.
constexpr Nudge kNudges[] = {
    {1024, 768, 0, 28.0f, 0.0f},    {1024, 768, 1, -28.0f, 0.0f}, {1024, 768, 3, 20.0f, -10.0f},
    {1024, 768, 5, -50.0f, -10.0f}, {1024, 768, 8, 0.0f, -10.0f}, {1280, 1024, 4, -50.0f, -10.0f},
    {1920, 1080, 0, -30.0f, 0.0f},  {1920, 1080, 1, 30.0f, 0.0f}, {0, 0, 6, 50.0f, 0.0f},
};

ruvo::ContentManager& content() {
    return ruvo::ContentManager::getInstance();
}

ruvo::Renderer* renderer() {
    return ruvo::DeviceManager::getInstance().getRenderer();
}

// The named animation attached, playing and looping from its first frame.
void startLooping(ruvo::MOModel& model, const std::string& animationPath) {
    // A missing animation is tolerated: the model keeps the clips it already has, and the playback
    // fields are set all the same.
    if (ruvo::MOAnimation* animation = content().LoadAnimation(animationPath))
        model.AddAnimation(animation);
    model.playAnimation(kAnimation);
    model.looping = 1;
    model.playing = 1;
    restartModelAnimation(&model);
}

// An owned instance of a shared model with its looping animation; null without the model.
std::unique_ptr<ruvo::MOModel> loopingInstance(const std::string& modelPath,
                                               const std::string& animationPath) {
    ruvo::MOModel* shared = content().LoadModel(modelPath);
    if (!shared)
        return nullptr;
    // The instance belongs to the scene while the shared model stays with the content manager.
    // That lets render write a transform and a material into a tree without touching the cached
    // model.
    std::unique_ptr<ruvo::MOModel> instance(ruvo::MOModel::createInstance(shared));
    if (instance)
        startLooping(*instance, animationPath);
    return instance;
}

} // namespace

// The menu needs the owner as an IMainMenu, a different interface from the one passed in, hence
// the dynamic_cast. It yields null when the owner does not implement that interface.
SceneMap::SceneMap(ISceneMessage* owner)
    : SceneGame(owner), menu(std::make_unique<MapMenu>(dynamic_cast<IMainMenu*>(owner))),
      stopwatch(std::make_unique<ruvo::Stopwatch>(1.0f / 30.0f)) {}

SceneMap::~SceneMap() {
    stopwatch.reset();
    // The music is stopped and the menu hidden while the menu object still exists, so both calls
    // must stay ahead of menu.reset().
    menu->stopMusic();
    menu->onHide();
    menu.reset();
    for (auto& tree : trees)
        tree.reset();
    skyClouds.reset();
}

const char* SceneMap::giverTagName(std::int32_t giver) {
    // The range check comes before the array access, so a giver of -1 or 9 gives null instead of
    // reading outside the nine names.
    return giver >= 0 && giver < kGiverCount ? kGiverTags[giver] : nullptr;
}

// Starts from no offset and sums the matching rows, so a giver without a row for this size stays
// on its tag. On 1280x1024 giver 4 gets (-50, -10), while giver 6 gets (50, 0) on every size
// through its any-size row.
ruvo::Vector2f SceneMap::panelNudge(std::int32_t giver, std::int32_t width, std::int32_t height) {
    ruvo::Vector2f nudge;
    for (const Nudge& n : kNudges) {
        const bool anySize = n.width == 0 && n.height == 0;
        if (n.giver == giver && (anySize || (n.width == width && n.height == height))) {
            nudge.x += n.x;
            nudge.y += n.y;
        }
    }
    return nudge;
}

// Turns the 1-based number in a tag into a 0-based slot of trees. "tag_planet_tree_3" gives 2, and
// "tag_planet_tree_5" gives 4, which is past the last slot and so returns -1. A name without the
// full prefix keeps n at 0 and shows the first tree.
std::int32_t SceneMap::treeIndexOfTag(const std::string& tagName) {
    std::int32_t n = 0;
    const std::size_t prefix = std::strlen(kTreeNumberPrefix);
    if (tagName.compare(0, prefix, kTreeNumberPrefix) == 0) {
        const char* digits = tagName.c_str() + prefix;
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
        // otherwise make a good number look too large.
        errno = 0;
        const long value = std::strtol(digits, &end, 10);
        // A number beyond an int32 is no tree; no number at all reads 0.
        if (errno == ERANGE || value > INT_MAX || value < INT_MIN)
            return -1;
        // strtol leaves end at the start when it finds no digits; n then keeps its 0.
        if (end != digits)
            n = static_cast<std::int32_t>(value);
    }
    // 0 and 1 both end up as slot 0. A negative number is left as it is and fails the range check
    // below.
    if (n > 0)
        --n;
    return n >= 0 && n < kTreeCount ? n : -1;
}

void SceneMap::load() {
    // 1. The first visit is noted (hints on only).
    ProfileManager& profile = ProfileManager::getInstance();
    if (!profile.isHelpNotificationDone(kMapVisitedNotice))
        profile.markHelpShown(kMapVisitedNotice);

    // 2. The tree looks, the map's id, the base's camera and lights.
    for (std::size_t i = 0; i < treeMaterials.size(); ++i)
        treeMaterials[i] = content().LoadMaterial(kTreeMaterials[i]);
    // Assigned ahead of SceneGame::load(), so the base's load already runs with the map's id in
    // place.
    location = kSceneId;
    SceneGame::load();

    // 3. The preset.
    goalPosition = cameraPosition = kPresetPosition;
    // Goal and current values start equal, so the easing in frame has no distance to cover when
    // the map opens.
    goalTarget = cameraTarget = kPresetTarget;
    setCamera(kPresetPosition.x, kPresetPosition.y, kPresetPosition.z, kPresetTarget.x,
              kPresetTarget.y, kPresetTarget.z, kLoadFieldOfView);

    // 4. What the board shows.
    loadBoard();

    // 5. The frame's field of view; the renderer takes the map's lights and camera.
    setCamera(kPresetPosition.x, kPresetPosition.y, kPresetPosition.z, kPresetTarget.x,
              kPresetTarget.y, kPresetTarget.z, kFieldOfView);
    if (ruvo::Renderer* r = renderer()) {
        // loadBoard has deleted the base's lights and made new ones, so the renderer must be given
        // the pointer after that call.
        r->setLights(lights);
        r->setCamera(camera);
    }

    // 6. The menu and the panels.
    menu->load();
    // Relies on earlier steps: loadBoard has filled giverTags, and the menu that receives the
    // panels is loaded.
    buildPanels();

    // 7, 8.
    showHelpText();
    menu->playMusic();
}

void SceneMap::loadBoard() {
    ground = content().LoadModel("store/models/map_ground");
    waves = content().LoadModel("store/models/map_wave");
    if (waves)
        startLooping(*waves, "store/models/animation/map_wave");

    // The map's one light replaces the base's.
    delete lights;
    // The old object was just deleted, so the member has to be refilled before anything else reads
    // it.
    lights = new ruvo::Lights();
    lights->AddLight("base", ruvo::Light(kLightPosition.x, kLightPosition.y, kLightPosition.z, 1.0f,
                                         1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f));

    // The tags are looked up once and kept, so buildPanels can run again on a resize without
    // searching the ground. Without a ground all nine entries are null and no giver gets a panel.
    for (std::int32_t giver = 0; giver < kGiverCount; ++giver)
        giverTags[std::size_t(giver)] = ground ? ground->getTag(kGiverTags[giver]) : nullptr;

    // Files are numbered from 1 and slots from 0: planet_tree_1 goes to trees[0], matching what
    // treeIndexOfTag returns for tag number 1. A model that fails to load leaves its slot null,
    // and render skips it.
    for (std::int32_t n = 1; n <= kTreeCount; ++n)
        trees[std::size_t(n - 1)] =
            loopingInstance(ruvo::strprintf("store/models/planet_tree_%d.mob", n),
                            ruvo::strprintf("store/models/animation/planet_tree_%d.mobva", n));
    skyClouds =
        loopingInstance("store/models/map_env_clouds", "store/models/animation/map_env_clouds");
}

void SceneMap::showHelpText() {
    ruvo::GUI::Window* map = menu->mapWindow();
    if (!map)
        return;
    // isHelpNotificationDone also answers true while hints are off.
    const bool hidden =
        ProfileManager::getInstance().isHelpNotificationDone(kFirstLevelPickedNotice);
    // The two controls are handled separately, so a window layout lacking one of them still shows
    // or hides the other.
    for (const char* name : {"help-info", "help-text"}) {
        ruvo::GUI::Control* control = map->GetContainer()->FindChild(name);
        if (!control)
            continue;
        control->SetVisible(!hidden);
        if (!hidden)
            control->BringToFront();
    }
}

// Reads whatever matrices the renderer holds at this moment, so the camera must have been applied
// first, as frame does before the menu is drawn. Without a renderer the menu keeps what it had.
void SceneMap::handMatricesToMenu() {
    ruvo::Renderer* r = renderer();
    if (!r)
        return;
    ruvo::Matrix4f world, view, projection;
    r->getMatrix(ruvo::MATRIX_WORLD, world.m);
    r->getMatrix(ruvo::MATRIX_VIEW, view.m);
    r->getMatrix(ruvo::MATRIX_PROJECTION, projection.m);
    // The three setters are told apart by number alone: 1 takes the world matrix, 2 the view and 3
    // the projection.
    menu->setMapTransform1(world);
    menu->setMapTransform2(view);
    menu->setMapTransform3(projection);
}

void SceneMap::buildPanels() {
    // Clearing first makes the method repeatable; otherwise a resize would add a second set of
    // panels over the first.
    menu->clearMapPanels();
    handMatricesToMenu();
    const ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    ProfileManager& profile = ProfileManager::getInstance();
    for (std::int32_t giver = 0; giver < kGiverCount; ++giver) {
        // A giver with no levels in the profile gets no panel, and this is tested before the tag
        // so that no warning is logged for it.
        const std::vector<LevelRecord*> levels = profile.getLevelsByGiver(giver);
        if (levels.empty())
            continue;
        const ruvo::MOTag* tag = giverTags[std::size_t(giver)];
        // A ground without the tag (a damaged or missing file) leaves the giver off the map.
        if (!tag) {
            ruvo::Logger::getInstance().warning("SceneMap::buildPanels() Tag '%s' not found\n",
                                                kGiverTags[giver]);
            continue;
        }
        // The nudge is added to the tag's world position, not to screen pixels. At 1024x768 giver
        // 3 is anchored 20 further in x and 10 lower in y than its tag.
        const ruvo::Vector2f nudge = panelNudge(giver, device.getWidth(), device.getHeight());
        menu->buildMapPanel(giver, tag->position.x + nudge.x, tag->position.y + nudge.y,
                            tag->position.z, levels);
    }
}

// Moves one step per call and leaves any other status alone, so repeated calls during play have no
// effect.
void SceneMap::update() {
    switch (getStatus()) {
    case GAME_STATUS_TO_OPEN:
        setStatus(GAME_STATUS_PLAY);
        break;
    case GAME_STATUS_TO_EXIT:
        setStatus(GAME_STATUS_EXIT);
        break;
    default:
        break;
    }
}

// --- Input ------------------------------------------------------------------------------------

void SceneMap::onKeyDown(ruvo::KeyEvent key) {
    // The marker file is looked up at the key press itself, so adding or removing it takes effect
    // without reloading the map.
    if (key.key == kKeyF1 && ruvo::fileExists(ruvo::GUI::developerMarkerPath()))
        menu->showCheatButtons();
    // Escape only files a request with the front end; the scene's own status is not changed here.
    if (key.key == kKeyEscape)
        requestFrontEnd(FRONTEND_REQUEST_CLOUDS_TO_PLANET);
    // Reached for every key, F1 and Escape included, so the base handler sees those as well.
    SceneGame::onKeyDown(key);
}

// The arguments are ignored because buildPanels asks the device for its size, which decides the
// nudges.
void SceneMap::onResize(std::int32_t, std::int32_t) {
    buildPanels();
}

void SceneMap::onPointerMove(std::int32_t x, std::int32_t y) {
    SceneGame::onPointerMove(x, y);
    menu->onPointerMove(x, y);
}

void SceneMap::onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) {
    SceneGame::onPointerUp(x, y, button);
    menu->onPointerUp(x, y, button);
}

void SceneMap::onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) {
    // Unlike the move and release handlers, this one does not call the base, so it resets the idle
    // time itself.
    idleTime = 0.0f;
    menu->onPointerDown(x, y, button);
}

} // namespace grv
