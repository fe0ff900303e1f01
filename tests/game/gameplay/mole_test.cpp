// Moles on a loaded level: their life from coming up to escaping, hits and beatings with the
// level's payments, the hat and the stars, the product they hold (in flight, deleted under
// them), frozen worlds and models without their files.
#include "game/gameplay/scene_game_play_step_fixture.h"

#include "core/random.h"
#include "resource/mo_mesh.h"

#include <map>

namespace steptest {
namespace {

// Drives moles frame by frame through a running level and checks what shows from outside: the
// states they pass, the sounds, events and HUD lines they cause, and the money they bring. The
// level deletes a mole at the end of its life, so a watcher writes to `gone` and the helpers look
// there before they touch the mole again. Expected state lists hold raw state numbers in the order
// seen, sampled once a frame.
class MoleTest : public SceneGamePlayStepTest {
protected:
    // The status matters: under GAME_STATUS_SHOP_BUY, for one, a mole's state stands still, and
    // waiting for the next state would run into the frame limit.
    SceneGamePlay& playing() {
        SceneGamePlay& level = makeLevel();
        level.setStatus(grv::GAME_STATUS_PLAY);
        return level;
    }
    // A mole with a product, watched: `gone` gets "mole" when the level deletes it.
    grv::Mole& watchedMole(SceneGamePlay& level, std::int32_t kind, grv::Item*& product) {
        grv::Mole& mole = moleWithProduct(level, kind, grv::MOLE_CREATED, product);
        farewells.emplace_back(gone, "mole");
        // The mole gets the address of this element, so farewells has to keep its elements in
        // place when a later call adds another.
        mole.addRelatedObject(&farewells.back());
        return mole;
    }
    // Stays true once a watched mole is gone; a test that watches several in turn has to clear
    // `gone` in between.
    bool deleted() const { return std::find(gone.begin(), gone.end(), "mole") != gone.end(); }
    // Frames until the mole is in state (or deleted, or the limit); the states it passed.
    std::vector<std::int32_t> runUntil(grv::Mole& mole, std::int32_t state, int limit = 1000) {
        // After deletion `mole` refers to freed memory, so each read of its state comes after a
        // check of deleted(). A mole already gone gives an empty list, on which back() must not be
        // called.
        if (deleted())
            return {};
        std::vector<std::int32_t> seen{mole.state};
        for (int i = 0; i < limit; ++i) {
            // Tested before the frame, so a mole already in the wanted state costs no frame. Tests
            // pass -1, which matches no state, to run on until deletion. Reaching the limit ends
            // the loop silently, so they check deleted() themselves.
            if (mole.state == state)
                break;
            frame();
            if (deleted())
                break;
            if (mole.state != seen.back())
                seen.push_back(mole.state);
        }
        return seen;
    }
    // Empties the whole sound log, the lines it filters out included, so a second call reports
    // only what was played since the first.
    std::vector<std::string> moleSounds() {
        std::vector<std::string> out;
        for (const std::string& line : sound().take())
            if (line.find("mole") != std::string::npos)
                out.push_back(line);
        return out;
    }
};

TEST_F(MoleTest, KindThreeDrawsEachKindAlike) {
    playing();
    // A fixed seed keeps the draws repeatable. 300 draws over three kinds average 100 each with a
    // standard deviation of about 8, so the accepted 71 to 129 leaves more than three deviations
    // either side.
    win::srand(7);
    std::map<std::int32_t, int> counts;
    for (int i = 0; i < 300; ++i)
        ++counts[grv::Mole(grv::Mole::kRandomKind).kind];
    ASSERT_EQ(counts.size(), 3u);
    for (const auto& [kind, count] : counts) {
        EXPECT_GE(kind, 0);
        EXPECT_LE(kind, 2);
        EXPECT_GT(count, 70) << kind;
        EXPECT_LT(count, 130) << kind;
    }
    // The models, the hat by kind, and the switched-off drop emitter on the head.
    grv::Mole helmeted(2);
    EXPECT_TRUE(helmeted.model->hasAnimation("shake_off"));
    EXPECT_TRUE(helmeted.groundModel->hasAnimation("hide"));
    ASSERT_NE(helmeted.hatModel, nullptr);
    EXPECT_TRUE(helmeted.hatModel->hasAnimation("process"));
    EXPECT_EQ(grv::Mole(0).hatModel, nullptr);
    ASSERT_NE(helmeted.starsModel, nullptr);
    EXPECT_TRUE(helmeted.starsModel->hasAnimation("process"));
    EXPECT_TRUE(helmeted.coinModel->hasAnimation("process"));
    // Has to come before the lookup by [], which would itself insert an entry for a missing key.
    ASSERT_EQ(helmeted.emitters.count("drop"), 1u);
    auto* drop = dynamic_cast<ruvo::MOEmitter*>(helmeted.emitters["drop"]);
    ASSERT_NE(drop, nullptr);
    EXPECT_FALSE(drop->isRunning());
    EXPECT_EQ(helmeted.escapeTime, 5000u);
    EXPECT_EQ(helmeted.state, grv::MOLE_CREATED);
}

TEST_F(MoleTest, AnUnbeatenMoleComesUpIdlesAndEscapesWithItsProductQuietly) {
    SceneGamePlay& level = playing();
    grv::Item* product = nullptr;
    grv::Mole& mole = watchedMole(level, 1, product);
    sound().take();
    // The list begins with the state at the call and ends with the one waited for: 3 is idling
    // here, and 10 in the next list is leaving.
    EXPECT_EQ(runUntil(mole, grv::MOLE_IDLING), (std::vector<std::int32_t>{1, 7, 8, 2, 9, 3}));
    EXPECT_EQ(moleSounds(), (std::vector<std::string>{"play store/sounds/sfx_mole.wav",
                                                      "play store/sounds/sfx_mole_laugh.wav",
                                                      "play store/sounds/sfx_mole_laugh.wav"}));
    // Placed beside its product, which it holds on its paw.
    EXPECT_EQ(mole.placed, 1);
    EXPECT_TRUE(product->isCarried());
    const std::uint32_t idleFrom = mole.stateStart;
    const std::uint32_t before = ruvo::Timer::getInstance().channels[0].time;
    EXPECT_EQ(runUntil(mole, grv::MOLE_LEAVING), (std::vector<std::int32_t>{3, 10}));
    // The lower bound counts from the mole's own start of idling, the upper one from the moment
    // the previous wait ended. At 20 ms a frame, 5100 leaves five frames of slack over the escape
    // time of 5000.
    EXPECT_GE(ruvo::Timer::getInstance().channels[0].time - idleFrom, 5000u);
    EXPECT_LT(ruvo::Timer::getInstance().channels[0].time - before, 5100u);
    EXPECT_EQ(moleSounds(), (std::vector<std::string>{"play store/sounds/sfx_mole_still.wav"}));
    // Drops the events of coming up, so that the list below holds only those of the escape.
    events.take();
    const std::int32_t money = profile().getMoney();
    EXPECT_EQ(runUntil(mole, -1), (std::vector<std::int32_t>{10, 5, 12}));
    EXPECT_TRUE(deleted());
    EXPECT_EQ(profile().getMoney(), money);
    EXPECT_EQ(product->getRemovalReason(), grv::ITEM_REMOVAL_MOLE);
    EXPECT_EQ(product->quiet, 1);
    EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_MOLE),
              (std::vector<std::string>{"4 3 i:0", "4 0 u:0"}));
}

TEST_F(MoleTest, BeatenMolesPayByKind) {
    struct Row {
        std::int32_t kind;
        std::int32_t hits;
        std::int32_t reward;
        const char* text;
    };
    for (const Row& row : {Row{0, 2, 20, "+20"}, Row{1, 3, 35, "+35"}, Row{2, 5, 50, "+50"}}) {
        // The previous round's "mole" is still in the list; with it runUntil() would return at
        // once and deleted() would be true from the start.
        gone.clear();
        SceneGamePlay& level = playing();
        grv::Item* product = nullptr;
        grv::Mole& mole = watchedMole(level, row.kind, product);
        runUntil(mole, grv::MOLE_IDLING);
        for (int hit = 0; hit < row.hits; ++hit) {
            mole.onClick();
            EXPECT_EQ(mole.hitsLeftOfKind(), row.hits - hit - 1) << row.kind;
            // No wait after the last hit: the extra click below must reach the mole while it still
            // exists, with its count already at 0.
            if (hit + 1 == row.hits)
                break;
            // Kinds 1 and 2 settle back into idling between hits; kind 0 stays stunned.
            runUntil(mole, row.kind == 0 ? grv::MOLE_STUNNED : grv::MOLE_IDLING, 200);
            // The next click goes through the reference, which is valid only while the mole lives.
            ASSERT_FALSE(deleted());
        }
        // Never below 0.
        mole.onClick();
        EXPECT_EQ(mole.hitsLeftOfKind(), 0);
        // Read after the last hit, and the money still rises by the full reward: the payment comes
        // while the beaten mole plays out its end, not with the click.
        const std::int32_t money = profile().getMoney();
        hud(level);
        events.take();
        runUntil(mole, -1);
        ASSERT_TRUE(deleted()) << row.kind;
        EXPECT_EQ(profile().getMoney(), money + row.reward);
        const std::vector<std::string> lines = hud(level);
        ASSERT_EQ(lines.size(), 1u) << row.kind;
        EXPECT_EQ(lines[0].rfind("flyMessage(", 0), 0u) << lines[0];
        // Matches the tail of the call, for kind 1 " 50 0, +35)", so the message text must be the
        // last argument.
        EXPECT_NE(lines[0].find(std::string(" 50 0, ") + row.text + ")"), std::string::npos)
            << lines[0];
        // The second number tells the endings apart: 2 for a beaten mole, 3 for an escaped one.
        // The closing "4 0 u:0" is the same for both.
        EXPECT_EQ(events.ofType(grv::TRIGGER_EVENT_MOLE),
                  (std::vector<std::string>{"4 2 i:0", "4 0 u:0"}));
        // Let go where it lay.
        EXPECT_FALSE(product->isCarried());
        EXPECT_EQ(product->carrier, nullptr);
        EXPECT_FLOAT_EQ(product->getPosition().x, 100.0f);
        destroyScene();
    }
}

TEST_F(MoleTest, AKindZeroMoleHitOnceStaysStunnedUntilTheSecondHit) {
    SceneGamePlay& level = playing();
    grv::Item* product = nullptr;
    grv::Mole& mole = watchedMole(level, 0, product);
    runUntil(mole, grv::MOLE_IDLING);
    mole.onClick();
    EXPECT_EQ(mole.state, grv::MOLE_HIT);
    frames(400); // 8 s: well past the escape time
    EXPECT_EQ(mole.state, grv::MOLE_STUNNED);
    EXPECT_TRUE(product->isCarried());
    mole.onClick();
    // The second hit takes the count to 0 but leaves the state as it is; the following frames
    // carry the mole on to beaten.
    EXPECT_EQ(mole.state, grv::MOLE_STUNNED);
    EXPECT_EQ(runUntil(mole, -1).back(), grv::MOLE_BEATEN);
    EXPECT_TRUE(deleted());
}

TEST_F(MoleTest, AMoleGoingDownCanStillBeBeaten) {
    SceneGamePlay& level = playing();
    grv::Item* product = nullptr;
    grv::Mole& mole = watchedMole(level, 0, product);
    // Set before idling begins, so the mole goes down after 100 ms instead of 5000.
    mole.escapeTime = 100;
    runUntil(mole, grv::MOLE_GOING_DOWN);
    mole.onClick();
    EXPECT_EQ(mole.state, grv::MOLE_GOING_DOWN); // no new state, but a hit
    mole.onClick();
    EXPECT_EQ(mole.hitsLeftOfKind(), 0);
    mole.onClick(); // one more while going down: never below 0
    EXPECT_EQ(mole.hitsLeftOfKind(), 0);
    const std::int32_t money = profile().getMoney();
    // The ending depends on the hits left when the mole is down, not on why it went: it left to
    // escape, yet with 0 left it counts as beaten and pays.
    EXPECT_EQ(runUntil(mole, -1).back(), grv::MOLE_BEATEN);
    EXPECT_EQ(profile().getMoney(), money + 20);
    EXPECT_EQ(product->getRemovalReason(), grv::ITEM_REMOVAL_EATEN); // not carried off
}

TEST_F(MoleTest, AClickOnABeatenMoleSendsItDownAgainWithoutAHit) {
    playing();
    grv::Mole mole(1);
    mole.hitsLeft[1] = 0;
    mole.state = grv::MOLE_BEATEN;
    // Setting the state by hand starts no animation, so the matching one is started here.
    mole.model->playAnimation("out");
    mole.onClick();
    EXPECT_EQ(mole.state, grv::MOLE_LEAVING);
    EXPECT_EQ(mole.hitsLeftOfKind(), 0);
    EXPECT_FALSE(mole.starsModel->playing);
    std::vector<std::int32_t> seen{mole.state};
    for (int i = 0; i < 200 && !mole.isRemoved(); ++i) {
        frame();
        // This mole is a local that the level does not know, so frame() moves the clock but the
        // mole has to be updated by hand.
        mole.updateLogic();
        mole.update(false);
        if (mole.state != seen.back())
            seen.push_back(mole.state);
    }
    // With no hits left the path ends in 11, where an escaping mole ends in 12.
    EXPECT_EQ(seen, (std::vector<std::int32_t>{10, 5, 11}));
    EXPECT_TRUE(mole.isRemoved());
    // An escaped mole ignores clicks.
    grv::Mole escaped(0);
    escaped.state = grv::MOLE_ESCAPED;
    escaped.onClick();
    EXPECT_EQ(escaped.hitsLeftOfKind(), 2);
}

TEST_F(MoleTest, WithoutAnEscapeTimeAMoleIdlesForEver) {
    SceneGamePlay& level = playing();
    grv::Item* product = nullptr;
    grv::Mole& mole = watchedMole(level, 2, product);
    mole.escapeTime = 0;
    runUntil(mole, grv::MOLE_IDLING);
    // 600 frames are 12 s, more than twice the default escape time.
    frames(600);
    EXPECT_EQ(mole.state, grv::MOLE_IDLING);
}

TEST_F(MoleTest, TheHatAnimatesAtTheFirstHitOnlyAndTheStarsAtEvery) {
    SceneGamePlay& level = playing();
    grv::Item* product = nullptr;
    grv::Mole& mole = watchedMole(level, 2, product);
    runUntil(mole, grv::MOLE_IDLING);
    EXPECT_EQ(mole.hatModel->currentAnimation, nullptr);
    mole.onClick();
    EXPECT_TRUE(mole.hatModel->playing);
    EXPECT_TRUE(mole.starsModel->playing);
    EXPECT_TRUE(mole.effectModels[5]->playing); // indexed by the count before the hit
    EXPECT_FALSE(mole.effectModels[4]->playing);
    EXPECT_EQ(moleSounds().back(), "play store/sounds/sfx_mole_kick.wav");
    runUntil(mole, grv::MOLE_IDLING);
    // Both must have run out before the second hit, or a leftover animation could not be told from
    // a new start.
    ASSERT_FALSE(mole.hatModel->playing);
    ASSERT_FALSE(mole.starsModel->playing);
    mole.onClick();
    EXPECT_FALSE(mole.hatModel->playing);
    EXPECT_TRUE(mole.starsModel->playing);
    EXPECT_TRUE(mole.effectModels[4]->playing);
}

TEST_F(MoleTest, AFrozenWorldStopsTheStatesButNotTheAnimations) {
    SceneGamePlay& level = playing();
    grv::Item* product = nullptr;
    grv::Mole& mole = watchedMole(level, 1, product);
    runUntil(mole, grv::MOLE_SURFACING);
    level.setStatus(grv::GAME_STATUS_SHOP_BUY);
    const float time = mole.model->time;
    frames(200);
    EXPECT_EQ(mole.state, grv::MOLE_SURFACING);
    EXPECT_NE(mole.model->time, time);
}

TEST_F(MoleTest, AMoleIsHiddenWhileItsProductFliesAndHoldsItWhereItLands) {
    SceneGamePlay& level = playing();
    grv::Item* product = nullptr;
    grv::Mole& mole = watchedMole(level, 1, product);
    // Keeps the mole from leaving on its own during the flight.
    mole.escapeTime = 0;
    runUntil(mole, grv::MOLE_IDLING);
    // Thrown across the field (as an animal's kick throws it): hidden while it flies.
    product->launchFrom(product->getPosition(), {0.0f, 1.0f, 0.0f});
    ASSERT_EQ(product->getState(), grv::ITEM_THROWN);
    // Lets the mole notice the throw before its animation time is noted.
    frame();
    const float time = mole.model->time;
    int flown = 0;
    for (; flown < 200 && product->getState() == grv::ITEM_THROWN; ++flown) {
        EXPECT_EQ(mole.productInFlight, 1);
        EXPECT_EQ(mole.model->time, time); // not advanced: not drawn
        frame();
    }
    ASSERT_NE(product->getState(), grv::ITEM_THROWN);
    // The first pass compares the time with the value just read, so only a second one proves that
    // the animation stands still.
    EXPECT_GT(flown, 1);
    // Where it landed is its home now; the mole holds it on its paw again.
    EXPECT_EQ(mole.productInFlight, 0);
    EXPECT_GT(mole.productHome.y, 60.0f); // thrown along +y from y 50
    EXPECT_EQ(mole.model->time == time, false);
}

TEST_F(MoleTest, AHeldProductDeletedUnderTheMoleSendsItAway) {
    SceneGamePlay& level = playing();
    grv::Item* product = nullptr;
    grv::Mole& mole = watchedMole(level, 1, product);
    runUntil(mole, grv::MOLE_IDLING);
    // Taken by an animal and deleted by the level.
    auto at = std::find_if(level.items.begin(), level.items.end(),
                           [&](const auto& item) { return item.get() == product; });
    ASSERT_NE(at, level.items.end());
    // Destroys the product, so the local pointer must not be followed from here on; the mole has
    // to clear its own.
    level.items.erase(at);
    EXPECT_EQ(mole.product, nullptr);
    const std::vector<std::int32_t> seen = runUntil(mole, -1);
    EXPECT_EQ(seen.at(1), grv::MOLE_LEAVING);
    EXPECT_EQ(seen.back(), grv::MOLE_ESCAPED);
    EXPECT_TRUE(deleted());
}

TEST_F(MoleTest, AMoleWithoutItsModelFilesStillComesUpIdlesAndLeaves) {
    SceneGamePlay& level = playing();
    grv::Item* product = nullptr;
    grv::Mole& mole = watchedMole(level, 1, product);
    mole.model.reset(new ruvo::MOModel());
    mole.groundModel.reset(new ruvo::MOModel());
    // The emitter holds a plain pointer to the model that the reset above has just deleted, so it
    // needs the new one before the next frame.
    static_cast<ruvo::MOEmitter*>(mole.emitters["drop"])->model = mole.model.get();
    mole.escapeTime = 200;
    const std::vector<std::int32_t> seen = runUntil(mole, -1);
    // The same states as with the real models: a missing animation must not leave the mole waiting
    // in a state for its end.
    EXPECT_EQ(seen, (std::vector<std::int32_t>{1, 7, 8, 2, 9, 3, 10, 5, 12}));
    EXPECT_TRUE(deleted());
}

} // namespace
} // namespace steptest
