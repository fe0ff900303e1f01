// model_writer DESCRIPTION ROOT STAMP: writes every model of a description under ROOT, then
// touches STAMP (the build's record that the description was written).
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
        !tools::writeModels(models, argv[2], error)) {
        std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], error.c_str());
        return 1;
    }
    if (!(std::ofstream(argv[3]) << "ok\n")) {
        std::fprintf(stderr, "%s: can't write %s\n", argv[0], argv[3]);
        return 1;
    }
    return 0;
}
