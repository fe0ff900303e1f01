// Buildings on the scene harness: the kind table, dressing every kind and level from the sample
// store, the constructor's and setup's order (no deferral when new, the buy effect, the
// deferred upgrade and its swap), the shared prototypes of two buildings, the well's water and
// the cache-filling form, models that are missing or not in the table, the preload queue, the
// rotation and the pick sphere, and the animation step.
#include "game/support/scene_harness.h"
#include "game/support/store_without.h"

#include "profile/farm_kinds.h"
#include "resource/mo_mesh.h"
#include "support/test_support.h"
#include "world/building.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using grv::Building;
using scenetest::RecordingSound;

ruvo::ContentManager& content() {
    return ruvo::ContentManager::getInstance();
}

// Whether the content manager still holds the shared model of that name.
bool cached(const std::string& modelName) {
    return content().hasObject(ruvo::CONTENT_MODEL, ruvo::stripExtension(modelName));
}

void expectAt(const ruvo::Vector3f& at, float x, float y, float z) {
    EXPECT_FLOAT_EQ(at.x, x);
    EXPECT_FLOAT_EQ(at.y, y);
    EXPECT_FLOAT_EQ(at.z, z);
}

std::string animationOf(const ruvo::MOModel& model, const std::string& name) {
    auto found = model.animations.find(name);
    return found == model.animations.end() || !found->second->getName()
               ? std::string()
               : std::string(found->second->getName());
}

// What the queue was given since the capture began, in order.
std::vector<std::string> preloaded(const testsupport::LogCapture& log) {
    std::vector<std::string> names;
    const std::string text = log.text();
    const std::string marker = "To preload:";
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
        at += marker.size();
        names.push_back(text.substr(at, text.find_first_of(" \n<", at) - at));
    }
    return names;
}

using scenetest::StoreWithout;

class BuildingTest : public scenetest::SceneHarness {
protected:
    // A small back buffer: the recording device fills it at every clear.
    BuildingTest() {
        width = 160;
        height = 120;
    }
    void TearDown() override {
        drainPreloads();
        SceneHarness::TearDown();
    }

    // Runs the preload queue on the test's own thread, so that nothing queued is loaded after
    // the test's content scope has gone.
    static void drainPreloads() {
        while (content().getPreloadQueueSize() > 0)
            content().preloadStep();
    }
    static RecordingSound* processSound(const Building& building) {
        return static_cast<RecordingSound*>(building.sounds.getSound("process"));
    }
    std::int32_t water() { return profile().getItemCount(402); }
    // The meshes drawn by one frame in which draw runs.
    int drawnMeshes(const std::function<void()>& draw) {
        drawExtra = draw;
        const int before = callCount("DrawIndexedPrimitive");
        frame();
        drawExtra = nullptr;
        return callCount("DrawIndexedPrimitive") - before;
    }
};

TEST(BuildingKinds, TableByUid) {
    struct Case {
        std::int32_t uid;
        const char* stem; // null: not a building uid
        const char16_t* key;
        const char* sound;
        float volume;
    };
    const Case cases[] = {
        {100, "well", u"$build_well", "store/sounds/sfx_well_1", 0.7f},
        {101, "well", u"$build_well", "store/sounds/sfx_well_1", 0.7f},
        {105, "storage", u"$build_storage", nullptr, 0.0f},
        {111, "mixer", u"$build_mixer", "store/sounds/sfx_mix", 0.4f},
        {116, "dryer", u"$build_dryer", "store/sounds/sfx_dryer.wav", 0.0f},
        {125, "confect", u"$build_confectionery", "store/sounds/sfx_confectionary.wav", 0.0f},
        {136, "separator", u"$build_separator", "store/sounds/sfx_separator", 0.85f},
        {146, "spinner", u"$build_spinner", "store/sounds/sfx_spin", 0.8f},
        {150, "cheese", u"$build_cheesecatory", "store/sounds/sfx_cheese.wav", 0.67f},
        {171, "studio", u"$build_studio", "store/sounds/sfx_parlour.wav", 0.0f},
        {181, "grill", u"$build_grill", "store/sounds/sfx_grill.wav", 0.0f},
        // The level names, and uids beside the table.
        {102, nullptr, nullptr, nullptr, 0.0f},
        {104, nullptr, nullptr, nullptr, 0.0f},
        {113, nullptr, nullptr, nullptr, 0.0f},
        {182, nullptr, nullptr, nullptr, 0.0f},
        {185, nullptr, nullptr, nullptr, 0.0f},
        {99, nullptr, nullptr, nullptr, 0.0f},
        {95, nullptr, nullptr, nullptr, 0.0f},
        {0, nullptr, nullptr, nullptr, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uid);
        const grv::BuildingKind* kind = grv::findBuildingKind(c.uid);
        if (!c.stem) {
            EXPECT_EQ(kind, nullptr);
            continue;
        }
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->base, c.uid - c.uid % 5);
        EXPECT_STREQ(kind->stem, c.stem);
        EXPECT_EQ(std::u16string(kind->nameKey), c.key);
        const char* sound = grv::buildingSound(*kind, 1);
        EXPECT_EQ(sound ? std::string(sound) : "", c.sound ? std::string(c.sound) : "");
        EXPECT_FLOAT_EQ(grv::buildingSoundVolume(*kind, 1), c.volume);
    }

    // The well's sound by level, loud at levels 1 and 2 only.
    const grv::BuildingKind& well = *grv::findBuildingKind(grv::kWellUid);
    const char* wellSounds[] = {"store/sounds/sfx_well_1", "store/sounds/sfx_well_2",
                                "store/sounds/sfx_well_3", "store/sounds/sfx_well_3"};
    const float wellVolumes[] = {0.7f, 0.7f, 0.0f, 0.0f};
    for (int level = 1; level <= 4; ++level) {
        EXPECT_STREQ(grv::buildingSound(well, level), wellSounds[level - 1]) << level;
        EXPECT_FLOAT_EQ(grv::buildingSoundVolume(well, level), wellVolumes[level - 1]) << level;
    }

    EXPECT_EQ(grv::buildingKinds().size(), 17u);
    for (std::size_t i = 0; i < grv::buildingKinds().size(); ++i)
        EXPECT_EQ(grv::buildingKinds()[i].base, 100 + 5 * std::int32_t(i));
    EXPECT_EQ(grv::buildingLevelUid(111, 3), 113);
    EXPECT_EQ(grv::buildingModelPath(*grv::findBuildingKind(111), 2), "store/models/mixer_2.mob");
    EXPECT_EQ(grv::buildingAnimationPath(*grv::findBuildingKind(111), 2),
              "store/models/animation/mixer_2.mobva");
}

TEST_F(BuildingTest, EveryKindAndLevelDressesFromTheSampleStore) {
    testsupport::LogCapture log;
    std::vector<std::unique_ptr<Building>> all;
    for (const grv::BuildingKind& kind : grv::buildingKinds()) {
        all.push_back(std::make_unique<Building>(kind.base, 1, 1));
        for (int level = 1; level <= 4; ++level)
            all.push_back(std::make_unique<Building>(kind.base + 1, level, 1));
    }
    for (const std::unique_ptr<Building>& b : all) {
        SCOPED_TRACE(testing::Message() << b->uid << " at " << int(b->level));
        const grv::BuildingKind& kind = *grv::findBuildingKind(b->uid);
        ASSERT_NE(b->model, nullptr);
        EXPECT_GT(b->model->getMeshCount(), 0);
        EXPECT_EQ(b->model->prototype, content().LoadModel(grv::buildingModelPath(kind, b->level)));
        EXPECT_EQ(animationOf(*b->model, "process"),
                  ruvo::stripExtension(grv::buildingAnimationPath(kind, b->level)));
        EXPECT_EQ(b->nameKey, kind.nameKey);
        EXPECT_EQ(b->sounds.getSound("process") != nullptr, kind.base != 105);
        ASSERT_NE(b->storageTagModel, nullptr);
        for (int n = 1; n <= 8; ++n)
            EXPECT_NE(b->storageTagModel->getTag("tag_box_item_" + std::to_string(n)), nullptr);
        ASSERT_NE(b->buyEffect, nullptr);
        ASSERT_NE(b->upgradeEffect, nullptr);
        ASSERT_NE(b->boxModel, nullptr);
        EXPECT_GT(b->buyEffect->getAnimations().at("process")->getFrameCount(), 30);
        EXPECT_GT(b->upgradeEffect->getAnimations().at("process")->getFrameCount(), 30);
        EXPECT_NE(b->shadowTexture, nullptr);
        EXPECT_NE(b->auraTexture, nullptr);
        EXPECT_FLOAT_EQ(b->auraSize, b->model->getMaxSize() + 10.0f);
    }
    // Built ones draw their model, empty slots nothing.
    EXPECT_EQ(drawnMeshes([&] {
                  for (const std::unique_ptr<Building>& b : all)
                      b->update(false);
              }),
              17 * 4);
    EXPECT_EQ(log.count("class=\"warning\"") + log.count("class=\"error\""), 0) << log.text();
}

TEST_F(BuildingTest, DressesByKindAndLevel) {
    // An empty slot is at level 1 whatever it was asked for, with the kind's level-1 model.
    Building slot(110, 3, 4);
    EXPECT_TRUE(slot.emptySlot);
    EXPECT_TRUE(slot.isPlaceholder());
    EXPECT_EQ(slot.level, 1);
    EXPECT_EQ(slot.slot, 4);
    ASSERT_NE(slot.model, nullptr);
    EXPECT_EQ(slot.model->prototype, content().LoadModel("store/models/mixer_1.mob"));
    EXPECT_EQ(drawnMeshes([&] { slot.update(false); }), 0);

    sound().take();
    Building mixer(111, 2, 5);
    EXPECT_FALSE(mixer.isPlaceholder());
    EXPECT_EQ(mixer.level, 2);
    ASSERT_NE(mixer.model, nullptr);
    EXPECT_EQ(mixer.model->prototype, content().LoadModel("store/models/mixer_2.mob"));
    EXPECT_EQ(animationOf(*mixer.model, "process"), "store/models/animation/mixer_2.");
    EXPECT_EQ(mixer.nameKey, u"$build_mixer");
    ASSERT_NE(processSound(mixer), nullptr);
    EXPECT_EQ(processSound(mixer)->soundName(), "store/sounds/sfx_mix.wav");
    EXPECT_EQ(sound().take(), std::vector<std::string>{"volume store/sounds/sfx_mix.wav 0.4"});
    // It shows the first pose of its working animation, standing still.
    EXPECT_FALSE(mixer.model->playing);
    EXPECT_FALSE(mixer.producing);
    EXPECT_TRUE(mixer.placed);
    EXPECT_TRUE(mixer.showGround);
    EXPECT_EQ(drawnMeshes([&] { mixer.update(false); }), 1);

    // A sound without a volume of its own keeps the sound's.
    Building dryer(116, 1, 6);
    ASSERT_NE(processSound(dryer), nullptr);
    EXPECT_EQ(processSound(dryer)->soundName(), "store/sounds/sfx_dryer.wav");
    EXPECT_EQ(sound().take(), std::vector<std::string>{});

    // Only the storage at level 3 is drawn smaller.
    for (int level = 1; level <= 4; ++level) {
        Building storage(grv::kStorageUid, level, 10);
        const float expected = level == 3 ? 0.85f : 1.0f;
        EXPECT_FLOAT_EQ(storage.model->scale.x, expected) << level;
        EXPECT_FLOAT_EQ(storage.model->scale.y, expected) << level;
        EXPECT_FLOAT_EQ(storage.model->scale.z, expected) << level;
        EXPECT_EQ(storage.sounds.getSound("process"), nullptr);
    }
}

TEST_F(BuildingTest, WellFillsTheWaterUnlessItOnlyFillsTheCaches) {
    struct Case {
        std::int32_t uid;
        std::int32_t level;
        Building::Use use;
        std::int32_t water; // after the dressing; 3 before it
        const char* sound;
        const char* volume; // the line the sound heard, if any
    };
    const Case cases[] = {
        {101, 1, Building::Use::Play, 5, "sfx_well_1.wav", "0.7"},
        {101, 2, Building::Use::Play, 7, "sfx_well_2.wav", "0.7"},
        {101, 3, Building::Use::Play, 10, "sfx_well_3.wav", nullptr},
        {101, 4, Building::Use::Play, 1, "sfx_well_3.wav", nullptr},
        {100, 2, Building::Use::Play, 5, "sfx_well_1.wav", "0.7"},
        // The level's loading dresses every slot's kinds once, only to fill the caches.
        {100, 1, Building::Use::CacheFill, 3, "sfx_well_1.wav", "0.7"},
        {101, 3, Building::Use::CacheFill, 3, "sfx_well_3.wav", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.uid << " at " << c.level);
        profile().setItemCountPaid(402, 3);
        ASSERT_EQ(water(), 3);
        sound().take();
        Building well(c.uid, c.level, 11, c.use);
        EXPECT_EQ(water(), c.water);
        ASSERT_NE(processSound(well), nullptr);
        EXPECT_EQ(processSound(well)->soundName(), std::string("store/sounds/") + c.sound);
        const std::vector<std::string> heard = sound().take();
        if (c.volume)
            EXPECT_EQ(heard, std::vector<std::string>{std::string("volume store/sounds/") +
                                                      c.sound + " " + c.volume});
        else
            EXPECT_TRUE(heard.empty());
    }
}

TEST_F(BuildingTest, NewBuildingNeverDefersAndBuyingPlaysTheBuyEffect) {
    // setup runs before the effects exist: a building made at level 3 is dressed at once.
    Building mixer(111, 3, 2);
    EXPECT_FALSE(mixer.swapPending);
    EXPECT_EQ(mixer.model->prototype, content().LoadModel("store/models/mixer_3.mob"));
    ASSERT_NE(mixer.buyEffect, nullptr);
    ASSERT_NE(mixer.upgradeEffect, nullptr);
    EXPECT_FALSE(mixer.buyEffect->playing);
    EXPECT_FALSE(mixer.upgradeEffect->playing);
    EXPECT_FALSE(mixer.craftBoost || mixer.foodBoost || mixer.timeBonus);

    // Bought: the slot becomes the built kind at level 1 and the buy effect starts.
    Building slot(120, 1, 3);
    slot.setPosition(40.0f, -30.0f, 0.0f);
    slot.setup(121, 1);
    EXPECT_FALSE(slot.emptySlot);
    EXPECT_EQ(slot.uid, 121);
    EXPECT_EQ(slot.nameKey, u"$build_bakery");
    ASSERT_NE(slot.model, nullptr);
    EXPECT_EQ(slot.model->prototype, content().LoadModel("store/models/bakery_1.mob"));
    EXPECT_TRUE(slot.buyEffect->playing);
    EXPECT_EQ(stringFromNamePointer(slot.buyEffect->currentAnimation), "process");
    EXPECT_FALSE(slot.upgradeEffect->playing);
    expectAt(slot.getPosition(), 40.0f, -30.0f, 0.0f);
}

TEST_F(BuildingTest, UpgradeWaitsForItsEffectThenKeepsThePlacement) {
    Building mixer(111, 1, 2);
    mixer.setPosition(120.0f, -40.0f, 2.0f);
    mixer.setRotation(0.0f, 0.0f, std::sin(0.4f), std::cos(0.4f));
    const ruvo::Matrix4f placedAt = mixer.model->transform;
    ruvo::MOModel* before = mixer.model.get();

    testsupport::LogCapture log;
    mixer.setup(111, 3);
    // Level and uid are the new ones at once; the model waits for the effect.
    EXPECT_EQ(mixer.level, 3);
    EXPECT_EQ(mixer.uid, 111);
    EXPECT_TRUE(mixer.swapPending);
    EXPECT_EQ(mixer.pendingLevel, 3);
    EXPECT_EQ(mixer.pendingUid, 111);
    EXPECT_TRUE(mixer.upgradeEffect->playing);
    EXPECT_EQ(stringFromNamePointer(mixer.upgradeEffect->currentAnimation), "process");
    EXPECT_EQ(mixer.model.get(), before);
    EXPECT_EQ(preloaded(log), (std::vector<std::string>{
                                  "store/models/mixer_3.mob",
                                  "store/models/animation/mixer_3.mobva",
                                  "store/texture/mixer_3_diffuse",
                                  "store/texture/mixer_3_specular",
                                  "store/gui/scene_replace_tmpl.ui",
                                  "store/gui/scene_update_tmpl.ui",
                              }));
    drainPreloads();

    // The swap, as the running effect passes its frame 30: the new model stands where the old
    // one stood, turned as it was.
    mixer.setup(mixer.pendingUid, mixer.pendingLevel);
    ASSERT_NE(mixer.model, nullptr);
    EXPECT_EQ(mixer.model->prototype, content().LoadModel("store/models/mixer_3.mob"));
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(mixer.model->transform.m[i], placedAt.m[i]) << i;
    EXPECT_FALSE(cached("store/models/mixer_1.mob"));
    // The model, and the effect still playing over it.
    EXPECT_EQ(drawnMeshes([&] { mixer.update(false); }), 2);
}

TEST_F(BuildingTest, SharedModelStaysWhileAnotherBuildingShowsIt) {
    Building first(111, 1, 1);
    Building second(111, 1, 2);
    ASSERT_EQ(first.model->prototype, second.model->prototype);

    // Upgraded while its effect runs (the dressing is not deferred): the level-1 model is
    // still the first mixer's.
    second.upgradeEffect->playAnimation("process");
    second.setup(111, 2);
    EXPECT_EQ(second.model->prototype, content().LoadModel("store/models/mixer_2.mob"));
    EXPECT_TRUE(cached("store/models/mixer_1.mob"));
    // Two models, and the second one's upgrade effect.
    EXPECT_EQ(drawnMeshes([&] {
                  first.update(false);
                  second.update(false);
              }),
              3);

    // The last building that shows it lets it go.
    first.upgradeEffect->playAnimation("process");
    first.setup(111, 2);
    EXPECT_FALSE(cached("store/models/mixer_1.mob"));
    EXPECT_EQ(first.model->prototype, second.model->prototype);
    EXPECT_EQ(drawnMeshes([&] {
                  first.update(false);
                  second.update(false);
              }),
              4);
}

TEST_F(BuildingTest, RedressingKeepsACycleOfTheSameKindOnly) {
    Building mixer(111, 1, 1);
    mixer.upgradeEffect->playAnimation("process");
    mixer.producing = 1;
    mixer.setup(111, 2);
    // The same kind: the cycle goes on, its animation playing on the new model.
    EXPECT_TRUE(mixer.producing);
    EXPECT_TRUE(mixer.model->playing);
    EXPECT_TRUE(mixer.model->looping);
    EXPECT_EQ(stringFromNamePointer(mixer.model->currentAnimation), "process");

    mixer.setup(116, 2);
    EXPECT_FALSE(mixer.producing);
    EXPECT_FALSE(mixer.model->playing);
    EXPECT_EQ(mixer.nameKey, u"$build_dryer");
}

TEST_F(BuildingTest, MissingModelLogsItsKindsTextAndLeavesAnInertBuilding) {
    StoreWithout store({"store/models/mixer_1.mob", "store/models/bakery_1.mob",
                        "store/models/separator_1.mob", "store/models/dryer_1.mob",
                        "store/models/well_1.mob"});
    struct Case {
        std::int32_t uid;
        const char16_t* key;
        const char* text;
    };
    const Case cases[] = {
        {111, u"$build_mixer", "Building Can not loading model for mixer.\n"},
        {121, u"$build_bakery", "Building() Can not loading model for bakery.\n"},
        {136, u"$build_separator", "Building() Can not loading model for separator.\n"},
        {116, u"$build_dryer", "Building::Building() Can not loading model.\n"},
        {101, u"$build_well", "Building::Building() Can not loading model.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uid);
        testsupport::LogCapture log;
        Building b(c.uid, 1, 3);
        EXPECT_EQ(log.count(std::string("<li class=\"error\">") + c.text), 1) << log.text();
        EXPECT_EQ(b.model, nullptr);
        // The name key and the sound are set all the same.
        EXPECT_EQ(b.nameKey, c.key);
        EXPECT_NE(b.sounds.getSound("process"), nullptr);
        EXPECT_FALSE(b.placed);
        EXPECT_FALSE(b.showGround);

        b.setPickable(true, 7);
        EXPECT_FALSE(b.pickable);
        EXPECT_EQ(b.pickId, 0);
        std::vector<grv::PickShape> shapes;
        b.collectPickShapes(shapes);
        EXPECT_TRUE(shapes.empty());
        b.advanceAnimation();
        EXPECT_FALSE(b.animated);
        EXPECT_EQ(drawnMeshes([&] {
                      b.drawGround();
                      b.update(false);
                      b.drawPickShape();
                  }),
                  0);
        EXPECT_EQ(callCount("DrawPrimitive"), 0);
    }
}

TEST_F(BuildingTest, UidOrLevelOutsideTheTableKeepsTheModelItHas) {
    testsupport::LogCapture log;
    // Never dressed with a model: it has none and takes part in nothing.
    Building stranger(102, 2, 1);
    EXPECT_EQ(stranger.model, nullptr);
    EXPECT_EQ(stranger.nameKey, u"unknown");
    EXPECT_EQ(stranger.sounds.getSound("process"), nullptr);
    stranger.setPickable(true, 9);
    EXPECT_FALSE(stranger.pickable);
    EXPECT_EQ(drawnMeshes([&] {
                  stranger.drawGround();
                  stranger.update(false);
              }),
              0);

    // A dressed building keeps its model for a uid or level outside the table.
    Building mixer(111, 2, 1);
    mixer.setPosition(10.0f, 20.0f, 0.0f);
    ruvo::MOModel* shown = mixer.model.get();
    mixer.upgradeEffect->playAnimation("process");
    mixer.setup(187, 2);
    EXPECT_EQ(mixer.model.get(), shown);
    EXPECT_EQ(mixer.nameKey, u"unknown");
    EXPECT_EQ(mixer.sounds.getSound("process"), nullptr);
    mixer.setup(111, 5);
    EXPECT_EQ(mixer.model.get(), shown);
    EXPECT_EQ(mixer.nameKey, u"$build_mixer");
    EXPECT_TRUE(cached("store/models/mixer_2.mob"));
    expectAt(mixer.getPosition(), 10.0f, 20.0f, 0.0f);
    // The model and its upgrade effect.
    EXPECT_EQ(drawnMeshes([&] { mixer.update(false); }), 2);
    // No model file was looked for.
    EXPECT_EQ(log.count("Can not loading model"), 0) << log.text();
    EXPECT_EQ(log.count("mixer_5.mob"), 0) << log.text();

    // The script's form: type 1, no model, never dressed.
    Building bare;
    EXPECT_EQ(bare.type, grv::ENTITY_BUILDING);
    EXPECT_TRUE(bare.nameKey.empty());
    EXPECT_EQ(bare.model, nullptr);
    EXPECT_EQ(drawnMeshes([&] {
                  bare.drawGround();
                  bare.update(false);
              }),
              0);
}

TEST_F(BuildingTest, PreloadQueuesALevelsAssetsInOrder) {
    struct Case {
        std::int32_t uid;
        std::int32_t level;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {151,
         2,
         {"store/models/cheese_2.mob", "store/models/animation/cheese_2.mobva",
          "store/texture/cheese_2", "store/texture/cheese_2_diffuse",
          "store/texture/cheese_2_specular", "store/gui/scene_replace_tmpl.ui",
          "store/gui/scene_update_tmpl.ui"}},
        {155,
         4,
         {"store/models/sausage_4.mob", "store/models/animation/sausage_4.mobva",
          "store/texture/sausage_4", "store/texture/sausage_4_diffuse",
          "store/texture/sausage_4_specular", "store/gui/scene_replace_tmpl.ui",
          "store/gui/scene_update_tmpl.ui"}},
        {111,
         3,
         {"store/models/mixer_3.mob", "store/models/animation/mixer_3.mobva",
          "store/texture/mixer_3_diffuse", "store/texture/mixer_3_specular",
          "store/gui/scene_replace_tmpl.ui", "store/gui/scene_update_tmpl.ui"}},
        {102, 2, {"store/gui/scene_replace_tmpl.ui", "store/gui/scene_update_tmpl.ui"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uid);
        testsupport::LogCapture log;
        Building::preloadLevelAssets(c.uid, c.level);
        EXPECT_EQ(preloaded(log), c.names);
        EXPECT_EQ(log.count("<li class=\"error\">Preload building error, type:102 level:2<"),
                  c.uid == 102 ? 1 : 0)
            << log.text();
        // The preload thread takes the models and animations and passes over the rest.
        drainPreloads();
        EXPECT_EQ(log.count("Can't locate"), 0) << log.text();
    }
    Building cheese(151, 2, 1);
    EXPECT_NE(cheese.model, nullptr);
}

TEST_F(BuildingTest, RotationAndPickSphere) {
    Building mixer(111, 2, 1);
    mixer.setPosition(100.0f, 50.0f, 4.0f);
    const ruvo::Vector3f translation = mixer.model->transform.getTranslation();
    // A quaternion of any length turns by its direction alone; a zero one does not turn.
    struct Case {
        ruvo::Quaternionf q;
        float m0, m1, m4, m5;
    };
    const float c = std::cos(0.8f);
    const float s = std::sin(0.8f);
    const Case cases[] = {
        {{0.0f, 0.0f, std::sin(0.4f), std::cos(0.4f)}, c, -s, s, c},
        {{0.0f, 0.0f, 3.0f * std::sin(0.4f), 3.0f * std::cos(0.4f)}, c, -s, s, c},
        {{0.0f, 0.0f, 0.0f, 0.0f}, 1.0f, 0.0f, 0.0f, 1.0f},
    };
    for (const Case& k : cases) {
        mixer.setRotation(k.q.x, k.q.y, k.q.z, k.q.w);
        const float* m = mixer.model->transform.m;
        EXPECT_NEAR(m[0], k.m0, 1e-5f);
        EXPECT_NEAR(m[1], k.m1, 1e-5f);
        EXPECT_NEAR(m[4], k.m4, 1e-5f);
        EXPECT_NEAR(m[5], k.m5, 1e-5f);
        EXPECT_NEAR(m[10], 1.0f, 1e-5f);
        EXPECT_TRUE(std::isfinite(m[0]));
        expectAt(mixer.model->transform.getTranslation(), translation.x, translation.y,
                 translation.z);
    }

    mixer.setPickable(true, 11);
    EXPECT_TRUE(mixer.pickable);
    EXPECT_EQ(mixer.getPickId(), 11);
    std::vector<grv::PickShape> shapes;
    mixer.collectPickShapes(shapes);
    ASSERT_EQ(shapes.size(), 1u);
    const float r = mixer.model->getMaxSizeXY() / 1.6f;
    EXPECT_FLOAT_EQ(shapes[0].radius, r);
    EXPECT_FLOAT_EQ(shapes[0].x, 100.0f);
    EXPECT_FLOAT_EQ(shapes[0].y, 50.0f);
    EXPECT_FLOAT_EQ(shapes[0].z, 4.0f + r / 2.0f);
    EXPECT_EQ(shapes[0].id, 11);
}

TEST_F(BuildingTest, AnimationStepsByTheFrameTimeTwiceAsFastWhileFast) {
    Building mixer(111, 1, 1);
    mixer.upgradeEffect->playAnimation("process");
    mixer.producing = 1;
    mixer.setup(111, 1); // re-dressed while producing: the animation plays, looping
    ASSERT_TRUE(mixer.model->playing);
    frame(); // the frame rate is measured from here on: 0.02 s a frame
    const float start = mixer.model->time;
    mixer.advanceAnimation();
    EXPECT_NEAR(mixer.model->time - start, 0.02f, 1e-5f);
    EXPECT_TRUE(mixer.animated);
    mixer.fast = 1;
    mixer.advanceAnimation();
    EXPECT_NEAR(mixer.model->time - start, 0.06f, 1e-5f);
    mixer.update(false);
    EXPECT_FALSE(mixer.animated);
}

} // namespace
