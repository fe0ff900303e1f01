// Streamed Ogg Vorbis music. A looping stream rewinds after its last (short) chunk, so even a
// stream shorter than one chunk fills both buffers and wraps without a gap; a stream that is not
// looping stops refilling once it has given its last chunk and waits, rewound, for the next play.
// A read the decoder refuses stops the music for good, with one log line.
#include "sound/al/ogg_sound.h"

#include "core/logger.h"
#include "sound/al/vorbis_check.h"
#include "sound/sound_manager.h"
#include "system/system.h"

#include <string>
#include <utility>

namespace ruvo {

namespace {

// Rates beyond this are a damaged stream header.
constexpr long kMaxRate = 1000000;

} // namespace

OggSound::OggSound(SoundManager* manager_, SoundResource& resource)
    : ALSourceSound(manager_, SOUND_CATEGORY_MUSIC), decodeArea(kChunkSize) {
    alGenBuffers(2, buffers);
    alGenSources(1, &source);
    loadOgg(resource.getName());
}

OggSound::~OggSound() {
    ScopedLock guard(lock);
    alSourceStop(source);
    alDeleteSources(1, &source);
    alDeleteBuffers(2, buffers);
    if (opened)
        ov_clear(&stream);
}

void OggSound::loadOgg(const char* name) {
    if (!name)
        name = "";
    fileName = name;
    std::string path = win::toNativePath(name);
    // A stream the decoder would divide by zero on, or never finish, is refused before it opens.
    std::string fault;
    if (!checkVorbisFile(path.c_str(), fault)) {
        Logger::getInstance().error("OggSound::loadOgg() File '%s' cannot be decoded: %s\n", name,
                                    fault.c_str());
        Logger::getInstance().error("OggSound::loadOgg() Loading file '%s' failed\n", name);
        return;
    }
    if (ov_fopen(path.c_str(), &stream) != 0) {
        Logger::getInstance().error("OggSound::loadOgg() Loading file '%s' failed\n", name);
        return;
    }
    vorbis_info* info = ov_info(&stream, -1);
    // Only mono and stereo have a matching OpenAL format; anything else would play as noise.
    if (!info || info->channels < 1 || info->channels > 2 || info->rate < 1 ||
        info->rate > kMaxRate) {
        ov_clear(&stream);
        Logger::getInstance().error("OggSound::loadOgg() Loading file '%s' failed\n", name);
        return;
    }
    // Every link of a chained file plays in the first link's format, so all must share it.
    for (int link = 1; link < ov_streams(&stream); ++link) {
        vorbis_info* other = ov_info(&stream, link);
        if (!other || other->channels != info->channels || other->rate != info->rate) {
            ov_clear(&stream);
            Logger::getInstance().error("OggSound::loadOgg() File '%s' cannot be decoded: its "
                                        "links differ in channels or rate\n",
                                        name);
            Logger::getInstance().error("OggSound::loadOgg() Loading file '%s' failed\n", name);
            return;
        }
    }
    // libvorbisfile leaves a chained file past its first link once it has read every link's
    // headers; the music starts at the beginning.
    if (ov_streams(&stream) > 1)
        ov_time_seek(&stream, 0.0);
    opened = true;
    channels = info->channels;
    rate = static_cast<ALsizei>(info->rate);
    format = channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

std::int32_t OggSound::decodeChunk() {
    std::int32_t filled = 0;
    int section = 0;
    while (opened && filled < kChunkSize) {
        long got =
            ov_read(&stream, decodeArea.data() + filled, kChunkSize - filled, 0, 2, 1, &section);
        if (got < 0) {
            stopForGood(got);
            return 0;
        }
        if (got == 0)
            break;
        filled += static_cast<std::int32_t>(got);
    }
    return filled;
}

void OggSound::stopForGood(long error) {
    Logger::getInstance().error(
        "OggSound::decodeChunk() Decoding file '%s' failed (error %ld): the music stops\n",
        fileName.c_str(), error);
    // A source that never played keeps its queue through a stop: detaching the buffers
    // empties it in every state.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    ov_clear(&stream);
    opened = false;
}

void OggSound::rewind() {
    ov_time_seek(&stream, 0.0);
}

bool OggSound::refill(ALuint buffer) {
    std::int32_t size = decodeChunk();
    if (!opened)
        return false;
    if (size == 0) {
        rewind();
        if (!loop) {
            ended = true;
            return false;
        }
        size = decodeChunk();
        if (size == 0)
            return false; // an empty stream has nothing to loop
    }
    alBufferData(buffer, format, decodeArea.data(), size, rate);
    alSourceQueueBuffers(source, 1, &buffer);
    if (size < kChunkSize && loop)
        rewind();
    return true;
}

void OggSound::unqueueAll() {
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    if (queued > 0) {
        ALuint released[2];
        alSourceUnqueueBuffers(source, queued > 2 ? 2 : queued, released);
    }
}

void OggSound::play() {
    ScopedLock guard(lock);
    if (!opened)
        return;
    ALint state = sourceState();
    if (state == AL_PLAYING)
        return;
    if (state == AL_PAUSED) {
        alSourcePlay(source);
        return;
    }
    // A source that ran out by itself may still hold its spent buffers.
    unqueueAll();
    ended = false;
    index = 0;
    bool first = refill(buffers[0]);
    bool second = opened && !ended && refill(buffers[1]);
    if (opened && (first || second))
        alSourcePlay(source);
}

void OggSound::playLooped() {
    ScopedLock guard(lock);
    loop = true;
    play();
}

void OggSound::update() {
    ScopedLock guard(lock);
    if (!opened)
        return;
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    if (processed <= 0)
        return;
    if (processed == 1) {
        // The slot to refill takes the buffer actually released; both names stay held.
        ALuint released = 0;
        alSourceUnqueueBuffers(source, 1, &released);
        if (released == buffers[1 - index])
            std::swap(buffers[0], buffers[1]);
        if (released == buffers[index] && !ended)
            refill(buffers[index]);
        index = 1 - index;
        return;
    }
    // Both ran dry: the source stopped. Start again unless the stream is over.
    alSourceUnqueueBuffers(source, 2, buffers);
    index = 0;
    if (!ended)
        play();
}

std::int32_t OggSound::getLength() {
    ScopedLock guard(lock);
    ALint frequency = 0;
    std::int64_t samples = bufferSamples(buffers[index], frequency);
    return samples > 0 ? static_cast<std::int32_t>(samples / frequency) : 0;
}

void OggSound::pause() {
    ScopedLock guard(lock);
    if (sourceState() == AL_PLAYING)
        alSourcePause(source);
}

void OggSound::resume() {
    ScopedLock guard(lock);
    if (sourceState() == AL_PAUSED)
        alSourcePlay(source);
}

void OggSound::stop() {
    ScopedLock guard(lock);
    if (!opened)
        return;
    ALint state = sourceState();
    if (state != AL_PLAYING && state != AL_PAUSED)
        return;
    if (state == AL_PAUSED) {
        play();
        update();
    }
    alSourceStop(source);
    rewind();
    unqueueAll();
    ended = false;
}

void OggSound::setVolume(float value) {
    ScopedLock guard(lock);
    volume = value;
    alSourcef(source, AL_GAIN, categoryVolume * value);
}

} // namespace ruvo
