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

void ProfileBuffer::writeString(const std::string& text) {
    std::int32_t length = static_cast<std::int32_t>(
        std::min<std::size_t>(text.size(), static_cast<std::size_t>(kMaxStringLength)));
    if (text.size() > static_cast<std::size_t>(kMaxStringLength))
        ruvo::Logger::getInstance().warning(
            "ProfileBuffer::writeString() String of %zu bytes clipped to %d\n", text.size(),
            kMaxStringLength);
    std::uint16_t stored = static_cast<std::uint16_t>(length);
    writeItem(stored);
    write(text.data(), length);
}

void ProfileBuffer::writeWideString(const std::u16string& text) {
    std::int32_t count = static_cast<std::int32_t>(
        std::min<std::size_t>(text.size(), static_cast<std::size_t>(kMaxStringLength)));
    if (text.size() > static_cast<std::size_t>(kMaxStringLength))
        ruvo::Logger::getInstance().warning(
            "ProfileBuffer::writeWideString() String of %zu units clipped to %d\n", text.size(),
            kMaxStringLength);
    std::uint16_t stored = static_cast<std::uint16_t>(count);
    writeItem(stored);
    // char16_t's memory image on this little-endian host is UTF-16LE.
    write(text.data(), count * 2);
}

std::int32_t ProfileBuffer::read(void* destination, std::int32_t size) {
    if (size < 0 || static_cast<std::int64_t>(position) + size > end)
        return -1;
    if (size > 0)
        std::memcpy(destination, data.data() + position, static_cast<std::size_t>(size));
    position += size;
    return size;
}

// The 16-bit length taken as signed; -1 when it cannot be read.
std::int32_t ProfileBuffer::readLength() {
    std::int16_t length = -1;
    if (readItem(length) < 0)
        return -1;
    return length;
}

void ProfileBuffer::readString(std::string& out) {
    std::int32_t length = readLength();
    if (length < 0)
        return;
    if (length == 0) {
        out.clear();
        return;
    }
    std::string body(static_cast<std::size_t>(length), '\0');
    if (read(body.data(), length) < 0) {
        out.clear();
        return;
    }
    out = std::move(body);
}

void ProfileBuffer::readWideString(std::u16string& out) {
    std::int32_t count = readLength();
    if (count < 0)
        return;
    if (count == 0) {
        out.clear();
        return;
    }
    std::u16string body(static_cast<std::size_t>(count), u'\0');
    if (read(body.data(), count * 2) < 0) {
        out.clear();
        return;
    }
    out = std::move(body);
}

} // namespace grv
