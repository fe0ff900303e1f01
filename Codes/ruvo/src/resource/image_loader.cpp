// The four image decoders. libpng and libjpeg report errors by jumping back to a recovery point
// set in small functions that hold nothing with a destructor, so a corrupt file unwinds cleanly
// and the record stays empty.
#include "resource/image_loader.h"

#include "core/logger.h"
#include "resource/data.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace ruvo {

namespace {

Logger& logger() {
    return Logger::getInstance();
}

const char* nameOf(ResourceData& resource) {
    return resource.getName() ? resource.getName() : "";
}

std::uint64_t remainingBytes(ResourceData& resource) {
    std::int64_t left = std::int64_t(resource.getSize()) - resource.Tell();
    return left > 0 ? std::uint64_t(left) : 0;
}

// Reads and drops count bytes (a TGA's ID field and colour map), which any resource can do.
bool skipBytes(ResourceData& resource, std::uint64_t count) {
    std::uint8_t scratch[512];
    while (count > 0) {
        const std::int32_t step = std::int32_t(std::min<std::uint64_t>(count, sizeof scratch));
        if (resource.Read(scratch, step) != step)
            return false;
        count -= std::uint64_t(step);
    }
    return true;
}

std::uint32_t little32(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

constexpr std::uint32_t fourCC(const char (&code)[5]) {
    return std::uint32_t(std::uint8_t(code[0])) | std::uint32_t(std::uint8_t(code[1])) << 8 |
           std::uint32_t(std::uint8_t(code[2])) << 16 | std::uint32_t(std::uint8_t(code[3])) << 24;
}

// ---- PNG ------------------------------------------------------------------------------------

// Deflate expands a byte to at most about 1032: an image needing more inflated bytes than its
// IDAT chunks could give is corrupt, and is refused before its pixels are allocated.
constexpr std::uint64_t kMaxInflation = 1032;
// libpng's own limits, so that no build of it can lift them: ancillary chunks kept, and the
// largest chunk it buffers (as the Debian build's default).
constexpr png_uint_32 kPngChunkCacheMax = 128;
constexpr png_alloc_size_t kPngChunkMallocMax = 8u << 20;

std::uint32_t big32(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
           std::uint32_t(bytes[2]) << 8 | std::uint32_t(bytes[3]);
}

// The bytes of image data (IDAT chunks) that the file at offset actually holds.
std::uint64_t pngImageDataBytes(ResourceData& resource, std::int64_t offset) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(resource.data());
    const std::int64_t size = resource.getSize();
    std::uint64_t total = 0;
    if (!bytes || offset < 0)
        return 0;
    for (std::int64_t at = offset + 8; size - at >= 12;) {
        const std::uint64_t length = big32(bytes + at);
        const std::uint64_t there = std::uint64_t(size - at - 12);
        if (std::memcmp(bytes + at + 4, "IDAT", 4) == 0)
            total += std::min(length, there);
        if (std::memcmp(bytes + at + 4, "IEND", 4) == 0 || length > there)
            break;
        at += std::int64_t(length) + 12;
    }
    return total;
}

struct PngRead {
    ResourceData* resource = nullptr;
    const char* name = "";
    std::uint8_t* pixels = nullptr; // new[]; handed to the record on success
    png_bytep* rows = nullptr;
    std::uint64_t imageData = 0; // IDAT bytes in the file
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int channels = 0;
    int colorType = 0;
    std::size_t rowBytes = 0;
};

enum class PngResult { Ok, Failed, UnsupportedColour };

void pngError(png_structp png, png_const_charp message) {
    auto* read = static_cast<PngRead*>(png_get_error_ptr(png));
    logger().error("PNGImage::PNGImage() PNG file '%s' loading error: %s\n", read->name, message);
    png_longjmp(png, 1);
}

void pngWarning(png_structp png, png_const_charp message) {
    auto* read = static_cast<PngRead*>(png_get_error_ptr(png));
    logger().warning("PNGImage::PNGImage() PNG file '%s' warning: %s\n", read->name, message);
}

// PNGImage::ReadData: a short read is an error, so libpng never decodes bytes that are not there.
void pngReadData(png_structp png, png_bytep out, std::size_t count) {
    auto* read = static_cast<PngRead*>(png_get_io_ptr(png));
    if (!read || !read->resource) {
        logger().error("PNGImage::ReadData() PNG data can not be readed. End of  file reached\n");
        png_error(png, "no data");
    }
    if (count > remainingBytes(*read->resource) ||
        read->resource->Read(out, std::int32_t(count)) != std::int32_t(count))
        png_error(png, "unexpected end of file");
}

PngResult readPng(PngRead& read) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, pngError, pngWarning);
    if (!png) {
        logger().error(
            "PNGImage::PNGImage() PNG initialization error. Can't create read structure\n");
        return PngResult::Failed;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        logger().error(
            "PNGImage::PNGImage() PNG initialization error. Can't create info structure\n");
        return PngResult::Failed;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        delete[] read.rows;
        delete[] read.pixels;
        read.rows = nullptr;
        read.pixels = nullptr;
        return PngResult::Failed;
    }
    png_set_read_fn(png, &read, pngReadData);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_chunk_cache_max(png, kPngChunkCacheMax);
    png_set_chunk_malloc_max(png, kPngChunkMallocMax);
    png_read_info(png, info);
    // The filtered rows libpng must inflate hold at least every pixel's bits.
    const std::uint64_t storedBits = std::uint64_t(png_get_image_width(png, info)) *
                                     png_get_image_height(png, info) * png_get_channels(png, info) *
                                     png_get_bit_depth(png, info);
    if (storedBits / 8 / kMaxInflation > read.imageData)
        png_error(png, "image size does not fit the file");
    png_set_strip_16(png);
    png_set_expand(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    read.width = png_get_image_width(png, info);
    read.height = png_get_image_height(png, info);
    read.channels = png_get_channels(png, info);
    read.colorType = png_get_color_type(png, info);
    read.rowBytes = png_get_rowbytes(png, info);
    if (read.colorType != PNG_COLOR_TYPE_GRAY && read.colorType != PNG_COLOR_TYPE_GRAY_ALPHA &&
        read.colorType != PNG_COLOR_TYPE_RGB && read.colorType != PNG_COLOR_TYPE_RGB_ALPHA) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngResult::UnsupportedColour;
    }
    std::uint64_t total = std::uint64_t(read.rowBytes) * read.height;
    if (total == 0 || total > INT32_MAX)
        png_error(png, "image size does not fit the file");
    read.pixels = new (std::nothrow) std::uint8_t[total];
    read.rows = new (std::nothrow) png_bytep[read.height];
    if (!read.pixels || !read.rows)
        png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < read.height; ++y)
        read.rows[y] = read.pixels + std::size_t(y) * read.rowBytes;
    png_read_image(png, read.rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    delete[] read.rows;
    read.rows = nullptr;
    return PngResult::Ok;
}

// ---- JPEG -----------------------------------------------------------------------------------

// A sequential or progressive scan spends at least one bit on each 8 x 8 block of every
// component (arithmetic coding can spend less; such files of implausible size are refused).
constexpr std::uint64_t kMinJpegBitsPerBlock = 1;

struct JpegError {
    jpeg_error_mgr manager; // first: libjpeg hands back a pointer to it
    std::jmp_buf jump;
    void (*standardEmit)(j_common_ptr, int) = nullptr;
};

// JPGImage::OutputMessage
void jpegOutputMessage(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    logger().error("JPGImage::OutputMessage() Jpeg loading error: %s\n", text);
}

// The standard handler would end the process; the message is logged and the decoding abandoned.
void jpegErrorExit(j_common_ptr info) {
    (*info->err->output_message)(info);
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// libjpeg only warns when the data ends early and fills the rest with grey: that image is
// incomplete, so its warning fails the decoding like an error.
void jpegEmitMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        jpegErrorExit(info);
    reinterpret_cast<JpegError*>(info->err)->standardEmit(info, level);
}

// Blocks of all components of the image whose header libjpeg has read.
std::uint64_t jpegBlocks(const jpeg_decompress_struct& info) {
    std::uint64_t blocks = 0;
    for (int c = 0; c < info.num_components; ++c)
        blocks +=
            std::uint64_t(info.comp_info[c].width_in_blocks) * info.comp_info[c].height_in_blocks;
    return blocks;
}

struct JpegRead {
    const char* name = "";
    const unsigned char* data = nullptr;
    unsigned long size = 0;
    std::uint8_t* pixels = nullptr; // new[]; handed to the record on success
    JDIMENSION width = 0;
    JDIMENSION height = 0;
};

bool readJpeg(JpegRead& read) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.output_message = jpegOutputMessage;
    error.manager.error_exit = jpegErrorExit;
    error.standardEmit = error.manager.emit_message;
    error.manager.emit_message = jpegEmitMessage;
    if (setjmp(error.jump)) {
        delete[] read.pixels;
        read.pixels = nullptr;
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, read.data, read.size);
    jpeg_read_header(&info, TRUE);
    // libjpeg cannot turn CMYK into RGB.
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK ||
        info.image_width > JDIMENSION(kMaxImageSide) ||
        info.image_height > JDIMENSION(kMaxImageSide))
        std::longjmp(error.jump, 1);
    // libjpeg allocates the whole image (and a progressive file's coefficients) before it reads
    // any scan, so the header's size must be one that the file's bytes could code.
    if (jpegBlocks(info) * kMinJpegBitsPerBlock > std::uint64_t(read.size) * 8) {
        logger().error("JPGImage::JPGImage() Jpeg file '%s' claims %u x %u pixels, more than "
                       "its %lu bytes can hold.\n",
                       read.name, unsigned(info.image_width), unsigned(info.image_height),
                       read.size);
        std::longjmp(error.jump, 1);
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3)
        std::longjmp(error.jump, 1);
    read.width = info.output_width;
    read.height = info.output_height;
    std::size_t rowBytes = std::size_t(read.width) * 3;
    read.pixels = new (std::nothrow) std::uint8_t[rowBytes * read.height];
    if (!read.pixels)
        std::longjmp(error.jump, 1);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = read.pixels + std::size_t(info.output_scanline) * rowBytes;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

void ImageData::clear() {
    pixels.reset();
    width = 0;
    height = 0;
    bytesPerPixel = 0;
    size = 0;
    loaded = 0;
}

bool ImageData::allocate(std::uint64_t bytes) {
    if (bytes > std::uint64_t(INT32_MAX))
        return false;
    pixels.reset(new (std::nothrow) std::uint8_t[bytes ? bytes : 1]);
    size = pixels ? std::int32_t(bytes) : 0;
    return pixels != nullptr;
}

PNGImage::PNGImage(ResourceData& resource) {
    name = nameOf(resource);
    PngRead read;
    read.resource = &resource;
    read.name = name.c_str();
    const std::int32_t start = resource.Tell();
    read.imageData = pngImageDataBytes(resource, start);
    resource.Seek(start, 0);
    PngResult result = readPng(read);
    if (result == PngResult::UnsupportedColour)
        logger().error("PNGImage::PNGImage() Color type of PNG file '%s' not supported\n",
                       name.c_str());
    if (result != PngResult::Ok)
        return;
    width = std::int32_t(read.width);
    height = std::int32_t(read.height);
    bytesPerPixel = std::uint16_t(read.channels);
    format = read.colorType == PNG_COLOR_TYPE_GRAY         ? IMAGE_GREY
             : read.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? IMAGE_GREY_ALPHA
             : read.colorType == PNG_COLOR_TYPE_RGB        ? IMAGE_RGB
                                                           : IMAGE_RGBA;
    size = std::int32_t(read.rowBytes * read.height);
    pixels.reset(read.pixels);
    loaded = 1;
}

JPGImage::JPGImage(ResourceData& resource) {
    JpegRead read;
    read.name = nameOf(resource);
    read.data = reinterpret_cast<const unsigned char*>(resource.data());
    read.size = read.data ? static_cast<unsigned long>(resource.getSize()) : 0;
    if (!readJpeg(read)) {
        clear();
        logger().error("JPGImage::JPGImage() Jpeg file '%s' loading error.\n", nameOf(resource));
        return;
    }
    width = std::int32_t(read.width);
    height = std::int32_t(read.height);
    bytesPerPixel = 3;
    format = IMAGE_RGB;
    size = width * height * 3;
    pixels.reset(read.pixels);
    loaded = 1;
}

TGAImage::TGAImage(ResourceData& resource) {
    std::uint8_t header[18];
    resource.Seek(0, 0);
    if (remainingBytes(resource) < sizeof header ||
        resource.Read(header, sizeof header) != std::int32_t(sizeof header)) {
        logger().error("TGAImage::TGAImage() TGA file '%s' header error.\n", nameOf(resource));
        return;
    }
    constexpr std::uint8_t kUncompressedTrueColour = 2;
    const std::uint8_t imageType = header[2];
    width = header[12] | header[13] << 8;
    height = header[14] | header[15] << 8;
    bytesPerPixel = header[16] / 8;
    if (imageType != kUncompressedTrueColour || width == 0 || height == 0 ||
        (bytesPerPixel != 3 && bytesPerPixel != 4)) {
        clear();
        logger().error("TGAImage::TGAImage() Wrong TGA file '%s', only 24 and 32 not RLE "
                       "compressed image supported.\n",
                       nameOf(resource));
        return;
    }
    // The pixels follow the image ID and the colour map (entries of header[7] bits), when the
    // header gives them a length.
    const std::uint64_t idLength = header[0];
    const std::uint64_t mapLength =
        std::uint64_t(header[5] | header[6] << 8) * ((header[7] + 7) / 8);
    std::uint64_t bytes = std::uint64_t(width) * std::uint64_t(height) * bytesPerPixel;
    if (idLength + mapLength + bytes > remainingBytes(resource) ||
        !skipBytes(resource, idLength + mapLength) || !allocate(bytes) ||
        resource.Read(pixels.get(), size) != size) {
        clear();
        logger().error("TGAImage::TGAImage() Can not read TGA file '%s', Unexcpected end of "
                       "file.\n",
                       nameOf(resource));
        return;
    }
    format = bytesPerPixel == 3 ? IMAGE_BGR : IMAGE_BGRA;
    loaded = 1;
}

DDSImage::DDSImage(ResourceData& resource) {
    std::uint8_t header[128];
    resource.Seek(0, 0);
    bool read = remainingBytes(resource) >= sizeof header &&
                resource.Read(header, sizeof header) == std::int32_t(sizeof header);
    std::uint32_t flags = read ? little32(header + 8) : 0;
    if (!read || little32(header) != 0x20534444 || little32(header + 4) != 124 ||
        (flags & 0x1001) != 0x1001) {
        logger().error("DDSImage::DDSImage() Invalid DDS file '%s'.\n", nameOf(resource));
        return;
    }
    std::uint32_t headerHeight = little32(header + 12);
    std::uint32_t headerWidth = little32(header + 16);
    std::uint32_t headerDepth = little32(header + 24);
    height = std::int32_t(headerHeight);
    width = std::int32_t(headerWidth);
    depth = std::int32_t(headerDepth);
    mipCount = std::int32_t(little32(header + 28));
    flat = (flags & 0x800000) ? 0 : 1;
    std::uint32_t formatFlags = little32(header + 80);
    std::uint32_t code = little32(header + 84);
    std::uint32_t bitCount = little32(header + 88);
    std::uint32_t red = little32(header + 92), green = little32(header + 96);
    std::uint32_t blue = little32(header + 100), alpha = little32(header + 104);

    if (formatFlags & 0x4) {
        struct Compressed {
            std::uint32_t code;
            ImageFormat format;
            std::uint16_t bytesPerPixel;
            std::uint32_t blockBytes;
        };
        static const Compressed kinds[] = {{fourCC("DXT1"), IMAGE_DXT1, 3, 8},
                                           {fourCC("DXT3"), IMAGE_DXT3, 4, 16},
                                           {fourCC("DXT5"), IMAGE_DXT5, 4, 16}};
        std::uint32_t blockBytes = 0;
        for (const Compressed& kind : kinds) {
            if (kind.code == code) {
                format = kind.format;
                bytesPerPixel = kind.bytesPerPixel;
                blockBytes = kind.blockBytes;
            }
        }
        if (blockBytes) {
            // The file must hold at least the top level's blocks; each factor is bounded by the
            // bytes there before the next multiplies it, so no product can wrap.
            const std::uint64_t rest = remainingBytes(resource);
            const std::uint64_t across = (std::uint64_t(headerWidth) + 3) / 4;
            const std::uint64_t down = (std::uint64_t(headerHeight) + 3) / 4;
            if (across == 0 || down == 0 || across > rest / blockBytes ||
                down > rest / (across * blockBytes) || !allocate(rest) ||
                resource.Read(pixels.get(), size) != size) {
                clear();
                logger().error("DDSImage::DDSImage() Invalid DDS file '%s'.\n", nameOf(resource));
                return;
            }
            loaded = 1;
            return;
        }
    }

    const bool rgb = formatFlags & 0x40, hasAlpha = formatFlags & 0x1;
    const bool colourMasks = red == 0x00FF0000 && green == 0x0000FF00 && blue == 0x000000FF;
    if (rgb && colourMasks && bitCount == 32 && hasAlpha && alpha == 0xFF000000) {
        bytesPerPixel = 4;
    } else if (rgb && colourMasks && bitCount == 24 && !hasAlpha) {
        bytesPerPixel = 3;
    } else {
        clear();
        logger().error("DDSImage::DDSImage() Unsupported format of DDS file '%s'.\n",
                       nameOf(resource));
        return;
    }
    format = IMAGE_UNCOMPRESSED;
    // A depth of 0 is a flat image of one slice. Each factor of the size is bounded by the bytes
    // left before it is multiplied, so no product can wrap round to a small allocation.
    const std::uint64_t left = remainingBytes(resource);
    const std::uint64_t slices = headerDepth ? headerDepth : 1;
    const std::uint64_t rowBytes = std::uint64_t(bytesPerPixel) * headerWidth;
    const std::uint64_t storedRow = (rowBytes + 3) & ~std::uint64_t(3);
    if (rowBytes == 0 || headerHeight == 0 || storedRow > left || headerHeight > left / storedRow ||
        slices > left / (storedRow * headerHeight) || !allocate(rowBytes * headerHeight * slices)) {
        clear();
        logger().error("DDSImage::DDSImage() Invalid DDS file '%s'.\n", nameOf(resource));
        return;
    }
    const std::uint64_t rows = slices * headerHeight;
    std::uint8_t padding[3];
    const std::int32_t padBytes = std::int32_t(storedRow - rowBytes);
    for (std::uint64_t row = 0; row < rows; ++row) {
        std::uint8_t* out = pixels.get() + row * rowBytes;
        if (resource.Read(out, std::int32_t(rowBytes)) != std::int32_t(rowBytes) ||
            (padBytes && resource.Read(padding, padBytes) != padBytes)) {
            clear();
            logger().error("DDSImage::DDSImage() Invalid DDS file '%s'.\n", nameOf(resource));
            return;
        }
        for (std::uint64_t x = 0; x < rowBytes; x += bytesPerPixel)
            std::swap(out[x], out[x + 2]);
    }
    loaded = 1;
}

} // namespace ruvo
