// The saved payload of a profile and the profile operations that read and write it: settings,
// camera, collections, achievements, hints, statistics and the whole level list. Everything else
// the manager holds belongs to the level being played and is not saved.
#include "core/device_manager.h"
#include "core/file_utils.h"
#include "graphics/renderer.h"
#include "profile/profile_archive.h"
#include "profile/profile_manager.h"
#include "sound/sound_manager.h"

#include <filesystem>
#include <system_error>

namespace grv {

namespace {

// Stands before the level list; a payload without it has no list.
constexpr std::int32_t kLevelListMarker = 56;
// The fewest bytes a level record and a requirement take in the payload: the count of what
// is left bounds every count read before anything is made for it.
constexpr std::int32_t kMinLevelRecordSize = 42;
constexpr std::int32_t kRequirementSize = 8;
constexpr std::int32_t kBlockSize = 16;

std::int32_t remaining(const ProfileBuffer& buffer) {
    return buffer.getEnd() - buffer.getPosition();
}

// A saved byte flag; a flag past the end keeps its value.
void readFlag(ProfileBuffer& buffer, bool& flag) {
    std::uint8_t byte = 0;
    if (buffer.readItem(byte) >= 0)
        flag = byte != 0;
}

void writeFlag(ProfileBuffer& buffer, bool flag) {
    buffer.writeItem(static_cast<std::uint8_t>(flag ? 1 : 0));
}

void writeText(ProfileBuffer& buffer, const std::optional<std::string>& text) {
    buffer.writeString(text.value_or(std::string()));
}

std::string readText(ProfileBuffer& buffer) {
    std::string text;
    buffer.readString(text);
    return text;
}

// What the container makes of a payload of this many bytes.
std::uintmax_t profileFileSize(std::size_t payload) {
    const std::size_t blocks = (payload + kBlockSize - 1) / kBlockSize;
    return static_cast<std::uintmax_t>(ProfileArchive::kOverhead) + blocks * kBlockSize;
}

bool hasSize(const std::string& path, std::uintmax_t size) {
    std::error_code error;
    const std::uintmax_t found = std::filesystem::file_size(path, error);
    return !error && found == size;
}

} // namespace

void ProfileManager::writePayload(ProfileBuffer& buffer) {
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    ruvo::SoundManager* sound = device.getSoundManager();
    buffer.writeWideString(current ? current->name : std::u16string());
    buffer.writeItem(sound ? sound->getMusicVolume() : savedMusicVolume);
    buffer.writeItem(sound ? sound->getEffectsVolume() : savedEffectsVolume);
    writeFlag(buffer, device.isSystemCursor());
    writeFlag(buffer, device.isFullscreen());
    buffer.writeItem(launchCount);
    buffer.writeItem(deviceBenchmark);
    buffer.writeItem(cameraPosition);
    buffer.writeItem(cameraTarget);
    buffer.writeItem(cameraZoomBlend);
    buffer.writeItem(cameraZoomDirection);
    buffer.writeItem(cameraZoomRatio);
    writeFlag(buffer, cameraSaved);
    buffer.writeItem(avatar);
    buffer.writeItem(collectionItems);
    buffer.writeItem(chosenEffects);
    buffer.writeItem(achievements);
    buffer.writeItem(helpShown);
    buffer.writeItem(mapHints);
    buffer.writeItem(mapHintCount);
    writeFlag(buffer, tutorialOff);
    writeFlag(buffer, hintsOff);
    buffer.writeItem(unlockFlags);
    buffer.writeItem(statistics);
    buffer.writeItem(kLevelListMarker);
    // The next index, in every sound list; the records' own count keeps the reader in step
    // with what follows even when a damaged list made the two differ.
    buffer.writeItem(static_cast<std::int32_t>(getLevels().size()));
    for (const auto& [key, record] : getLevels()) {
        buffer.writeString(key);
        buffer.writeItem(record->index);
        writeText(buffer, record->name);
        writeText(buffer, record->script);
        writeText(buffer, record->scene);
        writeText(buffer, record->localizedName);
        buffer.writeItem(record->lid);
        buffer.writeItem(record->giver);
        buffer.writeItem(record->flags);
        buffer.writeItem(record->bestTime);
        buffer.writeItem(record->timeLimit);
        buffer.writeItem(record->playCount);
        buffer.writeItem(static_cast<std::int32_t>(record->requirements.size()));
        for (const LevelRequirement& requirement : record->requirements) {
            buffer.writeItem(requirement.type);
            buffer.writeItem(requirement.requiredLid);
        }
    }
    buffer.writeItem(reserved);
}

bool ProfileManager::readPayload(ProfileBuffer& buffer) {
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    // The entry keeps its own name.
    std::u16string name;
    buffer.readWideString(name);
    float musicVolume = 0.0f;
    float effectsVolume = 0.0f;
    std::uint8_t systemCursor = 0;
    const bool volumesRead =
        buffer.readItem(musicVolume) >= 0 && buffer.readItem(effectsVolume) >= 0;
    buffer.readItem(systemCursor);
    readFlag(buffer, fullscreen);
    buffer.readItem(launchCount);
    buffer.readItem(deviceBenchmark);
    launchCount = saturate(std::int64_t(launchCount) + 1);
    buffer.readItem(cameraPosition);
    buffer.readItem(cameraTarget);
    buffer.readItem(cameraZoomBlend);
    buffer.readItem(cameraZoomDirection);
    buffer.readItem(cameraZoomRatio);
    readFlag(buffer, cameraSaved);

    if (volumesRead) {
        savedMusicVolume = musicVolume;
        savedEffectsVolume = effectsVolume;
    }
    if (ruvo::SoundManager* sound = device.getSoundManager()) {
        sound->setMusicVolume(musicVolume);
        sound->setEffectsVolume(effectsVolume);
    }
    device.setSystemCursor(systemCursor != 0);
    if (device.isFullscreen() != fullscreen) {
        device.setFullscreen(fullscreen);
        if (ruvo::Renderer* renderer = device.getRenderer())
            renderer->resetDevice();
    }

    buffer.readItem(avatar);
    setAvatar(avatar);
    buffer.readItem(collectionItems);
    buffer.readItem(chosenEffects);
    buffer.readItem(achievements);
    buffer.readItem(helpShown);
    buffer.readItem(mapHints);
    buffer.readItem(mapHintCount);
    readFlag(buffer, tutorialOff);
    readFlag(buffer, hintsOff);
    buffer.readItem(unlockFlags);
    buffer.readItem(statistics);

    std::int32_t marker = 0;
    buffer.readItem(marker);
    if (marker != kLevelListMarker)
        return false; // the list stays as it was
    std::int32_t count = -1;
    buffer.readItem(count);
    if (count < 0 || count > remaining(buffer) / kMinLevelRecordSize)
        return false;
    setNextIndex(count);
    clearLevels();
    for (std::int32_t i = 0; i < count; ++i) {
        std::string key;
        buffer.readString(key);
        std::int32_t index = 0;
        buffer.readItem(index);
        auto made = std::make_unique<LevelRecord>(index);
        LevelRecord& record = *made;
        record.name = readText(buffer);
        record.script = readText(buffer);
        record.scene = readText(buffer);
        record.localizedName = readText(buffer);
        buffer.readItem(record.lid);
        buffer.readItem(record.giver);
        buffer.readItem(record.flags);
        buffer.readItem(record.bestTime);
        buffer.readItem(record.timeLimit);
        buffer.readItem(record.playCount);
        std::int32_t requirements = 0;
        buffer.readItem(requirements);
        const bool sound =
            requirements >= 0 && requirements <= remaining(buffer) / kRequirementSize;
        for (std::int32_t r = 0; sound && r < requirements; ++r) {
            LevelRequirement requirement;
            buffer.readItem(requirement.type);
            buffer.readItem(requirement.requiredLid);
            record.requirements.push_back(requirement);
        }
        // A later record under the same key replaces the earlier one.
        putLevel(key, std::move(made));
        if (!sound)
            return false; // the list ends here
    }
    buffer.readItem(reserved);
    return true;
}

bool ProfileManager::readProfile(const ProfileEntry& entry) {
    ProfileArchive archive(profilePassPhrase());
    if (!archive.loadFromFile(entry.path)) {
        failedProfileFile(entry.path);
        return false;
    }
    if (!readPayload(archive.getBuffer()))
        return false;
    // Levels added since the profile was written appear after its own.
    mergeLevelList();
    return true;
}

void ProfileManager::failedProfileFile(const std::string& path) {
    setAsideBrokenFile(path);
    lastSavedPath.clear();
    lastSavedPayload.clear();
}

void ProfileManager::selectProfile(ProfileEntry* entry) {
    current = entry;
    if (entry && ruvo::fileExists(entry->path))
        readProfile(*entry);
}

bool ProfileManager::loadProfile() {
    if (!current || !ruvo::fileExists(current->path))
        return false;
    return readProfile(*current);
}

bool ProfileManager::saveProfile() {
    ++saveCalls;
    if (!current)
        return false;
    ProfileArchive archive(profilePassPhrase());
    ProfileBuffer& buffer = archive.getBuffer();
    writePayload(buffer);
    std::vector<std::uint8_t> payload(buffer.getData(), buffer.getData() + buffer.getPosition());
    const std::string path = current->path;
    // Screens save on every frame or event: an unchanged profile is not written again (the
    // cipher is deterministic, so the file holds these bytes already).
    if (path == lastSavedPath && payload == lastSavedPayload &&
        hasSize(path, profileFileSize(payload.size())))
        return true;
    if (!archive.saveToFile(path)) {
        lastSavedPath.clear();
        lastSavedPayload.clear();
        return false;
    }
    writeLastProfile();
    lastSavedPath = path;
    lastSavedPayload = std::move(payload);
    return true;
}

bool ProfileManager::createProfile(const std::u16string& name) {
    ProfileEntry* entry = MultiProfile::createProfile(name);
    if (!entry)
        return false;
    // No file to read yet.
    current = entry;
    resetGameProgress();
    tutorialOff = false;
    hintsOff = false;
    cameraSaved = false;
    saveProfile();
    return true;
}

void ProfileManager::deleteProfile(std::uint32_t hash) {
    MultiProfile::deleteProfile(hash);
    lastSavedPath.clear();
    lastSavedPayload.clear();
}

std::u16string ProfileManager::getPlayerName() const {
    return current ? current->name : std::u16string();
}

} // namespace grv
