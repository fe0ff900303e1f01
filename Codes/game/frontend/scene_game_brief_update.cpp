// The story scene's per-frame update (the status step, the help text's "next", the locations'
// timer event, then the cut-scene or the hub characters), the hub characters' walk along their
// path models with their footsteps (and the credits camera on its path), and the highlight of
// the character under the pointer.
#include "frontend/scene_game_brief.h"

#include "core/device_manager.h"
#include "core/matrix.h"
#include "core/random.h"
#include "core/variable.h"
#include "resource/mo_material.h"
#include "resource/mo_mesh.h"
#include "ui/achievements_menu.h"

namespace grv {

namespace {

const char* const kProcess = "process";
const char* const kWalk = "walk";
const char* const kIdle = "idle";
constexpr float kHighlight = 1.5f;
constexpr float kPathSpeed = 1.2f;
constexpr float kFootstepVolume = 0.1f;
constexpr std::size_t kWalkerCount = 4;
constexpr std::size_t kShovelSlot = 3;

const char* const kPathTags[kWalkerCount] = {"tag_npc_1", "tag_npc_2", "tag_npc_3", "tag_npc_4"};
// The town's walkers tread on stone; the third and fourth there make no sound.
const char* const kTownFootsteps[kWalkerCount] = {"sfx_stone_walk_q_1", "sfx_stone_walk_q_2",
                                                  nullptr, nullptr};
const char* const kFootsteps[kWalkerCount] = {"sfx_walk_earth_q_1", "sfx_walk_earth_q_2",
                                              "sfx_walk_earth_q_3", "sfx_stone_walk_q_1"};

// Added to the render's own advance: the grand farm's third walker moves at 0.7 of real time.
float extraSpeed(std::int32_t id, std::size_t slot) {
    return id == SceneGameBrief::kGrandFarmHub && slot == 2 ? -0.3f : 0.0f;
}

bool isPlaying(const ruvo::MOModel& model, const char* animation) {
    return model.currentAnimation && model.currentAnimation->getAnimationName() == animation;
}

} // namespace

void SceneGameBrief::update() {
    // 1. The help text's "next" closes it.
    if (helpDialogOpen && menu && menu->takeNextPressed()) {
        menu->showDialog(false);
        helpDialogOpen = false;
        if (auto* farm = dynamic_cast<AchievementsMenu*>(menu.get()))
            farm->helpOpen = false;
    }
    // 2. The farm's help timer runs on this event, also while a help text is up.
    if (location >= kTownHub && location <= kVillageHub) {
        inCutscene = false;
        fire(TRIGGER_EVENT_TIMER, 0, ruvo::Variable(std::int32_t(0)));
    }
    // 4. Behind the loading window the front end holds the scene in GAME_STATUS_PAUSE.
    switch (getStatus()) {
    case GAME_STATUS_TO_OPEN:
        setStatus(GAME_STATUS_PLAY);
        break;
    case GAME_STATUS_TO_EXIT:
        overwriteStatus(GAME_STATUS_EXIT);
        break;
    case GAME_STATUS_PLAY:
        if (isCutscene())
            playCutscene();
        else if (location != kCreditsId)
            updateHubActors();
        break;
    default:
        break;
    }
}

void SceneGameBrief::updateHubActors() {
    // 1. The credits camera rides the credits model's path.
    if (location == kCreditsId && creditsModel) {
        if (creditsModel->currentAnimation)
            creditsModel->currentAnimation->interpolate = 0;
        creditsModel->update(double(getFrameSeconds()));
        setCameraFromTags(creditsModel->getTag("tag_credits_cam"),
                          creditsModel->getTag("tag_credits_cam_target"));
    }
    // 2. The walkers follow their paths, which move on only while they walk.
    for (std::size_t slot = 0; slot < kWalkerCount; ++slot) {
        ruvo::MOModel* npc = npcModels[slot];
        ruvo::MOModel* path = pathModels[slot].get();
        if (!npc || !path)
            continue;
        if (!path->playing)
            path->playAnimation(kProcess);
        if (isPlaying(*npc, kWalk)) {
            path->update(double(frameTime * kPathSpeed));
            const char* footstep = location == kTownHub ? kTownFootsteps[slot] : kFootsteps[slot];
            if (footstep)
                playSound(footstep, kFootstepVolume);
        }
        if (ruvo::MOTag* tag = path->getTag(kPathTags[slot]))
            placeAtTag(*npc, *tag);
        npc->update(double(extraSpeed(location, slot) * frameTime));
        if (location == kGrandFarmHub && slot == kShovelSlot && shovelModel)
            if (ruvo::MOTag* tag = npc->getTag("tag_shovel")) {
                ruvo::Matrix4f held;
                tag->getMatrix(held);
                shovelModel->transform = multiplyMatrix4(held, npc->transform);
            }
    }
    // 3. A finished animation is followed by a walk four times in five, else by a pause.
    for (ruvo::MOModel* npc : npcModels) {
        if (!npc || npc->playing)
            continue;
        npc->playAnimation(::randomInt(1, 5) >= 2 ? kWalk : kIdle);
    }
}

void SceneGameBrief::updateNpcHighlight() {
    for (std::size_t slot = 0; slot < npcModels.size(); ++slot) {
        ruvo::MOModel* npc = npcModels[slot];
        ruvo::WrappedMesh* first = npc ? npc->getWrappedMeshByIndex(0) : nullptr;
        if (!first || !first->material)
            continue;
        const bool hovered = std::int32_t(slot) + 1 == pickedId;
        first->material->highlight = hovered ? kHighlight : 0.0f;
        npcHovered[slot] = hovered;
    }
}

} // namespace grv
