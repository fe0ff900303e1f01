// Fuzz target of the PNG decoder, ruvo::PNGImage, and of a PNG texture uploaded.
#include "image_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzsupport::decodeImage<ruvo::PNGImage>(data, size, "store/fuzz.png");
}
