// Level results, collection drops, collections and their effects, the hint and map marks, the
// unlock flags, and what a new game and a new profile reset.
#include "core/random.h"
#include "profile/profile_manager.h"
#include "profile_manager_fixture.h"
#include "recording_listener.h"
#include "system/system.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using grv::LevelRecord;
using grv::ProfileManager;
using profiletest::RecordingListener;

// 95 levels, lid = index + 1, so the level number and the lid agree.
std::string manyLevels() {
    // Builds the level list the fixture writes to disk. The zero-padded names, such as level_007
    // for lid 7, are the ones play() rebuilds from a lid. The list runs to 95 so that lids past
    // the drop table, which ends at 90, can be played too.
    std::string xml = "<levels>";
    for (int lid = 1; lid <= 95; ++lid) {
        char name[16];
        std::snprintf(name, sizeof name, "level_%03d", lid);
        xml += "<level lid=\"" + std::to_string(lid) + "\" name=\"" + name + "\"/>";
    }
    return xml + "</levels>";
}

class ProfileResultsTest : public profiletest::ProfileManagerTest {
protected:
    // The level list has to be on disk before make(), because the manager takes its levels from
    // it. The fixed seed makes the random drops repeat from run to run.
    void SetUp() override {
        ProfileManagerTest::SetUp();
        testsupport::writeFile("store/levels.xml", manyLevels());
        pm = &make();
        pm->setListener(&listener);
        win::srand(1234);
    }
    // Selects the level by its padded name, checks that its index is lid - 1, and returns the
    // manager's own record, so a test sees later completions through the reference. The check is
    // an EXPECT because gtest's ASSERT macros need a function that returns void.
    LevelRecord& play(std::int32_t lid) {
        char name[16];
        std::snprintf(name, sizeof name, "level_%03d", lid);
        EXPECT_EQ(pm->setCurrentLevelByName(name), lid - 1);
        return *pm->getCurrentLevel();
    }
    // Returns the items dropped since the listener was last emptied, in order. "result " is seven
    // characters long, so "result 41" gives 41. Notices of other kinds are taken off the listener
    // as well and are lost to the test.
    std::vector<std::int32_t> drops() {
        std::vector<std::int32_t> items;
        for (const std::string& call : listener.take())
            if (call.rfind("result ", 0) == 0)
                items.push_back(std::stoi(call.substr(7)));
        return items;
    }

    ProfileManager* pm = nullptr;
    RecordingListener listener;
};

TEST_F(ProfileResultsTest, AMedalIsRecordedOnlyWithANewBestTime) {
    LevelRecord& three = play(3);
    pm->onLevelCompleted(120000, 2);
    // The open flag is masked out, so the comparison is exact for the completion and medal flags
    // whether or not the level counts as open.
    EXPECT_EQ(three.flags & ~LevelRecord::FLAG_OPEN,
              LevelRecord::FLAG_DONE | LevelRecord::FLAG_GOLD);
    EXPECT_EQ(three.bestTime, 120000);
    EXPECT_EQ(three.playCount, 1);
    EXPECT_EQ(pm->getLastMedal(), 2);
    pm->onLevelCompleted(130000, 2);
    EXPECT_EQ(three.bestTime, 120000);
    EXPECT_EQ(three.playCount, 2);
    pm->onLevelCompleted(100000, 1); // faster, but gold stays and no silver comes
    EXPECT_EQ(three.flags & LevelRecord::FLAG_SILVER, 0);
    EXPECT_EQ(three.bestTime, 100000);
    // The last medal follows the latest completion, even when, as here, the record keeps its
    // earlier gold.
    EXPECT_EQ(pm->getLastMedal(), 1);

    LevelRecord& four = play(4);
    pm->onLevelCompleted(200000, 0);
    EXPECT_EQ(four.flags & (LevelRecord::FLAG_SILVER | LevelRecord::FLAG_GOLD), 0);
    // The second completion beats 200000 with 150000, so its silver is recorded. The gold after it
    // comes with 160000 and is not.
    pm->onLevelCompleted(150000, 1);
    EXPECT_NE(four.flags & LevelRecord::FLAG_SILVER, 0);
    pm->onLevelCompleted(160000, 2); // a slower gold changes nothing
    EXPECT_EQ(four.flags & LevelRecord::FLAG_GOLD, 0);
    EXPECT_EQ(four.bestTime, 150000);
    EXPECT_TRUE(drops().empty()); // no drops before a level of lid 7
}

TEST_F(ProfileResultsTest, CompletionsOpenTheLevelsTheyAreRequiredFor) {
    // A level list whose lid 2 requires lid 1.
    testsupport::writeFile("store/levels.xml", R"(<levels>
      <level lid="1" name="first"/>
      <level lid="2" name="second"><require><level lid="1"/></require></level></levels>)");
    // SetUp already made a manager from the 95 levels, so the shorter list needs a new one.
    pm = &make();
    pm->setCurrentLevelByName("first");
    EXPECT_FALSE(pm->getLevels().at("second")->isOpen());
    pm->onLevelCompleted(1000, 0);
    EXPECT_TRUE(pm->getLevels().at("second")->isOpen());
}

TEST_F(ProfileResultsTest, UnlockFlagsByLid) {
    struct Case {
        std::int32_t lid;
        std::vector<std::int32_t> flags;
    };
    // The lids come in pairs around each threshold: 6 and 7 for flag 1, 11 and 12 for flag 3, 19
    // and 20 for flag 0, 49 and 50 for flag 2.
    const Case cases[] = {
        {6, {0, 0, 0, 0}},  {7, {0, 1, 0, 0}},  {11, {0, 1, 0, 0}}, {12, {0, 1, 0, 1}},
        {19, {0, 1, 0, 1}}, {20, {1, 1, 0, 1}}, {49, {1, 1, 0, 1}}, {50, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        // Starting each row from nothing shows that one completion sets the flags of the lower
        // thresholds too: lid 50 alone gives all four.
        pm->resetGameProgress();
        play(c.lid);
        pm->onLevelCompleted(1000, 0);
        std::vector<std::int32_t> flags;
        for (std::int32_t i = 0; i < 4; ++i)
            flags.push_back(pm->getUnlockFlag(i));
        EXPECT_EQ(flags, c.flags) << c.lid;
    }
    // All four flags are set at this point by lid 50, so an index that was clamped into range
    // would give 1 here instead of 0.
    EXPECT_EQ(pm->getUnlockFlag(4), 0);
    EXPECT_EQ(pm->getUnlockFlag(-1), 0);
}

TEST_F(ProfileResultsTest, MedalsDropItemsOfTheLevelsRangesOnceGrownUp) {
    play(7);
    pm->onLevelCompleted(1000, 0); // grown up now, without a medal: nothing drops
    EXPECT_TRUE(drops().empty());
    struct Case {
        std::int32_t level, medal;
        std::int32_t highFirst, lowFirst; // each range holds five items
    };
    // Several rows sit on the edges of the level ranges: 35 and 36, 65 and 66, and 90 as the last
    // level with drops. Level 8 names the same range twice, so both outcomes of the draw lead to
    // items 31 to 35.
    const Case cases[] = {
        {3, 2, 1, 71},   {8, 1, 31, 31},  {13, 2, 41, 46}, {20, 2, 26, 66}, {35, 2, 6, 36},
        {36, 2, 51, 61}, {65, 2, 11, 56}, {66, 2, 21, 81}, {90, 2, 16, 76},
    };
    for (const Case& c : cases) {
        // The draws are random, so each level is played repeatedly. The time stays at 1000, which
        // shows that drops, unlike recorded medals, need no new best time. The medal value is also
        // the number of items: one for silver, two for gold.
        for (int run = 0; run < 20; ++run) {
            play(c.level);
            pm->onLevelCompleted(1000, c.medal);
            const std::vector<std::int32_t> items = drops();
            ASSERT_EQ(items.size(), std::size_t(c.medal)) << c.level;
            for (std::int32_t item : items) {
                const bool high = item >= c.highFirst && item < c.highFirst + 5;
                const bool low = item >= c.lowFirst && item < c.lowFirst + 5;
                EXPECT_TRUE(high || low) << c.level << ": " << item;
            }
        }
    }
    // The draw above 5 takes the first range: the same seed gives the same items.
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        // Replays the manager's draws by hand: for each item, first the range, then the item
        // within it. This ties the test to the number and order of random calls during a
        // completion; one extra draw would shift the results that follow.
        win::srand(seed);
        std::vector<std::int32_t> expected;
        for (int draw = 0; draw < 2; ++draw) {
            const bool high = randomInt(1, 10) > 5;
            expected.push_back(high ? randomInt(41, 45) : randomInt(46, 50));
        }
        win::srand(seed);
        play(13);
        pm->onLevelCompleted(1000, 2);
        EXPECT_EQ(drops(), expected) << seed;
    }
    // The boundary draw: seed 4004 draws 5 (the second range) and then 6 (the first).
    win::srand(4004);
    // Confirms that the seed really starts with a 5. The check itself uses up a draw, so the seed
    // is set again before the level is completed.
    ASSERT_EQ(randomInt(1, 10), 5);
    win::srand(4004);
    play(13);
    pm->onLevelCompleted(1000, 2);
    const std::vector<std::int32_t> boundary = drops();
    ASSERT_EQ(boundary.size(), 2u);
    EXPECT_GE(boundary[0], 46);
    EXPECT_LE(boundary[0], 50);
    EXPECT_GE(boundary[1], 41);
    EXPECT_LE(boundary[1], 45);
    // Past the table nothing drops.
    play(91);
    pm->onLevelCompleted(1000, 2);
    EXPECT_TRUE(drops().empty());
}

TEST_F(ProfileResultsTest, DropsAreCountedAndStopAt255) {
    play(7);
    pm->onLevelCompleted(1000, 0);
    std::int32_t total = 0;
    for (int run = 0; run < 2000; ++run) {
        play(3);
        pm->onLevelCompleted(1000, 2);
        // This counts the notices, not the items held. The listener is still told of a drop when
        // the count is already full: 4000 notices arrive, while the ten items end at 2550 in all.
        total += static_cast<std::int32_t>(drops().size());
    }
    EXPECT_EQ(total, 4000);
    // Ten items shared 4000 drops: each stopped at 255.
    for (std::int32_t item = 1; item <= 85; ++item) {
        // Level 3 draws from items 1 to 5 and 71 to 75. With 4000 drops each of the ten gets about
        // 400, well past the limit of 255.
        const bool dropped = item <= 5 || (item >= 71 && item <= 75);
        EXPECT_EQ(pm->getCollectionItemCount(item), dropped ? 255 : 0) << item;
    }
}

TEST_F(ProfileResultsTest, ACompletionWithoutACurrentLevelKeepsOnlyTheMedal) {
    // The capture has to exist before the call whose message it counts. No play() comes first, so
    // the manager has no current level.
    testsupport::LogCapture log;
    pm->onLevelCompleted(1000, 2);
    EXPECT_EQ(pm->getLastMedal(), 2);
    EXPECT_EQ(log.count("ProfileManager::onLevelCompleted() No current level"), 1);
    for (const auto& [key, record] : pm->getLevels())
        ASSERT_EQ(record->playCount, 0) << key;
}

TEST_F(ProfileResultsTest, CollectionsAndTheirEffects) {
    play(7);
    pm->onLevelCompleted(1000, 0);
    // Items 6 to 10 make collection 2; they drop from levels 21 to 35 (high draws).
    while (!pm->isCollectionComplete(2)) {
        // Collection n holds items 5n - 4 to 5n, so collection 2 is items 6 to 10. How many rounds
        // it takes depends on the draws, and some items will be held more than once.
        play(30);
        pm->onLevelCompleted(1000, 2);
    }
    drops();
    for (std::int32_t item = 6; item <= 10; ++item)
        ASSERT_GE(pm->getCollectionItemCount(item), 1);
    std::vector<std::int32_t> before;
    for (std::int32_t item = 6; item <= 10; ++item)
        before.push_back(pm->getCollectionItemCount(item));
    pm->setChosenEffect(1, 2);
    pm->setChosenEffect(3, 2); // no such slot
    // Applying turns the choices into active effects, empties the chosen slots and takes one of
    // each of the collection's five items, whatever the counts were.
    pm->applyCollectionEffects();
    EXPECT_TRUE(pm->isCollectionEffectActive(2));
    EXPECT_EQ(pm->getChosenEffect(1), 0);
    for (std::int32_t item = 6; item <= 10; ++item)
        EXPECT_EQ(pm->getCollectionItemCount(item), before[item - 6] - 1) << item;
    // Applying again without a choice clears the active effects; nothing goes below 0.
    pm->applyCollectionEffects();
    EXPECT_FALSE(pm->isCollectionEffectActive(2));
    // Collection 16 is items 76 to 80. Level 30 drops none of them, so this choice tries to use up
    // items whose count is already 0.
    pm->setChosenEffect(0, 16);
    pm->setChosenEffect(1, 18); // from a damaged file: uses up nothing
    pm->setChosenEffect(2, -1);
    pm->applyCollectionEffects();
    for (std::int32_t item = 76; item <= 80; ++item)
        EXPECT_EQ(pm->getCollectionItemCount(item), 0);
    // The 85 items make collections 1 to 17, so 0 and 18 lie just outside, as do items 0 and 86
    // below.
    EXPECT_FALSE(pm->isCollectionComplete(0));
    EXPECT_FALSE(pm->isCollectionComplete(18));
    pm->decrementCollectionItem(0);
    pm->decrementCollectionItem(86);
    EXPECT_EQ(pm->getCollectionItemCount(86), 0);
}

TEST_F(ProfileResultsTest, ABoughtBuildingUsesUpTheFirstEffectEleven) {
    // The slots become 11, 4, 11. Two elevens are needed to show that one purchase clears the
    // first and leaves the last.
    for (std::int32_t slot = 0; slot < 3; ++slot)
        pm->setChosenEffect(slot, slot == 1 ? 4 : 11);
    pm->applyCollectionEffects();
    pm->consumeCollectionEffect();
    EXPECT_EQ(pm->getActiveEffect(0), 0);
    EXPECT_EQ(pm->getActiveEffect(1), 4);
    EXPECT_EQ(pm->getActiveEffect(2), 11);
    // An emptied slot holds 0, which must not be taken for an active effect number 0.
    EXPECT_FALSE(pm->isCollectionEffectActive(0));
}

TEST_F(ProfileResultsTest, HintsAndMapMarks) {
    EXPECT_FALSE(pm->isHelpNotificationDone(12));
    pm->markHelpShown(12);
    pm->markHelpShown(42); // outside the block
    pm->markHelpShown(-1);
    EXPECT_TRUE(pm->isHelpNotificationDone(12));
    EXPECT_FALSE(pm->isHelpNotificationDone(13));
    EXPECT_FALSE(pm->isHelpNotificationDone(42));
    pm->setHintsOff(true);
    // Hint 13 was never marked. Turning hints off makes it count as done, without storing a mark
    // for it.
    EXPECT_TRUE(pm->isHelpNotificationDone(13));
    pm->setHintsOff(false);

    pm->markMapHint(1);
    EXPECT_EQ(pm->getMapHintCount(), 1);
    pm->setTutorialOff(false); // unchanged: the count stays
    EXPECT_EQ(pm->getMapHintCount(), 1);
    pm->markMapHint(2);
    // The second mark turns the tutorial off, and that change sets the count from 1 back to 0
    // instead of letting it reach 2.
    EXPECT_EQ(pm->getMapHintCount(), 0);
    EXPECT_TRUE(pm->getTutorialOff());
    pm->markMapHint(5); // outside the block: nothing
    EXPECT_EQ(pm->getMapHintCount(), 0);
    pm->markMapHint(4);
    pm->setTutorialOff(false); // a change starts the count anew
    EXPECT_EQ(pm->getMapHintCount(), 0);
    // Restarting the count leaves the individual marks in place.
    EXPECT_EQ(pm->getMapHint(4), 1);
}

TEST_F(ProfileResultsTest, ANewGameKeepsTheOptionsAndANewProfileClearsThem) {
    ASSERT_TRUE(pm->createProfile(u"Ann"));
    play(7);
    pm->onLevelCompleted(1000, 2);
    pm->setTutorialOff(true);
    pm->setHintsOff(true);
    pm->setAvatar(3);
    pm->storeCamera({1, 1, 1}, {2, 2, 2}, 0.5f, 1, 1.0f);
    pm->markHelpShown(3);
    pm->getStatistics()[2] = 5000;
    pm->setChosenEffect(0, 1);
    // Makes sure that something dropped, since otherwise the zero counts after the reset would
    // prove nothing. The sum covers both ranges because the draw decides which items came.
    ASSERT_GT(pm->getCollectionItemCount(1) + pm->getCollectionItemCount(71) +
                  pm->getCollectionItemCount(2) + pm->getCollectionItemCount(72) +
                  pm->getCollectionItemCount(3) + pm->getCollectionItemCount(73) +
                  pm->getCollectionItemCount(4) + pm->getCollectionItemCount(74) +
                  pm->getCollectionItemCount(5) + pm->getCollectionItemCount(75),
              0);

    pm->resetGameProgress();
    EXPECT_TRUE(pm->getTutorialOff());
    EXPECT_TRUE(pm->getHintsOff());
    EXPECT_EQ(pm->getAvatar(), 3);
    EXPECT_TRUE(pm->isCameraSaved());
    for (std::int32_t item = 1; item <= 85; ++item)
        ASSERT_EQ(pm->getCollectionItemCount(item), 0);
    for (std::int32_t i = 0; i < 23; ++i)
        ASSERT_EQ(pm->getStatistics()[i], 0);
    for (std::int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(pm->getUnlockFlag(i), 0);
    EXPECT_EQ(pm->getChosenEffect(0), 0);
    // Hints have to be on again for this check: while they are off, hint 3 would count as done
    // even with its mark cleared.
    pm->setHintsOff(false);
    EXPECT_FALSE(pm->isHelpNotificationDone(3));
    const LevelRecord& seven = *pm->getLevels().at("level_007");
    EXPECT_EQ(seven.flags, 0);
    EXPECT_EQ(seven.playCount, 0);
    EXPECT_TRUE(pm->getLevels().at("level_001")->isOpen());

    // Turned off again so that the new profile has something to clear. The tutorial option and the
    // camera are still set from before the reset.
    pm->setHintsOff(true);
    ASSERT_TRUE(pm->createProfile(u"Bob"));
    EXPECT_FALSE(pm->getTutorialOff());
    EXPECT_FALSE(pm->getHintsOff());
    EXPECT_FALSE(pm->isCameraSaved());
    // The avatar is the exception: it carries over to the new profile.
    EXPECT_EQ(pm->getAvatar(), 3);
    EXPECT_EQ(pm->getPlayerName(), u"Bob");
}

} // namespace
