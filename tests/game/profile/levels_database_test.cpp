// The levels database: merging level lists, the time and giver rules, the unlocking pass, the
// sorted queries and the one-entry cache.
#include "profile/levels_database.h"

#include "resource/data.h"
#include "support/test_support.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using grv::LevelRecord;
using grv::LevelsDatabase;

// Resources go back through ruvo::deleteResourceData, so the unique_ptr below needs this deleter
// in place of the default plain delete.
struct ResourceDeleter {
    void operator()(ruvo::ResourceData* r) const { ruvo::deleteResourceData(r); }
};
using Resource = std::unique_ptr<ruvo::ResourceData, ResourceDeleter>;

// Copies the text into a fresh new[] buffer with no terminating zero, so the parser has to work
// from the size passed beside it. An empty text still gives a non-null, zero-length buffer, which
// the damaged-file test relies on. Nothing here frees the buffer; it is left to the resource.
Resource xmlResource(const std::string& text) {
    char* buffer = new char[text.size()];
    std::memcpy(buffer, text.data(), text.size());
    return Resource(new ruvo::ResourceData("store/levels.xml", buffer,
                                           static_cast<std::int32_t>(text.size()), 0));
}

std::string levelsXml(const std::string& body) {
    return "<levels>" + body + "</levels>";
}

// Gives tests the protected operations the profile payload uses.
class TestDatabase : public LevelsDatabase {
public:
    using LevelsDatabase::clearLevels;
    using LevelsDatabase::putLevel;
    using LevelsDatabase::setNextIndex;

    // The resource is destroyed on return, so the records read by the tests afterwards must hold
    // copies of their strings and not pointers into the XML buffer.
    bool merge(const std::string& xml) {
        Resource resource = xmlResource(xml);
        return updateData(*resource);
    }
    // Goes through the map's at(), so a missing name throws and fails the test instead of quietly
    // inserting an empty record as operator[] would.
    LevelRecord& at(const std::string& name) { return *getLevels().at(name); }
};

// Keeps the order of the records, so comparing the result with a list checks both which levels
// came back and how they were sorted.
std::vector<std::int32_t> lids(const std::vector<LevelRecord*>& records) {
    std::vector<std::int32_t> result;
    for (const LevelRecord* r : records)
        result.push_back(r->lid);
    return result;
}

// The requirements form a chain: 2 needs 1, 3 needs 2 or 1, 4 needs 3. Document order follows the
// lids while the names run backwards, so a query that returned plain map order would give 4, 3, 2,
// 1 and be noticed. The note element inside the third level checks that requirements are picked by
// element name.
const char* const kFourLevels = R"(
  <level lid="1" name="d_first" scene="scene_grand_farm" giver="granddad" time="5.30"
         localizedName="$first" script="first_script"/>
  <level lid="2" name="c_second" scene="scene_village" giver="grandma" time="1.05">
    <require><level lid="1" name="d_first"/></require>
  </level>
  <level lid="3" name="b_third" scene="scene_town" giver="granddad" time="2.00">
    <require><level lid="2"/><note lid="9"/><level lid="1"/></require>
  </level>
  <level lid="4" name="a_fourth" scene="scene_player_farm" giver="alien" time="4.20">
    <require><level lid="3"/></require>
  </level>
)";

// The database starts empty, so each record must come wholly from the XML and the indexes count up
// from 0 in document order, leaving 4 as the next one.
TEST(LevelsDatabaseMerge, AFreshListTakesEveryLevelWithItsDefaults) {
    TestDatabase db;
    ASSERT_TRUE(db.merge(levelsXml(kFourLevels)));
    ASSERT_EQ(db.getLevels().size(), 4u);
    EXPECT_EQ(db.getNextIndex(), 4);

    struct Expected {
        const char* name;
        std::int32_t index, lid, flags, giver, timeLimit;
        std::vector<std::int32_t> requiredLids;
    };
    // Of these four levels, lid 1 alone starts open. Times are written as minutes.seconds: "5.30"
    // is 5 * 60 + 30 = 330 seconds, or 330000 ms. Two of them fall one millisecond short of the
    // round value, which the time test below covers.
    const Expected expected[] = {
        {"d_first", 0, 1, LevelRecord::FLAG_OPEN, grv::GIVER_GRANDDAD, 330000, {}},
        {"c_second", 1, 2, 0, grv::GIVER_GRANDMA, 64999, {1}},
        {"b_third", 2, 3, 0, grv::GIVER_GRANDDAD, 120000, {2, 1}}, // "note" skipped
        {"a_fourth", 3, 4, 0, grv::GIVER_ALIEN, 259999, {3}},
    };
    for (const Expected& e : expected) {
        const LevelRecord& r = db.at(e.name);
        EXPECT_EQ(r.index, e.index) << e.name;
        EXPECT_EQ(r.lid, e.lid) << e.name;
        EXPECT_EQ(r.flags, e.flags) << e.name;
        EXPECT_EQ(r.giver, e.giver) << e.name;
        EXPECT_EQ(r.timeLimit, e.timeLimit) << e.name;
        EXPECT_EQ(r.bestTime, 0);
        EXPECT_EQ(r.playCount, 0);
        // This must be an ASSERT: the loop below indexes requiredLids by the record's own count
        // and would run past its end if the sizes differed.
        ASSERT_EQ(r.requirements.size(), e.requiredLids.size()) << e.name;
        for (std::size_t i = 0; i < r.requirements.size(); ++i) {
            EXPECT_EQ(r.requirements[i].type, 1);
            // The name stays unset even for c_second, whose required level is written with
            // name="d_first". The link between levels is the lid.
            EXPECT_FALSE(r.requirements[i].requirementName);
            EXPECT_EQ(r.requirements[i].requiredLid, e.requiredLids[i]);
        }
    }
    const LevelRecord& first = db.at("d_first");
    EXPECT_EQ(first.name, "d_first");
    EXPECT_EQ(first.localizedName, "$first");
    EXPECT_EQ(first.script, "first_script");
    EXPECT_EQ(first.scene, "scene_grand_farm");
    EXPECT_FALSE(db.at("c_second").script); // missing strings stay none
    EXPECT_FALSE(db.at("c_second").localizedName);
}

TEST(LevelsDatabaseMerge, TimesGoThroughSinglePrecision) {
    struct Case {
        const char* time; // null: no attribute
        std::int32_t ms;
    };
    // A float cannot hold 1.05 exactly; the nearest value is about 1.04999995. Its fraction gives
    // about 4.999995 seconds, so the total is just under 65000 ms and the cut to an integer leaves
    // 64999. 4.20 falls short in the same way, while 3.15 and 5.30 lie slightly above their
    // decimal text and keep the round value. Computing in double or rounding the result would
    // change these numbers.
    const Case cases[] = {
        {"5.30", 330000}, {"1.05", 64999}, {"2.00", 120000}, {"3.15", 195000}, {"4.20", 259999},
        {"0", 0},         {"abc", 0},      {nullptr, 0},     {"40000000", 0}, // 2.4e12 ms does not
                                                                              // fit an int32
    };
    // A new database for each case is needed because all cases use the name "x": a level already
    // known keeps its old timeLimit when merged again.
    for (const Case& c : cases) {
        TestDatabase db;
        const std::string time = c.time ? std::string(" time=\"") + c.time + "\"" : "";
        ASSERT_TRUE(db.merge(levelsXml("<level lid=\"5\" name=\"x\"" + time + "/>")));
        EXPECT_EQ(db.at("x").timeLimit, c.ms) << (c.time ? c.time : "(none)");
    }
}

TEST(LevelsDatabaseMerge, GiverTexts) {
    // The position in this list is the expected code, so "granddad" is 0 and "alien" is 8.
    // Reordering the entries breaks the loop below.
    const char* const givers[] = {"granddad", "grandma", "pet",    "head", "confect",
                                  "mayor",    "chef",    "trader", "alien"};
    for (std::int32_t code = 0; code < 9; ++code)
        EXPECT_EQ(grv::questGiverCode(givers[code]), code) << givers[code];
    // Matching is case-sensitive, and an empty or null text gives the same -1 as an unknown word.
    EXPECT_EQ(grv::questGiverCode("Granddad"), -1);
    EXPECT_EQ(grv::questGiverCode("wizard"), -1);
    EXPECT_EQ(grv::questGiverCode(""), -1);
    EXPECT_EQ(grv::questGiverCode(nullptr), -1);

    // An unknown or missing giver does not reject the level; it is merged with giver -1.
    TestDatabase db;
    ASSERT_TRUE(db.merge(levelsXml(R"(<level name="a" giver="chef"/><level name="b" giver="x"/>
                                      <level name="c"/>)")));
    EXPECT_EQ(db.at("a").giver, grv::GIVER_CHEF);
    EXPECT_EQ(db.at("b").giver, -1);
    EXPECT_EQ(db.at("c").giver, -1);
    EXPECT_EQ(db.at("c").lid, 0); // missing number
}

TEST(LevelsDatabaseMerge, KnownLevelsKeepTheirProgressAndNewOnesComeAfter) {
    TestDatabase db;
    // The stored record differs from the XML's c_second in giver, time and flags, so any field
    // overwritten by the merge would show up below.
    auto known = std::make_unique<LevelRecord>(0);
    known->lid = 2;
    known->name = "c_second";
    known->flags = LevelRecord::FLAG_OPEN | LevelRecord::FLAG_DONE | LevelRecord::FLAG_GOLD;
    known->bestTime = 90000;
    known->timeLimit = 111;
    known->giver = grv::GIVER_TRADER;
    known->playCount = 3;
    db.putLevel("c_second", std::move(known));
    // The index counter is set by hand to one past the stored record. The merge numbers new levels
    // from it, so d_first gets 1 although it comes first in the document.
    db.setNextIndex(1);

    ASSERT_TRUE(db.merge(levelsXml(kFourLevels)));
    const LevelRecord& second = db.at("c_second");
    EXPECT_EQ(second.index, 0);
    // 11 is open (1) + done (2) + gold (8).
    EXPECT_EQ(second.flags, 11);
    EXPECT_EQ(second.bestTime, 90000);
    EXPECT_EQ(second.timeLimit, 111);
    EXPECT_EQ(second.giver, grv::GIVER_TRADER);
    EXPECT_EQ(second.playCount, 3);
    EXPECT_TRUE(second.requirements.empty()); // skipped whole
    // The new levels take the next indexes in document order.
    EXPECT_EQ(db.at("d_first").index, 1);
    EXPECT_EQ(db.at("b_third").index, 2);
    EXPECT_EQ(db.at("a_fourth").index, 3);
    EXPECT_EQ(db.getNextIndex(), 4);
}

TEST(LevelsDatabaseMerge, RefusalsAndSkips) {
    {
        TestDatabase db;
        testsupport::LogCapture log;
        // Built from a name alone, with no content, which is refused with a log entry before there
        // is anything to parse.
        ruvo::ResourceData nameOnly("store/levels.xml");
        EXPECT_FALSE(db.updateData(nameOnly));
        EXPECT_EQ(log.count("LevelsDatabase::updateData() Level Database not opened"), 1);
    }
    {
        TestDatabase db;
        testsupport::LogCapture log;
        // Well-formed XML with no level element under the root is refused too, but silently,
        // unlike a missing or damaged file.
        EXPECT_FALSE(db.merge("<levels><quest name=\"a\"/></levels>"));
        EXPECT_EQ(log.text(), "");
        EXPECT_TRUE(db.getLevels().empty());
    }
    {
        TestDatabase db;
        testsupport::LogCapture log;
        // One bad level does not fail the merge: it is logged and passed over, and the result is
        // still true.
        EXPECT_TRUE(db.merge(levelsXml(R"(<level lid="1"/><level lid="2" name="named"/>)")));
        EXPECT_EQ(log.count("LevelsDatabase::updateData() A level without a name is skipped"), 1);
        ASSERT_EQ(db.getLevels().size(), 1u);
        EXPECT_EQ(db.at("named").index, 0); // the nameless one took no index
    }
    {
        // Only "level" siblings are merged; other elements between them end nothing.
        TestDatabase db;
        EXPECT_TRUE(db.merge(levelsXml(R"(<level name="a"/><note/><level name="b"/>)")));
        EXPECT_EQ(db.getLevels().size(), 2u);
    }
}

// A damaged level list is refused with the XML reader's entry, and the list the profile gave is
// kept as it was.
TEST(LevelsDatabaseMerge, DamagedFilesLeaveTheProfilesList) {
    const char* parseError = "store/levels.xml:";
    // The third case passes its length explicitly because the bytes contain zeros; built from the
    // bare literal, the string would stop at the first one and be empty. In the fourth case level
    // "a" can be read before the error, yet it must not reach the database.
    const struct Case {
        std::string bytes;
        const char* logged;
    } cases[] = {
        {"", parseError},
        {levelsXml(kFourLevels).substr(0, 120), parseError},
        {std::string("\x00\xff\x13grv\x00", 7), parseError},
        {"<levels><level lid=\"1\" name=\"a\"></levels>", parseError},
        // Refused before parsing: TinyXML would run out of stack.
        {levelsXml(testsupport::nestedElements(40000)),
         "parseXmlDocument() File 'store/levels.xml' nests elements more than 256 deep"},
    };
    for (const Case& c : cases) {
        const std::string& bytes = c.bytes;
        // Cut to 200 characters because the nested case is far too long to print in a failure
        // message.
        SCOPED_TRACE(bytes.substr(0, 200));
        TestDatabase db;
        auto known = std::make_unique<LevelRecord>(0);
        known->lid = 1;
        known->name = "known";
        known->flags = LevelRecord::FLAG_OPEN | LevelRecord::FLAG_DONE;
        db.putLevel("known", std::move(known));
        db.setNextIndex(1);
        testsupport::LogCapture log;
        // Parsing has to succeed as a whole before any level is merged. The checks below would
        // catch a half-applied list through the size, the flags or the index counter.
        EXPECT_FALSE(db.merge(bytes));
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
        ASSERT_EQ(db.getLevels().size(), 1u);
        EXPECT_EQ(db.at("known").flags, 3);
        EXPECT_EQ(db.getNextIndex(), 1);
    }
}

TEST(LevelsDatabaseUnlock, OnePassOpensLevelsWithAnyDoneRequirement) {
    TestDatabase db;
    ASSERT_TRUE(db.merge(levelsXml(kFourLevels + std::string(R"(
      <level lid="5" name="e_fifth"><require><level lid="77"/><level lid="3"/></require></level>
      <level lid="6" name="f_sixth"><require><level lid="77"/></require></level>)"))));
    // Adds the done bit to the open bit that the merge gave lid 1, which makes it a met
    // requirement for both c_second and b_third.
    db.at("d_first").flags |= LevelRecord::FLAG_DONE;
    db.at("c_second").flags = LevelRecord::FLAG_DONE | LevelRecord::FLAG_SILVER; // done, closed
    EXPECT_TRUE(db.unlockByRequirements());
    // Opening assigns the flags instead of adding a bit, so the done and silver marks set above
    // are gone.
    EXPECT_EQ(db.at("c_second").flags, LevelRecord::FLAG_OPEN); // exactly 1
    EXPECT_EQ(db.at("b_third").flags, LevelRecord::FLAG_OPEN);  // either requirement will do
    EXPECT_EQ(db.at("a_fourth").flags, 0);                      // 3 is open, not done
    // Of its two requirements, 77 matches no level and 3 is open but not done, so neither counts.
    EXPECT_EQ(db.at("e_fifth").flags, 0);
    EXPECT_EQ(db.at("f_sixth").flags, 0); // an unknown lid opens nothing

    // A level opened by one pass does not satisfy others until it is also done. Marking lid 3 done
    // and running the pass again opens both levels that wait for it.
    db.at("b_third").flags |= LevelRecord::FLAG_DONE;
    db.unlockByRequirements();
    EXPECT_EQ(db.at("a_fourth").flags, LevelRecord::FLAG_OPEN);
    EXPECT_EQ(db.at("e_fifth").flags, LevelRecord::FLAG_OPEN); // the second requirement met
}

TEST(LevelsDatabaseProgress, ResetLeavesOnlyLidOneOpen) {
    TestDatabase db;
    ASSERT_TRUE(db.merge(levelsXml(kFourLevels)));
    // Sets the four low flag bits and non-zero counters on each record, so anything the reset
    // forgets is visible.
    for (auto& [key, record] : db.getLevels()) {
        record->flags = 15;
        record->bestTime = 5;
        record->playCount = 2;
    }
    db.resetProgress();
    for (auto& [key, record] : db.getLevels()) {
        EXPECT_EQ(record->flags, record->lid == 1 ? 1 : 0) << key;
        EXPECT_EQ(record->bestTime, 0);
        // The reset clears the limits read from the XML too, such as the 330000 of d_first, along
        // with the player's own results.
        EXPECT_EQ(record->timeLimit, 0);
        EXPECT_EQ(record->playCount, 0);
    }
}

TEST(LevelsDatabaseQueries, SortedByLidAndFilteredByState) {
    TestDatabase db;
    ASSERT_TRUE(db.merge(levelsXml(kFourLevels)));
    db.at("c_second").flags = LevelRecord::FLAG_OPEN;
    db.at("b_third").flags = LevelRecord::FLAG_OPEN | LevelRecord::FLAG_DONE;
    db.at("a_fourth").flags = LevelRecord::FLAG_OPEN | LevelRecord::FLAG_DONE;

    // The name order is the reverse of the lid order.
    EXPECT_EQ(lids(db.getAllLevels()), (std::vector<std::int32_t>{1, 2, 3, 4}));
    // Levels 3 and 4 are open as well, but a done level is left out of this list.
    EXPECT_EQ(lids(db.getOpenLevels()), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(lids(db.getLevelsByGiver(grv::GIVER_GRANDDAD)), (std::vector<std::int32_t>{1, 3}));
    EXPECT_TRUE(db.getLevelsByGiver(grv::GIVER_MAYOR).empty());
    // With its flags cleared, lid 1 drops out of the started list. Lid 3 stays although it is
    // done, so started here includes finished levels, unlike getOpenLevels().
    db.at("d_first").flags = 0;
    EXPECT_EQ(lids(db.getStartedLevelsByGiver(grv::GIVER_GRANDDAD)),
              (std::vector<std::int32_t>{3}));
    // The latest open level may be done.
    ASSERT_NE(db.getLatestOpenLevel(), nullptr);
    EXPECT_EQ(db.getLatestOpenLevel()->lid, 4);
    for (auto& [key, record] : db.getLevels())
        record->flags = 0;
    EXPECT_EQ(db.getLatestOpenLevel(), nullptr);
}

TEST(LevelsDatabaseQueries, SceneKindsAndLookUps) {
    TestDatabase db;
    ASSERT_TRUE(db.merge(levelsXml(kFourLevels + std::string(R"(
      <level lid="9" name="z_moon" scene="scene_moon"/><level lid="10" name="zz"/>)"))));
    // Indexes: 0 d_first grand farm, 1 c_second village, 2 b_third town, 3 a_fourth player farm.
    EXPECT_EQ(db.getSceneKind(0), 3);
    EXPECT_EQ(db.getSceneKind(1), 2);
    EXPECT_EQ(db.getSceneKind(2), 0);
    EXPECT_EQ(db.getSceneKind(3), 1);
    EXPECT_EQ(db.getSceneKind(4), -1); // unknown scene
    EXPECT_EQ(db.getSceneKind(5), -1); // no scene
    EXPECT_EQ(db.getSceneKind(6), -1); // unknown index

    EXPECT_EQ(db.findIndexByName("b_third"), 2);
    EXPECT_EQ(db.findIndexByName("nothing"), -1);
    EXPECT_STREQ(db.getLevelName(1), "c_second");
    EXPECT_EQ(db.getLevelName(99), nullptr);
    ASSERT_NE(db.getLevel(3), nullptr);
    // Index 3 holds lid 4, so a look-up that confused the two numbers would fail here.
    EXPECT_EQ(db.getLevel(3)->lid, 4);
    EXPECT_EQ(db.getLevel(-1), nullptr);
    ASSERT_NE(db.findLevelByLid(2), nullptr);
    EXPECT_EQ(*db.findLevelByLid(2)->name, "c_second");
    EXPECT_EQ(db.findLevelByLid(42), nullptr);
}

TEST(LevelsDatabaseQueries, TheCacheFollowsLookUpsByIndexAndNameOnly) {
    TestDatabase db;
    ASSERT_TRUE(db.merge(levelsXml(kFourLevels)));
    // Merging does not fill the cache; it stays empty until the first look-up.
    EXPECT_EQ(db.getCachedLevel(), nullptr);

    // A look-up by index leaves the found record in the cache.
    db.getLevelName(1);
    EXPECT_EQ(db.getCachedLevel(), &db.at("c_second"));
    // A miss walks the whole map: the last record in name order stays.
    db.getLevel(17);
    EXPECT_EQ(db.getCachedLevel(), &db.at("d_first"));
    // By name.
    db.findIndexByName("b_third");
    EXPECT_EQ(db.getCachedLevel(), &db.at("b_third"));
    // A miss by name leaves the cache where it was, unlike the miss by index above.
    db.findIndexByName("missing");
    EXPECT_EQ(db.getCachedLevel(), &db.at("b_third"));
    // By lid: answers from the cache or walks without moving it.
    EXPECT_EQ(db.findLevelByLid(3), &db.at("b_third"));
    // The cached record has lid 3, so this one needs a walk, and the check below shows that the
    // cache did not follow it.
    EXPECT_EQ(db.findLevelByLid(4), &db.at("a_fourth"));
    EXPECT_EQ(db.getCachedLevel(), &db.at("b_third"));

    // Replacing or clearing records never leaves the cache on a freed one.
    auto replacement = std::make_unique<LevelRecord>(2);
    replacement->name = "b_third";
    replacement->lid = 30;
    db.putLevel("b_third", std::move(replacement));
    EXPECT_EQ(db.getCachedLevel(), nullptr);
    // This look-up walks the map, finds the replacement and fills the cache again, which gives
    // clearLevels() something to drop.
    EXPECT_EQ(db.getLevel(2)->lid, 30);
    EXPECT_NE(db.getCachedLevel(), nullptr);
    db.clearLevels();
    EXPECT_EQ(db.getCachedLevel(), nullptr);
    EXPECT_EQ(db.getLevel(2), nullptr);
}

} // namespace
