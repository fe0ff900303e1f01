// Ogg Vorbis files as the music sound opens them. The set-up header check: streams the encoder
// made pass, in one link or chained; a residue book of dimension 0 (on which libvorbis divides
// by zero while decoding) is refused wherever it stands, and the music sound made from such a
// file stays silent. Chained files: links of one format play through, links that change the
// channels or the rate are refused.
#include "sound/al/ogg_sound.h"
#include "sound/al/vorbis_check.h"
#include "sound_fixtures.h"
#include "support/test_support.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Packet {
    std::string bytes;
    ogg_int64_t granule = 0;
};

std::string encode(int rate, int channels, int durationMs, double frequency = 440.0) {
    tools::Tone t = soundtest::tone(durationMs, rate, channels, frequency, frequency);
    std::string bytes, error;
    EXPECT_TRUE(tools::oggImage(tools::synthesize(t), rate, channels, bytes, error)) << error;
    return bytes;
}

// Calls visit with each page of the file, in order.
template <class Visit> void eachPage(const std::string& file, Visit visit) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, long(file.size()));
    std::memcpy(buffer, file.data(), file.size());
    ogg_sync_wrote(&sync, long(file.size()));
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1)
        visit(page);
    ogg_sync_clear(&sync);
}

// The packets of the file's first logical stream.
std::vector<Packet> packetsOf(const std::string& file) {
    ogg_stream_state stream;
    bool started = false, other = false;
    std::vector<Packet> packets;
    eachPage(file, [&](ogg_page& page) {
        if (!started) {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            started = true;
        }
        other = other || ogg_page_serialno(&page) != stream.serialno;
        if (other)
            return;
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        while (ogg_stream_packetout(&stream, &packet) == 1)
            packets.push_back(
                {std::string(reinterpret_cast<char*>(packet.packet), std::size_t(packet.bytes)),
                 packet.granulepos});
    });
    if (started)
        ogg_stream_clear(&stream);
    return packets;
}

// The packets as one logical stream of the given serial number.
std::string pagesOf(const std::vector<Packet>& packets, int serial) {
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    std::string out;
    auto take = [&](int (*next)(ogg_stream_state*, ogg_page*)) {
        ogg_page page;
        while (next(&stream, &page)) {
            out.append(reinterpret_cast<char*>(page.header), std::size_t(page.header_len));
            out.append(reinterpret_cast<char*>(page.body), std::size_t(page.body_len));
        }
    };
    for (std::size_t i = 0; i < packets.size(); ++i) {
        ogg_packet packet{};
        packet.packet =
            reinterpret_cast<unsigned char*>(const_cast<char*>(packets[i].bytes.data()));
        packet.bytes = long(packets[i].bytes.size());
        packet.b_o_s = i == 0;
        packet.e_o_s = i + 1 == packets.size();
        packet.granulepos = packets[i].granule;
        packet.packetno = ogg_int64_t(i);
        ogg_stream_packetin(&stream, &packet);
        if (i == 2)
            take(ogg_stream_flush); // the headers on pages of their own
    }
    take(ogg_stream_flush);
    ogg_stream_clear(&stream);
    return out;
}

// Copies bits of a packet, with some fields rewritten and some left out.
class BitCopy {
public:
    explicit BitCopy(const std::string& packet) {
        oggpack_readinit(&in, reinterpret_cast<unsigned char*>(const_cast<char*>(packet.data())),
                         long(packet.size()));
        oggpack_writeinit(&out);
        total = long(packet.size()) * 8;
    }
    ~BitCopy() { oggpack_writeclear(&out); }
    // Copies up to bit position to.
    void copyTo(long to) {
        while (oggpack_bits(&in) < to) {
            int bits = int(std::min(32L, to - oggpack_bits(&in)));
            oggpack_write(&out, static_cast<unsigned long>(oggpack_read(&in, bits)), bits);
        }
    }
    void replace(int bits, unsigned long value) {
        oggpack_adv(&in, bits);
        oggpack_write(&out, value, bits);
    }
    void drop(long bits) {
        for (; bits > 0; bits -= 32)
            oggpack_adv(&in, int(std::min(32L, bits)));
    }
    std::string finish() {
        copyTo(total);
        return std::string(reinterpret_cast<char*>(oggpack_get_buffer(&out)),
                           std::size_t(oggpack_bytes(&out)));
    }

private:
    oggpack_buffer in;
    oggpack_buffer out;
    long total = 0;
};

ruvo::VorbisSetup parse(const std::string& packet) {
    ruvo::VorbisSetup setup;
    std::string fault;
    EXPECT_TRUE(ruvo::parseVorbisSetup(reinterpret_cast<const unsigned char*>(packet.data()),
                                       long(packet.size()), setup, fault))
        << fault;
    return setup;
}

// The set-up header with one residue stage book made a book of listed values of dimension 0
// (its values go, as the decoder then reads none) and that residue turned into type 0, whose
// decoding divides by the dimension. The book is the second stage book of the first residue,
// which the packets of the test's short tone decode through: without the check, playing the
// file ends the process with SIGFPE.
std::string withFlatStageBook(const std::string& setupPacket) {
    ruvo::VorbisSetup setup = parse(setupPacket);
    EXPECT_FALSE(setup.residues.empty());
    const ruvo::VorbisSetup::Residue& residue = setup.residues.at(0);
    EXPECT_GE(residue.stageBooks.size(), 2u);
    const long chosen = residue.stageBooks.at(1);
    EXPECT_NE(chosen, residue.classBook);
    const ruvo::VorbisSetup::Book& book = setup.books.at(std::size_t(chosen));
    BitCopy copy(setupPacket);
    EXPECT_NE(book.lookup, 0);
    copy.copyTo(book.dimensionBit);
    copy.replace(16, 0);
    copy.copyTo(book.lookupBit);
    copy.replace(4, 2);
    copy.copyTo(book.valuesBit);
    copy.drop(book.valuesBits);
    copy.copyTo(residue.typeBit);
    copy.replace(16, 0);
    return copy.finish();
}

std::string damaged(const std::string& file) {
    std::vector<Packet> packets = packetsOf(file);
    EXPECT_GE(packets.size(), 4u);
    packets[2].bytes = withFlatStageBook(packets[2].bytes);
    return pagesOf(packets, 7);
}

bool check(const std::string& file, std::string& fault) {
    return ruvo::checkVorbisBytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(),
                                  fault);
}

// Whether libvorbisfile itself opens the bytes (its open reads every header, decodes nothing).
bool decoderOpens(const std::string& file) {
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
        std::vector<Packet> packets = packetsOf(*file);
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
    ruvo::VorbisSetup setup = parse(packetsOf(bad)[2].bytes);
    EXPECT_EQ(setup.residues.at(0).type, 0);

    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"one link", bad},
        {"the second link of a chain", good + bad},
        {"the first link of a chain", bad + good},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string fault;
        EXPECT_FALSE(check(c.file, fault));
        EXPECT_EQ(fault, "a residue decodes through a codebook of dimension 0");
    }
}

namespace {

// The encoder's stream as a link of a chained file: its pages as they are, under a serial
// number of their own.
std::string link(int rate, int channels, int durationMs, int serial, double frequency = 440.0) {
    std::string out;
    eachPage(encode(rate, channels, durationMs, frequency), [&](ogg_page& page) {
        for (int i = 0; i < 4; ++i)
            page.header[14 + i] = static_cast<unsigned char>(serial >> (8 * i));
        ogg_page_checksum_set(&page);
        out.append(reinterpret_cast<char*>(page.header), std::size_t(page.header_len));
        out.append(reinterpret_cast<char*>(page.body), std::size_t(page.body_len));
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
        {"a damaged set-up header", damaged(encode(22050, 1, 300)),
         "a residue decodes through a codebook of dimension 0"},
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
