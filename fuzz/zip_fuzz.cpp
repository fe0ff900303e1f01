// Fuzz target of package mode: the bytes as a ZIP package of the content manager, every entry
// (up to a limit) found by name and read as a package-entry resource, streamed and whole.
#include "fuzz_support.h"
#include "resource/resource_manager.h"

#include <unzip.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kMaxEntries = 32;

std::vector<std::string> entryNames(const std::string& path) {
    std::vector<std::string> names;
    unzFile archive = unzOpen64(path.c_str());
    if (!archive)
        return names;
    for (int status = unzGoToFirstFile(archive); status == UNZ_OK && names.size() < kMaxEntries;
         status = unzGoToNextFile(archive)) {
        char name[260] = {};
        if (unzGetCurrentFileInfo64(archive, nullptr, name, sizeof name, nullptr, 0, nullptr, 0) ==
            UNZ_OK)
            names.emplace_back(name);
    }
    unzClose(archive);
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    fuzzsupport::InputFile file(data, size);
    if (!file.ok())
        return 0;
    ruvo::ContentManager manager(false);
    if (!manager.addPackage(file.path()))
        return 0;
    manager.setLooseFiles(false);
    for (const std::string& name : entryNames(file.path())) {
        fuzzsupport::Resource entry(manager.FindResource(name));
        char head[64];
        entry->Read(head, sizeof head);
        entry->Tell();
        entry->Seek(0, 0);
        const char* whole = entry->data();
        if (whole) {
            if (whole[entry->getSize()] != 0)
                std::abort();
            entry->Seek(entry->getSize() / 2, 0);
            entry->Read(head, 16);
            fuzzsupport::Resource part(entry->subResource(1, -1, 0));
            part->data();
        }
    }
    return 0;
}
