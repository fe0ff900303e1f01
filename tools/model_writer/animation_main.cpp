// animation_writer DESCRIPTION ROOT STAMP: writes every animation of a model description under
// ROOT (".mobsa" and ".mobva" through the engine's writers, ".vobva" compact), then touches
// STAMP (the build's record that the description's animations were written).
#include "model_description.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s DESCRIPTION ROOT STAMP\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: can't read %s\n", argv[0], argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<tools::ModelDescription> models;
    std::string error;
    if (!tools::parseModelDescription(text.str(), models, error) ||
        !tools::writeAnimations(models, argv[2], error)) {
        std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], error.c_str());
        return 1;
    }
    if (!(std::ofstream(argv[3]) << "ok\n")) {
        std::fprintf(stderr, "%s: can't write %s\n", argv[0], argv[3]);
        return 1;
    }
    return 0;
}
