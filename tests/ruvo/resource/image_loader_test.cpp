// Image decoding: the pixel layouts each decoder produces, the refusals and their log lines,
// header sizes checked against the file, and byte-flipped files that must never crash.
#include <gtest/gtest.h>

#include "resource/data.h"
#include "resource/image_loader.h"
#include "support/test_support.h"
#include "texture_writer.h"

#include <cstring>
#include <functional>
#include <memory>
#include <zlib.h>

using ruvo::ImageData;
using tools::Bytes;

namespace {

// Releases through ruvo::deleteResourceData instead of a plain delete. A unique_ptr skips its
// deleter when it holds null, so the function is called here for real resources alone.
struct Deleter {
    void operator()(ruvo::ResourceData* resource) const { ruvo::deleteResourceData(resource); }
};
using Resource = std::unique_ptr<ruvo::ResourceData, Deleter>;

// Wraps a heap copy of the bytes in a ResourceData. The new[] buffer is handed over with the
// constructor call and is not freed here, so the caller's vector may change or die while the
// resource lives.
Resource memory(const Bytes& bytes, const char* name) {
    // Empty input still gets a one-byte buffer, so a decoder given an empty file meets a real
    // pointer with size 0 and not a null one.
    char* buffer = new char[bytes.size() ? bytes.size() : 1];
    // An empty vector's data() may be null, and memcpy must not be given a null pointer even for
    // zero bytes.
    if (!bytes.empty())
        std::memcpy(buffer, bytes.data(), bytes.size());
    return Resource(
        new ruvo::ResourceData(name, buffer, static_cast<std::int32_t>(bytes.size()), 0));
}

// The decoder does its whole work in its constructor, and the resource is destroyed when this
// returns. The pixels and name the tests read afterwards must therefore belong to the image and
// not point into the file's bytes.
template <class Decoder> std::unique_ptr<ImageData> decode(const Bytes& bytes, const char* name) {
    Resource resource = memory(bytes, name);
    return std::make_unique<Decoder>(*resource);
}

// Copies exactly image.size bytes, so comparing the result checks the length as well as the
// content. The pixels must be present and at least that long.
Bytes pixelsOf(const ImageData& image) {
    return Bytes(image.pixels.get(), image.pixels.get() + image.size);
}

// What a refused file must leave behind. Pixels and size are not looked at here: the PNG and JPEG
// tests check for null pixels themselves, and the TGA test for size 0.
void expectEmpty(const ImageData& image) {
    EXPECT_EQ(image.loaded, 0);
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    EXPECT_EQ(image.bytesPerPixel, 0);
}

// A pattern in which moved, dropped or swapped bytes show. With step 7 it runs 3, 10, 17 and so on
// up to 255, then wraps to 6; since 7 is odd it repeats only after 256 bytes.
Bytes ramp(std::size_t count, int step = 7) {
    Bytes out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = std::uint8_t(i * step + 3);
    return out;
}

// The colour types are the PNG standard's: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA.
// The pixels are rows packed as the file stores them, so two 1-bit pixels are one byte. Palette
// and transparency are left for the caller to add.
tools::PngDescription png(int width, int height, int colorType, int bitDepth, Bytes pixels) {
    tools::PngDescription d;
    d.width = width;
    d.height = height;
    d.colorType = colorType;
    d.bitDepth = bitDepth;
    d.pixels = std::move(pixels);
    return d;
}

// Builds a compressed file with the data of every level it declares, at 16 bytes for a 4 x 4
// block. For 8 x 8 and four levels that is 64 + 16 + 16 + 16 = 112 bytes.
Bytes dxt5(std::uint32_t width, std::uint32_t height, std::uint32_t levels) {
    tools::DdsDescription d;
    d.width = width;
    d.height = height;
    d.mipCount = levels;
    // Each level halves both sides but stops at 1, because a side of 0 would have no blocks: 16 x
    // 8 is followed by 8 x 4 and 4 x 2. The shift needs fewer than 32 levels.
    for (std::uint32_t i = 0; i < levels; ++i)
        d.data.resize(d.data.size() +
                      tools::dxtLevelSize(std::max(1u, width >> i), std::max(1u, height >> i), 16));
    for (std::size_t i = 0; i < d.data.size(); ++i)
        d.data[i] = std::uint8_t(i);
    return tools::encodeDds(d);
}

// Describes a picture without block compression; the caller adds the rows. The 16-bit form is used
// by the refusal test alone.
tools::DdsDescription uncompressedDds(std::uint32_t width, std::uint32_t height, int bits) {
    tools::DdsDescription d;
    d.width = width;
    d.height = height;
    // The lowest flag bit goes together with the alpha mask below: both are set for 32 bits and
    // left out otherwise.
    d.formatFlags = bits == 32 ? 0x41 : 0x40;
    d.fourCC = "";
    d.bitCount = std::uint32_t(bits);
    // Red lies in bits 16 to 23 and blue in the lowest byte. DDS values are little-endian, so the
    // bytes of a pixel stand in the file as blue, green, red, and the decoder has to swap them.
    d.masks[0] = 0x00FF0000;
    d.masks[1] = 0x0000FF00;
    d.masks[2] = 0x000000FF;
    d.masks[3] = bits == 32 ? 0xFF000000 : 0;
    return d;
}

} // namespace

TEST(PNGImage, ExpandsPalettesGreyAndSixteenBitChannels) {
    // Two pixels in each image.
    tools::PngDescription palette = png(2, 1, 3, 8, {0, 1});
    // Three bytes an entry, so index 0 is 10, 20, 30 and index 1 is 40, 50, 60.
    palette.palette = {10, 20, 30, 40, 50, 60};
    // One alpha value for each palette entry. Its presence turns the result into four bytes a
    // pixel: index 0 becomes 10, 20, 30, 128.
    palette.transparent = {128, 255};
    // Format and bytesPerPixel are checked apart because they agree only by chance here; the TGA
    // tests have format 6 with four bytes. Sixteen-bit channels keep their high byte, so 1, 2
    // becomes 1. The 1-bit byte 0x40 is 01 in its top two bits, and these spread to 0 and 255.
    struct Case {
        const char* what;
        tools::PngDescription image;
        std::int32_t format;
        int bytesPerPixel;
        Bytes pixels;
    } cases[] = {
        {"palette with transparency", palette, 4, 4, {10, 20, 30, 128, 40, 50, 60, 255}},
        {"16-bit RGB",
         png(2, 1, 2, 16, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
         3,
         3,
         {1, 3, 5, 7, 9, 11}},
        {"grey", png(2, 1, 0, 8, {9, 200}), 1, 1, {9, 200}},
        {"1-bit grey", png(2, 1, 0, 1, {0x40}), 1, 1, {0, 255}},
        {"grey and alpha", png(2, 1, 4, 8, {1, 2, 3, 4}), 2, 2, {1, 2, 3, 4}},
        {"RGBA", png(2, 1, 6, 8, {1, 2, 3, 4, 5, 6, 7, 8}), 4, 4, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = decode<ruvo::PNGImage>(tools::encodePng(c.image), "store/textures/a.png");
        EXPECT_EQ(image->loaded, 1);
        EXPECT_EQ(image->name, "store/textures/a.png");
        EXPECT_EQ(image->width, 2);
        EXPECT_EQ(image->height, 1);
        EXPECT_EQ(image->format, c.format);
        EXPECT_EQ(image->bytesPerPixel, c.bytesPerPixel);
        // Rows come without padding: two RGB pixels take 6 bytes and are not rounded up to 8.
        EXPECT_EQ(image->size, 2 * c.bytesPerPixel);
        EXPECT_EQ(pixelsOf(*image), c.pixels);
    }
}

TEST(PNGImage, RowsComeTopDown) {
    // With one byte to a row, the pixel bytes are the row order itself; a bottom-up decoder would
    // give 3, 2, 1.
    auto image = decode<ruvo::PNGImage>(tools::encodePng(png(1, 3, 0, 8, {1, 2, 3})), "a.png");
    // Stops the test on a refused file, whose pixels are null and must not be read.
    ASSERT_EQ(image->loaded, 1);
    EXPECT_EQ(pixelsOf(*image), (Bytes{1, 2, 3}));
}

TEST(PNGImage, CorruptFilesAreLoggedAndLeaveTheRecordEmpty) {
    Bytes good = tools::encodePng(png(8, 8, 6, 8, ramp(8 * 8 * 4)));
    Bytes crc = good;
    // The signature takes 8 bytes, then the chunk has 4 of length, 4 of type and 13 of data, so
    // its CRC starts at byte 29. XOR with 0xFF is sure to change the byte.
    crc[29] ^= 0xFF; // inside the IHDR chunk's CRC
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"truncated", Bytes(good.begin(), good.begin() + good.size() / 2)},
        {"no signature", Bytes(20, 'x')},
        {"bad header CRC", crc},
        {"empty", Bytes{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A capture for each case, so the count of one below cannot include a line logged by an
        // earlier case.
        testsupport::LogCapture log;
        auto image = decode<ruvo::PNGImage>(c.bytes, "store/broken.png");
        expectEmpty(*image);
        EXPECT_EQ(image->pixels, nullptr);
        EXPECT_EQ(log.count("PNGImage::PNGImage() PNG file 'store/broken.png' loading error"), 1)
            << log.text();
    }
}

// A file of 33 KB (an ancillary chunk of padding, then a few bytes of image data) whose header
// claims 16384 x 16384 RGBA: a gigabyte that its image data cannot fill is never allocated.
TEST(PNGImage, SizesTheImageDataCannotFillAreRefused) {
    // Source of valid chunks: its header is altered below, while its few bytes of image data stay
    // as they are.
    Bytes small = tools::encodePng(png(4, 4, 6, 8, ramp(4 * 4 * 4)));
    // The first 33 bytes are the signature (8) and the whole IHDR chunk (4 + 4 + 13 + 4).
    Bytes file(small.begin(), small.begin() + 33);
    // PNG numbers are big-endian, so the highest byte goes first: 16384 is written as 0, 0, 0x40,
    // 0. The four bytes must already exist in the vector.
    auto put32 = [](Bytes& out, std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = std::uint8_t(value >> (24 - 8 * i));
    };
    // A PNG chunk's CRC covers its type and data but not its length, so callers start four bytes
    // into the chunk.
    auto crcOf = [](const Bytes& out, std::size_t from, std::size_t count) {
        return std::uint32_t(crc32(0, out.data() + from, uInt(count)));
    };
    // Width and height are the first two fields of the IHDR data, which begins at byte 16.
    put32(file, 16, 16384);
    put32(file, 20, 16384);
    // The CRC has to follow the new sizes, over 4 bytes of type and 13 of data. Without this the
    // file would be refused for its checksum and the size check would not be reached.
    put32(file, 29, crcOf(file, 12, 17));
    // A private ancillary chunk of padding.
    Bytes padding = {0, 0, 0, 0, 'p', 'a', 'd', 'x'};
    // Room for the 8 bytes of length and type and 33000 zeros of data. The length field is still
    // zero at this point.
    padding.resize(8 + 33000, 0);
    // The length counts the data alone, without type and CRC.
    put32(padding, 0, 33000);
    padding.resize(padding.size() + 4);
    // The chunk is now 33012 bytes long and its CRC stands at 33008, computed over the type and
    // the data from byte 4 on.
    put32(padding, padding.size() - 4, crcOf(padding, 4, 4 + 33000));
    // The padding goes between the header and the rest of the small file, since IHDR must come
    // first in a PNG.
    file.insert(file.end(), padding.begin(), padding.end());
    file.insert(file.end(), small.begin() + 33, small.end());
    // Makes sure that the padding really makes the file big, so its overall length says little
    // about how much image data it has.
    ASSERT_GT(file.size(), 33000u);

    testsupport::LogCapture log;
    auto image = decode<ruvo::PNGImage>(file, "store/huge.png");
    expectEmpty(*image);
    EXPECT_EQ(image->pixels, nullptr);
    EXPECT_EQ(log.count("PNGImage::PNGImage() PNG file 'store/huge.png' loading error: image size "
                        "does not fit the file"),
              1)
        << log.text();

    // The same file at its own size decodes, padding and all.
    put32(file, 16, 4);
    put32(file, 20, 4);
    // The sizes changed again, so the checksum must be made anew. Since only header fields differ
    // from the refused file, the padding chunk cannot have been the reason for the refusal.
    put32(file, 29, crcOf(file, 12, 17));
    image = decode<ruvo::PNGImage>(file, "store/small.png");
    ASSERT_EQ(image->loaded, 1);
    EXPECT_EQ(pixelsOf(*image), ramp(4 * 4 * 4));
}

TEST(JPGImage, DecodesToRgbWhateverItsComponents) {
    // Pictures of one flat value, so that lossy coding moves them very little and a tolerance of 3
    // is enough.
    Bytes rgb = tools::encodeJpeg(16, 8, 3, Bytes(16 * 8 * 3, 100), 95);
    Bytes grey = tools::encodeJpeg(16, 8, 1, Bytes(16 * 8, 180), 95);
    for (const Bytes* file : {&rgb, &grey}) {
        auto image = decode<ruvo::JPGImage>(*file, "a.jpg");
        ASSERT_EQ(image->loaded, 1);
        EXPECT_EQ(image->width, 16);
        EXPECT_EQ(image->height, 8);
        // The same format and pixel size are expected of both files: the grey one has its single
        // component spread over three bytes.
        EXPECT_EQ(image->format, 3);
        EXPECT_EQ(image->bytesPerPixel, 3);
        ASSERT_EQ(image->size, 16 * 8 * 3);
        EXPECT_NEAR(image->pixels[0], file == &rgb ? 100 : 180, 3);
        // The channels must agree exactly, though their level may be off a little: a neutral
        // colour carries no colour difference that could pull them apart.
        EXPECT_EQ(image->pixels[0], image->pixels[1]);
        EXPECT_EQ(image->pixels[1], image->pixels[2]);
    }
}

// Where a JPEG's marker (0xFF, code) first stands; npos when it has none.
std::size_t jpegMarker(const Bytes& file, std::uint8_t code) {
    // The bound is written as i + 1 < size because size() - 1 would wrap to a huge number for an
    // empty file.
    for (std::size_t i = 0; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == code)
            return i;
    // This is the largest size_t, so adding an offset to it would wrap; callers test for it first.
    return std::string::npos;
}

TEST(JPGImage, TruncatedAndCmykFilesGiveAnEmptyRecord) {
    Bytes rgb = tools::encodeJpeg(64, 64, 3, ramp(64 * 64 * 3, 29));
    // 0xDA is the marker that starts the scan, so a length past it cuts coded image data and not
    // the tables.
    const std::size_t scan = jpegMarker(rgb, 0xDA);
    ASSERT_NE(scan, std::string::npos);
    struct Cut {
        const char* what;
        std::size_t length;
    } cuts[] = {
        {"inside the tables, before the image data", 100},
        // libjpeg only warns here and would give an image completed in grey.
        {"inside the image data", scan + (rgb.size() - scan) / 2},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.what);
        testsupport::LogCapture log;
        auto image =
            decode<ruvo::JPGImage>(Bytes(rgb.begin(), rgb.begin() + cut.length), "cut.jpg");
        expectEmpty(*image);
        EXPECT_EQ(image->pixels, nullptr);
        // Two lines are expected of a cut file: libjpeg's message passed on by OutputMessage, and
        // the constructor's own line, once.
        EXPECT_TRUE(log.contains("JPGImage::OutputMessage() Jpeg loading error: ")) << log.text();
        EXPECT_EQ(log.count("JPGImage::JPGImage() Jpeg file 'cut.jpg' loading error.\n"), 1);
    }
    {
        // Four components are refused although the file is whole, so here the constructor's line
        // is the one looked for.
        testsupport::LogCapture log;
        auto image =
            decode<ruvo::JPGImage>(tools::encodeJpeg(8, 8, 4, Bytes(8 * 8 * 4, 50)), "cmyk.jpg");
        expectEmpty(*image);
        EXPECT_EQ(image->pixels, nullptr);
        EXPECT_EQ(log.count("JPGImage::JPGImage() Jpeg file 'cmyk.jpg' loading error.\n"), 1);
    }
}

// A small file whose header claims a large image is refused before libjpeg allocates the image
// (and, for a progressive file, all its coefficients): every block costs at least one bit.
TEST(JPGImage, SizesTheFileCannotHoldAreRefusedBeforeDecoding) {
    // Takes the file by value, so the caller's copy keeps its true size for the second decode.
    // 0xC2 is the frame marker of a progressive JPEG.
    auto withSize = [](Bytes file, std::uint16_t width, std::uint16_t height) {
        std::size_t frame = jpegMarker(file, 0xC2);
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void and
        // this one returns the file.
        EXPECT_NE(frame, std::string::npos);
        // After the marker (2 bytes) come the segment length (2) and the sample precision (1), so
        // the height is at 5 and the width at 7, both with the high byte first.
        file[frame + 5] = std::uint8_t(height >> 8);
        file[frame + 6] = std::uint8_t(height);
        file[frame + 7] = std::uint8_t(width >> 8);
        file[frame + 8] = std::uint8_t(width);
        return file;
    };
    Bytes grey = tools::encodeJpeg(8, 8, 1, Bytes(8 * 8, 128), 90, true);
    // At one component, 16384 x 16384 pixels are 2048 x 2048 blocks, or 4,194,304. One bit for
    // each would need 524,288 bytes, far above the 700 allowed here.
    ASSERT_LT(grey.size(), 700u);
    testsupport::LogCapture log;
    auto image = decode<ruvo::JPGImage>(withSize(grey, 16384, 16384), "huge.jpg");
    expectEmpty(*image);
    EXPECT_EQ(image->pixels, nullptr);
    // The message quotes the file's length, which withSize leaves unchanged, so grey.size() gives
    // the expected number.
    EXPECT_EQ(log.count("JPGImage::JPGImage() Jpeg file 'huge.jpg' claims 16384 x 16384 pixels, "
                        "more than its " +
                        std::to_string(grey.size()) + " bytes can hold.\n"),
              1)
        << log.text();
    EXPECT_EQ(log.count("JPGImage::JPGImage() Jpeg file 'huge.jpg' loading error.\n"), 1);

    // The same progressive file at its own size decodes.
    image = decode<ruvo::JPGImage>(grey, "small.jpg");
    ASSERT_EQ(image->loaded, 1);
    EXPECT_NEAR(image->pixels[0], 128, 3);
}

TEST(TGAImage, ReadsUncompressedTrueColourAsStored) {
    // 2 x 2 pixels at four bytes. They are expected back unchanged, with no channel swap; the
    // format code tells the order, unlike DDS, where the decoder reorders them.
    Bytes pixels = ramp(16);
    auto image = decode<ruvo::TGAImage>(tools::encodeTga(2, 2, 32, pixels), "a.tga");
    ASSERT_EQ(image->loaded, 1);
    EXPECT_EQ(image->format, 6);
    EXPECT_EQ(image->bytesPerPixel, 4);
    EXPECT_EQ(image->size, 16);
    EXPECT_EQ(pixelsOf(*image), pixels);

    // A row of 9 bytes stays 9: TGA rows are not padded to a multiple of four.
    image = decode<ruvo::TGAImage>(tools::encodeTga(3, 1, 24, ramp(9)), "b.tga");
    ASSERT_EQ(image->loaded, 1);
    EXPECT_EQ(image->format, 5);
    EXPECT_EQ(pixelsOf(*image), ramp(9));
}

// Pillow writes an image ID; the pixels follow it (and a colour map, when the header gives one).
TEST(TGAImage, SkipsTheImageIdAndAColourMap) {
    const Bytes pixels = ramp(3 * 2 * 4);
    Bytes plain = tools::encodeTga(3, 2, 32, pixels);
    Bytes withId = plain;
    const std::string id = "written by Pil";
    // The map below is inserted at 18 + 14, so the text must keep this length.
    ASSERT_EQ(id.size(), 14u);
    // Byte 0 of the header holds the ID's length, and the ID stands right behind the 18-byte
    // header.
    withId[0] = std::uint8_t(id.size());
    withId.insert(withId.begin() + 18, id.begin(), id.end());
    Bytes withMap = withId;
    withMap[1] = 1;  // a colour map
    withMap[5] = 2;  // of two entries
    withMap[7] = 24; // of 24 bits each
    // Two entries of 24 bits are 6 bytes, placed after the ID. The filler 0xAB (171) does not
    // occur in the pixels, whose highest value is 164, so any of it read as a pixel would fail the
    // comparison.
    withMap.insert(withMap.begin() + 18 + 14, 6, 0xAB);
    for (const Bytes* file : {&plain, &withId, &withMap}) {
        auto image = decode<ruvo::TGAImage>(*file, "id.tga");
        ASSERT_EQ(image->loaded, 1);
        EXPECT_EQ(image->width, 3);
        EXPECT_EQ(image->height, 2);
        EXPECT_EQ(pixelsOf(*image), pixels);
    }
}

TEST(TGAImage, RefusesOtherDepthsShortFilesAndSizesBeyondTheFile) {
    Bytes full = tools::encodeTga(4, 4, 32, ramp(64));
    // The header asks for 65535 x 65535 x 4 = 17,179,344,900 bytes, more than 32 bits can count,
    // while 64 bytes follow it.
    Bytes huge = tools::encodeTga(65535, 65535, 32, ramp(64));
    // Run-length coded (type 10), with as many bytes as the raw pixels: the type decides.
    Bytes rle = full;
    // Byte 2 of the header is the image type.
    rle[2] = 10;
    // Cut short, it is still refused for its type first.
    Bytes rleCut(rle.begin(), rle.end() - 20);
    Bytes colourMapped = full;
    // Only the type changes. The depth and the amount of data still fit, so nothing else can cause
    // the refusal.
    colourMapped[2] = 1;
    // The expected line shows which check came first. A file cut within its 18-byte header gives
    // the header error, a wrong type or depth comes next, and the length is judged last: 63 of 64
    // pixel bytes are too few.
    struct Case {
        const char* what;
        Bytes bytes;
        const char* line;
    } cases[] = {
        {"16-bit", tools::encodeTga(2, 2, 16, ramp(8)),
         "TGAImage::TGAImage() Wrong TGA file 'x.tga', only 24 and 32 not RLE compressed image "
         "supported.\n"},
        {"run-length coded", rle,
         "TGAImage::TGAImage() Wrong TGA file 'x.tga', only 24 and 32 not RLE compressed image "
         "supported.\n"},
        {"run-length coded and cut short", rleCut,
         "TGAImage::TGAImage() Wrong TGA file 'x.tga', only 24 and 32 not RLE compressed image "
         "supported.\n"},
        {"colour-mapped", colourMapped,
         "TGAImage::TGAImage() Wrong TGA file 'x.tga', only 24 and 32 not RLE compressed image "
         "supported.\n"},
        {"short header", Bytes(full.begin(), full.begin() + 10),
         "TGAImage::TGAImage() TGA file 'x.tga' header error.\n"},
        {"short pixels", Bytes(full.begin(), full.end() - 1),
         "TGAImage::TGAImage() Can not read TGA file 'x.tga', Unexcpected end of file.\n"},
        {"header beyond the file", huge,
         "TGAImage::TGAImage() Can not read TGA file 'x.tga', Unexcpected end of file.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::LogCapture log;
        auto image = decode<ruvo::TGAImage>(c.bytes, "x.tga");
        expectEmpty(*image);
        EXPECT_EQ(image->size, 0);
        EXPECT_EQ(log.count(c.line), 1) << log.text();
    }
}

TEST(DDSImage, CompressedFilesKeepEverythingAfterTheHeader) {
    Bytes file = dxt5(8, 8, 4);
    auto image = decode<ruvo::DDSImage>(file, "a.dds");
    ASSERT_EQ(image->loaded, 1);
    EXPECT_EQ(image->format, 9);
    EXPECT_EQ(image->bytesPerPixel, 4);
    EXPECT_EQ(image->mipCount, 4);
    EXPECT_EQ(image->flat, 1);
    // The first 128 bytes are the 4-byte magic and the 124-byte header. The other 112 are all four
    // levels, still compressed, so size is not width x height x bytesPerPixel, which would be 256.
    EXPECT_EQ(pixelsOf(*image), Bytes(file.begin() + 128, file.end()));
}

TEST(DDSImage, UncompressedRowsLosePaddingAndBecomeRedFirst) {
    // 3 x 2 at 24 bits: rows of 9 bytes stored in 12.
    tools::DdsDescription d = uncompressedDds(3, 2, 24);
    // The three zeros after each ninth byte are row padding and must not reach the result: 18
    // bytes remain of 24. Within a pixel the outer bytes change places, so 1, 2, 3 becomes 3, 2,
    // 1.
    d.data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0};
    auto image = decode<ruvo::DDSImage>(tools::encodeDds(d), "a.dds");
    ASSERT_EQ(image->loaded, 1);
    EXPECT_EQ(image->format, 0);
    EXPECT_EQ(image->bytesPerPixel, 3);
    EXPECT_EQ(pixelsOf(*image),
              (Bytes{3, 2, 1, 6, 5, 4, 9, 8, 7, 13, 12, 11, 16, 15, 14, 19, 18, 17}));

    d = uncompressedDds(1, 1, 32);
    // A 4-byte row has no padding to lose. Blue and red are exchanged while alpha stays last.
    d.data = {1, 2, 3, 4};
    image = decode<ruvo::DDSImage>(tools::encodeDds(d), "b.dds");
    ASSERT_EQ(image->loaded, 1);
    EXPECT_EQ(pixelsOf(*image), (Bytes{3, 2, 1, 4}));
}

TEST(DDSImage, RefusesBadHeadersOtherLayoutsAndShortData) {
    tools::DdsDescription headerSize;
    // A DDS header states its own size as 124; this one gives 128.
    headerSize.headerSize = 128;
    headerSize.width = headerSize.height = 4;
    headerSize.data = Bytes(16, 0);
    tools::DdsDescription sixteenBit = uncompressedDds(2, 2, 16);
    // 2 x 2 pixels of two bytes: the data is complete, so the file can be refused only for its
    // layout, which has a message of its own.
    sixteenBit.data = Bytes(8, 0);
    tools::DdsDescription shortRows = uncompressedDds(4, 4, 32);
    // One byte less than the 4 x 4 x 4 = 64 the rows need.
    shortRows.data = Bytes(63, 0);
    Bytes shortBlocks = dxt5(8, 8, 1);
    shortBlocks.resize(shortBlocks.size() - 1);
    // Sizes whose products wrap round in 64 bits (4 x 2^30 per row, 3 x 2^56 rows) to a
    // one-byte allocation that the rows would then overrun.
    tools::DdsDescription wrapping = uncompressedDds(0x40000000, 0x20000000, 32);
    wrapping.flags |= tools::kDdsDepthFlag;
    // 2^29 rows in each of 3 x 2^27 slices make the 3 x 2^56 rows. Times 2^32 bytes a row, the
    // total is a multiple of 2^64 and wraps to 0.
    wrapping.depth = 0x18000000;
    wrapping.data = Bytes(64, 0);
    // A row the file holds, and rows times slices that wrap (4 x 2^31 x 2^31 = 2^64).
    tools::DdsDescription wrappingRows = uncompressedDds(1, 0x80000000u, 32);
    wrappingRows.flags |= tools::kDdsDepthFlag;
    wrappingRows.depth = 0x80000000u;
    wrappingRows.data = Bytes(64, 0);
    struct Case {
        const char* what;
        Bytes bytes;
        const char* line;
    } cases[] = {
        {"header size 128", tools::encodeDds(headerSize),
         "DDSImage::DDSImage() Invalid DDS file 'x.dds'.\n"},
        {"16-bit", tools::encodeDds(sixteenBit),
         "DDSImage::DDSImage() Unsupported format of DDS file 'x.dds'.\n"},
        {"rows beyond the file", tools::encodeDds(shortRows),
         "DDSImage::DDSImage() Invalid DDS file 'x.dds'.\n"},
        {"blocks beyond the file", shortBlocks, "DDSImage::DDSImage() Invalid DDS file 'x.dds'.\n"},
        {"sizes wrapping round", tools::encodeDds(wrapping),
         "DDSImage::DDSImage() Invalid DDS file 'x.dds'.\n"},
        {"rows and slices wrapping round", tools::encodeDds(wrappingRows),
         "DDSImage::DDSImage() Invalid DDS file 'x.dds'.\n"},
        {"short header", Bytes(60, 0), "DDSImage::DDSImage() Invalid DDS file 'x.dds'.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::LogCapture log;
        auto image = decode<ruvo::DDSImage>(c.bytes, "x.dds");
        EXPECT_EQ(image->loaded, 0);
        EXPECT_EQ(image->width, 0);
        EXPECT_EQ(image->height, 0);
        EXPECT_EQ(log.count(c.line), 1) << log.text();
    }
}

// Byte-flipped copies of valid files: whatever a decoder makes of them, it must not crash (the
// sanitizers watch), and a record it calls loaded must hold the pixels it claims.
TEST(ImageDecoders, SurviveByteFlippedFiles) {
    using Decode = std::function<std::unique_ptr<ImageData>(const Bytes&)>;
    // Five pixels take 15 bytes and are padded to 16, for three rows.
    tools::DdsDescription bgr = uncompressedDds(5, 3, 24);
    bgr.data = ramp(3 * 16);
    // The decoder is kept as a function, so one loop can run decoders of different types. The DDS
    // files are not packed: the DXT5 one holds 176 bytes of blocks where 16 x 8 x 4 would be 512.
    struct Case {
        const char* what;
        Bytes file;
        Decode decode;
        bool packed; // size is width x height x bytes per pixel
    } cases[] = {
        {"png", tools::encodePng(png(9, 7, 6, 8, ramp(9 * 7 * 4))),
         [](const Bytes& b) { return decode<ruvo::PNGImage>(b, "f.png"); }, true},
        {"palette png", tools::encodePng([] {
             // Six 4-bit indices fill 3 bytes a row. The palette has all 16 entries such an index
             // can name.
             tools::PngDescription d = png(6, 5, 3, 4, ramp(3 * 5, 1));
             d.palette = ramp(16 * 3);
             // Alpha for the first five entries only; PNG treats the remaining ones as opaque.
             d.transparent = ramp(5);
             return d;
         }()),
         [](const Bytes& b) { return decode<ruvo::PNGImage>(b, "f.png"); }, true},
        {"jpeg", tools::encodeJpeg(16, 16, 3, ramp(16 * 16 * 3)),
         [](const Bytes& b) { return decode<ruvo::JPGImage>(b, "f.jpg"); }, true},
        {"tga", tools::encodeTga(5, 4, 32, ramp(5 * 4 * 4)),
         [](const Bytes& b) { return decode<ruvo::TGAImage>(b, "f.tga"); }, true},
        {"dds dxt5", dxt5(16, 8, 3),
         [](const Bytes& b) { return decode<ruvo::DDSImage>(b, "f.dds"); }, false},
        {"dds bgr", tools::encodeDds(bgr),
         [](const Bytes& b) { return decode<ruvo::DDSImage>(b, "f.dds"); }, false},
    };
    // A fixed seed gives the same flips on every run, so a failure can be repeated. It is not
    // reset between cases: adding one in the middle changes the flips of those after it.
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        // The unsigned product wraps at 2^32 on purpose. The low bits of such a generator repeat
        // quickly, the lowest just alternates, so the bottom eight are dropped.
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int copy = 0; copy < 300; ++copy) {
            Bytes bytes = c.file;
            int flips = 1 + int(next() % 4);
            // The XOR value is 1 to 255 and not 0, so each flip changes its byte, though two flips
            // of the same byte may cancel out.
            for (int i = 0; i < flips; ++i)
                bytes[next() % bytes.size()] ^= std::uint8_t(1 + next() % 255);
            // Every tenth copy is also cut, to a length from 0 to one below its own, so even an
            // empty file can occur.
            if (copy % 10 == 9)
                bytes.resize(next() % bytes.size());
            std::unique_ptr<ImageData> image = c.decode(bytes);
            if (!image->loaded) {
                EXPECT_EQ(image->width, 0);
                continue;
            }
            ASSERT_NE(image->pixels, nullptr);
            if (c.packed) {
                // Widened to 64 bits before multiplying, since a flipped header may give sizes
                // whose product does not fit 32.
                EXPECT_EQ(std::int64_t(image->size),
                          std::int64_t(image->width) * image->height * image->bytesPerPixel);
            }
        }
    }
}
