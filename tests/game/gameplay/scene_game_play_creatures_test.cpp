// Creatures in the farm level's own frames: joined as a bought animal joins, falling in, walking
// and dropping a product through the level's draw pass, and, once finished, deleted by the next
// ground pass with the profile or the bear count told and every link to them cleared.
#include "world_pass_fixture.h"

#include "game/support/creature_models.h"
#include "gameplay/game_triggers.h"
#include "world/creature.h"
#include "world/item.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

class LevelCreaturesTest : public worldpass::WorldPassFixture {
protected:
    grv::SceneGamePlay& field() {
        grv::SceneGamePlay& level = makeLevel();
        level.fieldRect = ruvo::Rect{-1000.0f, 800.0f, 1000.0f, -800.0f};
        level.fieldMarginX = 0;
        level.fieldMarginTop = 0;
        return level;
    }
    // A creature joined to the level as a bought one joins: 768 above its point, falling in
    // with its arrival clip.
    grv::Creature& arrive(grv::SceneGamePlay& level, std::int32_t kind, float x, float y) {
        auto made = std::make_unique<grv::Creature>(kind);
        grv::Creature& creature = *made;
        creature.init(&level);
        creaturetest::giveModel(creature, creaturetest::modelOf(kind));
        creature.shadowTexture = worldpass::content().LoadTexture2D("store/textures/shadow.", true);
        creature.shadowSize = creature.model->getMaxSize() + 10.0f;
        creature.setPosition(x, y, 768.0f);
        creature.action = grv::CREATURE_FALLING;
        creature.playAnimationOnce("appearance");
        level.creatures.push_back(std::move(made));
        return creature;
    }
};

TEST_F(LevelCreaturesTest, AnAnimalFallsInWalksAndDropsItsProductInTheLevelsFrames) {
    grv::SceneGamePlay& level = field();
    grv::Creature& hen = arrive(level, grv::CREATURE_CHICKEN, 200.0f, -100.0f);
    sound().take();
    ASSERT_GE(runUntil([&] { return hen.action == grv::CREATURE_IDLE; }, 300), 0);
    EXPECT_EQ(hen.getPosition().z, 0.0f);
    const std::vector<std::string> played = sound().take();
    EXPECT_EQ(std::count(played.begin(), played.end(), "play store/sounds/sfx_chicken.wav"), 1);

    hen.walkSpeed = 150.0f;
    hen.heading = grv::headingTowards({-300.0f, 200.0f}, {200.0f, -100.0f});
    ASSERT_TRUE(hen.setWalkTarget(-300.0f, 200.0f, 0.0f));
    ASSERT_GE(runUntil([&] { return hen.action == grv::CREATURE_IDLE; }, 400), 0);
    const ruvo::Vector3f at = hen.getPosition();
    EXPECT_LE(std::hypot(at.x + 300.0f, at.y - 200.0f), 100.0f);

    // Told to drop, as the level's drop request does: the clip first, then the egg.
    hen.productUid = 301;
    hen.playAnimationOnce("drop");
    hen.action = grv::CREATURE_DROP;
    ASSERT_GE(runUntil([&] { return !level.items.empty(); }, 100), 0);
    const grv::Item& egg = *level.items.front();
    EXPECT_EQ(egg.uid, 301);
    EXPECT_NE(egg.getPickId(), 0);
    EXPECT_EQ(hen.action, grv::CREATURE_WALK); // off to a random point
    ASSERT_GE(runUntil([&] { return egg.getState() == grv::ITEM_LYING; }, 200), 0);
    EXPECT_EQ(egg.getPosition().z, 0.0f);
}

TEST_F(LevelCreaturesTest, TheDropProductMakesEveryLayingAnimalDropOnceAfterItsClip) {
    grv::SceneGamePlay& level = field();
    struct Row {
        std::int32_t kind;
        float x;
        bool sleeping;
        std::size_t drops; // products it leaves
        const char* clip;  // its clip once done
        std::int32_t action;
    };
    const Row rows[] = {
        {grv::CREATURE_CHICKEN, -600.0f, false, 1, "walk", grv::CREATURE_WALK},
        {grv::CREATURE_COW, -300.0f, false, 1, "walk", grv::CREATURE_WALK},
        {grv::CREATURE_DOG, 0.0f, false, 0, nullptr, grv::CREATURE_HOLD},
        {grv::CREATURE_PIG, 300.0f, false, 1, "walk", grv::CREATURE_WALK},
        {grv::CREATURE_BEAR, 600.0f, false, 0, nullptr, grv::CREATURE_HOLD},
        {grv::CREATURE_SHEEP, 0.0f, true, 1, "sleep", grv::CREATURE_IDLE},
    };
    std::vector<grv::Creature*> animals;
    for (const Row& row : rows) {
        const float y = row.sleeping ? -400.0f : 400.0f;
        grv::Creature& animal = arrive(level, row.kind, row.x, y);
        animal.setPosition(row.x, y, 0.0f);
        animal.action = grv::CREATURE_HOLD;
        animal.model->playing = 0;
        animal.productUid = 301;
        animal.sleeping = row.sleeping;
        animals.push_back(&animal);
    }
    animals.front()->productUid = 326; // the first egg, then the regular one
    frame();
    level.updateBonusEffects(326);
    for (std::size_t i = 0; i < animals.size(); ++i) {
        const bool drops = rows[i].drops != 0;
        ASSERT_NE(animals[i]->model->currentAnimation, nullptr);
        EXPECT_EQ(animals[i]->model->currentAnimation->animationName == "drop", drops)
            << rows[i].kind;
    }
    frame();
    EXPECT_TRUE(level.items.empty()); // the clips play first
    // What each does in the frame it drops (later a walker may stop to turn).
    std::vector<std::int32_t> actions(animals.size(), -1);
    std::vector<std::string> clips(animals.size());
    ASSERT_GE(runUntil(
                  [&] {
                      bool dropping = false;
                      for (std::size_t i = 0; i < animals.size(); ++i) {
                          const grv::Creature& a = *animals[i];
                          if (a.action == grv::CREATURE_DROP ||
                              a.action == grv::CREATURE_DROP_SLEEP) {
                              dropping = true;
                          } else if (actions[i] == -1) {
                              actions[i] = a.action;
                              clips[i] = a.model->currentAnimation
                                             ? a.model->currentAnimation->animationName
                                             : "";
                          }
                      }
                      return !dropping;
                  },
                  200),
              0);
    frames(3); // no second drop
    std::vector<std::int32_t> uids;
    for (const auto& item : level.items)
        uids.push_back(item->uid);
    std::sort(uids.begin(), uids.end());
    EXPECT_EQ(uids, (std::vector<std::int32_t>{301, 301, 301, 326}));
    EXPECT_EQ(animals.front()->productUid, 301);
    for (std::size_t i = 0; i < animals.size(); ++i) {
        EXPECT_EQ(actions[i], rows[i].action) << rows[i].kind;
        if (rows[i].clip) {
            EXPECT_EQ(clips[i], rows[i].clip) << rows[i].kind;
        }
    }
}

TEST_F(LevelCreaturesTest, AFinishedCreatureIsDeletedByTheNextGroundPassAndItsLinksCleared) {
    grv::SceneGamePlay& level = field();
    ASSERT_TRUE(profile().addItem(grv::CREATURE_COW));
    ASSERT_TRUE(profile().addItem(grv::CREATURE_COW));
    grv::Creature& cow = arrive(level, grv::CREATURE_COW, 0.0f, 0.0f);
    grv::Creature& calf = arrive(level, grv::CREATURE_COW, 300.0f, 0.0f);
    grv::Creature& bear = arrive(level, grv::CREATURE_BEAR, -300.0f, 0.0f);
    level.bearsOnField = 1;
    for (grv::Creature* c : {&cow, &calf, &bear})
        c->setPosition(c->getPosition().x, c->getPosition().y, 0.0f);
    // The calf stands facing the cow it is set to eat next to (it has no speed yet).
    calf.heading = grv::headingTowards({0.0f, 0.0f}, {300.0f, 0.0f});
    calf.setTargetEntity(&cow);
    calf.action = grv::CREATURE_EAT;
    frame();

    // The step of this frame ends them (the script's action 8, a death); the next ground pass
    // deletes them.
    cow.action = grv::CREATURE_DEAD;
    bear.action = grv::CREATURE_DEAD;
    frame();
    EXPECT_EQ(level.creatures.size(), 3u); // removed in the draw pass, deleted in the next
    events.take();
    frame();
    ASSERT_EQ(level.creatures.size(), 1u);
    EXPECT_EQ(level.creatures.front().get(), &calf);
    EXPECT_EQ(calf.getTargetEntity(), nullptr);
    EXPECT_EQ(profile().getItemCount(grv::CREATURE_COW), 1);
    EXPECT_EQ(level.bearsOnField, 0);
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_BEAR_GONE), (std::vector<std::string>{"6 1 i:0"}));
    EXPECT_EQ(calf.action, grv::CREATURE_IDLE); // its meal is gone
}

} // namespace
