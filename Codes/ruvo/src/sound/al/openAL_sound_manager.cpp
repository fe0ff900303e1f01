// The OpenAL sound manager: start-up, the sound list, the update thread and its tick.
#include "sound/al/openAL_sound_manager.h"

#include "core/logger.h"
#include "sound/al/ogg_sound.h"
#include "sound/al/wav_sound.h"
#include "system/system.h"

#include <AL/alut.h>

#include <algorithm>
#include <cstring>

namespace ruvo {

namespace {

// Gives the %s of the log lines a text even when the resource has no name.
const char* nameOf(const SoundResource& resource) {
    return resource.getName() ? resource.getName() : "";
}

} // namespace

OpenALSoundManager::OpenALSoundManager() : OpenALSoundManager(true) {}

// The lock must exist before Initialization, because the thread started there takes it in its
// first tick. With runThread false nothing here calls update, so the ticks are left to the caller.
OpenALSoundManager::OpenALSoundManager(bool runThread) {
    win::InitializeCriticalSection(&lock);
    Initialization(runThread);
}

void OpenALSoundManager::Initialization(bool runThread) {
    type = 2;
    if (!alutInit(nullptr, nullptr)) {
        Logger::getInstance().warning(
            "OpenALSoundManager::Initialization() Initialization failed\n");
        ALenum error = alutGetError();
        if (error != ALUT_ERROR_NO_ERROR)
            Logger::getInstance().warning("OpenALSoundManager::Initialization() Alut error: %s\n",
                                          alutGetErrorString(error));
        return;
    }
    // Asked only after alutInit succeeded, as alGetError needs a current context.
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        Logger::getInstance().error(
            "OpenALSoundManager::Initialization() Initialization failed with error #%d\n", error);
        // Nothing will use the device: close it again rather than keep it open unused.
        alutExit();
        return;
    }
    initialised = true;
    if (runThread) {
        thread = win::_beginthread(&OpenALSoundManager::threadMain, 0, this);
        if (!thread)
            Logger::getInstance().error(
                "OpenALSoundManager::Initialization() Can't start the update thread\n");
    }
}

OpenALSoundManager::~OpenALSoundManager() {
    if (thread) {
        // A handshake over one flag: 1 asks the thread to end, and the thread puts back 0 as it
        // leaves. The wait must not hold the lock, since the thread may need it to finish its
        // tick. Without a thread nobody would clear the flag, hence the check above.
        stopFlag = 1;
        while (stopFlag != 0)
            win::Sleep(5);
    }
    // The order matters: stopAll takes the lock and stops OpenAL sources, so the lock is deleted
    // after it and the context is closed last.
    stopAll();
    win::DeleteCriticalSection(&lock);
    shutdown();
}

void OpenALSoundManager::threadMain(void* argument) {
    auto* manager = static_cast<OpenALSoundManager*>(argument);
    while (manager->stopFlag == 0) {
        manager->update();
        win::Sleep(5);
    }
    // The last touch of the manager: its destructor goes on once it sees the flag cleared.
    manager->stopFlag = 0;
}

void OpenALSoundManager::shutdown() {
    // The flag is set only after a full start-up, so a failed one, or a second call, doesn't reach
    // alutExit.
    if (initialised) {
        alutExit();
        initialised = false;
    }
}

// Callers hold the lock. The resource's type decides first, so one typed as wav is never checked
// for Ogg; any other type still becomes music when its first two bytes are "Og". Returns null when
// neither fits.
Sound* OpenALSoundManager::makeSound(SoundResource& resource, bool byCreateSound) {
    // Zeroed so that a resource too short to fill it can't match "Og" by chance.
    unsigned char magic[2] = {0, 0};
    resource.Read(magic, 2);
    resource.Seek(0, 0);
    ALSourceSound* sound = nullptr;
    if (resource.getType() == SoundResource::kTypeWav) {
        sound = new WavSound(this, resource);
    } else if (resource.getType() == SoundResource::kTypeOgg || std::memcmp(magic, "Og", 2) == 0) {
        auto* music = new OggSound(this, resource);
        // The constructor has already loaded the file with no lock of its own; the sound isn't
        // listed yet, so the update thread can't reach it.
        music->setLock(&lock);
        sound = music;
    } else {
        return nullptr;
    }
    sound->setMadeByCreateSound(byCreateSound);
    sounds.push_back(sound);
    return sound;
}

Sound* OpenALSoundManager::CreateSound2D(SoundResource& resource) {
    ScopedLock guard(lock);
    if (!initialised) {
        Logger::getInstance().warning(
            "OpenALSoundManager::CreateSound2D() Can't load sound from '%s'. OPENAL sound system "
            "not initialized.\n",
            nameOf(resource));
        return new EmptySound();
    }
    return makeSound(resource, false);
}

Sound* OpenALSoundManager::createSound(SoundResource& resource) {
    ScopedLock guard(lock);
    if (!resource.isValid()) {
        Logger::getInstance().error(
            "OpenALSoundManager: Can't load sound from '%s'. Can't open resource.",
            nameOf(resource));
        return new EmptySound();
    }
    return makeSound(resource, true);
}

// The source is called from update with the lock held, on the update thread when there is one, so
// it should return quickly.
void OpenALSoundManager::setWindowStateSource(SoundWindowStateSource source) {
    ScopedLock guard(lock);
    windowState = std::move(source);
}

std::size_t OpenALSoundManager::getSoundCount() {
    ScopedLock guard(lock);
    return sounds.size();
}

// One tick: refill each sound, move the focus fade, then send the resulting volume. OggSound takes
// this same lock again inside its own methods, which works because a critical section can be
// re-entered by the thread that owns it.
void OpenALSoundManager::update() {
    ScopedLock guard(lock);
    SoundWindowState window = windowState ? windowState() : SoundWindowState{};
    bool audible = window.focused && !window.locked;
    for (Sound* sound : sounds) {
        sound->update();
        // The fade moves once per listed sound, as it always has: with many sounds it is fast.
        float gain = focusGain;
        // Fullscreen switches at once between full and silent; otherwise the gain moves by
        // kFocusStep and stays within 0 to 1. With ten listed sounds one tick moves it up to ten
        // steps, and later sounds in the list get the further value.
        if (window.fullscreen)
            gain = audible ? 1.0f : 0.0f;
        else
            gain = std::clamp(audible ? gain + kFocusStep : gain - kFocusStep, 0.0f, 1.0f);
        focusGain = gain;
        float categoryVolume;
        if (sound->getCategory() == SOUND_CATEGORY_EFFECTS)
            categoryVolume = effectsVolume;
        else if (sound->getCategory() == SOUND_CATEGORY_MUSIC)
            categoryVolume = musicVolume;
        else
            continue;
        // Setting a sound's own volume again is what applies the new category volume: with music
        // at 0.5, a gain of 0.5 and an own volume of 0.8, OggSound sends 0.5 x 0.5 x 0.8 = 0.2 to
        // OpenAL.
        sound->setCategoryVolume(categoryVolume * gain);
        sound->setVolume(sound->getVolume());
    }
}

// The lock is held for the whole walk. The operation must not add or remove sounds: that would
// invalidate the loop's iterators, and the lock doesn't prevent it on the same thread.
template <class Operation> void OpenALSoundManager::forEachSound(Operation operation) {
    ScopedLock guard(lock);
    for (Sound* sound : sounds)
        operation(sound);
}

void OpenALSoundManager::pauseAll() {
    forEachSound([](Sound* sound) { sound->pause(); });
}

// Music that was paused on its own before pauseAll resumes too, as nothing records who paused it.
void OpenALSoundManager::resumeAll() {
    forEachSound([](Sound* sound) { sound->resume(); });
}

void OpenALSoundManager::pauseMusic() {
    forEachSound([](Sound* sound) {
        if (sound->getCategory() == SOUND_CATEGORY_MUSIC)
            sound->pause();
    });
}

void OpenALSoundManager::resumeMusic() {
    forEachSound([](Sound* sound) {
        if (sound->getCategory() == SOUND_CATEGORY_MUSIC)
            sound->resume();
    });
}

// Stopped sounds stay in the list and can be played again.
void OpenALSoundManager::stopAll() {
    forEachSound([](Sound* sound) { sound->stop(); });
}

// Deletes the sound, so the caller's pointer is dead afterwards. A pointer that isn't listed, null
// included, is ignored without being dereferenced. Holding the lock from the search to the erase
// keeps a tick from meeting the deleted sound.
void OpenALSoundManager::removeSound(Sound* sound) {
    ScopedLock guard(lock);
    auto found = std::find(sounds.begin(), sounds.end(), sound);
    if (found == sounds.end())
        return;
    sound->stop();
    delete sound;
    sounds.erase(found);
}

} // namespace ruvo
