// The profile list on disk: the first start, which profile is current after a start, the
// refusals of new names, deletion, and files that cannot be read.
#include "core/murmur_hash.h"
#include "profile/profile_manager.h"
#include "profile_manager_fixture.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using grv::ProfileManager;

// Several tests call make() again to play a second start of the game over the same folders. What
// the new manager knows then comes from the files, which is how these tests tell saved state from
// state merely held in memory.
class ProfileListTest : public profiletest::ProfileManagerTest {
protected:
    // A directory iterator gives no fixed order, so the names are sorted before tests compare
    // them.
    std::vector<std::string> usersFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(users()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // These names keep the manager's own order, since that order decides which profile comes
    // first.
    std::vector<std::u16string> listed(const ProfileManager& pm) const {
        std::vector<std::u16string> names;
        for (const grv::ProfileEntry& entry : pm.getProfiles())
            names.push_back(entry.name);
        return names;
    }
};

TEST_F(ProfileListTest, AFirstStartMakesTheFoldersAndReadsNoLastProfile) {
    fs::create_directories(userFolder());
    // The last-profile file exists while the users folder does not. The missing folder marks the
    // first start, so the path in the file must lead neither to a profile nor to the broken flag.
    testsupport::writeFile(lastProfile(), users() + "/1.sav");
    ProfileManager& pm = make();
    EXPECT_TRUE(fs::is_directory(userFolder()));
    EXPECT_TRUE(fs::is_directory(users()));
    EXPECT_TRUE(usersFiles().empty());
    EXPECT_EQ(pm.getProfileCount(), 0u);
    EXPECT_EQ(pm.getCurrentProfile(), nullptr);
    EXPECT_FALSE(pm.isProfileLoaded());
    EXPECT_FALSE(pm.takeBrokenProfileFlag());
    EXPECT_EQ(pm.getPlayerName(), u"");
    EXPECT_EQ(pm.getFolder(), userFolder());
    // The levels and the prices are read all the same.
    EXPECT_EQ(pm.getLevels().size(), 3u);
    EXPECT_EQ(pm.getPrice(327), 327);
}

TEST_F(ProfileListTest, TheLastUsedProfileIsCurrentAfterAStart) {
    {
        // Creating a profile makes it current and records it as the last used one, so Bob replaces
        // Ann here.
        ProfileManager& pm = make();
        ASSERT_TRUE(pm.createProfile(u"Ann"));
        ASSERT_TRUE(pm.createProfile(u"Bob"));
        EXPECT_EQ(pm.getPlayerName(), u"Bob");
    }
    EXPECT_EQ(testsupport::readFile(lastProfile()), pathOf(u"Bob")); // raw bytes, no line end
    ProfileManager& second = make();
    ASSERT_NE(second.getCurrentProfile(), nullptr);
    EXPECT_EQ(second.getPlayerName(), u"Bob");
    EXPECT_TRUE(second.isProfileLoaded());
    EXPECT_EQ(second.getProfileCount(), 2u);

    // The list follows the file names' order, which decides the first profile.
    const std::u16string first =
        std::to_string(ruvo::murmurHash(u"Ann")) < std::to_string(ruvo::murmurHash(u"Bob"))
            ? u"Ann"
            : u"Bob";
    // File names are the decimal hashes and are compared as text, not as numbers: "1234" comes
    // before "99".
    EXPECT_EQ(second.getProfiles().front().name, first);
    testsupport::writeFile(lastProfile(), pathOf(u"Ann"));
    EXPECT_EQ(make().getPlayerName(), u"Ann");
    // From here on the stored path leads nowhere: the file is missing, names a profile that is
    // gone, or has one byte too many. In these cases the start falls back to the first profile in
    // the list instead of leaving none current.
    fs::remove(lastProfile());
    EXPECT_EQ(make().getPlayerName(), first);
    testsupport::writeFile(lastProfile(), users() + "/gone.sav");
    EXPECT_EQ(make().getPlayerName(), first);
    // The path is compared whole, so a trailing line end is enough to make it match no profile.
    testsupport::writeFile(lastProfile(), pathOf(u"Ann") + "\n"); // not what this program writes
    EXPECT_EQ(make().getPlayerName(), first);
}

TEST_F(ProfileListTest, NewNamesAreRefusedWhenEmptyTakenOrOneTooMany) {
    ProfileManager& pm = make();
    testsupport::LogCapture log;
    EXPECT_FALSE(pm.createProfile(u""));
    EXPECT_EQ(log.count("Empty profile name"), 1);
    ASSERT_TRUE(pm.createProfile(u"Ann"));
    EXPECT_FALSE(pm.createProfile(u"Ann"));
    EXPECT_EQ(log.count("Profile already exist"), 1);
    EXPECT_TRUE(pm.createProfile(u"ann")); // another name
    // Ann and ann are there already, so the loop adds eight more, "player a" to "player h", and
    // stops at ten.
    for (char16_t c = u'a'; pm.getProfileCount() < 10; ++c)
        ASSERT_TRUE(pm.createProfile(std::u16string(u"player ") + c));
    // The files are noted while the list is full, so that the refusal can be shown to have written
    // nothing, neither a new profile nor a changed last-profile file.
    const std::vector<std::string> before = usersFiles();
    const std::string lastBefore = testsupport::readFile(lastProfile());
    EXPECT_FALSE(pm.createProfile(u"eleventh"));
    EXPECT_EQ(log.count("Maximum profiles count reached"), 1);
    // One error line for each of the three kinds of refusal, and none for the names that were
    // accepted.
    EXPECT_EQ(log.count("<li class=\"error\">"), 3);
    EXPECT_EQ(usersFiles(), before);
    EXPECT_EQ(before.size(), 10u);
    EXPECT_EQ(testsupport::readFile(lastProfile()), lastBefore);
    EXPECT_EQ(pm.getProfileCount(), 10u);
}

TEST_F(ProfileListTest, ANameWithATakenHashIsRefused) {
    // Two names of one hash, found by the birthday bound within a few hundred thousand.
    std::map<std::uint32_t, std::u16string> seen;
    std::u16string a, b;
    // With 32-bit hashes a pair is expected after some 80,000 names. emplace() keeps the older
    // entry when the hash is already there, so its result gives the first name and the loop holds
    // the second.
    for (int i = 0; a.empty(); ++i) {
        std::u16string name;
        for (char c : std::to_string(i))
            name += static_cast<char16_t>(c);
        auto [it, added] = seen.emplace(ruvo::murmurHash(name), name);
        if (!added) {
            a = it->second;
            b = name;
        }
    }
    ProfileManager& pm = make();
    ASSERT_TRUE(pm.createProfile(a));
    testsupport::LogCapture log;
    // A profile's file is named by the hash, so accepting the second name would write over the
    // first one's file. Comparing names alone would not catch this.
    EXPECT_FALSE(pm.createProfile(b));
    EXPECT_EQ(log.count("Profile already exist"), 1);
    EXPECT_EQ(pm.getPlayerName(), a);
}

TEST_F(ProfileListTest, DeletingTheCurrentProfileLeavesNoneAndSavesNothing) {
    ProfileManager& pm = make();
    ASSERT_TRUE(pm.createProfile(u"Ann"));
    ASSERT_TRUE(pm.createProfile(u"Bob"));
    const std::string last = testsupport::readFile(lastProfile());
    // Deletion goes by hash and also removes the file. No other profile takes the place of the
    // deleted current one; the caller has to select one.
    pm.deleteProfile(ruvo::murmurHash(u"Bob"));
    EXPECT_EQ(pm.getCurrentProfile(), nullptr);
    EXPECT_EQ(pm.getProfileCount(), 1u);
    EXPECT_FALSE(fs::exists(pathOf(u"Bob")));
    EXPECT_FALSE(pm.saveProfile());
    // The last-profile file still names Bob's deleted file. That does no harm, since a start falls
    // back to the first profile when the path matches none.
    EXPECT_EQ(testsupport::readFile(lastProfile()), last);
    pm.deleteProfile(12345); // nobody's
    EXPECT_EQ(pm.getProfileCount(), 1u);
    // Another profile deleted while one is current keeps it current.
    pm.selectProfile(pm.findProfileByName(u"Ann"));
    ASSERT_TRUE(pm.createProfile(u"Cid"));
    // Cid became current when created. Removing Ann may move the entries in the list, so the
    // current profile must still be Cid's entry afterwards, as the lookup by path confirms.
    pm.deleteProfile(ruvo::murmurHash(u"Ann"));
    EXPECT_EQ(pm.getPlayerName(), u"Cid");
    EXPECT_EQ(pm.findProfileByPath(pathOf(u"Cid")), pm.getCurrentProfile());
    EXPECT_EQ(pm.findProfileByHash(ruvo::murmurHash(u"Ann")), nullptr);
}

TEST_F(ProfileListTest, ABrokenFileIsSetAsideAndTheOthersListed) {
    {
        ProfileManager& pm = make();
        ASSERT_TRUE(pm.createProfile(u"Ann"));
        ASSERT_TRUE(pm.createProfile(u"Bob"));
    }
    testsupport::writeFile(users() + "/7.sav", "not a profile");
    // The name for setting aside is already taken. The older copy must survive, so the newly
    // broken file gets the next free name, .bad2.
    testsupport::writeFile(users() + "/7.sav.bad", "an older one");
    testsupport::writeFile(users() + "/notes.txt", "left alone");
    // A folder with the right ending is no profile: it is neither read nor renamed, and it does
    // not count as broken.
    fs::create_directories(users() + "/folder.sav");
    testsupport::LogCapture log;
    ProfileManager& pm = make();
    EXPECT_EQ(listed(pm).size(), 2u);
    EXPECT_EQ(pm.getPlayerName(), u"Bob");
    EXPECT_EQ(log.count("Profile '" + users() + "/7.sav' loading failed"), 1);
    EXPECT_TRUE(pm.takeBrokenProfileFlag());
    // Reading the flag clears it, so one failure is reported once.
    EXPECT_FALSE(pm.takeBrokenProfileFlag());
    EXPECT_FALSE(fs::exists(users() + "/7.sav"));
    EXPECT_EQ(testsupport::readFile(users() + "/7.sav.bad"), "an older one");
    EXPECT_EQ(testsupport::readFile(users() + "/7.sav.bad2"), "not a profile");
    EXPECT_EQ(testsupport::readFile(users() + "/notes.txt"), "left alone");
    EXPECT_TRUE(fs::is_directory(users() + "/folder.sav"));
}

TEST_F(ProfileListTest, ACurrentProfileThatFailsToLoadIsKeptAsideAndWrittenAfresh) {
    {
        ProfileManager& pm = make();
        ASSERT_TRUE(pm.createProfile(u"Ann"));
        // A setting that is switched on and saved gives the later checks something to recognise.
        pm.setHintsOff(true);
        ASSERT_TRUE(pm.saveProfile());
    }
    ProfileManager& pm = make();
    ASSERT_TRUE(pm.isProfileLoaded());
    // Damaged behind the program's back.
    std::string bytes = testsupport::readFile(pathOf(u"Ann"));
    // One flipped bit must be enough for the load to refuse the file.
    bytes[40] = static_cast<char>(bytes[40] ^ 1);
    testsupport::writeFile(pathOf(u"Ann"), bytes);
    EXPECT_FALSE(pm.loadProfile());
    EXPECT_TRUE(pm.takeBrokenProfileFlag());
    // The damaged bytes are kept unchanged beside the old path, so the save below can write that
    // path afresh without losing them.
    EXPECT_EQ(testsupport::readFile(pathOf(u"Ann") + ".bad"), bytes);
    EXPECT_EQ(pm.getPlayerName(), u"Ann"); // the entry stays, and stays current
    EXPECT_TRUE(pm.getHintsOff());         // the values held are kept
    EXPECT_TRUE(pm.saveProfile());
    // A new start reads the setting from disk, which shows that the save wrote the values kept in
    // memory and that the file loads again.
    EXPECT_TRUE(make().getHintsOff());
}

// A save killed before its rename leaves its temporary copy beside the file it was to replace;
// the start-up removes such copies and nothing else.
TEST_F(ProfileListTest, TheStartRemovesTheTemporaryFilesOfKilledSaves) {
    {
        ProfileManager& pm = make();
        ASSERT_TRUE(pm.createProfile(u"Ann"));
        ASSERT_TRUE(pm.createProfile(u"Bob"));
    }
    const std::string bob = testsupport::readFile(pathOf(u"Bob"));
    testsupport::writeFile(pathOf(u"Bob") + ".tmp", "half a save");
    testsupport::writeFile(users() + "/99.sav.tmp", "a new profile's first save");
    // This copy names Ann while the real file names Bob. Bob being current below shows that the
    // copy was discarded and not taken over.
    testsupport::writeFile(lastProfile() + ".tmp", pathOf(u"Ann"));
    testsupport::writeFile(users() + "/7.sav.bad", "set aside");
    testsupport::writeFile(users() + "/notes.txt", "left alone");
    // The ending has to stand at the very end of the name; .tmp in the middle does not count.
    testsupport::writeFile(userFolder() + "/game.tmp.html", "left alone");
    fs::create_directories(users() + "/folder.tmp");
    // The link has the right ending but is not a regular file, so both the link and the file it
    // points to stay.
    fs::create_symlink(users() + "/notes.txt", users() + "/link.tmp");
    testsupport::LogCapture log;
    ProfileManager& pm = make();
    std::vector<std::string> kept = {std::to_string(ruvo::murmurHash(u"Ann")) + ".sav",
                                     std::to_string(ruvo::murmurHash(u"Bob")) + ".sav",
                                     "7.sav.bad",
                                     "folder.tmp",
                                     "link.tmp",
                                     "notes.txt"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(usersFiles(), kept);
    EXPECT_FALSE(fs::exists(lastProfile() + ".tmp"));
    // Two copies in the users folder and one of the last-profile file make three messages.
    EXPECT_EQ(log.count("Stale temporary file '"), 3);
    EXPECT_EQ(log.count("Stale temporary file '" + pathOf(u"Bob") + ".tmp' removed"), 1);
    // The files they were to replace are whole and read as before.
    EXPECT_EQ(testsupport::readFile(pathOf(u"Bob")), bob);
    // 99.sav.tmp had no finished file beside it. It is removed like the others and does not turn
    // into a third profile.
    EXPECT_EQ(pm.getProfileCount(), 2u);
    EXPECT_EQ(pm.getPlayerName(), u"Bob");
    EXPECT_TRUE(pm.isProfileLoaded());
    EXPECT_FALSE(pm.takeBrokenProfileFlag());
    EXPECT_EQ(testsupport::readFile(users() + "/7.sav.bad"), "set aside");
    EXPECT_EQ(testsupport::readFile(userFolder() + "/game.tmp.html"), "left alone");
    EXPECT_EQ(testsupport::readFile(users() + "/notes.txt"), "left alone");
}

// The users folder does not exist yet, so the clean-up has to cope with that and still reach the
// copy in the folder above. An empty copy goes too, as its content is of no interest.
TEST_F(ProfileListTest, AFirstStartRemovesAStaleLastProfileCopyToo) {
    fs::create_directories(userFolder());
    testsupport::writeFile(lastProfile() + ".tmp", "");
    ProfileManager& pm = make();
    EXPECT_FALSE(fs::exists(lastProfile() + ".tmp"));
    EXPECT_TRUE(fs::is_directory(users()));
    EXPECT_EQ(pm.getProfileCount(), 0u);
}

} // namespace
