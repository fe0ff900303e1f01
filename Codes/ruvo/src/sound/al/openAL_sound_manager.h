// ruvo::OpenALSoundManager: the sound manager over OpenAL and freealut. It starts the audio
// library, makes WAV effects and streamed Ogg music, and runs an update thread that every 5 ms
// refills streams, follows the window's focus with a fade and applies the effects and music
// volumes. Without a sound device it stays uninitialised and hands out silent sounds.
#pragma once

#include "core/worker.h"
#include "sound/sound_manager.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace ruvo {

class OpenALSoundManager : public SoundManager {
public:
    // The per-tick step of the focus gain in a window (about 1/540).
    static constexpr float kFocusStep = static_cast<float>(1.0 / 540.0);

    OpenALSoundManager();
    // runThread false leaves the update to the caller (tests run ticks themselves).
    explicit OpenALSoundManager(bool runThread);
    ~OpenALSoundManager() override;

    bool isInitialized() override { return initialised; }
    void tick() override {}
    void shutdown() override;
    Sound* CreateSound2D(SoundResource& resource) override;
    Sound* createSound(SoundResource& resource) override;
    void update() override;
    void pauseAll() override;
    void resumeAll() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setEffectsVolume(float volume) override { effectsVolume = volume; }
    void setMusicVolume(float volume) override { musicVolume = volume; }
    float getEffectsVolume() override { return effectsVolume; }
    float getMusicVolume() override { return musicVolume; }

    void stopAll() override;
    // Under the manager's lock, as the update thread walks the list.
    void removeSound(Sound* sound) override;

    // Where the update reads the window's full-screen, focus and lock flags; without a source
    // the window counts as focused and unlocked.
    void setWindowStateSource(SoundWindowStateSource source);
    float getFocusGain() const { return focusGain; }
    std::size_t getSoundCount();

private:
    void Initialization(bool runThread);
    static void threadMain(void* manager);
    Sound* makeSound(SoundResource& resource, bool byCreateSound);
    template <class Operation> void forEachSound(Operation operation);

    CriticalSection lock;
    std::atomic<float> effectsVolume{1.0f};
    std::atomic<float> musicVolume{0.7f};
    std::atomic<float> focusGain{1.0f};
    std::uintptr_t thread = 0;
    // Set by the destructor, cleared by the thread as its last act.
    std::atomic<std::uint8_t> stopFlag{0};
    SoundWindowStateSource windowState;
};

} // namespace ruvo
