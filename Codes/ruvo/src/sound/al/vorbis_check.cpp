// The set-up header check: libogg splits the file into pages and packets exactly as
// libvorbisfile will, and the set-up header is read field by field in the Vorbis I
// bitstream's order, with the decoder's own range checks.
#include "sound/al/vorbis_check.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace ruvo {

namespace {

// Streams whose headers are still being read at one time; a file claiming more is damaged.
constexpr std::size_t kMaxOpenStreams = 16;
// An Ogg page is at most 65307 bytes, so one chunk can hold a whole page; pages split between two
// chunks are joined by the sync state.
constexpr long kReadChunk = 65536;
// A floor of type 1 has at most this many points (the decoder's own limit).
constexpr long kMaxFloorPoints = 63;
// The code space of a complete prefix code, in units of 2^-32 (codewords are at most 32 bits).
constexpr std::uint64_t kFullCodeSpace = std::uint64_t(1) << 32;
// The fault of a header that ends before a field it needs.
constexpr const char* kCutShort = "set-up header cut short";

// The number of bits needed to write value: 0 gives 0, 7 gives 3 and 8 gives 4. A negative value
// would become a huge unsigned one, so callers rule that out first.
int ilog(long value) {
    return std::bit_width(static_cast<unsigned long>(value));
}

// The greatest v with v to the power dim not above entries: the values of a lattice book.
long latticeValues(long entries, long dim) {
    if (entries < 1 || dim < 1)
        return 0;
    // Dividing before multiplying keeps power at or below entries, so it can't overflow. With 81
    // entries and dim 4, v = 3 climbs 1, 3, 9, 27, 81 and fits; v = 4 reaches 64, above 81 / 4 =
    // 20, and does not.
    auto fits = [&](long v) {
        long power = 1;
        for (long i = 0; i < dim; ++i) {
            if (power > entries / v)
                return false;
            power *= v;
        }
        return true;
    };
    // The floating-point root is only a first guess: a root of exactly 3 may come out just below
    // it and floor to 2. The two loops below settle the answer in integers, and the floor of 1
    // keeps fits from dividing by zero.
    long values = long(std::floor(std::pow(double(entries), 1.0 / double(dim))));
    if (values < 1)
        values = 1;
    while (fits(values + 1))
        ++values;
    while (values > 1 && !fits(values))
        --values;
    return values;
}

// A bit cursor over a packet it does not copy, so the packet must outlive it. After one read has
// run past the end, later reads of one bit or more give -1 too; the parsers rely on this when they
// test only the last of several fields.
class Reader {
public:
    Reader(const unsigned char* packet, long bytes) {
        oggpack_readinit(&buffer, const_cast<unsigned char*>(packet), bytes);
    }
    // -1 once the packet has ended.
    long read(int bits) { return bits == 0 ? 0 : oggpack_read(&buffer, bits); }
    long position() { return oggpack_bits(&buffer); }
    // A byte that has been partly read counts as used, so this is the number of untouched bytes.
    long bytesLeft() { return buffer.storage - oggpack_bytes(&buffer); }
    // libogg reads at most 32 bits at a time, so 70 bits go as 32, 32 and 6.
    bool skip(long bits) {
        for (; bits >= 32; bits -= 32)
            if (read(32) < 0)
                return false;
        return bits == 0 || read(int(bits)) >= 0;
    }

private:
    oggpack_buffer buffer;
};

// Returns false in every case, so a caller can record the fault and leave in one statement.
bool fail(std::string& fault, const char* what) {
    fault = what;
    return false;
}

// Reads one codebook and leaves the reader on the first bit after it, where the next field starts.
// The fields have no markers, so a read added, dropped or moved here would shift all that follow.
// On failure the book stays half filled.
bool readBook(Reader& in, VorbisSetup::Book& book, std::string& fault) {
    if (in.read(24) != 0x564342)
        return fail(fault, "codebook out of sync");
    book.dimensionBit = in.position();
    book.dimension = in.read(16);
    book.entries = in.read(24);
    if (book.dimension < 0 || book.entries < 0)
        return fail(fault, kCutShort);
    // Keeps entries * dimension below 2^24. Dimension 8 takes 4 bits, so entries may take 20:
    // 1048575 passes and 1048576 is refused. Dimension 0 passes here; checkSetup judges it by how
    // the book is used.
    if (ilog(book.dimension) + ilog(book.entries) > 24)
        return fail(fault, "codebook too large");
    const long entries = book.entries;
    // count codewords of the given length (1 to 32) take this share of the code space.
    auto claim = [&book](long count, long length) {
        book.used += count;
        // Lengths 1, 2 and 2 add 2^31 + 2^30 + 2^30 = 2^32, a complete code. The cap stops the sum
        // from wrapping back to a plausible value while still showing that it went over.
        book.codeSpace =
            std::min(kFullCodeSpace + 1, book.codeSpace + (std::uint64_t(count) << (32 - length)));
    };
    const long ordered = in.read(1);
    book.ordered = ordered == 1;
    switch (ordered) {
    case 0: {
        const long sparse = in.read(1);
        book.sparse = sparse == 1;
        book.lengthsBit = in.position();
        // Each entry takes at least one bit when sparse and five otherwise, so a false entry count
        // is refused before the loop. 100 entries that are not sparse need (500 + 7) >> 3 = 63
        // bytes.
        if (sparse < 0 || (entries * (sparse ? 1 : 5) + 7) >> 3 > in.bytesLeft())
            return fail(fault, kCutShort);
        for (long i = 0; i < entries; ++i) {
            const long used = sparse ? in.read(1) : 1;
            // A length read past the end becomes -1 + 1 = 0, which the next test catches for a
            // used entry.
            const long length = used > 0 ? in.read(5) + 1 : 0;
            if (used < 0 || (used && length < 1))
                return fail(fault, kCutShort);
            if (used)
                claim(1, length);
        }
        break;
    }
    case 1: {
        book.lengthsBit = in.position();
        long length = in.read(5) + 1;
        if (length == 0)
            return fail(fault, kCutShort);
        // Ordered books give, for each length in rising order, how many entries have it. With 6
        // entries from length 2, counts of 2 and 4 give two codewords of 2 bits and four of 3
        // bits, which fill the code space. A count of 0 only moves on to the next length, and the
        // limit of 32 ends a run of them.
        for (long i = 0; i < entries;) {
            const long count = in.read(ilog(entries - i));
            if (count < 0)
                return fail(fault, kCutShort);
            // The test of length comes first so that the shift stays in range. The last part
            // refuses more than 2^length codewords of one length: at length 2, a count of 4 gives
            // 3 >> 1 = 1 and passes, 5 gives 4 >> 1 = 2 and fails.
            if (length > 32 || count > entries - i ||
                (count > 0 && (count - 1) >> (length - 1) > 1))
                return fail(fault, "codeword lengths out of range");
            claim(count, length);
            i += count;
            ++length;
        }
        break;
    }
    default:
        return fail(fault, kCutShort);
    }
    book.lookupBit = in.position();
    book.lookup = in.read(4);
    if (book.lookup == 0)
        return true;
    if (book.lookup != 1 && book.lookup != 2)
        return fail(fault, "unknown codebook lookup type");
    const long minimum = in.read(32), delta = in.read(32);
    const long quantBits = in.read(4) + 1;
    if (minimum < 0 || delta < 0 || in.read(1) < 0)
        return fail(fault, kCutShort);
    // A lattice book shares one short list among its dimensions, while a listed book stores a
    // value for each dimension of each entry. For 81 entries of dimension 4 that is 3 values
    // against 324.
    const long values =
        book.lookup == 1 ? latticeValues(entries, book.dimension) : entries * book.dimension;
    book.valuesBit = in.position();
    // At most 16 bits for each of fewer than 2^24 values, so the product stays below 2^28.
    book.valuesBits = values * quantBits;
    if ((book.valuesBits + 7) >> 3 > in.bytesLeft() || !in.skip(book.valuesBits))
        return fail(fault, kCutShort);
    return true;
}

// Checks the index against the books already read, so checkSetup can use the stored numbers as
// subscripts without testing them again.
bool bookIndex(Reader& in, const VorbisSetup& setup, long& book, std::string& fault) {
    book = in.read(8);
    if (book < 0)
        return fail(fault, kCutShort);
    if (book >= long(setup.books.size()))
        return fail(fault, "reference to a missing codebook");
    return true;
}

// Type 0 floors add their books to floorBooks for checkSetup. Type 1 floors record nothing: their
// books need only exist, and the rest is read to reach the next floor.
bool readFloor(Reader& in, VorbisSetup& setup, std::string& fault) {
    const long type = in.read(16);
    if (type == 0) {
        const long order = in.read(8), rate = in.read(16), bark = in.read(16);
        // The results of these two reads can be dropped: if the packet ends in them, the next read
        // fails as well and books becomes 0.
        in.read(6); // amplitude bits
        in.read(8); // amplitude offset
        const long books = in.read(4) + 1;
        if (order < 1 || rate < 1 || bark < 1 || books < 1)
            return fail(fault, "floor out of range");
        for (long i = 0; i < books; ++i) {
            long book = 0;
            if (!bookIndex(in, setup, book, fault))
                return false;
            setup.floorBooks.push_back(book);
        }
        return true;
    }
    if (type != 1)
        return fail(fault, "unknown floor type");
    const long partitions = in.read(5);
    if (partitions < 0)
        return fail(fault, kCutShort);
    std::vector<long> partitionClass(std::size_t(partitions), 0);
    long maxClass = -1;
    for (long& c : partitionClass) {
        c = in.read(4);
        if (c < 0)
            return fail(fault, kCutShort);
        maxClass = std::max(maxClass, c);
    }
    // Classes are stored up to the highest one a partition names, including unnamed ones between.
    // With no partitions maxClass is still -1 and the list is empty.
    std::vector<long> classDimension(std::size_t(maxClass + 1), 0);
    for (long& dimension : classDimension) {
        dimension = in.read(3) + 1;
        const long subclasses = in.read(2);
        if (dimension < 1 || subclasses < 0)
            return fail(fault, kCutShort);
        long book = 0;
        if (subclasses && !bookIndex(in, setup, book, fault))
            return false;
        for (long k = 0; k < (1L << subclasses); ++k) {
            // The field holds the book number plus one, so 0 means no book and gives -1 here. A
            // read past the end gives -2, which is how the next test tells the two apart.
            const long sub = in.read(8) - 1;
            if (sub < -1)
                return fail(fault, kCutShort);
            if (sub >= long(setup.books.size()))
                return fail(fault, "reference to a missing codebook");
        }
    }
    if (in.read(2) < 0)
        return fail(fault, kCutShort);
    const long rangeBits = in.read(4);
    if (rangeBits < 0)
        return fail(fault, kCutShort);
    long points = 0;
    for (long c : partitionClass) {
        // 31 partitions of dimension 8 could ask for 248 points, so the limit is tested as the sum
        // grows.
        points += classDimension[std::size_t(c)];
        if (points > kMaxFloorPoints)
            return fail(fault, "floor out of range");
    }
    if (!in.skip(points * rangeBits))
        return fail(fault, kCutShort);
    return true;
}

// Keeps the classifying book apart from the stage books, since checkSetup reports them with
// different faults. The residue joins the set-up only once it has been read whole.
bool readResidue(Reader& in, VorbisSetup& setup, std::string& fault) {
    VorbisSetup::Residue residue;
    residue.typeBit = in.position();
    residue.type = in.read(16);
    if (residue.type < 0 || residue.type > 2)
        return fail(fault, "unknown residue type");
    in.read(24); // begin
    in.read(24); // end
    in.read(24); // partition size - 1
    const long classifications = in.read(6) + 1;
    if (classifications < 1)
        return fail(fault, kCutShort);
    if (!bookIndex(in, setup, residue.classBook, fault))
        return false;
    long stages = 0;
    // The cascades of all classifications come before the first stage book, so the set bits are
    // counted here and the books read afterwards. Low bits 101 with high bits 00010 make 5 | 16 =
    // 21, binary 10101: three stages, three books.
    for (long i = 0; i < classifications; ++i) {
        long cascade = in.read(3);
        const long more = in.read(1);
        if (cascade < 0 || more < 0)
            return fail(fault, kCutShort);
        if (more) {
            const long high = in.read(5);
            if (high < 0)
                return fail(fault, kCutShort);
            cascade |= high << 3;
        }
        for (long bits = cascade; bits; bits >>= 1)
            stages += bits & 1;
    }
    for (long i = 0; i < stages; ++i) {
        long book = 0;
        if (!bookIndex(in, setup, book, fault))
            return false;
        residue.stageBooks.push_back(book);
    }
    setup.residues.push_back(std::move(residue));
    return true;
}

bool isHeader(const ogg_packet& packet, int type) {
    return packet.bytes >= 7 && packet.packet[0] == type &&
           std::memcmp(packet.packet + 1, "vorbis", 6) == 0;
}

// The rules the decoder keeps only when it first decodes, and then too late: every book's code
// is complete (a book without codewords, or with one codeword of one bit, is allowed as the
// decoder allows it); and the rule it does not keep: every book it decodes vectors through has
// at least one dimension.
bool checkSetup(const ogg_packet& packet, std::string& fault) {
    VorbisSetup setup;
    if (!parseVorbisSetup(packet.packet, packet.bytes, setup, fault))
        return false;
    for (const VorbisSetup::Book& book : setup.books) {
        // One codeword of length 1 fills half the code space, 2^31 of 2^32, and would otherwise
        // count as under-full.
        const bool single = book.used == 1 && book.codeSpace == kFullCodeSpace / 2;
        if (book.used == 0 || single || book.codeSpace == kFullCodeSpace)
            continue;
        return fail(fault,
                    book.codeSpace > kFullCodeSpace ? "codebook over-full" : "codebook under-full");
    }
    // Only books recorded as decoding vectors are tested, so a book of dimension 0 that none of
    // these lists names does not fail the file.
    for (long book : setup.floorBooks)
        if (setup.books[std::size_t(book)].dimension < 1)
            return fail(fault, "a floor decodes through a codebook of dimension 0");
    for (const VorbisSetup::Residue& residue : setup.residues) {
        if (setup.books[std::size_t(residue.classBook)].dimension < 1)
            return fail(fault, "a residue classifies through a codebook of dimension 0");
        for (long book : residue.stageBooks)
            if (setup.books[std::size_t(book)].dimension < 1)
                return fail(fault, "a residue decodes through a codebook of dimension 0");
    }
    return true;
}

// Owns the libogg state of one logical stream and counts the packets taken from it. Copying is
// deleted because two copies would clear the same buffers.
struct Stream {
    ogg_stream_state state;
    int packets = 0;
    explicit Stream(int serial) { ogg_stream_init(&state, serial); }
    ~Stream() { ogg_stream_clear(&state); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
};

} // namespace

bool parseVorbisSetup(const unsigned char* packet, long bytes, VorbisSetup& setup,
                      std::string& fault) {
    if (!packet || bytes < 7 || packet[0] != 5 || std::memcmp(packet + 1, "vorbis", 6) != 0)
        return fail(fault, "not a set-up header");
    Reader in(packet, bytes);
    in.skip(7 * 8);
    const long books = in.read(8) + 1;
    if (books < 1)
        return fail(fault, kCutShort);
    // The books must all be in place before the floors and residues, whose book numbers are
    // checked against this size.
    setup.books.resize(std::size_t(books));
    for (VorbisSetup::Book& book : setup.books)
        if (!readBook(in, book, fault))
            return false;
    const long transforms = in.read(6) + 1;
    if (transforms < 1)
        return fail(fault, kCutShort);
    for (long i = 0; i < transforms; ++i)
        if (in.read(16) != 0)
            return fail(fault, "unknown time-domain transform");
    const long floors = in.read(6) + 1;
    if (floors < 1)
        return fail(fault, kCutShort);
    for (long i = 0; i < floors; ++i)
        if (!readFloor(in, setup, fault))
            return false;
    const long residues = in.read(6) + 1;
    if (residues < 1)
        return fail(fault, kCutShort);
    for (long i = 0; i < residues; ++i)
        if (!readResidue(in, setup, fault))
            return false;
    return true;
}

// Feeds chunks to the sync state, hands each page to its stream by serial number and looks at the
// first three packets of each. It stops at the first fault.
bool checkVorbisStreams(const VorbisByteSource& source, std::string& fault) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The streams whose three headers are still being read, by serial number.
    std::map<int, std::unique_ptr<Stream>> reading;
    bool ok = true;
    for (long got = 1; ok && got > 0;) {
        char* chunk = ogg_sync_buffer(&sync, kReadChunk);
        // A failed buffer or a read error ends the loop just as the end of the data does, with ok
        // unchanged: neither is reported as a fault in the headers.
        got = chunk ? source(chunk, kReadChunk) : -1;
        if (got <= 0)
            break;
        ogg_sync_wrote(&sync, got);
        ogg_page page;
        int found = 0;
        // 0 means that the sync state needs another chunk before it can give a page.
        while (ok && (found = ogg_sync_pageout(&sync, &page)) != 0) {
            if (found < 0)
                continue; // bytes skipped while finding the next page
            const int serial = ogg_page_serialno(&page);
            // The decoder reads on through a page marked as a beginning while a stream's
            // headers are incomplete, so the check does too.
            if (ogg_page_bos(&page) && reading.find(serial) == reading.end()) {
                if (reading.size() >= kMaxOpenStreams) {
                    ok = fail(fault, "too many streams begin at once");
                    break;
                }
                reading.emplace(serial, std::make_unique<Stream>(serial));
            }
            auto at = reading.find(serial);
            // Pages of streams that are already judged, or whose beginning was not seen, are
            // passed over.
            if (at == reading.end())
                continue;
            Stream& stream = *at->second;
            ogg_stream_pagein(&stream.state, &page);
            bool done = false;
            ogg_packet packet;
            int out = 0;
            while (!done && (out = ogg_stream_packetout(&stream.state, &packet)) != 0) {
                if (out < 0)
                    continue; // a gap in the stream
                const int index = stream.packets++;
                if (index == 0 && !isHeader(packet, 1))
                    done = true; // another codec
                if (index == 2) {
                    // A third packet that is not a set-up header leaves ok true; only one that
                    // claims to be a set-up header is parsed.
                    ok = !isHeader(packet, 5) || checkSetup(packet, fault);
                    done = true;
                }
            }
            if (done)
                reading.erase(at);
        }
    }
    // The loops above leave by break and not by return, so that control comes here and libogg's
    // buffers are freed after a fault too.
    reading.clear();
    ogg_sync_clear(&sync);
    return ok;
}

bool checkVorbisFile(const char* path, std::string& fault) {
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file)
        return true;
    bool ok = checkVorbisStreams(
        [file](char* out, long count) {
            // Bytes read before an error are still handed on; the error shows on the next call,
            // when nothing more is read.
            std::size_t got = std::fread(out, 1, std::size_t(count), file);
            return got > 0 ? long(got) : (std::ferror(file) ? -1L : 0L);
        },
        fault);
    std::fclose(file);
    return ok;
}

bool checkVorbisBytes(const std::uint8_t* bytes, std::size_t size, std::string& fault) {
    std::size_t at = 0;
    return checkVorbisStreams(
        [&](char* out, long count) {
            // Once at reaches size this gives 0, which the caller takes as the end. An empty image
            // ends at the first call without touching bytes.
            const std::size_t take = std::min(std::size_t(count), size - at);
            if (take)
                std::memcpy(out, bytes + at, take);
            at += take;
            return long(take);
        },
        fault);
}

} // namespace ruvo
