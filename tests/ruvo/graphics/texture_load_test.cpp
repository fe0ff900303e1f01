// 2-D textures from resources on the recording device: decoded images (conversion, point-sampled
// levels, refused formats, the retries at half size), DDS files (fitting, padding, short data)
// and our CRN container.
#include "texture_fixture.h"

#include "d3d9/dxerr.h"
#include "support/test_support.h"

using namespace texturetest;
using namespace d3d9;
using ruvo::DirectX9Texture;

namespace {

// The A8R8G8B8 texels (blue, green, red, alpha) of rgbaPixels sampled every step pixels.
Bytes expectedTexels(int width, int height, int step) {
    // Row by row and without padding, the layout that readLevel results are compared in. With step
    // 4, texel (1, 1) is pixel (4, 4): blue 4 + 4 = 8, green 4, red 4, alpha 251.
    Bytes out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int ix = x * step, iy = y * step;
            // The casts keep the low 8 bits, so blue wraps in larger images: pixel (255, 127)
            // gives 382 - 256 = 126.
            out.insert(out.end(), {std::uint8_t(ix + iy), std::uint8_t(iy), std::uint8_t(ix),
                                   std::uint8_t(255 - ix)});
        }
    return out;
}

} // namespace

TEST_F(TextureTest, DecodedImagesBecomeA8R8G8B8LevelsByPointSampling) {
    DirectX9Texture texture;
    Resource png = memory(rgbaPng(256, 128), "store/textures/field.png");
    ASSERT_TRUE(texture.LoadTexture2D(*png));
    EXPECT_STREQ(texture.getName(), "store/textures/field");
    EXPECT_EQ(texture.kind, 1);
    EXPECT_EQ(texture.width, 256u);
    EXPECT_EQ(texture.height, 128u);
    // For a decoded image mipLevels counts the reduced levels below the full size: 2 here, while
    // the device is asked for 3.
    EXPECT_EQ(texture.mipLevels, 2);
    // The string holds width, height, levels, usage, format and pool in call order: 21 is
    // D3DFMT_A8R8G8B8 and the last 1 the managed pool.
    EXPECT_EQ(arguments("CreateTexture"), (std::vector<std::string>{"256, 128, 3, 0, 21, 1"}));
    auto* handle = texture.getHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(readLevel(handle, 0, 256 * 4, 128), expectedTexels(256, 128, 1));
    // Level 1 takes every second pixel of every second row and averages nothing: its texel (1, 1)
    // is image pixel (2, 2).
    EXPECT_EQ(readLevel(handle, 1, 128 * 4, 64), expectedTexels(128, 64, 2));
    EXPECT_EQ(readLevel(handle, 2, 64 * 4, 32), expectedTexels(64, 32, 4));
}

TEST_F(TextureTest, RgbImagesGetOpaqueTexelsAndOddWidthsOneLevel) {
    tools::PngDescription d;
    d.width = 3;
    d.height = 2;
    d.colorType = 2;
    // Three bytes a pixel, red first. The first pixel 1, 2, 3 must come back as 3, 2, 1 with alpha
    // 255 added.
    d.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    DirectX9Texture texture;
    Resource png = memory(tools::encodePng(d), "odd.png");
    ASSERT_TRUE(texture.LoadTexture2D(*png));
    EXPECT_EQ(texture.mipLevels, 0);
    EXPECT_EQ(arguments("CreateTexture"), (std::vector<std::string>{"3, 2, 1, 0, 21, 1"}));
    EXPECT_EQ(readLevel(texture.getHandle(), 0, 12, 2),
              (Bytes{3,  2,  1,  255, 6,  5,  4,  255, 9,  8,  7,  255,
                     12, 11, 10, 255, 15, 14, 13, 255, 18, 17, 16, 255}));

    // A JPEG is RGB too.
    DirectX9Texture jpeg;
    Resource jpg = memory(tools::encodeJpeg(8, 8, 3, Bytes(8 * 8 * 3, 200)), "a.jpg");
    ASSERT_TRUE(jpeg.LoadTexture2D(*jpg));
    EXPECT_EQ(jpeg.width, 8u);
}

// TGA pixels are blue first: the texel takes red, green and blue from their places; the rows
// keep the order the decoder gives (as stored in the file).
TEST_F(TextureTest, TgaImagesBecomeTexturesWithTheirColours) {
    // Texels are blue first as well, so the bytes of the file reappear in the same order; the
    // 24-bit case gains an alpha of 255 after its three colour bytes, the 32-bit case keeps its
    // own alpha.
    struct Case {
        const char* what;
        Bytes file;
        Bytes texels;
    } cases[] = {
        {"24-bit",
         tools::encodeTga(3, 2, 24,
                          {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}),
         {1,  2,  3,  255, 4,  5,  6,  255, 7,  8,  9,  255,
          10, 11, 12, 255, 13, 14, 15, 255, 16, 17, 18, 255}},
        {"32-bit",
         tools::encodeTga(2, 2, 32,
                          {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160}),
         {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        DirectX9Texture texture;
        Resource tga = memory(c.file, "store/textures/sign.tga");
        ASSERT_TRUE(texture.LoadTexture2D(*tga));
        const unsigned width = texture.width, height = texture.height;
        EXPECT_EQ(width * height * 4, c.texels.size());
        EXPECT_EQ(readLevel(texture.getHandle(), 0, width * 4, height), c.texels);
    }
}

TEST_F(TextureTest, WithoutAQualityLevelImagesKeepTheirSize) {
    // The feature table has no texture-quality row yet: nothing is downscaled.
    DirectX9Texture texture;
    Resource png = memory(rgbaPng(1024, 512), "store/textures/big.png");
    ASSERT_TRUE(texture.LoadTexture2D(*png));
    EXPECT_EQ(texture.width, 1024u);
    EXPECT_EQ(texture.height, 512u);
    // The reduced levels are 512, 256, 128 and 64 wide, which makes 4; the 256 x 128 image above
    // has 2, ending at the same 64 x 32.
    EXPECT_EQ(texture.mipLevels, 4);
}

TEST_F(TextureTest, RefusedImagesAndResourcesFailTheLoad) {
    tools::PngDescription grey;
    grey.width = grey.height = 2;
    grey.colorType = 0;
    grey.pixels = {1, 2, 3, 4};
    struct Case {
        const char* what;
        Resource resource;
        const char* line; // null: no line of the texture's own
    } cases[] = {
        {"grey PNG", memory(tools::encodePng(grey), "grey.png"),
         "DirectX9Texture::LoadTexture2D() Image format '1' not supported\n"},
        {"unknown type", memory(Bytes(4, 0), "a.bmp"), "Unknown image format of file 'a.bmp'\n"},
        {"corrupt PNG", memory(Bytes(30, 7), "bad.png"), nullptr},
        {"name only", Resource(new ruvo::ResourceData("missing.png")), nullptr},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::LogCapture log;
        DirectX9Texture texture;
        EXPECT_FALSE(texture.LoadTexture2D(*c.resource));
        if (c.line) {
            EXPECT_EQ(log.count(c.line), 1) << log.text();
        }
        // In these cases the refusal comes before the device is involved: no texture is asked for,
        // whatever the reason.
        EXPECT_EQ(session.count("CreateTexture"), 0);
    }
}

TEST_F(TextureTest, ARefusedSizeIsRetriedAtHalfAndAQuarter) {
    Resource png = memory(rgbaPng(3000, 4), "store/textures/wide.png");
    // A hundred failures outlast the six attempts, so the loader ends the retries by its own limit
    // and not by a success.
    session.failNext("CreateTexture", D3DERR_OUTOFVIDEOMEMORY, 100);
    testsupport::LogCapture log;
    DirectX9Texture texture;
    EXPECT_FALSE(texture.LoadTexture2D(*png));
    // Each size is tried with its levels, then with generated mipmaps.
    EXPECT_EQ(arguments("CreateTexture"),
              (std::vector<std::string>{"3000, 4, 1, 0, 21, 1", "3000, 4, 0, 1024, 21, 1",
                                        "1500, 2, 1, 1024, 21, 1", "1500, 2, 0, 1024, 21, 1",
                                        "750, 1, 1, 1024, 21, 1", "750, 1, 0, 1024, 21, 1"}));
    const std::string error = std::string(DXGetErrorString(D3DERR_OUTOFVIDEOMEMORY)) + " - " +
                              DXGetErrorDescription(D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(log.count("Reloaded " + error), 2);
    EXPECT_EQ(log.count("Reloaded _width:1500   _height:2   mipmapLevel:0  originalWidth:3000 "
                        "originalHeight:4 name:store/textures/wide.png"),
              1);
    EXPECT_EQ(log.count("Reloaded _width:750   _height:1"), 1);
    // This text is also part of the Reloaded line counted just above; the second match is a line
    // without that word, for the 750 x 1 size that failed too.
    EXPECT_EQ(log.count("_width:750   _height:1   mipmapLevel:0  originalWidth:3000 "
                        "originalHeight:4 name:store/textures/wide.png"),
              2);
    EXPECT_EQ(texture.getHandle(), nullptr);
}

TEST_F(TextureTest, ADeviceSizeLimitEndsTheRetriesAtTheSizeItTakes) {
    // The limit is in place before start() is called. Widths 3000 and 1500 exceed 1000 and 750
    // fits; the height is halved along with the width, 64 to 32 to 16.
    session.setup().caps.MaxTextureWidth = 1000;
    start();
    Resource png = memory(rgbaPng(3000, 64), "store/textures/wide.png");
    DirectX9Texture texture;
    ASSERT_TRUE(texture.LoadTexture2D(*png));
    EXPECT_EQ(texture.width, 750u);
    EXPECT_EQ(texture.height, 16u);
    EXPECT_EQ(texture.mipLevels, 0);
    EXPECT_EQ(readLevel(texture.getHandle(), 0, 4, 1), expectedTexels(1, 1, 4));
    // Texel (1, 1) is image pixel (4, 4).
    Bytes row1 = readLevel(texture.getHandle(), 0, 750 * 4, 2);
    // row1 holds rows 0 and 1 of 750 * 4 bytes each, so the slice skips one row and one texel. A
    // cropped image would give 2, 1, 1, 254 here instead.
    EXPECT_EQ(Bytes(row1.begin() + 750 * 4 + 4, row1.begin() + 750 * 4 + 8), (Bytes{8, 4, 4, 251}));
}

TEST_F(TextureTest, AOneTexelImageThatIsRefusedEndsWithoutHalvingToNothing) {
    Resource png = memory(rgbaPng(1, 1), "dot.png");
    session.failNext("CreateTexture", D3DERR_OUTOFVIDEOMEMORY, 100);
    DirectX9Texture texture;
    EXPECT_FALSE(texture.LoadTexture2D(*png));
    // The two attempts are the image's own level and then generated mipmaps. Half of 1 would be 0,
    // so no smaller size is tried.
    EXPECT_EQ(session.count("CreateTexture"), 2);
}

TEST_F(TextureTest, ALevelThatCannotBeLockedFailsADecodedImage) {
    Resource png = memory(rgbaPng(64, 64), "a.png");
    // Creation succeeds here; it is filling the level that fails. The load returns false, yet the
    // texture object keeps its handle, so a false result does not mean a null handle.
    session.failNext("LockRect", D3DERR_INVALIDCALL);
    testsupport::LogCapture log;
    DirectX9Texture texture;
    EXPECT_FALSE(texture.LoadTexture2D(*png));
    EXPECT_EQ(log.count("DirectX9Texture::LoadTexture2D() LockRect failed for 'a.png'"), 1);
    EXPECT_NE(texture.getHandle(), nullptr); // created, left empty
}

TEST_F(TextureTest, DdsFilesAreFittedToTheDeviceBySkippingLevels) {
    renderer->maxWidth = renderer->maxHeight = 128;
    Bytes file = dxtFile("DXT5", 256, 256, 10, 10);
    Resource dds = memory(file, "store/textures/sky.dds");
    testsupport::LogCapture log;
    DirectX9Texture texture;
    ASSERT_TRUE(texture.LoadTexture2D(*dds));
    EXPECT_EQ(log.count("corrected texture size, skip 1 level surface, now size is 128x128"), 1);
    EXPECT_EQ(log.count("MipMap generated: 3"), 1);
    EXPECT_EQ(arguments("CreateTexture"),
              (std::vector<std::string>{"128, 128, 3, 0, " + std::to_string(D3DFMT_DXT5) + ", 1"}));
    // For a DDS file mipLevels is the number of levels created, 3 of 3, unlike a decoded image,
    // where the full size is left out.
    EXPECT_EQ(texture.mipLevels, 3);
    EXPECT_EQ(texture.width, 128u);
    // Level 0 of the texture is level 1 of the file.
    for (unsigned level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        const unsigned side = 128 >> level;
        // DXT5 packs 4 x 4 texels into 16 bytes. Side 128 is 32 blocks, so a row of blocks is 512
        // bytes and the level has 32 such rows.
        const unsigned rowBytes = (side / 4) * 16;
        const std::uint64_t offset = dxtLevelOffset(256, 256, 16, level + 1);
        EXPECT_EQ(readLevel(texture.getHandle(), level, rowBytes, side / 4),
                  Bytes(file.begin() + offset, file.begin() + offset + rowBytes * (side / 4)));
    }
}

TEST_F(TextureTest, DdsFilesArePaddedToPowersOfTwoWithZeroBlocks) {
    Bytes file = dxtFile("DXT1", 100, 60, 1, 1);
    Resource dds = memory(file, "store/textures/sign.dds");
    testsupport::LogCapture log;
    DirectX9Texture texture;
    ASSERT_TRUE(texture.LoadTexture2D(*dds));
    EXPECT_EQ(log.count("apply pow2 correction 100x60 -> 128x64"), 1);
    EXPECT_EQ(arguments("CreateTexture"),
              (std::vector<std::string>{"128, 64, 1, 0, " + std::to_string(D3DFMT_DXT1) + ", 1"}));
    // width and height stay those of the image; the padding is kept apart, and the two add up to
    // the created size: 100 + 28 = 128, 60 + 4 = 64.
    EXPECT_EQ(texture.width, 100u);
    EXPECT_EQ(texture.height, 60u);
    EXPECT_EQ(texture.addedWidth, 28u);
    EXPECT_EQ(texture.addedHeight, 4u);
    // 25 blocks of data in rows of 32; 15 block rows of data in 16.
    Bytes level = readLevel(texture.getHandle(), 0, 32 * 8, 16);
    for (unsigned row = 0; row < 16; ++row) {
        SCOPED_TRACE(row);
        // A DXT1 block is 8 bytes: a data row is 25 * 8 = 200 bytes, a texture row 32 * 8 = 256.
        auto begin = level.begin() + row * 256;
        if (row < 15) {
            // The image data follows the 128-byte DDS header without row padding, so source rows
            // are 200 bytes apart and target rows 256.
            auto source = file.begin() + 128 + row * 200;
            EXPECT_EQ(Bytes(begin, begin + 200), Bytes(source, source + 200));
            EXPECT_EQ(Bytes(begin + 200, begin + 256), Bytes(56, 0));
        } else {
            EXPECT_EQ(Bytes(begin, begin + 256), Bytes(256, 0));
        }
    }
}

TEST_F(TextureTest, DdsFilesShortOfTheLevelsReadOrOfUnknownFormatFail) {
    // With this limit the 64 x 64 files need no fitting; only the 256 x 256 one loses its largest
    // level, the sole one it holds.
    renderer->maxWidth = renderer->maxHeight = 128;
    Bytes dxt3 = dxtFile("DXT3", 64, 64, 2, 2);
    struct Case {
        const char* what;
        Bytes file;
        const char* line;
    } cases[] = {
        {"a level short", dxtFile("DXT5", 64, 64, 3, 2), "its levels need"},
        {"one byte short", Bytes(dxt3.begin(), dxt3.end() - 1), "its levels need"},
        // Fitting skips a level that the file does not hold.
        {"skipped level missing", dxtFile("DXT5", 256, 256, 1, 1), "its levels need"},
        {"another FourCC", dxtFile("ATI2", 64, 64, 1, 1), "holds no DXT1, DXT3 or DXT5 data"},
        {"shorter than the header", Bytes(100, 0), "is too short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::LogCapture log;
        DirectX9Texture texture;
        Resource dds = memory(c.file, "x.dds");
        EXPECT_FALSE(texture.LoadTexture2D(*dds));
        EXPECT_TRUE(log.contains(c.line)) << log.text();
        // Length and format are judged before a texture is created, so a bad file leaves nothing
        // behind on the device.
        EXPECT_EQ(session.count("CreateTexture"), 0);
    }
}

TEST_F(TextureTest, DdsLevelsThatCannotBeLockedAreSkipped) {
    Bytes file = dxtFile("DXT5", 16, 16, 2, 2);
    Resource dds = memory(file, "x.dds");
    session.queueResults("LockRect", {D3DERR_INVALIDCALL});
    testsupport::LogCapture log;
    DirectX9Texture texture;
    // A level that cannot be locked does not fail a DDS load, unlike a decoded image: the load
    // goes on with the next level.
    ASSERT_TRUE(texture.LoadTexture2D(*dds));
    EXPECT_EQ(log.count("LockRect failed:0"), 1);
    // Level 1 still gets its own data.
    const std::uint64_t offset = dxtLevelOffset(16, 16, 16, 1);
    EXPECT_EQ(readLevel(texture.getHandle(), 1, 32, 2),
              Bytes(file.begin() + offset, file.begin() + offset + 64));
}

TEST_F(TextureTest, AutomaticMipmapsMakeOneLevel) {
    // The renderer asks for generated mipmaps, so of the file's 4 levels just the first is
    // created; usage 1024 is D3DUSAGE_AUTOGENMIPMAP, and mipLevels reports that single level.
    renderer->autoMipmaps = true;
    Resource dds = memory(dxtFile("DXT5", 64, 64, 4, 4), "x.dds");
    DirectX9Texture texture;
    ASSERT_TRUE(texture.LoadTexture2D(*dds));
    EXPECT_EQ(
        arguments("CreateTexture"),
        (std::vector<std::string>{"64, 64, 1, 1024, " + std::to_string(D3DFMT_DXT5) + ", 1"}));
    EXPECT_EQ(texture.mipLevels, 1);
}

TEST_F(TextureTest, CrnContainersUploadTheirDdsImage) {
    Bytes dds = dxtFile("DXT5", 32, 32, 2, 2);
    Resource crn = memory(tools::encodeCrn(dds), "store/textures/crate.crn");
    DirectX9Texture texture;
    ASSERT_TRUE(texture.LoadTexture2D(*crn));
    EXPECT_STREQ(texture.getName(), "store/textures/crate");
    EXPECT_EQ(texture.mipLevels, 2);
    // Level 0 is 8 x 8 blocks of 16 bytes, 1024 in all, taken from behind the 128-byte header of
    // the wrapped DDS file.
    EXPECT_EQ(readLevel(texture.getHandle(), 0, 8 * 16, 8),
              Bytes(dds.begin() + 128, dds.begin() + 128 + 8 * 8 * 16));

    // Anything but our container is refused, and the kit's note reaches the log.
    Bytes other = tools::encodeCrn(dds);
    other[0] = 'H';
    other[1] = 'x';
    Resource foreign = memory(other, "store/textures/foreign.crn");
    testsupport::LogCapture log;
    DirectX9Texture refused;
    EXPECT_FALSE(refused.LoadTexture2D(*foreign));
    EXPECT_TRUE(log.contains("decompressCrnToDds() Unknown CRN format")) << log.text();
}

TEST_F(TextureTest, TexturesOfTheExtendedDeviceAreDynamicInTheDefaultPool) {
    start(true);
    DirectX9Texture texture;
    Resource png = memory(rgbaPng(64, 64), "a.png");
    ASSERT_TRUE(texture.LoadTexture2D(*png));
    // The extended device goes straight to generated mipmaps.
    EXPECT_EQ(arguments("CreateTexture"), (std::vector<std::string>{"64, 64, 0, 1536, 21, 0"}));
    // In the call above, usage 1536 is 1024 (generated mipmaps) plus 512 (dynamic), and the last 0
    // is the default pool. The levels argument is 0 as well, and mipLevels counts no reduced
    // levels.
    EXPECT_EQ(texture.mipLevels, 0);
    EXPECT_EQ(readLevel(texture.getHandle(), 0, 64 * 4, 64), expectedTexels(64, 64, 1));
}
