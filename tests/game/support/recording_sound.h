// A sound manager for scene tests: it plays nothing and writes down what its sounds are asked,
// one short line each, in order ("play store/sounds/sfx_buy.wav", "loop ...", "stop ...",
// "pause ...", "resume ...", "fade ...", "volume ... 0.6", and for the manager itself
// "stopAll", "pauseAll", "resumeAll", "pauseMusic", "resumeMusic", "effects 1", "music 0.7").
// A play lasts the sound's length in application-time milliseconds (a WAV file's own length,
// else 1000), so isPlaying follows the test's clock; a looped play lasts until it is stopped.
// Sounds come from content through the content loader (type 2, as the OpenAL manager), or
// from CreateSound2D and createSound.
#pragma once

#include "core/timer.h"
#include "resource/content_loaders.h"
#include "resource/data.h"
#include "sound/sound_manager.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace scenetest {

class RecordingSoundManager;

// A WAV image's length in milliseconds (its data chunk over its byte rate), or fallback when
// the bytes are not a whole PCM WAV header.
inline std::int32_t wavLengthMs(const unsigned char* bytes, std::size_t size,
                                std::int32_t fallback = 1000) {
    auto word = [&](std::size_t at) {
        return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
               std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
    };
    if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 ||
        std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return fallback;
    std::uint32_t byteRate = 0;
    for (std::size_t at = 12; at + 8 <= size;) {
        const std::uint32_t length = word(at + 4);
        if (std::memcmp(bytes + at, "fmt ", 4) == 0 && length >= 16 && at + 8 + 16 <= size)
            byteRate = word(at + 8 + 8);
        if (std::memcmp(bytes + at, "data", 4) == 0) {
            if (byteRate == 0)
                return fallback;
            return std::int32_t(std::uint64_t(length) * 1000 / byteRate);
        }
        if (length > size - at - 8)
            break;
        at += 8 + length + (length & 1);
    }
    return fallback;
}

inline std::uint32_t applicationMs() {
    return ruvo::Timer::getInstance().channels[ruvo::Timer::APPLICATION_TIME].time;
}

class RecordingSound : public ruvo::Sound {
public:
    RecordingSound(ruvo::SoundManager* manager, std::int32_t category, std::string name,
                   std::int32_t lengthMs, std::vector<std::string>& log)
        : Sound(manager, category), label(std::move(name)), length(lengthMs), log(log) {}

    void play() override { start("play", false); }
    void playLooped() override { start("loop", true); }
    void playWithFade() override { start("fade", false); }
    void stop() override {
        note("stop");
        playing = false;
        paused = false;
    }
    void pause() override {
        note("pause");
        if (!playing || paused)
            return;
        paused = true;
        pausedAt = applicationMs();
    }
    void resume() override {
        note("resume");
        if (!paused)
            return;
        paused = false;
        startedAt += applicationMs() - pausedAt; // the time paused does not count
    }
    std::int32_t getLength() override { return length; }
    void setVolume(float value) override {
        char text[32];
        std::snprintf(text, sizeof text, " %g", value);
        log.push_back("volume " + label + text);
        volume = value;
    }
    void setExtra(float value) override { extra = value; }
    void setPosition(float x, float y, float z) override { position = {x, y, z}; }
    void setVelocity(float x, float y, float z) override { velocity = {x, y, z}; }
    float getVolume() override { return volume; }
    float getExtra() override { return extra; }
    ruvo::Vector3f getPosition() override { return position; }
    ruvo::Vector3f getVelocity() override { return velocity; }
    bool isPlaying() override {
        if (!playing || paused)
            return false;
        return looped || applicationMs() - startedAt < std::uint32_t(std::max(length, 0));
    }

    // Without a line (the manager's own operations write theirs).
    void quietStop() { playing = paused = false; }
    void quietPause() {
        if (playing && !paused) {
            paused = true;
            pausedAt = applicationMs();
        }
    }
    void quietResume() {
        if (paused) {
            paused = false;
            startedAt += applicationMs() - pausedAt;
        }
    }

    // The resource's name, by which the lines name the sound.
    const std::string& soundName() const { return label; }

private:
    void note(const char* what) { log.push_back(std::string(what) + " " + label); }
    void start(const char* what, bool loop) {
        note(what);
        playing = true;
        paused = false;
        looped = loop;
        startedAt = applicationMs();
    }

    std::string label;
    std::int32_t length;
    std::vector<std::string>& log;
    bool playing = false;
    bool paused = false;
    bool looped = false;
    std::uint32_t startedAt = 0;
    std::uint32_t pausedAt = 0;
    float volume = 1.0f;
    float extra = 0.0f;
    ruvo::Vector3f position;
    ruvo::Vector3f velocity;
};

class RecordingSoundManager : public ruvo::SoundManager {
public:
    RecordingSoundManager() {
        type = 2; // as the OpenAL manager: content makes sounds for it
        initialised = true;
    }
    ~RecordingSoundManager() override {
        for (ruvo::Sound* sound : sounds)
            delete sound;
    }

    bool isInitialized() override { return initialised; }
    void tick() override { ++ticks; }
    void shutdown() override { initialised = false; }
    ruvo::Sound* CreateSound2D(ruvo::SoundResource& resource) override { return make(resource); }
    ruvo::Sound* createSound(ruvo::SoundResource& resource) override { return make(resource); }
    void update() override {}
    void pauseAll() override { each("pauseAll", 0, &RecordingSound::quietPause); }
    void resumeAll() override { each("resumeAll", 0, &RecordingSound::quietResume); }
    void pauseMusic() override {
        each("pauseMusic", ruvo::SOUND_CATEGORY_MUSIC, &RecordingSound::quietPause);
    }
    void resumeMusic() override {
        each("resumeMusic", ruvo::SOUND_CATEGORY_MUSIC, &RecordingSound::quietResume);
    }
    void stopAll() override { each("stopAll", 0, &RecordingSound::quietStop); }
    void setEffectsVolume(float volume) override {
        effects = volume;
        log.push_back("effects " + number(volume));
    }
    void setMusicVolume(float volume) override {
        music = volume;
        log.push_back("music " + number(volume));
    }
    float getEffectsVolume() override { return effects; }
    float getMusicVolume() override { return music; }

    // A listed sound of that name and bytes (music for Ogg, else an effect).
    RecordingSound* makeSound(const std::string& name, std::int32_t resourceType,
                              const unsigned char* bytes, std::size_t size) {
        const bool ogg = resourceType == ruvo::SoundResource::kTypeOgg ||
                         (size >= 4 && std::memcmp(bytes, "OggS", 4) == 0);
        auto* sound = new RecordingSound(
            this, ogg ? ruvo::SOUND_CATEGORY_MUSIC : ruvo::SOUND_CATEGORY_EFFECTS, name,
            ogg ? 1000 : wavLengthMs(bytes, size), log);
        sounds.push_back(sound);
        return sound;
    }
    // Unlists and deletes a sound this manager made; any other pointer is left alone.
    void removeSound(ruvo::Sound* sound) override {
        auto found = std::find(sounds.begin(), sounds.end(), sound);
        if (found == sounds.end())
            return;
        sounds.erase(found);
        delete sound;
    }
    // The listed sound of that name, or null.
    RecordingSound* find(const std::string& name) const {
        for (ruvo::Sound* sound : sounds)
            if (auto* recorded = static_cast<RecordingSound*>(sound); recorded->soundName() == name)
                return recorded;
        return nullptr;
    }
    std::size_t soundCount() const { return sounds.size(); }

    // The lines so far, and forgets them.
    std::vector<std::string> take() {
        std::vector<std::string> lines;
        lines.swap(log);
        return lines;
    }

    std::vector<std::string> log;
    int ticks = 0;
    float effects = 1.0f;
    float music = 0.7f;

private:
    static std::string number(float value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
    ruvo::Sound* make(ruvo::SoundResource& resource) {
        const void* bytes = resource.isValid() ? resource.data() : nullptr;
        return makeSound(resource.getName() ? resource.getName() : "", resource.getType(),
                         static_cast<const unsigned char*>(bytes),
                         bytes ? std::size_t(std::max(resource.getSize(), 0)) : 0);
    }
    void each(const char* what, std::int32_t category, void (RecordingSound::*step)()) {
        log.push_back(what);
        for (ruvo::Sound* sound : sounds)
            if (category == 0 || sound->getCategory() == category)
                (static_cast<RecordingSound*>(sound)->*step)();
    }
};

// The content manager's sound loader over the recording manager.
class RecordingSoundLoader : public ruvo::SoundLoader {
public:
    explicit RecordingSoundLoader(RecordingSoundManager& manager) : manager(manager) {}

    std::int32_t getSoundManagerType() override { return manager.getType(); }
    ruvo::Sound* createSound(ruvo::ResourceData& resource) override {
        const char* bytes = resource.data();
        return manager.makeSound(resource.getName() ? resource.getName() : "", resource.getType(),
                                 reinterpret_cast<const unsigned char*>(bytes),
                                 bytes ? std::size_t(std::max(resource.getSize(), 0)) : 0);
    }
    void removeSound(ruvo::Sound* sound) override { manager.removeSound(sound); }

private:
    RecordingSoundManager& manager;
};

} // namespace scenetest
