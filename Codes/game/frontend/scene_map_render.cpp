// The world map's drawn frame: the camera settles on the preset, the board is drawn (ground with
// the unlocked location icons, waves, the trees on their tags, the sky clouds), then the menu
// over it through the same matrices.
#include "frontend/scene_map.h"

#include "core/device_manager.h"
#include "core/feature_table.h"
#include "gameplay/env_tree_tag.h"
#include "graphics/camera.h"
#include "graphics/renderer.h"
#include "profile/profile_manager.h"
#include "resource/mo_mesh.h"
#include "ui/map_menu.h"

namespace grv {

namespace {

// The ground's icons 1 to 4 (town, grand farm, village, player's farm) by the profile's unlock
// bytes, which run town, player's farm, village, grand farm.
constexpr struct {
    const char* mesh;
    std::int32_t unlockFlag;
} kIcons[] = {
    {"planet_icon_1", 0},
    {"planet_icon_2", 3},
    {"planet_icon_3", 2},
    {"planet_icon_4", 1},
};

// The two sizes on which the camera stands higher.
bool isCrowdedWindow(std::int32_t width, std::int32_t height) {
    return (width == 1024 && height == 768) || (width == 1280 && height == 1024);
}

ruvo::Vector3f towards(const ruvo::Vector3f& from, const ruvo::Vector3f& to, float f) {
    return {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f,
            from.z + (to.z - from.z) * f};
}

void setMeshVisible(ruvo::MOModel& model, const char* name, bool visible) {
    if (ruvo::MOMesh* mesh = model.getMesh(name))
        mesh->visible = visible ? 1 : 0;
}

} // namespace

void SceneMap::frame() {
    // 1, 2. The camera drifts onto the preset; the crowded sizes look from higher up.
    const float f = getFrameSeconds();
    cameraPosition = towards(cameraPosition, goalPosition, f);
    cameraTarget = towards(cameraTarget, goalTarget, f);
    const ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    if (isCrowdedWindow(device.getWidth(), device.getHeight()))
        cameraPosition.z = kCrowdedWindowHeight;

    // 3. The renderer takes the map's camera and lights.
    setCamera(cameraPosition.x, cameraPosition.y, cameraPosition.z, cameraTarget.x, cameraTarget.y,
              cameraTarget.z, kFieldOfView);
    ruvo::Renderer* r = device.getRenderer();
    if (!r)
        return;
    r->setLights(lights);
    r->setCamera(camera);
    r->setViewProjection(camera);

    // 4, 5.
    renderOverlay();
    render(true);
    updateMenuTransforms();
}

void SceneMap::updateMenuTransforms() {
    handMatricesToMenu();
    menu->render();
}

void SceneMap::render(bool) {
    ruvo::Renderer* r = ruvo::DeviceManager::getInstance().getRenderer();
    if (!r)
        return;
    const float dt = stopwatch ? stopwatch->elapsed() : 0.0f;
    lastStep = dt;

    // 2. The ground; its icons follow the unlocks from the next frame on.
    if (ground) {
        ground->render();
        const ProfileManager& profile = ProfileManager::getInstance();
        for (const auto& icon : kIcons)
            setMeshVisible(*ground, icon.mesh, profile.getUnlockFlag(icon.unlockFlag) != 0);
    }

    // 3.
    if (waves) {
        waves->update(dt);
        waves->render();
    }
    for (auto& tree : trees)
        if (tree)
            tree->update(dt);

    // 4. A tree on every tree tag, in its season's look.
    if (ground) {
        for (ruvo::MOTag* tag : ground->getTagsByPrefix("tag_planet_tree")) {
            const std::int32_t n = treeIndexOfTag(tag->name);
            ruvo::MOModel* tree = n >= 0 ? trees[std::size_t(n)].get() : nullptr;
            if (!tree)
                continue;
            if (ruvo::WrappedMesh* first = tree->getWrappedMeshByIndex(0))
                if (ruvo::MOMaterial* season = treeMaterials[std::size_t(envTreeSeason(tag->name))])
                    first->material = season;
            tag->getMatrix(tree->transform);
            tree->render();
        }
    }

    // 5. The sky clouds, where the machine can afford them.
    r->pushMatrix();
    if (skyClouds && ruvo::FeatureTable::getInstance().isEnabled("SCENE_MAP_CLOUD")) {
        skyClouds->update(dt);
        skyClouds->render();
    }
    r->popMatrix();
}

} // namespace grv
