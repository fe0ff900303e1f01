// The sound writer: the list reader's refusals, and the WAV image's header.
#include "sound_writer.h"

#include <gtest/gtest.h>

#include <cstring>

// Checks the sound list parser on good and faulty lines, then follows one tone from its settings
// through synthesize to the bytes of wavImage. The two tests share no data.
TEST(SoundWriter, ListLinesAreReadOrRefusedWithTheirNumber) {
    std::vector<tools::SoundEntry> entries;
    std::string error;
    ASSERT_TRUE(tools::parseSoundList("# comment\n\n"
                                      "sounds/a.wav sine 440 440 100 22050 1 0.5\n"
                                      "music/b.ogg sweep 200 400 300 44100 2 0.3\r\n",
                                      entries, error))
        << error;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].path, "music/b.ogg");
    EXPECT_EQ(entries[1].tone.waveform, tools::Waveform::Sweep);
    EXPECT_EQ(entries[1].tone.channels, 2);

    // Each line is the accepted sine line with one thing changed, so the refusal has a single
    // cause.
    const char* bad[] = {
        "sounds/a.wav sine 440 440 100 22050 1",       // a field short
        "sounds/a.wav sine 440 440 100 22050 1 0.5 9", // one too many
        "sounds/a.wav noise 440 440 100 22050 1 0.5",  // unknown waveform
        "sounds/a.mp3 sine 440 440 100 22050 1 0.5",   // not .wav or .ogg
        "../a.wav sine 440 440 100 22050 1 0.5",       // leaves the store
        "sounds/a.wav sine 440 440 100 22050 3 0.5",   // three channels
        "sounds/a.wav sine 440 440 100 22050 1 1.5",   // amplitude above 1
    };
    for (const char* line : bad) {
        entries.clear();
        EXPECT_FALSE(tools::parseSoundList(std::string("# first\n") + line, entries, error))
            << line;
        // rfind with position 0 matches only at the start; the comment line put in front makes the
        // faulty line number 2.
        EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
    }
}

TEST(SoundWriter, WavImageIsPlainPcm) {
    tools::Tone tone;
    tone.durationMs = 100;
    tone.sampleRate = 8000;
    tone.channels = 2;
    std::vector<std::int16_t> samples = tools::synthesize(tone);
    // 100 ms at 8000 Hz is 800 samples a channel, and two channels make 1600.
    ASSERT_EQ(samples.size(), 1600u);
    EXPECT_EQ(samples[0], 0); // the ramp starts silent
    std::string wav = tools::wavImage(samples, tone.sampleRate, tone.channels);
    ASSERT_EQ(wav.size(), 44u + 3200u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(wav.substr(36, 4), "data");
    std::uint32_t rate = 0, dataBytes = 0;
    // A plain 44-byte header has the sample rate at 24 and the data size at 40, both
    // little-endian, so copying them straight into integers relies on a little-endian host.
    std::memcpy(&rate, wav.data() + 24, 4);
    std::memcpy(&dataBytes, wav.data() + 40, 4);
    EXPECT_EQ(rate, 8000u);
    EXPECT_EQ(dataBytes, 3200u);
}
