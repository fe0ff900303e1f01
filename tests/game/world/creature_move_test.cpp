// The creature's frame and movement on the scene harness: falling in, the action codes, walking
// with its turning rate and sharp-turn rule, the steering (border reflection, sidesteps, the
// crowd and bear rules), the collision test, the field border, the view point, the freezing
// statuses and the depth passes of the drawing.
#include "creature_field.h"

#include "core/matrix.h"
#include "core/rect.h"
#include "d3d9/d3d9.h"
#include "graphics/renderer.h"
#include "system/system.h"
#include "world/item.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using creaturetest::CreatureField;
using grv::Creature;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDegree = kPi / 180.0f;

// Leaves the height out, as the walking rules do: a target straight overhead counts as distance 0.
// The walking and steering checks below compare steps, arrivals and sidesteps with it.
float groundDistance(const ruvo::Vector3f& a, const ruvo::Vector3f& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Adds two ways of reading the harness's logs. Both logs accumulate, so a test empties the one it
// reads (session->clearCalls() or sound().take()) just before the frames it wants to judge.
// Otherwise calls from the set-up would be counted too.
class CreatureMoveTest : public CreatureField {
protected:
    // The SetRenderState calls of the depth comparison since the log was last cleared.
    std::vector<std::string> depthCalls() const {
        // Render state 23 is D3DRS_ZFUNC. rfind with position 0 matches only at the start of the
        // text, so the log order is kept and calls for other states drop out. The last number in
        // each kept text is the comparison: 2 less, 6 not equal, 7 greater or equal.
        std::vector<std::string> out;
        for (const std::string& call : callTexts())
            if (call.rfind("SetRenderState(23, ", 0) == 0)
                out.push_back(call);
        return out;
    }
    // Counts whole lines, so the text must match exactly, including the "play " in front of the
    // path. Taking the log empties it, so a test that asks about two sounds must take it once and
    // count in that copy.
    int sounds(const std::vector<std::string>& log, const std::string& line) const {
        return int(std::count(log.begin(), log.end(), line));
    }
};

// ---- Falling in -------------------------------------------------------------------------------

TEST_F(CreatureMoveTest, ACreatureFallsInLandsWithItsSoundAndDustAndWaitsForItsClip) {
    Creature& hen = add(grv::CREATURE_CHICKEN, 120.0f, -40.0f, 768.0f);
    hen.action = grv::CREATURE_FALLING;
    hen.playAnimationOnce("appearance");
    // Throws away whatever was logged while the hen was set up, so that the count after the
    // landing covers the fall alone.
    sound().take();
    // A velocity per frame that grows by 30 x 0.02 each frame.
    frame();
    // The first frame's speed is 0.6, so 768 becomes 767.4. The second frame's is 1.2, which gives
    // 766.2. The speed is therefore raised before the step is taken, not after it.
    EXPECT_NEAR(hen.getPosition().z, 767.4f, 1e-3f);
    frame();
    EXPECT_NEAR(hen.getPosition().z, 766.2f, 1e-3f);
    EXPECT_EQ(hen.getPosition().x, 120.0f);
    EXPECT_EQ(hen.getPosition().y, -40.0f);

    // With the speed growing this way the hen has dropped 0.3 * n * (n + 1) after n frames: 705.6
    // after 48 and 735 after 49. It passes 60 around frame 49, far inside the limit of 200.
    // runUntil gives a negative number if the condition is never met.
    ASSERT_GE(runUntil([&] { return hen.getPosition().z < 60.0f; }, 200), 0);
    EXPECT_EQ(hen.landed, 1);
    // Taking the log here also empties it, which is what lets the last check of the test show that
    // nothing was played afterwards.
    EXPECT_EQ(sounds(sound().take(), "play store/sounds/sfx_chicken.wav"), 1);
    ASSERT_GE(runUntil([&] { return hen.appearPlayed != 0; }, 50), 0);
    EXPECT_LT(hen.getPosition().z, 50.0f);
    ASSERT_NE(hen.appearModel, nullptr);
    // The dust stands at a height of its own, 8, although the hen is still in the air when it
    // appears.
    EXPECT_EQ(hen.appearModel->transform.getTranslation().z, 8.0f);

    // Down at 0 it waits while its clip still plays.
    ASSERT_GE(runUntil([&] { return hen.getPosition().z == 0.0f; }, 50), 0);
    // A new one-shot clip makes the wait visible even if the appearance clip has already run out.
    // With no clip playing, the hen could turn idle in the very next frame.
    hen.playAnimationOnce("drop");
    frame();
    EXPECT_EQ(hen.action, grv::CREATURE_FALLING);
    ASSERT_GE(runUntil([&] { return hen.action == grv::CREATURE_IDLE; }, 100), 0);
    EXPECT_EQ(hen.getPosition().z, 0.0f);
    EXPECT_TRUE(sound().take().empty()); // the arrival sound played once only
}

// The bear starts barely above 60, so the landing comes within a few frames: 60.4 after the first,
// 59.2 after the second. The log is taken once because two different sounds are counted in it.
TEST_F(CreatureMoveTest, ABearAlsoThudsAndKeepsItsPoseWhileFalling) {
    Creature& bear = add(grv::CREATURE_BEAR, 0.0f, 0.0f, 61.0f);
    bear.action = grv::CREATURE_FALLING;
    sound().take();
    ASSERT_GE(runUntil([&] { return bear.landed != 0; }, 50), 0);
    const std::vector<std::string> played = sound().take();
    EXPECT_EQ(sounds(played, "play store/sounds/sfx_bear_1.wav"), 1);
    EXPECT_EQ(sounds(played, "play store/sounds/sfx_bear_fall.wav"), 1);
    EXPECT_EQ(bear.model->currentAnimation, nullptr); // no idle clip for a bear in the air
}

// Walking is already the action when the cow is at 100, so this separates the two rules: the
// height decides whether it falls, and falling leaves both the action and the ground position
// alone. Once it is at 20 or lower the stored walk simply carries on.
TEST_F(CreatureMoveTest, AboveTwentyACreatureFallsWhateverItsActionAndWalksOnBelow) {
    Creature& cow = add(grv::CREATURE_COW, 0.0f, 0.0f, 100.0f);
    cow.walkSpeed = 100.0f;
    ASSERT_TRUE(cow.setWalkTarget(0.0f, -700.0f, 0.0f));
    ASSERT_GE(runUntil([&] { return cow.getPosition().z <= 20.0f; }, 100), 0);
    EXPECT_EQ(cow.getPosition().y, 0.0f); // no step was taken in the air
    EXPECT_EQ(cow.action, grv::CREATURE_WALK);
    // The target lies along -y, so any step taken now makes y negative.
    frames(3);
    EXPECT_LT(cow.getPosition().y, 0.0f);
}

// ---- Walking ------------------------------------------------------------------------------------

TEST_F(CreatureMoveTest, AWalkTargetWithinAHundredOnTheGroundChangesNothing) {
    struct Case {
        ruvo::Vector3f point;
        bool taken;
    };
    // The limit is strict: exactly 100 is refused and 100.01 is taken. The third point is 100 away
    // on the ground (60, 80, 100 make a right triangle) but over 900 away in space, so it would be
    // taken if the height were part of the distance.
    const Case cases[] = {
        {{100.0f, 0.0f, 0.0f}, false},
        {{100.01f, 0.0f, 0.0f}, true},
        {{60.0f, 80.0f, 900.0f}, false}, // the height does not count
        {{0.0f, -100.01f, 0.0f}, true},
    };
    for (const Case& c : cases) {
        Creature& sheep = add(grv::CREATURE_SHEEP);
        // Hold is neither idle nor walking, so a refused target that still touched the action
        // would show.
        sheep.action = grv::CREATURE_HOLD;
        EXPECT_EQ(sheep.setWalkTarget(c.point.x, c.point.y, c.point.z), c.taken) << c.point.x;
        EXPECT_EQ(sheep.action, c.taken ? grv::CREATURE_WALK : grv::CREATURE_HOLD);
        // A refused call must leave the old target in place too, and a new creature's target
        // starts at 0.
        EXPECT_EQ(sheep.target.x, c.taken ? c.point.x : 0.0f);
    }
}

// walkStep is called directly, without a frame, so each case controls the heading, the walk clock
// and the elapsed time by itself. Angles grow from -y towards +x: heading 0 looks along (0, -1)
// and a quarter turn along (1, 0).
TEST_F(CreatureMoveTest, TheTurnIsLimitedAndATargetBehindEitherTurnsTheAnimalAtOnceOrStopsIt) {
    // The target lies along -y (heading 0) unless the case turns it.
    struct Case {
        const char* name;
        std::int32_t kind;
        float heading;
        // Seconds. A step adds its own time to the clock, so 0.5 becomes 0.6 after 100 ms. Facing
        // a sharp target at once puts it back to 0.
        float walkClock;
        std::int32_t deltaMs;
        float targetHeading;
        float expectedHeading;
        float expectedClock;
        std::int32_t expectedAction;
    };
    // The two angles lie half a degree on either side of the 150 degrees where a turn starts to
    // count as sharp.
    const float sharp = 150.5f * kDegree;
    const float mild = 149.5f * kDegree;
    // The turning rate is 1.8 radians a second, so 0.18 in 100 ms. A delta of 0 in the first two
    // cases removes turning and shows the clock's choice alone. The bear's 3 radians are about 172
    // degrees, yet it keeps walking: the sharp-turn rule does not hold for it. Going from 0.1 to 2
    // pi - 0.1 is 0.2 the short way, so 0.18 of it passes through 0 and ends at 2 pi - 0.08. A
    // remaining 0.05 is less than the step, so the turn stops on the target without overshooting.
    const Case cases[] = {
        {"sharp, clock above 1: faces at once", grv::CREATURE_CHICKEN, sharp, 1.5f, 0, 0.0f, 0.0f,
         0.0f, grv::CREATURE_WALK},
        {"sharp, clock at 1: pauses", grv::CREATURE_CHICKEN, sharp, 1.0f, 0, 0.0f, sharp, 1.0f,
         grv::CREATURE_PAUSE},
        {"sharp, clock below 1: turns, then pauses", grv::CREATURE_CHICKEN, sharp, 0.5f, 100, 0.0f,
         sharp - 0.18f, 0.6f, grv::CREATURE_PAUSE},
        {"under 150 degrees: an ordinary turn", grv::CREATURE_CHICKEN, mild, 0.5f, 100, 0.0f,
         mild - 0.18f, 0.6f, grv::CREATURE_WALK},
        {"a bear turns 3 radians by 0.18 in 0.1 s", grv::CREATURE_BEAR, 3.0f, 0.5f, 100, 0.0f,
         2.82f, 0.6f, grv::CREATURE_WALK},
        {"the short way round crosses 0", grv::CREATURE_BEAR, 0.1f, 0.0f, 100, 2.0f * kPi - 0.1f,
         2.0f * kPi - 0.08f, 0.1f, grv::CREATURE_WALK},
        {"a small turn ends on the target", grv::CREATURE_COW, 0.05f, 0.0f, 100, 0.0f, 0.0f, 0.1f,
         grv::CREATURE_WALK},
    };
    for (const Case& c : cases) {
        level->creatures.clear();
        Creature& walker = add(c.kind);
        walker.heading = c.heading;
        walker.walkClock = c.walkClock;
        // Turns a heading into a point 1000 away by the same (sin, -cos) rule that the forward
        // point follows. The distance keeps the target well beyond the 100 within which
        // setWalkTarget refuses.
        ASSERT_TRUE(walker.setWalkTarget(std::sin(c.targetHeading) * 1000.0f,
                                         -std::cos(c.targetHeading) * 1000.0f, 0.0f));
        // The step reads its time from the game clock, so the delta has to be set before the call.
        setGameDelta(c.deltaMs);
        EXPECT_FALSE(walker.walkStep()) << c.name;
        EXPECT_NEAR(walker.heading, c.expectedHeading, 1e-4f) << c.name;
        EXPECT_NEAR(walker.walkClock, c.expectedClock, 1e-5f) << c.name;
        EXPECT_EQ(walker.action, c.expectedAction) << c.name;
        // The heading is written into the transform, and the forward point is one ahead.
        EXPECT_NEAR(walker.model->transform.m[0], std::cos(walker.heading), 1e-5f) << c.name;
        // Together with m[0] this is the first row of a plain rotation about z, so the heading
        // reaches the model without any scaling.
        EXPECT_NEAR(walker.model->transform.m[1], std::sin(walker.heading), 1e-5f) << c.name;
        EXPECT_NEAR(walker.forwardPoint.x, std::sin(walker.heading), 1e-5f) << c.name;
        EXPECT_NEAR(walker.forwardPoint.y, -std::cos(walker.heading), 1e-5f) << c.name;
        // Pausing also starts the idle clip, once and not looping, so that the pause has an end.
        if (c.expectedAction == grv::CREATURE_PAUSE) {
            ASSERT_NE(walker.model->currentAnimation, nullptr);
            EXPECT_EQ(walker.model->currentAnimation->animationName, "idle");
            EXPECT_EQ(walker.model->playing, 1);
            EXPECT_EQ(walker.model->looping, 0);
        }
    }
}

// Covers the whole walk by frames: turning, an even pace, the stop and the final facing.
TEST_F(CreatureMoveTest, AWalkerTurnsTowardsItsTargetWalksAtItsSpeedAndArrivesWithinAHundred) {
    // Among them the target straight along +y: it takes the walker round the half turn.
    for (const ruvo::Vector3f goal :
         {ruvo::Vector3f{0.0f, 500.0f, 0.0f}, ruvo::Vector3f{-600.0f, -200.0f, 0.0f},
          ruvo::Vector3f{500.0f, 300.0f, 0.0f}}) {
        level->creatures.clear();
        Creature& pig = add(grv::CREATURE_PIG);
        pig.walkSpeed = 200.0f;
        // Starts half a radian off the goal. That is far below the sharp-turn limit, so the pig
        // corrects it on the way, at about 0.036 radians a frame, and never pauses.
        pig.heading = grv::headingTowards({goal.x, goal.y}, {0.0f, 0.0f}) - 0.5f;
        ASSERT_TRUE(pig.setWalkTarget(goal.x, goal.y, goal.z));
        ruvo::Vector3f last = pig.getPosition();
        // The condition doubles as a check of each frame: it measures the step since the last one
        // before it says whether the pig has arrived.
        const int taken = runUntil(
            [&] {
                const ruvo::Vector3f now = pig.getPosition();
                // 200 a second over 0.02 s is 4. A frame may also leave the pig where it is, as
                // the arriving one can, but no frame may move it by another amount.
                EXPECT_NEAR(groundDistance(now, last),
                            now.x == last.x && now.y == last.y ? 0.0f : 4.0f, 1e-3f);
                last = now;
                return pig.action == grv::CREATURE_IDLE;
            },
            400);
        ASSERT_GE(taken, 0) << goal.x;
        EXPECT_LE(groundDistance(pig.getPosition(), goal), 100.0f) << goal.x;
        // The pig stops at the first position within 100. The one before was farther than 100 and
        // a step is 4, so it cannot be nearer than about 96; 95 leaves a little slack.
        EXPECT_GT(groundDistance(pig.getPosition(), goal), 95.0f) << goal.x;
        // It faces the target as it arrives.
        const ruvo::Vector3f at = pig.getPosition();
        const float facing = std::atan2(goal.y - at.y, goal.x - at.x);
        // Heading h looks along (sin h, -cos h), while atan2 gives an angle from +x, so the
        // components are compared crosswise. This also avoids any trouble with angles a full turn
        // apart.
        EXPECT_NEAR(std::cos(facing), std::sin(pig.heading), 0.02f) << goal.x;
        EXPECT_NEAR(std::sin(facing), -std::cos(pig.heading), 0.02f) << goal.x;
    }
}

// ---- Collisions -------------------------------------------------------------------------------

TEST_F(CreatureMoveTest, TheCollisionTestFindsTheLastOverlapSumsThePenetrationAndStopsAtTwelve) {
    // The list handed to the test also holds the pair, so crowds of 0, 9, 10 and 20 make lists of
    // 2, 11, 12 and 22. Eleven is the longest that is still searched.
    struct Case {
        int crowd; // creatures besides the pair
        bool found;
    };
    for (const Case c : {Case{0, true}, Case{9, true}, Case{10, false}, Case{20, false}}) {
        level->creatures.clear();
        Creature& hen = add(grv::CREATURE_CHICKEN, 0.0f, 0.0f);
        Creature& other = add(grv::CREATURE_CHICKEN, 10.0f, 0.0f);
        addCrowd(c.crowd);
        const std::vector<Creature*> list = level->getCreatures();
        // Starts at 0 because the search adds to it or leaves it: with twelve or more creatures it
        // must still be 0 afterwards.
        float penetration = 0.0f;
        // The asking hen is in the list as well, at distance 0 from itself, and must not be
        // reported as its own partner.
        Creature* found =
            hen.findCollidingCreature(list, hen.getPosition(), hen.halfSize(), &penetration);
        EXPECT_EQ(found, c.found ? &other : nullptr) << list.size();
        // The reach of a pair is not symmetric: it takes the partner's full size and only half of
        // the asker's. With a size of 20 and a half size of 8, a partner 10 away overlaps by 18.
        const float size = other.model->getMaxSizeXY();
        EXPECT_NEAR(penetration, c.found ? size + hen.halfSize() - 10.0f : 0.0f, 1e-4f);
    }
    // Two overlapping partners: the later one is reported and both overlaps are summed.
    level->creatures.clear();
    Creature& hen = add(grv::CREATURE_CHICKEN, 0.0f, 0.0f);
    add(grv::CREATURE_CHICKEN, 0.0f, 12.0f);
    Creature& last = add(grv::CREATURE_CHICKEN, 0.0f, -8.0f);
    float penetration = 0.0f;
    const float r = hen.halfSize();
    const float size = last.model->getMaxSizeXY();
    // The position is an argument, so a creature can be tested at a place where it does not stand.
    // The empty one is the origin, which here is also where the hen is.
    EXPECT_EQ(hen.findCollidingCreature(level->getCreatures(), {}, r, &penetration), &last);
    // With a size of 20 and a half size of 8 the overlaps are 16 and 20, and the caller gets 36.
    // The sum therefore says nothing about the overlap with the reported partner alone.
    EXPECT_NEAR(penetration, (size + r - 12.0f) + (size + r - 8.0f), 1e-4f);
}

// The rule holds whichever of the two is the bear. A shared model gives all pairs the same sizes,
// so a difference in the result can come only from the kinds.
TEST_F(CreatureMoveTest, ABearOnEitherSideCollidesLater) {
    // All wear the hen's model, so only the kind differs.
    struct Case {
        std::int32_t asking;
        std::int32_t other;
        bool collide;
    };
    const Case cases[] = {
        {grv::CREATURE_COW, grv::CREATURE_SHEEP, true},
        {grv::CREATURE_COW, grv::CREATURE_BEAR, false},
        {grv::CREATURE_BEAR, grv::CREATURE_COW, false},
    };
    for (const Case& c : cases) {
        level->creatures.clear();
        Creature& asking = addWearing(c.asking, "store/models/chicken.mob");
        Creature& other = addWearing(c.other, "store/models/chicken.mob");
        const float size = other.model->getMaxSizeXY();
        // Between the plain reach and the reach less a 3.5th of the size.
        const float apart = size + asking.halfSize() - size / 7.0f;
        other.setPosition(apart, 0.0f, 0.0f);
        EXPECT_EQ(asking.findCollidingCreature(level->getCreatures(), asking.getPosition(),
                                               asking.halfSize()) != nullptr,
                  c.collide)
            << c.asking << " " << c.other;
    }
}

// Runs the same head-on step twice, with 2 and with 12 creatures on the field, since the collision
// search gives up at twelve.
TEST_F(CreatureMoveTest, AWalkerRunningIntoAnotherIsPushedOffAndStopsUnlessTheFarmIsCrowded) {
    for (int crowd : {0, 10}) {
        level->creatures.clear();
        Creature& cow = add(grv::CREATURE_COW, 0.0f, 0.0f);
        Creature& sheep = add(grv::CREATURE_SHEEP, 0.0f, -60.0f);
        addCrowd(crowd, grv::CREATURE_CHICKEN);
        cow.walkSpeed = 100.0f;
        cow.heading = 0.0f; // facing the sheep, on the way to a target beyond it
        ASSERT_TRUE(cow.setWalkTarget(0.0f, -700.0f, 0.0f));
        // 20 ms at a speed of 100 is a step of 2, which takes the cow to y = -2, 58 from the
        // sheep. The push is worked out from there, not from where the step began.
        setGameDelta(20);
        EXPECT_FALSE(cow.walkStep());
        const ruvo::Vector3f at = cow.getPosition();
        if (crowd == 0) {
            // Pushed straight back from the sheep by half of the overlap and 10.
            const float reach = sheep.model->getMaxSizeXY() + cow.halfSize();
            const float overlap = reach - 58.0f;
            // With a reach of 78 the overlap is 20, the push (20 + 10) / 2 = 15, and the cow ends
            // at y = 13, behind its starting point. The extra 10 means that even a slight touch
            // moves it by at least 5.
            EXPECT_NEAR(at.y, -2.0f + (overlap + 10.0f) * 0.5f, 1e-3f);
            EXPECT_NEAR(at.x, 0.0f, 1e-4f);
            EXPECT_NE(cow.action, grv::CREATURE_WALK); // idle, or paused head-on
        } else {
            // Twelve on the field: they pass through each other.
            EXPECT_NEAR(at.y, -2.0f, 1e-4f);
            EXPECT_EQ(cow.action, grv::CREATURE_WALK);
        }
    }
}

// Position, speed and push are alike in all cases, so only the sheep's look-ahead and the walker's
// kind decide between pausing and turning idle.
TEST_F(CreatureMoveTest, APushedWalkerPausesByTheEngineAngleOfTheTwoLookAheads) {
    // The cow walks along +x into a sheep that comes at it from the right, its look-ahead
    // turned by the case's angle. The pause takes the engine's angle of the direction from the
    // cow's backward look-ahead to the sheep's: below 30 degrees only when that direction lies
    // just below +x.
    struct Case {
        std::int32_t kind;
        float slope; // degrees of the sheep's backward look-ahead off +x
        std::int32_t expected;
    };
    const Case cases[] = {
        {grv::CREATURE_COW, -20.0f, grv::CREATURE_PAUSE},
        {grv::CREATURE_COW, 20.0f, grv::CREATURE_IDLE},
        {grv::CREATURE_BEAR, -20.0f, grv::CREATURE_IDLE}, // a bear never pauses
    };
    for (const Case& c : cases) {
        level->creatures.clear();
        // The bear case wears the cow's model, so its size cannot be the reason for a different
        // action.
        Creature& walker = addWearing(c.kind, "store/models/cow.mob", 0.0f, 0.0f);
        Creature& sheep = add(grv::CREATURE_SHEEP, 60.0f, 0.0f);
        const float angle = c.slope * kDegree;
        // The backward look-ahead points away from the target, so the target is put on the
        // opposite side. For -20 degrees it lies at about (60 - 470, 171), and the backward
        // direction then falls 20 degrees below +x.
        ASSERT_TRUE(
            sheep.setWalkTarget(60.0f - std::cos(angle) * 500.0f, -std::sin(angle) * 500.0f, 0.0f));
        walker.walkSpeed = 100.0f;
        walker.heading = kPi / 2.0f; // facing +x
        ASSERT_TRUE(walker.setWalkTarget(700.0f, 0.0f, 0.0f));
        setGameDelta(20);
        EXPECT_FALSE(walker.walkStep());
        // The step was 2 forwards, so an x below 0 shows that the push was larger than the step.
        EXPECT_LT(walker.getPosition().x, 0.0f) << c.slope; // pushed back off the sheep
        EXPECT_EQ(walker.action, c.expected) << c.kind << " " << c.slope;
    }
}

// ---- Steering ---------------------------------------------------------------------------------

TEST_F(CreatureMoveTest, EachKindProbesAndSidestepsByItsOwnFactors) {
    struct Case {
        std::int32_t kind;
        const char* model;
        float probe; // half sizes ahead
        float reach; // half sizes to the side, 0: never clear of its partner
    };
    // The chicken looks and steps much farther, for its size, than the cow and the bear, which
    // share their factors. The bare kind 9 has a third probe length, and its sidesteps stay too
    // short to get clear of the partner.
    const Case cases[] = {
        {grv::CREATURE_CHICKEN, "store/models/chicken.mob", 2.0f, 8.0f},
        {grv::CREATURE_COW, "store/models/cow.mob", 1.1f, 3.7f},
        {grv::CREATURE_BEAR, "store/models/bear.mob", 1.1f, 3.7f},
        {9, "store/models/chicken.mob", 1.5f, 0.0f},
    };
    for (const Case& c : cases) {
        // The border: a probe that reaches the edge reflects the target off it, 2h back in.
        for (float share : {0.95f, 1.05f}) {
            level->creatures.clear();
            Creature& walker = addWearing(c.kind, c.model);
            const float h = walker.halfSize();
            // For a half size of 20 and a factor of 2 the probe is 40 long. At a share of 0.95 the
            // walker stands at 962 and the probe ends at 1002, past the edge at 1000; at 1.05 it
            // stands at 958 and the probe ends at 998.
            walker.setPosition(kMaxX - c.probe * h * share, 100.0f, 0.0f);
            ASSERT_TRUE(walker.setWalkTarget(kMaxX + 500.0f, 100.0f, 0.0f));
            // Makes the avoidance due in this call. Its restart to 0, checked below, happens
            // whether or not the target was reflected.
            walker.steerClock = 0.5f;
            const bool reflected = share < 1.0f;
            // steer() answers false in the call that reflects the target, and true when the walk
            // may go on as planned.
            EXPECT_EQ(walker.steer(), !reflected) << c.kind << " " << share;
            // The new target is measured from the edge and not from the walker: for a half size of
            // 20 it lies at 960, however far outside the old one was.
            EXPECT_NEAR(walker.target.x, reflected ? kMaxX - 2.0f * h : kMaxX + 500.0f, 1e-2f)
                << c.kind << " " << share;
            EXPECT_NEAR(walker.target.y, 100.0f, 1e-3f);
            EXPECT_EQ(walker.steerClock, 0.0f);
        }
        // A partner in the way: the sidestep lies reach half sizes off, seen from the origin.
        level->creatures.clear();
        Creature& walker = addWearing(c.kind, c.model, 200.0f, 100.0f, 0.0f);
        addWearing(grv::CREATURE_SHEEP, c.model, 210.0f, 100.0f); // in the way
        ASSERT_TRUE(walker.setWalkTarget(200.0f, 600.0f, 0.0f));
        walker.steerClock = 0.5f;
        const bool cleared = walker.steer();
        const float h = walker.halfSize();
        if (c.reach > 0.0f) {
            EXPECT_TRUE(cleared) << c.kind;
            // The old target 500 away has been replaced by the sidestep, and the walker keeps
            // walking, now towards that.
            EXPECT_NEAR(groundDistance(walker.target, walker.getPosition()), c.reach * h, 1e-2f)
                << c.kind;
            EXPECT_EQ(walker.action, grv::CREATURE_WALK);
        } else if (!walker.isBear()) {
            // Every candidate still meets the partner: it stops where it stands.
            EXPECT_FALSE(cleared);
            // Stopping is a pause with the target moved to the animal's own position, so the old
            // goal is lost and a new one has to be set before it can walk on.
            EXPECT_EQ(walker.action, grv::CREATURE_PAUSE);
            EXPECT_EQ(walker.target.x, 200.0f);
            EXPECT_EQ(walker.target.y, 100.0f);
        }
    }
}

// Compares the same pair inside and 30 beyond the edge. Sidesteps have to end inside the field, so
// from outside there may be none to choose, and that must not stop the animal for good.
TEST_F(CreatureMoveTest, OutsideTheFieldNothingIsReflectedAndNoSidestepIsTaken) {
    for (bool outside : {false, true}) {
        level->creatures.clear();
        // Inside means 300 from the edge, far enough for a sidestep of 8 half sizes and for the
        // probe not to touch the border.
        const float x = outside ? kMaxX + 30.0f : kMaxX - 300.0f;
        Creature& hen = add(grv::CREATURE_CHICKEN, x, 0.0f);
        add(grv::CREATURE_CHICKEN, x + 5.0f, 0.0f);
        ASSERT_TRUE(hen.setWalkTarget(x, 700.0f, 0.0f));
        hen.steerClock = 0.5f;
        hen.steer();
        if (outside) {
            // Every candidate is refused, and the last one met nobody: it walks on as it was.
            EXPECT_EQ(hen.action, grv::CREATURE_WALK);
            EXPECT_EQ(hen.target.x, x);
            EXPECT_EQ(hen.target.y, 700.0f);
        } else {
            EXPECT_EQ(hen.action, grv::CREATURE_WALK);
            EXPECT_NEAR(groundDistance(hen.target, hen.getPosition()), 8.0f * hen.halfSize(),
                        1e-2f);
        }
    }
    // Walking out over the edge from outside: the target stays.
    level->creatures.clear();
    Creature& cow = add(grv::CREATURE_COW, kMaxX + 1.0f, 0.0f);
    ASSERT_TRUE(cow.setWalkTarget(kMaxX + 900.0f, 0.0f, 0.0f));
    cow.steerClock = 0.5f;
    // True means that nothing was reflected: both the cow and its target are beyond the edge, so
    // the way between them does not cross it.
    EXPECT_TRUE(cow.steer());
    EXPECT_EQ(cow.target.x, kMaxX + 900.0f);
}

TEST_F(CreatureMoveTest, ASleepingOrPausedAnimalIsNotStoppedByAPartnerItCannotGetPast) {
    // Variant 0 puts the walker to sleep, variant 1 makes its partner a bear. Kind 9 beside an
    // awake, ordinary partner is the one that stops in the test of the factors, so each variant
    // changes one thing that lifts that rule.
    for (int variant = 0; variant < 2; ++variant) {
        level->creatures.clear();
        // Its sidesteps are too short to clear the partner.
        Creature& hen = addWearing(9, "store/models/chicken.mob");
        addWearing(grv::CREATURE_COW, "store/models/chicken.mob", 5.0f, 0.0f);
        ASSERT_TRUE(hen.setWalkTarget(0.0f, 600.0f, 0.0f));
        hen.steerClock = 0.5f;
        if (variant == 0)
            hen.sleeping = 1;
        else
            level->creatures.back()->kind = grv::CREATURE_BEAR; // a bear partner is let be
        EXPECT_TRUE(hen.steer());
        EXPECT_EQ(hen.action, grv::CREATURE_WALK);
        // Stopping would have moved the target to the walker's own y of 0.
        EXPECT_EQ(hen.target.y, 600.0f);
    }
}

TEST_F(CreatureMoveTest, AvoidanceRunsEveryFifthOfASecondOnFarmsOfUpToTwelve) {
    struct Case {
        int crowd;
        float clock;
        bool runs; // the clock restarts
    };
    // The sheep itself counts, so crowds of 11 and 12 make farms of 12, still served, and 13, no
    // longer served. The clock has to pass 0.2 after the frame's time is added: 0.17 becomes 0.19
    // and waits, 0.19 becomes 0.21 and runs.
    const Case cases[] = {
        {0, 0.5f, true}, {11, 0.5f, true}, {12, 0.5f, false}, {0, 0.17f, false}, {0, 0.19f, true}};
    for (const Case& c : cases) {
        level->creatures.clear();
        Creature& sheep = add(grv::CREATURE_SHEEP, 0.0f, 0.0f);
        addCrowd(c.crowd, grv::CREATURE_CHICKEN);
        ASSERT_TRUE(sheep.setWalkTarget(0.0f, 500.0f, 0.0f));
        sheep.steerClock = c.clock; // the call adds the frame's 0.02 first
        sheep.steer();
        // A call that does not run leaves the sum in the clock, so exactly 0 can only come from
        // the restart.
        EXPECT_EQ(sheep.steerClock == 0.0f, c.runs) << c.crowd << " " << c.clock;
    }
    // A paused animal, one within 200 of a bear on a small farm, or a removed one: not at all.
    for (int variant = 0; variant < 3; ++variant) {
        level->creatures.clear();
        Creature& sheep = add(grv::CREATURE_SHEEP, 0.0f, 0.0f);
        if (variant == 1)
            add(grv::CREATURE_BEAR, 150.0f, 0.0f);
        // Has to come before the pause is set, because a target that is taken makes the action
        // walking again.
        ASSERT_TRUE(sheep.setWalkTarget(0.0f, 500.0f, 0.0f));
        if (variant == 0)
            sheep.action = grv::CREATURE_PAUSE;
        if (variant == 2)
            sheep.removed = 1;
        sheep.steerClock = 0.5f;
        EXPECT_TRUE(sheep.steer());
        // The clock goes on counting, from 0.5 to 0.52, although the avoidance is overdue. The
        // animal can therefore avoid others in its first call after the reason has gone.
        EXPECT_NEAR(sheep.steerClock, 0.52f, 1e-5f) << variant;
    }
}

// Separates the two bear rules. The bear is about 850 away, so the rule for animals within 200 of
// it does not apply; with five creatures its presence anywhere on the field is enough.
TEST_F(CreatureMoveTest, BesideABearOnABusyFarmAnimalsOnlyKeepInsideTheField) {
    level->creatures.clear();
    Creature& sheep = add(grv::CREATURE_SHEEP, 0.0f, 0.0f);
    add(grv::CREATURE_SHEEP, 5.0f, 0.0f); // in the way
    addCrowd(2);
    add(grv::CREATURE_BEAR, -600.0f, -600.0f);
    // Two sheep, two cows and the bear. The count matters because the rule depends on how many are
    // on the farm.
    ASSERT_EQ(level->creatures.size(), 5u);
    ASSERT_TRUE(sheep.setWalkTarget(0.0f, 500.0f, 0.0f));
    sheep.steerClock = 0.5f;
    // The neighbour 5 away would force a sidestep if the avoidance ran. True and an unchanged
    // target show that it was left alone.
    EXPECT_TRUE(sheep.steer());
    EXPECT_EQ(sheep.target.y, 500.0f); // no sidestep
    EXPECT_NEAR(sheep.steerClock, 0.52f, 1e-5f);
    // At the edge the target is reflected whatever the clock.
    sheep.setPosition(0.0f, kMaxY - 10.0f, 0.0f);
    ASSERT_TRUE(sheep.setWalkTarget(0.0f, kMaxY + 400.0f, 0.0f));
    // At 0 the avoidance could not be due in any case, so the reflection that follows does not
    // hang on the clock.
    sheep.steerClock = 0.0f;
    EXPECT_FALSE(sheep.steer());
    EXPECT_NEAR(sheep.target.y, kMaxY - 2.0f * sheep.halfSize(), 1e-2f);
    // A bear without a model is no bear to the others.
    level->creatures.back()->model.reset();
    // The bear was added last and is therefore the one at the back that has just lost its model.
    // The sheep returns to its neighbour, and this time the clock restarts, so the avoidance has
    // run.
    sheep.setPosition(0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(sheep.setWalkTarget(0.0f, 500.0f, 0.0f));
    sheep.steerClock = 0.5f;
    sheep.steer();
    EXPECT_EQ(sheep.steerClock, 0.0f);
}

TEST_F(CreatureMoveTest, TheFieldBorderTestFindsEachEdgeInOrderAndTheLastCrossingWins) {
    // The order is min x, max y, max x, min y, the same as for the field of the harness: the
    // second number is the larger y.
    const ruvo::Rect field{-100.0f, 50.0f, 100.0f, -50.0f};
    struct Case {
        const char* name;
        // The way tested runs from p to q, and the order matters only for which point is the
        // start.
        ruvo::Vector3f p, q;
        bool crossed;
        ruvo::Vector3f hit, normal;
    };
    // Both x edges give the normal (-1, 0, 0) and both y edges (0, -1, 0). A reflection comes out
    // the same for a normal and its opposite, so the side need not be known. The way along min x
    // is parallel to that edge and crosses min y at -50 and then max y at 50; the later is kept.
    // In the corner both crossings fall on (100, 50), so only the normal tells which one won.
    const Case cases[] = {
        {"min x", {0, 10, 0}, {-200, 10, 0}, true, {-100, 10, 0}, {-1, 0, 0}},
        {"max x", {0, -10, 7}, {200, -10, 7}, true, {100, -10, 0}, {-1, 0, 0}},
        {"min y", {20, 0, 0}, {20, -100, 0}, true, {20, -50, 0}, {0, -1, 0}},
        {"max y", {-20, 0, 0}, {-20, 100, 0}, true, {-20, 50, 0}, {0, -1, 0}},
        {"ending on the edge", {0, 0, 0}, {100, 0, 0}, true, {100, 0, 0}, {-1, 0, 0}},
        {"inside", {-50, -20, 0}, {50, 20, 0}, false, {}, {}},
        {"along an edge", {-100, -60, 0}, {-100, 60, 0}, true, {-100, 50, 0}, {0, -1, 0}},
        {"across a corner: max x, then max y",
         {90, 40, 0},
         {110, 60, 0},
         true,
         {100, 50, 0},
         {0, -1, 0}},
    };
    for (const Case& c : cases) {
        // Filled with 9, which no case expects, so a result that was never written cannot pass.
        // Without a crossing the two are not looked at.
        ruvo::Vector3f hit{9, 9, 9}, normal{9, 9, 9};
        EXPECT_EQ(Creature::crossesFieldBorder(field, c.p, c.q, hit, normal), c.crossed) << c.name;
        if (!c.crossed)
            continue;
        EXPECT_NEAR(hit.x, c.hit.x, 1e-4f) << c.name;
        EXPECT_NEAR(hit.y, c.hit.y, 1e-4f) << c.name;
        // The hit lies on the ground even when the way does not: the max x case runs at a height
        // of 7.
        EXPECT_EQ(hit.z, 0.0f) << c.name;
        EXPECT_NEAR(normal.x, c.normal.x, 1e-6f) << c.name;
        EXPECT_NEAR(normal.y, c.normal.y, 1e-6f) << c.name;
    }
    // Strictly inside only.
    EXPECT_FALSE(Creature::isOutsideField(field, 99.9f, 49.9f));
    // A point on the edge already counts as outside, in keeping with the crossing test, where a
    // way that ends on the edge has crossed it.
    EXPECT_TRUE(Creature::isOutsideField(field, 100.0f, 0.0f));
    EXPECT_TRUE(Creature::isOutsideField(field, 0.0f, -50.0f));
    EXPECT_TRUE(Creature::isOutsideField(field, -150.0f, 0.0f));
}

// The view point contains a random turn. The test works out the same turn first and then compares,
// for 50 different seeds.
TEST_F(CreatureMoveTest, TheViewPointLiesAheadWithinFortyFiveDegreesOrIsTurnedBackInside) {
    Creature& dog = add(grv::CREATURE_DOG, 0.0f, 0.0f);
    ASSERT_TRUE(dog.setWalkTarget(0.0f, 600.0f, 0.0f));
    // A model 24 across looks 100 ahead.
    const float reach = dog.model->getMaxSizeXY() / 1.2f * 5.0f;
    for (unsigned seed = 1; seed <= 50; ++seed) {
        // Seeded twice with the same number: once to predict the turn here, and once more so that
        // viewPoint() draws that number again. A second draw inside viewPoint() ahead of the
        // angle's would break the prediction.
        win::srand(seed);
        // The remainder runs from 0 to 89, so the turn is between -45 and 44 whole degrees; the
        // factor makes them radians.
        const float angle = float(win::rand() % 90 - 45) * 0.0174532925f;
        win::srand(seed);
        const ruvo::Vector3f p = dog.viewPoint();
        // The target lies along +y, and turning that direction by the angle gives (-sin, cos). A
        // positive angle therefore looks towards -x.
        EXPECT_NEAR(p.x, -std::sin(angle) * reach, 1e-2f) << seed;
        EXPECT_NEAR(p.y, std::cos(angle) * reach, 1e-2f) << seed;
    }
    // Near the edge, a point beyond it is mirrored through the creature away from the origin's
    // side: as far from it, towards the origin.
    dog.setPosition(0.0f, kMaxY - 5.0f, 0.0f);
    ASSERT_TRUE(dog.setWalkTarget(0.0f, kMaxY + 600.0f, 0.0f));
    // The seed only makes the run repeatable. At up to 45 degrees the point still lies at least
    // 0.7 of the reach ahead, and the edge is only 5 away.
    win::srand(7);
    const ruvo::Vector3f p = dog.viewPoint();
    EXPECT_LT(p.y, kMaxY);
    EXPECT_NEAR(groundDistance(p, dog.getPosition()), reach, 1e-2f);
}

TEST_F(CreatureMoveTest, RotateAboutZTurnsAndNormalises) {
    struct Case {
        ruvo::Vector3f v;
        float angle;
        ruvo::Vector3f expected;
    };
    // A positive angle turns from +x towards +y. The height is dropped before the length is made
    // 1: with the 5 counted, the second result would be about -0.51 and not -1. A zero vector
    // comes back as zero, where dividing by its length would give no number.
    const Case cases[] = {
        {{2, 0, 0}, kPi / 2, {0, 1, 0}},
        {{0, 3, 5}, kPi / 2, {-1, 0, 0}},
        {{1, 1, 0}, -kPi / 4, {1, 0, 0}},
        {{0, 0, 0}, 1.0f, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const ruvo::Vector3f out = grv::rotateAboutZ(c.v, c.angle);
        EXPECT_NEAR(out.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(out.y, c.expected.y, 1e-5f);
        EXPECT_EQ(out.z, 0.0f);
    }
}

// ---- Actions ----------------------------------------------------------------------------------

TEST_F(CreatureMoveTest, ActionsWaitForTheClipAndDropsWalkOffOrSleep) {
    // One run of an action that has to sit out its clip: what the hen was to drop, how many items
    // should then lie on the field, and what it does next.
    struct Case {
        std::int32_t action;
        std::int32_t product;
        std::size_t items;
        std::int32_t next;
        const char* clip;
    };
    const Case cases[] = {
        {grv::CREATURE_DROP, 8, 0, grv::CREATURE_WALK, "walk"}, // nothing, and still walks off
        {grv::CREATURE_DROP, 301, 1, grv::CREATURE_WALK, "walk"},
        {grv::CREATURE_DROP_SLEEP, 301, 1, grv::CREATURE_IDLE, "sleep"},
    };
    for (const Case& c : cases) {
        level->creatures.clear();
        level->items.clear();
        Creature& hen = add(grv::CREATURE_CHICKEN, 0.0f, 0.0f);
        hen.productUid = c.product;
        hen.playAnimationOnce("drop");
        hen.action = c.action;
        // One frame in the middle of the clip: neither the action nor the items may have changed
        // yet.
        frame();
        EXPECT_EQ(hen.action, c.action) << "waits for the drop clip";
        EXPECT_TRUE(level->items.empty());
        ASSERT_GE(runUntil([&] { return hen.action != c.action; }, 100), 0);
        EXPECT_EQ(level->items.size(), c.items) << c.action << " " << c.product;
        EXPECT_EQ(hen.action, c.next);
        ASSERT_NE(hen.model->currentAnimation, nullptr);
        EXPECT_EQ(hen.model->currentAnimation->animationName, c.clip);
        if (c.next == grv::CREATURE_WALK) {
            EXPECT_EQ(hen.model->looping, 1);
            EXPECT_FALSE(
                Creature::isOutsideField(level->getFieldBounds(), hen.target.x, hen.target.y));
            // The hen chooses this target itself. It has to be farther than 100, since
            // setWalkTarget would refuse a nearer one and the hen would not walk.
            EXPECT_GT(groundDistance(hen.target, hen.getPosition()), 100.0f);
        }
    }
    // 4, 7 and 11 end with the clip; 7 and 11 also without one; 3 holds; 8 removes.
    for (std::int32_t action : {4, 7, 11}) {
        level->creatures.clear();
        Creature& cat = add(grv::CREATURE_CAT);
        cat.playAnimationOnce("idle");
        cat.action = action;
        frame();
        EXPECT_EQ(cat.action, action);
        ASSERT_GE(runUntil([&] { return cat.action == grv::CREATURE_IDLE; }, 100), 0);
        if (action != 4) {
            // The model still claims to be playing but has no clip. Actions 7 and 11 must end in a
            // single frame here and not wait for a clip that cannot finish. Action 4 is left out,
            // so nothing is settled about it.
            cat.model->playing = 1;
            cat.model->currentAnimation = nullptr;
            cat.action = action;
            frame();
            EXPECT_EQ(cat.action, grv::CREATURE_IDLE);
        }
    }
    Creature& cat = add(grv::CREATURE_CAT, 300.0f, 300.0f);
    cat.action = grv::CREATURE_HOLD;
    frames(5);
    EXPECT_EQ(cat.action, grv::CREATURE_HOLD);
    cat.action = grv::CREATURE_DEAD;
    frame();
    // Removal only marks the creature. The harness's frame updates the creatures without clearing
    // the list, so the reference can still be read afterwards.
    EXPECT_TRUE(cat.isRemoved());
}

TEST_F(CreatureMoveTest, AnEatingAnimalWalksToItsTargetAndEatsThere) {
    Creature& cow = add(grv::CREATURE_COW, 0.0f, 0.0f);
    std::unique_ptr<grv::Item> made = grv::Item::create(grv::kGrassUid);
    ASSERT_NE(made, nullptr);
    // Placed before it is handed over: the field takes ownership, and from then on the test uses
    // the reference it gets back.
    made->setPosition(400.0f, 0.0f, 0.0f);
    grv::Item& tuft = level->addItemToField(std::move(made));
    cow.walkSpeed = 300.0f;
    // Already faces the tuft, so the walk needs no turn. At 6 a frame the 400 take at most 67
    // frames, within the limit of 200.
    cow.heading = grv::headingTowards({400.0f, 0.0f}, {0.0f, 0.0f});
    cow.setTargetEntity(&tuft);
    cow.action = grv::CREATURE_EAT;
    ASSERT_GE(runUntil([&] { return cow.isNear(tuft.getPosition()); }, 200), 0);
    // The condition can be met in the frame that brings the cow there, so one more frame lets it
    // start eating.
    frame();
    EXPECT_EQ(cow.action, grv::CREATURE_EAT); // the script ends the meal
    ASSERT_NE(cow.model->currentAnimation, nullptr);
    EXPECT_EQ(cow.model->currentAnimation->animationName, "eat");
    EXPECT_EQ(cow.model->playing, 1);
    EXPECT_EQ(cow.model->looping, 0);
}

// ---- The frame ----------------------------------------------------------------------------

TEST_F(CreatureMoveTest, OnTheGoalsScreenNothingHappensAndInOtherFrozenStatusesItIsOnlyDrawn) {
    Creature& hen = add(grv::CREATURE_CHICKEN, 0.0f, 0.0f, 500.0f);
    hen.action = grv::CREATURE_FALLING;
    // An odd value to start from, so that both leaving it alone and clearing it can be seen.
    hen.tickClock = 300;
    session->clearCalls();
    level->setStatus(grv::GAME_STATUS_GOALS_SCREEN);
    frames(3);
    EXPECT_EQ(hen.getPosition().z, 500.0f);
    EXPECT_EQ(hen.tickClock, 300);
    EXPECT_EQ(callCount("DrawIndexedPrimitive"), 0);

    level->setStatus(grv::GAME_STATUS_PLAY);
    level->setStatus(grv::GAME_STATUS_PAUSE); // frozen too, but drawn
    hen.playAnimationOnce("idle");
    const float clipTime = hen.model->time;
    frames(3);
    EXPECT_EQ(hen.getPosition().z, 500.0f);
    // The 300 outlived the goals screen but is gone here, so after a pause the ticks are counted
    // from the start again.
    EXPECT_EQ(hen.tickClock, 0);
    EXPECT_EQ(hen.model->time, clipTime); // the step is 0
    EXPECT_GT(callCount("DrawIndexedPrimitive"), 0);
}

TEST_F(CreatureMoveTest, TheTickClockAddsUpGameTimeAndTheCatAndTheDogAnimateFaster) {
    Creature& hen = add(grv::CREATURE_CHICKEN, -300.0f, 0.0f);
    Creature& cat = add(grv::CREATURE_CAT, 0.0f, 0.0f);
    Creature& dog = add(grv::CREATURE_DOG, 300.0f, 0.0f);
    for (Creature* c : {&hen, &cat, &dog}) {
        c->model->SetAnimation("walk");
        c->model->playing = 1;
        c->model->looping = 1;
        // Holding keeps the three from choosing another clip, which would start the model's time
        // anew.
        c->action = grv::CREATURE_HOLD;
    }
    hen.animSpeed = 0.5f;
    frames(5);
    // Five frames of 20 ms, in milliseconds. The clip times below are in seconds: 0.05 for the hen
    // after its own factor of 0.5, 0.15 for the cat at 1.5 times, 0.125 for the dog at 1.25 times.
    EXPECT_EQ(hen.tickClock, 100);
    EXPECT_NEAR(hen.model->time, 5 * 0.02f * 0.5f, 1e-4f);
    EXPECT_NEAR(cat.model->time, 5 * 0.02f * 1.5f, 1e-4f);
    EXPECT_NEAR(dog.model->time, 5 * 0.02f * 1.25f, 1e-4f);
    EXPECT_EQ(hen.tickFrames, 5);
    EXPECT_NEAR(hen.idleClock, 100.0f, 1e-3f);
}

TEST_F(CreatureMoveTest, ACreatureWithoutAModelIsPassedOverAndNeitherSteppedNorDrawn) {
    Creature& ghost = addWearing(grv::CREATURE_COW, "");
    // Drop with product 301 would leave an item and walk off if the creature were stepped, so the
    // unchanged action and the empty field show that it was not.
    ghost.action = grv::CREATURE_DROP;
    ghost.productUid = 301;
    ghost.heartBlowModel->playing = 1;
    ghost.heartBlowModel->looping = 1;
    // Starts on the very spot where the creature without a model stands, so a collision between
    // them would show from the first step.
    Creature& hen = add(grv::CREATURE_CHICKEN, 0.0f, 0.0f);
    hen.walkSpeed = 200.0f;
    hen.heading = 0.0f;
    ASSERT_TRUE(hen.setWalkTarget(0.0f, -700.0f, 0.0f));
    // Straight through where the other stands, never pushed aside.
    ASSERT_GE(runUntil([&] { return hen.getPosition().y < -300.0f; }, 200), 0);
    EXPECT_NEAR(hen.getPosition().x, 0.0f, 1e-3f);
    EXPECT_EQ(hen.action, grv::CREATURE_WALK);
    EXPECT_EQ(ghost.action, grv::CREATURE_DROP);
    EXPECT_TRUE(level->items.empty());
    EXPECT_EQ(ghost.tickFrames, 0);
    EXPECT_GT(ghost.heartBlowModel->time, 0.0f); // its hearts still run
}

TEST_F(CreatureMoveTest, TheModelIsDrawnNotEqualThenLessAndTheDepthComparisonIsPutBack) {
    Creature& hen = add(grv::CREATURE_CHICKEN, 0.0f, 0.0f);
    Creature& bear = add(grv::CREATURE_BEAR, 400.0f, 0.0f);
    hen.action = bear.action = grv::CREATURE_HOLD;
    // A comparison that neither pass uses, so putting it back differs from leaving the last pass's
    // in place. The log is cleared afterwards to keep this call out of it.
    renderer->getDevice()->SetRenderState(d3d9::D3DRS_ZFUNC, d3d9::D3DCMP_GREATEREQUAL);
    session->clearCalls();
    frame();
    // Three calls for each creature, the hen first: 6 (not equal), 2 (less), and then 7, the
    // comparison found before drawing. It is put back after each creature and not once at the end.
    EXPECT_EQ(depthCalls(),
              (std::vector<std::string>{"SetRenderState(23, 6)", "SetRenderState(23, 2)",
                                        "SetRenderState(23, 7)", "SetRenderState(23, 6)",
                                        "SetRenderState(23, 2)", "SetRenderState(23, 7)"}));
    EXPECT_EQ(state().renderStates[d3d9::D3DRS_ZFUNC], d3d9::DWORD(d3d9::D3DCMP_GREATEREQUAL));
    // The first mesh's material draws with depth on and no bias.
    ruvo::WrappedMesh* first = hen.model->getWrappedMeshByIndex(0);
    EXPECT_EQ(first->material->depthWrite, 1);
    EXPECT_EQ(first->material->depthTest, 1);
    EXPECT_EQ(first->material->depthBias, 0.0f);

    // A bear deep in a box that has not shaken twice is drawn in the first pass only.
    bear.boxStage = 6;
    bear.boxCycle = 1;
    bear.unwindClock = 0.5f; // it does not lose a stage in this frame
    session->clearCalls();
    frame();
    // The hen's three calls are as before. The bear's second pass, the 2, is missing, but its 7 is
    // still there: the comparison is put back whichever passes were drawn.
    EXPECT_EQ(depthCalls(),
              (std::vector<std::string>{"SetRenderState(23, 6)", "SetRenderState(23, 2)",
                                        "SetRenderState(23, 7)", "SetRenderState(23, 6)",
                                        "SetRenderState(23, 7)"}));
}

TEST_F(CreatureMoveTest, TheSpinningHeartStandsHalfwayToThePartnerAbove) {
    Creature& sheep = add(grv::CREATURE_SHEEP, 100.0f, 40.0f);
    sheep.action = grv::CREATURE_HOLD;
    // The sheep is at (100, 40), so the middle is ((100 + 300) / 2, (40 - 40) / 2) = (200, 0).
    sheep.heartPoint = {300.0f, -40.0f, 0.0f};
    sheep.heartSpinModel->playing = 1;
    sheep.heartSpinModel->looping = 1;
    frame();
    const ruvo::Vector3f at = sheep.heartSpinModel->transform.getTranslation();
    EXPECT_FLOAT_EQ(at.x, 200.0f);
    EXPECT_FLOAT_EQ(at.y, 0.0f);
    // The height is not a mean: both ends lie at 0 and the heart is at 128.
    EXPECT_FLOAT_EQ(at.z, 128.0f);
    EXPECT_EQ(sheep.heartSpinModel->scale.x, 2.5f);
}

} // namespace
