// ruvo::ResourceData: the named byte source every loader reads through. It is a name only (a
// failed look-up), an open file, an entry of a ZIP package or a buffer in memory, with typed
// little-endian reads, length-prefixed strings, the whole content as one NUL-terminated buffer
// and a lazily parsed XML document with a stack of current elements.
// Created with new, released with deleteResourceData.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <type_traits>

class TiXmlDocument;
class TiXmlElement;

namespace ruvo {

// Taken from the text after the name's last "." (case-sensitive); 0 for anything else.
enum ResourceType : std::int32_t {
    RESOURCE_UNKNOWN = 0,
    RESOURCE_MOB = 1,
    RESOURCE_MOX = 2,
    RESOURCE_CLOUD = 3,
    RESOURCE_MOBSA = 10,
    RESOURCE_MOXSA = 11,
    RESOURCE_VOBVA = 12,
    RESOURCE_MOBVA = 13,
    RESOURCE_MOXVA = 14,
    RESOURCE_PNG = 20,
    RESOURCE_JPG = 21,
    RESOURCE_TGA = 22,
    RESOURCE_DDS = 23,
    RESOURCE_CRN = 24,
    RESOURCE_VSH = 30,
    RESOURCE_FSH = 31,
    RESOURCE_GSH = 32,
    RESOURCE_TSH = 33,
    RESOURCE_WAV = 40,
    RESOURCE_MP3 = 41,
    RESOURCE_OGG = 42,
    RESOURCE_FLAC = 43,
    RESOURCE_TTF = 50,
    RESOURCE_OTF = 51,
};

ResourceType resourceTypeFromName(const char* name);

// The most a package entry may claim to hold: well above any game file, far below what a forged
// size would make the whole content allocate.
constexpr std::int64_t kMaxPackageEntrySize = std::int64_t(256) << 20;

class ResourceData {
public:
    enum Kind : std::int32_t { KIND_NAME = 0, KIND_FILE = 1, KIND_PACKAGE = 2, KIND_MEMORY = 3 };

    // minizip's unzFile: the archive whose current entry is read.
    using Archive = void*;

    explicit ResourceData(const char* name);
    // Takes over the descriptor and closes it; -1 means no file (the resource is not valid).
    ResourceData(const char* name, int fileDescriptor);
    // Opens the archive's current entry for reading. An entry whose stated size is impossible
    // or above kMaxPackageEntrySize is refused (logged; the resource is not valid). With
    // ownsArchive the resource closes the archive when it no longer needs it.
    ResourceData(const char* name, Archive archive, bool ownsArchive = false);
    // Takes ownership of buffer (allocated with new[]); type 0 takes it from the name.
    ResourceData(const char* name, char* buffer, std::int32_t size, std::int32_t type);
    ~ResourceData();
    ResourceData(const ResourceData&) = delete;
    ResourceData& operator=(const ResourceData&) = delete;

    bool isValid() const;

    // Count -1 reads the rest. Returns the bytes read, or -1 on failure.
    std::int32_t Read(void* destination, std::int32_t count);
    // Values exactly as stored (little-endian); a short read stores 0 and gives false.
    bool ReadByte(std::uint8_t& out);
    bool ReadWord(std::uint16_t& out);
    bool ReadDWord(std::uint32_t& out);
    // Exactly count bytes; a short read writes 0 into the first byte and gives false.
    bool ReadBytes(void* destination, std::int32_t count);
    // Any fixed-size value (float, vector, quaternion): true when all its bytes came.
    template <class T> bool Read(T& value) {
        static_assert(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>);
        return Read(static_cast<void*>(&value), static_cast<std::int32_t>(sizeof(T))) ==
               static_cast<std::int32_t>(sizeof(T));
    }
    // An int32 length, then that many bytes. A length of 0 or less leaves out unchanged.
    bool ReadString(std::string& out);

    // whence 0 sets, 1 advances (files also take 2, from the end).
    std::int32_t Seek(std::int32_t offset, std::int32_t whence);
    std::int32_t Tell();

    // The whole content followed by NUL bytes (several, so that a text parser stepping over a
    // character cut off at the end still lands on one); null when there is none. A file becomes a
    // memory resource that keeps its read position. A package entry is inflated once into a
    // buffer of its stated size (null, logged, when its bytes differ from that) and from then
    // on reads, seeks and tells on that buffer from position 0.
    char* data();

    // The current element, parsing the document on first use; null when parsing failed.
    TiXmlElement* getXmlRoot();
    void pushElement(TiXmlElement* element);
    // The root always stays.
    void popElement();

    // A copy of [offset, offset + length) (length -1: to the end) as a memory resource owned by
    // the caller; a range outside the content gives a name-only resource.
    ResourceData* subResource(std::int32_t offset, std::int32_t length, std::int32_t type);

    std::int32_t getType() const { return type; }
    Kind getKind() const { return kind; }
    std::int32_t getSize() const { return size; }
    const char* getName() const { return name; }

    bool isModel() const { return type == RESOURCE_MOB || type == RESOURCE_MOX; }
    bool isAnimation() const { return type >= RESOURCE_MOBSA && type <= RESOURCE_MOXVA; }
    bool isImage() const { return type >= RESOURCE_PNG && type <= RESOURCE_DDS; }
    bool isSound() const { return type >= RESOURCE_WAV && type <= RESOURCE_FLAC; }
    bool isFont() const { return type == RESOURCE_TTF || type == RESOURCE_OTF; }

private:
    void setName(const char* text);
    // Bytes between the read position and the end; 0 when that is not known.
    std::int64_t remaining();
    bool parseDocument();
    // size zeroed bytes and the terminator for data(); null (logged) when memory runs out.
    char* allocateContent();
    // The content of a memory resource, or of a package entry once data() has loaded it.
    bool readsBuffer() const { return kind == KIND_MEMORY || (kind == KIND_PACKAGE && buffer); }
    std::int32_t readBuffer(void* destination, std::int32_t count);
    std::int32_t seekBuffer(std::int32_t offset, std::int32_t whence);
    // Opens the archive's current entry unless its stated sizes cannot be true.
    bool openEntry();
    // data() of a package entry: the whole entry, checked against its stated size and CRC.
    char* inflateEntry();
    void releaseArchive();

    std::int32_t type = 0;
    Kind kind = KIND_NAME;
    Archive package = nullptr;
    bool ownsArchive = false;
    // data() found the entry damaged; it is not inflated again.
    bool entryDamaged = false;
    int file = -1;
    std::int32_t size = 0;
    char* name = nullptr;
    char* buffer = nullptr;
    // What buffer holds, which may be less than size + 1 (a buffer handed over has no NUL).
    std::int64_t bufferLength = 0;
    std::int32_t position = 0;
    TiXmlDocument* document = nullptr;
    std::deque<TiXmlElement*> elements;
};

void deleteResourceData(ResourceData* resource);

} // namespace ruvo
