// A picture of the sample "item_death" effect on a model's tag, drawn by the renderer's particle
// pass through the particle device on the GL device, frame after frame on game time, with the
// sample store's atlas pictures; compared with the expected picture.
#include "core/timer.h"
#include "frame_gl_fixture.h"
#include "graphics/particle_device.h"
#include "graphics/particle_manager.h"
#include "particle_clock.h"
#include "particles/particles.h"
#include "resource/mo_emitter.h"
#include "resource/mo_mesh.h"

#include <memory>

namespace {

using ruvo::DirectX9SceneManager;

// The game's start-up of its particles on the frame fixture's renderer: the particle device,
// the manager and the sample effects, whose atlases use the sample store's pictures.
class ParticlesGl : public framegltest::FrameGlTest {
protected:
    void SetUp() override {
        FrameGlTest::SetUp();
        if (HasFatalFailure())
            return;
        const std::string effects =
            testsupport::readFile((sourceFolder() / "store/particles/default.ptc").string());
        savedTime = timer().channels[ruvo::Timer::GAME_TIME];
        base = particletest::freshGameTime(300);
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
        ruvo::MP_Manager& particles = ruvo::MP_Manager::instance();
        while (std::int32_t handle = particles.getFirstEmitterId())
            particles.deleteEmitter(handle);
        particles.refreshAtlases();
        device.reset();
        // The atlases took their pictures from the content manager, which no longer deletes
        // them when the scope ends.
        ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
        std::vector<ruvo::IContent*> taken;
        for (const char* key :
             {"store/textures/particles/sparks.", "store/textures/particles/weather."})
            if (ruvo::IContent* texture = content.getObject(ruvo::CONTENT_TEXTURE_2D, key))
                taken.push_back(texture);
        if (renderer && renderer->getDevice())
            renderer->getDevice()->SetTexture(0, nullptr);
        FrameGlTest::TearDown();
        for (ruvo::IContent* texture : taken)
            if (!texture->ownedByManager)
                delete texture;
        timer().channels[ruvo::Timer::GAME_TIME] = savedTime;
        EXPECT_EQ(d3d9::liveObjectCount(), liveBefore);
    }

    static ruvo::Timer& timer() { return ruvo::Timer::getInstance(); }

    std::unique_ptr<ruvo::MP_Device_WRAP> device;
    ruvo::TimerChannel savedTime;
    std::uint32_t base = 0;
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
        timer().channels[ruvo::Timer::GAME_TIME].time = base + ms;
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
