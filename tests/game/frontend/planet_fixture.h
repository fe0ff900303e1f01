// The planet scene on the scene harness: the scene made on the sample store with the harness's
// front-end recorder as its owner, loaded, and stepped by every frame's draw callback as the
// front end steps it (the front end's screen state is frontEnd.screenState, 9 the planet menu
// by default). Pointer input goes straight to the scene's pointer operations, as the front end
// forwards it; the cursor counts as inside the window unless cursorInside is cleared.
#pragma once

#include "game/support/scene_harness.h"

#include "core/feature_table.h"
#include "core/matrix.h"
#include "core/quaternion.h"
#include "frontend/front_end_codes.h"
#include "frontend/scene_planet.h"
#include "graphics/camera.h"
#include "resource/locale_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace planettest {

// The scene with its parts open to the tests.
class TestPlanet : public grv::ScenePlanet {
public:
    using ScenePlanet::ScenePlanet;
    bool isCursorInWindow() const override { return cursorInside; }

    using ScenePlanet::critterPaths;
    using ScenePlanet::dragRotation;
    using ScenePlanet::hare;
    using ScenePlanet::satelliteCountdown;
    using ScenePlanet::squirrel;
    using ScenePlanet::trees;
    using ScenePlanet::ufoLight;
    using ScenePlanet::ufoLightStep;
    using ScenePlanet::ufoPath;
    using ScenePlanet::ufoPathIndex;

    bool cursorInside = true;
};

class PlanetHarness : public scenetest::SceneHarness {
protected:
    void SetUp() override {
        SceneHarness::SetUp();
        if (HasFatalFailure())
            return;
        ruvo::FeatureTable::getInstance().loadFromText("");
        ruvo::LocaleManager::getInstance().Load();
        ASSERT_TRUE(ruvo::LocaleManager::getInstance().setLanguage("English"));
        frontEnd.screenState = grv::FRONTEND_STATE_PLANET_MENU;
        makePlanet();
    }
    void TearDown() override {
        drawExtra = nullptr;
        planet.reset();
        ruvo::FeatureTable::getInstance().loadFromText("");
        SceneHarness::TearDown();
    }

    void makePlanet() {
        drawExtra = nullptr;
        planet.reset();
        planet = std::make_unique<TestPlanet>(&frontEnd);
        planet->load();
        drawExtra = [this] { planet->update(); };
    }

    static void unlockAll(grv::ProfileManager& p, bool value = true) {
        for (int i = 0; i < 4; ++i)
            p.setUnlockFlag(i, value);
    }
    static void switchOff(const std::string& feature) {
        ruvo::FeatureTable::getInstance().loadFromText("Feature type,metha\n" + feature + ",-\n");
    }

    // The orientation the scene shows.
    ruvo::Quaternionf orientation() const { return quaternionFromMatrix(planet->getRotation()); }
    static bool finite(const ruvo::Matrix4f& m) {
        for (float value : m.m)
            if (!std::isfinite(value))
                return false;
        return true;
    }
    // How far apart two orientations are: the largest difference of their matrices' elements.
    static float turnBetween(const ruvo::Matrix4f& a, const ruvo::Matrix4f& b) {
        float most = 0.0f;
        for (int i = 0; i < 16; ++i)
            most = std::fmax(most, std::fabs(a.m[i] - b.m[i]));
        return most;
    }
    // The angle (radians) between two orientations.
    static float angleBetween(const ruvo::Quaternionf& a, const ruvo::Quaternionf& b) {
        const float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
        return 2.0f * std::acos(std::fmin(dot, 1.0f));
    }

    // Where the last frame's camera shows a point of the planet body (window pixels).
    ruvo::Vector3f screenOf(const ruvo::Vector3f& onBody) const {
        ruvo::Camera& camera = *planet->getCamera();
        const ruvo::Vector3f world = planet->getRotation().transformPoint(onBody);
        const ruvo::Matrix4f view = ruvo::Matrix4f::lookAtRH(
            camera.getPosition(), camera.getTarget(), ruvo::Vector3f{0.0f, 1.0f, 0.0f});
        const ruvo::Matrix4f projection = ruvo::Matrix4f::perspectiveFov(
            camera.getFov() * 0.017453292f, camera.getAspect(), camera.getNear(), camera.getFar());
        ruvo::Viewport viewport;
        viewport.width = std::uint32_t(width);
        viewport.height = std::uint32_t(height);
        return ruvo::projectPoint(world, viewport, projection, view, ruvo::Matrix4f());
    }
    ruvo::Vector3f iconPosition(std::int32_t id) const {
        for (const auto& icon : planet->getIconSpheres())
            if (icon.id == id)
                return icon.position;
        ADD_FAILURE() << "no icon " << id;
        return {};
    }
    // The pointer over an icon, and a frame that picks.
    void pointAt(std::int32_t id, std::int32_t& x, std::int32_t& y) {
        const ruvo::Vector3f at = screenOf(iconPosition(id));
        x = std::int32_t(std::lround(at.x));
        y = std::int32_t(std::lround(at.y));
        planet->onPointerMove(x, y);
        frame();
    }

    std::unique_ptr<TestPlanet> planet;
};

} // namespace planettest
