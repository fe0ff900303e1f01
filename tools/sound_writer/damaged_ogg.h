// Damaged Ogg Vorbis files for the tests and the fuzz seeds, made from the sound writer's own
// streams: the first logical stream's packets are taken out of their pages, the set-up header is
// rewritten bit by bit at the places the engine's set-up check reports, and the packets are paged
// again. Each damage is one the decoder once mishandled.
#pragma once

#include <ogg/ogg.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tools {

struct OggPacket {
    std::string bytes;
    std::int64_t granule = 0;
};

// Appends the page's header and body to out.
void appendOggPage(std::string& out, const ogg_page& page);
// Calls visit with each page of the file, in order.
void forEachOggPage(const std::string& file, const std::function<void(ogg_page&)>& visit);
// The packets of the file's first logical stream.
std::vector<OggPacket> oggPackets(const std::string& file);
// The packets as one logical stream of the given serial number, the three headers on pages of
// their own.
std::string oggPages(const std::vector<OggPacket>& packets, int serial);

// Copies the bits of a packet, with some fields rewritten and some left out.
class BitCopy {
public:
    explicit BitCopy(const std::string& packet);
    ~BitCopy();
    BitCopy(const BitCopy&) = delete;
    BitCopy& operator=(const BitCopy&) = delete;
    // Copies up to bit position to.
    void copyTo(long to);
    // Reads bits of the packet at the current position without copying them.
    long peek(int bits);
    void replace(int bits, unsigned long value);
    void drop(long bits);
    std::string finish();

private:
    std::string source;
    oggpack_buffer in;
    oggpack_buffer out;
    long total = 0;
};

enum class SetupDamage {
    // A residue stage book made one of dimension 0 and its residue one of type 0, whose decoding
    // divides by the dimension.
    FlatStageBook,
    // One codeword of a book (the first residue's class book where it can be) one bit shorter:
    // its code claims more than the whole code space.
    OverFullBook,
    // The same codeword one bit longer: its code leaves part of the code space unused.
    UnderFullBook,
};

// The file's first stream with its set-up header damaged, under the given serial number; empty,
// with a reason, when the header has no book to damage that way.
std::string damageSetup(const std::string& file, SetupDamage damage, int serial,
                        std::string& error);

} // namespace tools
