// The image decoders' fuzz harness: any bytes give a record, and a record called loaded holds
// every pixel its sizes claim (each is read, so a short buffer shows); then the bytes go the way
// a texture file of that kind goes, decoded again and uploaded by the texture loader on the
// recording device.
#pragma once

#include "fuzz_support.h"
#include "resource/image_loader.h"
#include "texture_harness.h"

#include <cstdlib>

namespace fuzzsupport {

template <class Decoder>
int decodeImage(const std::uint8_t* data, std::size_t size, const char* name) {
    quietEngine();
    TextureHarness::get().reset();
    {
        Resource file = memoryResource(data, size, name);
        ruvo::DirectX9Texture texture;
        texture.LoadTexture2D(*file);
    }
    Resource resource = memoryResource(data, size, name);
    Decoder image(*resource);
    if (!image.loaded)
        return 0;
    const std::uint64_t claimed =
        std::uint64_t(image.width) * std::uint64_t(image.height) * image.bytesPerPixel;
    if (image.width <= 0 || image.height <= 0 || !image.pixels ||
        std::uint64_t(image.size) < claimed)
        std::abort();
    volatile std::uint8_t sum = 0;
    for (std::int32_t i = 0; i < image.size; ++i)
        sum = std::uint8_t(sum + image.pixels[i]);
    return 0;
}

} // namespace fuzzsupport
