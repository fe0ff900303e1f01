// model_writer DESCRIPTION ROOT STAMP: writes every model of a description under ROOT, then
// touches STAMP (the build's record that the description was written).
#include "model_description.h"

int main(int argc, char** argv) {
    return tools::runDescriptionWriter(argc, argv, &tools::writeModels);
}
