// animation_writer DESCRIPTION ROOT STAMP: writes every animation of a model description under
// ROOT (".mobsa" and ".mobva" through the engine's writers, ".vobva" compact), then touches
// STAMP (the build's record that the description's animations were written).
#include "model_description.h"

int main(int argc, char** argv) {
    return tools::runDescriptionWriter(argc, argv, &tools::writeAnimations);
}
