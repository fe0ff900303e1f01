// The sound manager's base operations and the in-memory sound resource.
#include "sound/sound_manager.h"

#include <algorithm>
#include <cstring>

namespace ruvo {

MemorySoundResource::MemorySoundResource(std::string name_, std::int32_t type_,
                                         std::vector<unsigned char> bytes_)
    : name(std::move(name_)), type(type_), bytes(std::move(bytes_)), valid(true) {}

MemorySoundResource::MemorySoundResource(std::string name_, std::int32_t type_)
    : name(std::move(name_)), type(type_), valid(false) {}

std::int32_t MemorySoundResource::Read(void* destination, std::int32_t count) {
    if (!valid || !destination || count < -1)
        return -1;
    // Signed and 64-bit because Seek can put the position past the end: with 10 bytes and position
    // 12, left is -2, a count of -1 becomes 0, and 0 > -2 makes the read fail.
    std::int64_t left = static_cast<std::int64_t>(bytes.size()) - position;
    if (count == -1)
        count = static_cast<std::int32_t>(std::max<std::int64_t>(left, 0));
    // A read is all or nothing: with 10 bytes and position 8, asking for 4 returns -1 and the
    // position stays 8.
    if (position < 0 || count > left)
        return -1;
    std::memcpy(destination, bytes.data() + position, static_cast<std::size_t>(count));
    position += count;
    return count;
}

// Does not check the range; a position outside the bytes is refused later by Read. Any other
// whence leaves the position as it is and returns it.
std::int32_t MemorySoundResource::Seek(std::int32_t offset, std::int32_t whence) {
    if (!valid)
        return -1;
    if (whence == 0)
        position = offset;
    else if (whence == 1)
        position += offset;
    return static_cast<std::int32_t>(position);
}

Sound* SoundManager::CreateSound2D(SoundResource&) {
    return nullptr;
}

Sound* SoundManager::createSound(SoundResource&) {
    return nullptr;
}

void SoundManager::removeSound(Sound* sound) {
    // Compares addresses only, so an unlisted pointer is never dereferenced. A sound bank still
    // holding a removed sound keeps a dangling pointer.
    auto found = std::find(sounds.begin(), sounds.end(), sound);
    if (found == sounds.end())
        return;
    sound->stop();
    sounds.erase(found);
    delete sound;
}

void SoundManager::findSound(Sound* sound) {
    // The search reports nothing; callers only use it as a no-op probe.
    (void)std::find(sounds.begin(), sounds.end(), sound);
}

} // namespace ruvo
