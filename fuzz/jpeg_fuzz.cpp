// Fuzz target of the JPEG decoder, ruvo::JPGImage, and of a JPEG texture uploaded.
#include "image_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzzsupport::decodeImage<ruvo::JPGImage>(data, size, "store/fuzz.jpg");
}
