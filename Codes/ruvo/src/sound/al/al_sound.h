// ruvo::ALSourceSound: what the two OpenAL sounds share: one source with its position,
// velocity and own volume, and an optional lock (the streamed sound's operations run under the
// manager's critical section; the whole-buffer sound takes none).
#pragma once

#include "core/worker.h"
#include "sound/sound.h"

#include <AL/al.h>

#include <atomic>

namespace ruvo {

class ALSourceSound : public Sound {
public:
    void setExtra(float) override {}
    void setPosition(float x, float y, float z) override;
    void setVelocity(float x, float y, float z) override;
    float getVolume() override { return volume; }
    float getExtra() override { return extra; }
    Vector3f getPosition() override;
    Vector3f getVelocity() override;
    bool isPlaying() override;

    // 1 when ruvo::SoundManager::createSound made the sound, 0 for CreateSound2D.
    void setMadeByCreateSound(bool value) { madeByCreateSound = value; }
    bool isMadeByCreateSound() const { return madeByCreateSound; }
    ALuint getSourceName() const { return source; }

protected:
    ALSourceSound(SoundManager* manager, std::int32_t category);
    // The source state, read without taking the lock.
    ALint sourceState() const;

    Vector3f position;
    Vector3f velocity;
    std::atomic<float> volume{1.0f};
    float extra = 0.0f;
    bool madeByCreateSound = false;
    ALuint source = 0;
    CriticalSection* lock = nullptr;
};

// The sample frames a buffer holds (size x 8 / (bits x channels)) and its frequency; 0 frames
// for a buffer without data, whose frequency is 0.
std::int64_t bufferSamples(ALuint buffer, ALint& frequency);

} // namespace ruvo
