// The sound tests' fixtures, loopback mixing and fresh-process runner.
#include "sound_fixtures.h"

#include "sound/al/al_sound.h"
#include "support/test_support.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

// POSIX has the program declare this variable itself. inFreshProcess copies the environment from
// it.
extern char** environ;

namespace soundtest {

namespace {

// Set only in the environment of a child process. inFreshProcess recognises by it that it is
// already running in the new process and does not start another.
const char* kChildMark = "GRV_SOUND_TEST_CHILD";

// Sound tests never reach a real device unless a test asks for another driver; this holds when
// the executable is run by hand as well as under ctest.
const bool kNullDriverByDefault = setenv("ALSOFT_DRIVERS", "null", 0) == 0;

std::vector<unsigned char> toBytes(const std::string& text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

// Gives 0 for null or for a sound that is not an OpenAL source. 0 names no source, so a query with
// it fails and leaves the caller's variable as it was. The helpers below therefore return their
// starting values for such a sound.
ALuint sourceOf(ruvo::Sound* sound) {
    auto* al = dynamic_cast<ruvo::ALSourceSound*>(sound);
    return al ? al->getSourceName() : 0;
}

} // namespace

// Equal frequencies give a steady sine, different ones a sweep from the first to the second.
tools::Tone tone(int durationMs, int sampleRate, int channels, double from, double to) {
    tools::Tone t;
    t.waveform = from == to ? tools::Waveform::Sine : tools::Waveform::Sweep;
    t.frequency = from;
    t.endFrequency = to;
    t.durationMs = durationMs;
    t.sampleRate = sampleRate;
    t.channels = channels;
    t.amplitude = 0.5;
    return t;
}

ruvo::MemorySoundResource wavResource(const tools::Tone& t, const std::string& name) {
    return ruvo::MemorySoundResource(
        name, ruvo::SoundResource::kTypeWav,
        toBytes(tools::wavImage(tools::synthesize(t), t.sampleRate, t.channels)));
}

// Gives the same bytes twice: as a file at the path and as the resource in memory, which is named
// after that path. The folder has to exist. A failed encoding is reported with EXPECT, because
// ASSERT cannot be used in a function that returns a value.
ruvo::MemorySoundResource oggResource(const std::string& folder, const std::string& file,
                                      const tools::Tone& t) {
    std::string bytes, error;
    EXPECT_TRUE(tools::oggImage(tools::synthesize(t), t.sampleRate, t.channels, bytes, error))
        << error;
    std::string path = folder + "/" + file;
    testsupport::writeFile(path, bytes);
    return ruvo::MemorySoundResource(path, ruvo::SoundResource::kTypeOgg, toBytes(bytes));
}

// The type is passed on without a look at the bytes, so a test can pair a type with damaged or
// foreign data.
ruvo::MemorySoundResource bytesResource(const std::string& name, std::int32_t type,
                                        const std::string& bytes) {
    return ruvo::MemorySoundResource(name, type, toBytes(bytes));
}

// A loopback device mixes only when samples are asked for, so time in the sound tests moves with
// render() and not with the clock. Its functions belong to an extension and have to be looked up
// at run time. If one is missing, or the device does not open, the constructor stops early.
Loopback::Loopback() {
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !renderSamples)
        return;
    device = open(nullptr);
    if (!device)
        return;
    // Pairs of name and value, closed by a 0. Stereo and 16-bit samples have to match the buffer
    // that render() provides.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_SHORT_SOFT,
                                 ALC_FREQUENCY,
                                 kRate,
                                 0};
    context = alcCreateContext(device, attributes);
    // Remembered before the new context takes over, so that the destructor can put it back.
    previous = alcGetCurrentContext();
    if (context)
        alcMakeContextCurrent(context);
}

Loopback::~Loopback() {
    // The order matters: the context must no longer be current when it is destroyed, and a device
    // can be closed only after its contexts are gone.
    alcMakeContextCurrent(previous);
    if (context)
        alcDestroyContext(context);
    if (device)
        alcCloseDevice(device);
}

std::vector<std::int16_t> Loopback::render(int frames) {
    // Two samples per frame, left and right in turn: 100 frames need 200 values. They start at 0,
    // so without a context the caller gets silence of the length it asked for.
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
    if (context)
        renderSamples(device, out.data(), frames);
    return out;
}

// The loopback is made after the manager, so that its context is the current one when a test
// begins. OpenAL calls act on the current context, so the sounds a test makes play there and can
// be rendered.
void SoundManagerTest::SetUp() {
    folder = temp.emplace("sound").path();
    manager = std::make_unique<ruvo::OpenALSoundManager>(false);
    ASSERT_TRUE(manager->isInitialized()) << "the null OpenAL device did not open";
    loopback = std::make_unique<Loopback>();
    ASSERT_TRUE(loopback->ok()) << "no OpenAL loopback device";
}

void SoundManagerTest::TearDown() {
    // The sounds go first, while the context that holds their sources still exists. Then the
    // loopback gives the current context back, and the manager goes last.
    for (ruvo::Sound* sound : made)
        manager->removeSound(sound);
    loopback.reset();
    manager.reset();
}

// Remembers the sound so that TearDown can remove it. A sound that could not be made is returned
// as null and not kept.
ruvo::Sound* SoundManagerTest::make(ruvo::SoundResource& resource) {
    ruvo::Sound* sound = manager->CreateSound2D(resource);
    if (sound)
        made.push_back(sound);
    return sound;
}

std::vector<std::int16_t> SoundManagerTest::tick() {
    // Rendering comes before the update: it moves playback on, and the manager then reacts to what
    // has been played, as it would between two frames of a running program.
    std::vector<std::int16_t> out = loopback->render(Loopback::kTickFrames);
    manager->update();
    return out;
}

// Joins the samples of the ticks into one stretch, so the result holds ticks * kTickFrames * 2
// values.
std::vector<std::int16_t> SoundManagerTest::run(int ticks) {
    std::vector<std::int16_t> out;
    for (int i = 0; i < ticks; ++i) {
        std::vector<std::int16_t> part = tick();
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

ALint SoundManagerTest::state(ruvo::Sound* sound) {
    ALint value = 0;
    alGetSourcei(sourceOf(sound), AL_SOURCE_STATE, &value);
    return value;
}

ALint SoundManagerTest::queued(ruvo::Sound* sound) {
    // Starts at -1, which no queue length can be, so a failed query differs from an empty queue.
    // gain() does the same.
    ALint value = -1;
    alGetSourcei(sourceOf(sound), AL_BUFFERS_QUEUED, &value);
    return value;
}

float SoundManagerTest::gain(ruvo::Sound* sound) {
    ALfloat value = -1.0f;
    alGetSourcef(sourceOf(sound), AL_GAIN, &value);
    return value;
}

float SoundManagerTest::offsetMs(ruvo::Sound* sound) {
    ALfloat seconds = 0.0f;
    // OpenAL gives the position in seconds; 0.25 becomes 250.
    alGetSourcef(sourceOf(sound), AL_SEC_OFFSET, &seconds);
    return seconds * 1000.0f;
}

// The range counts single samples, not frames, so frame n of a stereo stretch starts at 2 * n. An
// end past the last sample is cut back, and an empty range gives 0. Each sample is widened to int
// first, so that -32768 has a magnitude, 32768.
int peak(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
    int best = 0;
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i)
        best = std::max(best, std::abs(static_cast<int>(samples[i])));
    return best;
}

// Runs the current test again in a new process with a changed environment. It returns true in that
// process, where the test goes on with its body. In the first process it returns false, after the
// child's result has been checked, and the test should then simply return. A change with a null
// value removes the variable.
bool inFreshProcess(const std::vector<std::pair<std::string, const char*>>& changes) {
    if (std::getenv(kChildMark))
        return true;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string filter =
        std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();

    // Everything is prepared before the fork: the child only redirects and execs.
    std::vector<std::string> environment;
    // Copies the variables that are not about to change. Leaving out the old entry before adding
    // the new one keeps each name from appearing twice.
    for (char** entry = environ; *entry; ++entry) {
        std::string item = *entry;
        std::string key = item.substr(0, item.find('='));
        bool changed = key == kChildMark;
        for (const auto& change : changes)
            changed = changed || key == change.first;
        if (!changed)
            environment.push_back(item);
    }
    for (const auto& change : changes)
        if (change.second)
            environment.push_back(change.first + "=" + change.second);
    environment.push_back(std::string(kChildMark) + "=1");
    // execve wants plain pointers, closed by a null. They point into the strings of environment,
    // which must not grow or move from here on.
    std::vector<char*> envp;
    for (std::string& item : environment)
        envp.push_back(item.data());
    envp.push_back(nullptr);
    std::string exe = "/proc/self/exe";
    // The link leads to the running executable, and in the child to the same one. The filter
    // selects just this test.
    std::vector<char*> argv = {exe.data(), filter.data(), nullptr};

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        ADD_FAILURE() << "pipe failed";
        return false;
    }
    pid_t child = fork();
    if (child == 0) {
        // Standard output and standard error both go into the pipe, so the parent can show them
        // together if the test fails.
        dup2(pipeEnds[1], 1);
        dup2(pipeEnds[1], 2);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execve(exe.c_str(), argv.data(), envp.data());
        // Reached only if execve failed. _exit leaves without flushing the buffers copied from the
        // parent, whose text would otherwise come out twice, and 127 makes the status check below
        // fail.
        _exit(127);
    }
    // The parent has to close its writing end, or the read below would never see the end of the
    // data.
    close(pipeEnds[1]);
    std::string output;
    char chunk[4096];
    // The pipe is read to its end before the wait. In the other order a child with more output
    // than the pipe holds would block on writing while the parent waits for it to exit.
    for (ssize_t got; (got = read(pipeEnds[0], chunk, sizeof chunk)) > 0;)
        output.append(chunk, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    // A clean exit is not enough: a filter that matches no test also ends with status 0. The
    // summary line shows that one test did run and pass.
    if (output.find("[  PASSED  ] 1 test") == std::string::npos)
        ADD_FAILURE() << "the test did not run in the new process:\n" << output;
    return false;
}

} // namespace soundtest
