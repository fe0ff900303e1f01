// What the sound tests share: generated WAV and Ogg fixtures, an OpenAL loopback context that
// mixes only when asked (so playback advances by the test, not by the clock), a manager without
// its thread, and a way to run a test again in a fresh process with another OpenAL set-up.
#pragma once

#include "sound/al/openAL_sound_manager.h"
#include "sound_writer.h"
#include "support/test_support.h"

#include <AL/alc.h>
#include <AL/alext.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace soundtest {

tools::Tone tone(int durationMs, int sampleRate, int channels, double from = 440.0,
                 double to = 440.0);

// A WAV effect held in memory, as the content manager hands it over.
ruvo::MemorySoundResource wavResource(const tools::Tone& tone, const std::string& name = "fx.wav");
// An Ogg file written into folder; the resource carries its path as the name and its bytes.
ruvo::MemorySoundResource oggResource(const std::string& folder, const std::string& file,
                                      const tools::Tone& tone);
// A resource with the given name, type and bytes.
ruvo::MemorySoundResource bytesResource(const std::string& name, std::int32_t type,
                                        const std::string& bytes);

// An OpenAL loopback device made current for the test's life; the previous context comes back
// at the end.
class Loopback {
public:
    static constexpr int kRate = 22050;
    // One manager tick of output (5 ms).
    static constexpr int kTickFrames = kRate / 200;

    Loopback();
    ~Loopback();
    bool ok() const { return context != nullptr; }
    // Mixes frames of stereo 16-bit output.
    std::vector<std::int16_t> render(int frames);

private:
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ALCcontext* previous = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
};

// A manager on the default (null) device, driven by hand over a loopback context. Sounds made
// through make() are removed before the manager goes.
class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ruvo::Sound* make(ruvo::SoundResource& resource);
    // Mixes one tick of output, then runs one manager tick; returns the output.
    std::vector<std::int16_t> tick();
    // ticks() ticks; the output of all of them.
    std::vector<std::int16_t> run(int ticks);
    ALint state(ruvo::Sound* sound);
    ALint queued(ruvo::Sound* sound);
    float gain(ruvo::Sound* sound);
    float offsetMs(ruvo::Sound* sound);

    std::optional<testsupport::TempFolder> temp;
    std::string folder;
    std::unique_ptr<ruvo::OpenALSoundManager> manager;
    std::unique_ptr<Loopback> loopback;
    std::vector<ruvo::Sound*> made;
};

// Largest absolute sample.
int peak(const std::vector<std::int16_t>& samples, std::size_t from = 0,
         std::size_t to = static_cast<std::size_t>(-1));

// Runs the current test again in a new process whose environment differs by changes (a null
// value removes the variable). Returns true inside that process, which then makes the checks;
// in the calling process it waits for the child, reports its failure with its output, and
// returns false.
bool inFreshProcess(const std::vector<std::pair<std::string, const char*>>& changes);

} // namespace soundtest
