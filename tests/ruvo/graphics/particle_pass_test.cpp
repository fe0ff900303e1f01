// The renderer's side of the particles: its emitter counts read the particle manager, and its
// particle pass hands the view to the kit, then updates the manager's emitters on game time.
#include "core/timer.h"
#include "graphics/particle_manager.h"
#include "particle_clock.h"
#include "particles/particles.h"
#include "renderer_fixture.h"

namespace {

const std::string kEffects = R"(<particles version="1">
  <atlas image="a.png" width="16" height="16">
    <frame name="dot" x="0" y="0" width="16" height="16"/>
  </atlas>
  <emitter name="one"><layer texture="dot" rate="100" life="1000" size="0:2"/></emitter>
  <emitter name="two"><layer texture="dot"/></emitter>
  <emitter name="three"><layer texture="dot"/></emitter>
</particles>)";

class ParticlePass : public renderertest::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        saved = ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME];
        base = particletest::freshGameTime(100400);
    }
    // The manager is the process's own: every emitter added here is taken out again.
    void TearDown() override {
        ruvo::MP_Manager& m = ruvo::MP_Manager::instance();
        for (std::int32_t handle : added)
            m.deleteEmitter(handle);
        m.refreshAtlases();
        m.closeFiles();
        ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME] = saved;
        RendererTest::TearDown();
    }
    void setGameTime(std::uint32_t ms) {
        ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME].time = base + ms;
    }
    std::vector<std::int32_t> added;
    ruvo::TimerChannel saved;
    std::uint32_t base = 0;
};

TEST_F(ParticlePass, CountsReadTheManagerAndThePassStepsItsEmitters) {
    startOrFail();
    ruvo::MP_Manager& m = ruvo::MP_Manager::instance();
    const int before = renderer->getEmitterCount();
    const int activeBefore = renderer->getActiveEmitterCount();
    ASSERT_NE(m.loadFile(kEffects.data(), std::int32_t(kEffects.size())), 0);
    for (const char* name : {"one", "two", "three"})
        added.push_back(m.findEmitter(name)->getHandle());
    m.getEmitter(added[1])->setState(ruvo::MP_Emitter::STOPPED);
    m.getEmitter(added[2])->setState(ruvo::MP_Emitter::FINISHING);
    EXPECT_EQ(renderer->getEmitterCount(), before + 3);
    EXPECT_EQ(renderer->getActiveEmitterCount(), activeBefore + 2);

    // A camera turned a quarter about y: its right axis is -z.
    const float view[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1};
    renderer->setMatrix(ruvo::MATRIX_VIEW, view);
    setGameTime(100000);
    renderer->renderParticles(); // a long first step counts as 0.01 ms
    setGameTime(100200);
    renderer->renderParticles();
    const std::int32_t one = added[0];
    EXPECT_NEAR(ptc::getPlayPosition(one), 200.0, 1e-6);
    ptc::ParticleGroup group;
    ptc::ParticleQuad quad;
    ASSERT_EQ(ptc::firstParticleGroup(one, &group), ptc::kSuccess);
    ASSERT_EQ(ptc::nextParticleQuad(&quad), ptc::kSuccess);
    EXPECT_NEAR(quad.corners[0].x, 0.0f, 1e-5f);
    EXPECT_NEAR(quad.corners[0].z, 1.0f, 1e-5f);
    EXPECT_NEAR(quad.corners[1].z, -1.0f, 1e-5f);

    // With particles off the pass does nothing.
    renderer->setSwitch(ruvo::SWITCH_PARTICLES, 0);
    setGameTime(100400);
    renderer->renderParticles();
    EXPECT_NEAR(ptc::getPlayPosition(one), 200.0, 1e-6);
    renderer->setSwitch(ruvo::SWITCH_PARTICLES, 1);
    renderer->renderParticles();
    EXPECT_NEAR(ptc::getPlayPosition(one), 400.0, 1e-6);
}

} // namespace
