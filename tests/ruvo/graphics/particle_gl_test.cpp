// A picture of the sample "item_death" effect on a model's tag, drawn by the renderer's particle
// pass through the particle device on the GL device, frame after frame on game time, with the
// sample store's atlas pictures; compared with the expected picture.
#include "core/device_manager.h"
#include "core/timer.h"
#include "gl_fixture.h"
#include "graphics/camera.h"
#include "graphics/particle_device.h"
#include "graphics/particle_manager.h"
#include "graphics/win32/directx9/directx9_scene_manager.h"
#include "particles/particles.h"
#include "resource/mo_emitter.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "support/test_support.h"
#include "system/system.h"
#include "texture_list.h"
#include "window/window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

namespace fs = std::filesystem;
using ruvo::DeviceManager;
using ruvo::DirectX9SceneManager;

std::function<void(DirectX9SceneManager&)> onDraw;
d3d9test::Image picture;

void drawCallback() {
    auto& renderer =
        *static_cast<DirectX9SceneManager*>(DeviceManager::getInstance().getRenderer());
    if (onDraw)
        onDraw(renderer);
    picture = d3d9test::readRenderTarget(renderer.getDevice());
}

// The game's start-up on a GL window of its own: the particle device, the manager and the
// sample effects, with the sample textures written into a temporary store that is the current
// folder.
class ParticlesGl : public ::testing::Test {
protected:
    static constexpr int kWidth = 96;
    static constexpr int kHeight = 64;

    void SetUp() override {
        win::setProcessorCount(1); // single-sampled, so the back buffer reads back directly
        const fs::path source = fs::path(__FILE__).parent_path() / "../../..";
        std::vector<tools::ListedTexture> textures;
        std::string error;
        ASSERT_TRUE(tools::parseTextureList(
            testsupport::readFile((source / "sources/textures.txt").string()), textures, error))
            << error;
        ASSERT_TRUE(tools::writeTextureList(textures, folder.path(), error)) << error;
        effects = testsupport::readFile((source / "store/particles/default.ptc").string());
        previous = fs::current_path();
        fs::current_path(folder.path());

        win::WNDCLASSEXA windowClass;
        windowClass.lpfnWndProc = win::DefWindowProcA;
        windowClass.lpszClassName = "ParticlesGl";
        win::RegisterClassExA(&windowClass);
        window = win::CreateWindowExA(0, "ParticlesGl", "GL test", win::WS_OVERLAPPED, 0, 0, kWidth,
                                      kHeight, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        owner().setWindow(window);
        owner().setWidth(kWidth);
        owner().setHeight(kHeight);
        renderer = new DirectX9SceneManager(&owner());
        owner().setRenderer(renderer);
        renderer->createDirect3D();
        ASSERT_TRUE(renderer->onApplicationInit());
        owner().addCallback(&drawCallback, ruvo::EVENT_APPLICATION_DRAW, false);
        ruvo::ContentManager::getInstance().pushScope("particle pictures");

        savedTime = timer().channels[ruvo::Timer::GAME_TIME];
        device = std::make_unique<ruvo::MP_Device_WRAP>(&owner());
        ASSERT_TRUE(device->create());
        ruvo::MP_Manager& particles = ruvo::MP_Manager::instance();
        particles.init(1.0f, 0.1f);
        ASSERT_NE(particles.loadFile(effects.data(), std::int32_t(effects.size())), 0);
        particles.refreshAtlases();
        particles.refreshAtlases();
        ptc::closeAllFiles();
        particles.stopAll();
    }

    void TearDown() override {
        if (renderer && renderer->getDevice())
            renderer->getDevice()->SetTexture(0, nullptr);
        ruvo::MP_Manager& particles = ruvo::MP_Manager::instance();
        while (std::int32_t handle = particles.getFirstEmitterId())
            particles.deleteEmitter(handle);
        particles.refreshAtlases();
        device.reset();
        ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
        std::vector<ruvo::IContent*> taken;
        for (const char* key :
             {"store/textures/particles/sparks.", "store/textures/particles/weather."})
            if (ruvo::IContent* texture = content.getObject(ruvo::CONTENT_TEXTURE_2D, key))
                taken.push_back(texture);
        content.popScope();
        for (ruvo::IContent* texture : taken)
            if (!texture->ownedByManager)
                delete texture; // the atlases took them from the content manager
        timer().channels[ruvo::Timer::GAME_TIME] = savedTime;
        owner().clearCallbacks();
        owner().setRenderer(nullptr);
        owner().setWindow(nullptr);
        if (window)
            win::DestroyWindow(window);
        fs::current_path(previous);
        win::setProcessorCount({});
        onDraw = nullptr;
        EXPECT_EQ(d3d9::liveObjectCount(), liveBefore);
    }

    static DeviceManager& owner() { return DeviceManager::getInstance(); }
    static ruvo::Timer& timer() { return ruvo::Timer::getInstance(); }

    d3d9test::Image frame(ruvo::Camera& camera) {
        renderer->setCamera(&camera);
        picture = {};
        renderer->renderFrame();
        renderer->setCamera(nullptr);
        return picture;
    }

    std::size_t liveBefore = d3d9::liveObjectCount();
    testsupport::TempFolder folder;
    std::string effects;
    fs::path previous;
    win::HWND window = nullptr;
    DirectX9SceneManager* renderer = nullptr;
    std::unique_ptr<ruvo::MP_Device_WRAP> device;
    ruvo::TimerChannel savedTime;
};

TEST_F(ParticlesGl, AnEffectOnAModelsTagRisesFromTheTag) {
    // A product lying 10 units to the right; its tag a little above its origin.
    ruvo::MOModel model;
    ruvo::MOTag* tag = model.addTag("root");
    tag->position = {0.0f, 4.0f, 0.0f};
    tag->scale = {1.0f, 1.0f, 1.0f};
    model.transform.setTranslation({10.0f, 0.0f, 0.0f});
    ruvo::MOEmitter emitter(&model, "root");
    emitter.setParticlesEffectName("item_death");
    emitter.setEnabled(true);

    ruvo::Camera camera(kWidth, kHeight);
    camera.setPosition({10.0f, 14.0f, 70.0f});
    camera.setTarget({10.0f, 10.0f, 0.0f});
    camera.setFov(40.0f);
    renderer->setClearColor(0xFF203040);
    onDraw = [&](DirectX9SceneManager& r) {
        emitter.update();
        r.renderParticles();
    };
    d3d9test::Image image;
    for (std::uint32_t ms = 0; ms <= 300; ms += 50) {
        timer().channels[ruvo::Timer::GAME_TIME].time = ms;
        image = frame(camera);
    }
    ASSERT_EQ(image.width, kWidth);
    EXPECT_TRUE(emitter.isRunning());
    int lit = 0;
    for (std::uint32_t pixel : image.pixels)
        lit += !d3d9test::near(pixel, 0x203040, 8);
    EXPECT_GT(lit, 40);
    EXPECT_TRUE(d3d9test::matchesPicture(image, "particle_emitter"));
    // The background stays clear of the effect far from the tag.
    EXPECT_TRUE(d3d9test::near(image.at(2, 2), 0x203040));
    EXPECT_TRUE(d3d9test::near(image.at(kWidth - 3, kHeight - 3), 0x203040));
}

} // namespace
