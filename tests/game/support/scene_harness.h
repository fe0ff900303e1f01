// The headless scene harness: a game scene driven frame by frame as the game drives it, with
// every outside influence fixed, so a test sees the same frames, calls and sounds on every run.
// Any test folder includes it as "game/support/scene_harness.h".
//
//     class MyScene : public scenetest::SceneHarness {};      // or use SceneHarness directly
//     TEST_F(MyScene, Something) {
//         auto& scene = makeScene<grv::SceneGamePlay>(0);       // front end first, then args
//         scene.load();
//         scene.setStatus(grv::GAME_STATUS_PLAY);
//         frames(10);                                          // 10 frames of 20 ms
//         clickWorld({0, 0, 0});                               // move, frame, down, up
//         ASSERT_GE(runUntil([&] { return scene.levelFinished; }, 500), 0);
//         EXPECT_EQ(sound().take(), (std::vector<std::string>{"play store/sounds/x.wav"}));
//     }
//
// What each test gets (SetUp), and puts back (TearDown):
// - the sample store of the build's bin folder (ctest runs there) and a fresh per-user folder
//   ($APPDATA on a temporary folder); a content scope of its own on the content manager (the
//   hint arrow's texture, which the content manager keeps past its scope, is given back too);
// - the clock on an injected tick: each frame() adds 20 ms to the tick and updates the timer;
//   the application and game channels run from times past every earlier test's, the level
//   clock waits for the scene's first status; the frame rate is fixed at 50, so
//   getFrameSeconds() is 0.02 from the first frame; win::srand(seed) (seed 1, or reseed(n));
// - the Direct3D 9 renderer at 1280 x 720 (width and height may be changed in a derived
//   fixture's constructor) on the recording device (calls(), callTexts(), callCount(name),
//   state(), session), or, in SceneGlHarness, on the GL device of a hidden window (picture());
//   the renderer also keeps the triangles it was handed from memory (renderer->draws), and
//   its CPU and RAM tests answer fixed times at once (renderer->cpuTestMs, ramTestMs);
// - the particle device and "store/particles/default.ptc" set up as the game's start does, on
//   a fresh particle manager;
// - a recording sound manager on the device manager (sound()), also making content sounds
//   and sound-bank sounds;
// - a profile manager of its own over the sample store, which ProfileManager::getInstance()
//   answers (profile()), with the tutorial option off, so the first levels load as plain
//   levels unless a test turns the tutorial on (profile().setTutorialOff(false));
// - the front end as a scene sees it (frontEnd: progress and requests in order), the game
//   events of a scene's triggers once events.watch(triggers) is called, and the shop's close
//   button unlocked;
// - the game skin loaded and the game's control types registered, as the game's start does
//   before any scene (tear-down releases the skins);
// - the scene made by makeScene (or given with useScene) as the draw callback's scene and as
//   the target of the device's input events, which the game's front end would forward;
//   drawExtra runs after the scene's frame in the same draw callback (a GUI over the scene).
//
// Input goes between frames, as in the game: move(x, y), press/release(x, y, button),
// click(x, y, button) (move, one frame, down, up), clickWorld(p), wheel(button), key(vk)
// (a release: the scene's first key operation) and keyPress(vk) (the second).
// screenPoint(p) is where the last drawn frame's camera shows a world point (screenPoint(scene,
// p) for a scene the harness does not draw itself). startFreshUser() gives another player's
// machine: a new per-user folder and profile manager.
//
// Tests whose suite name holds "Gl" run under the GL label (use SceneGlHarness for them).
#pragma once

#include "core/device_manager.h"
#include "core/logger.h"
#include "core/matrix.h"
#include "core/timer.h"
#include "d3d9/recording.h"
#include "front_end_recorder.h"
#include "gameplay/game_lock.h"
#include "gameplay/scene_game.h"
#include "graphics/camera.h"
#include "graphics/particle_device.h"
#include "graphics/particle_manager.h"
#include "graphics/win32/directx9/directx9_scene_manager.h"
#include "gui/control_factory.h"
#include "gui/font.h"
#include "gui/skin.h"
#include "particles/particles.h"
#include "platform/d3d9/gl_fixture.h"
#include "profile/profile_manager.h"
#include "recording_sound.h"
#include "resource/resource_manager.h"
#include "sound/sound_bank.h"
#include "support/test_support.h"
#include "system/system.h"
#include "ui/game_controls.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace scenetest {

// Triangles the renderer was handed from memory (drawTriangleListUP, drawTriangleStripUP).
struct ImmediateDraw {
    bool strip = false;
    std::uint32_t fvf = 0;
    int primitives = 0;
    int stride = 0;
    std::vector<std::uint8_t> bytes;

    int vertexCount() const { return strip ? primitives + 2 : primitives * 3; }
    // The float at index (in floats) of a vertex.
    float at(int vertex, int index) const {
        float value = 0.0f;
        const std::size_t offset =
            std::size_t(vertex) * std::size_t(stride) + std::size_t(index) * 4;
        if (offset + 4 <= bytes.size())
            std::memcpy(&value, bytes.data() + offset, 4);
        return value;
    }
};

// The game's renderer, keeping a copy of every triangle batch drawn from memory.
class HarnessRenderer : public ruvo::DirectX9SceneManager {
public:
    using DirectX9SceneManager::DirectX9SceneManager;

    void drawTriangleListUP(std::uint32_t fvf, const void* vertices, int primitiveCount,
                            int stride) override {
        keep(false, fvf, vertices, primitiveCount, stride);
        DirectX9SceneManager::drawTriangleListUP(fvf, vertices, primitiveCount, stride);
    }
    void drawTriangleStripUP(std::uint32_t fvf, const void* vertices, int primitiveCount,
                             int stride) override {
        keep(true, fvf, vertices, primitiveCount, stride);
        DirectX9SceneManager::drawTriangleStripUP(fvf, vertices, primitiveCount, stride);
    }

    // The hardware tests: the CPU and RAM tests answer these times at once (the real ones take
    // seconds under the sanitizers); the GPU test is the renderer's own, over as many frames as
    // setGpuTestFrames says. Each one is told to noteTest ("cpu", "ram", "gpu") as it starts.
    float cpuTest() override {
        note("cpu");
        return cpuTestMs;
    }
    float ramTest() override {
        note("ram");
        return ramTestMs;
    }
    float gpuTest(ruvo::PerFrameFunction perFrame) override {
        note("gpu");
        return DirectX9SceneManager::gpuTest(perFrame);
    }

    // Every render-state switch and particle pass, as "state N V" and "particles" lines, while
    // trace is set.
    void setRenderState(int state, std::uint32_t value) override {
        if (trace)
            trace("state " + std::to_string(state) + " " + std::to_string(value));
        DirectX9SceneManager::setRenderState(state, value);
    }
    void renderParticles() override {
        if (trace)
            trace("particles");
        DirectX9SceneManager::renderParticles();
    }

    std::vector<ImmediateDraw> draws;
    std::function<void(const std::string& line)> trace;
    float cpuTestMs = 10.0f;
    float ramTestMs = 10.0f;
    std::function<void(const char* test)> noteTest;

private:
    void note(const char* test) {
        if (noteTest)
            noteTest(test);
    }
    void keep(bool strip, std::uint32_t fvf, const void* vertices, int primitives, int stride) {
        ImmediateDraw draw{strip, fvf, primitives, stride, {}};
        const int count = draw.vertexCount();
        if (vertices && count > 0 && stride > 0) {
            const auto* bytes = static_cast<const std::uint8_t*>(vertices);
            draw.bytes.assign(bytes, bytes + std::size_t(count) * std::size_t(stride));
        }
        draws.push_back(std::move(draw));
    }
};

class SceneHarness : public ::testing::Test {
public:
    static constexpr win::DWORD kFrameMs = 20;
    static constexpr float kFramesPerSecond = 50.0f;

    // A scene someone else owns (the front end) is about to end: its content scope may hold
    // the hint arrow's texture, which the running harness then gives back at tear-down.
    static void noteArrowOfCurrent() {
        if (SceneHarness* h = current())
            h->noteArrow();
    }

protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists("store/particles/default.ptc"))
            << "scene tests run in the build's bin folder, beside the sample store";
        ruvo::Logger::getInstance(); // the log stays where the test process opened it
        user = std::make_unique<testsupport::TempFolder>("grv-scene-user");
        appdata = std::make_unique<testsupport::ScopedEnvironment>("APPDATA", user->path());
        startClock();
        win::srand(seed);
        owner().setFixedFps(kFramesPerSecond);
        grv::LockedControls::instance().unlockShopClose();
        startSound();
        startProfile();
        ASSERT_NO_FATAL_FAILURE(startRenderer());
        startParticles();
        loadGameSkin();
        owner().addCallback(&drawCallback, ruvo::EVENT_APPLICATION_DRAW, false);
        owner().addCallback(&keyCallback, ruvo::EVENT_KEY, true);
        owner().addCallback(&moveCallback, ruvo::EVENT_POINTER_MOVED, true);
        owner().addCallback(&pressCallback, ruvo::EVENT_POINTER_PRESSED, true);
        owner().addCallback(&releaseCallback, ruvo::EVENT_POINTER_RELEASED, true);
        current() = this;
        // What the start-up itself did is not the test's.
        soundManager->take();
        if (session)
            session->clearCalls();
        if (renderer)
            renderer->draws.clear();
    }

    void TearDown() override {
        events.stop();
        noteArrow();
        ownedScene.reset();
        // Skins belong to no scope, and their atlases and fonts to this test's.
        ruvo::ContentManager::getInstance().releaseSkins();
        scene = nullptr;
        current() = nullptr;
        drawExtra = nullptr;
        stopParticles();
        stopRenderer();
        stopSound();
        grv::ProfileManager::setInstanceOverride(nullptr);
        profileManager.reset();
        profileContent.reset();
        owner().setFixedFps(0.0f);
        stopClock();
        appdata.reset();
        user.reset();
        EXPECT_EQ(d3d9::liveObjectCount(), liveBefore) << "a Direct3D object was not given back";
    }

    // --- The scene ------------------------------------------------------------------------

    // A scene the harness owns, made with the front end as its grv::ISceneMessage and then the
    // arguments given; it becomes the scene the frames draw and the input reaches.
    template <class Scene, class... Args> Scene& makeScene(Args&&... args) {
        events.stop();
        noteArrow();
        ownedScene.reset();
        auto made = std::make_unique<Scene>(&frontEnd, std::forward<Args>(args)...);
        Scene& result = *made;
        ownedScene = std::move(made);
        scene = &result;
        return result;
    }
    // A scene the test owns (null for none); the harness never deletes it.
    void useScene(grv::SceneGame* value) { scene = value; }
    // Ends the harness's own scene now (its destructor runs inside the test).
    void destroyScene() {
        events.stop();
        noteArrow();
        if (scene == ownedScene.get())
            scene = nullptr;
        ownedScene.reset();
    }

    // --- Frames -----------------------------------------------------------------------------

    // One pass of the game's loop as far as scenes see it: 20 ms on the tick, the timer, then
    // the renderer's frame, whose draw callback runs the scene's frame (then drawExtra).
    void frame() {
        tick += kFrameMs;
        ruvo::Timer::getInstance().update();
        owner().renderFrame();
        ++frameCount;
    }
    void frame(grv::SceneGame& value) {
        useScene(&value);
        frame();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            frame();
    }
    // Frames until condition holds (tested before each frame); the frames it took, or -1 with
    // a test failure when it still does not hold after most frames.
    int runUntil(const std::function<bool()>& condition, int most) {
        for (int done = 0; done <= most; ++done) {
            if (condition())
                return done;
            if (done < most)
                frame();
        }
        ADD_FAILURE() << "the condition did not hold within " << most << " frames";
        return -1;
    }
    // Game-independent time: the tick moves without a frame (a long load, a pause of the
    // loop); the timer follows at the next frame.
    void advanceTick(win::DWORD ms) { tick += ms; }
    void reseed(unsigned value) {
        seed = value;
        win::srand(value);
    }
    // Another player's machine: a new per-user folder and a new profile manager over it, with
    // the tutorial option off (the earlier folder goes now).
    void startFreshUser() {
        grv::ProfileManager::setInstanceOverride(nullptr);
        profileManager.reset();
        profileContent.reset();
        appdata.reset();
        user = std::make_unique<testsupport::TempFolder>("grv-scene-user");
        appdata = std::make_unique<testsupport::ScopedEnvironment>("APPDATA", user->path());
        startProfile();
    }

    // --- Input ------------------------------------------------------------------------------

    void move(std::int32_t x, std::int32_t y) { owner().dispatchPointerMove(x, y); }
    void press(std::int32_t x, std::int32_t y, std::int32_t button = ruvo::BUTTON_LEFT) {
        owner().dispatchPointerButton(false, button, x, y);
    }
    void release(std::int32_t x, std::int32_t y, std::int32_t button = ruvo::BUTTON_LEFT) {
        owner().dispatchPointerButton(true, button, x, y);
    }
    // As a player clicks: the pointer arrives, a frame is drawn (the scene picks what lies
    // under it), then the button goes down and up.
    void click(std::int32_t x, std::int32_t y, std::int32_t button = ruvo::BUTTON_LEFT) {
        move(x, y);
        frame();
        press(x, y, button);
        release(x, y, button);
    }
    void clickWorld(const ruvo::Vector3f& point, std::int32_t button = ruvo::BUTTON_LEFT) {
        const ruvo::Vector3f at = screenPoint(point);
        click(std::int32_t(std::lround(at.x)), std::int32_t(std::lround(at.y)), button);
    }
    // A wheel notch (ruvo::BUTTON_WHEEL_FORWARD or BUTTON_WHEEL_BACK) where the pointer is:
    // the window reports it as a release only.
    void wheel(std::int32_t button) {
        release(owner().getPointerX(), owner().getPointerY(), button);
    }
    // A key release (the scene's first key operation) and a key press (the second).
    void key(std::uint16_t virtualKey) { owner().dispatchKey(ruvo::KeyEvent{1, virtualKey, 0, 0}); }
    void keyPress(std::uint16_t virtualKey) {
        owner().dispatchKey(ruvo::KeyEvent{0, virtualKey, 0, 0});
    }

    // Where the scene's camera, as the last frame drew it, shows a world point: window x and
    // y in pixels, z the depth (0 to 1). The origin without a scene camera.
    ruvo::Vector3f screenPoint(const ruvo::Vector3f& world) const {
        return scene ? screenPoint(*scene, world) : ruvo::Vector3f{};
    }
    // The same for any scene (one the front end owns).
    ruvo::Vector3f screenPoint(const grv::SceneGame& of, const ruvo::Vector3f& world) const {
        if (!of.camera)
            return {};
        ruvo::Camera& camera = *of.camera;
        const ruvo::Matrix4f view = ruvo::Matrix4f::lookAtRH(
            camera.getPosition(), camera.getTarget(), renderer ? renderer->upVector : kUp);
        const ruvo::Matrix4f projection =
            ruvo::Matrix4f::perspectiveFov(camera.getFov() * kDegreesToRadians, camera.getAspect(),
                                           camera.getNear(), camera.getFar());
        ruvo::Viewport viewport;
        viewport.width = std::uint32_t(width);
        viewport.height = std::uint32_t(height);
        return ruvo::projectPoint(world, viewport, projection, view, ruvo::Matrix4f());
    }

    // --- What the scene did -----------------------------------------------------------------

    static ruvo::DeviceManager& owner() { return ruvo::DeviceManager::getInstance(); }
    RecordingSoundManager& sound() { return *soundManager; }
    grv::ProfileManager& profile() { return *profileManager; }
    // The recording device's call log and state (the recording form only).
    std::vector<d3d9::recording::Call> calls() const {
        return session ? session->calls() : std::vector<d3d9::recording::Call>{};
    }
    // The calls as "Name(arguments)" lines.
    std::vector<std::string> callTexts() const {
        std::vector<std::string> out;
        for (const d3d9::recording::Call& call : calls())
            out.push_back(call.text());
        return out;
    }
    int callCount(const std::string& name) const { return session ? session->count(name) : 0; }
    const d3d9::DeviceState& state() const { return session->device()->state(); }

    // --- Settings a derived fixture may change in its constructor ---------------------------

    int width = 1280;
    int height = 720;
    unsigned seed = 1;
    bool gl = false; // SceneGlHarness

    // --- What the harness holds -------------------------------------------------------------

    FrontEndRecorder frontEnd;
    EventRecorder events;
    HarnessRenderer* renderer = nullptr; // the device manager's
    grv::SceneGame* scene = nullptr;
    // Runs inside the draw callback after the scene's frame (a GUI drawn over the scene).
    std::function<void()> drawExtra;
    int frameCount = 0;
    win::DWORD tick = 0;

private:
    static constexpr float kDegreesToRadians = 0.017453292f; // as the renderer turns degrees
    static constexpr ruvo::Vector3f kUp{0.0f, 1.0f, 0.0f};
    // Clock times already used by earlier tests of the process.
    static std::uint32_t& usedTime() {
        static std::uint32_t used = 1000000;
        return used;
    }

protected:
    static SceneHarness*& current() {
        static SceneHarness* harness = nullptr;
        return harness;
    }

    // The GL form reads its picture here, at the end of the draw callback.
    virtual void afterDraw() {}

private:
    static void drawCallback() {
        SceneHarness* h = current();
        if (!h)
            return;
        if (h->scene)
            h->scene->frame();
        if (h->drawExtra)
            h->drawExtra();
        h->afterDraw();
    }
    // The game's front end hands releases to the scene's first key operation.
    static void keyCallback(ruvo::KeyEvent event) {
        SceneHarness* h = current();
        if (!h || !h->scene)
            return;
        if (event.released)
            h->scene->onKeyDown(event);
        else
            h->scene->onKeyUp(event);
    }
    static void moveCallback(std::int32_t x, std::int32_t y) {
        if (SceneHarness* h = current(); h && h->scene)
            h->scene->onPointerMove(x, y);
    }
    static void pressCallback(std::int32_t x, std::int32_t y, std::int32_t button) {
        if (SceneHarness* h = current(); h && h->scene)
            h->scene->onPointerDown(x, y, button);
    }
    static void releaseCallback(std::int32_t x, std::int32_t y, std::int32_t button) {
        if (SceneHarness* h = current(); h && h->scene)
            h->scene->onPointerUp(x, y, button);
    }

    // The hint arrow's texture outlives the pop of its scope (the content manager drops only its
    // entry): the harness notes it before a scene, which pops its scope, ends, and gives it
    // back at tear-down.
    static constexpr const char* kArrowKey = "store/textures/ui/hints/arrow_red.";
    void noteArrow() {
        ruvo::IContent* arrow =
            ruvo::ContentManager::getInstance().getObject(ruvo::CONTENT_TEXTURE_2D, kArrowKey);
        if (arrow && arrow->ownedByManager &&
            std::find(arrows.begin(), arrows.end(), arrow) == arrows.end())
            arrows.push_back(arrow);
    }

    // A scene's menus find the game skin as the game's start leaves it, loaded before any scene:
    // its fonts then belong to the harness's scope, not to the scene's, which ends with it.
    void loadGameSkin() {
        ruvo::GUI::ControlFactory& factory = ruvo::GUI::ControlFactory::instance();
        factory.registerType("GRVPopup", grv::createPopup);
        factory.registerType("GRVGoals", grv::createGoalsPanel);
        factory.registerType("GRVCombometer", grv::createCombometer);
        ruvo::GUI::registerSkinContent();
        ruvo::GUI::registerFontContent();
        ruvo::ContentManager::getInstance().LoadSkin("store/gui/grv.moss");
    }

    void startClock() {
        ruvo::Timer& timer = ruvo::Timer::getInstance();
        std::copy(std::begin(timer.channels), std::end(timer.channels), savedChannels);
        clockStarted = true;
        const std::uint32_t base = usedTime() + 1000;
        tick = timer.start_ + base;
        win::setTickSource([this] { return tick; });
        for (ruvo::TimerChannel& channel : timer.channels)
            channel = ruvo::TimerChannel{};
        timer.channels[ruvo::Timer::APPLICATION_TIME].time = base;
        timer.channels[ruvo::Timer::GAME_TIME].time = base;
        timer.start(ruvo::Timer::APPLICATION_TIME);
        timer.start(ruvo::Timer::GAME_TIME);
        timer.pause(ruvo::Timer::LEVEL_TIME);
    }
    void stopClock() {
        if (!clockStarted)
            return;
        clockStarted = false;
        ruvo::Timer& timer = ruvo::Timer::getInstance();
        for (const ruvo::TimerChannel& channel : timer.channels)
            usedTime() = std::max(usedTime(), channel.time);
        usedTime() = std::max(usedTime(), tick - timer.start_);
        std::copy(std::begin(savedChannels), std::end(savedChannels), timer.channels);
        win::setTickSource({});
    }

    void startSound() {
        soundManager = new RecordingSoundManager();
        owner().setSoundManager(soundManager);
        soundLoader = std::make_unique<RecordingSoundLoader>(*soundManager);
        ruvo::ContentManager::getInstance().setSoundLoader(soundLoader.get());
        ruvo::SoundBank::setLoaders(
            [](const char* path) { return ruvo::ContentManager::getInstance().LoadSound(path); },
            [](const char* path) {
                return ruvo::ContentManager::getInstance().LoadBankSound(path);
            });
    }
    void stopSound() {
        if (!soundManager)
            return;
        ruvo::ContentManager::getInstance().setSoundLoader(nullptr);
        ruvo::SoundBank::setLoaders({}, {});
        owner().setSoundManager(nullptr); // deletes it, with the sounds still listed
        soundManager = nullptr;
        soundLoader.reset();
    }

    void startProfile() {
        profileContent = std::make_unique<ruvo::ContentManager>(false);
        profileManager = std::make_unique<grv::ProfileManager>(*profileContent);
        profileManager->setTutorialOff(true);
        grv::ProfileManager::setInstanceOverride(profileManager.get());
    }

    void startRenderer() {
        win::setProcessorCount(gl ? 1 : 4); // one: the GL back buffer is single-sampled
        owner().setWidth(width);
        owner().setHeight(height);
        owner().setFullscreen(false); // the profile prefers full screen
        if (gl) {
            win::WNDCLASSEXA windowClass;
            windowClass.lpfnWndProc = win::DefWindowProcA;
            windowClass.lpszClassName = "SceneGlHarness";
            win::RegisterClassExA(&windowClass);
            window =
                win::CreateWindowExA(0, "SceneGlHarness", "Scene GL harness", win::WS_OVERLAPPED, 0,
                                     0, width, height, nullptr, nullptr, nullptr, nullptr);
            ASSERT_NE(window, nullptr);
            owner().setWindow(window);
        } else {
            session = std::make_unique<d3d9::recording::Session>();
        }
        ruvo::ContentManager::getInstance().pushScope("scene harness");
        scoped = true;
        renderer = new HarnessRenderer(&owner());
        owner().setRenderer(renderer);
        renderer->createDirect3D();
        ASSERT_TRUE(renderer->onApplicationInit());
        if (gl) {
            ASSERT_NE(d3d9::glDevice(renderer->getDevice()), nullptr) << "no GL device";
        }
    }
    void stopRenderer() {
        d3d9test::unbindDrawingState(renderer ? renderer->getDevice() : nullptr);
        noteArrow();
        ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
        if (scoped)
            content.popScope();
        scoped = false;
        // Arrows whose entries the pops dropped go back with the atlases below.
        for (ruvo::IContent* arrow : arrows)
            if (content.getObject(ruvo::CONTENT_TEXTURE_2D, kArrowKey) != arrow &&
                std::find(atlasTextures.begin(), atlasTextures.end(), arrow) == atlasTextures.end())
                atlasTextures.push_back(arrow);
        arrows.clear();
        // The particle atlases took their textures out of the content manager's keeping.
        for (ruvo::IContent* texture : atlasTextures)
            delete texture;
        atlasTextures.clear();
        owner().setRenderer(nullptr);
        renderer = nullptr;
        owner().clearCallbacks();
        owner().setFullscreen(false);
        owner().setWindow(nullptr);
        if (window)
            win::DestroyWindow(window);
        window = nullptr;
        session.reset();
        win::setProcessorCount({});
    }

    // As the game's start sets the particles up, on a particle manager of the test's own.
    void startParticles() {
        particlesStarted = true;
        delete &ruvo::MP_Manager::instance();
        ptc::reset();
        particleDevice = std::make_unique<ruvo::MP_Device_WRAP>(&owner());
        particleDevice->create();
        ruvo::MP_Manager& particles = ruvo::MP_Manager::instance();
        particles.init(1.0f, 0.1f);
        particles.loadStartupEffects("store/particles/default.ptc");
        // Any scope a scene pops forgets the textures the atlases took out of the content
        // manager's keeping, so they are noted now, while the table still lists them.
        noteAtlasTextures();
    }
    void stopParticles() {
        if (!particlesStarted)
            return;
        particlesStarted = false;
        noteAtlasTextures();
        ruvo::MP_Manager& particles = ruvo::MP_Manager::instance();
        delete &particles;
        particleDevice.reset();
        ptc::reset();
    }
    // The atlas textures the content manager still lists, kept for stopRenderer to delete.
    void noteAtlasTextures() {
        ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
        ruvo::MP_Manager& particles = ruvo::MP_Manager::instance();
        for (std::int32_t i = 0; i < particles.getAtlasCount(); ++i) {
            const ruvo::MP_Atlas* atlas = particles.getAtlas(i);
            if (!atlas || atlas->getImageName().isEmpty())
                continue;
            const ruvo::MP_String key =
                ruvo::MP_Atlas_WRAP::textureName(atlas->getImageName().getText());
            if (ruvo::IContent* texture =
                    content.getObject(ruvo::CONTENT_TEXTURE_2D, key.getText()))
                if (!texture->ownedByManager &&
                    std::find(atlasTextures.begin(), atlasTextures.end(), texture) ==
                        atlasTextures.end())
                    atlasTextures.push_back(texture);
        }
    }

    std::size_t liveBefore = d3d9::liveObjectCount();
    std::unique_ptr<testsupport::TempFolder> user;
    std::unique_ptr<testsupport::ScopedEnvironment> appdata;
    ruvo::TimerChannel savedChannels[ruvo::Timer::CHANNEL_COUNT];
    RecordingSoundManager* soundManager = nullptr; // the device manager's
    std::unique_ptr<RecordingSoundLoader> soundLoader;
    std::unique_ptr<ruvo::ContentManager> profileContent;
    std::unique_ptr<grv::ProfileManager> profileManager;
    std::unique_ptr<ruvo::MP_Device_WRAP> particleDevice;
    std::vector<ruvo::IContent*> atlasTextures;
    std::vector<ruvo::IContent*> arrows; // hint arrows' textures, see noteArrow
    bool scoped = false;
    bool clockStarted = false;
    bool particlesStarted = false;
    win::HWND window = nullptr;

protected:
    std::unique_ptr<d3d9::recording::Session> session; // the recording form only
    std::unique_ptr<grv::SceneGame> ownedScene;
};

// The same on the GL device of a hidden window, for picture tests: picture() runs one frame
// and gives back what the window shows at the end of its drawing (0xRRGGBB, top row first).
class SceneGlHarness : public SceneHarness {
protected:
    SceneGlHarness() { gl = true; }

    d3d9test::Image picture() {
        capture = true;
        frame();
        capture = false;
        return captured;
    }

private:
    void afterDraw() override {
        if (capture)
            captured = d3d9test::readRenderTarget(renderer->getDevice());
    }

    bool capture = false;
    d3d9test::Image captured;
};

} // namespace scenetest
