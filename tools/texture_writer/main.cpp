// texture_writer crn IN.dds OUT.crn: wraps a DDS file in our ".crn" container.
// texture_writer list LIST ROOT STAMP: writes every texture of a texture list under ROOT as PNG,
// then touches STAMP (the build's record that the list was written).
#include "texture_list.h"
#include "texture_writer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int writeList(const char* self, const char* listPath, const char* root, const char* stamp) {
    tools::Bytes text;
    if (!tools::readFileBytes(listPath, text)) {
        std::fprintf(stderr, "%s: can't read %s\n", self, listPath);
        return 1;
    }
    std::vector<tools::ListedTexture> list;
    std::string error;
    if (!tools::parseTextureList(std::string(text.begin(), text.end()), list, error) ||
        !tools::writeTextureList(list, root, error)) {
        std::fprintf(stderr, "%s: %s: %s\n", self, listPath, error.c_str());
        return 1;
    }
    if (!tools::writeFileBytes(stamp, tools::Bytes{'o', 'k', '\n'})) {
        std::fprintf(stderr, "%s: can't write %s\n", self, stamp);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "list") == 0)
        return writeList(argv[0], argv[2], argv[3], argv[4]);
    if (argc != 4 || std::strcmp(argv[1], "crn") != 0) {
        std::fprintf(stderr, "usage: %s crn IN.dds OUT.crn | list LIST ROOT STAMP\n", argv[0]);
        return 2;
    }
    tools::Bytes dds;
    if (!tools::readFileBytes(argv[2], dds) || dds.empty()) {
        std::fprintf(stderr, "%s: can't read %s\n", argv[0], argv[2]);
        return 1;
    }
    tools::Bytes crn = tools::encodeCrn(dds);
    if (crn.empty() || !tools::writeFileBytes(argv[3], crn)) {
        std::fprintf(stderr, "%s: can't write %s\n", argv[0], argv[3]);
        return 1;
    }
    return 0;
}
