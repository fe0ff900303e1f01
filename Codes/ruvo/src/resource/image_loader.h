// Image decoding: ruvo::ImageData, the plain pixels of an image resource, and its four
// decoders, each a constructor that fills the record from a ruvo::ResourceData: PNGImage
// (libpng), JPGImage (libjpeg), TGAImage (uncompressed TGA) and DDSImage (DDS). A failed decode
// leaves loaded 0, width and height 0 and one FATAL_ERROR line naming the resource. Every size
// a header gives is checked against the file before anything is allocated; PNG and JPEG images
// wider or taller than kMaxImageSide are refused (their sizes cannot be checked that way).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ruvo {

class ResourceData;

enum ImageFormat : std::int32_t {
    IMAGE_UNCOMPRESSED = 0, // 3 or 4 bytes a pixel, red first (uncompressed DDS)
    IMAGE_GREY = 1,
    IMAGE_GREY_ALPHA = 2,
    IMAGE_RGB = 3,
    IMAGE_RGBA = 4,
    IMAGE_BGR = 5,  // 24-bit TGA as stored
    IMAGE_BGRA = 6, // 32-bit TGA as stored
    IMAGE_DXT1 = 7,
    IMAGE_DXT3 = 8,
    IMAGE_DXT5 = 9,
};

constexpr std::int32_t kMaxImageSide = 16384;

class ImageData {
public:
    ImageData() = default;
    ImageData(const ImageData&) = delete;
    ImageData& operator=(const ImageData&) = delete;
    virtual ~ImageData() = default;

    std::string name; // the resource name (PNG only)
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t depth = 0; // slices (DDS only)
    std::uint16_t bytesPerPixel = 0;
    std::int32_t size = 0; // bytes in pixels
    std::int32_t format = 0;
    std::int32_t mipCount = 0; // from a DDS header
    std::uint8_t loaded = 0;
    std::uint8_t flat = 0; // DDS only: the header lacks the depth flag
    // Rows from the top down, except TGA (rows as stored in the file).
    std::unique_ptr<std::uint8_t[]> pixels;

protected:
    // Back to the empty record of a failed decode.
    void clear();
    // size bytes of pixels, or false when memory runs out.
    bool allocate(std::uint64_t bytes);
};

// Palette, grey below 8 bits and transparency are expanded, 16-bit channels stripped to 8.
class PNGImage : public ImageData {
public:
    explicit PNGImage(ResourceData& resource);
};

// Always RGB (format 3, 3 bytes a pixel), whatever the file's components; CMYK is refused.
class JPGImage : public ImageData {
public:
    explicit JPGImage(ResourceData& resource);
};

// Uncompressed true colour (image type 2) only; the image ID and a colour map are skipped.
class TGAImage : public ImageData {
public:
    explicit TGAImage(ResourceData& resource);
};

class DDSImage : public ImageData {
public:
    explicit DDSImage(ResourceData& resource);
};

} // namespace ruvo
