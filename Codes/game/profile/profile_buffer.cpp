// The profile byte stream.
#include "profile/profile_buffer.h"

#include "core/logger.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

// Items are stored as their memory image, which the format defines as little-endian.
static_assert(std::endian::native == std::endian::little);

namespace grv {

ProfileBuffer::ProfileBuffer() {
    reset();
}

void ProfileBuffer::reset() {
    data.assign(kGrowth, 0);
    position = 0;
    capacity = kGrowth;
    end = 0;
}

void ProfileBuffer::write(const void* source, std::int32_t size) {
    if (size <= 0 || !source)
        return;
    // One byte past the new end must stay spare as well: 1023 bytes into a new block grow it.
    std::int64_t needed = static_cast<std::int64_t>(position) + size + 1;
    std::int64_t grown = capacity;
    while (needed >= grown)
        grown += kGrowth;
    if (grown > std::numeric_limits<std::int32_t>::max()) {
        ruvo::Logger::getInstance().warning(
            "ProfileBuffer::write() %d bytes do not fit into the stream\n", size);
        return;
    }
    if (grown != capacity) {
        capacity = static_cast<std::int32_t>(grown);
        data.resize(static_cast<std::size_t>(capacity), 0);
    }
    std::memcpy(data.data() + position, source, static_cast<std::size_t>(size));
    position += size;
    end = position;
}

namespace {

// A string's 16-bit length in characters (bytes or UTF-16 units), then its characters'
// memory image; char16_t's image on this little-endian host is UTF-16LE.
template <class String>
void writeCounted(ProfileBuffer& buffer, const String& text, const char* operation,
                  const char* unit) {
    constexpr auto limit = static_cast<std::size_t>(ProfileBuffer::kMaxStringLength);
    auto count = static_cast<std::int32_t>(std::min(text.size(), limit));
    if (text.size() > limit)
        ruvo::Logger::getInstance().warning("ProfileBuffer::%s() String of %zu %s clipped to %d\n",
                                            operation, text.size(), unit,
                                            ProfileBuffer::kMaxStringLength);
    buffer.writeItem(static_cast<std::uint16_t>(count));
    buffer.write(text.data(), count * static_cast<std::int32_t>(sizeof(text[0])));
}

} // namespace

void ProfileBuffer::writeString(const std::string& text) {
    writeCounted(*this, text, "writeString", "bytes");
}

void ProfileBuffer::writeWideString(const std::u16string& text) {
    writeCounted(*this, text, "writeWideString", "units");
}

std::int32_t ProfileBuffer::read(void* destination, std::int32_t size) {
    if (size < 0 || static_cast<std::int64_t>(position) + size > end)
        return -1;
    if (size > 0)
        std::memcpy(destination, data.data() + position, static_cast<std::size_t>(size));
    position += size;
    return size;
}

// The count is read as signed: a negative one, or none, leaves out as it was.
template <class String> void ProfileBuffer::readCounted(String& out) {
    std::int16_t count = -1;
    if (readItem(count) < 0 || count < 0)
        return;
    String body(static_cast<std::size_t>(count), 0);
    if (read(body.data(), count * static_cast<std::int32_t>(sizeof(body[0]))) < 0)
        body.clear();
    out = std::move(body);
}

void ProfileBuffer::readString(std::string& out) {
    readCounted(out);
}

void ProfileBuffer::readWideString(std::u16string& out) {
    readCounted(out);
}

} // namespace grv
