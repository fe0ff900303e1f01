// The sound objects: WAV effects (length, pause and stop, the end fade, PCM under the
// extensible header), streamed Ogg music
// (looping, ending and restarting, stop while paused, a file that cannot be opened) and the
// silent substitute.
#include "sound/al/al_sound.h"
#include "sound/al/ogg_sound.h"
#include "sound/al/wav_sound.h"
#include "sound_fixtures.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using soundtest::SoundManagerTest;

namespace {

// A length of 0 has two causes, and logged tells them apart: a valid file with no samples gives no
// message, while one that cannot be decoded does.
struct LengthCase {
    const char* label;
    std::string bytes;
    int expected;
    bool logged;
};

std::string wavBytes(int ms, int rate, int channels) {
    tools::Tone t = soundtest::tone(ms, rate, channels);
    return tools::wavImage(tools::synthesize(t), t.sampleRate, t.channels);
}

// Two renders of a stream's opening agree (mixing is deterministic; a small margin for the
// mixer's start-up ramps).
bool sameStart(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
    // Two silent renders would agree perfectly, so silence counts as a failure.
    if (a.size() != b.size() || soundtest::peak(a) == 0)
        return false;
    int difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference = std::max(difference, std::abs(a[i] - b[i]));
    // The margin is a twentieth of the first render's peak: at a peak of 10000, samples may differ
    // by up to 500.
    return difference <= soundtest::peak(a) / 20;
}

} // namespace

TEST_F(SoundManagerTest, WavLengthIsTheWholeSoundInMilliseconds) {
    std::string huge = wavBytes(100, 8000, 1);
    // Bytes 40 to 43 hold the data size, low byte first. 100 ms at 8000 Hz is 1600 bytes, or
    // 0x00000640; the two changes make it 0x7F0006F0, about 2.1 billion, which still fits a signed
    // 32-bit integer.
    huge[40] = '\xF0'; // the data chunk claims far more bytes than the file holds
    huge[43] = '\x7F';
    const LengthCase cases[] = {
        {"2 s at 44.1 kHz", wavBytes(2000, 44100, 1), 2000, false},
        {"200 ms stereo", wavBytes(200, 22050, 2), 200, false},
        {"no data", tools::wavImage({}, 22050, 1), 0, false},
        {"not a WAV image", std::string("RIFF\x04\0\0\0JUNK", 12), 0, true},
        {"oversized chunk", huge, 0, true},
    };
    for (const LengthCase& c : cases) {
        // A new capture for each row keeps a message from an earlier row from counting for this
        // one.
        testsupport::LogCapture log;
        ruvo::MemorySoundResource resource =
            soundtest::bytesResource("length.wav", ruvo::SoundResource::kTypeWav, c.bytes);
        ruvo::Sound* sound = make(resource);
        // A WAV that cannot be decoded still gives a sound object, whose length is 0, and not
        // null.
        ASSERT_NE(sound, nullptr) << c.label;
        EXPECT_EQ(sound->getLength(), c.expected) << c.label;
        EXPECT_EQ(log.contains("WavSound::WavSound() Can't decode 'length.wav'"), c.logged)
            << c.label;
    }
}

// libsndfile and many editors write PCM under the extensible header, which freealut refuses: it
// plays as the plain PCM it is. Other encodings under it stay silent.
TEST_F(SoundManagerTest, ExtensiblePcmWavGivesTheSamplesOfThePlainFile) {
    const std::vector<std::int16_t> samples = tools::synthesize(soundtest::tone(200, 22050, 2));
    auto image = [&](tools::WavHeader header) {
        return tools::wavImage(samples, 22050, 2, header);
    };
    ruvo::MemorySoundResource plainResource = soundtest::bytesResource(
        "plain.wav", ruvo::SoundResource::kTypeWav, image(tools::WavHeader::Plain));
    ruvo::MemorySoundResource pcmResource = soundtest::bytesResource(
        "extensible.wav", ruvo::SoundResource::kTypeWav, image(tools::WavHeader::ExtensiblePcm));
    ruvo::MemorySoundResource floatResource = soundtest::bytesResource(
        "float.wav", ruvo::SoundResource::kTypeWav, image(tools::WavHeader::ExtensibleFloat));
    testsupport::LogCapture log;
    ruvo::Sound* reference = make(plainResource);
    ruvo::Sound* pcm = make(pcmResource);
    ruvo::Sound* other = make(floatResource);
    EXPECT_FALSE(log.contains("Can't decode 'extensible.wav'")) << log.text();
    EXPECT_TRUE(log.contains("WavSound::WavSound() Can't decode 'float.wav'")) << log.text();
    EXPECT_EQ(other->getLength(), 0);
    // The same PCM in the buffer: size, bits, channels and rate.
    auto buffer = [](ruvo::Sound* sound) {
        ALint name = 0;
        alGetSourcei(dynamic_cast<ruvo::ALSourceSound*>(sound)->getSourceName(), AL_BUFFER, &name);
        std::vector<ALint> fields;
        for (ALenum field : {AL_SIZE, AL_BITS, AL_CHANNELS, AL_FREQUENCY}) {
            ALint value = -1;
            alGetBufferi(ALuint(name), field, &value);
            fields.push_back(value);
        }
        return fields;
    };
    EXPECT_EQ(buffer(pcm), buffer(reference));
    // Comparing the two sounds alone would also pass if both buffers were empty, so the size is
    // pinned: 200 ms at 22050 Hz is 4410 frames of two channels and two bytes, 17640 bytes.
    EXPECT_EQ(buffer(reference)[0], 2 * 2 * 4410);

    // One after the other, from the start, into the same mix.
    reference->play();
    // 30 ticks are about 150 ms, so both recordings end while their 200 ms sound is still playing.
    const std::vector<std::int16_t> expected = run(30);
    reference->stop();
    // This output is thrown away, which keeps the tail of the first sound out of the second
    // recording.
    run(2);
    pcm->play();
    const std::vector<std::int16_t> got = run(30);
    EXPECT_TRUE(sameStart(expected, got));
}

TEST_F(SoundManagerTest, WavPauseResumeAndStop) {
    ruvo::MemorySoundResource resource = soundtest::wavResource(soundtest::tone(300, 22050, 1));
    ruvo::Sound* sound = make(resource);
    sound->play();
    run(10);
    float before = offsetMs(sound);
    EXPECT_GT(before, 0.0f);

    sound->resume(); // not paused: nothing, and certainly no restart
    // Nothing was mixed since the first reading, so a restart would show as an offset back at 0.
    EXPECT_GE(offsetMs(sound), before);
    EXPECT_TRUE(sound->isPlaying());

    sound->pause();
    EXPECT_EQ(state(sound), AL_PAUSED);
    sound->stop(); // a paused effect stays paused
    EXPECT_EQ(state(sound), AL_PAUSED);
    sound->resume();
    EXPECT_EQ(state(sound), AL_PLAYING);
    EXPECT_GE(offsetMs(sound), before);

    sound->stop();
    EXPECT_EQ(state(sound), AL_STOPPED);
    EXPECT_FALSE(sound->isPlaying());
}

TEST_F(SoundManagerTest, WavEndFadeFallsOverTheLast35Percent) {
    ruvo::MemorySoundResource resource = soundtest::wavResource(soundtest::tone(200, 22050, 1));
    ruvo::Sound* sound = make(resource);
    sound->playWithFade();
    float last = 1.0f;
    bool sawMiddle = false;
    for (int i = 0; i < 60 && sound->isPlaying(); ++i) {
        tick();
        // The sound can end inside the tick, and a stopped source no longer reports a position to
        // compare with, so the loop leaves before reading it.
        if (!sound->isPlaying())
            break;
        float at = offsetMs(sound);
        float factor = sound->getFadeFactor();
        // For 200 ms the last 35% is 70 ms, so the fade starts at 130 ms: at 165 ms the factor is
        // 1 - 35/70 = 0.5. A tick mixes first and then updates, so the factor belongs to the
        // position read here. One tick moves it by about 0.07, far more than the 0.01 allowed.
        float expected = at <= 130.0f ? 1.0f : 1.0f - (at - 130.0f) / 70.0f;
        EXPECT_NEAR(factor, expected, 0.01f) << "at " << at << " ms";
        EXPECT_LE(factor, last);
        EXPECT_NEAR(gain(sound), factor, 0.001f) << "at " << at << " ms";
        // Without this the test could pass on a sound that ended before a fading value was seen.
        sawMiddle = sawMiddle || (factor > 0.2f && factor < 0.8f);
        last = factor;
    }
    EXPECT_TRUE(sawMiddle);

    sound->play(); // a plain play ends the fade
    // 35 ticks reach about 175 ms, well inside the fade zone, where a fade left on would have
    // brought the factor down to about 0.36.
    run(35);
    EXPECT_GT(offsetMs(sound), 150.0f);
    EXPECT_EQ(sound->getFadeFactor(), 1.0f);
}

// Each test of this class runs once per tone. The short one is 8820 bytes of PCM and fits in one
// chunk; the long one is 105840 bytes and needs a second, so the refill path is covered too.
class OggStreamTest : public SoundManagerTest, public ::testing::WithParamInterface<tools::Tone> {};

// Shorter than one 64 KB chunk, and longer than one at 44.1 kHz stereo.
INSTANTIATE_TEST_SUITE_P(Streams, OggStreamTest,
                         ::testing::Values(soundtest::tone(200, 22050, 1, 300, 1200),
                                           soundtest::tone(600, 44100, 2, 300, 1200)),
                         [](const auto& info) { return info.index == 0 ? "Short" : "Long"; });

TEST_P(OggStreamTest, LoopingStreamWrapsWithoutStopping) {
    ruvo::MemorySoundResource resource = soundtest::oggResource(folder, "loop.ogg", GetParam());
    ruvo::Sound* sound = make(resource);
    sound->playLooped();
    // Three passes in ticks of 5 ms: 120 for the short tone and 360 for the long one.
    const int ticks = 3 * GetParam().durationMs / 5;
    std::vector<std::int16_t> out;
    for (int i = 0; i < ticks; ++i) {
        std::vector<std::int16_t> part = tick();
        out.insert(out.end(), part.begin(), part.end());
        // Checked after each tick, because a stream that ran dry and was restarted would look fine
        // at the end.
        ASSERT_TRUE(sound->isPlaying()) << "stopped at tick " << i;
    }
    // The last pass is as loud as the first.
    std::size_t pass = out.size() / 3;
    EXPECT_GT(soundtest::peak(out, 2 * pass), soundtest::peak(out, 0, pass) / 2);
}

TEST_P(OggStreamTest, StreamEndsAndPlaysAgainFromTheStart) {
    ruvo::MemorySoundResource resource = soundtest::oggResource(folder, "once.ogg", GetParam());
    ruvo::Sound* sound = make(resource);
    manager->update(); // the music volume is on the source before both plays
    sound->play();
    std::vector<std::int16_t> first = run(20);
    int ticks = 0;
    while (sound->isPlaying() && ticks < 3 * GetParam().durationMs / 5) {
        tick();
        ++ticks;
    }
    EXPECT_FALSE(sound->isPlaying());
    // The stream must not end early. With 20 ms of slack for tick rounding, the 200 ms tone has to
    // last at least 180 ms, which is 16 ticks after the first 20.
    EXPECT_GE((20 + ticks) * 5, GetParam().durationMs - 20);
    // The manager's ticks are what refill a stream, so about 200 ms more of them would bring out a
    // refill or restart after the end.
    run(40);
    EXPECT_FALSE(sound->isPlaying()) << "an ended stream started again by itself";
    EXPECT_EQ(queued(sound), 0) << "an ended stream is still being refilled";

    sound->play();
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_TRUE(sameStart(first, run(20))) << "the second play did not start at 0";
}

TEST_F(SoundManagerTest, StopOnPausedMusicStopsIt) {
    // Longer than two chunks, so a stream that was not rewound would go on from its third.
    ruvo::MemorySoundResource resource =
        soundtest::oggResource(folder, "paused.ogg", soundtest::tone(1000, 44100, 2, 300, 1200));
    ruvo::Sound* sound = make(resource);
    // Puts the music volume on the source first. Otherwise the first recording could have another
    // gain than the second, and the comparison would fail for that reason.
    manager->update();
    sound->play();
    std::vector<std::int16_t> first = run(10);
    sound->pause();
    EXPECT_EQ(state(sound), AL_PAUSED);
    // Unlike a paused WAV effect, which ignores stop, paused music has to stop and rewind.
    sound->stop();
    EXPECT_EQ(state(sound), AL_STOPPED);
    run(10);
    EXPECT_FALSE(sound->isPlaying());
    sound->play();
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_TRUE(sameStart(first, run(10))) << "stop did not rewind the stream";
}

TEST_F(SoundManagerTest, OggLengthIsTheWholeSecondsOfOneChunk) {
    struct Case {
        tools::Tone tone;
        int seconds;
    };
    // Both tones decode to more than 65536 bytes (105840 and 70560), so the first chunk is full.
    // The result follows from that chunk's size and rate, cut to whole seconds, and not from the
    // length of the file.
    const Case cases[] = {
        {soundtest::tone(600, 44100, 2), 0},  // a full chunk is 0.37 s
        {soundtest::tone(1600, 22050, 1), 1}, // a full chunk is 1.49 s
    };
    for (const Case& c : cases) {
        ruvo::MemorySoundResource resource = soundtest::oggResource(
            folder, "length" + std::to_string(c.tone.durationMs) + ".ogg", c.tone);
        ruvo::Sound* sound = make(resource);
        sound->play();
        EXPECT_EQ(sound->getLength(), c.seconds) << c.tone.durationMs << " ms";
        sound->stop();
    }
}

TEST_F(SoundManagerTest, MusicThatCannotBeOpenedStaysSilent) {
    const std::pair<const char*, std::string> cases[] = {
        {"missing.ogg", ""},
        {"damaged.ogg", "OggS but nothing more"},
    };
    for (const auto& [file, content] : cases) {
        std::string path = folder + "/" + file;
        // Empty content means that no file is written, so the first row tests a missing path and
        // the second a file with little more than the Ogg mark.
        if (!content.empty())
            testsupport::writeFile(path, content);
        testsupport::LogCapture log;
        ruvo::MemorySoundResource resource =
            soundtest::bytesResource(path, ruvo::SoundResource::kTypeOgg, content);
        auto* sound = dynamic_cast<ruvo::OggSound*>(make(resource));
        ASSERT_NE(sound, nullptr) << file;
        EXPECT_TRUE(log.contains("OggSound::loadOgg() Loading file '" + path + "' failed")) << file;
        EXPECT_FALSE(sound->isOpened());
        // A stream that failed to open is listed all the same, so the ticks below also run over it
        // and must leave it silent.
        EXPECT_EQ(manager->getSoundCount(), made.size());
        sound->play();
        run(4);
        EXPECT_FALSE(sound->isPlaying()) << file;
        sound->stop();
        EXPECT_EQ(sound->getLength(), 0);
    }
}

TEST(EmptySound, IsSilentWhateverIsSet) {
    ruvo::EmptySound sound;
    sound.setVolume(0.5f);
    sound.setPosition(1, 2, 3);
    sound.play();
    sound.playLooped();
    EXPECT_EQ(sound.getVolume(), 0.0f);
    EXPECT_FALSE(sound.isPlaying());
    EXPECT_EQ(sound.getLength(), 0);
    // The position set above is dropped as well: x reads 0 and not 1.
    EXPECT_EQ(sound.getPosition().x, 0.0f);
    EXPECT_EQ(sound.getManager(), nullptr);
}
