// The texture tests' recording renderer and fixtures.
#include "texture_fixture.h"

#include "core/device_manager.h"

#include <cstring>

namespace texturetest {

using namespace d3d9;

// Sets up and takes down the device and renderer behind each texture test, and builds the input
// files in memory. A test normally runs start, feeds a generated PNG or DDS through a memory
// resource, and then checks the recorded arguments or the texels from readLevel. The generated
// bytes follow fixed formulas, so a test can work out what any level should hold. The memory
// resource takes a copy of the bytes, so the source vector may go away first.
Resource memory(const Bytes& bytes, const std::string& name) {
    char* buffer = new char[bytes.size() + 1];
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty())
        std::memcpy(buffer, bytes.data(), bytes.size());
    return Resource(
        new ruvo::ResourceData(name.c_str(), buffer, static_cast<std::int32_t>(bytes.size()), 0));
}

// Can be called again within a test to change the kind of device, as it stops the old one first. A
// failed open returns before a renderer is made. The log is cleared last, so tests see only their
// own calls.
void TextureTest::start(bool extended) {
    stop();
    ASSERT_NO_FATAL_FAILURE(open(extended));
    renderer = new TextureRenderer(device, extended);
    ruvo::DeviceManager::getInstance().setRenderer(renderer);
    session.clearCalls();
}

// The renderer goes first because it uses the device, and the device goes before the Direct3D
// object. Pointers are nulled on the way, which makes a second call harmless.
void TextureTest::stop() {
    if (renderer) {
        ruvo::DeviceManager::getInstance().setRenderer(nullptr);
        renderer = nullptr;
    }
    if (device) {
        // Release returns the references that remain, so anything still holding the device makes
        // this non-zero. The check does not end the function, and the cleanup goes on.
        EXPECT_EQ(device->Release(), 0u) << "a texture outlived its test";
        device = nullptr;
    }
    if (d3d) {
        EXPECT_EQ(d3d->Release(), 0u);
        d3d = nullptr;
    }
}

Bytes TextureTest::readLevel(IDirect3DBaseTexture9* texture, unsigned level, unsigned rowBytes,
                             unsigned rows, int face) {
    Bytes out;
    D3DLOCKED_RECT locked{};
    HRESULT hr;
    // The casts are unchecked: the caller must pass a face for a cube and leave it at -1 for a 2-D
    // texture.
    auto* cube = face >= 0 ? static_cast<IDirect3DCubeTexture9*>(texture) : nullptr;
    auto* flat = face < 0 ? static_cast<IDirect3DTexture9*>(texture) : nullptr;
    if (cube)
        hr = cube->LockRect(D3DCUBEMAP_FACES(face), level, &locked, nullptr, D3DLOCK_READONLY);
    else
        hr = flat->LockRect(level, &locked, nullptr, D3DLOCK_READONLY);
    // Returns an empty result besides recording the failure; nothing was locked, so there is
    // nothing to unlock.
    if (FAILED(hr)) {
        ADD_FAILURE() << "level " << level << " cannot be locked";
        return out;
    }
    for (unsigned row = 0; row < rows; ++row) {
        // Rows are Pitch bytes apart, which may be more than rowBytes; copying row by row leaves
        // the padding out.
        const auto* bits = static_cast<const std::uint8_t*>(locked.pBits) + row * locked.Pitch;
        out.insert(out.end(), bits, bits + rowBytes);
    }
    if (cube)
        cube->UnlockRect(D3DCUBEMAP_FACES(face), level);
    else
        flat->UnlockRect(level);
    return out;
}

std::vector<std::string> TextureTest::arguments(const std::string& call) const {
    std::vector<std::string> out;
    for (const recording::Call& c : session.calls())
        if (c.name == call)
            out.push_back(c.arguments);
    return out;
}

Bytes rgbaPixels(int width, int height) {
    Bytes pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.insert(pixels.end(), {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x + y),
                                         std::uint8_t(255 - x)});
    return pixels;
}

Bytes rgbaPng(int width, int height) {
    tools::PngDescription d;
    d.width = width;
    d.height = height;
    // PNG colour type 6 is RGB with alpha, matching the four bytes a pixel that rgbaPixels
    // produces.
    d.colorType = 6;
    d.pixels = rgbaPixels(width, height);
    return tools::encodePng(d);
}

std::uint64_t dxtLevelOffset(std::uint32_t width, std::uint32_t height, std::uint32_t blockBytes,
                             std::uint32_t level) {
    // A DDS file starts with a 4-byte magic and a 124-byte header. For 8 x 8 DXT1, level 1 starts
    // at 128 + 32 = 160.
    std::uint64_t offset = 128;
    for (std::uint32_t i = 0; i < level; ++i)
        offset += tools::dxtLevelSize(width >> i, height >> i, blockBytes);
    return offset;
}

Bytes dxtFile(const char* fourCC, std::uint32_t width, std::uint32_t height, std::uint32_t mipCount,
              std::uint32_t levelsInFile) {
    tools::DdsDescription d;
    d.width = width;
    d.height = height;
    // The header's level count is separate from the number of levels stored, so a file can promise
    // more than it holds.
    d.mipCount = mipCount;
    d.fourCC = fourCC;
    const std::uint32_t blockBytes = std::strcmp(fourCC, "DXT1") == 0 ? 8 : 16;
    // The offset just past the last stored level, less the header, is the size of all the level
    // data.
    std::uint64_t size = dxtLevelOffset(width, height, blockBytes, levelsInFile) - 128;
    d.data.resize(size);
    // 251 is prime, so the pattern does not repeat in step with 8- or 16-byte blocks, and data
    // taken from a wrong offset differs.
    for (std::size_t i = 0; i < d.data.size(); ++i)
        d.data[i] = std::uint8_t(i % 251);
    return tools::encodeDds(d);
}

} // namespace texturetest
