// Emitter simulation: updates of any length, interpolation, the play position and the working
// interval, finishing, looping and the loop modes, room for particles, the moving flags,
// scale, layer times and duplicates.
#include "kit_fixture.h"

#include <cmath>

namespace {

using kittest::centre;
using kittest::draw;
using kittest::Kit;
using kittest::text;

// At 10 fps a step is 100 ms, and spray's 30 fps give 33.3 ms, which fits few of the update
// lengths used below. crowd wants far more particles than its max of 5. still has no speed, so its
// particles move just with the emitter, and jet adds a speed of 10 to the same layer.
const std::string kEffects = "<particles version=\"1\">" + kittest::kAtlas + R"(
  <emitter name="spray" duration="1000" fps="30" interval="0 60">
    <layer texture="dot" rate="40" life="200 400" area="1 0 1" speed="5 10" spread="40"
           accel="0 -9.8 0" spin="-90 90" size="0:1 1:3" colour="0:FF8000FF 1:00FF0080"/>
    <layer texture="wide" additive="1" rate="15" delay="100" emit="300" life="300" speed="2"
           size="0:2"/>
  </emitter>
  <emitter name="once" duration="300" fps="10">
    <layer texture="dot" rate="20" emit="100" life="200"/>
  </emitter>
  <emitter name="looping" duration="500" interval="20 100" loop="1" fps="10">
    <layer texture="dot" rate="10" life="100"/>
  </emitter>
  <emitter name="crowd" fps="10" loop="1">
    <layer texture="dot" rate="1000" max="5" life="1000"/>
  </emitter>
  <emitter name="still" duration="10000" fps="10">
    <layer texture="dot" rate="10" life="5000"/>
  </emitter>
  <emitter name="jet" duration="10000" fps="10">
    <layer texture="dot" rate="10" life="5000" speed="10"/>
  </emitter>
</particles>)";

class Simulation : public Kit {
protected:
    void SetUp() override {
        Kit::SetUp();
        file = open(kEffects);
        ASSERT_NE(file, 0) << log;
    }
    // Uses EXPECT because ASSERT returns without a value and cannot stand in a function with a
    // result. After a failed load the test goes on with handle 0.
    std::int32_t load(const char* name) {
        const std::int32_t e = ptc::loadEmitter(file, name);
        EXPECT_NE(e, 0) << name;
        return e;
    }
    std::int32_t file = 0;
};

// Length of the edge between corners 0 and 1, measured in all three axes so that the way the quad
// faces does not matter.
float width(const ptc::ParticleQuad& q) {
    return std::hypot(q.corners[1].x - q.corners[0].x, q.corners[1].y - q.corners[0].y,
                      q.corners[1].z - q.corners[0].z);
}

TEST_F(Simulation, UpdatesOfAnyLengthGiveTheSameParticles) {
    for (bool interpolation : {true, false}) {
        SCOPED_TRACE(interpolation);
        // Each schedule adds up to 500 ms, which is 15 steps of 33.3 ms. They differ in where the
        // updates cut the steps: 10 ms is less than one, 300 ms is nine at once.
        const std::vector<std::vector<double>> schedules = {
            {100, 100, 100, 100, 100},
            std::vector<double>(50, 10.0),
            {7, 93, 0.5, 99.5, 300},
            {500},
        };
        std::vector<std::string> pictures;
        for (const std::vector<double>& steps : schedules) {
            const std::int32_t e = load("spray");
            ptc::setInterpolation(e, interpolation);
            for (double step : steps)
                ptc::updateEmitter(e, step);
            // The pictures are compared as text, so even the smallest difference that the text
            // shows counts.
            pictures.push_back(text(draw(e)));
            ptc::unloadEmitter(e);
        }
        EXPECT_NE(pictures[0].find("group"), std::string::npos);
        for (std::size_t i = 1; i < pictures.size(); ++i)
            EXPECT_EQ(pictures[i], pictures[0]) << "schedule " << i;
    }
    // Time short of a step is carried, not lost or rounded into a step.
    const std::int32_t a = load("spray");
    const std::int32_t b = load("spray");
    // 105 ms are three steps and 5 ms over. In b each update of 35 ms completes one step and
    // leaves 1.7 ms more, which adds up to the same 5 ms. Dropping the rest would show in the
    // interpolated picture.
    ptc::updateEmitter(a, 105.0);
    for (int i = 0; i < 3; ++i)
        ptc::updateEmitter(b, 35.0);
    EXPECT_EQ(text(draw(a)), text(draw(b)));
    // The 5 ms carried are not part of the play position, which counts whole steps.
    EXPECT_DOUBLE_EQ(ptc::getPlayPosition(a), 100.0);
}

TEST_F(Simulation, InterpolationShowsTheTimeBetweenSteps) {
    for (bool interpolation : {true, false}) {
        const std::int32_t e = load("jet");
        ptc::setInterpolation(e, interpolation);
        // Five whole steps, so nothing is carried and both settings start from a picture taken
        // exactly at a step.
        ptc::updateEmitter(e, 500.0);
        const std::string atStep = text(draw(e));
        ptc::updateEmitter(e, 40.0); // less than the 100 ms step
        // The position stays at the last whole step with either setting; interpolation changes
        // what is drawn, not where the emitter is.
        EXPECT_DOUBLE_EQ(ptc::getPlayPosition(e), 500.0);
        if (interpolation)
            EXPECT_NE(text(draw(e)), atStep);
        else
            EXPECT_EQ(text(draw(e)), atStep);
    }
    // Steps that are not a number or negative count as nothing.
    const std::int32_t e = load("jet");
    ptc::updateEmitter(e, 300.0);
    const std::string before = text(draw(e));
    ptc::updateEmitter(e, -50.0);
    // Added to the carried time, a NaN would stay there, since any sum with it is NaN again.
    ptc::updateEmitter(e, std::nan(""));
    EXPECT_EQ(text(draw(e)), before);
}

TEST_F(Simulation, PlayPositionIntervalEndAndTheFullIntervalRule) {
    const std::int32_t spray = load("spray"); // interval 0 to 60 % of 1000 ms
    // Percent of the duration turned into milliseconds: 60 % of 1000.
    EXPECT_DOUBLE_EQ(ptc::getIntervalEnd(spray), 600.0);
    EXPECT_DOUBLE_EQ(ptc::getDuration(spray), 1000.0);
    // The step is not rounded to whole milliseconds: 30 fps give 33.33.
    EXPECT_NEAR(ptc::getUpdateStep(spray), 1000.0 / 30, 1e-12);
    ptc::updateEmitter(spray, 500.0);
    EXPECT_TRUE(ptc::isInsideInterval(spray));
    // Now at 700 ms, past the end at 600.
    ptc::updateEmitter(spray, 200.0);
    EXPECT_FALSE(ptc::isInsideInterval(spray));

    // An interval that ends at 100 % holds the tail beyond the duration too.
    const std::int32_t once = load("once");
    // Goes to 500 ms with a duration of 300. The play position keeps counting after the last
    // particle has gone.
    for (int i = 0; i < 5; ++i)
        ptc::updateEmitter(once, 100.0);
    EXPECT_DOUBLE_EQ(ptc::getPlayPosition(once), 500.0);
    EXPECT_TRUE(ptc::isInsideInterval(once));

    // Before a lead-in's end the emitter is outside its interval.
    const std::int32_t looping = load("looping");
    // looping has an interval of 20 to 100 % of 500 ms, so its lead-in ends at 100 ms. The start
    // belongs to the interval: at exactly 100 ms the emitter is inside.
    EXPECT_TRUE(ptc::hasLeadIn(looping));
    EXPECT_FALSE(ptc::isInsideInterval(looping));
    ptc::updateEmitter(looping, 100.0);
    EXPECT_TRUE(ptc::isInsideInterval(looping));
}

TEST_F(Simulation, AnEmitterFinishesWhenNothingIsLeftAndRestartsClean) {
    // Emits until 100 ms (at 50 and 100 ms); the last particle dies as the duration ends.
    const std::int32_t e = load("once");
    std::vector<bool> running;
    for (int i = 0; i < 7; ++i)
        running.push_back(ptc::updateEmitter(e, 50.0));
    // The sixth update reaches 300 ms. The particle born at 100 ms has a life of 200 ms and dies
    // right then, so the result turns false there and not one update later.
    EXPECT_EQ(running, (std::vector<bool>{true, true, true, true, true, false, false}));
    EXPECT_TRUE(ptc::getEndFlag(e));
    // A finished emitter stays finished however often it is updated.
    EXPECT_FALSE(ptc::updateEmitter(e, 50.0));

    ASSERT_EQ(ptc::restartEmitter(e), ptc::kSuccess);
    EXPECT_FALSE(ptc::getEndFlag(e));
    EXPECT_DOUBLE_EQ(ptc::getPlayPosition(e), 0.0);
    // One step is enough to draw again, since the births at 50 and 100 ms come back after the
    // restart.
    EXPECT_TRUE(ptc::updateEmitter(e, 100.0));
    EXPECT_FALSE(draw(e).quads.empty());

    // Stopping removes the particles and keeps the play position.
    ASSERT_EQ(ptc::stopEmitter(e), ptc::kSuccess);
    EXPECT_TRUE(draw(e).quads.empty());
    // Unlike a restart, which sets it to 0.
    EXPECT_DOUBLE_EQ(ptc::getPlayPosition(e), 100.0);
}

TEST_F(Simulation, AnInterruptedEmitterMakesNoParticlesAndEndsWithItsLastOnes) {
    const std::int32_t e = load("spray");
    ptc::updateEmitter(e, 300.0);
    const std::size_t before = draw(e).quads.size();
    ASSERT_GT(before, 0u);
    ASSERT_EQ(ptc::setInterrupt(e, true), ptc::kSuccess);
    EXPECT_TRUE(ptc::getInterrupt(e));
    ptc::updateEmitter(e, 100.0);
    // With no births the number can fall or stay, depending on which lives end in these 100 ms.
    EXPECT_LE(draw(e).quads.size(), before);
    bool running = true;
    // The bound keeps a broken emitter from looping for good. Lives are 400 ms at most and the
    // last birth is at 300 ms or before, so ten updates are ample.
    for (int i = 0; i < 10 && running; ++i)
        running = ptc::updateEmitter(e, 100.0);
    EXPECT_FALSE(running);
    EXPECT_TRUE(ptc::getEndFlag(e));
    EXPECT_TRUE(draw(e).quads.empty());
    ptc::restartEmitter(e);
    // The restart clears the interrupt; otherwise the emitter would come back without particles.
    EXPECT_FALSE(ptc::getInterrupt(e));
}

TEST_F(Simulation, LoopsGoBackToTheIntervalStartAsTheLoopModeSays) {
    const std::int32_t looping = load("looping"); // 500 ms, loops to 100 ms
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(ptc::updateEmitter(looping, 100.0));
    // At 500 ms the position goes to the interval start, 20 % of 500, and not to 0: the lead-in is
    // not played again.
    EXPECT_DOUBLE_EQ(ptc::getPlayPosition(looping), 100.0);
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE(ptc::updateEmitter(looping, 100.0));

    // Mode 0 plays once whatever the file says; mode 2 always loops; the continuous flag
    // loops in any mode.
    ASSERT_EQ(ptc::setLoopMode(looping, 0), ptc::kSuccess);
    ptc::restartEmitter(looping);
    bool running = true;
    for (int i = 0; i < 10 && running; ++i)
        running = ptc::updateEmitter(looping, 100.0);
    EXPECT_FALSE(running);
    // Without a loop the position is not taken back at the duration.
    EXPECT_GE(ptc::getPlayPosition(looping), 500.0);
    // Mode 0 is still set, so the looping that follows is the work of the flag.
    ASSERT_EQ(ptc::setContinuous(looping, true), ptc::kSuccess);
    EXPECT_TRUE(ptc::getContinuous(looping));
    ptc::restartEmitter(looping);
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(ptc::updateEmitter(looping, 100.0));
    // After 2000 ms the position is still below the duration, which shows that it was taken back,
    // not just that the emitter kept running.
    EXPECT_LT(ptc::getPlayPosition(looping), 500.0);

    const std::int32_t once = load("once");
    // The file gives once no loop, so the mode alone makes it run on.
    ASSERT_EQ(ptc::setLoopMode(once, 2), ptc::kSuccess);
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(ptc::updateEmitter(once, 100.0));
    EXPECT_LT(ptc::getPlayPosition(once), 300.0);
    // Both neighbours of the valid range are refused.
    EXPECT_EQ(ptc::setLoopMode(once, 3), ptc::kFailure);
    EXPECT_EQ(ptc::setLoopMode(once, -1), ptc::kFailure);
}

TEST_F(Simulation, ALayerNeverHoldsMoreThanItsMax) {
    const std::int32_t e = load("crowd");
    for (int i = 0; i < 5; ++i) {
        ptc::updateEmitter(e, 300.0);
        const kittest::Drawn drawn = draw(e);
        ASSERT_EQ(drawn.groups.size(), 1u);
        // At 1000 particles a second, 300 would be due after the first update. The updates run to
        // 1500 ms, past the life of 1000, so the places of dead particles have been filled again
        // by then.
        EXPECT_EQ(drawn.groups[0].count, 5);
    }
}

TEST_F(Simulation, MovingFlagsDecideWhetherLiveParticlesFollowTheEmitter) {
    const ptc::Vector3 there{10, 0, 0};
    // On: live particles stay where they are; new ones are born on the way.
    const std::int32_t on = load("still");
    ptc::updateEmitter(on, 1000.0);
    const std::string before = text(draw(on));
    ASSERT_EQ(ptc::setPosition(on, &there), ptc::kSuccess);
    // Drawn without an update in between, so the move alone is tested.
    EXPECT_EQ(text(draw(on)), before);
    // The move to x = 10 is spread over the time of this update, so its births lie between 0 and
    // 10.
    ptc::updateEmitter(on, 1000.0);
    const kittest::Drawn moved = draw(on);
    // Starts below the first expected x of 0, so that the first comparison holds.
    float lastX = -1;
    for (const ptc::ParticleQuad& q : moved.quads) {
        EXPECT_GE(centre(q).x, lastX - 1e-4f) << "births spread along the way, in order";
        lastX = centre(q).x;
    }
    // Quads come oldest first. The front one was born before the move and, with a life of 5000 ms,
    // is still there.
    EXPECT_NEAR(centre(moved.quads.front()).x, 0.0f, 1e-4f);
    EXPECT_NEAR(lastX, 10.0f, 1e-4f);

    // Off: the whole effect moves with the emitter.
    const std::int32_t off = load("still");
    ASSERT_EQ(ptc::setMovingPosition(off, false), ptc::kSuccess);
    EXPECT_FALSE(ptc::getMovingPosition(off));
    ptc::updateEmitter(off, 1000.0);
    const kittest::Drawn still = draw(off);
    ptc::setPosition(off, &there);
    // No update is needed: with the flag off the position is applied when drawing.
    const kittest::Drawn shifted = draw(off);
    ASSERT_EQ(shifted.quads.size(), still.quads.size());
    for (std::size_t i = 0; i < still.quads.size(); ++i)
        EXPECT_NEAR(centre(shifted.quads[i]).x, centre(still.quads[i]).x + 10.0f, 1e-4f);
    ptc::Vector3 at;
    ptc::getPosition(off, &at);
    EXPECT_EQ(at.x, 10.0f);

    // Direction off: the effect turns about the emitter (a quarter turn about z takes +y to
    // -x); on: only new particles take the new heading.
    const float h = std::sqrt(0.5f);
    // The parts are x, y, z and w: sine and cosine of half the angle, 45 degrees, both 0.707.
    const ptc::Quaternion quarter{0, 0, h, h};
    for (bool moving : {false, true}) {
        SCOPED_TRACE(moving);
        const std::int32_t jet = load("jet");
        ptc::setMovingDirection(jet, moving);
        ptc::updateEmitter(jet, 1000.0);
        const ptc::Vector3 up = centre(draw(jet).quads.front());
        EXPECT_NEAR(up.x, 0.0f, 1e-4f);
        // The oldest particle has flown up at 10 units a second for most of the 1000 ms.
        EXPECT_GT(up.y, 5.0f);
        ASSERT_EQ(ptc::setDirection(jet, &quarter), ptc::kSuccess);
        const ptc::Vector3 turned = centre(draw(jet).quads.front());
        // Off turns (x, y) into (-y, x), so a particle at (0, 9) shows at (-9, 0). On leaves it at
        // (0, 9).
        EXPECT_NEAR(turned.x, moving ? up.x : -up.y, 1e-4f);
        EXPECT_NEAR(turned.y, moving ? up.y : up.x, 1e-4f);
        ptc::updateEmitter(jet, 1000.0);
        const ptc::Vector3 newest = centre(draw(jet).quads.back());
        // The newest particle flies along -x with either setting, so its y stays at 0.
        EXPECT_LE(newest.x, 0.0f);
        EXPECT_NEAR(newest.y, 0.0f, 1e-3f);
        ptc::Quaternion q;
        ptc::getDirection(jet, &q);
        EXPECT_NEAR(q.z, h, 1e-6f);
    }
    // All parts 0 describe no rotation and cannot be brought to length 1.
    const ptc::Quaternion zero{0, 0, 0, 0};
    const ptc::Vector3 bad{std::nanf(""), 0, 0};
    const std::int32_t e = load("jet");
    EXPECT_EQ(ptc::setDirection(e, &zero), ptc::kFailure);
    EXPECT_EQ(ptc::setPosition(e, &bad), ptc::kFailure);
}

TEST_F(Simulation, ScaleIsRefusedUnlessAboveZeroAndSizesNewParticles) {
    const std::int32_t e = load("still");
    for (float bad : {0.0f, -1.0f, std::nanf("")})
        EXPECT_EQ(ptc::setScale(e, bad), ptc::kFailure) << bad;
    // The refused values have left the scale as it was.
    EXPECT_FLOAT_EQ(ptc::getScale(e), 1.0f);
    ptc::updateEmitter(e, 200.0);
    EXPECT_NEAR(width(draw(e).quads.front()), 1.0f, 1e-5f);
    ASSERT_EQ(ptc::setScale(e, 2.0f), ptc::kSuccess);
    EXPECT_FLOAT_EQ(ptc::getScale(e), 2.0f);
    // A live particle keeps the size it was born with; the new scale shows on the next births, at
    // the back of the list.
    EXPECT_NEAR(width(draw(e).quads.front()), 1.0f, 1e-5f);
    ptc::updateEmitter(e, 200.0);
    EXPECT_NEAR(width(draw(e).quads.back()), 2.0f, 1e-5f);
}

TEST_F(Simulation, LayerTimeMovesEveryLayersStartAndTheSignature) {
    const std::int32_t e = load("spray"); // the second layer starts at 100 ms
    const std::int32_t signature = ptc::getSignature(e);
    ptc::updateEmitter(e, 150.0);
    // The second layer starts at 100 ms and at 15 a second has its first birth 66.7 ms later, at
    // 166.7, so one group is drawn at 150 ms.
    EXPECT_EQ(draw(e).groups.size(), 1u);
    ptc::restartEmitter(e);
    ASSERT_EQ(ptc::setLayerTime(e, 0.0), ptc::kSuccess);
    EXPECT_NE(ptc::getSignature(e), signature);
    ptc::updateEmitter(e, 150.0);
    // Started at 0, the second layer has its first birth at 66.7 ms and adds a group of its own.
    EXPECT_EQ(draw(e).groups.size(), 2u);
    EXPECT_EQ(ptc::setLayerTime(e, -1.0), ptc::kFailure);
    // spray lasts 1000 ms, so this is just beyond its duration.
    EXPECT_EQ(ptc::setLayerTime(e, 1001.0), ptc::kFailure);
    EXPECT_EQ(ptc::setLayerTime(e, std::nan("")), ptc::kFailure);
}

TEST_F(Simulation, DuplicatesCarryEverySettingAndTheStateThenGoTheirOwnWay) {
    const std::int32_t e = load("spray");
    const ptc::Vector3 at{1, 2, 3};
    ptc::setPosition(e, &at);
    // Each setting differs from what a fresh load has, so a value the copy failed to take over
    // would show.
    ptc::setScale(e, 1.5f);
    ptc::setInterpolation(e, false);
    ptc::updateEmitter(e, 250.0);
    const std::int32_t copy = ptc::duplicateEmitter(e);
    EXPECT_EQ(text(draw(copy)), text(draw(e)));
    EXPECT_EQ(ptc::getSignature(copy), ptc::getSignature(e));
    EXPECT_FLOAT_EQ(ptc::getScale(copy), 1.5f);
    EXPECT_FALSE(ptc::getInterpolation(copy));
    // Updates the copy alone. A difference from e then means that the two share no particle state.
    ptc::updateEmitter(copy, 100.0);
    EXPECT_NE(text(draw(copy)), text(draw(e)));
    // Another emitter of the same file has its own signature; a second load shares it.
    EXPECT_EQ(ptc::getSignature(load("spray")), ptc::getSignature(e));
    // The fresh spray compared just above has default position, scale and interpolation while e
    // does not, so these settings are no part of the signature.
    EXPECT_NE(ptc::getSignature(load("once")), ptc::getSignature(e));
}

} // namespace
