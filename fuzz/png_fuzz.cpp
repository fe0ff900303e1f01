// Fuzz target of the PNG decoder, ruvo::PNGImage.
#include "image_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzsupport::decodeImage<ruvo::PNGImage>(data, size, "store/fuzz.png");
}
