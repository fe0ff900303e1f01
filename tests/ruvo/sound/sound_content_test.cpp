// Sounds reached through the content manager: loaded by name from the store, listed by the
// sound manager, and removed when their content scope ends.
#include "sound/sound_content.h"

#include "resource/resource_manager.h"
#include "sound_fixtures.h"
#include "support/test_support.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class SoundContentTest : public soundtest::SoundManagerTest {
protected:
    void SetUp() override {
        // The base set-up comes first because it makes the temporary folder and the sound manager
        // that the lines below use.
        SoundManagerTest::SetUp();
        previous = fs::current_path();
        // The tests name their sounds by relative paths such as store/sounds/ping.wav, which are
        // looked up from the working folder.
        fs::current_path(folder);
        fs::create_directories("store/sounds");
        tools::Tone ping = soundtest::tone(100, 22050, 1);
        testsupport::writeFile(
            "store/sounds/ping.wav",
            tools::wavImage(tools::synthesize(ping), ping.sampleRate, ping.channels));
        ruvo::registerSoundContent(manager.get());
    }
    void TearDown() override {
        // Unregistered before the base tear-down destroys the manager, as the content side was
        // given a plain pointer to it.
        ruvo::registerSoundContent(nullptr);
        fs::current_path(previous);
        SoundManagerTest::TearDown();
    }
    fs::path previous;
};

} // namespace

TEST_F(SoundContentTest, LoadsFromTheStoreAndLeavesWithItsScope) {
    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
    std::size_t before = manager->getSoundCount();
    // The scope owns what is loaded inside it. The test therefore deletes nothing, and the sound
    // pointer must not be used after popScope.
    content.pushScope("sound-test");
    ruvo::Sound* sound = content.LoadSound("store/sounds/ping.wav");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(manager->getSoundCount(), before + 1);
    // The fixture's tone lasts 100 ms, so lengths are in milliseconds.
    EXPECT_EQ(sound->getLength(), 100);
    EXPECT_EQ(content.LoadSound("store/sounds/ping.wav"), sound); // one object per key
    content.popScope();
    EXPECT_EQ(manager->getSoundCount(), before);
}

// The result of the load is left unchecked on purpose of the count: what matters is the logged
// warning and that no sound is listed once the scope has ended.
TEST_F(SoundContentTest, MissingSoundGivesNoListedSound) {
    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
    std::size_t before = manager->getSoundCount();
    testsupport::LogCapture log;
    content.pushScope("sound-test");
    content.LoadSound("store/sounds/missing.wav");
    content.popScope();
    EXPECT_TRUE(log.contains("Resource not exists"));
    EXPECT_EQ(manager->getSoundCount(), before);
}
