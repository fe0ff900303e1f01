// ruvo::WavSound: a short effect decoded whole into one OpenAL buffer when it is made, with an
// optional fade over the last part of its length. Its operations take no lock.
#pragma once

#include "sound/al/al_sound.h"

namespace ruvo {

class SoundResource;

class WavSound : public ALSourceSound {
public:
    // Made by the sound manager, in the current OpenAL context.
    WavSound(SoundManager* manager, SoundResource& resource);
    ~WavSound() override;

    // The end fade: the factor falls from 1.0 to 0.0 over the sound's last 35 %.
    void update() override;
    void play() override;
    void playLooped() override;
    // The whole sound in milliseconds; 0 when the buffer holds no data.
    std::int32_t getLength() override;
    void pause() override;
    void resume() override;
    void playWithFade() override;
    void stop() override;
    void setVolume(float volume) override;

private:
    void decode(SoundResource& resource);

    ALenum format = 0;
    ALsizei frequency = 0;
    bool loop = false;
    ALuint buffer = 0;
};

// True when bytes hold a RIFF "WAVE" image whose chunks all lie inside it, with a "fmt " chunk
// of at least 16 bytes before the "data" chunk.
bool isWavImage(const unsigned char* bytes, std::size_t size);

} // namespace ruvo
