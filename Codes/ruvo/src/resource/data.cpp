// ruvo::ResourceData over POSIX descriptors, minizip entries and memory buffers, with TinyXML
// for the XML view. Every length and offset is checked against the bytes actually there.
#include "resource/data.h"

#include "core/logger.h"
#include "core/string_utils.h"
#include "resource/xml_document.h"

#include <tinyxml.h>
#include <unzip.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace ruvo {

// Serves one read interface from three backings: a descriptor, an archive entry being inflated, or
// a heap buffer. The constructors fix the backing, and the read, seek and tell calls branch first
// on whether a buffer already holds the content, since loading the whole content moves a file or
// entry onto that buffer for good. Sizes are kept as non-negative 32-bit values, while sums of
// positions and counts are made in 64 bits before they are compared. XML parsing and sub-ranges
// are both built on that whole-content load.
static_assert(std::is_same_v<ResourceData::Archive, unzFile>);

namespace {

constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
// Deflate cannot expand one byte into more than about 1032.
constexpr std::uint64_t kMaxInflation = 1032;
// The NUL bytes after the whole content. Text parsers step over a multi-byte character without
// looking at its bytes (TinyXML steps up to four), so a file ending inside one must leave them
// standing on a terminator, not past the buffer.
constexpr std::size_t kTerminator = 8;

// Both the room and the zeros are needed: with size 10 the buffer must be at least 18 bytes long
// and bytes 10 to 17 must be 0. The length test comes first so that the loop never reads past the
// allocation.
bool terminated(const char* buffer, std::int64_t length, std::int32_t size) {
    if (length < size + std::int64_t(kTerminator))
        return false;
    for (std::size_t i = 0; i < kTerminator; ++i)
        if (buffer[size + i] != 0)
            return false;
    return true;
}

// Brings 64-bit file sizes and offsets into the range of the 32-bit fields: -1 from a failed lseek
// becomes 0, and a 3 GiB file is given the size 2147483647.
std::int32_t clampSize(std::int64_t value) {
    if (value < 0)
        return 0;
    return value > kInt32Max ? kInt32Max : static_cast<std::int32_t>(value);
}

// Reads until count bytes came, the end of the file or an error; -1 only when nothing came.
std::int64_t readFully(int file, void* destination, std::int64_t count, std::int64_t offset) {
    char* out = static_cast<char*>(destination);
    std::int64_t done = 0;
    while (done < count) {
        // A negative offset reads at the descriptor's own position and moves it; any other offset
        // uses pread, which leaves that position alone.
        ssize_t got = offset < 0 ? ::read(file, out + done, count - done)
                                 : ::pread(file, out + done, count - done, offset + done);
        // A signal may interrupt the call before any byte has come; the same request is simply
        // made again.
        if (got < 0 && errno == EINTR)
            continue;
        // Bytes already read are reported rather than lost, so a caller sees an error part-way as
        // a short count.
        if (got < 0)
            return done > 0 ? done : -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

} // namespace

ResourceType resourceTypeFromName(const char* name) {
    static const struct {
        const char* extension;
        ResourceType type;
    } table[] = {
        {"png", RESOURCE_PNG},     {"jpg", RESOURCE_JPG},     {"tga", RESOURCE_TGA},
        {"dds", RESOURCE_DDS},     {"crn", RESOURCE_CRN},     {"mox", RESOURCE_MOX},
        {"mob", RESOURCE_MOB},     {"cloud", RESOURCE_CLOUD}, {"moxsa", RESOURCE_MOXSA},
        {"mobsa", RESOURCE_MOBSA}, {"moxva", RESOURCE_MOXVA}, {"mobva", RESOURCE_MOBVA},
        {"vobva", RESOURCE_VOBVA}, {"vsh", RESOURCE_VSH},     {"fsh", RESOURCE_FSH},
        {"gsh", RESOURCE_GSH},     {"tsh", RESOURCE_TSH},     {"ttf", RESOURCE_TTF},
        {"otf", RESOURCE_OTF},     {"wav", RESOURCE_WAV},     {"mp3", RESOURCE_MP3},
        {"ogg", RESOURCE_OGG},     {"flac", RESOURCE_FLAC},
    };
    // Only the text after the last dot counts: "a.b.png" gives "png", while "dir.x/file" gives
    // "x/file", which matches no entry and so stays unknown.
    const char* dot = name ? std::strrchr(name, '.') : nullptr;
    if (!dot)
        return RESOURCE_UNKNOWN;
    for (const auto& entry : table) {
        if (std::strcmp(dot + 1, entry.extension) == 0)
            return entry.type;
    }
    return RESOURCE_UNKNOWN;
}

// With a null text both name and type keep their defaults. The constructors test the name again
// afterwards, because they must release whatever was handed to them. The copy made here is given
// back with std::free in the destructor.
void ResourceData::setName(const char* text) {
    if (!text) {
        Logger::getInstance().error("ResourceData::ResourceData() Resource name can not be NULL\n");
        return;
    }
    name = ruvo::strdup(text);
    type = resourceTypeFromName(text);
}

ResourceData::ResourceData(const char* name) {
    setName(name);
}

ResourceData::ResourceData(const char* name, int fileDescriptor) {
    setName(name);
    // The member file is still -1 here, so the destructor would not close this descriptor; it has
    // to be closed before leaving. The kind stays KIND_NAME, which makes every later read fail.
    if (!name) {
        if (fileDescriptor >= 0)
            ::close(fileDescriptor);
        return;
    }
    kind = KIND_FILE;
    file = fileDescriptor;
    // If fstat fails the size stays 0, but the resource still counts as valid because its
    // descriptor is open.
    struct stat info;
    if (file >= 0 && ::fstat(file, &info) == 0)
        size = clampSize(info.st_size);
}

ResourceData::ResourceData(const char* name, Archive archive, bool ownsArchive) {
    setName(name);
    package = archive;
    // Must be set before any releaseArchive call, which closes the archive only when this flag is
    // true and otherwise just forgets the handle.
    this->ownsArchive = ownsArchive;
    if (!name) {
        releaseArchive();
        return;
    }
    // The kind is set even if the entry is refused; package is then null and there is no buffer,
    // which is how isValid tells the failure.
    kind = KIND_PACKAGE;
    if (package && !openEntry())
        releaseArchive();
}

bool ResourceData::openEntry() {
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(package, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    // Stored bytes are as long as they were; deflate makes at most about 1032 bytes of one.
    const std::uint64_t claimed = info.uncompressed_size;
    const std::uint64_t packed = info.compressed_size;
    // Methods other than stored and deflate have no ratio test and are held only to the size
    // limit. For deflate, 100 packed bytes allow a claim of up to 104231, as 104231 / 1032 is 100
    // in whole numbers; 104232 gives 101 and is refused. Dividing the claim avoids the overflow
    // that multiplying packed could cause.
    bool possible = true;
    if (info.compression_method == 0)
        possible = claimed == packed;
    else if (info.compression_method == Z_DEFLATED)
        possible = claimed / kMaxInflation <= packed;
    if (!possible || claimed > std::uint64_t(kMaxPackageEntrySize)) {
        Logger::getInstance().error("ResourceData::ResourceData() Package entry '%s' claims %llu "
                                    "bytes from %llu stored ones: refused\n",
                                    name, static_cast<unsigned long long>(claimed),
                                    static_cast<unsigned long long>(packed));
        return false;
    }
    // The limit of 256 MiB checked above fits in 32 bits, so the cast loses nothing.
    size = static_cast<std::int32_t>(claimed);
    return unzOpenCurrentFile(package) == UNZ_OK;
}

void ResourceData::releaseArchive() {
    if (package && ownsArchive)
        unzClose(package);
    package = nullptr;
}

ResourceData::ResourceData(const char* name, char* buffer, std::int32_t size, std::int32_t type) {
    setName(name);
    // Ownership passed with the call, so the buffer is freed even though the resource will not use
    // it.
    if (!name) {
        delete[] buffer;
        return;
    }
    kind = KIND_MEMORY;
    this->buffer = buffer;
    // A null buffer or a negative size counts as empty, which keeps size at 0 or more for the
    // arithmetic elsewhere.
    this->size = buffer && size > 0 ? size : 0;
    bufferLength = this->size;
    if (type != 0)
        this->type = type;
}

ResourceData::~ResourceData() {
    if (file >= 0)
        ::close(file);
    std::free(name);
    // The entry is closed before its archive. For a borrowed archive this is the only clean-up,
    // since releaseArchive leaves it open for its owner.
    if (kind == KIND_PACKAGE && package)
        unzCloseCurrentFile(package);
    releaseArchive();
    delete[] buffer;
    delete document;
}

void deleteResourceData(ResourceData* resource) {
    delete resource;
}

bool ResourceData::isValid() const {
    switch (kind) {
    case KIND_FILE:
        return file >= 0;
    case KIND_PACKAGE:
        // After data() has loaded an entry, an owned archive is gone and the buffer alone keeps
        // the resource valid.
        return package != nullptr || buffer != nullptr;
    case KIND_MEMORY:
        return buffer != nullptr;
    default:
        return false;
    }
}

// Lets ReadString test a length before allocating, and gives Read the count for -1 on a package
// entry. A position outside the content, or one that cannot be found, counts as nothing left.
std::int64_t ResourceData::remaining() {
    std::int64_t at = 0;
    if (readsBuffer())
        return position < 0 || position > size ? 0 : size - position;
    switch (kind) {
    case KIND_FILE:
        at = file >= 0 ? ::lseek(file, 0, SEEK_CUR) : -1;
        break;
    case KIND_PACKAGE:
        at = package ? unztell(package) : -1;
        break;
    default:
        return 0;
    }
    return at < 0 || at > size ? 0 : size - at;
}

std::int32_t ResourceData::Read(void* destination, std::int32_t count) {
    if (kind == KIND_NAME)
        return -1;
    if (count < -1) {
        Logger::getInstance().error("ResourceData::Read() Invalid byte count %d\n", count);
        return -1;
    }
    // Comes before the tests on kind because a loaded package entry keeps KIND_PACKAGE but must
    // now be read from its buffer.
    if (readsBuffer())
        return readBuffer(destination, count);
    if (kind == KIND_FILE) {
        if (file < 0)
            return -1;
        // For -1 the full size is requested and the end of the file cuts it short: at offset 40 of
        // a 100-byte file, 60 bytes come back.
        std::int64_t want = count == -1 ? size : count;
        if (want > 0 && !destination)
            return -1;
        return static_cast<std::int32_t>(readFully(file, destination, want, -1));
    }
    if (!package)
        return -1;
    std::int32_t want = count == -1 ? static_cast<std::int32_t>(remaining()) : count;
    if (want > 0 && !destination)
        return -1;
    position += want;
    return unzReadCurrentFile(package, destination, static_cast<unsigned>(want));
}

std::int32_t ResourceData::readBuffer(void* destination, std::int32_t count) {
    if (!destination || !buffer) {
        Logger::getInstance().error("ResourceData::Read() Destination or source buffer is NULL\n");
        return -1;
    }
    // All or nothing: with size 100 and position 90, a count of 20 fails and copies nothing, while
    // -1 copies 10. Seeking may have left position negative or past the end; the first is tested
    // directly, and the second makes the sum or the rest fail the test.
    std::int64_t want = count == -1 ? std::int64_t(size) - position : count;
    if (position < 0 || want < 0 || position + want > size) {
        Logger::getInstance().error("ResourceData::Read() Buffer overflow\n");
        return -1;
    }
    std::memcpy(destination, buffer + position, static_cast<size_t>(want));
    position += static_cast<std::int32_t>(want);
    return static_cast<std::int32_t>(want);
}

// Gives the out value a defined content after a short read, even if some of its bytes had already
// been overwritten.
template <class T> static bool readOrZero(ResourceData& resource, T& out) {
    if (resource.Read(out))
        return true;
    out = 0;
    return false;
}

bool ResourceData::ReadByte(std::uint8_t& out) {
    return readOrZero(*this, out);
}
bool ResourceData::ReadWord(std::uint16_t& out) {
    return readOrZero(*this, out);
}
bool ResourceData::ReadDWord(std::uint32_t& out) {
    return readOrZero(*this, out);
}

bool ResourceData::ReadBytes(void* destination, std::int32_t count) {
    if (Read(destination, count) == count)
        return true;
    // Only the first byte is cleared, enough to make text empty; bytes after it may still hold
    // part of the data.
    if (destination && count > 0)
        *static_cast<char*>(destination) = 0;
    return false;
}

bool ResourceData::ReadString(std::string& out) {
    std::uint32_t raw = 0;
    if (!ReadDWord(raw))
        return false;
    // Stored lengths from 0x80000000 up turn negative here and so count as an empty string.
    std::int32_t length = static_cast<std::int32_t>(raw);
    if (length <= 0)
        return true;
    // Tested before the allocation, so a corrupt length cannot demand memory for bytes that are
    // not there. The four length bytes stay consumed.
    if (length > remaining()) {
        Logger::getInstance().error("ResourceData::ReadString() String of %d bytes runs past the "
                                    "end of '%s'\n",
                                    length, name ? name : "");
        return false;
    }
    // The text is gathered apart so that a failed read leaves the caller's string as it was.
    std::string scratch(static_cast<size_t>(length), '\0');
    if (!ReadBytes(scratch.data(), length))
        return false;
    out = std::move(scratch);
    return true;
}

std::int32_t ResourceData::Seek(std::int32_t offset, std::int32_t whence) {
    if (readsBuffer())
        return seekBuffer(offset, whence);
    switch (kind) {
    case KIND_FILE:
        return file >= 0 ? static_cast<std::int32_t>(::lseek(file, offset, whence)) : -1;
    case KIND_PACKAGE:
        // An entry being inflated cannot be repositioned.
        position = offset;
        return -1;
    default:
        return -1;
    }
}

std::int32_t ResourceData::seekBuffer(std::int32_t offset, std::int32_t whence) {
    // Any whence other than 0 or 1 leaves the position where it is and returns it. The target is
    // checked only against the 32-bit range, not the content, so a position outside the buffer is
    // accepted here and rejected by readBuffer.
    std::int64_t target = whence == 0   ? offset
                          : whence == 1 ? std::int64_t(position) + offset
                                        : position;
    if (target < std::numeric_limits<std::int32_t>::min() || target > kInt32Max)
        return -1;
    position = static_cast<std::int32_t>(target);
    return position;
}

std::int32_t ResourceData::Tell() {
    if (readsBuffer())
        return position;
    switch (kind) {
    case KIND_FILE:
        return file >= 0 ? static_cast<std::int32_t>(::lseek(file, 0, SEEK_CUR)) : -1;
    case KIND_PACKAGE:
        return package ? static_cast<std::int32_t>(unztell(package)) : UNZ_PARAMERROR;
    default:
        return -1;
    }
}

char* ResourceData::allocateContent() {
    // The trailing parentheses zero the memory, which sets the terminator in advance and leaves
    // zeros wherever a read falls short.
    char* content = new (std::nothrow) char[size + kTerminator]();
    if (!content)
        Logger::getInstance().error("ResourceData::data() Out of memory for '%s'\n", name);
    return content;
}

// The returned pointer belongs to the resource and is freed with it. For a file or entry the first
// call does the loading, and later ones return the same buffer.
char* ResourceData::data() {
    switch (kind) {
    case KIND_MEMORY: {
        if (!buffer)
            return nullptr;
        // A buffer handed to the constructor is recorded as exactly size bytes long, so its first
        // call copies it into a longer one; after that this test passes.
        if (terminated(buffer, bufferLength, size))
            return buffer;
        char* longer = allocateContent();
        if (!longer)
            return nullptr;
        std::memcpy(longer, buffer, static_cast<size_t>(size));
        delete[] buffer;
        buffer = longer;
        bufferLength = size + std::int64_t(kTerminator);
        return buffer;
    }
    case KIND_FILE: {
        if (buffer)
            return buffer;
        if (file < 0)
            return nullptr;
        char* whole = allocateContent();
        if (!whole)
            return nullptr;
        // The read position must be taken while the descriptor is open; it becomes the position in
        // the buffer. Loading with pread at offset 0 does not disturb it, so a file read up to
        // byte 12 goes on from 12.
        off_t at = ::lseek(file, 0, SEEK_CUR);
        if (readFully(file, whole, size, 0) != size)
            Logger::getInstance().error("ResourceData::data() Resource reading errror.\n");
        ::close(file);
        file = -1;
        buffer = whole;
        bufferLength = size + std::int64_t(kTerminator);
        kind = KIND_MEMORY;
        position = clampSize(at);
        return buffer;
    }
    case KIND_PACKAGE:
        return buffer ? buffer : inflateEntry();
    default:
        return nullptr;
    }
}

char* ResourceData::inflateEntry() {
    if (!package || entryDamaged)
        return nullptr;
    // One buffer of the checked size; the entry must fill it exactly and pass its CRC.
    char* whole = allocateContent();
    if (!whole)
        return nullptr;
    const char* damage = nullptr;
    // Earlier reads may have advanced through the entry, and inflating only runs forward; closing
    // and reopening starts again at its first byte.
    unzCloseCurrentFile(package);
    if (unzOpenCurrentFile(package) != UNZ_OK) {
        damage = "it cannot be opened";
    } else {
        std::int64_t done = 0;
        int got = 1;
        // One call may return fewer bytes than asked, so it repeats until the buffer is full, the
        // entry ends (0) or an error comes (negative). For an empty entry the loop is skipped and
        // got stays 1, leaving the verdict to the extra read below.
        while (done < size && got > 0) {
            got = unzReadCurrentFile(package, whole + done, static_cast<unsigned>(size - done));
            done += got > 0 ? got : 0;
        }
        // With the stated size reached, one more byte is asked for: anything but 0 means that the
        // entry does not end where it should.
        char extra = 0;
        if (got < 0)
            damage = "its data is corrupt";
        else if (done < size)
            damage = "it is shorter than it claims";
        else if ((got = unzReadCurrentFile(package, &extra, 1)) != 0)
            damage = got > 0 ? "it is longer than it claims" : "its data is corrupt";
        // Closing an entry read to its end checks its CRC.
        if (unzCloseCurrentFile(package) != UNZ_OK && !damage)
            damage = "its checksum is wrong";
    }
    if (damage) {
        Logger::getInstance().error("ResourceData::data() Package entry '%s' is damaged: %s\n",
                                    name, damage);
        delete[] whole;
        // Later data() calls return null at once instead of inflating and logging again.
        entryDamaged = true;
        return nullptr;
    }
    buffer = whole;
    bufferLength = size + std::int64_t(kTerminator);
    position = 0;
    // Everything is in memory now; an archive of the resource's own is not needed any more.
    if (ownsArchive)
        releaseArchive();
    return buffer;
}

bool ResourceData::parseDocument() {
    // This is a static TinyXML setting, so it holds for every document parsed afterwards, not just
    // this one.
    TiXmlBase::SetCondenseWhiteSpace(true);
    // The document is kept even if parsing fails, so callers testing for null do not parse again
    // and may use it without a check.
    document = new TiXmlDocument();
    if (!parseXmlDocument(*document, data(), name))
        return false;
    if (document->Error()) {
        Logger::getInstance().error("%s:%i %s\n", name ? name : "", document->ErrorRow(),
                                    document->ErrorDesc());
        return false;
    }
    if (TiXmlElement* root = document->RootElement())
        elements.push_back(root);
    return true;
}

TiXmlElement* ResourceData::getXmlRoot() {
    if (!document)
        parseDocument();
    // Parsing can also fail without an error in the document itself; the empty stack covers that
    // case and a document without a root.
    if (document->Error() || elements.empty())
        return nullptr;
    return elements.back();
}

void ResourceData::pushElement(TiXmlElement* element) {
    // Parsing first puts the root at the bottom of the stack, beneath the pushed element.
    if (!document)
        parseDocument();
    elements.push_back(element);
}

void ResourceData::popElement() {
    if (elements.size() > 1)
        elements.pop_back();
}

ResourceData* ResourceData::subResource(std::int32_t offset, std::int32_t length,
                                        std::int32_t type) {
    // Worked out in 64 bits so that offset plus length cannot overflow. With size 50, offset 10
    // and length -1 give an end of 50 and 40 bytes; offset 60 with -1 also ends at 50, before its
    // start, and is refused. Offset 50 gives an empty but valid part.
    std::int64_t end = length == -1 ? size : std::int64_t(offset) + length;
    const char* whole =
        offset >= 0 && length >= -1 && end >= offset && end <= size ? data() : nullptr;
    if (!whole)
        return new ResourceData(name);
    std::int32_t count = static_cast<std::int32_t>(end - offset);
    char* slice = new (std::nothrow) char[count + kTerminator]();
    if (!slice)
        return new ResourceData(name);
    std::memcpy(slice, whole + offset, static_cast<size_t>(count));
    ResourceData* part = new ResourceData(name, slice, count, type);
    // The constructor recorded only count bytes; telling it of the zeros behind them lets data()
    // on the part return the slice without another copy.
    part->bufferLength = count + std::int64_t(kTerminator);
    return part;
}

} // namespace ruvo
