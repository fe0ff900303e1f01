// Ogg Vorbis files as the music sound opens them. The set-up header check: streams the encoder
// made pass, in one link or chained; a codebook whose code is over-full or under-full, and a
// residue book of dimension 0 (on which libvorbis divides by zero while decoding), are refused
// wherever they stand, and the music sound made from such a file stays silent. A read the
// decoder fails stops the music for good. Chained files: links of one format play through,
// links that change the channels or the rate are refused.
#include "damaged_ogg.h"
#include "sound/al/ogg_sound.h"
#include "sound/al/vorbis_check.h"
#include "sound_fixtures.h"
#include "support/test_support.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace {

using tools::BitCopy;
using tools::OggPacket;

std::string encode(int rate, int channels, int durationMs, double frequency = 440.0) {
    tools::Tone t = soundtest::tone(durationMs, rate, channels, frequency, frequency);
    std::string bytes, error;
    EXPECT_TRUE(tools::oggImage(tools::synthesize(t), rate, channels, bytes, error)) << error;
    return bytes;
}

ruvo::VorbisSetup parse(const std::string& packet) {
    ruvo::VorbisSetup setup;
    std::string fault;
    EXPECT_TRUE(ruvo::parseVorbisSetup(reinterpret_cast<const unsigned char*>(packet.data()),
                                       long(packet.size()), setup, fault))
        << fault;
    return setup;
}

std::string damaged(const std::string& file,
                    tools::SetupDamage damage = tools::SetupDamage::FlatStageBook) {
    std::string error;
    std::string out = tools::damageSetup(file, damage, 7, error);
    EXPECT_FALSE(out.empty()) << error;
    return out;
}

bool check(const std::string& file, std::string& fault) {
    return ruvo::checkVorbisBytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(),
                                  fault);
}

// Whether libvorbisfile itself opens the bytes (its open reads every header, decodes nothing),
// and what its first read then gives (set only when it opens). One read is safe on every file
// here: what a failed read leaves behind is what a second one would trip over.
bool decoderOpens(const std::string& file, long* firstRead = nullptr) {
    struct Source {
        const std::string* bytes;
        std::size_t at;
    } source{&file, 0};
    ov_callbacks callbacks{};
    callbacks.read_func = [](void* out, size_t size, size_t count, void* data) -> size_t {
        auto* s = static_cast<Source*>(data);
        std::size_t take = std::min(size * count, s->bytes->size() - s->at);
        std::memcpy(out, s->bytes->data() + s->at, take);
        s->at += take;
        return size ? take / size : 0;
    };
    OggVorbis_File vorbis;
    if (ov_open_callbacks(&source, &vorbis, nullptr, 0, callbacks) != 0)
        return false;
    if (firstRead) {
        char pcm[4096];
        int section = 0;
        *firstRead = ov_read(&vorbis, pcm, sizeof pcm, 0, 2, 1, &section);
    }
    ov_clear(&vorbis);
    return true;
}

} // namespace

using soundtest::SoundManagerTest;

TEST(VorbisCheck, TheEncodersStreamsPassInOneLinkOrChained) {
    const std::string mono = encode(22050, 1, 300);
    const std::string stereo = encode(44100, 2, 300);
    std::string fault;
    EXPECT_TRUE(check(mono, fault)) << fault;
    EXPECT_TRUE(check(stereo, fault)) << fault;
    EXPECT_TRUE(check(mono + stereo, fault)) << fault;

    // The parse reads the set-up header as the decoder does: copying it through the reader's
    // positions gives the same bits, and every book reference lies inside the book list.
    for (const std::string* file : {&mono, &stereo}) {
        std::vector<OggPacket> packets = tools::oggPackets(*file);
        ASSERT_GE(packets.size(), 3u);
        ruvo::VorbisSetup setup = parse(packets[2].bytes);
        ASSERT_FALSE(setup.books.empty());
        ASSERT_FALSE(setup.residues.empty());
        BitCopy copy(packets[2].bytes);
        copy.copyTo(setup.books.back().dimensionBit);
        copy.replace(16, std::uint32_t(setup.books.back().dimension));
        EXPECT_EQ(copy.finish(), packets[2].bytes);
        for (const ruvo::VorbisSetup::Residue& residue : setup.residues) {
            EXPECT_LE(residue.type, 2);
            for (long book : residue.stageBooks)
                EXPECT_LT(std::size_t(book), setup.books.size());
        }
    }
}

TEST(VorbisCheck, ABookOfDimensionZeroIsRefusedInAnyLink) {
    const std::string good = encode(22050, 1, 300);
    const std::string bad = damaged(good);
    // libvorbis takes the header as it is: only the check stands between it and the division.
    EXPECT_TRUE(decoderOpens(bad));
    ruvo::VorbisSetup setup = parse(tools::oggPackets(bad)[2].bytes);
    EXPECT_EQ(setup.residues.at(0).type, 0);

    // The set-up header's page marked as a stream's beginning too: the decoder reads it as the
    // same stream's next page.
    std::string twiceBegun;
    int page = 0;
    tools::forEachOggPage(bad, [&](ogg_page& p) {
        if (page++ == 1) {
            p.header[5] |= 0x02;
            ogg_page_checksum_set(&p);
        }
        tools::appendOggPage(twiceBegun, p);
    });
    EXPECT_TRUE(decoderOpens(twiceBegun));
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"one link", bad},
        {"the second link of a chain", good + bad},
        {"the first link of a chain", bad + good},
        {"a set-up header on a second beginning page", twiceBegun},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string fault;
        EXPECT_FALSE(check(c.file, fault));
        EXPECT_EQ(fault, "a residue decodes through a codebook of dimension 0");
    }
}

namespace {

// A book of the set-up headers written below: its codeword lengths, 0 for an unused entry
// (which makes the book sparse); an ordered book lists them in rising order.
struct LengthList {
    std::vector<int> lengths;
    bool ordered = false;
};

// A stream whose set-up header holds the given books (of dimension 1, without values), one
// floor of type 1 without points and one residue classifying through the first book. The
// identification and comment headers are stand-ins: the check reads only their type.
std::string streamWithBooks(const std::vector<LengthList>& books) {
    oggpack_buffer out;
    oggpack_writeinit(&out);
    auto put = [&out](unsigned long value, int bits) { oggpack_write(&out, value, bits); };
    put(5, 8);
    for (char c : std::string("vorbis"))
        put(static_cast<unsigned char>(c), 8);
    put(books.size() - 1, 8);
    for (const LengthList& book : books) {
        const std::size_t entries = book.lengths.size();
        put(0x564342, 24);
        put(1, 16);
        put(entries, 24);
        put(book.ordered, 1);
        if (book.ordered) {
            int length = book.lengths.empty() ? 1 : book.lengths[0];
            put(static_cast<unsigned long>(length - 1), 5);
            for (std::size_t i = 0; i < entries; ++length) {
                std::size_t count = 0;
                while (i + count < entries && book.lengths[i + count] == length)
                    ++count;
                put(count, std::bit_width(entries - i));
                i += count;
            }
        } else {
            const bool sparse =
                std::find(book.lengths.begin(), book.lengths.end(), 0) != book.lengths.end();
            put(sparse, 1);
            for (int length : book.lengths) {
                if (sparse)
                    put(length > 0, 1);
                if (length > 0)
                    put(static_cast<unsigned long>(length - 1), 5);
            }
        }
        put(0, 4); // no values
    }
    put(0, 6);  // one time-domain transform,
    put(0, 16); // of type 0
    put(0, 6);  // one floor,
    put(1, 16); // of type 1,
    put(0, 5);  // without partitions,
    put(0, 2);  // multiplier
    put(0, 4);  // range bits
    put(0, 6);  // one residue,
    put(0, 16); // of type 0
    put(0, 24);
    put(0, 24);
    put(0, 24);
    put(0, 6); // one classification,
    put(0, 8); // through book 0,
    put(0, 3); // without stages
    put(0, 1);
    const std::string setup(reinterpret_cast<char*>(oggpack_get_buffer(&out)),
                            std::size_t(oggpack_bytes(&out)));
    oggpack_writeclear(&out);
    return tools::oggPages({{std::string("\x01vorbis") + std::string(23, '\0'), 0},
                            {std::string("\x03vorbis") + std::string(8, '\0'), 0},
                            {setup, 0},
                            {"audio", 0}},
                           3);
}

// Lengths 1, 2, ..., 31 and then count codewords of 32 bits.
std::vector<int> downTo32Bits(int count) {
    std::vector<int> lengths;
    for (int length = 1; length <= 31; ++length)
        lengths.push_back(length);
    lengths.insert(lengths.end(), std::size_t(count), 32);
    return lengths;
}

} // namespace

// The decoder refuses a book whose codeword lengths do not make a complete prefix code only when
// it first decodes, and then leaves that book and every later one empty: the check refuses such
// a book wherever it stands, used or not.
TEST(VorbisCheck, EveryCodebookMustBeACompletePrefixCode) {
    const char* over = "codebook over-full";
    const char* under = "codebook under-full";
    const struct Case {
        const char* what;
        std::vector<LengthList> books;
        const char* fault; // null: the stream passes
    } cases[] = {
        {"two codewords of one bit", {{{1, 1}}}, nullptr},
        {"a complete code of three lengths", {{{2, 1, 3, 3}}}, nullptr},
        {"one codeword of one bit", {{{1}}}, nullptr},
        {"one codeword of one bit among unused entries", {{{0, 1, 0}}}, nullptr},
        {"no codeword at all", {{{0, 0, 0}}}, nullptr},
        {"a sparse complete code", {{{0, 1, 0, 2, 2}}}, nullptr},
        {"an ordered complete code", {{{1, 2, 3, 3}, true}}, nullptr},
        {"codewords down to 32 bits", {{downTo32Bits(2)}}, nullptr},
        {"one codeword of two bits", {{{2}}}, under},
        {"a leaf missing", {{{1, 2}}}, under},
        {"a sparse code with a leaf missing", {{{0, 2, 2, 2, 0}}}, under},
        {"an ordered code with a leaf missing", {{{1, 2, 3}, true}}, under},
        {"a 32-bit leaf missing", {{downTo32Bits(1)}}, under},
        {"three codewords of one bit", {{{1, 1, 1}}}, over},
        {"a sparse over-full code", {{{1, 0, 2, 2, 2}}}, over},
        {"an ordered over-full code", {{{1, 1, 2}, true}}, over},
        {"one 32-bit codeword too many", {{downTo32Bits(3)}}, over},
        {"a book that no floor or residue uses", {{{1, 1}}, {{1, 1, 1}}}, over},
        {"a book after an empty one", {{{0, 0}}, {{1, 2}}}, under},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string fault;
        EXPECT_EQ(check(streamWithBooks(c.books), fault), c.fault == nullptr) << fault;
        EXPECT_EQ(fault, c.fault ? c.fault : "");
    }
}

// The same faults in the encoder's own stream: libvorbis opens the file and fails its first
// read (a second, after the rewind of a looping sound, would divide by zero).
TEST(VorbisCheck, OverFullAndUnderFullBooksOfARealStreamAreRefusedInAnyLink) {
    const std::string good = encode(22050, 1, 300);
    long read = 0;
    ASSERT_TRUE(decoderOpens(good, &read));
    EXPECT_GT(read, 0);
    const struct Case {
        tools::SetupDamage damage;
        const char* fault;
    } cases[] = {
        {tools::SetupDamage::OverFullBook, "codebook over-full"},
        {tools::SetupDamage::UnderFullBook, "codebook under-full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const std::string bad = damaged(good, c.damage);
        read = 0;
        EXPECT_TRUE(decoderOpens(bad, &read));
        EXPECT_LT(read, 0);
        for (const std::string& file : {bad, good + bad, bad + good}) {
            std::string fault;
            EXPECT_FALSE(check(file, fault));
            EXPECT_EQ(fault, c.fault);
        }
    }
}

namespace {

// The encoder's stream as a link of a chained file: its pages as they are, under a serial
// number of their own.
std::string link(int rate, int channels, int durationMs, int serial, double frequency = 440.0) {
    std::string out;
    tools::forEachOggPage(encode(rate, channels, durationMs, frequency), [&](ogg_page& page) {
        for (int i = 0; i < 4; ++i)
            page.header[14 + i] = static_cast<unsigned char>(serial >> (8 * i));
        ogg_page_checksum_set(&page);
        tools::appendOggPage(out, page);
    });
    return out;
}

} // namespace

// Files the music sound refuses, with their reason, and stays silent.
TEST_F(SoundManagerTest, MusicThatCannotBeDecodedSafelyStaysSilent) {
    const struct Case {
        const char* what;
        std::string file;
        const char* reason;
    } cases[] = {
        {"a book of dimension 0", damaged(encode(22050, 1, 300)),
         "a residue decodes through a codebook of dimension 0"},
        {"an over-full book", damaged(encode(22050, 1, 300), tools::SetupDamage::OverFullBook),
         "codebook over-full"},
        {"an under-full book", damaged(encode(22050, 1, 300), tools::SetupDamage::UnderFullBook),
         "codebook under-full"},
        {"links of another rate", link(48000, 1, 200, 1) + link(44100, 1, 200, 2),
         "its links differ in channels or rate"},
        {"links of another channel count", link(22050, 1, 200, 1) + link(22050, 2, 200, 2),
         "its links differ in channels or rate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder + "/refused.ogg";
        testsupport::writeFile(path, c.file);
        testsupport::LogCapture log;
        ruvo::MemorySoundResource resource =
            soundtest::bytesResource(path, ruvo::SoundResource::kTypeOgg, "");
        auto* sound = dynamic_cast<ruvo::OggSound*>(make(resource));
        ASSERT_NE(sound, nullptr);
        EXPECT_FALSE(sound->isOpened());
        EXPECT_EQ(log.count("OggSound::loadOgg() File '" + path +
                            "' cannot be decoded: " + c.reason + "\n"),
                  1)
            << log.text();
        EXPECT_EQ(log.count("OggSound::loadOgg() Loading file '" + path + "' failed\n"), 1);
        sound->play();
        run(4);
        EXPECT_FALSE(sound->isPlaying());
    }
}

TEST_F(SoundManagerTest, ChainedLinksOfOneFormatPlayWhole) {
    const std::string path = folder + "/chained.ogg";
    // A low tone, then a high one.
    testsupport::writeFile(path, link(22050, 1, 300, 1, 300.0) + link(22050, 1, 300, 2, 1500.0));
    ruvo::MemorySoundResource resource =
        soundtest::bytesResource(path, ruvo::SoundResource::kTypeOgg, "");
    auto* sound = dynamic_cast<ruvo::OggSound*>(make(resource));
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(sound->isOpened());
    manager->update();
    sound->play();
    // libvorbisfile would start in the second link: the first 100 ms must be the low tone.
    const std::vector<std::int16_t> start = run(20);
    int crossings = 0;
    for (std::size_t i = 2; i < start.size(); i += 2)
        crossings += (start[i - 2] < 0) != (start[i] < 0);
    EXPECT_GT(crossings, 30);  // 300 Hz: about 60 in 100 ms
    EXPECT_LT(crossings, 120); // 1500 Hz: about 300
    int ticks = 20;
    while (sound->isPlaying() && ticks < 400) {
        tick();
        ++ticks;
    }
    EXPECT_FALSE(sound->isPlaying());
    // Both links, 600 ms at 5 ms a tick (less the encoder's edges).
    EXPECT_GE(ticks * 5, 580);
    EXPECT_LE(ticks * 5, 700);
}

namespace {

// The encoder's stream with the page after the first page that ends past the given second
// damaged: that page fails its checksum, and the decoder reports a hole where it stood.
std::string withHoleAfter(const std::string& file, int rate, double seconds) {
    std::string out;
    bool passed = false, damaged = false;
    tools::forEachOggPage(file, [&](ogg_page& page) {
        if (passed && !damaged && page.body_len > 0) {
            page.body[page.body_len / 2] ^= 0x5A;
            damaged = true;
        }
        passed = passed || ogg_page_granulepos(&page) >= ogg_int64_t(seconds * rate);
        tools::appendOggPage(out, page);
    });
    EXPECT_TRUE(damaged);
    return out;
}

} // namespace

// A read the decoder fails stops the music for good: it is not decoded again, not by its own
// loop nor by a later play. Mono 22.05 kHz: a chunk holds 1.49 seconds, play fills two.
TEST_F(SoundManagerTest, MusicStopsForGoodWhenADecodeFails) {
    const struct Case {
        const char* what;
        int durationMs;
        double holeAfter; // seconds
        bool looped;
        bool startsPlaying;
    } cases[] = {
        {"a hole in the second chunk play decodes", 4000, 1.6, false, false},
        {"a hole reached while a looping sound plays", 6000, 3.2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder + "/holed.ogg";
        // A square wave takes bits enough for pages of under a second.
        tools::Tone square = soundtest::tone(c.durationMs, 22050, 1);
        square.waveform = tools::Waveform::Square;
        std::string good, error;
        ASSERT_TRUE(tools::oggImage(tools::synthesize(square), 22050, 1, good, error)) << error;
        const std::string file = withHoleAfter(good, 22050, c.holeAfter);
        std::string fault;
        ASSERT_TRUE(check(file, fault)) << fault;
        testsupport::writeFile(path, file);
        testsupport::LogCapture log;
        ruvo::MemorySoundResource resource =
            soundtest::bytesResource(path, ruvo::SoundResource::kTypeOgg, "");
        auto* sound = dynamic_cast<ruvo::OggSound*>(make(resource));
        ASSERT_NE(sound, nullptr);
        ASSERT_TRUE(sound->isOpened());
        c.looped ? sound->playLooped() : sound->play();
        EXPECT_EQ(sound->isPlaying(), c.startsPlaying);
        int ticks = 0;
        while (sound->isPlaying() && ticks < 2000) {
            tick();
            ++ticks;
        }
        EXPECT_FALSE(sound->isPlaying());
        if (c.startsPlaying) {
            EXPECT_GT(ticks * 5, 1400); // the first chunk played out before the hole
        }
        const std::string failed = "OggSound::decodeChunk() Decoding file '" + path +
                                   "' failed (error " + std::to_string(OV_HOLE) +
                                   "): the music stops\n";
        EXPECT_EQ(log.count(failed), 1) << log.text();
        EXPECT_FALSE(sound->isOpened());
        EXPECT_EQ(queued(sound), 0);
        // Nothing brings it back.
        sound->play();
        sound->playLooped();
        run(20);
        sound->stop();
        sound->resume();
        EXPECT_FALSE(sound->isPlaying());
        EXPECT_EQ(log.count(failed), 1);
        EXPECT_EQ(log.count("OggSound::"), 1) << log.text();
    }
}
