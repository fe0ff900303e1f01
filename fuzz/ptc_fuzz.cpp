// Fuzz target for the particle kit's ".ptc" reader: opens the bytes as an effect file, loads
// every emitter of every folder, packs run-time textures, steps, duplicates and draws them.
#include "particles/particles.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Works depth first: it enters path, keeps the emitters listed there and recurses into each folder
// before going on. Depth starts at 0, so at most 41 nested folders are entered. A folder that is
// too deep or cannot be entered returns before the "..", which leaves the current folder as it
// was.
void walk(std::int32_t file, const char* path, int depth, std::vector<std::int32_t>& emitters) {
    if (depth > 40 || ptc::setCurrentFolder(file, path) != ptc::kSuccess)
        return;
    ptc::FolderEntry entry;
    for (const char* name = ptc::firstEntry(file, &entry); name;
         name = ptc::nextEntry(file, &entry)) {
        if (entry.kind == 0) {
            // The name is copied first, because the nested walk makes entry calls of its own on
            // the same file.
            const std::string folder = name;
            walk(file, folder.c_str(), depth + 1, emitters);
        } else if (std::int32_t e = ptc::loadEmitter(file, name)) {
            emitters.push_back(e);
        }
    }
    ptc::setCurrentFolder(file, "..");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (ptc::setLogHook([](const char*) {}), true);
    (void)quiet;
    const std::int32_t file = ptc::openFileFromMemory(
        reinterpret_cast<const char*>(data), std::int32_t(std::min<std::size_t>(size, INT_MAX)));
    if (file) {
        std::vector<std::int32_t> emitters;
        walk(file, "", 0, emitters);
        ptc::buildAtlases(1, emitters.data(), 256, 256, std::int32_t(emitters.size()), 0.25f);
        // The files close before the stepping, so everything below runs on the loaded emitters
        // alone.
        ptc::closeAllFiles();
        ptc::AtlasChange change;
        while (ptc::nextAtlasChange(&change) == ptc::kSuccess) {
        }
        for (std::int32_t e : emitters) {
            for (double step : {0.01, 40.0, 75.0})
                ptc::updateEmitter(e, step);
            // The copy is taken after three steps, so a running state is duplicated and drawn, not
            // a fresh one.
            const std::int32_t copy = ptc::duplicateEmitter(e);
            ptc::ParticleGroup group;
            ptc::ParticleQuad quad;
            for (std::int32_t r = ptc::firstParticleGroup(copy, &group); r == ptc::kSuccess;
                 r = ptc::nextParticleGroup(&group))
                while (ptc::nextParticleQuad(&quad) == ptc::kSuccess) {
                }
            ptc::unloadEmitter(copy);
        }
    }
    // Only the copies are unloaded one by one; the emitters in the list are left to this reset.
    ptc::reset();
    return 0;
}
