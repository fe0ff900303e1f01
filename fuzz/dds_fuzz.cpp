// Fuzz target of both DDS readers: the decoder ruvo::DDSImage, and the texture loader's 2-D,
// volume and cube-map paths on the recording device.
#include "fuzz_support.h"
#include "resource/image_loader.h"
#include "texture_harness.h"

#include <cstdlib>

// Runs the same bytes through the decoder, then the three texture loaders; an uncompressed image
// whose size disagrees with its dimensions aborts, which the fuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    fuzzsupport::TextureHarness::get().reset();
    {
        fuzzsupport::Resource resource = fuzzsupport::memoryResource(data, size, "fuzz.dds");
        ruvo::DDSImage image(*resource);
        if (image.loaded && image.format == ruvo::IMAGE_UNCOMPRESSED) {
            // A depth of zero or less counts as one slice, so 16 x 16 at 4 bytes per pixel must
            // give 1024; the 64-bit factors keep the product from wrapping at 32 bits.
            const std::uint64_t slices = image.depth > 0 ? std::uint64_t(image.depth) : 1;
            if (std::uint64_t(image.size) != std::uint64_t(image.width) *
                                                 std::uint64_t(image.height) * slices *
                                                 image.bytesPerPixel)
                std::abort();
        }
        // Volatile keeps the reads below from being optimised away, so a sanitizer can catch a
        // pixel buffer shorter than its size.
        volatile std::uint8_t sum = 0;
        for (std::int32_t i = 0; image.loaded && i < image.size; ++i)
            sum = std::uint8_t(sum + image.pixels[i]);
    }
    for (int path = 0; path < 3; ++path) {
        fuzzsupport::Resource resource = fuzzsupport::memoryResource(data, size, "fuzz.dds");
        ruvo::DirectX9Texture texture;
        if (path == 0)
            texture.LoadTexture2D(*resource);
        else if (path == 1)
            texture.LoadTexture3D(*resource);
        else
            texture.LoadCubeMap(*resource);
    }
    return 0;
}
