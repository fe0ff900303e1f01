// Fuzz target of the ".crn" container: the texture loader's CRN path (the container read by the
// crunch kit's stand-in, then the DDS image it holds uploaded) on the recording device.
#include "crn/crn.h"
#include "fuzz_support.h"
#include "texture_harness.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    fuzzsupport::TextureHarness::get().reset();
    {
        // First, so the kit's notes go to the engine's quiet log.
        fuzzsupport::Resource resource = fuzzsupport::memoryResource(data, size, "fuzz.crn");
        ruvo::DirectX9Texture texture;
        texture.LoadTexture2D(*resource);
    }
    std::uint32_t ddsSize = 0;
    void* dds = crn::decompressCrnToDds(data, std::uint32_t(size), &ddsSize);
    if (dds && ddsSize < 128)
        std::abort();
    crn::crnlib_free(dds);
    return 0;
}
