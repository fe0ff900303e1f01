// The effect-file check, through the particle kit itself, so it reads the file exactly as the
// game does.
#include "ptc_validator.h"

#include "particles/particles.h"

#include <map>

namespace tools {

namespace {

// Opens the effect from memory in the particle kit, walks its folders loading each emitter, then
// goes through the kit's atlas changes and compares the created atlases with the texture list.
// Findings from all these steps gather in one vector, and the verdict is whether it stayed empty.
// The kit keeps its state between calls, so a check resets it before opening the file and again at
// the end.
const char* const kAtlasFolder = "store/textures/particles/";

// The engine loads an atlas picture by its name without the extension and takes whichever
// picture of that name it finds.
std::string stem(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot counts only after the last slash: "a.b/fire" stays whole, while "a.b/fire.png" becomes
    // "a.b/fire".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

// State of one recursive pass over the folders. The problems vector is the caller's, so findings
// here land among the kit's log lines in the order they occur.
struct Walk {
    std::int32_t file = 0;
    std::vector<std::string>& problems;
    std::vector<std::string> paths;
    std::map<std::string, std::string> firstPathOfName;

    void folder(const std::string& path, const std::string& prefix, int depth) {
        // Refusing a folder, for depth or because the kit cannot enter it, leaves the current
        // folder as it was, so this early return needs no step back up.
        if (depth > 32 || ptc::setCurrentFolder(file, path.c_str()) != ptc::kSuccess) {
            problems.push_back("can't enter folder '" + prefix + "'");
            return;
        }
        ptc::FolderEntry entry;
        for (const char* name = ptc::firstEntry(file, &entry); name;
             name = ptc::nextEntry(file, &entry)) {
            const std::string entryName = name;
            const std::string full = prefix + entryName;
            if (entry.kind == 0) {
                folder(entryName, full + "/", depth + 1);
                continue;
            }
            if (!ptc::loadEmitter(file, name))
                problems.push_back("emitter '" + full + "' does not load");
            // An emitter that failed to load is still listed and still takes part in the name
            // check.
            paths.push_back(full);
            // The first path of a name is kept: after "a/spark", both "b/spark" and "c/spark" are
            // reported against "a/spark".
            auto [it, fresh] = firstPathOfName.emplace(entryName, full);
            if (!fresh)
                problems.push_back("emitter '" + full + "' has the name of '" + it->second +
                                   "'; effects are found by name alone");
        }
        // The parent must be current again before the caller's loop goes on, because its next
        // subfolder is entered by its bare name.
        ptc::setCurrentFolder(file, "..");
    }
};

} // namespace

bool validateEffectFile(const std::string& bytes, const std::vector<ListedTexture>& textures,
                        std::vector<std::string>& problems, std::vector<std::string>* emitters) {
    problems.clear();
    ptc::reset();
    // While this hook is set, each line the kit logs fails the file. The hook refers to this
    // call's vector, so it has to be removed before the function returns.
    ptc::setLogHook([&](const char* line) {
        std::string text(line);
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        problems.push_back(text);
    });
    const std::int32_t file = ptc::openFileFromMemory(
        bytes.data(), std::int32_t(std::min<std::size_t>(bytes.size(), 0x7FFFFFFF)));
    if (file) {
        if (ptc::filePacksTexturesAtRunTime(file))
            problems.push_back("the file packs its textures at run time; the game can only draw "
                               "atlases of its own");
        Walk walk{file, problems, {}, {}};
        walk.folder("", "", 0);
        if (walk.paths.empty())
            problems.push_back("the file has no emitters");
        if (emitters)
            *emitters = walk.paths;

        ptc::AtlasChange change;
        while (ptc::nextAtlasChange(&change) == ptc::kSuccess) {
            if (change.kind != ptc::ATLAS_CREATE || !change.fileName)
                continue;
            // Extensions are dropped on both sides, so an atlas naming "fire.png" matches a listed
            // "store/textures/particles/fire.dds".
            const std::string wanted = stem(std::string(kAtlasFolder) + change.fileName);
            const ListedTexture* listed = nullptr;
            for (const ListedTexture& t : textures)
                if (stem(t.path) == wanted)
                    listed = &t;
            if (!listed)
                problems.push_back(std::string("atlas picture '") + change.fileName +
                                   "' is not in the texture list under " + kAtlasFolder);
            else if (listed->width != change.width || listed->height != change.height)
                problems.push_back(std::string("atlas picture '") + change.fileName + "' is " +
                                   std::to_string(listed->width) + "x" +
                                   std::to_string(listed->height) + " in the texture list, " +
                                   std::to_string(change.width) + "x" +
                                   std::to_string(change.height) + " in the file");
        }
    }
    // The reset unloads the emitters and closes the file.
    ptc::setLogHook(nullptr);
    // With the hook already removed, lines logged during the unloading do not count as problems.
    ptc::reset();
    return problems.empty();
}

} // namespace tools
