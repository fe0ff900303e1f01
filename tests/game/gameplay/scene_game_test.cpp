// The 3-D scene base on the scene harness: its starting state and loading, the drawn frame and
// its order (nothing while opening, nothing but the camera without the 3-D switch, fog and the
// sky box by their switches), the wheel's zoom steps and the zoom blend, the ground point under
// the pointer, the drift with its 3-second rule and its bound, the camera the profile keeps,
// the pick-sphere ray tests, the front-end request and the destructor.
#include "game/support/scene_harness.h"

#include "graphics/lights.h"
#include "resource/mo_emitter.h"
#include "resource/mo_mesh.h"
#include "system/system.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using grv::SceneGame;
using ruvo::Vector3f;
using scenetest::ImmediateDraw;
using scenetest::SceneHarness;

constexpr std::uint32_t kSkyFvf =
    d3d9::D3DFVF_XYZ | d3d9::D3DFVF_NORMAL | d3d9::D3DFVF_TEX1 | d3d9::D3DFVF_TEXCOORDSIZE3(0);
// What the test scene's world pass draws, so its place among the draws shows.
constexpr std::uint32_t kWorldMarkFvf = d3d9::D3DFVF_XYZ;

// The farm's camera presets and its default camera for a 1280 x 720 window.
const Vector3f kNearPosition{0.0f, -1232.562f, 1312.735f};
const Vector3f kNearTarget{0.0f, -164.366f, -79.662f};
const Vector3f kFarPosition{0.0f, -1392.76f, 539.746f};
const Vector3f kFarTarget{0.0f, 108.404f, -111.495f};

// A scene that writes down the steps of its frames and marks its world pass with one triangle.
class TestScene : public SceneGame {
public:
    explicit TestScene(grv::ISceneMessage* owner, std::int32_t where = 2) : SceneGame(owner) {
        location = where;
        nearPosition = kNearPosition;
        nearTarget = kNearTarget;
        farPosition = kFarPosition;
        farTarget = kFarTarget;
    }

    void update() override { steps.push_back("update"); }
    void renderWorld(bool groundPass, bool drawPass) override {
        steps.push_back(std::string("world ") + (groundPass ? "1" : "0") + (drawPass ? "1" : "0"));
        // A scene that draws from its random numbers: the seed decides the picture.
        const float x = float(win::rand() % 100);
        const float mark[9] = {x, 0, 0, 1, 0, 0, 0, 1, 0};
        ruvo::DeviceManager::getInstance().getRenderer()->drawTriangleListUP(kWorldMarkFvf, mark, 1,
                                                                             12);
    }
    void renderOverlay() override { steps.push_back("overlay"); }
    void postRender() override { steps.push_back("post"); }

    // The farm's default camera.
    void farmCamera() { setCamera(0.0f, -1352.71f, 732.993f, 25.0f, 15.0f, -103.0f, 45.0f); }

    std::vector<std::string> steps;
};

class SceneGameTest : public SceneHarness {
protected:
    // A loaded scene with the farm's camera, playing.
    TestScene& playing(std::int32_t where = 2) {
        TestScene& scene = makeScene<TestScene>(where);
        scene.load();
        scene.farmCamera();
        scene.setStatus(grv::GAME_STATUS_PLAY);
        return scene;
    }

    std::vector<const ImmediateDraw*> drawsOf(std::uint32_t fvf) const {
        std::vector<const ImmediateDraw*> out;
        for (const ImmediateDraw& draw : renderer->draws)
            if (draw.fvf == fvf)
                out.push_back(&draw);
        return out;
    }
    // The device calls of one frame with no scene at all: what the renderer's own frame does.
    std::vector<std::string> emptyFrameCalls() {
        grv::SceneGame* kept = scene;
        useScene(nullptr);
        session->clearCalls();
        frame();
        useScene(kept);
        std::vector<std::string> out = callTexts();
        session->clearCalls();
        return out;
    }
    static float bitsAsFloat(d3d9::DWORD bits) {
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
};

TEST_F(SceneGameTest, StartsWithThePartsValuesAndSetCameraWaitsForLoad) {
    TestScene& scene = makeScene<TestScene>();
    EXPECT_EQ(scene.getStatus(), grv::GAME_STATUS_TO_OPEN);
    EXPECT_EQ(scene.fieldRect.left, -600.0f);
    EXPECT_EQ(scene.fieldRect.bottom, -590.0f);
    EXPECT_EQ(scene.fieldRect.right, 600.0f);
    EXPECT_EQ(scene.fieldRect.top, 410.0f);
    EXPECT_EQ(scene.cellWidth, 100.0f);
    EXPECT_EQ(scene.cellHeight, 100.0f);
    EXPECT_EQ(scene.zoomLevel, 4);
    EXPECT_EQ(scene.zoomRatio, 1.0f);
    EXPECT_EQ(scene.zoomDirection, 1);
    EXPECT_TRUE(scene.driftEnabled);
    EXPECT_FALSE(scene.cameraLocked);
    for (bool on : scene.renderSwitches)
        EXPECT_TRUE(on);
    for (const auto& matrix : scene.subclassMatrices)
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(matrix[std::size_t(i)], i % 5 == 0 ? 1.0 : 0.0);
    EXPECT_EQ(scene.sceneMessage, &frontEnd);

    // No camera yet: nothing at all changes.
    scene.farmCamera();
    EXPECT_EQ(scene.camera, nullptr);
    EXPECT_EQ(scene.zoomLevel, 4);
    EXPECT_EQ(scene.zoomRatio, 1.0f);
    EXPECT_EQ(scene.zoomBlend, 0.0f);
    EXPECT_EQ(scene.homeTarget.y, 0.0f);

    scene.load();
    ASSERT_NE(scene.camera, nullptr);
    EXPECT_EQ(scene.camera->getWidth(), 1280u);
    EXPECT_EQ(scene.camera->getHeight(), 720u);
    EXPECT_EQ(scene.camera->getNear(), 10.0f);
    EXPECT_EQ(scene.camera->getFar(), 10000.0f);
    EXPECT_EQ(scene.camera->getPosition().y, -600.0f);
    EXPECT_EQ(scene.camera->getPosition().z, 700.0f);
    EXPECT_EQ(scene.camera->getUp().y, 1.0f);
    ASSERT_NE(scene.lights, nullptr);
    ASSERT_EQ(scene.lights->getAll().size(), 1u);
    const ruvo::Light* base = scene.lights->getLight("base");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->position[2], 10.0f);
    EXPECT_EQ(base->position[3], 1.0f);
    EXPECT_EQ(base->diffuse[0], 1.0f);
    EXPECT_EQ(base->secondColor[0], 0.0f);
    EXPECT_EQ(base->specular[3], 1.0f);

    scene.farmCamera();
    EXPECT_EQ(scene.camera->getPosition().y, -1352.71f);
    EXPECT_EQ(scene.camera->getTarget().x, 25.0f);
    EXPECT_EQ(scene.camera->getFov(), 45.0f);
    EXPECT_EQ(scene.homeTarget.z, -103.0f);
    EXPECT_EQ(scene.viewTarget.y, 15.0f);
    EXPECT_EQ(scene.zoomLevel, 2);
    EXPECT_EQ(scene.zoomRatio, 0.25f);
    EXPECT_EQ(scene.zoomBlend, 0.25f);
    EXPECT_EQ(scene.zoomRamp, 1.0f);
}

TEST_F(SceneGameTest, WhileOpeningOnlyTheUpdateRuns) {
    TestScene& scene = makeScene<TestScene>();
    scene.load();
    scene.farmCamera();
    const std::vector<std::string> empty = emptyFrameCalls();
    for (int i = 0; i < 3; ++i) {
        session->clearCalls();
        frame();
        EXPECT_EQ(callTexts(), empty) << "the opening scene reached the device";
    }
    EXPECT_EQ(scene.steps, (std::vector<std::string>{"update", "update", "update"}));
    EXPECT_EQ(renderer->currentCamera, nullptr);
    EXPECT_EQ(scene.idleTime, 0.0f);
}

TEST_F(SceneGameTest, WithoutThe3dSwitchTheRendererGetsCameraAndLightsButNoPass) {
    TestScene& scene = playing();
    scene.renderSwitches[grv::RENDER_3D] = false;
    const std::vector<std::string> empty = emptyFrameCalls();
    frame();
    EXPECT_EQ(scene.steps, (std::vector<std::string>{"update", "post"}));
    EXPECT_EQ(renderer->currentCamera, scene.camera);
    EXPECT_EQ(renderer->currentLights, scene.lights);
    EXPECT_EQ(renderer->getRenderState(ruvo::STATE_DEPTH_TEST), 1u);
    // The same clears as a frame without a scene: no pass of the scene's began.
    auto clears = [](const std::vector<std::string>& texts) {
        int n = 0;
        for (const std::string& text : texts)
            n += text.rfind("Clear(", 0) == 0;
        return n;
    };
    EXPECT_EQ(clears(callTexts()), clears(empty));
    EXPECT_TRUE(drawsOf(kSkyFvf).empty());
    EXPECT_NE(renderer->getClearColor(), SceneGame::kClearColour);
}

TEST_F(SceneGameTest, DrawsInTheFramesOrderWithFogBySwitch) {
    TestScene& scene = playing();
    scene.steps.clear();
    frame();
    EXPECT_EQ(scene.steps, (std::vector<std::string>{"update", "world 11", "overlay", "post"}));
    EXPECT_EQ(renderer->getClearColor(), 0xff00a2e8u);
    // The sky's three faces, then the world.
    std::vector<std::uint32_t> order;
    for (const ImmediateDraw& draw : renderer->draws)
        order.push_back(draw.fvf);
    EXPECT_EQ(order, (std::vector<std::uint32_t>{kSkyFvf, kSkyFvf, kSkyFvf, kWorldMarkFvf}));
    // The pass's clear in the sky colour comes before the first face.
    const std::vector<std::string> texts = callTexts();
    std::size_t clear = texts.size(), firstDraw = texts.size();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (clear == texts.size() && texts[i].rfind("Clear(", 0) == 0 &&
            texts[i].find("4278231784") != std::string::npos) // 0xff00a2e8
            clear = i;
        if (firstDraw == texts.size() && texts[i].rfind("DrawPrimitiveUP(", 0) == 0)
            firstDraw = i;
    }
    EXPECT_LT(clear, firstDraw);
    EXPECT_LT(firstDraw, texts.size());

    EXPECT_EQ(state().renderStates[d3d9::D3DRS_FOGENABLE], 1u);
    EXPECT_EQ(state().renderStates[d3d9::D3DRS_FOGCOLOR], 0xff00b4f0u);
    EXPECT_EQ(bitsAsFloat(state().renderStates[d3d9::D3DRS_FOGSTART]), 1300.0f);
    EXPECT_EQ(bitsAsFloat(state().renderStates[d3d9::D3DRS_FOGEND]), 5700.0f);
    EXPECT_EQ(renderer->getRenderState(ruvo::STATE_LIGHTING), 1u) << "the sky gives lighting back";

    // F1 switches the fog on its release (the first key operation) only.
    keyPress(SceneGame::kKeyF1);
    frame();
    EXPECT_EQ(state().renderStates[d3d9::D3DRS_FOGENABLE], 1u);
    key(SceneGame::kKeyF1);
    EXPECT_FALSE(scene.renderSwitches[grv::RENDER_FOG]);
    frame();
    EXPECT_EQ(state().renderStates[d3d9::D3DRS_FOGENABLE], 0u);
    key(SceneGame::kKeyF1);
    frame();
    EXPECT_EQ(state().renderStates[d3d9::D3DRS_FOGENABLE], 1u);
}

TEST_F(SceneGameTest, SkyBoxFacesAndHeightsByLocation) {
    struct Case {
        std::int32_t location;
        float height;
        std::size_t faces;
    };
    const Case cases[] = {{0, -180.0f, 3}, {1, 300.0f, 3}, {2, -120.0f, 3}, {3, -80.0f, 3},
                          {4, -80.0f, 3},  {5, 300.0f, 3}, {6, -10.0f, 3},  {20, 300.0f, 4},
                          {28, 300.0f, 3}, {-1, 300.0f, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        playing(c.location);
        renderer->draws.clear();
        frame();
        const std::vector<const ImmediateDraw*> faces = drawsOf(kSkyFvf);
        ASSERT_EQ(faces.size(), c.faces);
        // Left, right, back, then front: the axis each stands on and its normal.
        const int axis[] = {0, 0, 1, 1};
        const float at[] = {-2800.0f, 2800.0f, 2870.0f, -2730.0f};
        for (std::size_t f = 0; f < faces.size(); ++f) {
            const ImmediateDraw& face = *faces[f];
            ASSERT_EQ(face.vertexCount(), 4);
            ASSERT_EQ(face.stride, 36);
            float lowZ = 1e9f, highZ = -1e9f;
            for (int v = 0; v < 4; ++v) {
                EXPECT_EQ(face.at(v, axis[f]), at[f]) << "face " << f;
                EXPECT_EQ(face.at(v, 3 + axis[f]), at[f] > 0 ? 1.0f : -1.0f);
                lowZ = std::min(lowZ, face.at(v, 2));
                highZ = std::max(highZ, face.at(v, 2));
                // The cube-map direction: the corner's side of the box, scaled to 2800.
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(std::fabs(face.at(v, 6 + k)), 2800.0f);
                EXPECT_EQ(face.at(v, 8) > 0, face.at(v, 2) > c.height);
                EXPECT_EQ(face.at(v, 6) > 0, face.at(v, 0) > 0);
                EXPECT_EQ(face.at(v, 7) > 0, face.at(v, 1) > 70.0f);
            }
            EXPECT_EQ(lowZ, c.height - 2800.0f);
            EXPECT_EQ(highZ, c.height + 2800.0f);
        }
        // The side faces span the box's depth, the back and front faces its width.
        EXPECT_EQ(faces[0]->at(0, 1), -2730.0f);
        EXPECT_EQ(faces[0]->at(3, 1), 2870.0f);
        EXPECT_EQ(faces[2]->at(0, 0), -2800.0f);
        EXPECT_EQ(faces[2]->at(3, 0), 2800.0f);
        destroyScene();
    }

    // Without the sky switch there is no sky box.
    TestScene& scene = playing();
    scene.renderSwitches[grv::RENDER_SKY] = false;
    renderer->draws.clear();
    frame();
    EXPECT_TRUE(drawsOf(kSkyFvf).empty());
    EXPECT_EQ(drawsOf(kWorldMarkFvf).size(), 1u);
}

TEST_F(SceneGameTest, WheelNotchesMoveTheZoomLevelByTwo) {
    TestScene& scene = playing();
    struct Step {
        std::int32_t button;
        float ratio;
        std::int32_t level;
        std::int32_t direction;
    };
    const Step steps[] = {
        {ruvo::BUTTON_WHEEL_BACK, 0.75f, 4, 1},    {ruvo::BUTTON_WHEEL_BACK, 1.0f, 4, 1},
        {ruvo::BUTTON_WHEEL_FORWARD, 0.75f, 2, 0}, {ruvo::BUTTON_WHEEL_FORWARD, 0.25f, 0, 0},
        {ruvo::BUTTON_WHEEL_FORWARD, 0.0f, 0, 0},  {ruvo::BUTTON_WHEEL_BACK, 0.25f, 2, 1},
    };
    for (const Step& step : steps) {
        scene.idleTime = 5.0f;
        wheel(step.button);
        EXPECT_EQ(scene.zoomRatio, step.ratio);
        EXPECT_EQ(scene.zoomLevel, step.level);
        EXPECT_EQ(scene.zoomDirection, step.direction);
        EXPECT_EQ(scene.zoomRamp, 0.0f);
        EXPECT_EQ(scene.idleTime, 0.0f);
    }
    // Other buttons only count as input.
    scene.idleTime = 5.0f;
    click(10, 10, ruvo::BUTTON_RIGHT);
    EXPECT_EQ(scene.zoomLevel, 2);
    EXPECT_EQ(scene.zoomRatio, 0.25f);
    EXPECT_EQ(scene.idleTime, 0.0f);
}

TEST_F(SceneGameTest, TheBlendFollowsTheRatioAndReachesTheFarPresetExactly) {
    TestScene& scene = playing();
    wheel(ruvo::BUTTON_WHEEL_BACK); // towards 0.75
    float last = scene.zoomBlend;
    for (int i = 0; i < 40; ++i) {
        frame();
        EXPECT_GE(scene.zoomBlend, last);
        last = scene.zoomBlend;
    }
    EXPECT_GT(scene.zoomBlend, 0.7f);
    EXPECT_LE(scene.zoomBlend, 0.75f);
    // The ramp grows by half the frame time: 0.01 a frame.
    EXPECT_NEAR(scene.zoomRamp, 0.4f, 1e-5f);

    for (int notch = 0; notch < 3; ++notch)
        wheel(ruvo::BUTTON_WHEEL_FORWARD);
    ASSERT_EQ(scene.zoomRatio, 0.0f);
    ASSERT_GE(runUntil([&] { return scene.zoomBlend == 0.0f; }, 400), 0);
    // At blend 0 the camera stands on the far preset, the drift aside.
    frame();
    EXPECT_EQ(scene.camera->getPosition().y, kFarPosition.y);
    EXPECT_EQ(scene.camera->getPosition().z, kFarPosition.z);
    EXPECT_EQ(scene.camera->getTarget().z, kFarTarget.z);
}

TEST_F(SceneGameTest, TheGroundPointLiesUnderThePointer) {
    TestScene& scene = playing();
    move(640, 360);
    frame();
    // The window's centre looks along the camera's line of sight: cut it with z = 0.
    const Vector3f position = Vector3f::lerp(kFarPosition, kNearPosition, 0.25f);
    const Vector3f target = Vector3f::lerp(kFarTarget, kNearTarget, 0.25f);
    EXPECT_EQ(scene.camera->getPosition().y, position.y);
    const float t = position.z / (position.z - target.z);
    const Vector3f expected = position + (target - position) * t;
    EXPECT_NEAR(scene.pointerGround.x, expected.x, 0.05f);
    EXPECT_NEAR(scene.pointerGround.y, expected.y, 0.05f);
    EXPECT_EQ(scene.pointerGround.z, 0.0f);
    EXPECT_EQ(scene.pointerX, 640);
    EXPECT_EQ(scene.pointerY, 360);

    // Anywhere in the window the point projects back under the pointer.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {1279, 719}, {200, 600}}) {
        move(x, y);
        frame();
        const Vector3f back = screenPoint(scene.pointerGround);
        EXPECT_NEAR(back.x, float(x), 0.05f) << x << "," << y;
        EXPECT_NEAR(back.y, float(y), 0.05f) << x << "," << y;
    }
}

// A camera looking along the ground at its own height: no pointer ray meets the ground.
class LevelGazeScene : public TestScene {
public:
    using TestScene::TestScene;
    void updateCamera() override {
        camera->setPosition({-1000.0f, 0.0f, 0.0f});
        camera->setTarget({0.0f, 0.0f, 0.0f});
        camera->setFov(45.0f);
    }
};

TEST_F(SceneGameTest, TheGroundPointStaysWhenTheRayRunsAlongTheGround) {
    LevelGazeScene& scene = makeScene<LevelGazeScene>();
    scene.load();
    scene.setStatus(grv::GAME_STATUS_PLAY);
    // The centre column lies in the plane z = 0: both unprojected points at one height.
    const Vector3f before{12.0f, 34.0f, 0.0f};
    scene.pointerGround = before;
    for (int y : {360, 0, 719}) {
        move(640, y);
        frame();
        EXPECT_EQ(scene.pointerGround.x, before.x) << y;
        EXPECT_EQ(scene.pointerGround.y, before.y) << y;
        EXPECT_FALSE(std::isnan(scene.pointerGround.x));
    }
}

TEST_F(SceneGameTest, TheDriftWaitsThreeSecondsAndStaysWithinBounds) {
    TestScene& scene = playing();
    // Low on the left: the home target leaves room that way, so the drift may go there.
    move(60, 650);
    frame();
    ASSERT_GT(Vector3f::distance(scene.pointerGround, scene.camera->getTarget()), 100.0f);
    // The pointer rests: for three seconds of frames nothing drifts.
    for (int i = 0; i < 145; ++i) {
        frame();
        ASSERT_EQ(scene.drift.x, 0.0f) << "frame " << i;
        ASSERT_EQ(scene.drift.y, 0.0f) << "frame " << i;
    }
    frames(10);
    EXPECT_LT(scene.drift.x, 0.0f);
    EXPECT_LT(scene.drift.y, 0.0f);
    // The camera target carries the drift.
    const Vector3f preset = Vector3f::lerp(kFarTarget, kNearTarget, scene.zoomBlend);
    EXPECT_NEAR(scene.camera->getTarget().x, preset.x + scene.drift.x, 1e-3f);
    EXPECT_NEAR(scene.camera->getTarget().y, preset.y + scene.drift.y, 1e-3f);

    // Long enough and it reaches its bound, and stays there.
    for (int i = 0; i < 700; ++i) {
        frame();
        ASSERT_GE(scene.drift.x, -25.0f);
        ASSERT_GE(scene.drift.y, -25.0f);
    }
    EXPECT_EQ(scene.drift.x, -25.0f);
    EXPECT_EQ(scene.drift.y, -25.0f);

    // Low on the right is the same general direction (less than 90 degrees away, the camera
    // looking down on the ground): the wait is not restarted and the drift turns back at once.
    move(1220, 650);
    frames(3);
    EXPECT_GT(scene.directionHold, 3.0f);
    EXPECT_GT(scene.drift.x, -25.0f);
    // High in the window points away from it: the wait starts again.
    move(640, 20);
    frames(3);
    EXPECT_LT(scene.directionHold, 0.05f);
}

// A camera whose target lies on the ground: left and right are opposite directions.
class GroundTargetScene : public TestScene {
public:
    explicit GroundTargetScene(grv::ISceneMessage* owner) : TestScene(owner) {
        nearPosition = farPosition = {0.0f, -1000.0f, 1000.0f};
        nearTarget = farTarget = {};
    }
};

TEST_F(SceneGameTest, ATurnOfThePointerStartsTheThreeSecondsAgain) {
    GroundTargetScene& scene = makeScene<GroundTargetScene>();
    scene.load();
    scene.setCamera(0.0f, -1000.0f, 1000.0f, 0.0f, 0.0f, 0.0f, 45.0f);
    scene.setStatus(grv::GAME_STATUS_PLAY);
    move(40, 360);
    ASSERT_GE(runUntil([&] { return scene.drift.x < 0.0f; }, 200), 150);
    frames(50);
    const float left = scene.drift.x;
    EXPECT_LT(left, -1.0f);
    EXPECT_LT(std::fabs(scene.drift.y), -left * 0.01f); // the pointer is level with the target

    move(1240, 360);
    frames(2);
    EXPECT_LT(scene.directionHold, 0.05f);
    const float held = scene.drift.x;
    EXPECT_LE(held, left + 0.5f); // at most the frame before the turn was seen
    for (int i = 0; i < 140; ++i) {
        frame();
        ASSERT_EQ(scene.drift.x, held) << "frame " << i;
    }
    frames(20);
    EXPECT_GT(scene.drift.x, held);
}

TEST_F(SceneGameTest, NoDriftWhereTheTargetAlreadyLiesBeyondItsHome) {
    TestScene& scene = playing();
    // The preset target lies more than 25 above home in y: a pointer further up is not
    // followed on either axis.
    const Vector3f target = Vector3f::lerp(kFarTarget, kNearTarget, 0.25f);
    ASSERT_GT(target.y - scene.homeTarget.y, 25.0f);
    move(60, 40);
    frames(300);
    ASSERT_GT(scene.pointerGround.y, target.y);
    EXPECT_EQ(scene.drift.x, 0.0f);
    EXPECT_EQ(scene.drift.y, 0.0f);

    // With the drift switched off it is worked out but never put on the target.
    scene.driftEnabled = false;
    move(60, 650);
    frames(250);
    EXPECT_NE(scene.drift.x, 0.0f);
    EXPECT_EQ(scene.camera->getTarget().x, target.x);
}

TEST_F(SceneGameTest, ALockedCameraOnlyFollowsTheWindow) {
    TestScene& scene = playing();
    scene.cameraLocked = true;
    wheel(ruvo::BUTTON_WHEEL_BACK);
    frames(20);
    EXPECT_EQ(scene.zoomBlend, 0.25f);
    EXPECT_EQ(scene.camera->getPosition().y, -1352.71f) << "setCamera's camera stays";
    EXPECT_NEAR(scene.directionHold, 0.4f, 1e-5f);
    EXPECT_EQ(scene.camera->getAspect(), 1280.0f / 720.0f);
}

TEST_F(SceneGameTest, TheProfileKeepsTheCameraOfTheFarmLocationsOnly) {
    for (std::int32_t where : {0, 3, 4, 20}) {
        SCOPED_TRACE(where);
        grv::ProfileManager::getInstance().storeCamera({}, {}, -1.0f, -1, -1.0f);
        TestScene& scene = playing(where);
        wheel(ruvo::BUTTON_WHEEL_BACK);
        frames(3);
        Vector3f position, target;
        float blend = 0.0f, ratio = 0.0f;
        std::int32_t direction = 0;
        profile().restoreCamera(position, target, blend, direction, ratio);
        if (where <= 3) {
            EXPECT_EQ(blend, scene.zoomBlend);
            EXPECT_EQ(ratio, 0.75f);
            EXPECT_EQ(direction, 1);
            EXPECT_EQ(position.z, scene.camera->getPosition().z);
            // Stored before the drift goes on the target.
            EXPECT_EQ(target.y, Vector3f::lerp(kFarTarget, kNearTarget, blend).y);
        } else {
            EXPECT_EQ(blend, -1.0f);
        }
        destroyScene();
    }
}

TEST_F(SceneGameTest, PickSpheresAreHitInFrontMissedAndBehind) {
    const grv::PickShape sphere{10.0f, 0.0f, 0.0f, 0.0f, 7};
    const Vector3f ahead{0.0f, 0.0f, 1.0f};
    struct Case {
        const char* name;
        Vector3f origin;
        float expected;
    };
    const Case cases[] = {
        {"in front: the nearer root", {0.0f, 0.0f, -50.0f}, 40.0f},
        {"from inside: the farther root", {0.0f, 0.0f, 0.0f}, 10.0f},
        {"behind: a root below zero", {0.0f, 0.0f, 50.0f}, -40.0f},
        {"touching", {10.0f, 0.0f, -50.0f}, 50.0f},
        {"missed", {10.5f, 0.0f, -50.0f}, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SceneGame::intersectPickSphere(ahead, c.origin, sphere), c.expected, 1e-3f)
            << c.name;

    // The centre goes through the renderer's world matrix, with the perspective divide.
    ruvo::Matrix4f moved;
    moved.setTranslation({100.0f, 0.0f, 0.0f});
    renderer->setMatrix(ruvo::MATRIX_WORLD, moved.m);
    EXPECT_EQ(SceneGame::transformPickCentre(sphere).x, 100.0f);
    EXPECT_NEAR(SceneGame::intersectPickSphere(ahead, {100.0f, 0.0f, -50.0f}, sphere), 40.0f,
                1e-3f);
    EXPECT_EQ(SceneGame::intersectPickSphere(ahead, {0.0f, 0.0f, -50.0f}, sphere), 0.0f);
    ruvo::Matrix4f projective;
    projective.m[12] = 8.0f;
    projective.m[15] = 2.0f;
    const grv::PickShape off{1.0f, 2.0f, 4.0f, 6.0f, 1};
    renderer->setMatrix(ruvo::MATRIX_WORLD, projective.m);
    const Vector3f divided = SceneGame::transformPickCentre(off);
    EXPECT_EQ(divided.x, 5.0f);
    EXPECT_EQ(divided.y, 2.0f);
    EXPECT_EQ(divided.z, 3.0f);
    ruvo::Matrix4f flat;
    flat.m[15] = 0.0f;
    renderer->setMatrix(ruvo::MATRIX_WORLD, flat.m);
    const Vector3f none = SceneGame::transformPickCentre(off);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    EXPECT_EQ(none.z, 0.0f);
}

TEST_F(SceneGameTest, RequestsReachOnlyAFrontEndThatTakesThem) {
    TestScene& scene = makeScene<TestScene>();
    scene.requestFrontEnd(20);
    scene.requestFrontEnd(0);
    EXPECT_EQ(frontEnd.take(), (std::vector<std::string>{"request 20", "request 0"}));

    scenetest::MessageOnlyRecorder messages;
    TestScene other(&messages);
    testsupport::LogCapture log;
    other.requestFrontEnd(20);
    EXPECT_TRUE(messages.calls.empty());
    EXPECT_EQ(log.count("SceneGame::requestFrontEnd() The scene's front end takes no requests; "
                        "request 20 dropped\n"),
              1);
    TestScene orphan(nullptr);
    orphan.requestFrontEnd(3);
    EXPECT_EQ(log.count("request 3 dropped"), 1);
}

TEST_F(SceneGameTest, TheDestructorDeletesEmittersAndModelAndLeavesTheRendererBare) {
    TestScene& scene = playing();
    ruvo::MP_Manager& particles = ruvo::MP_Manager::instance();
    const std::int32_t before = particles.getEmitterCount();
    scene.locationModel =
        ruvo::ContentManager::getInstance().CreateModel("store/models/chicken.mob");
    ASSERT_NE(scene.locationModel, nullptr);
    for (const char* name : {"a", "b"}) {
        auto* emitter = new ruvo::MOEmitter(scene.locationModel, "root");
        emitter->setParticlesEffectName("item_death");
        scene.emitters[name] = emitter;
    }
    ASSERT_EQ(particles.getEmitterCount(), before + 2);
    frame();
    ASSERT_EQ(renderer->currentCamera, scene.camera);
    testsupport::LogCapture log;
    destroyScene();
    EXPECT_EQ(particles.getEmitterCount(), before);
    EXPECT_EQ(renderer->currentCamera, nullptr);
    EXPECT_EQ(renderer->currentLights, nullptr);
    EXPECT_FALSE(log.contains("deletion problem")) << log.text();
}

TEST_F(SceneGameTest, OneSeedGivesOneCallLog) {
    // The same play twice, with the scene's random numbers from one seed, then another seed.
    auto run = [&](unsigned seed) {
        reseed(seed);
        // The one state a scene leaves in the renderer that the next frame's calls show.
        renderer->setClearColor(0xff000000);
        session->clearCalls();
        renderer->draws.clear();
        playing();
        frames(5);
        click(300, 400);
        wheel(ruvo::BUTTON_WHEEL_BACK);
        key(SceneGame::kKeyF1);
        frames(20);
        destroyScene();
        std::vector<std::string> log = callTexts();
        for (const ImmediateDraw& draw : renderer->draws)
            log.push_back(std::to_string(draw.fvf) + " " + std::to_string(draw.at(0, 0)));
        return log;
    };
    const std::vector<std::string> first = run(7);
    const std::vector<std::string> second = run(7);
    EXPECT_GT(first.size(), 100u);
    EXPECT_EQ(first, second);
    EXPECT_NE(run(8), first);
}

class SceneGameGl : public scenetest::SceneGlHarness {};

TEST_F(SceneGameGl, TheSkyBoxSurroundsTheViewAndTheFogTintsIt) {
    TestScene& scene = makeScene<TestScene>();
    scene.load();
    scene.nearPosition = scene.farPosition = {0.0f, -800.0f, 900.0f};
    scene.nearTarget = scene.farTarget = {};
    scene.renderSwitches[grv::RENDER_FOG] = false;
    scene.setStatus(grv::GAME_STATUS_PLAY);
    // Untextured and unlit, the faces are white on both sides and at the top; the box has no
    // floor, so below the horizon the clear colour shows.
    const d3d9test::Image plain = picture();
    ASSERT_EQ(plain.width, 1280);
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{0, 0}, {640, 0}, {1279, 0}, {0, 719}, {1279, 719}})
        EXPECT_TRUE(d3d9test::near(plain.at(x, y), 0xffffff)) << x << "," << y;
    EXPECT_TRUE(d3d9test::near(plain.at(640, 719), 0x00a2e8));

    // Fog blends the far faces towards its colour.
    scene.renderSwitches[grv::RENDER_FOG] = true;
    const d3d9test::Image fogged = picture();
    const std::uint32_t top = fogged.at(640, 300);
    EXPECT_LT(top >> 16, 0xc0u) << std::hex << top;
    EXPECT_GT(top & 0xff, 0xe0u) << std::hex << top;
    EXPECT_TRUE(d3d9test::near(fogged.at(640, 719), 0x00a2e8));
}

} // namespace
