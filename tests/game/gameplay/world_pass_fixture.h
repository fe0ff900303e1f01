// A farm level on the recording device for the world pass's tests: loaded (camera and lights),
// playing, with the scenery clocks of the process started afresh and the store's feature table
// put back afterwards. It makes the scenery a test needs: clips (animations of whole seconds
// that store no frames, so a model keeps its shape while its animation time runs), models of
// the sample store with clips attached, and tagged models; and it reads where the device drew.
#pragma once

#include "game/support/scene_harness.h"

#include "core/feature_table.h"
#include "gameplay/scene_game_play.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "world/item.h"

#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace worldpass {

inline ruvo::ContentManager& content() {
    return ruvo::ContentManager::getInstance();
}

inline bool samePoint(const ruvo::Vector3f& a, const ruvo::Vector3f& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

class WorldPassFixture : public scenetest::SceneHarness {
protected:
    void SetUp() override {
        SceneHarness::SetUp();
        if (HasFatalFailure())
            return;
        grv::SceneGamePlay::resetSceneryClocks();
    }
    void TearDown() override {
        destroyScene();
        // Their buffers go back before the device does.
        shared.clear();
        ruvo::FeatureTable::getInstance().Load();
        SceneHarness::TearDown();
    }

    grv::SceneGamePlay& makeLevel(std::int32_t location = 2) {
        grv::SceneGamePlay& level = makeScene<grv::SceneGamePlay>(location);
        events.watch(level);
        level.SceneGame::load(); // the camera and the lights only: each test brings its scenery
        level.setStatus(grv::GAME_STATUS_PLAY);
        // The camera stays where the base load put it, at (0, -600, 700) looking at the origin.
        level.cameraLocked = true;
        return level;
    }

    // A level for clicks on the field: makeLevel with the click sounds in its bank, on the
    // third level, where the combometer rises.
    grv::SceneGamePlay& makePlayLevel(std::int32_t location = 2) {
        grv::SceneGamePlay& level = makeLevel(location);
        level.sounds.LoadSound("store/sounds/sfx_click.wav", "click", true);
        level.sounds.LoadSound("store/sounds/sfx_menu_click.wav", "menu_click", true);
        level.sounds.LoadSound("store/sounds/sfx_nothing.wav", "sfx_nothing", true);
        level.levelIndex = 2;
        return level;
    }
    // The events since the last take, without the timer's, the combometer's and the spawns'
    // (asserted apart) and without the HUD's own: the pointer passes through the HUD's
    // container "hud", which reports its click and its entry as control events ("7 0 s:hud",
    // "7 1 s:hud") before the field acts.
    std::vector<std::string> fieldEvents() {
        std::vector<std::string> out;
        for (const std::string& line : events.take())
            if (line.rfind("0 ", 0) != 0 && line.rfind("3 ", 0) != 0 && line.rfind("2 ", 0) != 0 &&
                !isHudPassage(line))
                out.push_back(line);
        return out;
    }
    static bool isHudPassage(const std::string& line) {
        return line == "7 0 s:hud" || line == "7 1 s:hud";
    }

    // A product of the uid lying at (x, y).
    static grv::Item& product(grv::SceneGamePlay& level, std::int32_t uid, float x, float y) {
        grv::Item& item = level.addItemToField(grv::Item::create(uid));
        item.setPosition(x, y, 0.0f);
        return item;
    }

    // An animation of seconds whole frames at one frame a second.
    ruvo::MOAnimation* clip(const std::string& name, std::int32_t seconds) {
        auto animation = std::make_unique<ruvo::MOPervertexAnimation>();
        animation->animationName = name;
        animation->frameCount = seconds;
        animation->frameRate = 1;
        animation->frameTime = 1.0f;
        animation->totalTime = float(seconds);
        clips.push_back(std::move(animation));
        return clips.back().get();
    }

    // A model of the store with the clips named (name, seconds) attached, none playing.
    std::unique_ptr<ruvo::MOModel>
    model(const char* file,
          std::initializer_list<std::pair<const char*, std::int32_t>> animations = {}) {
        std::unique_ptr<ruvo::MOModel> made(content().CreateModel(file));
        if (made)
            for (const auto& [name, seconds] : animations)
                made->AddAnimation(clip(name, seconds));
        return made;
    }
    // The same, kept by the fixture: for the level's shared models, which it does not delete.
    ruvo::MOModel*
    sharedModel(const char* file,
                std::initializer_list<std::pair<const char*, std::int32_t>> animations = {}) {
        shared.push_back(model(file, animations));
        return shared.back().get();
    }
    // A looping clip of seconds, playing.
    static void playLooped(ruvo::MOModel& m, const char* name) {
        m.playAnimation(name);
        m.looping = 1;
    }
    // A tag at a point, under its own name too (as a model file gives it).
    static ruvo::MOTag* addTag(ruvo::MOModel& m, const std::string& name, float x, float y,
                               float z) {
        ruvo::MOTag* tag = m.addTag(name);
        tag->name = name;
        tag->position = {x, y, z};
        tag->setDirty();
        return tag;
    }

    static void switchOff(const std::string& feature) {
        ruvo::FeatureTable::getInstance().loadFromText("Feature type,metha\n" + feature + ",-\n");
    }
    static void switchAllOn() { ruvo::FeatureTable::getInstance().loadFromText(""); }

    // Where each draw call since the last clearCalls drew: the translation of the world matrix
    // set last before it.
    std::vector<ruvo::Vector3f> drawnAt() const {
        std::vector<ruvo::Vector3f> out;
        ruvo::Vector3f world;
        for (const d3d9::recording::Call& call : calls()) {
            if (call.name == "SetTransform" && call.arguments.rfind("256, [", 0) == 0) {
                std::istringstream numbers(call.arguments.substr(6));
                float m[16] = {};
                for (float& value : m)
                    numbers >> value;
                world = {m[12], m[13], m[14]};
            } else if (call.name == "DrawIndexedPrimitive" || call.name == "DrawPrimitive" ||
                       call.name == "DrawPrimitiveUP" || call.name == "DrawIndexedPrimitiveUP") {
                out.push_back(world);
            }
        }
        return out;
    }
    // Whether a draw call since the last clearCalls drew at that point (within a unit).
    bool drewAt(const ruvo::Vector3f& point) const {
        for (const ruvo::Vector3f& at : drawnAt())
            if ((at - point).length() < 1.0f)
                return true;
        return false;
    }
    void clearCalls() { session->clearCalls(); }

    std::vector<std::unique_ptr<ruvo::MOAnimation>> clips;
    std::vector<std::unique_ptr<ruvo::MOModel>> shared;
};

} // namespace worldpass
