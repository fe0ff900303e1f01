// sound_writer LIST STORE: writes every sound of the list under the store folder.
#include "sound_writer.h"

#include <cstdio>
#include <fstream>
#include <sstream>

// Reads the whole list before writing a sound, so a malformed list leaves the store untouched;
// exits with 2 for wrong usage, 1 for a failure and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LIST STORE\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: can't read %s\n", argv[0], argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();

    std::vector<tools::SoundEntry> entries;
    std::string error;
    if (!tools::parseSoundList(text.str(), entries, error)) {
        std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], error.c_str());
        return 1;
    }
    for (const tools::SoundEntry& entry : entries) {
        // The first failure ends the run, and sounds written before it stay in the store.
        if (!tools::writeSound(entry, argv[2], error)) {
            std::fprintf(stderr, "%s: %s: %s\n", argv[0], entry.path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
