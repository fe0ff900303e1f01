// Items on the scene harness: their lives as a table of stories driven frame by frame (throws
// and falls, ageing and spoiling, taking and leaving, carrying, grass), then the factory, the
// grass draws for a seed, the state rule and the pick sphere.
#include "field_scene.h"

#include "core/random.h"
#include "graphics/particle_manager.h"
#include "resource/mo_mesh.h"
#include "support/test_support.h"
#include "system/system.h"
#include "world/transport.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using fieldtest::FieldScene;
using fieldtest::Gone;

// The sound of a spoiling product. The stories look for it in the recorder's lines, where stopping
// it shows as "fade" and this path.
constexpr const char* kProductOff = "store/sounds/sfx_product_off.wav";

// Makes a FieldScene on demand, puts items on it and reads back what they did: their particles,
// the highlight of the last draw and the recorded sounds. One frame advances an item's age by 20
// ms, which is where the frame numbers in the tests come from.
class ItemTest : public scenetest::SceneHarness {
protected:
    // A small back buffer: the recording device fills it at every clear, and the stories run
    // thousands of frames.
    ItemTest() {
        width = 160;
        height = 120;
    }

    // Makes the scene on first use and again after destroyScene(), so a reference kept from before
    // that call is dead. The cast holds because this fixture makes no other kind of scene.
    FieldScene& field() {
        if (!scene) {
            FieldScene& made = makeScene<FieldScene>();
            made.load();
            made.setStatus(grv::GAME_STATUS_PLAY);
        }
        return static_cast<FieldScene&>(*scene);
    }
    // The item belongs to the scene from here on. The reference is good until a step removes the
    // item or the scene is destroyed; checks that run later look it up again with find().
    grv::Item& place(std::int32_t uid, float x = 0.0f, float y = 0.0f) {
        std::unique_ptr<grv::Item> made = grv::Item::create(uid);
        EXPECT_NE(made, nullptr) << uid;
        grv::Item& item = field().add(std::move(made));
        item.setPosition(x, y, 0.0f);
        return item;
    }
    // Null when the item has no emitter named "alert", as with grass, or when the entry under that
    // name is of another type.
    static ruvo::MOEmitter* alert(grv::Item& item) {
        auto found = item.emitters.find("alert");
        return found == item.emitters.end() ? nullptr
                                            : dynamic_cast<ruvo::MOEmitter*>(found->second);
    }
    // False for a missing emitter as well as for a stopped one, so a test that needs the emitter
    // to exist must ask alert().
    static bool particlesOn(grv::Item& item) {
        ruvo::MOEmitter* emitter = alert(item);
        return emitter && emitter->isRunning();
    }
    // The highlight the last drawn model had: the lit program's pixel constant 2.
    float drawnHighlight() const { return state().pixelConstantsF[2][0]; }
    // Goes through take(), the call the story loop uses to drop earlier sounds, so lines that do
    // not match name are not kept for a later question.
    std::vector<std::string> soundLines(const std::string& name) {
        std::vector<std::string> lines;
        for (const std::string& line : sound().take())
            if (line.find(name) != std::string::npos)
                lines.push_back(line);
        return lines;
    }
};

// One life on the field: begin makes the items before the first frame; then the field runs
// the given frames, each followed by check (frame number from 1, and the first item while it is
// on the field, else null); end looks at the outcome.
struct Story {
    const char* name;
    std::function<void()> begin;
    int frames;
    // May be null for a story that only judges its end. The item pointer is valid for this call
    // only, since the next frame may delete the item.
    std::function<void(int, grv::Item*)> check;
    std::function<void()> end;
};

// The stories run one after another in a single test, so the loop at the end has to undo all that
// a story changes: the scene, the mole and the profile's chosen effect. An ASSERT inside a story's
// function leaves only that function, and the loop still cleans up.
TEST_F(ItemTest, LivesOnTheField) {
    // Shared by the stories: what a check saw, for the end to judge.
    int landed = 0;
    int stopped = 0;
    ruvo::Vector3f start;
    std::vector<std::string> heard;
    // Kept outside the scene so that a story can end the carrier while its item lives on.
    std::unique_ptr<grv::Transport> mole;

    const std::vector<Story> stories = {
        {"a workshop's throw lands towards the field centre and becomes pickable",
         [&]() {
             grv::Item& item = place(301);
             item.launchFromBuilding(300.0f, 200.0f, 40.0f);
             start = item.getPosition();
             EXPECT_EQ(item.getState(), grv::ITEM_THROWN);
             EXPECT_FALSE(item.pickable);
         },
         10,
         [&](int frame, grv::Item* item) {
             ASSERT_NE(item, nullptr);
             // Keeps the first lying frame only; zero means not landed yet, which works because
             // frames count from 1.
             if (item->getState() == grv::ITEM_LYING && landed == 0)
                 landed = frame;
             EXPECT_EQ(item->pickable, item->getState() == grv::ITEM_LYING ? 1 : 0);
         },
         [&]() {
             // 0.405 k^2 per frame k brings 40 units down in 7 frames.
             EXPECT_EQ(landed, 7);
             grv::Item* item = field().find(301);
             ASSERT_NE(item, nullptr);
             const ruvo::Vector3f at = item->getPosition();
             EXPECT_EQ(at.z, 0.0f);
             // The way it went points into the circle of 50 around the point 220 towards the
             // origin.
             const ruvo::Vector3f u = (ruvo::Vector3f{} - start).normalized();
             const ruvo::Vector2f aim{u.x * 220.0f, u.y * 220.0f};
             const ruvo::Vector2f went{at.x - start.x, at.y - start.y};
             const float cosine = (aim.x * went.x + aim.y * went.y) / aim.length() / went.length();
             // Seen from start, the circle spans asin(50 / length) to each side of the aim, about
             // 13 degrees for 220. A way into the circle has at least the cosine of that angle,
             // here about 0.97; the 1e-5 allows for rounding.
             EXPECT_GE(cosine, std::cos(std::asin(50.0f / aim.length())) - 1e-5f);
             EXPECT_GT(went.length(), 30.0f);
         }},
        {"an animal's throw goes exactly along its direction",
         [&]() {
             grv::Item& item = place(303);
             start = {10.0f, 20.0f, 30.0f};
             // Only the ground part of the direction counts: {3, 4} has length 5 and gives 0.6 and
             // 0.8 below, whatever the 7 in z.
             item.launchFrom(start, {3.0f, 4.0f, 7.0f});
         },
         10, nullptr,
         [&]() {
             grv::Item* item = field().find(303);
             ASSERT_NE(item, nullptr);
             EXPECT_EQ(item->getState(), grv::ITEM_LYING);
             const ruvo::Vector3f at = item->getPosition();
             const ruvo::Vector2f went =
                 ruvo::Vector2f{at.x - start.x, at.y - start.y}.normalized();
             EXPECT_NEAR(went.x, 0.6f, 1e-5f);
             EXPECT_NEAR(went.y, 0.8f, 1e-5f);
             EXPECT_EQ(at.z, 0.0f);
         }},
        {"a delivery falls from 100 whatever height it was given",
         [&]() {
             grv::Item& item = place(309);
             item.dropAt(50.0f, 60.0f, 999.0f);
             EXPECT_EQ(item.getPosition().z, 100.0f);
             EXPECT_EQ(item.getState(), grv::ITEM_FALLING);
         },
         30,
         [&](int frame, grv::Item* item) {
             ASSERT_NE(item, nullptr);
             if (item->getState() == grv::ITEM_LYING && landed == 0)
                 landed = frame;
             if (frame > 1 && frame < 26) {
                 EXPECT_GT(item->getPosition().z, 0.0f) << frame;
             }
         },
         [&]() {
             // Each frame k adds 0.0162 k^2: the squares up to 25 sum to 5525, or 89.5 units, and
             // those up to 26 to 6201, or 100.5. So the item is still in the air at frame 25 and
             // down at 26.
             EXPECT_EQ(landed, 26); // 10.125 (0.04 k)^2 per frame k
             grv::Item* item = field().find(309);
             ASSERT_NE(item, nullptr);
             EXPECT_EQ(item->getPosition().x, 50.0f);
             EXPECT_EQ(item->getPosition().y, 60.0f);
             EXPECT_EQ(item->getPosition().z, 0.0f);
             EXPECT_TRUE(item->pickable);
         }},
        {"a product pulses, spoils at 10000 ms and goes once 500 ms and its sound are over",
         [&]() { place(303); }, 530,
         [&](int frame, grv::Item* item) {
             // At 20 ms a frame, frame 350 is age 7000, the start of the last 3000 ms of a 10000
             // ms life. The k of the notes here is the age less 7000, so frame 425, at 8500 ms,
             // has k = 1500.
             if (frame == 349) {
                 EXPECT_FLOAT_EQ(drawnHighlight(), 1.0f); // not yet in the last 3000 ms
             }
             if (frame == 350) {
                 EXPECT_FLOAT_EQ(drawnHighlight(), 1.1f); // k = 0
             }
             if (frame == 425) {
                 EXPECT_NEAR(drawnHighlight(), 0.9f, 1e-5f); // k = 1500: cos 5 pi
             }
             if (frame == 499) {
                 ASSERT_NE(item, nullptr);
                 EXPECT_EQ(item->getState(), grv::ITEM_LYING);
                 EXPECT_TRUE(soundLines("fade").empty());
             }
             if (frame == 500) {
                 ASSERT_NE(item, nullptr);
                 EXPECT_EQ(item->getState(), grv::ITEM_VANISHING);
                 EXPECT_FALSE(item->pickable);
                 EXPECT_TRUE(particlesOn(*item));
                 EXPECT_EQ(soundLines("fade"),
                           std::vector<std::string>{std::string("fade ") + kProductOff});
             }
         },
         [&]() {
             ASSERT_EQ(field().gone.size(), 1u);
             EXPECT_EQ(field().gone[0].reason, grv::ITEM_REMOVAL_SPOILED);
             // Vanishing began at frame 500, and 500 ms more are 25 frames.
             EXPECT_EQ(field().gone[0].frame, 525);
         }},
        {"a product made during the tutorial never spoils",
         [&]() {
             profile().setTutorialRunning(true);
             place(303);
             // Switched off before the first frame: the lifetime is settled when the item is made,
             // and 0 means that it does not run out. The end checks this at age 10400, past the
             // usual 10000.
             profile().setTutorialRunning(false);
         },
         520, nullptr,
         [&]() {
             grv::Item* item = field().find(303);
             ASSERT_NE(item, nullptr);
             EXPECT_EQ(item->lifetime, 0u);
             EXPECT_EQ(item->age, 10400u);
             EXPECT_EQ(item->getState(), grv::ITEM_LYING);
             EXPECT_TRUE(item->pickable);
             EXPECT_TRUE(soundLines("fade").empty());
         }},
        {"collection effect 13 keeps a product fresh, without a pulse",
         [&]() {
             profile().setChosenEffect(0, 13);
             // Choosing an effect is not enough, it has to be applied, and before the item is made
             // here. The story loop clears and applies again afterwards so that later stories see
             // products spoil.
             profile().applyCollectionEffects();
             place(303);
         },
         520,
         [&](int frame, grv::Item*) {
             if (frame == 425) {
                 // Frame 425 is the low point of the usual pulse, 0.9, so a highlight of 1 shows
                 // that there is no pulse.
                 EXPECT_FLOAT_EQ(drawnHighlight(), 1.0f);
             }
         },
         [&]() {
             grv::Item* item = field().find(303);
             ASSERT_NE(item, nullptr);
             EXPECT_EQ(item->getState(), grv::ITEM_LYING);
             EXPECT_TRUE(field().gone.empty());
         }},
        {"a carried product neither ages nor picks, and its carrier's end clears the link",
         [&]() {
             mole = std::make_unique<grv::Transport>();
             grv::Item& item = place(303);
             item.setPickable(true, 40);
             item.setCarrier(mole.get(), true);
             EXPECT_EQ(mole->getRelatedObjects().size(), 1u);
         },
         520,
         [&](int frame, grv::Item* item) {
             ASSERT_NE(item, nullptr);
             std::vector<grv::PickShape> shapes;
             // The item has a pick id from begin, so it is the carrier alone that keeps it from
             // offering a shape.
             item->collectPickShapes(shapes);
             EXPECT_TRUE(shapes.empty()) << frame;
         },
         [&]() {
             grv::Item* item = field().find(303);
             ASSERT_NE(item, nullptr);
             EXPECT_EQ(item->age, 0u);
             EXPECT_EQ(item->getState(), grv::ITEM_LYING);
             // The carrier's destructor has to clear the item's pointer, or the next step would
             // use a dead object. With the link gone the item ages again, 20 ms for the one frame
             // run below.
             mole.reset(); // an escaping mole goes first
             EXPECT_EQ(item->carrier, nullptr);
             frame();
             EXPECT_EQ(item->age, 20u);
         }},
        {"consume on a leaving product changes nothing",
         [&]() { place(303).consume(grv::ITEM_REMOVAL_COLLECTED, true); }, 60,
         [&](int frame, grv::Item* item) {
             if (frame != 1)
                 return;
             ASSERT_NE(item, nullptr);
             EXPECT_EQ(item->getState(), grv::ITEM_LEAVING);
             // The second call differs in both arguments, so a reason or skipAlert overwritten by
             // it would show in the checks that follow.
             item->consume(grv::ITEM_REMOVAL_MOLE, false);
             EXPECT_EQ(item->getState(), grv::ITEM_LEAVING);
             EXPECT_EQ(item->getRemovalReason(), grv::ITEM_REMOVAL_COLLECTED);
             EXPECT_EQ(item->skipAlert, 1);
         },
         [&]() {
             ASSERT_EQ(field().gone.size(), 1u);
             EXPECT_EQ(field().gone[0].reason, grv::ITEM_REMOVAL_COLLECTED);
             // The first step turns taken into leaving, and the 1000 ms of leaving are 50 more
             // frames.
             EXPECT_EQ(field().gone[0].frame, 51);
         }},
        {"a click's product flies to its target without particles",
         [&]() {
             grv::Item& item = place(303, 100.0f, 0.0f);
             item.consume(grv::ITEM_REMOVAL_COLLECTED, true);
             // The target is set after consume but before the next step. The item is only taken at
             // this point; the flight begins with the step.
             item.target = {400.0f, 300.0f, 20.0f};
             EXPECT_FALSE(item.pickable);
             EXPECT_EQ(item.getState(), grv::ITEM_TAKEN);
         },
         60,
         [&](int frame, grv::Item* item) {
             if (item) {
                 EXPECT_FALSE(particlesOn(*item)) << frame;
             }
         },
         [&]() {
             ASSERT_EQ(field().gone.size(), 1u);
             const Gone& gone = field().gone[0];
             EXPECT_EQ(gone.reason, grv::ITEM_REMOVAL_COLLECTED);
             EXPECT_EQ(gone.frame, 51);
             EXPECT_EQ(gone.position.x, 400.0f);
             EXPECT_EQ(gone.position.y, 300.0f);
             EXPECT_EQ(gone.position.z, 20.0f);
         }},
        {"an animal's product plays item_death on its way",
         [&]() { place(305).consume(grv::ITEM_REMOVAL_COLLECTED, false); }, 60,
         [&](int frame, grv::Item* item) {
             if (frame == 1) {
                 ASSERT_NE(item, nullptr);
                 EXPECT_TRUE(particlesOn(*item));
             }
         },
         [&]() {
             ASSERT_EQ(field().gone.size(), 1u);
             EXPECT_EQ(field().gone[0].reason, grv::ITEM_REMOVAL_COLLECTED);
         }},
        {"a mole's product leaves quietly after 1000 ms",
         [&]() {
             grv::Item& item = place(303, 70.0f, -80.0f);
             // Has to come before the frames run: consume is given false, which alone would start
             // the particles. A quiet item also stays at its x and y, although a target far away
             // is set.
             item.setQuiet();
             item.consume(grv::ITEM_REMOVAL_MOLE, false);
             item.target = {400.0f, 300.0f, 0.0f};
         },
         60,
         [&](int frame, grv::Item* item) {
             if (!item)
                 return;
             EXPECT_FALSE(particlesOn(*item)) << frame;
             EXPECT_EQ(item->getPosition().x, 70.0f) << frame;
             EXPECT_EQ(item->getPosition().y, -80.0f) << frame;
         },
         [&]() {
             ASSERT_EQ(field().gone.size(), 1u);
             EXPECT_EQ(field().gone[0].reason, grv::ITEM_REMOVAL_MOLE);
             EXPECT_EQ(field().gone[0].frame, 51);
         }},
        {"a product taken in the frame its life runs out still leaves collected",
         [&]() { place(303); }, 560,
         [&](int frame, grv::Item* item) {
             if (frame == 499) {
                 ASSERT_NE(item, nullptr);
                 // The check runs after the step of frame 499, at age 9980, so the item is taken
                 // before the step that would spoil it. That step starts the leaving instead, and
                 // 50 frames later, at 550, the item is gone as collected.
                 item->consume(grv::ITEM_REMOVAL_COLLECTED, true);
             }
         },
         [&]() {
             ASSERT_EQ(field().gone.size(), 1u);
             EXPECT_EQ(field().gone[0].reason, grv::ITEM_REMOVAL_COLLECTED);
             EXPECT_EQ(field().gone[0].frame, 550);
         }},
        {"grass is never pickable, never spoils, and goes when its backwards start ends",
         [&]() {
             grv::Item& grass = place(grv::kGrassUid);
             grass.setPickable(true, 77);
             // The id given above is refused, so no later state can make grass clickable.
             EXPECT_EQ(grass.getPickId(), 0);
             EXPECT_EQ(soundLines("sfx_plant_grass"),
                       std::vector<std::string>{"play store/sounds/sfx_plant_grass.wav"});
         },
         560,
         [&](int frame, grv::Item* grass) {
             if (!grass)
                 return;
             std::vector<grv::PickShape> shapes;
             grass->collectPickShapes(shapes);
             EXPECT_TRUE(shapes.empty()) << frame;
             // Holds after consume as well: eaten grass stays in the lying state and counts as
             // carried, instead of going through taken and leaving.
             EXPECT_EQ(grass->getState(), grv::ITEM_LYING);
             if (frame == 5) {
                 EXPECT_NEAR(grass->scale, 1.0f, 1e-6f); // popped up within a tenth of a second
             }
             if (frame == 520) {                     // 10400 ms old
                 EXPECT_TRUE(grass->model->playing); // the looping wiggle
                 grass->consume(grv::ITEM_REMOVAL_EATEN, false);
                 EXPECT_TRUE(grass->isCarried());
             }
             // In this story landed holds the frame at which the tuft has shrunk to nothing, and
             // stopped the frame at which its model stops playing. The shrinking must end first.
             if (frame > 520 && landed == 0 && grass->scale == 0.0f)
                 landed = frame; // shrunk
             if (frame > 520 && stopped == 0 && !grass->model->playing)
                 stopped = frame;
         },
         [&]() {
             ASSERT_EQ(field().gone.size(), 1u);
             const Gone& gone = field().gone[0];
             EXPECT_EQ(gone.reason, grv::ITEM_REMOVAL_EATEN);
             // Half a second backwards, then the next step removes it.
             EXPECT_GE(stopped, 520 + 24);
             EXPECT_LE(stopped, 520 + 27);
             EXPECT_EQ(gone.frame, stopped + 1);
             EXPECT_GT(landed, 520);
             EXPECT_LT(landed, stopped);
             EXPECT_TRUE(soundLines("fade").empty());
         }},
    };

    for (const Story& story : stories) {
        SCOPED_TRACE(story.name);
        landed = stopped = 0;
        start = {};
        // The old scene goes before the recorder is emptied, so sounds made while it is taken down
        // do not count for the next story. A new scene is made when begin first asks for field().
        destroyScene();
        sound().take();
        story.begin();
        for (int frame = 1; frame <= story.frames; ++frame) {
            // The loop's own frame hides the fixture's method, hence this->.
            this->frame();
            if (story.check) {
                FieldScene& f = field();
                // The stories place one item each, so front() is that item, and an empty list
                // means it has been removed.
                story.check(frame, f.items.empty() ? nullptr : f.items.front().get());
            }
        }
        story.end();
        // The scene goes before the mole, so an item still carried unlinks itself from a live
        // carrier.
        destroyScene();
        mole.reset();
        profile().clearChosenEffect(0);
        profile().applyCollectionEffects();
    }
}

TEST_F(ItemTest, FactoryMakesOnlyTheKindsOfTheTable) {
    // 306 is a gap inside the range, and 300 and 329 are its two neighbours. Each uid has to give
    // null and exactly one warning, which is why the log is captured anew for each.
    for (std::int32_t uid : {306, 400, 402, 518, 999, 300, 329, 0, -1}) {
        testsupport::LogCapture log;
        EXPECT_EQ(grv::Item::create(uid), nullptr) << uid;
        EXPECT_EQ(log.count("class=\"warning\""), 1) << log.text();
        EXPECT_EQ(log.count("Item::create() Item " + std::to_string(uid) + " has no model\n"), 1)
            << log.text();
    }
    std::vector<std::int32_t> uids = {grv::kGrassUid};
    for (std::int32_t uid = 301; uid <= 328; ++uid)
        if (uid != 306)
            uids.push_back(uid);
    for (std::int32_t uid : uids) {
        SCOPED_TRACE(uid);
        testsupport::LogCapture log;
        std::unique_ptr<grv::Item> item = grv::Item::create(uid);
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(log.contains("class=\"warning\"")) << log.text();
        ASSERT_NE(item->model, nullptr);
        EXPECT_GT(item->model->getMeshCount(), 0);
        EXPECT_EQ(item->getType(), grv::ENTITY_ITEM);
        EXPECT_EQ(item->getState(), grv::ITEM_LYING);
        EXPECT_TRUE(item->pickable);
        EXPECT_NE(item->shadowTexture, nullptr);
        EXPECT_NE(item->auraTexture, nullptr);
        EXPECT_NE(item->sounds.getSound("sfx_product_off"), nullptr);
        const float size = item->model->getMaxSize();
        // Grass parts from the products here: no lifetime, no margin on its shadow and no emitter,
        // but a planting sound and the two animations it lives by.
        if (item->isGrass()) {
            EXPECT_EQ(item->lifetime, 0u);
            EXPECT_EQ(item->shadowSize, size);
            EXPECT_TRUE(item->emitters.empty());
            EXPECT_NE(item->sounds.getSound("sfx_in"), nullptr);
            EXPECT_TRUE(item->model->hasAnimation("start"));
            EXPECT_TRUE(item->model->hasAnimation("wiggle"));
            continue;
        }
        EXPECT_EQ(item->lifetime, 10000u);
        EXPECT_EQ(item->shadowSize, size + 40.0f);
        // The last three uids, 326 to 328, are interactions; they share all the other checks with
        // the products.
        EXPECT_EQ(item->getKind(),
                  uid >= 326 ? grv::ItemKind::Interaction : grv::ItemKind::Product);
        ruvo::MOEmitter* emitter = alert(*item);
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(emitter->effectName, "item_death");
        EXPECT_NE(emitter->getEmitter(), nullptr);
        EXPECT_FALSE(emitter->isRunning());
        ASSERT_NE(emitter->tag, nullptr);
        EXPECT_EQ(emitter->tag, item->model->getTag("root"));
        EXPECT_EQ(emitter->tag->scale.x, 1.0f);
        EXPECT_EQ(emitter->tag->scale.y, 1.0f);
        EXPECT_EQ(emitter->tag->scale.z, 1.0f);
    }
}

// Replays the draws by hand from the same seed and compares them with the item's. The order is
// part of the rule: the variant takes the first draw and the size the second, so an extra or
// swapped draw in the factory breaks the match.
TEST_F(ItemTest, GrassDrawsItsVariantThenItsSizeFromTheSeed) {
    bool buckets[3] = {};
    for (unsigned seed : {1u, 2u, 3u, 7u, 11u, 42u, 99u, 1234u}) {
        SCOPED_TRACE(seed);
        win::srand(seed);
        const std::int32_t variant = randomInt(1, 4);
        const int size = win::rand() % 100;
        // The limits belong to the lower range: 20 gives 1.0, 21 and 50 give 0.5, and 51 gives
        // 0.75. The full size is thus the rarest, and the middle one comes up about half the time.
        const float factor = size <= 20 ? 1.0f : size <= 50 ? 0.5f : 0.75f;
        buckets[size <= 20 ? 0 : size <= 50 ? 1 : 2] = true;
        reseed(seed);
        std::unique_ptr<grv::Item> grass = grv::Item::create(grv::kGrassUid);
        ASSERT_NE(grass, nullptr);
        EXPECT_EQ(grass->getVariant(), variant);
        EXPECT_EQ(grass->sizeFactor, factor);
        ASSERT_NE(grass->model->prototype, nullptr);
        EXPECT_STREQ(grass->model->prototype->getName(),
                     ("store/models/grass_" + std::to_string(variant) + ".").c_str());
    }
    // Guards the test itself: if the seeds missed one of the three sizes, its factor would go
    // unchecked.
    EXPECT_TRUE(buckets[0] && buckets[1] && buckets[2]) << "seeds covering every size";
}

TEST_F(ItemTest, LeavingAndVanishingRunToTheirEnd) {
    std::unique_ptr<grv::Item> item = grv::Item::create(303);
    ASSERT_NE(item, nullptr);
    for (std::int32_t from = grv::ITEM_LYING; from <= grv::ITEM_FALLING; ++from) {
        for (std::int32_t to = grv::ITEM_LYING; to <= grv::ITEM_FALLING; ++to) {
            // Written directly, because setState would refuse to lead out of leaving or vanishing
            // and the loop could not set up the next pair.
            item->state = from;
            // Neither 0 nor 1, so the check below fails unless setState really writes the flag.
            item->pickable = 7;
            item->setState(to);
            const bool stuck = from == grv::ITEM_LEAVING || from == grv::ITEM_VANISHING;
            EXPECT_EQ(item->getState(), stuck ? from : to) << from << " to " << to;
            if (!stuck) {
                EXPECT_EQ(item->pickable, to == grv::ITEM_LYING || to == grv::ITEM_SPOILING)
                    << from << " to " << to;
            }
        }
    }
}

TEST_F(ItemTest, PickSphereOfAProductOnlyWhileItCanBeClicked) {
    std::unique_ptr<grv::Item> item = grv::Item::create(311);
    ASSERT_NE(item, nullptr);
    item->setPosition(12.0f, -4.0f, 0.0f);
    std::vector<grv::PickShape> shapes;
    item->collectPickShapes(shapes);
    EXPECT_TRUE(shapes.empty()); // no id yet
    item->setPickable(true, 0x01020304);
    EXPECT_EQ(item->getPickId(), 0x01020304);
    ruvo::MOMesh* mesh = item->model->getFirstMesh();
    // The id goes into the mesh's colour from its lowest byte up: 0x04, 0x03, 0x02.
    EXPECT_EQ(mesh->debugColour[0], 0x04);
    EXPECT_EQ(mesh->debugColour[1], 0x03);
    EXPECT_EQ(mesh->debugColour[2], 0x02);
    EXPECT_EQ(mesh->debugColourSet, 1);
    item->collectPickShapes(shapes);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].radius, 100.0f);
    EXPECT_EQ(shapes[0].x, 12.0f);
    EXPECT_EQ(shapes[0].y, -4.0f);
    EXPECT_EQ(shapes[0].id, 0x01020304);
    // Thrown, it is not pickable until it lies; carried, not at all.
    shapes.clear();
    // The id stays set through the throw and the carrying. Only the state and the carrier decide
    // whether a shape is offered, which is why lying down free brings it back without a new
    // setPickable.
    item->launchFrom({0.0f, 0.0f, 30.0f}, {1.0f, 0.0f, 0.0f});
    item->collectPickShapes(shapes);
    EXPECT_TRUE(shapes.empty());
    item->setState(grv::ITEM_LYING);
    grv::Transport mole;
    item->setCarrier(&mole, true);
    item->collectPickShapes(shapes);
    EXPECT_TRUE(shapes.empty());
    item->setCarrier(nullptr, false);
    EXPECT_TRUE(mole.getRelatedObjects().empty());
    item->collectPickShapes(shapes);
    EXPECT_EQ(shapes.size(), 1u);
}

// The reverse of the carried story: here the item dies first and has to take itself off its
// carrier's list, or the mole would keep a pointer to a deleted item.
TEST_F(ItemTest, AnItemGoneFirstLeavesNoLinkWithItsCarrier) {
    grv::Transport mole;
    {
        std::unique_ptr<grv::Item> item = grv::Item::create(303);
        item->setCarrier(&mole, true);
        grv::Transport other;
        // Changing carriers removes the item from the old one's list before the new one has it
        // alone; no setCarrier(nullptr) is needed in between.
        item->setCarrier(&other, true); // handed on
        EXPECT_TRUE(mole.getRelatedObjects().empty());
        EXPECT_EQ(other.getRelatedObjects().size(), 1u);
        // Back to mole before the block ends: other is destroyed there ahead of the item, and the
        // link under test must be the one with the carrier that survives.
        item->setCarrier(&mole, true);
    }
    EXPECT_TRUE(mole.getRelatedObjects().empty());
}

TEST(ItemKindsTest, SpoilPulseRunsBetween09And11) {
    struct Case {
        std::int32_t k;
        float highlight;
    };
    // cos(k^2 pi / 450000) / 10 + 1
    const Case cases[] = {{0, 1.1f}, {1500, 0.9f}, {3000, 1.1f}, {2121, 1.1f}, {474, 1.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(grv::spoilPulse(c.k), c.highlight, 2e-3f) << c.k;
}

} // namespace
