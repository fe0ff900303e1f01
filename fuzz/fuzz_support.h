// What the fuzz targets share: an engine log that keeps nothing (millions of runs would fill a
// disk), the input as a memory resource or as a file that never touches the disk, and a store
// folder for loaders that find their file by name.
#pragma once

#include "core/device_manager.h"
#include "core/logger.h"
#include "gui/control_factory.h"
#include "resource/data.h"
#include "ui/game_controls.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace fuzzsupport {

// Call at the start of every run. The log writes nothing; with GRV_FUZZ_LOG set its lines go to
// the standard output. Without APPDATA the per-user folder is made under the temporary folder,
// never in the user's own.
inline void quietEngine() {
    static const bool quiet = [] {
        if (!std::getenv("APPDATA")) {
            std::string folder = (std::filesystem::temp_directory_path() / "grv-fuzz").string();
            setenv("APPDATA", folder.c_str(), 1);
        }
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
        ruvo::Logger::holdFile();
        ruvo::Logger& log = ruvo::Logger::getInstance();
        log.dropHeldFile();
        log.echo = std::getenv("GRV_FUZZ_LOG") != nullptr;
        return true;
    }();
    (void)quiet;
}

// The game's screen as its start-up leaves it for the GUI: the window size and the game's own
// control classes registered with the control factory.
inline void gameScreen(std::int32_t width, std::int32_t height) {
    ruvo::DeviceManager::getInstance().setWidth(width);
    ruvo::DeviceManager::getInstance().setHeight(height);
    ruvo::GUI::ControlFactory& factory = ruvo::GUI::ControlFactory::instance();
    factory.registerType("GRVPopup", grv::createPopup);
    factory.registerType("GRVGoals", grv::createGoalsPanel);
    factory.registerType("GRVCombometer", grv::createCombometer);
}

struct ResourceDeleter {
    void operator()(ruvo::ResourceData* resource) const { ruvo::deleteResourceData(resource); }
};
using Resource = std::unique_ptr<ruvo::ResourceData, ResourceDeleter>;

// The input as a memory resource; its type comes from the name's extension.
inline Resource memoryResource(const std::uint8_t* data, std::size_t size, const char* name) {
    char* buffer = new char[size ? size : 1];
    if (size)
        std::memcpy(buffer, data, size);
    return Resource(new ruvo::ResourceData(name, buffer, std::int32_t(size), 0));
}

// The input as a file in memory, named by path() ("/proc/self/fd/N"); gone with the object.
class InputFile {
public:
    InputFile(const std::uint8_t* data, std::size_t size) {
        descriptor = memfd_create("fuzz-input", MFD_CLOEXEC);
        for (std::size_t done = 0; descriptor >= 0 && done < size;) {
            ssize_t wrote = ::write(descriptor, data + done, size - done);
            if (wrote <= 0)
                break;
            done += std::size_t(wrote);
        }
        name = "/proc/self/fd/" + std::to_string(descriptor);
    }
    ~InputFile() {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    bool ok() const { return descriptor >= 0; }
    const std::string& path() const { return name; }

private:
    int descriptor = -1;
    std::string name;
};

// For loaders that find their file by its name under "store/": a folder of the process's own,
// made the current folder, with a "store" folder in it; removed when the process ends.
class StoreFolder {
public:
    StoreFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "grv-fuzz-store-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        folder = pattern;
        std::filesystem::create_directories(folder / "store");
        std::filesystem::current_path(folder);
    }
    ~StoreFolder() {
        std::error_code error;
        std::filesystem::current_path(folder.parent_path(), error);
        std::filesystem::remove_all(folder, error);
    }
    StoreFolder(const StoreFolder&) = delete;
    StoreFolder& operator=(const StoreFolder&) = delete;
    // The path of name in the store folder.
    std::string path(const std::string& name) const { return (folder / "store" / name).string(); }
    // Writes the bytes as store/name.
    void put(const std::string& name, const std::uint8_t* data, std::size_t size) const {
        std::FILE* file = std::fopen(path(name).c_str(), "wb");
        if (!file || (size && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0)
            std::abort();
    }

private:
    std::filesystem::path folder;
};

} // namespace fuzzsupport
