// A check of an Ogg Vorbis file's set-up headers before libvorbis decodes it. libvorbis 1.3.7
// accepts codebooks of dimension 0 and then divides by that dimension (residue type 0) or loops
// for ever (residue types 1 and 2, floor type 0) when it decodes through such a book, which ends
// or stalls the game from the sound thread. It also reads codebooks whose codeword lengths do
// not form a complete prefix code, and only its first decode refuses them: that decode empties
// the book and every later one (their dimension becomes 0), so decoding again divides by zero.
// The check walks every logical stream of the file (every link of a chained file) with libogg,
// parses each Vorbis set-up header as the decoder does, and refuses a stream with a codebook
// whose code is over-full or under-full, or whose floors or residues decode vectors through a
// book of dimension 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ruvo {

// What a Vorbis set-up header holds, as far as the check needs it (codebooks, floors, residues;
// mappings and modes are not read). Bit positions count from the packet's first bit, in
// libogg's order (least significant bit of each byte first).
struct VorbisSetup {
    struct Book {
        long dimension = 0;
        long entries = 0;
        long lookup = 0; // 0 none, 1 lattice, 2 listed values
        bool ordered = false;
        bool sparse = false; // unordered, with a used flag before each length
        long used = 0;       // entries with a codeword
        // The sum of 2^(32 - length) over the used entries, held at most at 2^32 + 1: exactly
        // 2^32 for a complete prefix code.
        std::uint64_t codeSpace = 0;
        long dimensionBit = 0; // where its 16-bit dimension stands
        long lengthsBit = 0;   // where its codeword lengths start
        long lookupBit = 0;    // where its 4-bit lookup type stands
        long valuesBit = 0;    // where its lookup values start
        long valuesBits = 0;   // and how many bits they take
    };
    struct Residue {
        long type = 0;
        long typeBit = 0; // where its 16-bit type stands
        long classBook = 0;
        std::vector<long> stageBooks;
    };
    std::vector<Book> books;
    std::vector<long> floorBooks; // books that floors of type 0 decode vectors through
    std::vector<Residue> residues;
};

// Parses a set-up header packet (type 5); false, with fault, when it is not one or ends early.
bool parseVorbisSetup(const unsigned char* packet, long bytes, VorbisSetup& setup,
                      std::string& fault);

// Reads up to count bytes into out; returns the count read, 0 at the end, negative on error.
using VorbisByteSource = std::function<long(char* out, long count)>;

// True when every Vorbis stream in the bytes has a usable set-up header; otherwise fault says
// what is wrong. Streams of other codecs and streams cut short before their set-up header are
// left to the decoder, which refuses them by itself.
bool checkVorbisStreams(const VorbisByteSource& source, std::string& fault);
// A file that cannot be opened has nothing to check (the decoder's open reports it).
bool checkVorbisFile(const char* path, std::string& fault);
bool checkVorbisBytes(const std::uint8_t* bytes, std::size_t size, std::string& fault);

} // namespace ruvo
