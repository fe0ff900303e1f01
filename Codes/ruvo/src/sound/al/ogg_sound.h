// ruvo::OggSound: music streamed from an Ogg Vorbis file through two OpenAL buffers of up to
// 64 KB, refilled by the sound manager's thread as they play. Every operation runs under the
// manager's lock, which the manager hands over after construction.
#pragma once

#include "sound/al/al_sound.h"

#include <vorbis/vorbisfile.h>

#include <string>
#include <vector>

namespace ruvo {

class SoundResource;

class OggSound : public ALSourceSound {
public:
    static constexpr std::int32_t kChunkSize = 65536;

    // Opens the file named by the resource; a file that cannot be opened gives a silent sound.
    OggSound(SoundManager* manager, SoundResource& resource);
    ~OggSound() override;

    void setLock(CriticalSection* section) { lock = section; }

    // The stream refill.
    void update() override;
    void play() override;
    void playLooped() override;
    // The whole seconds held by the buffer refilled next (one chunk, not the whole stream).
    std::int32_t getLength() override;
    void pause() override;
    void resume() override;
    void playWithFade() override {}
    void stop() override;
    void setVolume(float volume) override;

    bool isOpened() const { return opened; }

private:
    void loadOgg(const char* path);
    // Decodes the next chunk into the decode area; returns its size (0 at the end, and when
    // the decoder failed).
    std::int32_t decodeChunk();
    // After a failed read the decoder's state is not safe to decode again (a refused codebook
    // leaves later books empty): the music stops for good and the stream is closed.
    void stopForGood(long error);
    // Decodes a chunk into buffer and queues it; false when the stream gave nothing to queue.
    bool refill(ALuint buffer);
    void rewind();
    void unqueueAll();

    ALenum format = AL_FORMAT_STEREO16;
    ALsizei rate = 0;
    std::int32_t channels = 1;
    bool loop = false;
    ALuint buffers[2] = {0, 0};
    std::int32_t index = 0;
    std::vector<char> decodeArea;
    OggVorbis_File stream{};
    std::string fileName;
    // The stream is open and decodes; false for a file that did not open or failed to decode.
    bool opened = false;
    // The stream gave its last chunk and is rewound: what is still queued plays out, and
    // nothing is refilled until the next play.
    bool ended = false;
};

} // namespace ruvo
