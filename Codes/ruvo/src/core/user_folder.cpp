// The per-user folder.
#include "core/user_folder.h"

#include "system/system.h"

namespace ruvo {

// Takes the first non-empty base folder among the environment settings, brings it to native form
// and appends the game's fixed subfolders, requesting their creation on each call.
std::string getUserFolderPath() {
    std::string base = win::getEnvironmentVariable("APPDATA").value_or("");
    if (base.empty())
        base = win::getEnvironmentVariable("XDG_DATA_HOME").value_or("");
    if (base.empty())
        base = win::getEnvironmentVariable("HOME").value_or("") + "/.local/share";
    base = win::toNativePath(base);
    // The size test keeps a base of "/" from becoming empty.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    std::string path = base + "/NorvaneEntertainment/DRB/Grovia";
    win::createDirectoryChain(path);
    return path;
}

} // namespace ruvo
