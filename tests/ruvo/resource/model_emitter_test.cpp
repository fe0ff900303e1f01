// Emitters on model tags, on the recording renderer: placing and moving the effect through the
// model's transform on the world matrix, the direction, the kit's scale from the tag, giving an
// effect (again, anew, unknown), the modes' stop test, the destructor, and the object maps.
#include "graphics/particle_manager.h"
#include "particle_quads.h"
#include "particles/particles.h"
#include "renderer_fixture.h"
#include "resource/mo_emitter.h"
#include "resource/mo_mesh.h"
#include "ruvo/core/math_checks.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using ruvo::MOEmitter;
using ruvo::MP_Emitter;
using ruvo::MP_Manager;
using ruvo::Quaternionf;
using ruvo::Vector3f;

const std::string kEffects = R"(<particles version="1">
  <atlas image="dot.png" width="16" height="16">
    <frame name="dot" x="0" y="0" width="16" height="16"/>
  </atlas>
  <folder name="farm">
    <emitter name="puff" duration="1000"><layer texture="dot" rate="100" life="300"/></emitter>
    <emitter name="ring" duration="500"><layer texture="dot" rate="10" life="100"/></emitter>
  </folder>
  <emitter name="lead" duration="1000" interval="50 100"><layer texture="dot" rate="10"/></emitter>
  <emitter name="half" duration="1000" interval="0 50" fps="20"><layer texture="dot" rate="10"/></emitter>
  <emitter name="late" duration="1000">
    <layer texture="dot" rate="1000" delay="400" life="300"/>
    <layer texture="dot" rate="1000" delay="700" life="300"/>
  </emitter>
</particles>)";

Vector3f kitPosition(std::int32_t handle) {
    ptc::Vector3 at;
    ptc::getPosition(handle, &at);
    return {at.x, at.y, at.z};
}

Quaternionf kitDirection(std::int32_t handle) {
    ptc::Quaternion q;
    ptc::getDirection(handle, &q);
    return {q.x, q.y, q.z, q.w};
}

using mathchecks::expectNear;
// Places go through a matrix product and the kit's floats.
constexpr float kPlace = 1e-4f;

class ModelEmitters : public renderertest::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        // Effect copies leave their lead-in cache files in the temporary folder: this one.
        tmpdir.emplace("TMPDIR", temp.path());
        startOrFail();
        ptc::reset();
        MP_Manager& m = manager();
        m.init(1.0f, 0.1f);
        ASSERT_NE(m.loadFile(kEffects.data(), std::int32_t(kEffects.size())), 0);
        m.stopAll();
        m.refreshAtlases();
        loaded = m.getEmitterCount();
        model = std::make_unique<ruvo::MOModel>();
        tag = model->addTag("root");
        tag->scale = {1.0f, 1.0f, 1.0f};
    }
    void TearDown() override {
        MP_Manager& m = manager();
        while (std::int32_t handle = m.getFirstEmitterId())
            m.deleteEmitter(handle);
        m.refreshAtlases();
        m.closeFiles();
        model.reset();
        RendererTest::TearDown();
        tmpdir.reset();
    }

    static MP_Manager& manager() { return MP_Manager::instance(); }
    // An emitter on the model's root tag with the effect, switched on.
    std::unique_ptr<MOEmitter> running(const char* effect) {
        auto emitter = std::make_unique<MOEmitter>(model.get(), "root");
        emitter->setParticlesEffectName(effect);
        emitter->setEnabled(true);
        return emitter;
    }

    testsupport::TempFolder temp{"grv-emitters"};
    std::optional<testsupport::ScopedEnvironment> tmpdir;
    std::int32_t loaded = 0;
    std::unique_ptr<ruvo::MOModel> model;
    ruvo::MOTag* tag = nullptr;
};

TEST_F(ModelEmitters, TheFirstUpdatePlacesTheEffectAndLaterOnesMoveItByTheDifference) {
    auto emitter = running("puff");
    const std::int32_t id = emitter->getEmitterHandle();
    tag->position = {1.0f, 2.0f, 3.0f};
    model->transform.setTranslation({10.0f, 0.0f, 0.0f});
    model->scale = {2.0f, 2.0f, 2.0f}; // the model's scale does not move its tags' effects
    // The owner's parent transform is on the renderer's stack.
    renderer->pushMatrix();
    renderer->translate(0.0f, 100.0f, 0.0f);
    const std::size_t depth = renderer->getMatrixStackDepth();
    emitter->update();
    expectNear(kitPosition(id), {11.0f, 102.0f, 3.0f}, kPlace);
    expectNear(emitter->lastPosition, {11.0f, 102.0f, 3.0f}, kPlace);
    EXPECT_EQ(renderer->getMatrixStackDepth(), depth);

    // Later updates move it by what the tag moved, from wherever the effect is now.
    const ptc::Vector3 elsewhere{50.0f, 50.0f, 50.0f};
    ptc::setPosition(id, &elsewhere);
    tag->position = {2.0f, 2.0f, 3.0f};
    emitter->update();
    expectNear(kitPosition(id), {51.0f, 50.0f, 50.0f}, kPlace);
    expectNear(emitter->lastPosition, {12.0f, 102.0f, 3.0f}, kPlace);
    renderer->popMatrix();
}

TEST_F(ModelEmitters, AnEffectOnAJointsTagFollowsTheModelsPlayback) {
    // One joint that a ten-frame walk carries one unit along x per frame; the tag rides it.
    ruvo::MOModel walker;
    auto* bind = new ruvo::MOSkeleton();
    bind->reset(1);
    bind->addJoint(ruvo::MOJoint{-1, Vector3f{}, Quaternionf{}});
    walker.setBindSkeleton(bind);
    walker.poseSkeleton = bind->copy();
    ruvo::MOSkeletalAnimation walk;
    walk.animationName = "walk";
    walk.frameCount = walk.frameRate = 10;
    walk.frameTime = 0.1f;
    walk.totalTime = 1.0f;
    for (int f = 0; f < 10; ++f) {
        auto* pose = new ruvo::MOSkeleton();
        pose->reset(1);
        pose->addJoint(ruvo::MOJoint{-1, Vector3f{float(f), 0.0f, 0.0f}, Quaternionf{}});
        walk.frames.push_back(pose);
    }
    ASSERT_TRUE(walker.AddAnimation(&walk));
    ruvo::MOTag* hand = walker.addTag("hand");
    hand->parentBone = 1;
    hand->scale = {1.0f, 1.0f, 1.0f};
    walker.transform.setTranslation({0.0f, 0.0f, 5.0f});
    MOEmitter emitter(&walker, "hand");
    emitter.setParticlesEffectName("puff");
    emitter.setEnabled(true);
    const std::int32_t id = emitter.getEmitterHandle();

    // As an entity runs its frame: the model steps, then its emitters follow.
    walker.playAnimation("walk");
    for (float expected : {2.0f, 4.0f}) {
        walker.update(0.2);
        emitter.update();
        expectNear(kitPosition(id), {expected, 0.0f, 5.0f}, kPlace);
    }
}

TEST_F(ModelEmitters, ATagAtTheWorldOriginIsPlacedAfreshEveryTime) {
    auto emitter = running("puff");
    const std::int32_t id = emitter->getEmitterHandle();
    for (int frame = 0; frame < 2; ++frame) {
        const ptc::Vector3 drifted{5.0f, 5.0f, 5.0f};
        ptc::setPosition(id, &drifted);
        emitter->update();
        expectNear(kitPosition(id), {0.0f, 0.0f, 0.0f}, kPlace);
    }
}

TEST_F(ModelEmitters, TheDirectionIsSetOnlyWhileTheLastRotationIsTheIdentity) {
    auto emitter = running("puff");
    const std::int32_t id = emitter->getEmitterHandle();
    const Quaternionf turned{0.0f, 0.0f, 0.70710678f, 0.70710678f};
    const Quaternionf other{0.70710678f, 0.0f, 0.0f, 0.70710678f};
    emitter->update(); // identity: set, and still "none yet"
    tag->rotation = turned;
    emitter->update();
    expectNear(kitDirection(id), turned);
    tag->rotation = other;
    emitter->update();
    expectNear(kitDirection(id), turned);
    expectNear(emitter->lastRotation, other);
    // A turned model does not turn the effect: the tag's own rotation is what counts.
    model->transform = ruvo::Matrix4f::rotationZ(1.0f);
    auto second = running("puff");
    tag->rotation = other;
    second->update();
    expectNear(kitDirection(second->getEmitterHandle()), other);
}

TEST_F(ModelEmitters, TheTagsMeanScaleTimesTheFactorIsTheKitsScale) {
    auto emitter = running("puff");
    const std::int32_t id = emitter->getEmitterHandle();
    const struct {
        Vector3f scale;
        float factor;
        float kit; // 0 is refused: the scale before stays
    } cases[] = {{{1.0f, 2.0f, 3.0f}, 1.0f, 2.0f},
                 {{1.0f, 2.0f, 3.0f}, 0.5f, 1.0f},
                 {{0.0f, 0.0f, 0.0f}, 1.0f, 1.0f},
                 {{3.0f, 3.0f, 3.0f}, 2.0f, 6.0f}};
    for (const auto& c : cases) {
        tag->scale = c.scale;
        emitter->scaleFactor = c.factor;
        emitter->update();
        EXPECT_FLOAT_EQ(ptc::getScale(id), c.kit) << c.scale.x << " x " << c.factor;
    }
}

TEST_F(ModelEmitters, AnEffectIsACopyStartedFinishingAndTheSameNameRestartsIt) {
    MOEmitter emitter(model.get(), "root");
    EXPECT_EQ(emitter.kind, ruvo::OBJECT_EMITTER);
    EXPECT_EQ(emitter.enabled, 0);
    EXPECT_EQ(emitter.mode, 1);
    EXPECT_EQ(emitter.getEmitter(), nullptr);
    emitter.setParticlesEffectName("puff");
    MP_Emitter* copy = emitter.getEmitter();
    ASSERT_NE(copy, nullptr);
    const std::int32_t id = copy->getHandle();
    EXPECT_NE(copy, manager().findEmitter("puff"));
    EXPECT_EQ(manager().getEmitterCount(), loaded + 1);
    EXPECT_EQ(copy->getState(), MP_Emitter::FINISHING);
    EXPECT_TRUE(ptc::getMovingPosition(id));
    EXPECT_TRUE(ptc::getMovingDirection(id));
    EXPECT_FALSE(emitter.isRunning());

    emitter.setEnabled(true);
    EXPECT_TRUE(emitter.isRunning());
    ptc::updateEmitter(id, 200.0);
    tag->position = {4.0f, 0.0f, 0.0f};
    emitter.update();
    emitter.setParticlesEffectName("puff");
    EXPECT_EQ(emitter.getEmitter(), copy);
    EXPECT_EQ(manager().getEmitterCount(), loaded + 1);
    EXPECT_EQ(ptc::getPlayPosition(id), 0.0);
    EXPECT_EQ(copy->getState(), MP_Emitter::FINISHING);
    expectNear(emitter.lastPosition, {4.0f, 0.0f, 0.0f}, kPlace); // kept: still placed

    // Another name replaces the copy and forgets where it stood.
    emitter.setParticlesEffectName("ring");
    EXPECT_EQ(manager().getEmitterCount(), loaded + 1);
    EXPECT_EQ(emitter.effectName, "ring");
    EXPECT_NE(emitter.getEmitter(), nullptr);
    EXPECT_STREQ(ptc::getEmitterName(emitter.getEmitterHandle()), "ring");
    expectNear(emitter.lastPosition, {0.0f, 0.0f, 0.0f}, kPlace);
}

TEST_F(ModelEmitters, AnEffectsCopyEmitsFromItsStartWhateverTheLayersDelays) {
    auto late = running("late");
    const std::int32_t id = late->getEmitterHandle();
    ptc::updateEmitter(id, 50.0);
    EXPECT_GT(particletest::quadCount(id), 40); // both layers, from 0 on
    // The loaded effect keeps its delays.
    const std::int32_t source = manager().findEmitter("late")->getHandle();
    ptc::restartEmitter(source);
    ptc::updateEmitter(source, 50.0);
    EXPECT_EQ(particletest::quadCount(source), 0);
    ptc::stopEmitter(source);
}

TEST_F(ModelEmitters, AnUnknownEffectIsLoggedAndLeavesAnObjectThatDoesNothing) {
    auto emitter = running("puff");
    testsupport::LogCapture log;
    emitter->setParticlesEffectName("nothing");
    EXPECT_EQ(log.count("MOTag::setParticlesEffectName() Effect 'nothing' did not found\n"), 1);
    EXPECT_EQ(emitter->getEmitter(), nullptr);
    EXPECT_EQ(manager().getEmitterCount(), loaded); // the earlier copy went
    emitter->setMode(0);
    EXPECT_EQ(emitter->mode, 1); // not stored without an effect
    emitter->setEnabled(true);
    EXPECT_EQ(emitter->enabled, 1); // as setEnabled(true) left it before
    emitter->restart();
    emitter->update();
    EXPECT_FALSE(emitter->isRunning());
    emitter.reset();
    EXPECT_FALSE(log.contains("deletion problem"));
}

TEST_F(ModelEmitters, TheFirstModeStopsAtTheIntervalsEndTheOtherOnlyAtTheEndFlag) {
    // Mode 1: past the interval's end the emitter is switched off (restarted, state 0).
    auto once = running("puff");
    ptc::updateEmitter(once->getEmitterHandle(), 999.0);
    once->update();
    EXPECT_TRUE(once->isRunning());
    ptc::updateEmitter(once->getEmitterHandle(), 1.0);
    once->update();
    EXPECT_FALSE(once->isRunning());
    EXPECT_EQ(once->getEmitter()->getState(), MP_Emitter::STOPPED);
    EXPECT_EQ(once->enabled, 0);
    EXPECT_EQ(ptc::getPlayPosition(once->getEmitterHandle()), 0.0);

    // An interval that ends before the duration stops it exactly at its end (steps of 50 ms
    // reach it exactly).
    auto half = running("half");
    ptc::updateEmitter(half->getEmitterHandle(), 450.0);
    half->update();
    EXPECT_TRUE(half->isRunning());
    ptc::updateEmitter(half->getEmitterHandle(), 50.0);
    ASSERT_EQ(ptc::getPlayPosition(half->getEmitterHandle()), 500.0);
    ASSERT_TRUE(ptc::isInsideInterval(half->getEmitterHandle())) << "the end is inside";
    half->update();
    EXPECT_FALSE(half->isRunning());

    // Mode 1 also stops an emitter whose play position lies before its interval.
    auto lead = running("lead");
    lead->update();
    EXPECT_FALSE(lead->isRunning());

    // Mode 0 loops the effect: only its end flag stops it.
    auto looping = running("puff");
    const std::int32_t id = looping->getEmitterHandle();
    looping->setMode(0);
    EXPECT_TRUE(ptc::getContinuous(id));
    ptc::updateEmitter(id, 1500.0);
    looping->update();
    EXPECT_TRUE(looping->isRunning());
    // Interrupted, it emits no more and ends once its last particles (300 ms) have died; the
    // updates are bounded, so a kit that ignored the interrupt would fail here, not spin.
    ptc::setInterrupt(id, true);
    int updates = 0;
    while (updates < 10 && ptc::updateEmitter(id, 100.0))
        ++updates;
    EXPECT_LE(updates, 3);
    ASSERT_TRUE(ptc::getEndFlag(id));
    looping->update();
    EXPECT_FALSE(looping->isRunning());

    // Mode 2 is stored and calls nothing: past its duration the effect runs on.
    auto other = running("puff");
    other->setMode(0);
    other->setMode(1);
    EXPECT_FALSE(ptc::getContinuous(other->getEmitterHandle()));
    other->setMode(0);
    other->setMode(2);
    EXPECT_EQ(other->mode, 2);
    EXPECT_TRUE(ptc::getContinuous(other->getEmitterHandle()));
    ptc::setContinuous(other->getEmitterHandle(), false);
    ptc::updateEmitter(other->getEmitterHandle(), 1100.0);
    other->update();
    EXPECT_TRUE(other->isRunning());
}

TEST_F(ModelEmitters, OnlyRunningEmittersOnAnExistingTagFollowIt) {
    tag->position = {7.0f, 0.0f, 0.0f};
    MOEmitter stopped(model.get(), "root");
    stopped.setParticlesEffectName("puff");
    stopped.setEnabled(false);
    stopped.update();
    expectNear(kitPosition(stopped.getEmitterHandle()), {0.0f, 0.0f, 0.0f}, kPlace);

    MOEmitter untagged(model.get(), "no such tag");
    EXPECT_EQ(untagged.tag, nullptr);
    untagged.setParticlesEffectName("puff");
    untagged.setEnabled(true);
    untagged.update();
    expectNear(kitPosition(untagged.getEmitterHandle()), {0.0f, 0.0f, 0.0f}, kPlace);

    MOEmitter finishing(model.get(), "root");
    finishing.setParticlesEffectName("puff"); // state 2 follows as well
    finishing.update();
    expectNear(kitPosition(finishing.getEmitterHandle()), {7.0f, 0.0f, 0.0f}, kPlace);
}

TEST_F(ModelEmitters, TheDestructorStopsAndDeletesItsCopyAndReportsOneGoneBefore) {
    testsupport::LogCapture log;
    auto emitter = running("puff");
    const std::int32_t id = emitter->getEmitterHandle();
    emitter.reset();
    EXPECT_EQ(manager().getEmitterCount(), loaded);
    EXPECT_EQ(manager().getEmitter(id), nullptr);
    EXPECT_EQ(ptc::getEmitterName(id), nullptr);
    EXPECT_FALSE(log.contains("MOEmitter::~MOEmitter()"));

    // A copy deleted behind the object's back is not touched again.
    auto orphan = running("puff");
    manager().deleteEmitter(orphan->getEmitterHandle());
    EXPECT_EQ(orphan->getEmitter(), nullptr);
    orphan->update();
    orphan->setEnabled(true);
    orphan.reset();
    EXPECT_EQ(log.count("MOEmitter::~MOEmitter() Emitter deletion problem\n"), 1);
}

// A plain object that counts its updates and its end.
struct Counted : ruvo::MOObject {
    Counted(ruvo::MOModel* model, int& updates, int& ends)
        : MOObject(model, "root"), updates(updates), ends(ends) {}
    ~Counted() override { ++ends; }
    void update() override { ++updates; }
    int& updates;
    int& ends;
};

TEST_F(ModelEmitters, ObjectMapsUpdateAllSwitchOnlyEmittersAndDeleteEverything) {
    int updates = 0;
    int ends = 0;
    auto* objects = new ruvo::ObjectMap;
    (*objects)["a plain"] = new Counted(model.get(), updates, ends);
    auto* first = new MOEmitter(model.get(), "root");
    first->setParticlesEffectName("puff");
    (*objects)["b emitter"] = first;
    auto* passedOver = new MOEmitter(model.get(), "root");
    passedOver->setParticlesEffectName("ring");
    passedOver->kind = ruvo::OBJECT_PLAIN;
    (*objects)["c plain emitter"] = passedOver;
    EXPECT_EQ(manager().getEmitterCount(), loaded + 2);

    ruvo::enableAllEmitters(*objects);
    EXPECT_TRUE(first->isRunning());
    EXPECT_EQ(passedOver->getEmitter()->getState(), MP_Emitter::FINISHING);
    tag->position = {3.0f, 0.0f, 0.0f};
    ruvo::updateAllObjects(*objects);
    EXPECT_EQ(updates, 1);
    expectNear(kitPosition(first->getEmitterHandle()), {3.0f, 0.0f, 0.0f}, kPlace);
    ruvo::disableAllEmitters(*objects);
    EXPECT_EQ(first->getEmitter()->getState(), MP_Emitter::STOPPED);
    EXPECT_EQ(passedOver->getEmitter()->getState(), MP_Emitter::FINISHING);

    ruvo::ObjectMap kept = *objects;
    objects->erase("a plain");
    ruvo::destroyObjectMap(objects);
    EXPECT_EQ(manager().getEmitterCount(), loaded);
    EXPECT_EQ(ends, 0);
    kept.erase("b emitter");
    kept.erase("c plain emitter");
    ruvo::deleteAllObjects(kept);
    EXPECT_TRUE(kept.empty());
    EXPECT_EQ(ends, 1);
}

} // namespace
