// The bear box on a level: clicks that build it and capture the bear, the unwinding of an
// unfinished box, the shakes and the break-out of a finished one, a full storage, and the
// captured bear's flight into the storage with the one count it books.
#include "world_pass_fixture.h"

#include "game/support/creature_models.h"
#include "gameplay/game_triggers.h"
#include "profile/farm_kinds.h"
#include "script/script.h"
#include "world/building.h"
#include "world/creature.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

class BearBoxTest : public worldpass::WorldPassFixture {
protected:
    grv::SceneGamePlay& field() {
        grv::SceneGamePlay& level = makeLevel();
        level.levelIndex = 5;         // combo points count from the third level on
        profile().setStorageLevel(1); // room 100
        return level;
    }
    grv::Creature& bear(grv::SceneGamePlay& level) {
        auto made = std::make_unique<grv::Creature>(grv::CREATURE_BEAR);
        grv::Creature& creature = *made;
        creature.init(&level);
        creaturetest::giveModel(creature, creaturetest::modelOf(grv::CREATURE_BEAR));
        creature.script.reset(); // the box alone: no AI script changes its action
        creature.setPosition(-300.0f, 0.0f, 0.0f);
        level.creatures.push_back(std::move(made));
        return creature;
    }
    grv::Building& storage(grv::SceneGamePlay& level) {
        grv::Building& made =
            level.registerBuilding(std::make_unique<grv::Building>(grv::kStorageUid, 1, 3));
        made.setPosition(300.0f, 200.0f, 0.0f);
        return made;
    }
    std::vector<std::string> boxSounds() {
        std::vector<std::string> out;
        for (const std::string& line : sound().take())
            if (line.find("sfx_bear_box") != std::string::npos ||
                line.find("sfx_click") != std::string::npos)
                out.push_back(line);
        return out;
    }
    // The combometer's rises since the last look.
    std::size_t combos() {
        const std::size_t n = events.ofType(grv::TRIGGER_EVENT_COMBO).size();
        events.take();
        return n;
    }
    static bool has(const grv::Creature& c, const char* name) { return c.events.count(name) != 0; }
};

TEST_F(BearBoxTest, EightQuickClicksFinishTheBoxAndTheNinthCapturesTheBear) {
    grv::SceneGamePlay& level = field();
    grv::Creature& boxed = bear(level);
    frame();
    sound().take();
    events.take();
    for (int click = 1; click <= 8; ++click) {
        boxed.onClick();
        EXPECT_EQ(boxed.boxStage, click);
        EXPECT_EQ(boxed.boxModel->currentAnimation->getAnimationName(),
                  "stage_" + std::to_string(click));
        EXPECT_EQ(boxed.boxModel->reverse, 0);
    }
    EXPECT_EQ(combos(), 8u);
    EXPECT_FLOAT_EQ(boxed.holdClock, 5.2f);
    // The box sound was still playing from the first click: not restarted.
    EXPECT_EQ(boxSounds(), (std::vector<std::string>{"play store/sounds/sfx_bear_box.wav"}));
    EXPECT_NE(boxed.action, grv::CREATURE_CAPTURED);
    boxed.onClick();
    EXPECT_EQ(boxed.boxStage, 9);
    EXPECT_EQ(boxed.action, grv::CREATURE_CAPTURED);
    EXPECT_EQ(combos(), 1u);
    EXPECT_EQ(boxSounds(), (std::vector<std::string>{"play store/sounds/sfx_click.wav"}));
    // Past 9: no combo, the click again, never above 10.
    for (int click = 0; click < 3; ++click)
        boxed.onClick();
    EXPECT_EQ(boxed.boxStage, 10);
    EXPECT_EQ(combos(), 0u);
    EXPECT_EQ(boxSounds().size(), 3u);
}

TEST_F(BearBoxTest, AnUnfinishedBoxLosesAStageHalfASecondAfterEachAnimation) {
    grv::SceneGamePlay& level = field();
    grv::Creature& boxed = bear(level);
    frame();
    boxed.onClick();
    boxed.onClick();
    ASSERT_EQ(boxed.boxStage, 2);
    const float clip = boxed.boxModel->currentAnimation->totalTime;
    // Still there while the clip runs and for 0.5 after it.
    const int kept = runUntil([&] { return boxed.boxStage != 2; }, 200);
    ASSERT_GE(kept, 0);
    EXPECT_NEAR(kept * 0.02f, clip + 0.5f, 0.1f);
    EXPECT_EQ(boxed.boxStage, 1);
    EXPECT_EQ(boxed.boxModel->currentAnimation->getAnimationName(), "stage_2");
    EXPECT_EQ(boxed.boxModel->reverse, 1);
    EXPECT_TRUE(has(boxed, "bearInBox"));
    ASSERT_GE(runUntil([&] { return boxed.boxStage == 0; }, 200), 0);
    boxed.events.clear();
    frames(3);
    EXPECT_FALSE(has(boxed, "bearInBox"));
}

TEST_F(BearBoxTest, AFinishedBoxShakesAndBreaksAtTheFifthTime) {
    grv::SceneGamePlay& level = field();
    grv::Creature& boxed = bear(level);
    frame();
    for (int click = 0; click < 8; ++click)
        boxed.onClick();
    std::vector<std::string> shakes;
    std::vector<bool> noMove;
    std::int32_t cycle = boxed.boxCycle;
    for (int i = 0; i < 800 && boxed.boxStage != 0; ++i) {
        boxed.events.clear();
        frame();
        if (boxed.boxCycle != cycle || boxed.boxStage == 0) {
            cycle = boxed.boxCycle;
            shakes.push_back(boxed.boxModel->currentAnimation->getAnimationName() +
                             (boxed.boxModel->reverse ? " back" : " on"));
            noMove.push_back(has(boxed, "bearInBoxNoMove"));
        }
    }
    EXPECT_EQ(shakes, (std::vector<std::string>{"stage_9 back", "stage_9 back", "stage_9 back",
                                                "stage_10 on", "stage_10 on"}));
    // Sent in the holding phases of cycles 0 and 1 only.
    EXPECT_EQ(noMove, (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(boxed.boxStage, 0);
    EXPECT_EQ(boxed.boxCycle, 1);
    EXPECT_TRUE(has(boxed, "bearNormal"));
    EXPECT_TRUE(has(boxed, "bearInBox"));
}

TEST_F(BearBoxTest, AFullStorageIgnoresEveryClickOnAFinishedBox) {
    grv::SceneGamePlay& level = field();
    grv::Creature& boxed = bear(level);
    frame();
    for (int click = 0; click < 8; ++click)
        boxed.onClick();
    ASSERT_TRUE(profile().setItemCountPaid(302, 50)); // 2 each
    ASSERT_LE(profile().getFreeStorage(), 0);
    sound().take();
    events.take();
    const float hold = boxed.holdClock;
    boxed.onClick();
    EXPECT_EQ(boxed.boxStage, 8);
    EXPECT_NE(boxed.action, grv::CREATURE_CAPTURED);
    EXPECT_EQ(combos(), 0u);
    EXPECT_EQ(boxSounds(), (std::vector<std::string>{}));
    EXPECT_EQ(boxed.holdClock, hold);
}

TEST_F(BearBoxTest, TheCapturedBearSpinsFiveTimesIntoTheStorageAndIsCountedOnce) {
    grv::SceneGamePlay& level = field();
    grv::Building& store = storage(level);
    grv::Creature& boxed = bear(level);
    frame();
    for (int click = 0; click < 9; ++click)
        boxed.onClick();
    ASSERT_EQ(boxed.action, grv::CREATURE_CAPTURED);
    const std::int32_t before = profile().getItemCount(grv::kBearUid);
    events.take();
    float turned = 0.0f;
    bool stored = false;
    int framesFlown = 0;
    for (; framesFlown < 400 && !stored; ++framesFlown) {
        turned = boxed.flightProgress * 10.0f * std::numbers::pi_v<float>;
        frame();
        // Marked removed in this frame's step; the level deletes it in the next.
        stored = boxed.isRemoved();
        // The room is tested every step without booking a bear.
        if (!stored) {
            ASSERT_EQ(profile().getCollectedCount(grv::kBearUid), 0) << framesFlown;
        }
    }
    ASSERT_TRUE(stored);
    // About progress 1 at the end: five full turns, and the bear shrunk on the way.
    EXPECT_NEAR(turned / (2.0f * std::numbers::pi_v<float>), 5.0f, 0.6f);
    EXPECT_EQ(profile().getItemCount(grv::kBearUid), before + 1);
    EXPECT_EQ(profile().getCollectedCount(grv::kBearUid), 1);
    EXPECT_GT(framesFlown, 250); // about 6 s at 50 frames a second
    EXPECT_LT(boxed.model->scale.x, 0.25f);
    EXPECT_TRUE(store.model == nullptr || store.model->playing);
}

} // namespace
