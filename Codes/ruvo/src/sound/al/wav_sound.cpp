// The whole-buffer WAV effect. freealut decodes the image (PCM under the extensible header is
// handed over as the plain PCM it is); its chunk lengths are checked here first, because the
// decoder allocates a chunk's stated length before it sees the bytes.
#include "sound/al/wav_sound.h"

#include "core/logger.h"
#include "sound/sound_manager.h"

#include <AL/alut.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ruvo {

namespace {

std::uint32_t readLE32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Rates beyond this are a damaged header, not a sound.
constexpr float kMaxFrequency = 1000000.0f;

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// The sub-format of extensible PCM: format 1 in the standard GUID's first two bytes.
constexpr unsigned char kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                             0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

std::uint16_t readLE16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

void appendLE32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

// 8- and 16-bit PCM under a WAVE_FORMAT_EXTENSIBLE header (what libsndfile and many editors
// write), which freealut refuses, as the plain PCM image it is: the same chunks, with a 16-byte
// "fmt " chunk of format 1. Empty for any other image. The image's chunks are already checked.
std::string plainPcmImage(const unsigned char* bytes, std::size_t size) {
    std::string out(reinterpret_cast<const char*>(bytes), 12);
    bool rewritten = false;
    for (std::size_t pos = 12; size - pos >= 8;) {
        const unsigned char* id = bytes + pos;
        const std::uint32_t length = readLE32(bytes + pos + 4);
        std::size_t next = pos + 8 + length;
        if ((length & 1) && next < size)
            ++next;
        const unsigned char* body = bytes + pos + 8;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            const std::uint16_t bits = length >= 16 ? readLE16(body + 14) : 0;
            if (length < 40 || readLE16(body) != kFormatExtensible || (bits != 8 && bits != 16) ||
                std::memcmp(body + 24, kPcmSubFormat, sizeof kPcmSubFormat) != 0)
                return {};
            out.append("fmt ");
            appendLE32(out, 16);
            out.push_back(static_cast<char>(kFormatPcm));
            out.push_back(0);
            out.append(reinterpret_cast<const char*>(body + 2), 14);
            rewritten = true;
        } else {
            out.append(reinterpret_cast<const char*>(id), next - pos);
        }
        if (std::memcmp(id, "data", 4) == 0)
            break;
        pos = next;
    }
    if (!rewritten)
        return {};
    const std::uint32_t riff = static_cast<std::uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<char>(riff >> (8 * i));
    return out;
}

} // namespace

bool isWavImage(const unsigned char* bytes, std::size_t size) {
    if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 ||
        std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    std::size_t pos = 12;
    while (size - pos >= 8) {
        const unsigned char* id = bytes + pos;
        std::uint32_t length = readLE32(bytes + pos + 4);
        pos += 8;
        if (length > size - pos)
            return false;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (length < 16)
                return false;
            haveFormat = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            return haveFormat;
        }
        pos += length;
        if ((length & 1) && pos < size)
            ++pos;
    }
    return false;
}

WavSound::WavSound(SoundManager* manager_, SoundResource& resource)
    : ALSourceSound(manager_, SOUND_CATEGORY_EFFECTS) {
    alGenBuffers(1, &buffer);
    decode(resource);
    alGenSources(1, &source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(source, AL_PITCH, 1.0f);
    alSourcef(source, AL_GAIN, volume);
    alSource3f(source, AL_POSITION, position.x, position.y, position.z);
    alSource3f(source, AL_VELOCITY, velocity.x, velocity.y, velocity.z);
    alSourcei(source, AL_LOOPING, AL_FALSE);
}

void WavSound::decode(SoundResource& resource) {
    const char* name = resource.getName() ? resource.getName() : "";
    const auto* bytes = static_cast<const unsigned char*>(resource.data());
    std::int32_t size = resource.getSize();
    if (size <= 0 || !isWavImage(bytes, static_cast<std::size_t>(size))) {
        Logger::getInstance().warning("WavSound::WavSound() Can't decode '%s': not a WAV image\n",
                                      name);
        return;
    }
    const std::string plain = plainPcmImage(bytes, static_cast<std::size_t>(size));
    const void* image = plain.empty() ? static_cast<const void*>(bytes) : plain.data();
    const ALsizei imageSize = plain.empty() ? size : static_cast<ALsizei>(plain.size());
    // freealut refuses to work while an earlier OpenAL error is pending.
    alGetError();
    ALsizei pcmSize = 0;
    ALfloat rate = 0.0f;
    ALvoid* pcm = alutLoadMemoryFromFileImage(image, imageSize, &format, &pcmSize, &rate);
    if (!pcm) {
        Logger::getInstance().warning("WavSound::WavSound() Can't decode '%s': %s\n", name,
                                      alutGetErrorString(alutGetError()));
        return;
    }
    if (rate >= 1.0f && rate <= kMaxFrequency) {
        frequency = static_cast<ALsizei>(rate);
        alBufferData(buffer, format, pcm, pcmSize, frequency);
    } else {
        Logger::getInstance().warning("WavSound::WavSound() Can't decode '%s': sample rate %g\n",
                                      name, static_cast<double>(rate));
    }
    std::free(pcm);
}

WavSound::~WavSound() {
    alSourceStop(source);
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
}

void WavSound::play() {
    fadeFactor = 1.0f;
    fading = false;
    alSourcePlay(source);
}

void WavSound::playLooped() {
    loop = true;
    alSourcei(source, AL_LOOPING, AL_TRUE);
    play();
}

std::int32_t WavSound::getLength() {
    ALint rate = 0;
    std::int64_t samples = bufferSamples(buffer, rate);
    return samples > 0 ? static_cast<std::int32_t>(static_cast<double>(samples) / rate * 1000.0)
                       : 0;
}

void WavSound::update() {
    if (!fading || sourceState() != AL_PLAYING)
        return;
    std::int32_t length = getLength();
    if (length <= 0)
        return;
    // The last 35 % of the sound, in milliseconds against the offset in milliseconds.
    float span = 0.35f * static_cast<float>(length);
    ALfloat seconds = 0.0f;
    alGetSourcef(source, AL_SEC_OFFSET, &seconds);
    float into = seconds * 1000.0f - (static_cast<float>(length) - span);
    into = std::clamp(into, 0.0f, span);
    fadeFactor = 1.0f - into / span;
}

void WavSound::pause() {
    if (sourceState() == AL_PLAYING)
        alSourcePause(source);
}

void WavSound::resume() {
    if (sourceState() == AL_PAUSED)
        play();
}

void WavSound::playWithFade() {
    play();
    fading = true;
    fadeFactor = 1.0f;
}

void WavSound::stop() {
    if (sourceState() == AL_PLAYING)
        alSourceStop(source);
}

void WavSound::setVolume(float value) {
    volume = value;
    alSourcef(source, AL_GAIN, categoryVolume * value * fadeFactor);
}

} // namespace ruvo
