// Fuzz target of Ogg music: the set-up header check, the music sound's open (ruvo::OggSound on
// OpenAL Soft's silent driver), and for a file the sound accepts, the whole stream decoded and
// rewound as its refills do.
#include "fuzz_support.h"
#include "sound/al/ogg_sound.h"
#include "sound/al/openAL_sound_manager.h"
#include "sound/al/vorbis_check.h"

#include <vorbis/vorbisfile.h>

#include <string>
#include <vector>

namespace {

// Enough for every seed; a stream that decodes to more is cut off, not a fault.
constexpr long kMaxDecodedBytes = 8L << 20;

void decodeAll(const std::string& path) {
    OggVorbis_File stream;
    if (ov_fopen(path.c_str(), &stream) != 0)
        return;
    char chunk[4096];
    int section = 0;
    for (int pass = 0; pass < 2; ++pass) {
        long total = 0;
        for (long got = 1; got != 0 && total < kMaxDecodedBytes;) {
            got = ov_read(&stream, chunk, sizeof chunk, 0, 2, 1, &section);
            total += got > 0 ? got : 0;
        }
        ov_time_seek(&stream, 0.0);
    }
    ov_clear(&stream);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    static ruvo::OpenALSoundManager* manager = new ruvo::OpenALSoundManager(false);
    fuzzsupport::InputFile file(data, size);
    if (!file.ok())
        return 0;
    // The music sound opens the file by its name; the bytes only make the resource valid.
    ruvo::MemorySoundResource resource(file.path(), ruvo::SoundResource::kTypeOgg,
                                       std::vector<unsigned char>(data, data + size));
    ruvo::Sound* made = manager->createSound(resource);
    auto* sound = dynamic_cast<ruvo::OggSound*>(made);
    const bool opened = sound && sound->isOpened();
    if (sound)
        manager->removeSound(sound);
    else
        delete made;
    if (opened)
        decodeAll(file.path());
    return 0;
}
