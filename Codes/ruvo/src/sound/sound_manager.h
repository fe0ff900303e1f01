// ruvo::SoundManager, the interface of the sound system: it makes every sound, keeps the list
// of live sounds and applies the effects and music volumes to them. Also what the manager reads
// of a resource (ruvo::SoundResource) and of the window (ruvo::SoundWindowState).
#pragma once

#include "sound/sound.h"

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

namespace ruvo {

// The bytes a sound is made from: a resource's name, type code (by extension), open state, a
// read position and its whole content. WAV effects decode from data(); Ogg music is opened by
// the name, which is a file path.
class SoundResource {
public:
    static constexpr std::int32_t kTypeWav = 40;
    static constexpr std::int32_t kTypeMp3 = 41;
    static constexpr std::int32_t kTypeOgg = 42;

    virtual ~SoundResource() = default;
    virtual const char* getName() const = 0;
    virtual std::int32_t getType() const = 0;
    virtual bool isValid() const = 0;
    // Returns the bytes read, or -1 on failure.
    virtual std::int32_t Read(void* destination, std::int32_t count) = 0;
    // whence 0 sets, 1 advances; returns the new position.
    virtual std::int32_t Seek(std::int32_t offset, std::int32_t whence) = 0;
    // The whole content (getSize() bytes); null when there is none.
    virtual const void* data() = 0;
    virtual std::int32_t getSize() const = 0;
};

// A resource whose bytes are already in memory.
class MemorySoundResource : public SoundResource {
public:
    MemorySoundResource(std::string name, std::int32_t type, std::vector<unsigned char> bytes);
    // A resource that could not be opened: only the name and the type.
    MemorySoundResource(std::string name, std::int32_t type);

    const char* getName() const override { return name.c_str(); }
    std::int32_t getType() const override { return type; }
    bool isValid() const override { return valid; }
    std::int32_t Read(void* destination, std::int32_t count) override;
    std::int32_t Seek(std::int32_t offset, std::int32_t whence) override;
    const void* data() override { return valid ? bytes.data() : nullptr; }
    std::int32_t getSize() const override { return static_cast<std::int32_t>(bytes.size()); }

private:
    std::string name;
    std::int32_t type;
    std::vector<unsigned char> bytes;
    bool valid;
    std::int64_t position = 0;
};

// The window flags the focus fade follows (the device manager's full-screen, focus and lock).
struct SoundWindowState {
    bool fullscreen = false;
    bool focused = true;
    bool locked = false;
};
using SoundWindowStateSource = std::function<SoundWindowState()>;

class SoundManager {
public:
    SoundManager() = default;
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;
    // Frees the list, not the sounds.
    virtual ~SoundManager() = default;

    virtual bool isInitialized() = 0;
    // The per-frame hook.
    virtual void tick() = 0;
    virtual void shutdown() = 0;
    // A new listed sound, an unlisted ruvo::EmptySound when sound is off, or null when the
    // resource holds no sound this manager plays.
    virtual Sound* CreateSound2D(SoundResource& resource);
    virtual Sound* createSound(SoundResource& resource);
    virtual void findSound(Sound* sound);
    // One tick of stream refills, fades and volumes.
    virtual void update() = 0;
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setEffectsVolume(float volume) = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual float getEffectsVolume() = 0;
    virtual float getMusicVolume() = 0;
    // ruvo::Sound::stop on every listed sound.
    virtual void stopAll() = 0;
    // Stops, deletes and unlists a sound this manager made; any other pointer is left alone.
    virtual void removeSound(Sound* sound);

    // 2 for the OpenAL manager; the content manager makes sounds only for 1 or 2.
    std::int32_t getType() const { return type; }

protected:
    std::int32_t type = 0;
    bool initialised = false;
    std::list<Sound*> sounds;
};

} // namespace ruvo
