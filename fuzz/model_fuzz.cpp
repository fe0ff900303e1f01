// Fuzz target: a binary ".mob" model read from arbitrary bytes, and an instance made of it,
// animated and drawn for two frames on the recording device.
#include "model_draw.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::loadAndDrawModel(data, size, "store/models/fuzz.mob");
    return 0;
}
