// Fuzz target of the TGA decoder (ruvo::TGAImage): any bytes give a record, and a record
// called loaded holds every pixel its sizes claim.
#include "fuzz_support.h"
#include "resource/image_loader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    fuzzsupport::Resource resource = fuzzsupport::memoryResource(data, size, "store/fuzz.tga");
    ruvo::TGAImage image(*resource);
    if (image.loaded) {
        const std::uint64_t claimed =
            std::uint64_t(image.width) * std::uint64_t(image.height) * image.bytesPerPixel;
        if (image.width <= 0 || image.height <= 0 || !image.pixels ||
            std::uint64_t(image.size) < claimed)
            std::abort();
        // Every pixel is read, so a short buffer shows.
        volatile std::uint8_t sum = 0;
        for (std::int32_t i = 0; i < image.size; ++i)
            sum = std::uint8_t(sum + image.pixels[i]);
    }
    return 0;
}
