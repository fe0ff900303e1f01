// The saved payload: what a save gives back to a fresh manager, its layout, damaged and foreign
// payloads, and the saves that write nothing.
#include "core/device_manager.h"
#include "core/murmur_hash.h"
#include "core/safe_file.h"
#include "profile/profile_archive.h"
#include "profile/profile_manager.h"
#include "profile_manager_fixture.h"
#include "window/display.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using grv::LevelRecord;
using grv::ProfileBuffer;
using grv::ProfileManager;
using Bytes = std::vector<std::uint8_t>;

// Offsets in the payload of a profile named by n UTF-16 units.
std::size_t launchCountAt(std::size_t n) {
    return 2 + 2 * n + 4 + 4 + 1 + 1;
}
std::size_t markerAt(std::size_t n) {
    return 2 + 2 * n + 364;
}

void putInt(Bytes& bytes, std::size_t at, std::int32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
}

std::int32_t getInt(const Bytes& bytes, std::size_t at) {
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// A wide desktop, so the device may go full screen; the real displays come back afterwards.
struct WideDesktop {
    WideDesktop() { win::setDisplaySetup(testsupport::displayOf(1920, 1080, {{1920, 1080}})); }
    ~WideDesktop() { win::setDisplaySetup(std::nullopt); }
};

class ProfilePayloadTest : public profiletest::ProfileManagerTest {
protected:
    static Bytes payloadOf(ProfileManager& pm) {
        ProfileBuffer buffer;
        pm.writePayload(buffer);
        return Bytes(buffer.getData(), buffer.getData() + buffer.getPosition());
    }
    // Reads bytes as a payload into pm.
    static bool readInto(ProfileManager& pm, const Bytes& bytes) {
        ProfileBuffer buffer;
        buffer.write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        buffer.rewind();
        return pm.readPayload(buffer);
    }
    // Writes bytes as the profile file at path, enciphered as the game writes it.
    static void writeProfileFile(const std::string& path, const Bytes& bytes) {
        grv::ProfileArchive archive(grv::profilePassPhrase());
        archive.getBuffer().write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        ASSERT_TRUE(archive.saveToFile(path));
    }

    // A profile with every saved field away from its default.
    void fillProfile(ProfileManager& pm) {
        pm.storeCamera({1.5f, -2, 3}, {4, 5, 6.25f}, 0.75f, -1, 2.5f);
        pm.setAvatar(4);
        const std::int32_t benchmark[7] = {3, 1, 4, 1, 5, 9, 2};
        pm.setDeviceBenchmark(benchmark);
        pm.setLaunchCount(6);
        pm.setChosenEffect(0, 3);
        pm.setChosenEffect(2, 17);
        pm.markHelpShown(41);
        pm.markHelpShown(10);
        pm.markMapHint(3);
        pm.setHintsOff(true);
        pm.getStatistics()[0] = 12;
        pm.getStatistics()[22] = -5;
        pm.setCurrentLevelByName("b_two");
        pm.getLevels().at("b_two")->flags = LevelRecord::FLAG_OPEN | LevelRecord::FLAG_DONE;
        pm.getLevels().at("b_two")->bestTime = 99000;
        pm.getLevels().at("b_two")->playCount = 4;
        pm.getLevels().at("b_two")->timeLimit = 12345;
        pm.getLevels().at("c_one")->localizedName.reset();
    }
};

TEST_F(ProfilePayloadTest, ASaveReadByAFreshManagerGivesEverythingBack) {
    Bytes saved;
    {
        ProfileManager& pm = make();
        ASSERT_TRUE(pm.createProfile(u"Ann"));
        fillProfile(pm);
        ASSERT_TRUE(pm.saveProfile());
        saved = payloadOf(pm);
    }
    ProfileManager& pm = make();
    ASSERT_TRUE(pm.isProfileLoaded());
    EXPECT_EQ(pm.getPlayerName(), u"Ann");
    EXPECT_EQ(pm.getLaunchCount(), 7);
    ruvo::Vector3f position, target;
    float blend = 0, ratio = 0;
    std::int32_t direction = 0;
    pm.restoreCamera(position, target, blend, direction, ratio);
    EXPECT_TRUE(pm.isCameraSaved());
    EXPECT_EQ(position.x, 1.5f);
    EXPECT_EQ(target.z, 6.25f);
    EXPECT_EQ(blend, 0.75f);
    EXPECT_EQ(direction, -1);
    EXPECT_EQ(ratio, 2.5f);
    EXPECT_EQ(pm.getAvatar(), 4);
    EXPECT_TRUE(pm.isFemaleAvatar());
    std::int32_t benchmark[7] = {};
    pm.getDeviceBenchmark(benchmark);
    EXPECT_EQ(benchmark[5], 9);
    EXPECT_EQ(pm.getChosenEffect(0), 3);
    EXPECT_EQ(pm.getChosenEffect(2), 17);
    EXPECT_TRUE(pm.getHintsOff());
    pm.setHintsOff(false);
    EXPECT_TRUE(pm.isHelpNotificationDone(41));
    EXPECT_FALSE(pm.isHelpNotificationDone(40));
    EXPECT_EQ(pm.getMapHint(3), 1);
    EXPECT_EQ(pm.getMapHintCount(), 1);
    EXPECT_EQ(pm.getStatistics()[22], -5);

    const LevelRecord& two = *pm.getLevels().at("b_two");
    EXPECT_EQ(two.index, 1);
    EXPECT_EQ(two.flags, 3);
    EXPECT_EQ(two.bestTime, 99000);
    EXPECT_EQ(two.playCount, 4);
    EXPECT_EQ(two.timeLimit, 12345); // the profile's value wins over the level list's
    EXPECT_EQ(two.giver, grv::GIVER_MAYOR);
    EXPECT_EQ(two.scene, "scene_town");
    ASSERT_EQ(two.requirements.size(), 1u);
    EXPECT_EQ(two.requirements[0].requiredLid, 1);
    EXPECT_EQ(pm.getLevels().at("c_one")->localizedName, ""); // a missing key comes back empty
    EXPECT_EQ(pm.getNextIndex(), 3);

    // Saved again, the payload differs only in the launch count.
    pm.setHintsOff(true);
    Bytes again = payloadOf(pm);
    ASSERT_EQ(again.size(), saved.size());
    EXPECT_EQ(getInt(again, launchCountAt(3)), getInt(saved, launchCountAt(3)) + 1);
    putInt(again, launchCountAt(3), getInt(saved, launchCountAt(3)));
    EXPECT_EQ(again, saved);
}

TEST_F(ProfilePayloadTest, TheLayoutOfAProfileWithoutLevels) {
    std::filesystem::remove("store/levels.xml");
    ProfileManager& pm = make();
    ASSERT_TRUE(pm.createProfile(u"Ann"));
    const Bytes payload = payloadOf(pm);
    ASSERT_EQ(payload.size(), 460u);
    EXPECT_EQ(getInt(payload, markerAt(3)), 56);
    EXPECT_EQ(getInt(payload, markerAt(3) + 4), 0); // no levels
    EXPECT_EQ(payload[0], 3);                       // the name's length, then its units
    EXPECT_EQ(payload[2], 'A');
    EXPECT_EQ(payload[3], 0);
    EXPECT_EQ(fs::file_size(pathOf(u"Ann")), 500u);
}

// Every flag is one byte, 1 when set and 0 when not, at its own place.
TEST_F(ProfilePayloadTest, FlagsAreSavedAsOneByteOfZeroOrOne) {
    WideDesktop desktop;
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    const bool cursorBefore = device.isSystemCursor();
    const bool fullscreenBefore = device.isFullscreen();
    ProfileManager& pm = make();
    ASSERT_TRUE(pm.createProfile(u"Ann"));
    // Offsets after the name of three units.
    const std::size_t cursorAt = 16, fullscreenAt = 17, cameraAt = 86, tutorialAt = 274,
                      hintsAt = 275;
    for (const bool on : {true, false}) {
        device.setSystemCursor(on);
        ASSERT_TRUE(device.setFullscreen(on));
        if (on)
            pm.storeCamera({1, 2, 3}, {4, 5, 6}, 0.5f, 1, 2.0f);
        else
            ASSERT_TRUE(pm.createProfile(u"Bob")); // a new profile clears the camera memory
        pm.setTutorialOff(on);
        pm.setHintsOff(on);
        const Bytes payload = payloadOf(pm);
        const std::uint8_t expected = on ? 1 : 0;
        EXPECT_EQ(payload[cursorAt], expected) << on;
        EXPECT_EQ(payload[fullscreenAt], expected) << on;
        EXPECT_EQ(payload[cameraAt], expected) << on;
        EXPECT_EQ(payload[tutorialAt], expected) << on;
        EXPECT_EQ(payload[hintsAt], expected) << on;
        // The bytes around them are no flags of this state.
        EXPECT_EQ(getInt(payload, launchCountAt(3)), pm.getLaunchCount()) << on;
        EXPECT_EQ(getInt(payload, cameraAt + 1), pm.getAvatar()) << on;
    }
    device.setSystemCursor(cursorBefore);
    device.setFullscreen(fullscreenBefore);
}

TEST_F(ProfilePayloadTest, TheReservedBlockAndOtherVolumesComeBack) {
    ProfileManager& pm = make();
    ASSERT_TRUE(pm.createProfile(u"Ann"));
    Bytes payload = payloadOf(pm);
    for (std::size_t i = payload.size() - 80; i < payload.size(); ++i)
        payload[i] = static_cast<std::uint8_t>(i);
    const float music = 0.25f, effects = 0.5f;
    std::memcpy(payload.data() + 8, &music, 4);
    std::memcpy(payload.data() + 12, &effects, 4);
    ASSERT_TRUE(readInto(pm, payload));
    // Without a sound manager the volumes last loaded are saved.
    Bytes again = payloadOf(pm);
    putInt(again, launchCountAt(3), getInt(payload, launchCountAt(3)));
    EXPECT_EQ(again, payload);
}

// The start-up loads the last profile first and clears the reserved block after it.
TEST_F(ProfilePayloadTest, AFreshManagerDropsTheReservedBlockItLoaded) {
    Bytes payload;
    {
        ProfileManager& pm = make();
        ASSERT_TRUE(pm.createProfile(u"Ann"));
        ASSERT_TRUE(pm.saveProfile());
        payload = payloadOf(pm);
    }
    for (std::size_t i = payload.size() - 80; i < payload.size(); ++i)
        payload[i] = 0xA5;
    writeProfileFile(pathOf(u"Ann"), payload);
    ProfileManager& pm = make();
    ASSERT_TRUE(pm.isProfileLoaded());
    const Bytes now = payloadOf(pm);
    ASSERT_EQ(now.size(), payload.size());
    EXPECT_EQ(Bytes(now.end() - 80, now.end()), Bytes(80, 0));
}

// A level added to the store after the profile was written comes after the profile's own. The
// list is merged by the load and again by the construction, which adds nothing the second time.
TEST_F(ProfilePayloadTest, AFreshManagerAddsLevelsTheProfileDidNotKnow) {
    {
        ProfileManager& pm = make();
        ASSERT_TRUE(pm.createProfile(u"Ann"));
    }
    std::string list = profiletest::kSmallLevelList;
    list.insert(
        list.rfind("</levels>"),
        "  <level lid=\"4\" name=\"d_four\" scene=\"scene_town\"/>\n  <level lid=\"5\"/>\n");
    testsupport::writeFile("store/levels.xml", list);
    testsupport::LogCapture log;
    ProfileManager& pm = make();
    ASSERT_TRUE(pm.isProfileLoaded());
    ASSERT_EQ(pm.getLevels().size(), 4u);
    EXPECT_EQ(pm.getLevels().at("d_four")->index, 3);
    EXPECT_EQ(pm.getLevels().at("d_four")->flags, 0);
    EXPECT_EQ(pm.getNextIndex(), 4);
    EXPECT_EQ(log.count("LevelsDatabase::updateData() A level without a name is skipped"), 2);
}

TEST_F(ProfilePayloadTest, TheSystemCursorIsSavedFromTheDeviceAndAppliedOnLoading) {
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    const bool before = device.isSystemCursor();
    ProfileManager& pm = make();
    for (const bool on : {true, false}) {
        device.setSystemCursor(on);
        ASSERT_TRUE(pm.createProfile(on ? u"On" : u"Off"));
        device.setSystemCursor(!on);
        pm.selectProfile(pm.findProfileByName(on ? u"On" : u"Off"));
        EXPECT_EQ(device.isSystemCursor(), on);
    }
    device.setSystemCursor(before);
}

TEST_F(ProfilePayloadTest, TheFullScreenStateIsSavedFromTheDeviceAndAppliedOnLoading) {
    WideDesktop desktop;
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    const bool before = device.isFullscreen();
    ProfileManager& pm = make();
    for (const bool on : {true, false}) {
        ASSERT_TRUE(device.setFullscreen(on));
        ASSERT_TRUE(pm.createProfile(on ? u"On" : u"Off"));
        ASSERT_TRUE(device.setFullscreen(!on));
        pm.selectProfile(pm.findProfileByName(on ? u"On" : u"Off"));
        EXPECT_EQ(device.isFullscreen(), on);
        EXPECT_EQ(pm.getFullscreen(), on);
    }
    // The start-up applies the last profile's preference too.
    ASSERT_TRUE(device.setFullscreen(true));
    make();
    EXPECT_FALSE(device.isFullscreen());
    device.setFullscreen(before);
}

TEST_F(ProfilePayloadTest, APayloadWithoutTheMarkerKeepsTheLevelList) {
    ProfileManager& pm = make();
    ASSERT_TRUE(pm.createProfile(u"Ann"));
    Bytes payload = payloadOf(pm);
    putInt(payload, markerAt(3), 55);
    payload[markerAt(3) - 92 - 4 - 1] = 1; // hints off, just before the unlock flags
    payload.resize(markerAt(3) + 4 + 4);   // a count, and no records
    putInt(payload, markerAt(3) + 4, 0);
    writeProfileFile(pathOf(u"Ann"), payload);
    EXPECT_FALSE(pm.loadProfile());
    EXPECT_TRUE(pm.getHintsOff()); // the settings are read
    EXPECT_EQ(pm.getLevels().size(), 3u);
    EXPECT_FALSE(pm.takeBrokenProfileFlag());
}

TEST_F(ProfilePayloadTest, APayloadCutShortReadsAsFarAsItGoes) {
    ProfileManager& pm = make();
    ASSERT_TRUE(pm.createProfile(u"Ann"));
    pm.setAvatar(1);
    pm.setHintsOff(true);
    Bytes payload = payloadOf(pm);
    const std::int32_t launches = pm.getLaunchCount();
    // Cut inside the camera: the launch count comes, the avatar and later fields keep theirs.
    const std::int32_t avatar5 = 5;
    std::memcpy(payload.data() + launchCountAt(3) + 4 + 28 + 24 + 12 + 1, &avatar5, 4);
    payload.resize(launchCountAt(3) + 4 + 28 + 10);
    pm.setAvatar(2);
    pm.setHintsOff(false);
    EXPECT_FALSE(readInto(pm, payload));
    EXPECT_EQ(pm.getLaunchCount(), launches + 1);
    EXPECT_EQ(pm.getAvatar(), 2);
    EXPECT_FALSE(pm.getHintsOff());
    EXPECT_EQ(pm.getLevels().size(), 3u);
}

TEST_F(ProfilePayloadTest, DamagedCountsEndTheListWithoutAllocating) {
    ProfileManager& pm = make();
    ASSERT_TRUE(pm.createProfile(u"Ann"));
    const Bytes good = payloadOf(pm);
    const std::size_t count = markerAt(3) + 4;
    {
        // A giant or negative level count: nothing is made, the list stays.
        for (std::int32_t bad : {0x7fffffff, -1, 1000}) {
            Bytes payload = good;
            putInt(payload, count, bad);
            EXPECT_FALSE(readInto(pm, payload)) << bad;
            EXPECT_EQ(pm.getLevels().size(), 3u) << bad;
            EXPECT_EQ(pm.getNextIndex(), 3) << bad;
        }
    }
    // The first record in name order is "a_three": its requirement count follows its play
    // count, after the key, index, four strings and six numbers.
    std::size_t at = count + 4;
    auto skipString = [&](const Bytes& bytes) {
        std::uint16_t length = 0;
        std::memcpy(&length, bytes.data() + at, 2);
        at += 2 + length;
    };
    skipString(good);
    at += 4;
    for (int i = 0; i < 4; ++i)
        skipString(good);
    at += 6 * 4;
    ASSERT_EQ(getInt(good, at), 1);
    for (std::int32_t bad : {0x7fffffff, -3}) {
        Bytes payload = good;
        putInt(payload, at, bad);
        EXPECT_FALSE(readInto(pm, payload)) << bad;
        ASSERT_EQ(pm.getLevels().size(), 1u) << bad; // the list ends at that record
        EXPECT_TRUE(pm.getLevels().at("a_three")->requirements.empty());
        EXPECT_EQ(pm.getCachedLevel(), nullptr);
    }
    EXPECT_TRUE(readInto(pm, good));
    EXPECT_EQ(pm.getLevels().size(), 3u);
}

TEST_F(ProfilePayloadTest, NoCurrentProfileSavesNothing) {
    ProfileManager& pm = make();
    EXPECT_FALSE(pm.saveProfile());
    EXPECT_FALSE(fs::exists(lastProfile()));
    EXPECT_FALSE(pm.loadProfile());
    pm.selectProfile(nullptr);
    EXPECT_EQ(pm.getCurrentProfile(), nullptr);
}

TEST_F(ProfilePayloadTest, AFailedSaveKeepsTheOldFileAndTheLastProfile) {
    ProfileManager& pm = make();
    ASSERT_TRUE(pm.createProfile(u"Ann"));
    ASSERT_TRUE(pm.createProfile(u"Bob"));
    pm.selectProfile(pm.findProfileByName(u"Ann"));
    const std::string before = testsupport::readFile(pathOf(u"Ann"));
    const std::string last = testsupport::readFile(lastProfile());
    pm.setHintsOff(true);
    // Only the first write fails: a lastprofile rewritten before or after the failed profile
    // would go through.
    int writes = 0;
    ruvo::setSaveFaultHook(
        [&writes](ruvo::SaveStep step) { return step == ruvo::SaveStep::WRITE && writes++ == 0; });
    EXPECT_FALSE(pm.saveProfile());
    ruvo::setSaveFaultHook({});
    EXPECT_EQ(testsupport::readFile(pathOf(u"Ann")), before);
    EXPECT_EQ(testsupport::readFile(lastProfile()), last); // still Bob's
    EXPECT_TRUE(pm.saveProfile());
    EXPECT_EQ(testsupport::readFile(lastProfile()), pathOf(u"Ann"));
}

TEST_F(ProfilePayloadTest, AnUnchangedSaveLeavesTheFileAlone) {
    ProfileManager& pm = make();
    ASSERT_TRUE(pm.createProfile(u"Ann"));
    struct stat first {};
    ASSERT_EQ(::stat(pathOf(u"Ann").c_str(), &first), 0);
    fs::remove(lastProfile());
    EXPECT_TRUE(pm.saveProfile());
    struct stat second {};
    ASSERT_EQ(::stat(pathOf(u"Ann").c_str(), &second), 0);
    EXPECT_EQ(second.st_ino, first.st_ino); // a write would have renamed a new file over it
    EXPECT_EQ(second.st_mtim.tv_nsec, first.st_mtim.tv_nsec);
    EXPECT_FALSE(fs::exists(lastProfile())); // not rewritten either

    pm.setTutorialOff(true); // a changed setting is written
    EXPECT_TRUE(pm.saveProfile());
    struct stat third {};
    ASSERT_EQ(::stat(pathOf(u"Ann").c_str(), &third), 0);
    EXPECT_NE(third.st_ino, first.st_ino);
    EXPECT_TRUE(fs::exists(lastProfile()));

    fs::remove(pathOf(u"Ann")); // a file gone is written again
    EXPECT_TRUE(pm.saveProfile());
    EXPECT_TRUE(fs::exists(pathOf(u"Ann")));
    const std::uintmax_t size = fs::file_size(pathOf(u"Ann"));
    testsupport::writeFile(pathOf(u"Ann"), "short"); // so is one of another size
    EXPECT_TRUE(pm.saveProfile());
    EXPECT_EQ(fs::file_size(pathOf(u"Ann")), size);
    EXPECT_TRUE(make().getTutorialOff());
}

TEST_F(ProfilePayloadTest, SelectingAProfileReadsItAndCountsALaunch) {
    {
        ProfileManager& pm = make();
        ASSERT_TRUE(pm.createProfile(u"Ann"));
        pm.setAvatar(5);
        ASSERT_TRUE(pm.saveProfile());
        ASSERT_TRUE(pm.createProfile(u"Bob")); // a new game keeps the avatar
        pm.setAvatar(1);
        ASSERT_TRUE(pm.saveProfile());
    }
    ProfileManager& pm = make();
    EXPECT_EQ(pm.getPlayerName(), u"Bob");
    EXPECT_EQ(pm.getAvatar(), 1);
    EXPECT_EQ(pm.getLaunchCount(), 1);
    pm.selectProfile(pm.findProfileByName(u"Ann"));
    EXPECT_EQ(pm.getAvatar(), 5);
    EXPECT_EQ(pm.getLaunchCount(), 1);
    pm.selectProfile(pm.findProfileByName(u"Ann")); // the file still holds 0
    EXPECT_EQ(pm.getLaunchCount(), 1);
    ASSERT_TRUE(pm.saveProfile()); // as the front end does after a request
    pm.selectProfile(pm.findProfileByName(u"Ann"));
    EXPECT_EQ(pm.getLaunchCount(), 2);
    // An entry whose file is gone only becomes current.
    fs::remove(pathOf(u"Bob"));
    pm.selectProfile(pm.findProfileByName(u"Bob"));
    EXPECT_EQ(pm.getPlayerName(), u"Bob");
    EXPECT_EQ(pm.getAvatar(), 5);
    EXPECT_FALSE(pm.loadProfile());
    EXPECT_FALSE(pm.takeBrokenProfileFlag());
}

} // namespace
