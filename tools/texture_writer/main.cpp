// texture_writer crn IN.dds OUT.crn: wraps a DDS file in our ".crn" container.
#include "texture_writer.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 4 || std::strcmp(argv[1], "crn") != 0) {
        std::fprintf(stderr, "usage: %s crn IN.dds OUT.crn\n", argv[0]);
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
