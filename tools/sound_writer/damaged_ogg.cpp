// Damaged Ogg Vorbis files: page and packet plumbing over libogg, and the set-up header rewrites.
#include "damaged_ogg.h"

#include "sound/al/vorbis_check.h"

#include <algorithm>
#include <cstring>

namespace tools {

// Takes an Ogg Vorbis file apart into packets, alters fields of its third packet, the set-up
// header, and pages the packets again. damageSetup drives this: oggPackets collects the packets,
// the parsed set-up supplies bit positions, flatStageBook or changedLength rewrites the header
// through a BitCopy, and oggPages builds the new file. BitCopy goes forward through its source, so
// edits must be made in ascending bit order. On this path an empty string means failure, with the
// reason in error.
void appendOggPage(std::string& out, const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), std::size_t(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), std::size_t(page.body_len));
}

void forEachOggPage(const std::string& file, const std::function<void(ogg_page&)>& visit) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, long(file.size()));
    std::memcpy(buffer, file.data(), file.size());
    ogg_sync_wrote(&sync, long(file.size()));
    ogg_page page;
    // The page points into the buffer of sync, so it is valid during the visit and a visitor must
    // copy what it keeps. The loop stops when no whole page is left, and also when libogg reports
    // skipped bytes.
    while (ogg_sync_pageout(&sync, &page) == 1)
        visit(page);
    ogg_sync_clear(&sync);
}

std::vector<OggPacket> oggPackets(const std::string& file) {
    ogg_stream_state stream;
    bool started = false, other = false;
    std::vector<OggPacket> packets;
    forEachOggPage(file, [&](ogg_page& page) {
        if (!started) {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            started = true;
        }
        // Once a page with another serial number turns up, other stays true and the rest of the
        // file is ignored, even later pages of the first stream.
        other = other || ogg_page_serialno(&page) != stream.serialno;
        if (other)
            return;
        ogg_stream_pagein(&stream, &page);
        ogg_packet packet;
        // A packet may span pages, so a page can yield none or several. The bytes are copied
        // because libogg reuses its storage for the next page.
        while (ogg_stream_packetout(&stream, &packet) == 1)
            packets.push_back(
                {std::string(reinterpret_cast<char*>(packet.packet), std::size_t(packet.bytes)),
                 packet.granulepos});
    });
    // A file without a page never initialised stream, so there is nothing to clear.
    if (started)
        ogg_stream_clear(&stream);
    return packets;
}

std::string oggPages(const std::vector<OggPacket>& packets, int serial) {
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    std::string out;
    // Calls next until it has no page left, so packets too long for one page are written out
    // whole.
    auto take = [&](int (*next)(ogg_stream_state*, ogg_page*)) {
        ogg_page page;
        while (next(&stream, &page))
            appendOggPage(out, page);
    };
    for (std::size_t i = 0; i < packets.size(); ++i) {
        ogg_packet packet{};
        packet.packet =
            reinterpret_cast<unsigned char*>(const_cast<char*>(packets[i].bytes.data()));
        packet.bytes = long(packets[i].bytes.size());
        // The first packet opens the stream and the last one closes it; a single packet does both.
        packet.b_o_s = i == 0;
        packet.e_o_s = i + 1 == packets.size();
        packet.granulepos = packets[i].granule;
        packet.packetno = ogg_int64_t(i);
        ogg_stream_packetin(&stream, &packet);
        // Flushes after the third header so that audio starts on a fresh page. libogg puts the
        // first header on a page by itself.
        if (i == 2)
            take(ogg_stream_flush);
    }
    take(ogg_stream_flush);
    ogg_stream_clear(&stream);
    return out;
}

// Reads from its own copy of the packet, so the caller's string may change meanwhile. The libogg
// buffers hold pointers into this object's data, which is why it can't be copied.
BitCopy::BitCopy(const std::string& packet) : source(packet) {
    oggpack_readinit(&in, reinterpret_cast<unsigned char*>(source.data()), long(source.size()));
    oggpack_writeinit(&out);
    total = long(source.size()) * 8;
}

BitCopy::~BitCopy() {
    // The reading side points into source and owns nothing, so just the writing side is freed.
    oggpack_writeclear(&out);
}

void BitCopy::copyTo(long to) {
    while (oggpack_bits(&in) < to) {
        // libogg moves at most 32 bits at a time: 70 bits go as 32, 32 and 6. A position already
        // passed copies nothing.
        int bits = int(std::min(32L, to - oggpack_bits(&in)));
        oggpack_write(&out, static_cast<unsigned long>(oggpack_read(&in, bits)), bits);
    }
}

long BitCopy::peek(int bits) {
    return oggpack_look(&in, bits);
}

// Skips the old field and writes one of the same width, so the fields after it keep their
// distance.
void BitCopy::replace(int bits, unsigned long value) {
    oggpack_adv(&in, bits);
    oggpack_write(&out, value, bits);
}

// Skips input without writing, which makes the output shorter. Positions passed to copyTo still
// count in the source.
void BitCopy::drop(long bits) {
    for (; bits > 0; bits -= 32)
        oggpack_adv(&in, int(std::min(32L, bits)));
}

std::string BitCopy::finish() {
    copyTo(total);
    // The length is rounded up to whole bytes: 780 bits give 98 bytes, the last one padded with
    // zeros.
    return std::string(reinterpret_cast<char*>(oggpack_get_buffer(&out)),
                       std::size_t(oggpack_bytes(&out)));
}

namespace {

// See SetupDamage::FlatStageBook: the second stage book of the first residue, which the
// packets of a short tone decode through.
std::string flatStageBook(const std::string& packet, const ruvo::VorbisSetup& setup,
                          std::string& error) {
    if (setup.residues.empty() || setup.residues[0].stageBooks.size() < 2) {
        error = "no residue with two stage books";
        return {};
    }
    const ruvo::VorbisSetup::Residue& residue = setup.residues[0];
    const long chosen = residue.stageBooks[1];
    const ruvo::VorbisSetup::Book& book = setup.books[std::size_t(chosen)];
    if (chosen == residue.classBook || book.lookup == 0) {
        error = "the stage book has no values or classifies too";
        return {};
    }
    BitCopy copy(packet);
    // These edits follow the order of the fields in the header: dimension, lookup type, values,
    // and then the residue's type, which lies behind the books.
    copy.copyTo(book.dimensionBit);
    copy.replace(16, 0);
    // Listed values of dimension 0: the decoder then reads none.
    copy.copyTo(book.lookupBit);
    copy.replace(4, 2);
    copy.copyTo(book.valuesBit);
    // With dimension 0 a type 2 book lists entries times 0 values, so the old ones must go or the
    // fields behind them would be misread.
    copy.drop(book.valuesBits);
    copy.copyTo(residue.typeBit);
    copy.replace(16, 0);
    return copy.finish();
}

// One codeword length of a book that lists every length in five bits, made by bits longer: -1
// over-fills its code, +1 under-fills it. The first residue's class book is taken when it can
// be: the floors' books before it stay whole, so the decoder goes on to the residue, whose
// decoding divides by the class book's dimension once a failed first decode has emptied it.
std::string changedLength(const std::string& packet, const ruvo::VorbisSetup& setup, int by,
                          std::string& error) {
    std::vector<long> candidates;
    if (!setup.residues.empty())
        candidates.push_back(setup.residues[0].classBook);
    for (long i = 0; i < long(setup.books.size()); ++i)
        candidates.push_back(i);
    for (long index : candidates) {
        const ruvo::VorbisSetup::Book& book = setup.books[std::size_t(index)];
        if (book.ordered || book.sparse || book.entries < 2)
            continue;
        for (long entry = 0; entry < book.entries; ++entry) {
            BitCopy copy(packet);
            // Entry 3 lies 15 bits after the first length. A new copy is made for each try, so a
            // skipped entry leaves no trace.
            copy.copyTo(book.lengthsBit + 5 * entry);
            // Lengths are stored less one: a stored 3 means 4 bits, which by -1 turns into 3 bits,
            // stored as 2. Results outside 1 to 32 don't fit the field, and the next entry is
            // tried.
            const long length = copy.peek(5) + 1 + by;
            if (length < 1 || length > 32)
                continue;
            copy.replace(5, static_cast<unsigned long>(length - 1));
            return copy.finish();
        }
    }
    error = "no book lists its codeword lengths one by one";
    return {};
}

} // namespace

std::string damageSetup(const std::string& file, SetupDamage damage, int serial,
                        std::string& error) {
    std::vector<OggPacket> packets = oggPackets(file);
    // Three headers and at least one audio packet.
    if (packets.size() < 4) {
        error = "not a stream with headers and audio";
        return {};
    }
    const std::string& packet = packets[2].bytes;
    ruvo::VorbisSetup setup;
    if (!ruvo::parseVorbisSetup(reinterpret_cast<const unsigned char*>(packet.data()),
                                long(packet.size()), setup, error))
        return {};
    std::string damaged;
    switch (damage) {
    case SetupDamage::FlatStageBook:
        damaged = flatStageBook(packet, setup, error);
        break;
    case SetupDamage::OverFullBook:
        damaged = changedLength(packet, setup, -1, error);
        break;
    case SetupDamage::UnderFullBook:
        damaged = changedLength(packet, setup, +1, error);
        break;
    }
    if (damaged.empty())
        return {};
    // packet refers to this string, so it mustn't be read as the undamaged header from here on.
    // The other packets keep their bytes and granule positions.
    packets[2].bytes = damaged;
    return oggPages(packets, serial);
}

} // namespace tools
