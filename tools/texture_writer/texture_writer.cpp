// The texture writer's encoders.
#include "texture_writer.h"

#include "crn/crn.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <jpeglib.h>

namespace tools {

namespace {

// Builds image files as byte vectors in memory, with two helpers that move such vectors from and
// to disk. PNG and JPEG go through libpng and libjpeg, whose errors come back by longjmp, so those
// calls sit in inner functions while the public encoders check sizes and own the buffers. TGA, DDS
// and DXT1 are laid out by hand, low byte first, and the ".crn" container is a short header before
// a zlib stream. An encoder that refuses its input or fails returns an empty vector, which callers
// test before writing.
void put32(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

void put16(Bytes& out, std::uint16_t value) {
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

void pngWrite(png_structp png, png_bytep data, size_t length) {
    // The pointer is the vector handed to png_set_write_fn. libpng calls this many times for one
    // image, so each piece is appended.
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Needed although it does nothing: given a null flush function, libpng falls back on its own,
// which takes the io pointer for a FILE.
void pngFlush(png_structp) {}

// Samples stored per pixel; a palette image stores one index. 0 marks an unknown type, which
// encodePng refuses.
int pngChannels(int colorType) {
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 0;
    }
}

// libpng reports errors by jumping back; nothing with a destructor lives in this frame.
bool writePng(const PngDescription& image, png_bytep* rows, Bytes& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns 0 at first and non-zero when libpng jumps back from an error, so one branch
    // cleans up both after a failed creation and after a failure in any later call here.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, image.width, image.height, image.bitDepth, image.colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!image.palette.empty()) {
        png_color palette[256];
        // Three bytes an entry, so 768 bytes make 256 colours; entries beyond 256 are dropped to
        // fit the array.
        int count = int(image.palette.size() / 3);
        for (int i = 0; i < count && i < 256; ++i)
            palette[i] = {image.palette[3 * i], image.palette[3 * i + 1], image.palette[3 * i + 2]};
        png_set_PLTE(png, info, palette, count < 256 ? count : 256);
    }
    if (!image.transparent.empty())
        png_set_tRNS(png, info, image.transparent.data(), int(image.transparent.size()), nullptr);
    // Writes out the header, palette and transparency set above, so those have to be in place
    // before this call.
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The manager must stay the first member: libjpeg hands back a pointer to it, and jpegErrorExit
// casts that to the whole struct.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Replaces libjpeg's default handler, which ends the process. It must not return, so it jumps back
// into writeJpeg.
void jpegErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

bool writeJpeg(int width, int height, int components, const Bytes& pixels, int quality,
               bool progressive, unsigned char** buffer, unsigned long* length) {
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, length);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    // Has to be set before jpeg_set_defaults, which picks the file's colour space from it. Quality
    // and progression come after, since the defaults would overwrite them.
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline. Rows are packed without padding: at width 10
    // with 3 components, row 2 starts at byte 60.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data()) +
                       std::size_t(info.next_scanline) * std::size_t(width) * components;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

Bytes encodePng(const PngDescription& image) {
    int channels = pngChannels(image.colorType);
    if (channels == 0 || image.width <= 0 || image.height <= 0)
        return {};
    // Rounds each row up to whole bytes: 3 pixels of 1 bit take 1 byte, and 10 pixels of 4 bits
    // take 5.
    std::size_t rowBytes = (std::size_t(image.width) * channels * image.bitDepth + 7) / 8;
    // The exact match keeps the row pointers built below inside the pixel data.
    if (image.pixels.size() != rowBytes * std::size_t(image.height))
        return {};
    std::vector<png_bytep> rows(std::size_t(image.height));
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = const_cast<png_bytep>(image.pixels.data()) + y * rowBytes;
    Bytes out;
    if (!writePng(image, rows.data(), out))
        return {};
    return out;
}

Bytes encodeJpeg(int width, int height, int components, const Bytes& pixels, int quality,
                 bool progressive) {
    if (width <= 0 || height <= 0 || (components != 1 && components != 3 && components != 4) ||
        pixels.size() != std::size_t(width) * std::size_t(height) * std::size_t(components))
        return {};
    // Starting from null makes libjpeg allocate the output with malloc, which is why it is
    // released with std::free.
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    Bytes out;
    if (writeJpeg(width, height, components, pixels, quality, progressive, &buffer, &length))
        out.assign(buffer, buffer + length);
    std::free(buffer);
    return out;
}

Bytes encodeTga(int width, int height, int bitsPerPixel, const Bytes& pixels) {
    // The first 12 of the header's 18 bytes; zeros mean no id text, no colour map and an origin at
    // 0, 0.
    Bytes out(12, 0);
    out[2] = 2; // uncompressed true colour
    put16(out, std::uint16_t(width));
    put16(out, std::uint16_t(height));
    out.push_back(std::uint8_t(bitsPerPixel));
    out.push_back(bitsPerPixel == 32 ? 8 : 0); // alpha bits
    // Pixels are copied as given, so they must already be in TGA order: blue, green, red, with the
    // bottom row first, as the descriptor byte leaves the origin at the lower left.
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

Bytes encodeDds(const DdsDescription& dds) {
    Bytes out;
    for (char c : {'D', 'D', 'S', ' '})
        out.push_back(std::uint8_t(c));
    put32(out, dds.headerSize); // 4
    put32(out, dds.flags);      // 8
    put32(out, dds.height);     // 12
    put32(out, dds.width);      // 16
    put32(out, 0);              // 20: pitch or linear size
    put32(out, dds.depth);      // 24
    put32(out, dds.mipCount);   // 28
    for (int i = 0; i < 11; ++i)
        put32(out, 0); // 32 to 75: reserved
    put32(out, 32);    // 76: pixel format size
    put32(out, dds.formatFlags);
    std::uint32_t code = 0;
    // The first letter lands in the lowest byte, so put32 writes the letters in reading order. An
    // empty code leaves 0.
    for (std::size_t i = 0; i < 4 && i < dds.fourCC.size(); ++i)
        code |= std::uint32_t(std::uint8_t(dds.fourCC[i])) << (8 * i);
    put32(out, code); // 84
    put32(out, dds.bitCount);
    for (std::uint32_t mask : dds.masks)
        put32(out, mask);  // 92 to 107
    put32(out, 0x1000);    // 108: caps (texture)
    put32(out, dds.caps2); // 112
    // The fields above end at byte 116; 12 zero bytes complete the magic and header, and the data
    // starts at 128.
    while (out.size() < 128)
        out.push_back(0);
    out.insert(out.end(), dds.data.begin(), dds.data.end());
    return out;
}

Bytes encodeDxt1(int width, int height, const Bytes& rgba) {
    if (width < 4 || height < 4 || width % 4 || height % 4 ||
        rgba.size() != std::size_t(width) * std::size_t(height) * 4)
        return {};
    // Drops the low bits, and from565 scales back to 0..255: a red of 200 is stored as 25 and
    // returns as 205. Pixels are matched against these returned values, the ones a decoder will
    // see.
    auto to565 = [](const std::uint8_t* p) {
        return std::uint16_t((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3));
    };
    auto from565 = [](std::uint16_t c, int out[3]) {
        out[0] = (c >> 11 & 31) * 255 / 31;
        out[1] = (c >> 5 & 63) * 255 / 63;
        out[2] = (c & 31) * 255 / 31;
    };
    Bytes out;
    for (int by = 0; by < height; by += 4)
        for (int bx = 0; bx < width; bx += 4) {
            const std::uint8_t* pixels[16];
            const std::uint8_t* light = nullptr;
            const std::uint8_t* dark = nullptr;
            // A rough integer brightness, used only to find the lightest and darkest of the 16
            // pixels as the block's end colours.
            auto luma = [](const std::uint8_t* p) { return 3 * p[0] + 6 * p[1] + p[2]; };
            for (int i = 0; i < 16; ++i) {
                pixels[i] = &rgba[(std::size_t(by + i / 4) * width + bx + i % 4) * 4];
                if (!light || luma(pixels[i]) > luma(light))
                    light = pixels[i];
                if (!dark || luma(pixels[i]) < luma(dark))
                    dark = pixels[i];
            }
            std::uint16_t c0 = to565(light), c1 = to565(dark);
            // DXT1 uses four colours only when c0 > c1 as numbers, and brightness doesn't ensure
            // that: pure green is lighter than pure red, yet 0x07E0 is below 0xF800. Swapping
            // before the palette is built keeps the indices right.
            if (c0 < c1)
                std::swap(c0, c1);
            int palette[4][3];
            from565(c0, palette[0]);
            from565(c1, palette[1]);
            for (int k = 0; k < 3; ++k) {
                palette[2][k] = (2 * palette[0][k] + palette[1][k]) / 3;
                palette[3][k] = (palette[0][k] + 2 * palette[1][k]) / 3;
            }
            std::uint32_t indices = 0;
            // Equal ends mean the three-colour mode: index 0 is the one colour there too.
            for (int i = 0; i < 16 && c0 != c1; ++i) {
                // Above the largest possible squared distance, 3 * 255 * 255 = 195075, so the
                // first entry is always taken; ties keep the lower index.
                int best = 0, bestDistance = 1 << 30;
                for (int e = 0; e < 4; ++e) {
                    int d = 0;
                    for (int k = 0; k < 3; ++k)
                        d += (pixels[i][k] - palette[e][k]) * (pixels[i][k] - palette[e][k]);
                    if (d < bestDistance) {
                        bestDistance = d;
                        best = e;
                    }
                }
                // Two bits a pixel, with the top left pixel in the lowest bits.
                indices |= std::uint32_t(best) << (2 * i);
            }
            for (std::uint32_t word : {std::uint32_t(c0 | c1 << 16), indices})
                put32(out, word);
        }
    return out;
}

// Sides round up to whole blocks: 10 x 6 at 8 bytes a block is 3 * 2 * 8 = 48 bytes, and a 1 x 1
// level still takes one block.
std::uint32_t dxtLevelSize(std::uint32_t width, std::uint32_t height, std::uint32_t blockBytes) {
    return ((width + 3) / 4) * ((height + 3) / 4) * blockBytes;
}

Bytes encodeCrn(const Bytes& dds) {
    // The worst-case size, so the stream fits. compress2 reads packed as the room available and
    // sets it to the bytes used, which the resize below relies on.
    uLongf packed = compressBound(uLong(dds.size()));
    Bytes out(crn::kHeaderSize + packed);
    std::memcpy(out.data(), crn::kMagic, sizeof crn::kMagic);
    // The unpacked size, low byte first: 600 bytes is stored as 58 02 00 00.
    for (int i = 0; i < 4; ++i)
        out[4 + i] = std::uint8_t(std::uint32_t(dds.size()) >> (8 * i));
    if (compress2(out.data() + crn::kHeaderSize, &packed, dds.data(), uLong(dds.size()), 9) != Z_OK)
        return {};
    out.resize(crn::kHeaderSize + packed);
    return out;
}

bool readFileBytes(const std::string& path, Bytes& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // Replaces what out held. An empty file succeeds with no bytes, so a caller that needs content
    // must test for that itself.
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the buffer, so a late write error is caught by the test below. A failed open
    // also leaves the stream in a failed state and returns false.
    out.close();
    return bool(out);
}

} // namespace tools
