// The sound manager: category volumes, the focus fade, music-only pausing, what it makes of a
// resource, removal, its thread, the no-device path and a captured mix; and the sound banks.
#include "sound/al/ogg_sound.h"
#include "sound/al/wav_sound.h"
#include "sound/sound_bank.h"
#include "sound_fixtures.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

using soundtest::SoundManagerTest;

namespace {

ruvo::SoundWindowState windowState(bool fullscreen, bool focused, bool locked) {
    ruvo::SoundWindowState state;
    state.fullscreen = fullscreen;
    state.focused = focused;
    state.locked = locked;
    return state;
}

// Polls until done() holds or a few seconds have passed: OpenAL's own back ends run in real time.
template <class Done> bool waitFor(Done done) {
    // 500 polls of 10 ms make about 5 s, so a condition that stays false costs the test that long,
    // while one that comes true ends the wait at the next poll.
    for (int i = 0; i < 500; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

} // namespace

TEST_F(SoundManagerTest, CategoryVolumesReachTheSources) {
    EXPECT_EQ(manager->getType(), 2);
    EXPECT_EQ(manager->getEffectsVolume(), 1.0f);
    EXPECT_FLOAT_EQ(manager->getMusicVolume(), 0.7f);
    ruvo::MemorySoundResource fx = soundtest::wavResource(soundtest::tone(200, 22050, 1));
    ruvo::MemorySoundResource music =
        soundtest::oggResource(folder, "music.ogg", soundtest::tone(200, 22050, 1));
    ruvo::Sound* effect = make(fx);
    ruvo::Sound* song = make(music);
    ASSERT_EQ(effect->getCategory(), ruvo::SOUND_CATEGORY_EFFECTS);
    ASSERT_EQ(song->getCategory(), ruvo::SOUND_CATEGORY_MUSIC);
    // Category volumes reach the sources in the manager's tick, so the gains are read after an
    // update. A source's gain is the sound's own volume times that of its category.
    manager->update();
    EXPECT_FLOAT_EQ(gain(effect), 1.0f);
    EXPECT_FLOAT_EQ(gain(song), 0.7f);

    song->setVolume(0.5f);
    // A sound's own volume goes to its source at once: 0.5 times the music volume of 0.7 gives
    // 0.35 with no update in between.
    EXPECT_FLOAT_EQ(gain(song), 0.35f);
    manager->setEffectsVolume(0.5f);
    EXPECT_FLOAT_EQ(gain(effect), 1.0f) << "volumes wait for the next tick";
    manager->update();
    EXPECT_FLOAT_EQ(gain(effect), 0.5f);
    EXPECT_FLOAT_EQ(gain(song), 0.35f);
}

// In a window the focus gain moves by about 1/540 per tick for each listed sound, so 27 sounds
// move it by 27/540 = 0.05. The tick counts below rest on this and have to change with the step or
// the number of sounds.
TEST_F(SoundManagerTest, FocusFadesStepByStepInAWindow) {
    bool focused = true;
    // The lambda reads focused by reference, so flipping the local is enough for the next update
    // to see it.
    manager->setWindowStateSource([&] { return windowState(false, focused, false); });
    focused = false;
    manager->update();
    EXPECT_EQ(manager->getFocusGain(), 1.0f) << "an empty list moves nothing";

    ruvo::MemorySoundResource fx = soundtest::wavResource(soundtest::tone(100, 8000, 1));
    std::vector<ruvo::Sound*> effects;
    for (int i = 0; i < 27; ++i)
        effects.push_back(make(fx));
    manager->update();
    EXPECT_NEAR(manager->getFocusGain(), 0.95f, 1e-5f);
    EXPECT_NEAR(gain(effects.back()), 0.95f, 1e-5f);
    int ticks = 1;
    // From 0.95 the fade needs 19 more steps of 0.05, 20 in total. The limit of 21 leaves one for
    // float rounding, and the bound of 100 ends the loop if the gain stops falling.
    while (manager->getFocusGain() > 0.0f && ticks < 100) {
        manager->update();
        ++ticks;
    }
    EXPECT_LE(ticks, 21);
    EXPECT_EQ(gain(effects.back()), 0.0f);

    focused = true;
    manager->update();
    EXPECT_NEAR(manager->getFocusGain(), 0.05f, 1e-5f);

    // With one listed sound the same fade takes about 540 ticks.
    for (std::size_t i = 1; i < effects.size(); ++i)
        manager->removeSound(effects[i]);
    // The removed sounds are deleted, so their pointers must leave the list that TearDown works
    // from. The last 26 go, and effects[0], the one sound kept, stays.
    made.resize(made.size() - (effects.size() - 1));
    focused = false;
    // One sound needs 27 ticks to bring 0.05 down to zero. The three ticks beyond that show that
    // the gain stops there and does not turn negative.
    for (int i = 0; i < 30; ++i)
        manager->update();
    EXPECT_EQ(manager->getFocusGain(), 0.0f);
    focused = true;
    // 530 ticks reach about 530/540 = 0.98, still short of full. The next 15 pass 540, and the
    // gain has to stop at exactly 1.0.
    for (int i = 0; i < 530; ++i)
        manager->update();
    EXPECT_LT(manager->getFocusGain(), 1.0f);
    for (int i = 0; i < 15; ++i)
        manager->update();
    EXPECT_EQ(manager->getFocusGain(), 1.0f);
}

TEST_F(SoundManagerTest, FullScreenFollowsFocusAndLockAtOnce) {
    ruvo::SoundWindowState window = windowState(true, true, false);
    manager->setWindowStateSource([&] { return window; });
    ruvo::MemorySoundResource fx = soundtest::wavResource(soundtest::tone(100, 8000, 1));
    ruvo::Sound* effect = make(fx);
    // Each row reverses the gain left by the one before (1 at first, then 0, 1, 0, 1), so one
    // update per row shows a jump and not a fade. The third row keeps the focus and sets the lock,
    // which alone must silence the sound.
    const struct {
        bool focused, locked;
        float gain;
    } steps[] = {
        {false, false, 0.0f}, {true, false, 1.0f}, {true, true, 0.0f}, {true, false, 1.0f}};
    for (const auto& step : steps) {
        window.focused = step.focused;
        window.locked = step.locked;
        manager->update();
        EXPECT_EQ(manager->getFocusGain(), step.gain) << step.focused << step.locked;
        EXPECT_EQ(gain(effect), step.gain);
    }
}

TEST_F(SoundManagerTest, PauseMusicTouchesOnlyMusic) {
    ruvo::MemorySoundResource fx = soundtest::wavResource(soundtest::tone(300, 22050, 1));
    ruvo::MemorySoundResource music =
        soundtest::oggResource(folder, "music.ogg", soundtest::tone(300, 22050, 1));
    ruvo::Sound* effect = make(fx);
    ruvo::Sound* song = make(music);
    effect->play();
    song->play();

    // No tick runs between a call and its check, so pausing and resuming have to act on the
    // sources at once. The playing effect shows that pauseMusic goes by category.
    manager->pauseMusic();
    EXPECT_EQ(state(song), AL_PAUSED);
    EXPECT_EQ(state(effect), AL_PLAYING);
    manager->resumeMusic();
    EXPECT_EQ(state(song), AL_PLAYING);

    manager->pauseAll();
    EXPECT_EQ(state(song), AL_PAUSED);
    EXPECT_EQ(state(effect), AL_PAUSED);
    manager->resumeAll();
    EXPECT_EQ(state(song), AL_PLAYING);
    EXPECT_EQ(state(effect), AL_PLAYING);
    manager->stopAll();
    EXPECT_FALSE(song->isPlaying());
    EXPECT_FALSE(effect->isPlaying());
}

TEST_F(SoundManagerTest, WhatASoundIsMadeOf) {
    std::string wav = tools::wavImage(tools::synthesize(soundtest::tone(100, 8000, 1)), 8000, 1);
    // The .dat name keeps the file extension from giving the kind away. The path still matters,
    // because an Ogg sound opens the file named by its resource.
    ruvo::MemorySoundResource named =
        soundtest::oggResource(folder, "music.dat", soundtest::tone(100, 8000, 1));
    std::string ogg = testsupport::readFile(named.getName());
    // Ogg bytes are recognised by their content even with type 0, but RIFF bytes need the wav
    // type. The mp3 row drops the first four bytes, the OggS mark, so its content cannot pass for
    // Ogg.
    const struct {
        const char* label;
        std::int32_t type;
        std::string bytes;
        const char* kind; // "wav", "ogg" or null for no sound
    } cases[] = {
        {"wav type", ruvo::SoundResource::kTypeWav, wav, "wav"},
        {"ogg type", ruvo::SoundResource::kTypeOgg, ogg, "ogg"},
        {"Ogg bytes under another name", 0, ogg, "ogg"},
        {"mp3", ruvo::SoundResource::kTypeMp3, ogg.substr(4), nullptr},
        {"flac", 43, wav, nullptr},
        {"RIFF bytes without the wav type", 0, wav, nullptr},
    };
    for (const auto& c : cases) {
        ruvo::MemorySoundResource resource =
            soundtest::bytesResource(named.getName(), c.type, c.bytes);
        // Sounds from earlier rows stay listed, so the count is compared with the one just before
        // this row and not with a fixed number.
        std::size_t before = manager->getSoundCount();
        ruvo::Sound* sound = make(resource);
        if (!c.kind) {
            EXPECT_EQ(sound, nullptr) << c.label;
            EXPECT_EQ(manager->getSoundCount(), before) << c.label;
            continue;
        }
        ASSERT_NE(sound, nullptr) << c.label;
        EXPECT_EQ(manager->getSoundCount(), before + 1) << c.label;
        if (std::strcmp(c.kind, "wav") == 0)
            EXPECT_NE(dynamic_cast<ruvo::WavSound*>(sound), nullptr) << c.label;
        else
            EXPECT_TRUE(dynamic_cast<ruvo::OggSound*>(sound)->isOpened()) << c.label;
        // This flag tells the two ways of making a sound apart: it is false here and true after
        // createSound, as the next test checks.
        EXPECT_FALSE(dynamic_cast<ruvo::ALSourceSound*>(sound)->isMadeByCreateSound());
    }
    // The header check rewinds the resource: the WAV still decodes whole.
    ruvo::MemorySoundResource fx = soundtest::bytesResource("fx.wav", 40, wav);
    EXPECT_EQ(make(fx)->getLength(), 100);
}

TEST_F(SoundManagerTest, CreateSoundNeedsAnOpenResource) {
    testsupport::LogCapture log;
    // A resource built without bytes is not open, and createSound answers it with a silent object
    // instead of null. The manager does not list that object, so the caller has to delete it.
    ruvo::MemorySoundResource closed("gone.wav", ruvo::SoundResource::kTypeWav);
    ruvo::Sound* empty = manager->createSound(closed);
    ASSERT_NE(dynamic_cast<ruvo::EmptySound*>(empty), nullptr);
    EXPECT_EQ(manager->getSoundCount(), 0u);
    EXPECT_TRUE(log.contains(
        "OpenALSoundManager: Can't load sound from 'gone.wav'. Can't open resource.</li>"));
    manager->removeSound(empty); // not listed: left alone
    delete empty;

    ruvo::MemorySoundResource fx = soundtest::wavResource(soundtest::tone(100, 8000, 1));
    ruvo::Sound* sound = manager->createSound(fx);
    // This sound did not come from make(), so it is added by hand for TearDown to remove.
    made.push_back(sound);
    EXPECT_TRUE(dynamic_cast<ruvo::ALSourceSound*>(sound)->isMadeByCreateSound());
    EXPECT_EQ(manager->getSoundCount(), 1u);
}

TEST_F(SoundManagerTest, RemoveSoundDeletesAListedSoundOnce) {
    ruvo::MemorySoundResource fx = soundtest::wavResource(soundtest::tone(300, 8000, 1));
    // Made directly and not through make(), so the deleted pointer is not left in made for
    // TearDown.
    ruvo::Sound* sound = manager->CreateSound2D(fx);
    ruvo::Sound* kept = make(fx);
    sound->play();
    manager->removeSound(sound);
    EXPECT_EQ(manager->getSoundCount(), 1u);
    manager->removeSound(sound); // already gone: nothing (the pointer is not touched)
    EXPECT_EQ(manager->getSoundCount(), 1u);
    EXPECT_FALSE(kept->isPlaying());
}

// Without the fixture the manager runs its own thread, and the test calls no update, so the new
// gain has to come from that thread. Leaving the body destroys the manager while its thread is
// still running.
TEST(SoundManagerThread, TheThreadAppliesVolumesAndStopsWithTheManager) {
    ruvo::OpenALSoundManager manager;
    ASSERT_TRUE(manager.isInitialized());
    ruvo::MemorySoundResource fx = soundtest::wavResource(soundtest::tone(100, 8000, 1));
    ruvo::Sound* effect = manager.CreateSound2D(fx);
    ALuint source = dynamic_cast<ruvo::ALSourceSound*>(effect)->getSourceName();
    manager.setEffectsVolume(0.25f);
    EXPECT_TRUE(waitFor([&] {
        ALfloat value = 0.0f;
        alGetSourcef(source, AL_GAIN, &value);
        // 0.25 has an exact float value, so a plain comparison works once the thread has applied
        // it.
        return value == 0.25f;
    }));
    manager.removeSound(effect);
}

TEST(SoundManagerDevice, WithoutADeviceEverySoundIsSilent) {
    // OpenAL Soft picks its drivers from the environment when it starts, so the variable must be
    // set before the process first uses OpenAL. The parent gets false and returns; the rest of the
    // body runs in the child.
    if (!soundtest::inFreshProcess({{"ALSOFT_DRIVERS", "nonexistent"}}))
        return;
    testsupport::LogCapture log;
    ruvo::OpenALSoundManager manager;
    EXPECT_FALSE(manager.isInitialized());
    EXPECT_EQ(manager.getType(), 2);
    EXPECT_TRUE(log.contains("OpenALSoundManager::Initialization() Initialization failed\n"));
    EXPECT_TRUE(log.contains("OpenALSoundManager::Initialization() Alut error: "));

    ruvo::MemorySoundResource fx = soundtest::wavResource(soundtest::tone(100, 8000, 1), "a.wav");
    // Even without a device the caller gets an object it can call. It is not listed, so
    // removeSound would not free it and the test deletes it at the end.
    ruvo::Sound* sound = manager.CreateSound2D(fx);
    ASSERT_NE(dynamic_cast<ruvo::EmptySound*>(sound), nullptr);
    EXPECT_EQ(manager.getSoundCount(), 0u);
    EXPECT_TRUE(log.contains("OpenALSoundManager::CreateSound2D() Can't load sound from 'a.wav'. "
                             "OPENAL sound system not initialized.\n"));
    sound->setVolume(1.0f);
    sound->play();
    EXPECT_EQ(sound->getVolume(), 0.0f);
    EXPECT_FALSE(sound->isPlaying());
    manager.update();
    delete sound;
}

TEST(SoundManagerDevice, CapturedMixIsNotSilent) {
    // The child process uses the folder its parent made, and leaves it to the parent.
    std::optional<testsupport::TempFolder> made;
    // Both processes must use the same folder: the parent passes its path in SOUND_TEST_FOLDER and
    // the child reads it back, so both derive the same config and capture paths.
    std::string folder = std::getenv("GRV_SOUND_TEST_CHILD") ? std::getenv("SOUND_TEST_FOLDER")
                                                             : made.emplace("mix").path();
    std::string config = folder + "/alsoft.conf";
    std::string capture = folder + "/mix.wav";
    // The config has to be on disk before the child starts, since OpenAL Soft reads it at
    // start-up. It sends the output to a WAV file as the 16-bit samples that the parent later
    // reads.
    if (!std::getenv("GRV_SOUND_TEST_CHILD"))
        testsupport::writeFile(config, "[general]\ndrivers = wave\nchannels = stereo\n"
                                       "sample-type = int16\nfrequency = 22050\n[wave]\nfile = " +
                                           capture + "\n");
    if (!soundtest::inFreshProcess({{"ALSOFT_DRIVERS", "wave"},
                                    {"ALSOFT_CONF", config.c_str()},
                                    {"SOUND_TEST_FOLDER", folder.c_str()}})) {
        std::string mix = testsupport::readFile(capture);
        ASSERT_GT(mix.size(), 44u);
        // The data chunk is searched for because a longer header can move it. The samples start 8
        // bytes after its tag, past four letters and a four-byte size: a tag at 36 puts them at
        // 44.
        std::size_t data = mix.find("data");
        ASSERT_NE(data, std::string::npos);
        std::vector<std::int16_t> samples((mix.size() - data - 8) / 2);
        std::memcpy(samples.data(), mix.data() + data + 8, samples.size() * 2);
        EXPECT_GT(soundtest::peak(samples), 2000) << "the captured mix is silent";
        return;
    }
    {
        ruvo::OpenALSoundManager manager;
        ASSERT_TRUE(manager.isInitialized());
        ruvo::MemorySoundResource fx = soundtest::wavResource(soundtest::tone(150, 22050, 1));
        ruvo::MemorySoundResource music =
            soundtest::oggResource(folder, "music.ogg", soundtest::tone(250, 22050, 2, 300, 600));
        ruvo::Sound* effect = manager.CreateSound2D(fx);
        ruvo::Sound* song = manager.CreateSound2D(music);
        effect->play();
        song->play();
        // This back end runs in real time, so the child waits for the 150 ms and 250 ms sounds to
        // end. Removing them sooner would cut the capture short.
        EXPECT_TRUE(waitFor([&] { return !effect->isPlaying() && !song->isPlaying(); }));
        manager.removeSound(effect);
        manager.removeSound(song);
    }
    // The device is closed with the manager, which completes the capture file.
}

namespace {

// Sounds made with the same list write their stops into it, which keeps the order across them. The
// list is held by reference, so it must outlive the sounds.
class RecordingSound : public ruvo::EmptySound {
public:
    RecordingSound(std::string name_, std::vector<std::string>& stops_)
        : label(std::move(name_)), stops(stops_) {}
    void stop() override { stops.push_back(label); }

    std::string label;
    std::vector<std::string>& stops;
};

class SoundBankTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The loaders are static and capture this fixture, so TearDown clears them before it goes.
        // The tag put before the path records which of the two the bank called.
        ruvo::SoundBank::setLoaders([this](const char* path) { return load(path, "common"); },
                                    [this](const char* path) { return load(path, "bank"); });
    }
    void TearDown() override { ruvo::SoundBank::setLoaders(nullptr, nullptr); }

    ruvo::Sound* load(const char* path, const char* form) {
        loads.push_back(std::string(form) + ":" + path);
        if (std::strstr(path, "missing"))
            return nullptr;
        // The fixture owns the sound and the bank gets a bare pointer. A bank local to a test is
        // gone before the sounds are.
        sounds.push_back(std::make_unique<RecordingSound>(path, stops));
        return sounds.back().get();
    }

    std::vector<std::string> loads;
    std::vector<std::string> stops;
    std::vector<std::unique_ptr<RecordingSound>> sounds;
};

} // namespace

TEST_F(SoundBankTest, NamesAreKeptOnceAndFailuresLeaveTheBankAlone) {
    testsupport::LogCapture log;
    ruvo::SoundBank bank;
    EXPECT_TRUE(bank.LoadSound("store/sounds/b.wav", "theme"));
    // The name is checked before anything is loaded: c.wav has no entry in loads below, and the
    // name keeps the sound from b.wav.
    EXPECT_FALSE(bank.LoadSound("store/sounds/c.wav", "theme"));
    EXPECT_TRUE(log.contains("SoundBank::LoadSound() Sound with name 'theme' already exist.\n"));
    EXPECT_EQ(static_cast<RecordingSound*>(bank.getSound("theme"))->label, "store/sounds/b.wav");

    // A null name makes the path the name, and true selects the second loader.
    EXPECT_TRUE(bank.LoadSound("store/sounds/a.wav", nullptr, true));
    EXPECT_NE(bank.getSound("store/sounds/a.wav"), nullptr);
    EXPECT_FALSE(bank.LoadSound("store/sounds/missing.wav", "gap"));
    EXPECT_TRUE(log.contains(
        "SoundBank::LoadSound() Loading sound from 'store/sounds/missing.wav' failed\n"));
    EXPECT_EQ(bank.getSound("gap"), nullptr);
    EXPECT_EQ(bank.sounds.size(), 2u);
    EXPECT_EQ(loads,
              (std::vector<std::string>{"common:store/sounds/b.wav", "bank:store/sounds/a.wav",
                                        "common:store/sounds/missing.wav"}));

    bank.stopAll(); // in name order
    // The sound from a.wav is named by its path, which sorts before "theme", so it stops first
    // although it was loaded second.
    EXPECT_EQ(stops, (std::vector<std::string>{"store/sounds/a.wav", "store/sounds/b.wav"}));
}
