// The source-backed part of the OpenAL sounds.
#include "sound/al/al_sound.h"

namespace ruvo {

// Leaves source at 0 and lock at null: the derived class generates the source, and a lock is
// handed over later if at all.
ALSourceSound::ALSourceSound(SoundManager* manager_, std::int32_t category_)
    : Sound(manager_, category_) {}

void ALSourceSound::setPosition(float x, float y, float z) {
    ScopedLock guard(lock);
    // The getters answer from this copy, without asking OpenAL.
    position = {x, y, z};
    alSource3f(source, AL_POSITION, x, y, z);
}

void ALSourceSound::setVelocity(float x, float y, float z) {
    ScopedLock guard(lock);
    velocity = {x, y, z};
    alSource3f(source, AL_VELOCITY, x, y, z);
}

Vector3f ALSourceSound::getPosition() {
    ScopedLock guard(lock);
    return position;
}

Vector3f ALSourceSound::getVelocity() {
    ScopedLock guard(lock);
    return velocity;
}

bool ALSourceSound::isPlaying() {
    ScopedLock guard(lock);
    return sourceState() == AL_PLAYING;
}

ALint ALSourceSound::sourceState() const {
    // A failed query leaves the variable untouched, so a bad source name reads as not playing.
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

std::int64_t bufferSamples(ALuint buffer, ALint& frequency) {
    ALint bytes = 0, bits = 0, channels = 0;
    frequency = 0;
    alGetBufferi(buffer, AL_SIZE, &bytes);
    alGetBufferi(buffer, AL_BITS, &bits);
    alGetBufferi(buffer, AL_CHANNELS, &channels);
    alGetBufferi(buffer, AL_FREQUENCY, &frequency);
    // Guards the division below.
    if (bytes <= 0 || bits <= 0 || channels <= 0 || frequency <= 0)
        return 0;
    // 65536 bytes of 16-bit stereo give 524288 / 32 = 16384 frames. The size is widened first so
    // that the multiplication by 8 can't overflow 32 bits.
    return static_cast<std::int64_t>(bytes) * 8 / (bits * channels);
}

} // namespace ruvo
