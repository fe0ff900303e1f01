// Fuzz target of the profile list's scan of the per-user folder: the first byte is the length
// of the lastprofile text (a path below the folder), then that text, then the bytes of the one
// profile file "users/0.sav". A file that fails to load is set aside; the folder is emptied
// after every run.
#include "fuzz_support.h"
#include "profile/multi_profile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

void writeFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    if (size == 0 || size > (1u << 20))
        return 0;
    namespace fs = std::filesystem;
    static const fs::path folder =
        fs::temp_directory_path() / ("grv-profile-list-fuzz-" + std::to_string(::getpid()));
    std::error_code error;
    fs::remove_all(folder, error);
    fs::create_directories(folder / "users", error);

    const std::size_t textSize = std::min<std::size_t>(data[0], size - 1);
    const std::string text =
        folder.string() + "/" + std::string(reinterpret_cast<const char*>(data + 1), textSize);
    writeFile(folder / "lastprofile", reinterpret_cast<const std::uint8_t*>(text.data()),
              text.size());
    writeFile(folder / "users" / "0.sav", data + 1 + textSize, size - 1 - textSize);

    grv::MultiProfile list;
    list.scanProfiles(folder.string());
    list.takeBrokenProfileFlag();
    fs::remove_all(folder, error);
    return 0;
}
