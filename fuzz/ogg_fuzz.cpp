// Fuzz target of Ogg music: the set-up header check, the music sound's open (ruvo::OggSound on
// OpenAL Soft's silent driver), and for a file the sound accepts, the sound played looped over a
// loopback context mixed by the target (refills, rewinds, a failed decode), then the whole
// stream decoded and rewound as its refills do. Every page's checksum is set first: libogg
// drops a page that fails it, so without this almost no mutation would reach the headers and
// code books.
#include "fuzz_support.h"
#include "sound/al/ogg_sound.h"
#include "sound/al/openAL_sound_manager.h"
#include "sound/al/vorbis_check.h"
#include "sound_harness.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Enough for every seed; a stream that decodes to more is cut off, not a fault.
constexpr long kMaxDecodedBytes = 8L << 20;
constexpr std::size_t kPageHeader = 27;
// Enough manager ticks for a short stream to play through and loop.
constexpr int kTicks = 12;

// The bytes with the checksum of every whole page set, found as libogg finds pages: a capture
// pattern, the lacing values and the body they add up to. Bytes that do not make a page stay.
std::vector<std::uint8_t> withPageChecksums(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    std::size_t at = 0;
    while (at + kPageHeader <= bytes.size()) {
        if (std::memcmp(bytes.data() + at, "OggS", 4) != 0) {
            ++at;
            continue;
        }
        const std::size_t header = kPageHeader + bytes[at + 26];
        std::size_t body = 0;
        for (std::size_t i = kPageHeader; i < header && at + i < bytes.size(); ++i)
            body += bytes[at + i];
        if (at + header + body > bytes.size()) {
            ++at;
            continue;
        }
        ogg_page page;
        page.header = bytes.data() + at;
        page.header_len = long(header);
        page.body = bytes.data() + at + header;
        page.body_len = long(body);
        ogg_page_checksum_set(&page);
        at += header + body;
    }
    return bytes;
}

// As the music sound decodes: to the end and once more from the start, and never again after a
// read fails.
void decodeAll(const std::string& path) {
    OggVorbis_File stream;
    if (ov_fopen(path.c_str(), &stream) != 0)
        return;
    char chunk[4096];
    int section = 0;
    bool failed = false;
    for (int pass = 0; pass < 2 && !failed; ++pass) {
        long total = 0;
        for (long got = 1; got > 0 && total < kMaxDecodedBytes;) {
            got = ov_read(&stream, chunk, sizeof chunk, 0, 2, 1, &section);
            total += got > 0 ? got : 0;
            failed = got < 0;
        }
        ov_time_seek(&stream, 0.0);
    }
    ov_clear(&stream);
}

} // namespace

// libvorbisfile 1.3.7 leaks the list of serial numbers it gathered when an open fails in the
// headers (8 bytes a stream; the game opens a damaged file once). That is its own fault, not
// ours; a sound that forgot its ov_clear after a good open still shows in the sound tests.
// Without frame pointers in the library, only the slow unwinder sees ov_fopen in the stack.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:ov_fopen\n";
}
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    static ruvo::OpenALSoundManager* manager = new ruvo::OpenALSoundManager(false);
    static auto* loopback = new fuzzsupport::Loopback();
    const std::vector<std::uint8_t> bytes = withPageChecksums(data, size);
    fuzzsupport::InputFile file(bytes.data(), bytes.size());
    if (!file.ok())
        return 0;
    // The music sound opens the file by its name; the bytes only make the resource valid.
    ruvo::MemorySoundResource resource(file.path(), ruvo::SoundResource::kTypeOgg,
                                       std::vector<unsigned char>(bytes.begin(), bytes.end()));
    ruvo::Sound* made = manager->createSound(resource);
    auto* sound = dynamic_cast<ruvo::OggSound*>(made);
    const bool opened = sound && sound->isOpened();
    if (opened) {
        sound->playLooped();
        for (int tick = 0; tick < kTicks; ++tick) {
            loopback->mix();
            manager->update();
        }
        sound->stop();
    }
    if (sound)
        manager->removeSound(sound);
    else
        delete made;
    if (opened)
        decodeAll(file.path());
    return 0;
}
