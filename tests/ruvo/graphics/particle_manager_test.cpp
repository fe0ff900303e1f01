// The particle manager over the kit: loading and the folder walk, the emitter table and its
// iteration, deletion, the update step on game time, the run states, lead-in copies and their
// cache names, the atlas list, and the layer's strings.
#include "core/string_utils.h"
#include "core/timer.h"
#include "graphics/particle_manager.h"
#include "particle_quads.h"
#include "particles/particles.h"
#include "support/test_support.h"
#include "system/system.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

using ruvo::MP_Emitter;
using ruvo::MP_Manager;

// The tests below lean on how these definitions differ. "deep" and "deep2" differ only in name and
// interval, so their lead-ins end at 500 ms and 300 ms (50 and 30 percent of 1000 ms) and they get
// separate copies. Five emitters draw "dot" from a.png and only "other" draws from b.png, so
// deleting those five empties the first atlas and leaves the second.
const std::string kEffects = R"(<particles version="1">
  <atlas image="a.png" width="64" height="32">
    <frame name="dot" x="0" y="0" width="16" height="16"/>
  </atlas>
  <atlas image="b.png" width="32" height="32">
    <frame name="other" x="0" y="0" width="32" height="32"/>
  </atlas>
  <emitter name="spark" duration="1000">
    <layer texture="dot" rate="50" life="300"/>
  </emitter>
  <folder name="f">
    <emitter name="smoke" duration="2000" loop="1"><layer texture="dot" rate="20" life="500"/></emitter>
    <folder name="g">
      <emitter name="deep" duration="1000" interval="50 100" fps="20" loop="1">
        <layer texture="dot" rate="30" life="900"/>
      </emitter>
      <emitter name="deep2" duration="1000" interval="30 100" fps="20" loop="1">
        <layer texture="dot" rate="30" life="900"/>
      </emitter>
    </folder>
  </folder>
  <emitter name="slow" interpolation="0" moving-position="0"><layer texture="dot"/></emitter>
  <emitter name="other" duration="300"><layer texture="other" rate="40" emit="50" life="100"/></emitter>
</particles>)";

// A minimal document: one atlas and one emitter named "only" in the root folder. The image name
// goes into the XML unescaped, so it must hold no quotes or markup.
std::string oneEmitter(const char* image) {
    return std::string("<particles version=\"1\"><atlas image=\"") + image +
           "\" width=\"16\" height=\"16\"><frame name=\"f\" x=\"0\" y=\"0\" width=\"8\" "
           "height=\"8\"/></atlas><emitter name=\"only\"><layer texture=\"f\"/></emitter>"
           "</particles>";
}

// The kit, the copy naming, TMPDIR and the game-time channel are all process-wide, so each test
// starts them from a known state and puts the environment and the clock back afterwards. Managers
// are owned here rather than taken from the singleton, which lets one test compare several.
class ParticleManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // After a reset the kit numbers its emitters from 1 again, which the tests with expected
        // handles depend on.
        ptc::reset();
        ruvo::MP_Copy::resetNaming();
        // The old value is copied into a string because the pointer from getenv may no longer be
        // valid once setenv changes the variable. With no value at all, savedTmp stays empty and
        // TearDown unsets the variable instead of setting it to an empty text.
        if (const char* tmp = std::getenv("TMPDIR"))
            savedTmp = tmp;
        // Lead-in cache files go to the folder TMPDIR names, so this must be set before the first
        // copy is made. Otherwise cachePath() would look in the wrong place and names could clash
        // with files of other runs.
        setenv("TMPDIR", folder.path().c_str(), 1);
        saved = timer().channels[ruvo::Timer::GAME_TIME];
        setGameTime(0);
    }
    void TearDown() override {
        // The managers go before the kit's reset, so they are destroyed while the emitters behind
        // their handles still exist.
        managers.clear();
        ptc::reset();
        timer().channels[ruvo::Timer::GAME_TIME] = saved;
        if (savedTmp)
            setenv("TMPDIR", savedTmp->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    static ruvo::Timer& timer() { return ruvo::Timer::getInstance(); }
    static void setGameTime(std::uint32_t ms) {
        timer().channels[ruvo::Timer::GAME_TIME].time = ms;
    }

    // A manager of the test's own, initialised as start-up does.
    MP_Manager& manager(bool init = true) {
        // Each manager sits behind its own pointer, so references returned earlier stay valid when
        // the vector grows. All of them live until TearDown, including those made in a loop.
        managers.push_back(std::make_unique<MP_Manager>());
        // Passing false leaves the manager as constructed, with copy mode off; the
        // reference-counting test needs that.
        if (init)
            managers.back()->init(1.0f, 0.1f);
        return *managers.back();
    }
    static std::int32_t load(MP_Manager& m, const std::string& xml = kEffects) {
        return m.loadFile(xml.data(), std::int32_t(xml.size()));
    }
    // Lists the kit's names in the manager's iteration order. Handle 0 ends the walk, which works
    // because real handles start at 1. The kit returns null for the name of an unloaded emitter,
    // and a std::string must not be built from null, so every handle listed has to be live in the
    // kit.
    static std::vector<std::string> names(MP_Manager& m) {
        std::vector<std::string> out;
        for (std::int32_t id = m.getFirstEmitterId(); id; id = m.getNextEmitterId(id))
            out.push_back(ptc::getEmitterName(id));
        return out;
    }
    static std::int32_t quads(std::int32_t handle) { return particletest::quadCount(handle); }
    std::string cachePath(const std::string& name) const { return folder.path() + "/" + name; }

    testsupport::TempFolder folder{"grv-particles"};
    std::optional<std::string> savedTmp;
    ruvo::TimerChannel saved;
    std::vector<std::unique_ptr<MP_Manager>> managers;
};

TEST_F(ParticleManagerTest, LoadingWalksEveryFolderAndKeepsTheFileOpen) {
    MP_Manager& m = manager();
    // Capturing starts before the load so that the empty-log check further down covers both
    // loading and the atlas refresh. That check has to come before the refused document, which
    // writes to the same log.
    testsupport::LogCapture log;
    const std::int32_t file = load(m);
    ASSERT_NE(file, 0) << log.text();
    EXPECT_EQ(names(m),
              (std::vector<std::string>{"spark", "smoke", "deep", "deep2", "slow", "other"}));
    EXPECT_EQ(m.getEmitterCount(), 6);
    for (std::int32_t id = m.getFirstEmitterId(); id; id = m.getNextEmitterId(id)) {
        const MP_Emitter* e = m.getEmitter(id);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getState(), MP_Emitter::RUNNING);
        EXPECT_TRUE(e->isStartPending());
        EXPECT_TRUE(e->isAtlasReady()) << "the file has atlases of its own";
        EXPECT_TRUE(e->getFileName().isEmpty()) << "loaded from memory";
    }
    // Selecting a nested folder through the returned file handle succeeds only if the manager left
    // the file open after its walk.
    EXPECT_EQ(ptc::setCurrentFolder(file, "f/g"), ptc::kSuccess) << "still open";
    EXPECT_STREQ(ptc::getEmitterName(m.findEmitter("deep")->getHandle()), "deep");
    EXPECT_EQ(m.findEmitter("Deep"), nullptr);
    EXPECT_EQ(m.findEmitter(nullptr), nullptr);
    EXPECT_EQ(m.getEmitter(-1), nullptr);
    // Valid indexes run from 0 to capacity - 1, so the capacity itself is the first index past the
    // table.
    EXPECT_EQ(m.getEmitter(m.getEmitterCapacity()), nullptr);

    m.refreshAtlases();
    ASSERT_EQ(m.getAtlasCount(), 2);
    EXPECT_STREQ(m.getAtlas(0)->getImageName().getText(), "a.png");
    EXPECT_EQ(m.getAtlas(0)->getWidth(), 64);
    EXPECT_EQ(m.getAtlas(0)->getHeight(), 32);
    EXPECT_STREQ(m.getAtlas(1)->getImageName().getText(), "b.png");
    EXPECT_EQ(log.text(), "");

    // 12 is the exact length of the text, without its terminator. Neither refused load may add an
    // emitter, so the count stays at 6.
    EXPECT_EQ(m.loadFile("<particles/>", 12), 0);
    EXPECT_TRUE(log.contains("ptc::openFileFromMemory() Effect file refused"));
    EXPECT_EQ(m.loadFile(nullptr, 0), 0);
    EXPECT_EQ(m.getEmitterCount(), 6);
}

// For interpolation, 0 keeps what the file says, 1 turns it on and another value such as 5 turns
// it off. For moving, 2 keeps the file's setting, 0 turns it off and 1 turns it on. "spark" and
// "slow" have opposite settings in the file, so a forced mode shows on one of them and a kept one
// on both.
TEST_F(ParticleManagerTest, ModesAreHandedToEveryLoadedEmitter) {
    struct Case {
        std::int32_t interpolation;
        std::int32_t moving;
        bool sparkInterpolates; // the file says on
        bool slowInterpolates;  // the file says off
        bool sparkMoves;        // the file says on
        bool slowMoves;         // the file says off
    };
    for (const Case& c :
         {Case{0, 2, true, false, true, false}, Case{1, 0, true, true, false, false},
          Case{5, 1, false, false, true, true}}) {
        // Managers from earlier rounds are still alive and the kit now holds several emitters of
        // each name, so the handles below must come from this manager's own lookup. The modes are
        // set before the load because loading is what hands them to the emitters.
        MP_Manager& m = manager();
        m.setInterpolationMode(c.interpolation);
        m.setMovingMode(c.moving);
        load(m);
        const std::int32_t spark = m.findEmitter("spark")->getHandle();
        const std::int32_t slow = m.findEmitter("slow")->getHandle();
        EXPECT_EQ(ptc::getInterpolation(spark), c.sparkInterpolates) << c.interpolation;
        EXPECT_EQ(ptc::getInterpolation(slow), c.slowInterpolates) << c.interpolation;
        EXPECT_EQ(ptc::getMovingPosition(spark), c.sparkMoves) << c.moving;
        EXPECT_EQ(ptc::getMovingPosition(slow), c.slowMoves) << c.moving;
        EXPECT_EQ(ptc::getMovingDirection(slow), c.moving == 1 || c.moving == 2) << c.moving;
    }
    // The loop mode goes to the kit: 0 plays the looping "smoke" once.
    MP_Manager& m = manager();
    // "smoke" lasts 2000 ms and its particles 500 ms, so played once it is done after about 2500
    // ms. The loop below allows 40 steps of 100 ms, 4000 ms in all; an emitter that still looped
    // would be running at the end and fail the check.
    m.setLoopMode(0);
    load(m);
    const std::int32_t smoke = m.findEmitter("smoke")->getHandle();
    bool running = true;
    for (int i = 0; i < 40 && running; ++i)
        running = ptc::updateEmitter(smoke, 100.0);
    EXPECT_FALSE(running);
}

// A handle is used directly as a table index. Handle 9 fits the first ten slots (0 to 9), 10 needs
// one growth to 20, 25 needs two to reach 30, and 31 needs three to reach 40.
TEST_F(ParticleManagerTest, TheTableGrowsByTenUntilTheHandleFits) {
    struct Case {
        std::int32_t handle; // the manager's first, after the kit's own emitters
        std::int32_t capacity;
    };
    for (const Case& c : {Case{9, 10}, Case{10, 20}, Case{25, 30}, Case{31, 40}}) {
        ptc::reset();
        const std::string one = oneEmitter("x.png");
        const std::int32_t file = ptc::openFileFromMemory(one.data(), std::int32_t(one.size()));
        // Loads handle - 1 emitters straight into the kit, unknown to any manager. For the case 25
        // these take handles 1 to 24, so the manager's first emitter gets 25 and the table must
        // grow more than once in a single load.
        for (int i = 1; i < c.handle; ++i)
            ASSERT_EQ(ptc::loadEmitter(file, "only"), i);
        MP_Manager& m = manager();
        EXPECT_EQ(m.getEmitterCapacity(), 10);
        load(m, one);
        EXPECT_EQ(m.getFirstEmitterId(), c.handle);
        EXPECT_EQ(m.getEmitterCapacity(), c.capacity) << c.handle;
        EXPECT_NE(m.getEmitter(c.handle), nullptr);
        // One past the grown table still gives null, so growth must move the bound check along
        // with the storage.
        EXPECT_EQ(m.getEmitter(c.capacity), nullptr);
    }
}

TEST_F(ParticleManagerTest, IterationDuplicatesAndDeletion) {
    MP_Manager& m = manager();
    load(m);
    const std::int32_t first = m.getFirstEmitterId();
    const std::int32_t second = m.getNextEmitterId(first);
    // A handle never listed ends the iteration; so does the last one.
    EXPECT_EQ(m.getNextEmitterId(999), 0);
    EXPECT_EQ(m.getNextEmitterId(first), second) << "looked up again after the reset";

    MP_Emitter* spark = m.findEmitter("spark");
    // The source is put in a state other than the default so that the copy's state can be seen to
    // come from it. The copy still has a start of its own pending.
    spark->setState(MP_Emitter::FINISHING);
    const std::int32_t copy = m.duplicateEmitter(spark->getHandle());
    ASSERT_NE(copy, 0);
    EXPECT_EQ(names(m).back(), "spark");
    EXPECT_EQ(m.getEmitter(copy)->getState(), MP_Emitter::FINISHING);
    EXPECT_TRUE(m.getEmitter(copy)->isStartPending());
    EXPECT_EQ(m.duplicateEmitter(999), 0);
    EXPECT_EQ(m.duplicateEmitter(-4), 0);

    EXPECT_EQ(m.deleteEmitter(second), ptc::kSuccess);
    EXPECT_EQ(m.getEmitter(second), nullptr);
    // Deletion has to reach the kit too; clearing only the table slot would leave the emitter
    // loaded there.
    EXPECT_EQ(ptc::getEmitterName(second), nullptr) << "the kit's emitter is unloaded";
    EXPECT_EQ(names(m),
              (std::vector<std::string>{"spark", "deep", "deep2", "slow", "other", "spark"}));
    EXPECT_EQ(m.deleteEmitter(second), ptc::kFailure);
    // Six loaded, one duplicated and one deleted makes six again. The second, failed deletion must
    // not lower the count.
    EXPECT_EQ(m.getEmitterCount(), 6);
    ASSERT_EQ(m.deleteEmitter(copy), ptc::kSuccess);
    EXPECT_EQ(names(m).back(), "other");
}

TEST_F(ParticleManagerTest, UpdatesFollowGameTimeAndClampLongOrEmptySteps) {
    MP_Manager& m = manager();
    // Mode 0 is needed to keep interpolation off for "slow". It then moves by whole steps of its
    // own, 1000 / 30 or about 33.3 ms per update, whatever time has passed.
    m.setInterpolationMode(0); // as the file says: "slow" steps by its own 1000 / 30 ms
    load(m);
    const std::int32_t spark = m.findEmitter("spark")->getHandle();
    const std::int32_t slow = m.findEmitter("slow")->getHandle();
    struct Frame {
        std::uint32_t gameTime;
        double sparkPosition; // the kit's play position after the update
        double slowPosition;
    };
    const double own = 1000.0 / 30.0;
    // Positions add up from row to row. "spark" gains time only in rows where more than 0 and at
    // most 500 ms passed: 100, then 100, then 500, ending at 700. "slow" gains one step of its own
    // in each row, even when paused or after a backward jump, ending at eight steps.
    const Frame frames[] = {
        {1000, 0.0, own},       // the first update: above 500 ms since 0
        {1100, 100.0, 2 * own}, // 100 ms
        {1800, 100.0, 3 * own}, // a 700 ms frame moves by 0.01 ms
        {1800, 100.0, 4 * own}, // paused: no time passed
        {1500, 100.0, 5 * own}, // the game time went back
        {1900, 200.0, 6 * own}, // 100 ms after 1800, the last time that passed
        {2400, 700.0, 7 * own}, // 500 ms is not above the limit: kept whole
        {2901, 700.0, 8 * own}, // 501 ms is
    };
    for (const Frame& f : frames) {
        setGameTime(f.gameTime);
        m.update();
        EXPECT_NEAR(ptc::getPlayPosition(spark), f.sparkPosition, 1e-6) << f.gameTime;
        EXPECT_NEAR(ptc::getPlayPosition(slow), f.slowPosition, 1e-6) << f.gameTime;
    }
}

TEST_F(ParticleManagerTest, OnlyRunningAndFinishingEmittersAreUpdated) {
    MP_Manager& m = manager();
    load(m);
    MP_Emitter* spark = m.findEmitter("spark");
    MP_Emitter* smoke = m.findEmitter("smoke");
    MP_Emitter* other = m.findEmitter("other");
    spark->setState(MP_Emitter::STOPPED);
    smoke->setState(3); // stored, never updated
    EXPECT_EQ(smoke->getState(), 3);
    setGameTime(100);
    m.update();
    setGameTime(300);
    m.update();
    EXPECT_DOUBLE_EQ(ptc::getPlayPosition(spark->getHandle()), 0.0);
    EXPECT_DOUBLE_EQ(ptc::getPlayPosition(smoke->getHandle()), 0.0);
    // The second update alone spans 200 ms, from 100 to 300, so a bound of 150 leaves some room
    // for how the start is handled.
    EXPECT_GT(ptc::getPlayPosition(other->getHandle()), 150.0);
    // "other" ends at 300 ms with its particles gone: it drops to 0 by itself.
    other->setState(MP_Emitter::FINISHING);
    // The limit of 1000 ms keeps the test from hanging if the emitter never finishes; the check
    // after the loop then reports it.
    for (std::uint32_t t = 400; t <= 1000 && other->getState() != 0; t += 100) {
        setGameTime(t);
        m.update();
    }
    EXPECT_EQ(other->getState(), MP_Emitter::STOPPED);
    m.stopAll();
    for (std::int32_t id = m.getFirstEmitterId(); id; id = m.getNextEmitterId(id))
        EXPECT_EQ(m.getEmitter(id)->getState(), MP_Emitter::STOPPED);
}

TEST_F(ParticleManagerTest, TheStateMachineFromEveryState) {
    MP_Manager& m = manager();
    load(m);
    // "smoke" loops, so it does not end by itself during the test, and it has no interval, so no
    // lead-in copy is restored to disturb the flags and particles being checked.
    MP_Emitter* e = m.findEmitter("smoke");
    const std::int32_t h = e->getHandle();
    setGameTime(100);
    m.update(); // start preparation
    setGameTime(400);
    m.update();
    // Particles must exist before the transitions, or the later checks of which stop keeps them
    // and which removes them would prove nothing.
    ASSERT_GT(quads(h), 0);

    // 1 -> 1 does nothing: not even the interrupt flag is touched.
    ptc::setInterrupt(h, true);
    // The flag was set behind the emitter's back. A transition that did any work would clear it,
    // as 2 -> 1 does below, so finding it still set shows that the call returned early.
    e->setState(MP_Emitter::RUNNING);
    EXPECT_TRUE(ptc::getInterrupt(h));
    ptc::setInterrupt(h, false);
    // 1 -> 2 sets the interrupt flag; 2 -> 1 clears it.
    e->setState(MP_Emitter::FINISHING);
    EXPECT_TRUE(ptc::getInterrupt(h));
    e->setState(MP_Emitter::RUNNING);
    EXPECT_FALSE(ptc::getInterrupt(h));
    // 2 -> 0 keeps the particles; 1 -> 0 removes them.
    e->setState(MP_Emitter::FINISHING);
    e->setState(MP_Emitter::STOPPED);
    EXPECT_GT(quads(h), 0);
    EXPECT_EQ(e->getState(), MP_Emitter::STOPPED);
    e->setState(MP_Emitter::RUNNING);
    EXPECT_FALSE(ptc::getInterrupt(h));
    // The same target state as the stop above, but reached from 1 instead of 2: the state being
    // left decides whether the particles go.
    e->setState(MP_Emitter::STOPPED);
    EXPECT_EQ(quads(h), 0);
    // 0 -> 2 sets the interrupt flag.
    e->setState(MP_Emitter::FINISHING);
    EXPECT_TRUE(ptc::getInterrupt(h));
}

TEST_F(ParticleManagerTest, ALeadInIsRestoredFromItsCopyWhenStoppedOrOutsideTheInterval) {
    MP_Manager& m = manager();
    load(m);
    MP_Emitter* deep = m.findEmitter("deep"); // lead-in to 500 ms
    const std::int32_t h = deep->getHandle();
    // While the start is pending nothing is restored.
    ptc::restartEmitter(h);
    // The restart puts the play position at 0, outside the interval of 500 to 1000 ms. Only the
    // pending start keeps this change of state from restoring a lead-in; the same two calls near
    // the end of the test, after the start, do restore one.
    deep->setState(MP_Emitter::FINISHING);
    EXPECT_DOUBLE_EQ(ptc::getPlayPosition(h), 0.0);
    EXPECT_EQ(deep->getCopy(), nullptr);

    setGameTime(100);
    m.update(); // the start preparation makes the copy and runs the lead-in
    ASSERT_NE(deep->getCopy(), nullptr);
    EXPECT_GE(ptc::getPlayPosition(h), 500.0);
    setGameTime(300);
    m.update();
    // About 200 ms past the lead-in and well inside the interval. It serves as the mark that a
    // restore must fall behind.
    const double running = ptc::getPlayPosition(h);
    // Inside the interval 2 -> 1 restores nothing.
    deep->setState(MP_Emitter::RUNNING);
    EXPECT_DOUBLE_EQ(ptc::getPlayPosition(h), running);
    // From 0, or from outside the interval, the lead-in end comes back.
    deep->setState(MP_Emitter::STOPPED);
    deep->setState(MP_Emitter::RUNNING);
    // The tolerance of 50 ms is one step at the emitter's own 20 frames a second. The next check
    // adds that the position really went back.
    EXPECT_NEAR(ptc::getPlayPosition(h), 500.0, 50.0);
    EXPECT_LT(ptc::getPlayPosition(h), running);
    ptc::restartEmitter(h);
    deep->setState(MP_Emitter::FINISHING);
    EXPECT_NEAR(ptc::getPlayPosition(h), 500.0, 50.0);
    // Restoring the lead-in must not lose the interrupt flag that entering state 2 sets.
    EXPECT_TRUE(ptc::getInterrupt(h));
}

TEST_F(ParticleManagerTest, CopiesShareOneCacheFilePerSignature) {
    MP_Manager& m = manager();
    load(m);
    setGameTime(1234);
    const std::int32_t deep = m.findEmitter("deep")->getHandle();
    // No update has run yet, so the source's start is still pending. Duplicating forces it, and
    // with it the making of the shared copy, before the first duplicate is returned.
    const std::int32_t a = m.duplicateEmitter(deep); // the source gets its start now
    const std::int32_t b = m.duplicateEmitter(deep);
    ruvo::MP_Copy* copy = m.getEmitter(deep)->getCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(m.getEmitter(a)->getCopy(), copy);
    EXPECT_EQ(m.getEmitter(b)->getCopy(), copy);
    // Three emitters use the copy, yet the count is 1, because init() turned copy mode on and the
    // copy is then kept for the run. Without that mode the same steps give 3, as a later test
    // shows.
    EXPECT_EQ(copy->getReferenceCount(), 1) << "one copy for the whole run";
    EXPECT_EQ(ruvo::toString(copy->getFileName().getText()), cachePath("mp0"));
    EXPECT_EQ(copy->getSignature(), ptc::getSignature(deep));
    struct stat info {};
    EXPECT_EQ(::stat(cachePath("mp0").c_str(), &info), 0);

    const std::int32_t c = m.duplicateEmitter(m.findEmitter("deep2")->getHandle());
    EXPECT_EQ(m.getCopyCount(), 2);
    EXPECT_EQ(ruvo::toString(m.getEmitter(c)->getCopy()->getFileName().getText()),
              cachePath("mp1"));

    // Copies of one signature start from the same state.
    setGameTime(1300);
    // The last update time is still 0, so this step of 1300 ms is above the 500 ms limit and is
    // cut short. The quads counted next therefore come from the restored lead-in, not from time
    // played since.
    m.update();
    EXPECT_EQ(quads(a), quads(b));
    EXPECT_GT(quads(a), 0);
    ptc::ParticleGroup ga, gb;
    ptc::ParticleQuad qa, qb;
    // nextParticleQuad() takes no handle and reads on from the latest firstParticleGroup(). Each
    // pair of calls must finish before the other emitter's group is opened.
    ASSERT_EQ(ptc::firstParticleGroup(a, &ga), ptc::kSuccess);
    ASSERT_EQ(ptc::nextParticleQuad(&qa), ptc::kSuccess);
    ASSERT_EQ(ptc::firstParticleGroup(b, &gb), ptc::kSuccess);
    ASSERT_EQ(ptc::nextParticleQuad(&qb), ptc::kSuccess);
    EXPECT_EQ(qa.corners[0].x, qb.corners[0].x);
    EXPECT_EQ(qa.corners[0].y, qb.corners[0].y);

    // A stale cache from an earlier run under the same name is removed first.
    ruvo::MP_Copy::resetNaming();
    // Naming starts at mp0 again while the mp0 file written for "deep" is still on disk. The first
    // copy made now is for "deep2", whose signature differs, so reading the old file instead of
    // removing it would be noticed and logged.
    MP_Manager& again = manager();
    load(again);
    testsupport::LogCapture log;
    const std::int32_t fresh = again.duplicateEmitter(again.findEmitter("deep2")->getHandle());
    EXPECT_EQ(ruvo::toString(again.getEmitter(fresh)->getCopy()->getFileName().getText()),
              cachePath("mp0"));
    EXPECT_FALSE(log.contains("ignored")) << "the old file was removed, not read";
}

TEST_F(ParticleManagerTest, LoadedEmittersOfOneSignatureShareTheirCopy) {
    MP_Manager& m = manager();
    load(m);
    load(m); // every emitter twice: equal definitions, equal signatures
    setGameTime(100);
    m.update(); // every start preparation runs
    std::vector<MP_Emitter*> deep;
    // findEmitter() gives just one emitter per name, so both "deep" emitters have to be gathered
    // by walking the handles.
    for (std::int32_t id = m.getFirstEmitterId(); id; id = m.getNextEmitterId(id))
        if (std::string(ptc::getEmitterName(id)) == "deep")
            deep.push_back(m.getEmitter(id));
    ASSERT_EQ(deep.size(), 2u);
    ASSERT_NE(deep[0]->getCopy(), nullptr);
    EXPECT_EQ(deep[1]->getCopy(), deep[0]->getCopy());
    EXPECT_EQ(m.getCopyCount(), 2) << "one for deep, one for deep2";
    EXPECT_EQ(ptc::getPlayPosition(deep[1]->getHandle()),
              ptc::getPlayPosition(deep[0]->getHandle()));
}

TEST_F(ParticleManagerTest, WithoutCopyModeCopiesAreCountedAndFreedWithTheirLastUser) {
    MP_Manager& m = manager(false);
    EXPECT_FALSE(m.getCopyMode());
    load(m);
    const std::int32_t deep = m.findEmitter("deep")->getHandle();
    const std::int32_t a = m.duplicateEmitter(deep);
    const std::int32_t b = m.duplicateEmitter(deep);
    ruvo::MP_Copy* copy = m.getEmitter(deep)->getCopy();
    // The source and its two duplicates each hold a reference. Deleting both duplicates brings it
    // down to 1.
    EXPECT_EQ(copy->getReferenceCount(), 3);
    m.deleteEmitter(a);
    m.deleteEmitter(b);
    EXPECT_EQ(copy->getReferenceCount(), 1);
    EXPECT_EQ(m.getCopyCount(), 1);
    // This frees the copy, so the pointer taken above dangles from here on and only the manager's
    // count is read.
    m.deleteEmitter(deep);
    EXPECT_EQ(m.getCopyCount(), 0);
    struct stat info {};
    EXPECT_EQ(::stat(cachePath("mp0").c_str(), &info), 0) << "the cache file stays";
    // Without copy mode a new start finds no shared copy: a new one, a new name.
    const std::int32_t again = m.duplicateEmitter(m.findEmitter("deep2")->getHandle());
    EXPECT_EQ(ruvo::toString(m.getEmitter(again)->getCopy()->getFileName().getText()),
              cachePath("mp1"));
}

TEST_F(ParticleManagerTest, ANameThatCannotBeFreedGrowsThePrefixABoundedNumberOfTimes) {
    // A folder under the first name cannot be removed: the prefix grows by one random digit,
    // drawn after seeding the runtime's generator with the game time.
    setGameTime(777);
    // Seeding with the same game time repeats the digits the naming code will draw, so the names
    // can be worked out in advance. If the digits were 4 and then 1, the names would be mp0, mp40
    // and mp410. The game time must stay at 777 for the rest of the test, or the second half would
    // draw others.
    win::srand(777);
    std::string prefix = "mp";
    std::vector<std::string> tried;
    for (int i = 0; i < 16; ++i) {
        tried.push_back(prefix + "0");
        prefix += char('0' + win::rand() % 10);
    }
    ASSERT_EQ(::mkdir(cachePath(tried[0]).c_str(), 0700), 0);
    // A file inside makes the folder impossible to remove even with a call that deletes empty
    // folders. Its content is read back later to show that it was left alone.
    testsupport::writeFile(cachePath(tried[0]) + "/keep", "x");

    MP_Manager& m = manager();
    load(m);
    const std::int32_t copy = m.duplicateEmitter(m.findEmitter("deep")->getHandle());
    EXPECT_EQ(ruvo::toString(m.getEmitter(copy)->getCopy()->getFileName().getText()),
              cachePath(tried[1]));
    EXPECT_EQ(testsupport::readFile(cachePath(tried[0]) + "/keep"), "x");

    // With every name held, the copy goes without a cache file and says so.
    ruvo::MP_Copy::resetNaming();
    // Starts at 1 because the first name is still held by its folder. The name after it is now a
    // cache file from the first half and must be unlinked before a folder can take its place.
    for (std::size_t i = 1; i < tried.size(); ++i) {
        ::unlink(cachePath(tried[i]).c_str());
        ASSERT_EQ(::mkdir(cachePath(tried[i]).c_str(), 0700), 0) << tried[i];
        testsupport::writeFile(cachePath(tried[i]) + "/keep", "x");
    }
    MP_Manager& other = manager();
    load(other);
    testsupport::LogCapture log;
    const std::int32_t bare = other.duplicateEmitter(other.findEmitter("deep")->getHandle());
    ASSERT_NE(other.getEmitter(bare)->getCopy(), nullptr);
    EXPECT_TRUE(other.getEmitter(bare)->getCopy()->getFileName().isEmpty());
    EXPECT_TRUE(
        log.contains("MP_Copy::attach() No free lead-in cache name in '" + folder.path() + "/'"))
        << log.text();
    EXPECT_GE(ptc::getPlayPosition(bare), 500.0) << "the lead-in ran all the same";
}

TEST_F(ParticleManagerTest, AtlasChangesKeepTheListInStepAndBadIndexesAreSkipped) {
    MP_Manager& m = manager();
    load(m);
    m.refreshAtlases();
    ASSERT_EQ(m.getAtlasCount(), 2);
    // Kept to tell the surviving atlas by identity: the entry that moves down must be the same
    // object, not a new one built from the same picture.
    ruvo::MP_Atlas* second = m.getAtlas(1);
    // Deleting every emitter of the first atlas deletes it: the later one moves down.
    m.deleteEmitter(m.findEmitter("spark")->getHandle());
    m.deleteEmitter(m.findEmitter("smoke")->getHandle());
    m.deleteEmitter(m.findEmitter("deep")->getHandle());
    m.deleteEmitter(m.findEmitter("deep2")->getHandle());
    m.deleteEmitter(m.findEmitter("slow")->getHandle());
    m.refreshAtlases();
    ASSERT_EQ(m.getAtlasCount(), 1);
    EXPECT_EQ(m.getAtlas(0), second);
    EXPECT_EQ(m.getAtlas(1), nullptr);

    // A change for an atlas this manager does not have is logged and skipped.
    MP_Manager& stranger = manager();
    // Deleting the last user of b.png queues an atlas change in the kit, which belongs to no
    // particular manager. Whichever manager refreshes next takes it; here that is the stranger
    // with no atlases, so index 0 is out of range for it and the list of m keeps its one entry.
    m.deleteEmitter(m.findEmitter("other")->getHandle());
    testsupport::LogCapture log;
    stranger.refreshAtlases();
    EXPECT_TRUE(log.contains("MP_Manager::refreshAtlases() Atlas change of kind 1 for atlas 0 "
                             "of 0 skipped"))
        << log.text();
    EXPECT_EQ(m.getAtlasCount(), 1);
}

TEST_F(ParticleManagerTest, RunTimeAtlasesAreBuiltForNewEmittersAndPictureAtlasesRecreated) {
    // The texture names a picture of its own and the document has no atlas element, so the emitter
    // is not ready until a refresh builds an atlas at run time. That atlas is 1024 by 1024 with no
    // image name, though the picture is only 8 by 8.
    const std::string runtime = "<particles version=\"1\">"
                                "<texture name=\"t\" image=\"t.png\" width=\"8\" height=\"8\"/>"
                                "<emitter name=\"e\"><layer texture=\"t\"/></emitter>"
                                "</particles>";
    MP_Manager& m = manager();
    load(m, runtime);
    MP_Emitter* e = m.findEmitter("e");
    EXPECT_FALSE(e->isAtlasReady());
    m.refreshAtlases();
    EXPECT_TRUE(e->isAtlasReady());
    ASSERT_EQ(m.getAtlasCount(), 1);
    EXPECT_TRUE(m.getAtlas(0)->getImageName().isEmpty());
    EXPECT_EQ(m.getAtlas(0)->getWidth(), 1024);
    EXPECT_EQ(m.getAtlas(0)->getHeight(), 1024);
    ruvo::MP_Atlas* filled = m.getAtlas(0);

    // A rebuild keeps the run-time atlas and makes picture atlases anew from their names.
    load(m);
    // The sample's atlases are appended after the run-time one, which fixes the order checked
    // below: run-time at 0, a.png at 1, b.png at 2.
    m.refreshAtlases();
    ASSERT_EQ(m.getAtlasCount(), 3);
    m.recreateAtlases();
    ASSERT_EQ(m.getAtlasCount(), 3);
    EXPECT_EQ(m.getAtlas(0), filled);
    EXPECT_STREQ(m.getAtlas(1)->getImageName().getText(), "a.png");
    EXPECT_EQ(m.getAtlas(1)->getWidth(), 64);
    EXPECT_STREQ(m.getAtlas(2)->getImageName().getText(), "b.png");
    ptc::AtlasChange change;
    // The kit's queue of changes must be empty after the rebuild; a change left over would be
    // taken by the next refresh.
    EXPECT_EQ(ptc::nextAtlasChange(&change), ptc::kFailure) << "the refill was applied";
}

TEST(ParticleStrings, NarrowStringOperations) {
    ruvo::MP_String s("Hello");
    EXPECT_EQ(s.length(), 5);
    // Indexes are clamped instead of refused: below 0 gives the first character, the length itself
    // gives the terminator, and anything beyond gives the last character. An empty string gives
    // the terminator even for index 3.
    EXPECT_EQ(s[-3], 'H');
    EXPECT_EQ(s[1], 'e');
    EXPECT_EQ(s[5], '\0');
    EXPECT_EQ(s[99], 'o');
    EXPECT_EQ(s.find('l'), 2);
    EXPECT_EQ(s.find("lo"), 3);
    EXPECT_EQ(s.find("x"), -1);
    EXPECT_STREQ(s.substring(1, 3).getText(), "ell");
    // The second argument is a count, cut to what is left: from 3 in a text of 5 only two
    // characters remain. A negative start, as in from(-2) below, counts as 0.
    EXPECT_STREQ(s.substring(3, 99).getText(), "lo");
    EXPECT_STREQ(s.left(2).getText(), "He");
    EXPECT_STREQ(s.from(-2).getText(), "Hello");
    ruvo::MP_String t = s + ruvo::MP_String(", ") + 'w';
    t += "orld";
    EXPECT_STREQ(t.getText(), "Hello, world");
    t.toUpper();
    EXPECT_STREQ(t.getText(), "HELLO, WORLD");
    t.toLower();
    t.reverse();
    EXPECT_STREQ(t.getText(), "dlrow ,olleh");
    EXPECT_TRUE(ruvo::MP_String("a") < ruvo::MP_String("b"));
    EXPECT_TRUE(ruvo::MP_String("b") > ruvo::MP_String("a"));
    EXPECT_TRUE(ruvo::MP_String("a") != ruvo::MP_String("b"));
    EXPECT_TRUE(ruvo::MP_String().isEmpty());
    EXPECT_STREQ(ruvo::MP_String(nullptr).getText(), "");
    EXPECT_EQ(ruvo::MP_String()[3], '\0');
}

TEST(ParticleStrings, WideStringsConvertOneBytePerUnit) {
    // Each byte becomes one 16-bit unit of the same value, with no UTF-8 decoding, so 0xE9 turns
    // into U+00E9 and goes back unchanged.
    ruvo::MP_StringW w("caf\xe9");
    EXPECT_EQ(w.length(), 4);
    EXPECT_EQ(w.getText()[3], u'\u00e9');
    EXPECT_STREQ(w.getNarrowCopy(), "caf\xe9");
    ruvo::MP_StringW joined = w + ruvo::MP_StringW(u" \u2603!");
    // The units are c, a, f, U+00E9, a space and then U+2603 at index 5. That one does not fit in
    // a byte, so the copy ends after five characters and the "!" behind it is lost too.
    EXPECT_STREQ(joined.getNarrowCopy(), "caf\xe9 ") << "the narrow copy stops above 255";
    EXPECT_EQ(joined.find(u"\u2603"), 5);
    EXPECT_EQ(joined.find(u"x"), -1);
    ruvo::MP_StringW upper(u"abc");
    upper.toUpper();
    EXPECT_TRUE(upper == ruvo::MP_StringW("ABC"));
    upper.reverse();
    upper.toLower();
    EXPECT_TRUE(upper == ruvo::MP_StringW(u"cba"));
    EXPECT_TRUE(ruvo::MP_StringW('x') == ruvo::MP_StringW(u"x"));
    EXPECT_TRUE(ruvo::MP_StringW("a") < ruvo::MP_StringW("b"));
}

TEST(ParticleStrings, RecordsRoundTripAndDamagedOnesChangeNothing) {
    testsupport::TempFolder folder;
    const std::string path = folder.path() + "/strings.bin";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(ruvo::MP_String("narrow").write(out));
    EXPECT_TRUE(ruvo::MP_StringW(u"wide \u2603").write(out));
    EXPECT_TRUE(ruvo::MP_String(std::string(40000, 'x').c_str()).write(out));
    std::fclose(out);

    std::FILE* in = std::fopen(path.c_str(), "rb");
    ruvo::MP_String narrow;
    ruvo::MP_StringW wide;
    ruvo::MP_String longOne;
    // Records are read back in the order they were written, each with the string type that wrote
    // it.
    EXPECT_TRUE(narrow.read(in));
    EXPECT_TRUE(wide.read(in));
    EXPECT_TRUE(longOne.read(in));
    EXPECT_STREQ(narrow.getText(), "narrow");
    EXPECT_TRUE(wide == ruvo::MP_StringW(u"wide \u2603"));
    EXPECT_EQ(longOne.length(), 32767) << "at most 32767 characters a record";
    ruvo::MP_String kept("kept");
    EXPECT_FALSE(kept.read(in)) << "nothing left";
    std::fclose(in);
    EXPECT_STREQ(kept.getText(), "kept");

    // A count above 32767, or more than the bytes there, is refused.
    for (const std::string& bytes : {std::string("\xff\xff"), std::string("\x10\0"
                                                                          "ab",
                                                                          4)}) {
        // The first input gives a count of 65535, above the limit. The second gives a count of 16
        // followed by only two characters; its length of 4 is passed explicitly because the text
        // contains a zero byte that would otherwise end it. In both cases the target must keep its
        // old text.
        testsupport::writeFile(path, bytes);
        in = std::fopen(path.c_str(), "rb");
        EXPECT_FALSE(kept.read(in));
        std::fclose(in);
        EXPECT_STREQ(kept.getText(), "kept");
    }
}

} // namespace
