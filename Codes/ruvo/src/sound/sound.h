// ruvo::Sound, the interface every caller plays sounds through, and ruvo::EmptySound, the
// silent substitute handed out when no real sound can be made (so callers never test for null).
// The sound manager's thread rewrites each sound's category volume and fade state while the
// main thread plays it, so those fields are atomic.
#pragma once

#include "core/vector.h"
#include "resource/content.h"

#include <atomic>
#include <cstdint>

namespace ruvo {

class SoundManager;

enum SoundCategory : std::int32_t { SOUND_CATEGORY_EFFECTS = 1, SOUND_CATEGORY_MUSIC = 2 };

class Sound : public IContent {
public:
    ~Sound() override = default;

    // Called by the sound manager's thread on every tick: stream refill or end fade.
    virtual void update() {}
    virtual void play() = 0;
    virtual void playLooped() = 0;
    virtual std::int32_t getLength() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void playWithFade() = 0;
    virtual void stop() = 0;
    virtual void setVolume(float volume) = 0;
    virtual void setExtra(float extra) = 0;
    virtual void setPosition(float x, float y, float z) = 0;
    virtual void setVelocity(float x, float y, float z) = 0;
    virtual float getVolume() { return 0.0f; }
    virtual float getExtra() { return 0.0f; }
    virtual Vector3f getPosition() { return {}; }
    virtual Vector3f getVelocity() { return {}; }
    virtual bool isPlaying() { return false; }

    std::int32_t getCategory() const { return category; }
    void setCategoryVolume(float volume) { categoryVolume = volume; }
    float getCategoryVolume() const { return categoryVolume; }
    float getFadeFactor() const { return fadeFactor; }
    SoundManager* getManager() const { return manager; }

protected:
    Sound(SoundManager* manager, std::int32_t category);

    std::atomic<bool> fading{false};
    std::atomic<float> fadeFactor{1.0f};
    SoundManager* manager;
    std::int32_t category;
    std::atomic<float> categoryVolume{1.0f};
};

class EmptySound : public Sound {
public:
    EmptySound();

    void play() override {}
    void playLooped() override {}
    std::int32_t getLength() override { return 0; }
    void pause() override {}
    void resume() override {}
    void playWithFade() override {}
    void stop() override {}
    void setVolume(float) override {}
    void setExtra(float) override {}
    void setPosition(float, float, float) override {}
    void setVelocity(float, float, float) override {}
};

} // namespace ruvo
