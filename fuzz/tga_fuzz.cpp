// Fuzz target of the TGA decoder, ruvo::TGAImage, and of a TGA texture uploaded.
#include "image_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzsupport::decodeImage<ruvo::TGAImage>(data, size, "store/fuzz.tga");
}
