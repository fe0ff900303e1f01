// Textures on the recording device beyond 2-D loading: raw pixels and their retained copy across
// device resets, empty textures and the render-target registry, binding with sampler states,
// DDS volumes and cube maps, and loads through the content manager.
#include "texture_fixture.h"

#include "graphics/renderer.h"
#include "resource/resource_manager.h"
#include "support/test_support.h"

#include <algorithm>
#include <filesystem>

using namespace texturetest;
using namespace d3d9;
using ruvo::DirectX9Texture;

namespace {

// Checks textures by the exact creation and binding calls they make and by reading their stored
// texels back. The fixture supplies a fresh device and renderer for each test, and its switches
// decide what the renderer answers when a texture asks. Two things reach beyond a single texture:
// the static list of render targets and the content manager singleton. A texture has to be gone,
// and unbound from the device, before teardown, because the fixture then expects the device's last
// reference to be released.
bool registered(DirectX9Texture* texture) {
    return std::count(DirectX9Texture::renderTargets.begin(), DirectX9Texture::renderTargets.end(),
                      texture) == 1;
}

// The sampler states a stage was given, as "state=value" in call order.
std::vector<std::string> samplerStates(const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    // Cuts off the stage, which is the first argument: "2, 5, 0" becomes "5, 0".
    for (const std::string& c : calls)
        out.push_back(c.substr(c.find(", ") + 2));
    return out;
}

} // namespace

TEST_F(TextureTest, RawPixelsAreBlueFirstAndAlphaBecomesWhite) {
    // Each case turns two pixels into two 4-byte texels. Format 3 has three bytes a pixel and
    // gains an alpha of 255, format 4 is stored unchanged, and format 10 has one byte that becomes
    // the alpha of a white texel, so 9 gives 255, 255, 255, 9.
    struct Case {
        std::int32_t format;
        Bytes pixels; // 2 x 1
        Bytes texels;
    } cases[] = {
        {3, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 255, 4, 5, 6, 255}},
        {4, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {10, {9, 200}, {255, 255, 255, 9, 255, 255, 255, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        DirectX9Texture texture;
        ASSERT_TRUE(texture.LoadTexture2D(2, 1, c.format, c.pixels.data(), false));
        EXPECT_EQ(texture.kind, 1);
        EXPECT_FALSE(texture.hasPixelCopy());
        EXPECT_EQ(readLevel(texture.getHandle(), 0, 8, 1), c.texels);
        // The arguments are width, height, levels, usage, format and pool. Pool 1 is Direct3D's
        // managed pool.
        EXPECT_EQ(arguments("CreateTexture").back(), "2, 1, 0, 1024, 21, 1");
    }
    testsupport::LogCapture log;
    DirectX9Texture texture;
    Bytes pixels(8, 0);
    // An unsupported format must be refused with exactly one log line that names its number.
    EXPECT_FALSE(texture.LoadTexture2D(2, 1, 5, pixels.data(), false));
    EXPECT_EQ(log.count("DirectX9Texture::LoadTexture2D() Image format '5' not supported\n"), 1);
}

TEST_F(TextureTest, AFontAtlasKeepsItsPixelsAcrossDeviceResets) {
    const std::uint32_t width = 1024, height = 256;
    Bytes alpha(width * height);
    // Values vary from texel to texel, so shifted or swapped rows would show up in the comparison.
    for (std::size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = std::uint8_t(i * 31 / 7);
    DirectX9Texture texture;
    ASSERT_TRUE(texture.LoadTexture2D(width, height, 10, alpha.data(), true));
    EXPECT_TRUE(texture.hasPixelCopy());
    EXPECT_EQ(arguments("CreateTexture").back(), "1024, 256, 0, 0, 21, 1");
    alpha.assign(alpha.size(), 0); // the texture keeps its own copy
    // The reference for every later round. It is read after the caller's array was zeroed, so the
    // array cannot be the source of what is restored.
    Bytes before = readLevel(texture.getHandle(), 0, width * 4, height);

    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 32;
    p.BackBufferHeight = 32;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = 1;
    // Several rounds show that the retained copy is not used up by the first restore.
    for (int reset = 0; reset < 3; ++reset) {
        SCOPED_TRACE(reset);
        // The order matters: the texture lets its handle go first, the device is reset, and only
        // then is a new texture created and filled from the copy.
        texture.onDeviceLost();
        EXPECT_EQ(texture.getHandle(), nullptr);
        ASSERT_EQ(device->Reset(&p), D3D_OK);
        texture.onDeviceReset();
        ASSERT_NE(texture.getHandle(), nullptr);
        EXPECT_EQ(readLevel(texture.getHandle(), 0, width * 4, height), before);
    }
    // Equal readings alone would also pass if all of them were wrong, so two values are checked
    // outright. Every fourth byte is alpha: the first texel has 0 and the second 31 / 7 = 4.
    EXPECT_EQ(before[3], 0);
    EXPECT_EQ(before[7], std::uint8_t(31 / 7));
}

TEST_F(TextureTest, TheExtendedDeviceKeepsItsTexturesThroughAReset) {
    // Replaces the plain device made by SetUp. It must come before the texture is created, since
    // the old device is expected to have no users left when it is released.
    start(true);
    Bytes alpha(16 * 16, 77);
    DirectX9Texture texture;
    ASSERT_TRUE(texture.LoadTexture2D(16, 16, 10, alpha.data(), true));
    // The same request that keeps a copy on the plain device keeps none here, because the texture
    // itself stays.
    EXPECT_FALSE(texture.hasPixelCopy());
    EXPECT_EQ(arguments("CreateTexture").back(), "16, 16, 0, 1536, 21, 0");
    IDirect3DBaseTexture9* handle = texture.getHandle();
    texture.onDeviceLost();
    texture.onDeviceReset();
    // The same pointer shows that neither notification released or recreated the texture.
    EXPECT_EQ(texture.getHandle(), handle);
}

TEST_F(TextureTest, EmptyTexturesAndTheRenderTargetRegistry) {
    {
        DirectX9Texture target;
        EXPECT_TRUE(target.GenTexture(64, 32, 4));
        // Generating twice must not list the target twice: the registered helper accepts exactly
        // one entry.
        EXPECT_TRUE(target.GenTexture(64, 32, 4));
        EXPECT_TRUE(registered(&target));
        EXPECT_TRUE(target.renderTarget);
        EXPECT_EQ(target.kind, 4);
        // One level, the render target usage and the default pool.
        EXPECT_EQ(arguments("CreateTexture").back(), "64, 32, 1, 1, 21, 0");

        target.release();
        EXPECT_EQ(target.getHandle(), nullptr);
        // A released target remembers its size and format, so it can be rebuilt without arguments.
        target.recreate();
        EXPECT_NE(target.getHandle(), nullptr);
        // Reading the flag clears it, so each recreation is reported once.
        EXPECT_TRUE(target.takeRecreatedFlag());
        EXPECT_FALSE(target.takeRecreatedFlag());

        // Listed even when the device refuses it.
        DirectX9Texture refused;
        session.failNext("CreateTexture", D3DERR_OUTOFVIDEOMEMORY);
        EXPECT_FALSE(refused.GenTexture(64, 64, 4));
        EXPECT_TRUE(registered(&refused));
        // Both the working and the refused target count, and nothing else may be in the list.
        EXPECT_EQ(DirectX9Texture::renderTargets.size(), 2u);
    }
    // The block above has ended, so the destructors have removed both entries. An entry left
    // behind would point to a destroyed texture.
    EXPECT_TRUE(DirectX9Texture::renderTargets.empty());

    DirectX9Texture mipmapped;
    EXPECT_TRUE(mipmapped.GenTexture(64, 64, 3));
    EXPECT_EQ(mipmapped.kind, 1);
    // Format 3 asks for a full mip chain, which is what 0 levels means, in the managed pool and
    // without the render target usage.
    EXPECT_EQ(arguments("CreateTexture").back(), "64, 64, 0, 0, 21, 1");
    EXPECT_FALSE(registered(&mipmapped));

    DirectX9Texture other;
    EXPECT_FALSE(other.GenTexture(64, 64, 1));
    // Starts after the refused format 1, so only the unknown format 7 and the handle query are
    // captured.
    testsupport::LogCapture log;
    EXPECT_FALSE(other.GenTexture(64, 64, 7));
    EXPECT_EQ(log.count("DirectX9Texture::GenTexture() Unknown texture format\n"), 1);
    // This single query produces the one log line counted next. Another getHandle call while the
    // capture is active would raise that count.
    EXPECT_EQ(other.getHandle(), nullptr);
    EXPECT_EQ(log.count("DirectX9Texture::getHandle() Unknown texture type. Result is NULL\n"), 1);
}

TEST_F(TextureTest, BindSetsTheTextureAndItsSamplerStates) {
    DirectX9Texture texture;
    Bytes pixels(4 * 4 * 4, 1);
    ASSERT_TRUE(texture.LoadTexture2D(4, 4, 4, pixels.data(), false));
    const std::string handle = "#" + std::to_string(serialOf(texture.getHandle()));
    // Rows with a known filter set magnification (5) and minification (6), and every row sets the
    // mip filter (7). The highest mip level (9) appears only with mipmaps on. Filter 3 adds an
    // anisotropy of 16 (10). Addresses 0 and 1 set all three axes (1 to 3) to wrap or clamp, while
    // address 5 sets none, and filter 9 leaves 5 and 6 alone.
    struct Case {
        std::int32_t filter;
        bool mipmaps;
        std::int32_t address;
        std::vector<std::string> states; // "state, value" of SetSamplerState on stage 2
    } cases[] = {
        {0, true, 0, {"5, 0", "6, 0", "7, 0", "9, 0", "1, 1", "2, 1", "3, 1"}},
        {1, true, 1, {"5, 1", "6, 1", "7, 1", "9, 0", "1, 3", "2, 3", "3, 3"}},
        {2, false, 1, {"5, 2", "6, 2", "7, 0", "1, 3", "2, 3", "3, 3"}},
        {3, true, 5, {"5, 3", "6, 3", "7, 2", "10, 16", "9, 0"}},
        {9, false, 0, {"7, 0", "1, 1", "2, 1", "3, 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        texture.filter = c.filter;
        texture.mipmaps = c.mipmaps;
        texture.address = c.address;
        session.clearCalls();
        texture.bind(2);
        EXPECT_EQ(arguments("SetTexture"), (std::vector<std::string>{"2, " + handle}));
        // The comparison includes order, so moving a SetSamplerState call inside bind fails here
        // even when the final state is the same.
        EXPECT_EQ(samplerStates(arguments("SetSamplerState")), c.states);
    }
    // The device holds a reference to a bound texture. Without this call the texture would outlive
    // the test and the release check at teardown would fail.
    device->SetTexture(2, nullptr);

    // Texturing switched off: a null texture and nothing else.
    renderer->texturing = 0;
    session.clearCalls();
    texture.bind(1);
    EXPECT_EQ(session.names(), (std::vector<std::string>{"SetTexture"}));
    EXPECT_EQ(arguments("SetTexture"), (std::vector<std::string>{"1, null"}));
}

namespace {

// A DXT1 cube map or volume whose faces (slices) hold their own byte values: face f of level l
// is filled with 16 * f + l + 1.
Bytes layeredDds(std::uint32_t side, std::uint32_t levels, bool cube, std::uint32_t depth) {
    // The two layouts nest differently. A cube stores a face with all its levels before the next
    // face; a volume stores all slices of a level before the next level.
    tools::DdsDescription d;
    d.width = d.height = side;
    d.mipCount = levels;
    d.fourCC = "DXT1";
    d.caps2 = cube ? tools::kDdsCubeMap : 0;
    d.depth = cube ? 0 : depth;
    d.flags |= cube ? 0 : tools::kDdsDepthFlag;
    if (cube) {
        for (std::uint32_t face = 0; face < 6; ++face)
            for (std::uint32_t level = 0; level < levels; ++level)
                d.data.insert(d.data.end(),
                              tools::dxtLevelSize(std::max(1u, side >> level),
                                                  std::max(1u, side >> level), 8),
                              std::uint8_t(16 * face + level + 1));
    } else {
        // The number of slices halves with each level but stays at least 1: a depth of 4 with two
        // levels gives 4 slices and then 2.
        for (std::uint32_t level = 0; level < levels; ++level)
            for (std::uint32_t slice = 0; slice < std::max(1u, depth >> level); ++slice)
                d.data.insert(d.data.end(),
                              tools::dxtLevelSize(std::max(1u, side >> level),
                                                  std::max(1u, side >> level), 8),
                              std::uint8_t(16 * slice + level + 1));
    }
    return tools::encodeDds(d);
}

} // namespace

TEST_F(TextureTest, CubeMapsAreReadFaceByFaceIntoTheirLevels) {
    Resource file = memory(layeredDds(8, 2, true, 0), "store/textures/sky.dds");
    DirectX9Texture texture;
    // Switching mipmaps off does not drop levels that the file holds: the creation call below
    // still asks for 2.
    texture.mipmaps = false;
    ASSERT_TRUE(texture.LoadCubeMap(*file));
    EXPECT_EQ(texture.kind, 3);
    EXPECT_EQ(arguments("CreateCubeTexture"),
              (std::vector<std::string>{"8, 2, 0, " + std::to_string(D3DFMT_DXT1) + ", 1"}));
    for (int face = 0; face < 6; ++face) {
        for (unsigned level = 0; level < 2; ++level) {
            SCOPED_TRACE(testing::Message() << "face " << face << " level " << level);
            // DXT data is read in blocks of 4 x 4 texels, so rows here are block rows. Level 0 has
            // 8 / 4 = 2 blocks a side, or 32 bytes, and level 1 has one block of 8 bytes.
            const unsigned blocks = (8 >> level) / 4;
            // Each face and level has its own fill value, for example 16 * 5 + 1 + 1 = 82 for face
            // 5, level 1, so data read in the wrong order is noticed.
            EXPECT_EQ(readLevel(texture.getHandle(), level, blocks * 8, blocks, face),
                      Bytes(blocks * blocks * 8, std::uint8_t(16 * face + level + 1)));
        }
    }
}

TEST_F(TextureTest, VolumesAreReadLevelByLevel) {
    Resource file = memory(layeredDds(8, 2, false, 4), "store/textures/fog.dds");
    DirectX9Texture texture;
    ASSERT_TRUE(texture.LoadTexture3D(*file));
    EXPECT_EQ(texture.kind, 2);
    // Width, height, depth and level count come first in this call, so 4 is the depth and 2 the
    // number of levels.
    EXPECT_EQ(arguments("CreateVolumeTexture"),
              (std::vector<std::string>{"8, 8, 4, 2, 0, " + std::to_string(D3DFMT_DXT1) + ", 1"}));
    auto* volume = static_cast<IDirect3DVolumeTexture9*>(texture.getHandle());
    D3DLOCKED_BOX box;
    ASSERT_EQ(volume->LockBox(1, &box, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Level 1 is 4 x 4 x 2: one block a slice.
    for (int slice = 0; slice < 2; ++slice) {
        // Slices lie SlicePitch bytes apart, which need not equal the 8 bytes of data in each.
        // Slice 1 is filled with 16 + 2 = 18.
        const auto* bits = static_cast<const std::uint8_t*>(box.pBits) + slice * box.SlicePitch;
        EXPECT_EQ(Bytes(bits, bits + 8), Bytes(8, std::uint8_t(16 * slice + 2)));
    }
    volume->UnlockBox(1);
}

TEST_F(TextureTest, VolumeAndCubeLoadersRefuseTheWrongFiles) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* name;
        bool cube; // the loader
        const char* line;
    } cases[] = {
        {"flat file as a cube", layeredDds(8, 1, false, 1), "a.dds", true,
         "DirectX9Texture::LoadCubeMap() 'a.dds' is not a cube map\n"},
        {"cube as a volume", layeredDds(8, 1, true, 0), "a.dds", false,
         "DirectX9Texture::LoadTexture3D() 'a.dds' is not a volume texture\n"},
        {"short cube",
         [] {
             // One byte short of a full cube, so the last level of the last face cannot be read
             // completely.
             Bytes b = layeredDds(8, 2, true, 0);
             b.resize(b.size() - 1);
             return b;
         }(),
         "a.dds", true, "DirectX9Texture::LoadCubeMap() Failed to load texture from memory\n"},
        {"no magic", Bytes(200, 0), "a.dds", false,
         "DirectX9Texture::LoadCubeMap() Failed to load texture from memory\n"},
        {"not a DDS resource", layeredDds(8, 1, true, 0), "a.png", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::LogCapture log;
        Resource file = memory(c.bytes, c.name);
        DirectX9Texture texture;
        // The flag picks the loader, so one table covers both, including valid files handed to the
        // wrong one.
        EXPECT_FALSE(c.cube ? texture.LoadCubeMap(*file) : texture.LoadTexture3D(*file));
        // A null line marks a refusal that must stay silent. That is the case of valid cube data
        // under a .png name, where the resource type rather than the content decides.
        if (c.line) {
            EXPECT_EQ(log.count(c.line), 1) << log.text();
        } else {
            EXPECT_EQ(log.text(), "");
        }
        // Comes after the log checks, so nothing that bind might log can affect them.
        texture.bind(0); // an empty cube or volume binds a null texture
    }
}

TEST_F(TextureTest, TheContentManagerLoadsTexturesThroughTheRenderer) {
    // Content names are relative to the current folder, which holds the store.
    const std::filesystem::path previous = std::filesystem::current_path();
    const testsupport::TempFolder temp("grv-textures");
    const std::string& folder = temp.path();
    std::filesystem::current_path(folder);
    const Bytes png = rgbaPng(8, 8);
    std::filesystem::create_directories("store/textures");
    testsupport::writeFile("store/textures/leaf.png", std::string(png.begin(), png.end()));

    // The device manager registered its renderer as the content manager's texture loader.
    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
    // Textures loaded from here on belong to this scope until it is popped. The test deletes none
    // of them itself.
    content.pushScope("textures");
    auto* leaf =
        static_cast<ruvo::Texture*>(content.LoadTexture2D("store/textures/leaf.png", false));
    ASSERT_NE(leaf, nullptr);
    // The extension is cut off but its dot stays in the name.
    EXPECT_STREQ(leaf->getName(), "store/textures/leaf.");
    EXPECT_EQ(leaf->width, 8u);
    EXPECT_FALSE(leaf->mipmaps);
    // Asking without the extension finds the same object, so the file is not loaded into a second
    // texture.
    EXPECT_EQ(content.LoadTexture2D("store/textures/leaf"), leaf);
    // A missing file still gives a (registered, empty) texture.
    auto* missing = static_cast<ruvo::Texture*>(content.LoadTexture2D("store/textures/none"));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->kind, 0);
    // Creating a texture by name gives it no pixels yet; GenTexture below makes the 16 x 16
    // target.
    auto* made = static_cast<ruvo::Texture*>(content.CreateTexture("made", 4));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->mipmaps);
    EXPECT_TRUE(made->GenTexture(16, 16, 4));
    content.popScope();
    // Restored before the temporary folder's destructor runs, so the process is not still inside
    // the folder when that object goes.
    std::filesystem::current_path(previous);
}
