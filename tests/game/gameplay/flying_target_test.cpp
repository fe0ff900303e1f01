// Flying targets on a loaded level: each kind's assets, the paths with their waits and offsets,
// the leaf, the fish, the owl's landing, the hit with its effect and the level's event, frozen
// worlds; and the decorative butterfly and bird.
#include "game/gameplay/scene_game_play_step_fixture.h"

#include "graphics/renderer.h"
#include "resource/mo_emitter.h"
#include "resource/mo_material.h"
#include "resource/mo_mesh.h"
#include "world/butterfly.h"

#include <map>
#include <set>

namespace steptest {
namespace {

// Turns the vector into a std::array, which gtest can compare and print as a whole, so one
// EXPECT_EQ checks all three components exactly, with no tolerance.
std::array<float, 3> xyz(const ruvo::Vector3f& v) {
    return {v.x, v.y, v.z};
}

using grv::Shooting;

// Targets built on the stack are driven by step() alone, so a test decides each draw's length
// itself. Targets given to onField() are driven by the level's own frames instead, which is what
// the click, event and pause tests need.
class FlyingTargetTest : public SceneGamePlayStepTest {
protected:
    // Every test here starts with this call, even those that ignore the returned level, so targets
    // are built while a level is in play.
    SceneGamePlay& playing() {
        SceneGamePlay& level = makeLevel();
        level.setStatus(grv::GAME_STATUS_PLAY);
        return level;
    }
    // One draw of the target with dt seconds, as the level's draw pass gives it.
    static void step(Shooting& target, float dt) {
        // The time has to be set before every update, because update() zeroes frameSeconds when it
        // is done. A second update without it would count as a draw of no length.
        target.frameSeconds = dt;
        target.update(true);
    }
    // The vector starts empty, so its size is the number of shapes this one entity offered; an
    // empty result means a click cannot pick it.
    static std::vector<grv::PickShape> shapesOf(grv::Entity& entity) {
        std::vector<grv::PickShape> shapes;
        entity.collectPickShapes(shapes);
        return shapes;
    }
    // The target joins the level's critters; the level owns it from here on.
    static Shooting& onField(SceneGamePlay& level, std::unique_ptr<Shooting> target) {
        // The reference is taken before the move. Moving the unique_ptr leaves the object where it
        // is, so the reference holds for as long as the level keeps the target, and no longer.
        Shooting& added = *target;
        level.critters.push_back(std::move(target));
        return added;
    }
};

TEST_F(FlyingTargetTest, EachKindLoadsItsModelClipsAndPath) {
    playing();
    // What a freshly built target of one kind must look like before its first draw. The two
    // strings are prefixes, because several kinds choose a numbered clip or tag at random.
    struct Row {
        std::int32_t kind;
        const char* started; // null: no clip running
        bool looping;
        const char* tagPrefix; // null: no path model
        bool pathPlaying;
        bool pathLooping;
        float radius;
    };
    const Row rows[] = {
        {0, "fly", true, "tag_bird_", true, false, 70},
        {1, "fly", true, "tag_small_bird_", true, false, 70},
        {2, "start", false, nullptr, false, false, 70},
        {3, "start", false, nullptr, false, false, 70},
        {4, "fly_", true, "butterfly_tag_", true, true, 35},
        {5, "swim", true, nullptr, false, false, 70},
        {6, "swim", true, nullptr, false, false, 70},
        {7, "jump", false, nullptr, false, false, 70},
        {8, "fly", true, "tag_owl_", true, false, 70},
        {9, "start", false, nullptr, false, false, 70},
        {10, "process", true, "tag_bee", false, false, 35},
        {11, "process", true, "tag_tumbleweed_", true, true, 70},
        {12, nullptr, false, "tag_web", true, true, 70},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        // Only the owl is given a path name; every other kind gets null and finds its own path, if
        // it has one.
        Shooting target(row.kind, row.kind == 8 ? "game_grand_farm_owl_path" : nullptr);
        EXPECT_EQ(target.getType(), grv::ENTITY_SHOOTING);
        ASSERT_NE(target.model, nullptr);
        EXPECT_GT(target.model->getMeshCount(), 0);
        if (row.started) {
            ASSERT_NE(target.model->currentAnimation, nullptr);
            // rfind with position 0 can match only at the start of the name, so a result of 0
            // means "begins with". The prefix "fly_" thus accepts "fly_3" as well as "fly_1".
            EXPECT_EQ(target.model->currentAnimation->animationName.rfind(row.started, 0), 0u);
            EXPECT_EQ(target.model->playing, 1);
            EXPECT_EQ(target.model->looping != 0, row.looping);
        } else {
            // Only kind 12 comes here. Without a clip there is nothing to say about playing or
            // looping, so the row's looping value goes unread.
            EXPECT_EQ(target.model->currentAnimation, nullptr);
        }
        if (row.tagPrefix) {
            ASSERT_NE(target.pathModel, nullptr);
            ASSERT_NE(target.pathTag, nullptr);
            EXPECT_EQ(target.pathTag->name.rfind(row.tagPrefix, 0), 0u) << target.pathTag->name;
            EXPECT_TRUE(target.pathModel->hasAnimation("process"));
            // The bee is the one kind with a path that is not yet playing, since it begins with a
            // wait.
            EXPECT_EQ(target.pathModel->playing != 0, row.pathPlaying);
            EXPECT_EQ(target.pathModel->looping != 0, row.pathLooping);
        } else {
            EXPECT_EQ(target.pathModel, nullptr);
        }
        EXPECT_EQ(target.pickRadius(), row.radius);
        // The range marker: a tag of scale 1 with its emitter, never switched on.
        ruvo::MOTag* range = target.model->getTag("shoot_range");
        ASSERT_NE(range, nullptr);
        EXPECT_EQ(range->scale.x, 1.0f);
        ASSERT_EQ(target.emitters.count("shoot_range"), 1u);
        // The map entry and the member must point to the same emitter, otherwise the check that it
        // is not running would say nothing about the one attached to the tag.
        EXPECT_EQ(target.emitters["shoot_range"], target.rangeEmitter);
        EXPECT_FALSE(target.rangeEmitter->isRunning());
        EXPECT_NE(target.sounds.getSound("sfx_hit"), nullptr);
        EXPECT_TRUE(target.shootEffect->hasAnimation("process"));
        EXPECT_EQ(target.hit, 0);
        if (row.kind == 10) {
            // Only the bee draws a wait when it is built. The others start at 0, which lets a bird
            // go straight from its first flight into its second.
            EXPECT_GE(target.waitTime, 20.0f);
            EXPECT_LE(target.waitTime, 59.0f);
        } else {
            EXPECT_EQ(target.waitTime, 0.0f);
        }
    }
}

TEST_F(FlyingTargetTest, NumberedTagsAndButterfliesAreDrawnUniformly) {
    playing();
    std::map<std::string, int> tags;
    std::set<std::string> wings;
    // With 200 draws over five tags each is expected 40 times, with a standard deviation of about
    // 5.7. Asking for more than 20 leaves some three and a half deviations, so a fair draw rarely
    // fails while a clearly lopsided one does.
    for (int i = 0; i < 200; ++i) {
        Shooting butterfly(grv::SHOOTING_BUTTERFLY);
        ASSERT_NE(butterfly.pathTag, nullptr);
        ++tags[butterfly.pathTag->name];
        wings.insert(butterfly.model->currentAnimation->animationName);
    }
    // The size is checked first because a tag that was never drawn has no entry in the map, and
    // the loop over the counts would pass over it.
    ASSERT_EQ(tags.size(), 5u);
    for (const auto& [name, count] : tags)
        EXPECT_GT(count, 20) << name;
    EXPECT_EQ(wings, (std::set<std::string>{"fly_1", "fly_2", "fly_3", "fly_4"}));
}

TEST_F(FlyingTargetTest, TheBeeShowsNothingUntilItsFirstWaitIsOver) {
    playing();
    Shooting bee(grv::SHOOTING_BEE);
    // Copied before the first step, because the step that starts the flight puts the next wait
    // into waitTime.
    const float wait = bee.waitTime;
    float waited = 0.0f;
    while (bee.pathFinished()) {
        EXPECT_TRUE(shapesOf(bee).empty());
        // A draw counts for at most 0.06 s, so this is the longest step that keeps the test's own
        // sum in line with the bee's. With steps of 0.1 s the sum would run ahead of the real
        // wait.
        step(bee, 0.06f);
        waited += 0.06f;
        // The longest wait is 59 s, so reaching 60 means the flight never started; the assertion
        // also keeps the loop from running forever.
        ASSERT_LT(waited, 60.0f);
    }
    // The wait ends on a whole step, so the sum may overshoot by up to 0.06 s; the rest of the
    // tolerance is for rounding.
    EXPECT_NEAR(waited, wait, 0.07f);
    // Flying now: a new wait for after the flight, and a sphere on the drawn bee.
    EXPECT_GE(bee.waitTime, 20.0f);
    // One more draw, so that the model's transform and the sphere are compared in flight and not
    // on the draw that started it.
    step(bee, 0.06f);
    const std::vector<grv::PickShape> shapes = shapesOf(bee);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].radius, 35.0f);
    const ruvo::Vector3f at = bee.model->transform.getTranslation();
    EXPECT_EQ(shapes[0].x, at.x);
    EXPECT_EQ(shapes[0].y, at.y);
    EXPECT_EQ(bee.model->scale.x, 2.0f);
}

TEST_F(FlyingTargetTest, ABirdFliesTwiceAtOnceThenWaits) {
    playing();
    Shooting bird(grv::SHOOTING_BIRD);
    int steps = 0;
    // The limit of 10000 steps, 500 s of flight, ends the loop if the path never finishes, and the
    // assertion after it then reports the failure.
    while (!bird.pathFinished() && steps < 10000) {
        step(bird, 0.05f);
        ++steps;
        // The first flight follows the path exactly as modelled; a shift is drawn only for the
        // second.
        EXPECT_EQ(bird.pathOffset.y, 0.0f);
    }
    ASSERT_TRUE(bird.pathFinished());
    EXPECT_TRUE(shapesOf(bird).empty()) << "no sphere on a finished path";
    // The next draw starts the second flight, shifted along the second axis.
    step(bird, 0.05f);
    EXPECT_FALSE(bird.pathFinished());
    EXPECT_EQ(bird.pathOffset.x, 0.0f);
    EXPECT_EQ(bird.pathOffset.z, 0.0f);
    EXPECT_GE(bird.pathOffset.y, 0.0f);
    EXPECT_LE(bird.pathOffset.y, 2047.0f);
    // The wait is drawn as the second flight starts but used only after it ends. The first flight
    // had waitTime 0 behind it, which is why no pause came between the two.
    EXPECT_GE(bird.waitTime, 20.0f);
    EXPECT_LE(bird.waitTime, 59.0f);
    step(bird, 0.05f);
    ruvo::Matrix4f tag;
    bird.pathTag->getMatrix(tag);
    const ruvo::Vector3f drawn = bird.model->transform.getTranslation();
    // The tag is read after the step that drew the bird, so both belong to the same path time. A
    // tag at y 100 with an offset of 500 puts the bird at 600.
    EXPECT_FLOAT_EQ(drawn.y, tag.getTranslation().y + bird.pathOffset.y);
    const std::vector<grv::PickShape> shapes = shapesOf(bird);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].y, drawn.y) << "the sphere follows the drawn bird";
    // After the second flight it waits its 20 to 59 s.
    while (!bird.pathFinished())
        step(bird, 0.05f);
    // Read while the bird is still waiting, since the start of the next flight replaces it.
    const float wait = bird.waitTime;
    float waited = 0.0f;
    while (bird.pathFinished()) {
        step(bird, 0.06f);
        waited += 0.06f;
        ASSERT_LT(waited, 60.0f);
    }
    EXPECT_NEAR(waited, wait, 0.07f);
}

TEST_F(FlyingTargetTest, AMapleLeafDriftsToTheFieldCentreBelowTheCeiling) {
    playing();
    Shooting leaf(grv::SHOOTING_MAPLE_LEAF);
    // The start lies 300 above the ceiling of 500, so the very first step must already bring the
    // leaf down to it for the assertion in the loop to hold.
    leaf.position = {900.0f, -700.0f, 800.0f};
    int steps = 0;
    for (; steps < 2000; ++steps) {
        step(leaf, 0.06f);
        ASSERT_LE(leaf.position.z, 500.0f);
        ASSERT_GE(leaf.position.z, leaf.target.z);
        // Within 5 units the leaf counts as arrived. If it never gets there the loop runs out
        // after 2000 steps and the distance check below fails.
        if (ruvo::Vector3f::distance(leaf.position, leaf.target) <= 5.0f)
            break;
    }
    EXPECT_EQ(xyz(leaf.target), xyz(ruvo::Vector3f(0.0f, 0.0f, 10.0f)));
    EXPECT_LE(ruvo::Vector3f::distance(leaf.position, {0.0f, 0.0f, 10.0f}), 5.0f);
    // It stays put once there, lying a quarter turn about X.
    const ruvo::Vector3f rest = leaf.position;
    step(leaf, 0.06f);
    EXPECT_EQ(xyz(leaf.position), xyz(rest));
    // With vectors as rows, a turn by an angle a about X has sin a in m[6] and -sin a in m[9], so
    // a quarter turn gives 1 and -1.
    EXPECT_NEAR(leaf.model->transform.m[6], 1.0f, 1e-6f);
    EXPECT_NEAR(leaf.model->transform.m[9], -1.0f, 1e-6f);
    EXPECT_EQ(xyz(leaf.model->transform.getTranslation()), xyz(rest));
    // One below its target's height is lifted to it at once.
    Shooting low(grv::SHOOTING_MAPLE_LEAF);
    low.position = {300.0f, 0.0f, 0.0f};
    step(low, 0.06f);
    EXPECT_EQ(low.position.z, 10.0f);
    // The same step also moves it towards the centre: the lift in height does not use up the draw.
    EXPECT_LT(low.position.x, 300.0f);
}

TEST_F(FlyingTargetTest, AFishWandersWithin256OfHomeDrawn55Lower) {
    playing();
    for (std::int32_t kind : {grv::SHOOTING_CARP, grv::SHOOTING_SMALL_FISH}) {
        Shooting fish(kind);
        // setHome() does two things: it fixes the centre of the wandering and puts the fish there,
        // as the next check shows.
        fish.setHome(300.0f, -200.0f, 20.0f);
        EXPECT_EQ(xyz(fish.position), xyz(ruvo::Vector3f(300.0f, -200.0f, 20.0f)));
        std::set<float> targets;
        // 3000 steps of 0.06 s make 180 s of swimming, long enough to reach and replace several
        // places. Both the fish and the place it heads for must stay inside the square at every
        // step.
        for (int i = 0; i < 3000; ++i) {
            step(fish, 0.06f);
            targets.insert(fish.target.x);
            ASSERT_LE(std::fabs(fish.position.x - 300.0f), 256.0f);
            ASSERT_LE(std::fabs(fish.position.y + 200.0f), 256.0f);
            ASSERT_LE(std::fabs(fish.target.x - 300.0f), 256.0f);
            ASSERT_LE(std::fabs(fish.target.y + 200.0f), 256.0f);
            const ruvo::Vector3f drawn = fish.model->transform.getTranslation();
            // Only the model is lowered; position keeps the logical height. A fish at height 20 is
            // drawn at -35.
            ASSERT_EQ(drawn.z, fish.position.z - 55.0f);
            ASSERT_EQ(drawn.x, fish.position.x);
        }
        EXPECT_GT(targets.size(), 5u) << "it keeps choosing new places";
    }
}

TEST_F(FlyingTargetTest, FruitHangsAboveItsPlaceAndGlows) {
    playing();
    Shooting ashberry(grv::SHOOTING_ASHBERRY);
    ashberry.position = {100.0f, 200.0f, 80.0f};
    step(ashberry, 0.05f);
    // The model is drawn 50 above the position, so height 80 becomes 130, while x and y are left
    // alone.
    EXPECT_EQ(xyz(ashberry.model->transform.getTranslation()),
              xyz(ruvo::Vector3f(100.0f, 200.0f, 130.0f)));
    EXPECT_EQ(ashberry.model->scale.x, 2.5f);
    // The phase advances by 3 per second, so 0.05 s gives 0.15.
    EXPECT_FLOAT_EQ(ashberry.glowPhase, 0.15f);
    ruvo::WrappedMesh* first = ashberry.model->getWrappedMeshByIndex(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->material, nullptr);
    // The sine runs from -1 to 1, which keeps the highlight between about 0.97 and 1.28. At phase
    // 0.15 it is about 1.146.
    EXPECT_FLOAT_EQ(first->material->highlight, (std::sin(0.15f) + 0.8f) / 6.5f + 1.0f);
    EXPECT_EQ(ashberry.frameSeconds, 0.0f) << "update consumes the frame time";
    // A long frame counts as 0.06 s, a negative one as none.
    step(ashberry, 5.0f);
    // The 5 s draw is cut to 0.06 s, which at 3 per second adds 0.18 and not 15.
    EXPECT_FLOAT_EQ(ashberry.glowPhase, 0.15f + 0.18f);
    step(ashberry, -1.0f);
    EXPECT_FLOAT_EQ(ashberry.glowPhase, 0.15f + 0.18f);
    // Unlike the bee and the bird, whose sphere sits on the drawn model, fruit keeps its sphere at
    // height 80 while the model hangs at 130.
    const std::vector<grv::PickShape> shapes = shapesOf(ashberry);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].x, 100.0f);
    EXPECT_EQ(shapes[0].z, 80.0f) << "fruit is picked at its position";
}

TEST_F(FlyingTargetTest, AHitTargetShowsOnlyItsEffectAndTheLevelFiresItsEvent) {
    // The TARGET_SHOT parameter by kind: the owl first, then the kinds in order.
    const int kShotParameters[Shooting::kKinds] = {14, 15, 16, 17, 18, 19, 20,
                                                   21, 13, 22, 23, 24, 25};
    SceneGamePlay& level = playing();
    for (std::int32_t kind = 0; kind < Shooting::kKinds; ++kind) {
        SCOPED_TRACE(kind);
        auto made = std::make_unique<Shooting>(kind, kind == 8 ? "game_village_owl_path" : nullptr);
        // Each kind gets a pick id of its own, from 500 to 512.
        made->setPickable(true, 500 + kind);
        made->position = {40.0f, 30.0f, 20.0f};
        Shooting& target = onField(level, std::move(made));
        frames(3);
        // Both recorders are emptied after the first frames, so that what is read later comes from
        // the click and what follows it, not from loading or setup.
        sound().take();
        events.take();
        // The handler is called directly, without going through the picking; the test after this
        // one clicks on the field itself.
        target.onClick();
        EXPECT_EQ(target.hit, 1);
        EXPECT_EQ(sound().take(), (std::vector<std::string>{"play store/sounds/sfx_click.wav"}));
        EXPECT_TRUE(shapesOf(target).empty()) << "a hit target is not picked again";
        // A second click changes nothing.
        const float effectTime = target.shootEffect->time;
        target.onClick();
        EXPECT_TRUE(sound().take().empty());
        // An unchanged time shows that the second click did not start the effect over.
        EXPECT_EQ(target.shootEffect->time, effectTime);

        frame();
        const ruvo::Vector3f at = target.model->transform.getTranslation();
        EXPECT_EQ(xyz(target.shootEffect->transform.getTranslation()), xyz(at));
        EXPECT_EQ(target.shootEffect->scale.x, 2.0f);
        // Facing the camera: the view's rotation transposed, then the quarter turn about Z.
        ruvo::Matrix4f view;
        owner().getRenderer()->getMatrix(ruvo::MATRIX_VIEW, view.m);
        ruvo::Matrix4f facing;
        // The transpose of a rotation is its inverse, so turning rows into columns undoes the
        // view's rotation and lines the effect's axes up with the camera's. Only the 3x3 part is
        // filled, since only that part is compared.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                facing.m[r * 4 + c] = view.m[c * 4 + r];
        ruvo::Matrix4f expected;
        ruvo::Matrix4f::multiply(
            expected, facing,
            matrixFromQuaternionAndPosition(
                quaternionFromEuler(0.0f, 0.0f, std::numbers::pi_v<float> / 2), {}));
        // These are the nine rotation cells. The translation was already checked against the model
        // above.
        for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
            EXPECT_NEAR(target.shootEffect->transform.m[i], expected.m[i], 1e-5f) << i;

        // The level drops the target some frames after the hit. Once critters is empty the
        // reference may point to a dead object, so the lines below use only kind. It also means
        // the next kind starts on an empty field.
        ASSERT_GE(runUntil([&] { return level.critters.empty(); }, 200), 0);
        // Kinds 0 to 7 report their kind plus 14, the owl 13, and kinds 9 to 12 their kind plus
        // 13, so kind 10 expects 23.
        const std::string shot = "5 " + std::to_string(kShotParameters[kind]) + " i:0";
        EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_TARGET_SHOT), (std::vector<std::string>{shot}));
    }
}

TEST_F(FlyingTargetTest, AClickOnTheFieldHitsATargetOnceForOneComboPoint) {
    SceneGamePlay& level = playing();
    level.levelIndex = 5; // combo points count from the third level on
    Shooting& apple = onField(level, std::make_unique<Shooting>(grv::SHOOTING_APPLE));
    // The id comes from the level's own counter, so it cannot clash with one the level hands out
    // later.
    apple.setPickable(true, level.nextPickId++);
    apple.position = {0.0f, -100.0f, 0.0f};
    frames(2);
    // Read after the frames and just before the click, so the difference belongs to the click.
    const float before = level.comboValue;
    clickWorld(apple.position);
    EXPECT_EQ(apple.hit, 1);
    const float once = level.comboValue;
    // Only growth is checked here, not its size; the second click then has to leave the value
    // exactly as it is.
    EXPECT_GT(once, before);
    clickWorld(apple.position);
    EXPECT_EQ(level.comboValue, once) << "the hit target gives no shape to click";
}

TEST_F(FlyingTargetTest, TheOwlLandsAtNineUnitsAFrameThenIdles) {
    playing();
    Shooting owl(grv::SHOOTING_OWL, "game_player_farm_owl_path");
    owl.startOwlLanding();
    // The call itself already puts the model at the start of the landing, before any draw.
    EXPECT_EQ(xyz(owl.model->transform.getTranslation()), xyz(Shooting::kOwlLandingStart));
    const float distance =
        ruvo::Vector3f::distance(Shooting::kOwlLandingStart, Shooting::kOwlPerch);
    int steps = 0;
    ruvo::Vector3f last = Shooting::kOwlLandingStart;
    // The owl stops once it is within 12 units and is not snapped onto the perch, so the loop uses
    // that same distance and not equality.
    while (ruvo::Vector3f::distance(owl.model->transform.getTranslation(), Shooting::kOwlPerch) >
               12.0f &&
           steps < 1000) {
        step(owl, 0.0f); // the landing runs on the device's frame time, not frameSeconds
        const ruvo::Vector3f now = owl.model->transform.getTranslation();
        EXPECT_NEAR(ruvo::Vector3f::distance(now, last), 9.0f, 1e-3f);
        last = now;
        ++steps;
    }
    // Steps of 9 are taken while more than 12 units remain. For a distance of 100 that is 88 / 9,
    // rounded up to 10 steps, after which 10 units are left.
    EXPECT_EQ(steps, int(std::ceil((distance - 12.0f) / 9.0f)));
    EXPECT_EQ(xyz(owl.position), xyz(owl.model->transform.getTranslation()));
    EXPECT_EQ(owl.model->scale.x, 1.5f);
    // Arrived: once "fly" has played out it idles, and stays.
    for (int i = 0; i < 200; ++i)
        step(owl, 0.0f);
    // It rests where the last step left it, up to 12 units short of the perch.
    EXPECT_EQ(xyz(owl.model->transform.getTranslation()), xyz(last));
    ASSERT_NE(owl.model->currentAnimation, nullptr);
    EXPECT_EQ(owl.model->currentAnimation->animationName, "idle");
    const std::vector<grv::PickShape> shapes = shapesOf(owl);
    ASSERT_EQ(shapes.size(), 1u) << "the owl keeps its sphere at the end of its flight";
    EXPECT_EQ(shapes[0].x, last.x);
}

TEST_F(FlyingTargetTest, AFrozenWorldStandsStillButALandingOwl) {
    SceneGamePlay& level = playing();
    Shooting& bird = onField(level, std::make_unique<Shooting>(grv::SHOOTING_BIRD));
    Shooting& owl =
        onField(level, std::make_unique<Shooting>(grv::SHOOTING_OWL, "game_village_owl_path"));
    owl.startOwlLanding();
    frames(3);
    // Both times are saved after three running frames, so that standing still differs from never
    // having started.
    const float pathTime = bird.pathModel->time;
    const float wingTime = bird.model->time;
    EXPECT_GT(pathTime, 0.0f);
    const ruvo::Vector3f owlAt = owl.model->transform.getTranslation();
    level.setStatus(grv::GAME_STATUS_PAUSE);
    frames(5);
    // While paused the level hands the bird no frame time, which is what stops both its path and
    // its wings.
    EXPECT_EQ(bird.frameSeconds, 0.0f);
    EXPECT_EQ(bird.pathModel->time, pathTime);
    EXPECT_EQ(bird.model->time, wingTime);
    // Five frames of 9 units in a straight line make 45. This needs a landing that is still under
    // way after eight frames; a shorter one would stop early and fail the check.
    EXPECT_NEAR(ruvo::Vector3f::distance(owl.model->transform.getTranslation(), owlAt), 45.0f,
                1e-2f);
    level.setStatus(grv::GAME_STATUS_PLAY);
    frame();
    EXPECT_GT(bird.pathModel->time, pathTime);
}

TEST_F(FlyingTargetTest, TheOwlFliesItsLocationsPathAndIdlesAtItsEnd) {
    playing();
    Shooting owl(grv::SHOOTING_OWL, "game_grand_farm_owl_path");
    ASSERT_NE(owl.pathTag, nullptr);
    int steps = 0;
    while (!owl.pathFinished() && steps < 10000) {
        step(owl, 0.06f);
        ++steps;
    }
    ASSERT_TRUE(owl.pathFinished());
    // One draw past the end of the path, after which the owl must be idling and its resting
    // position can be read.
    step(owl, 0.06f);
    const ruvo::Vector3f end = owl.position;
    // Its path's last pose but one (the last is reached as the path stops).
    EXPECT_LT(ruvo::Vector3f::distance(end, Shooting::kOwlPerch), 120.0f);
    EXPECT_EQ(owl.model->currentAnimation->animationName, "idle");
    EXPECT_EQ(owl.model->looping, 1);
    step(owl, 0.06f);
    EXPECT_EQ(xyz(owl.position), xyz(end)) << "it stays where its path ended";
    // A path name that names nothing leaves an empty path model: no motion, no failure.
    Shooting lost(grv::SHOOTING_OWL, "no_such_owl_path");
    // Without a tag the step below has nothing to follow and must simply return. The owl still
    // offers its sphere, as it does at the end of a flight, where other path kinds such as the
    // bird offer none.
    EXPECT_EQ(lost.pathTag, nullptr);
    step(lost, 0.06f);
    EXPECT_EQ(shapesOf(lost).size(), 1u);
}

// --- Butterfly and bird ---

TEST_F(FlyingTargetTest, ABirdHasNoShapeAndIgnoresClicks) {
    playing();
    // This is the decorative Bird entity, not a Shooting of kind SHOOTING_BIRD; it can be neither
    // hit nor picked.
    grv::Bird bird;
    EXPECT_EQ(bird.getType(), grv::ENTITY_BIRD);
    EXPECT_EQ(bird.model, nullptr);
    EXPECT_EQ(bird.pathModel, nullptr);
    EXPECT_TRUE(bird.tagName.empty());
    // Even a pickable bird with an id offers no shape, because there is no model to put one on.
    bird.setPickable(true, 77);
    bird.onClick();
    EXPECT_FALSE(bird.isRemoved());
    EXPECT_TRUE(shapesOf(bird).empty());
    // These calls only have to return with both models null, so no check follows them.
    bird.updateLogic();
    bird.update(true);
    bird.drawPickShape();
}

TEST_F(FlyingTargetTest, AButterflyRidesItsTagAndGoesAtOnceWhenClicked) {
    playing();
    // Discards the sounds made while loading, so that the empty list further down proves the click
    // itself is silent.
    sound().take();
    // The one number selects both the tag and the wing clip: 3 gives "butterfly_tag_3" and
    // "fly_3".
    grv::Butterfly butterfly(3);
    EXPECT_EQ(butterfly.getType(), grv::ENTITY_BUTTERFLY);
    ASSERT_NE(butterfly.model, nullptr);
    ASSERT_NE(butterfly.pathModel, nullptr);
    EXPECT_EQ(butterfly.tagName, "butterfly_tag_3");
    EXPECT_EQ(butterfly.model->currentAnimation->animationName, "fly_3");
    EXPECT_EQ(butterfly.pathModel->currentAnimation->animationName, "process");
    EXPECT_EQ(butterfly.pathModel->looping, 1);
    butterfly.update(true);
    // updateLogic() finds the tag by its name and moves the model onto it. The tag is read only
    // after both calls, so that it and the model belong to the same path time.
    butterfly.updateLogic();
    ASSERT_NE(butterfly.pathTag, nullptr);
    ruvo::Matrix4f tag;
    butterfly.pathTag->getMatrix(tag);
    EXPECT_EQ(xyz(butterfly.model->transform.getTranslation()), xyz(tag.getTranslation()));
    // Turned by the fixed quaternion on the left of the tag's own.
    const ruvo::Quaternionf turned = quaternionProduct(
        quaternionFromEuler(std::numbers::pi_v<float> / 2, 0.0f, -std::numbers::pi_v<float> / 2),
        quaternionFromMatrix(tag));
    // Starts as a copy of the tag and then has its rotation replaced. The order of the product
    // above matters: with the factors swapped the result would be a different turn.
    ruvo::Matrix4f expected = tag;
    rotationFromQuaternion(expected, turned);
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
        EXPECT_NEAR(butterfly.model->transform.m[i], expected.m[i], 1e-5f) << i;
    butterfly.setPickable(true, 91);
    const std::vector<grv::PickShape> shapes = shapesOf(butterfly);
    ASSERT_EQ(shapes.size(), 1u);
    // Twice the radius of the Shooting butterfly, which has 35.
    EXPECT_EQ(shapes[0].radius, 70.0f);
    EXPECT_EQ(shapes[0].id, 91);
    butterfly.onClick();
    // Removal is immediate: there is no hit state and no effect to wait for, unlike a Shooting
    // target.
    EXPECT_TRUE(butterfly.isRemoved());
    EXPECT_TRUE(sound().take().empty());
    // Every butterfly advances the one shared path.
    grv::Butterfly other(1);
    EXPECT_EQ(other.pathModel, butterfly.pathModel);
    const float before = butterfly.pathModel->time;
    // Only the other butterfly is updated, yet the time is read through the first, which shows
    // that the path is truly shared.
    other.update(true);
    EXPECT_GT(butterfly.pathModel->time, before);
}

TEST_F(FlyingTargetTest, AButterflyWithoutItsTagStaysWhereItIs) {
    playing();
    grv::Butterfly butterfly(2);
    // The name is changed before the first updateLogic(), so the lookup runs with a tag the path
    // does not have.
    butterfly.tagName = "butterfly_tag_99";
    // A place away from the origin, so that staying put can be told from being reset to zero.
    butterfly.model->transform.setTranslation({5.0f, 6.0f, 7.0f});
    butterfly.updateLogic();
    EXPECT_EQ(butterfly.pathTag, nullptr);
    EXPECT_EQ(xyz(butterfly.model->transform.getTranslation()),
              xyz(ruvo::Vector3f(5.0f, 6.0f, 7.0f)));
}

} // namespace
} // namespace steptest
