// ProfileBuffer: the flat little-endian byte stream a profile is written into before it is
// enciphered, and read from after a file has been deciphered. One position serves as the write
// end while saving and as the read position while loading. Strings carry a 16-bit length.
#pragma once

#include "core/vector.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace grv {

class ProfileArchive;

class ProfileBuffer {
public:
    static constexpr std::int32_t kGrowth = 1024;
    // The longest string a 16-bit length read as signed can carry.
    static constexpr std::int32_t kMaxStringLength = 32767;

    ProfileBuffer();
    ProfileBuffer(const ProfileBuffer&) = delete;
    ProfileBuffer& operator=(const ProfileBuffer&) = delete;

    // Appends size bytes at the position; a size of 0 or less writes nothing. The block grows
    // by 1024 while position + size + 1 >= capacity: 1022 bytes fit a new block, 1023 grow it.
    void write(const void* source, std::int32_t size);
    // Longer strings are clipped to kMaxStringLength, with a warning, so the stream stays in
    // step for the reader.
    void writeString(const std::string& text);
    void writeWideString(const std::u16string& text);

    // size bytes from the position: -1 and nothing changed when they are not all there (or
    // size is negative); otherwise size.
    std::int32_t read(void* destination, std::int32_t size);
    // A negative or unreadable length leaves out unchanged; a zero length empties it; a body
    // that is not all there leaves it empty.
    void readString(std::string& out);
    void readWideString(std::u16string& out);

    // Fixed-size items (int32, float, byte, vector, fixed blocks) as their memory image.
    template <class T> void writeItem(const T& item) {
        static_assert(std::is_trivially_copyable_v<T>);
        write(&item, static_cast<std::int32_t>(sizeof(T)));
    }
    template <class T> std::int32_t readItem(T& item) {
        static_assert(std::is_trivially_copyable_v<T>);
        return read(&item, static_cast<std::int32_t>(sizeof(T)));
    }

    // A new empty block of 1024 bytes, position 0.
    void reset();
    // What was written becomes what is read: from position 0 up to the old position.
    void rewind() {
        end = position;
        position = 0;
    }

    std::int32_t getPosition() const { return position; }
    std::int32_t getCapacity() const { return capacity; }
    // Where reading stops: the position while writing, the end of the deciphered blocks after
    // a file was read.
    std::int32_t getEnd() const { return end; }
    const std::uint8_t* getData() const { return data.data(); }

private:
    friend class ProfileArchive;

    template <class String> void readCounted(String& out);

    std::vector<std::uint8_t> data;
    std::int32_t position = 0;
    std::int32_t capacity = 0;
    std::int32_t end = 0;
};

} // namespace grv
