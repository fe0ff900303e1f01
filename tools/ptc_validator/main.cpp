// ptc_validator FILE TEXTURE_LIST STAMP: checks an effect file against the sample texture list
// (see ptc_validator.h); on success touches STAMP, the build's record of the check.
#include "ptc_validator.h"
#include "texture_writer.h"

#include <cstdio>

// Reads the effect and the texture list whole, parses the list, then checks the effect against it.
// The stamp is written last, so a failure at any earlier step leaves it untouched. Exit status 2
// means a wrong argument count, 1 an unreadable file, a malformed list, a failed check or an
// unwritable stamp.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FILE TEXTURE_LIST STAMP\n", argv[0]);
        return 2;
    }
    tools::Bytes effect;
    tools::Bytes list;
    if (!tools::readFileBytes(argv[1], effect) || !tools::readFileBytes(argv[2], list)) {
        std::fprintf(stderr, "%s: can't read %s or %s\n", argv[0], argv[1], argv[2]);
        return 1;
    }
    std::vector<tools::ListedTexture> textures;
    std::string error;
    if (!tools::parseTextureList(std::string(list.begin(), list.end()), textures, error)) {
        std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[2], error.c_str());
        return 1;
    }
    std::vector<std::string> problems;
    // Each problem is printed after the effect's path, not the program's name. The null argument
    // declines the emitter paths, which are not needed here.
    if (!tools::validateEffectFile(std::string(effect.begin(), effect.end()), textures, problems,
                                   nullptr)) {
        for (const std::string& problem : problems)
            std::fprintf(stderr, "%s: %s\n", argv[1], problem.c_str());
        return 1;
    }
    if (!tools::writeFileBytes(argv[3], tools::Bytes{'o', 'k', '\n'})) {
        std::fprintf(stderr, "%s: can't write %s\n", argv[0], argv[3]);
        return 1;
    }
    return 0;
}
