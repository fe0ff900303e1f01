// The loaders of ruvo::DirectX9Texture: decoded images, DDS and CRN files, raw pixels, and DDS
// volumes and cube maps. Every size and offset taken from a file is checked against the bytes
// there before anything is created or copied.
#include "graphics/win32/directx9/directx9_texture.h"

#include "core/device_manager.h"
#include "core/feature_table.h"
#include "core/logger.h"
#include "crn/crn.h"
#include "d3d9/d3d9.h"
#include "d3d9/dxerr.h"
#include "graphics/renderer.h"
#include "graphics/texture_sizes.h"
#include "resource/data.h"
#include "resource/image_loader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace ruvo {

using namespace d3d9;

namespace {

Logger& logger() {
    return Logger::getInstance();
}

Renderer* currentRenderer() {
    return DeviceManager::getInstance().getRenderer();
}

// A missing name becomes an empty string, because the result goes to %s in log calls and into a
// std::string, and neither may be given a null pointer.
const char* nameOf(ResourceData& resource) {
    return resource.getName() ? resource.getName() : "";
}

// Builds the value byte by byte, so the result depends neither on the host's byte order nor on the
// alignment of the pointer. The bytes 10 02 00 00 (hex) give 0x210, which is 528. Four readable
// bytes are required.
std::uint32_t little32(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

// The four magic bytes and the 124-byte header that follows them. Pixel data starts here, and the
// field offsets used below count from the magic, not from the header after it.
constexpr std::uint32_t kDdsHeaderSize = 128;
constexpr std::uint32_t kDdsMagic = MAKEFOURCC('D', 'D', 'S', ' ');
constexpr std::uint32_t kDdsCubeMap = 0x200; // caps2

// The block size and Direct3D format of a DXT FourCC; false for any other code.
bool dxtFormat(std::uint32_t code, std::uint32_t& blockBytes, D3DFORMAT& format) {
    switch (code) {
    case D3DFMT_DXT1:
        blockBytes = 8;
        break;
    case D3DFMT_DXT3:
    case D3DFMT_DXT5:
        blockBytes = 16;
        break;
    default:
        return false;
    }
    // The cast is valid because Direct3D 9 defines its DXT formats by the FourCC values
    // themselves.
    format = D3DFORMAT(code);
    return true;
}

// What a load creates with: the renderer and its device, and the usage and pool of loaded
// textures: managed, or dynamic in the default pool on the extended device, which has no
// managed pool.
struct LoadTarget {
    Renderer* renderer = nullptr;
    IDirect3DDevice9* device = nullptr;
    bool extended = false;
    DWORD usage = 0;
    D3DPOOL pool = D3DPOOL_MANAGED;
};

// Without a renderer the device stays null. The loaders test for that and take their ordinary
// creation-failure path, so no separate error is needed here.
LoadTarget loadTarget() {
    LoadTarget target;
    target.renderer = currentRenderer();
    if (target.renderer) {
        target.device = target.renderer->getDevice();
        target.extended = target.renderer->isDeviceEx();
    }
    if (target.extended) {
        // A texture in the default pool can be locked by the CPU only if it is dynamic, and the
        // loaders fill textures through LockRect and LockBox. Usage and pool therefore have to
        // change together.
        target.usage = D3DUSAGE_DYNAMIC;
        target.pool = D3DPOOL_DEFAULT;
    }
    return target;
}

// Opening a decoded image by the resource's type; null (logged) when there is none.
std::unique_ptr<ImageData> openImage(ResourceData& resource) {
    if (!resource.isValid()) {
        logger().error("Can't open image file '%s'\n", nameOf(resource));
        return nullptr;
    }
    switch (resource.getType()) {
    case RESOURCE_TGA:
        return std::make_unique<TGAImage>(resource);
    case RESOURCE_JPG:
        return std::make_unique<JPGImage>(resource);
    case RESOURCE_DDS:
        return std::make_unique<DDSImage>(resource);
    case RESOURCE_PNG:
        return std::make_unique<PNGImage>(resource);
    default:
        logger().error("Unknown image format of file '%s'\n", nameOf(resource));
        return nullptr;
    }
}

// One texel of A8R8G8B8 (blue, green, red, alpha in memory) from a red-first pixel, or from a
// blue-first one (TGA's order).
void writeTexel(std::uint8_t* out, const std::uint8_t* pixel, bool hasAlpha, bool blueFirst) {
    out[0] = pixel[blueFirst ? 0 : 2];
    out[1] = pixel[1];
    out[2] = pixel[blueFirst ? 2 : 0];
    out[3] = hasAlpha ? pixel[3] : 255;
}

// Copies rows of bytes into locked memory of the given pitch and zeroes what they leave of each
// locked row and of the remaining rows.
void copyBlockRows(std::uint8_t* locked, std::uint32_t pitch, std::uint32_t lockedRows,
                   const std::uint8_t* source, std::uint32_t rowBytes, std::uint32_t rows) {
    // The driver chooses the pitch, so it can differ from the packed row size. Taking the smaller
    // of the two keeps the write inside the locked row and makes the remainder below non-negative.
    // With a pitch of 64, rows of 32 bytes, 4 source rows and 8 locked ones, the first four rows
    // get 32 bytes and 32 zeroes, and the last four are all zero.
    const std::uint32_t copied = std::min(rowBytes, pitch);
    for (std::uint32_t row = 0; row < lockedRows; ++row) {
        std::uint8_t* out = locked + std::size_t(row) * pitch;
        if (row < rows) {
            std::memcpy(out, source + std::size_t(row) * rowBytes, copied);
            std::memset(out + copied, 0, pitch - copied);
        } else {
            std::memset(out, 0, pitch);
        }
    }
}

// The description of a DDS volume or cube map: its size, levels, format and pixel data, stored
// level after level (a cube map's level holds its six faces in order).
struct DDSSurfaceData {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t depth = 0; // 0 for a cube map
    std::uint32_t levels = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    std::uint32_t blockBytes = 0;
    std::vector<std::uint64_t> levelOffsets; // into data
    std::vector<std::uint64_t> levelSizes;   // all faces
    std::unique_ptr<std::uint8_t[]> data;

    bool isCubeMap() const { return depth == 0; }
    std::uint32_t levelWidth(std::uint32_t level) const { return std::max(1u, width >> level); }
    std::uint32_t levelHeight(std::uint32_t level) const { return std::max(1u, height >> level); }
    // A cube map's depth of 0 gives 1 here, so the level loop in readSurfaceData can use the same
    // end condition for both kinds.
    std::uint32_t levelDepth(std::uint32_t level) const { return std::max(1u, depth >> level); }
};

// Reads the header and the data of a DDS volume or cube map from the resource's position;
// false when the header is not DDS, the format is not DXT or the file is short.
bool readSurfaceData(ResourceData& resource, DDSSurfaceData& surface) {
    std::uint8_t header[kDdsHeaderSize];
    // The length is tested first, so a short file is refused before the read, and the magic is
    // looked at only once all 128 bytes have arrived.
    if (resource.getSize() - resource.Tell() < std::int32_t(kDdsHeaderSize) ||
        resource.Read(header, kDdsHeaderSize) != std::int32_t(kDdsHeaderSize) ||
        little32(header) != kDdsMagic)
        return false;
    surface.width = little32(header + 16);
    surface.height = little32(header + 12);
    const bool cube = little32(header + 112) & kDdsCubeMap;
    // A file that gives no depth counts as one slice, which keeps 0 free to mean a cube map.
    // LoadTexture3D later refuses a depth below 2, so a plain two-dimensional DDS ends there.
    surface.depth = cube ? 0 : std::max(1u, little32(header + 24));
    // Writers may leave the level count at zero when there is just the top level, so zero is read
    // as one.
    const std::uint32_t levelCount = std::max(1u, little32(header + 28));
    if (surface.width == 0 || surface.height == 0 ||
        !dxtFormat(little32(header + 84), surface.blockBytes, surface.format))
        return false;

    std::uint64_t total = 0;
    const std::uint64_t available = std::uint64_t(resource.getSize() - resource.Tell());
    // The bound of 32 keeps the shifts in the level helpers below the width of their type, beyond
    // which a shift is undefined. Normally the loop ends sooner, at a level of one texel: 8x4x2
    // goes to 4x2x1, 2x1x1 and 1x1x1, so four levels are kept even if the header claims more.
    for (std::uint32_t level = 0; level < levelCount && level < 32; ++level) {
        const std::uint32_t w = surface.levelWidth(level), h = surface.levelHeight(level);
        const std::uint32_t d = surface.levelDepth(level);
        const std::uint64_t face = dxtLevelBytes(w, h, surface.blockBytes);
        const std::uint64_t size = cube ? face * 6 : face * d;
        // Tested before the level is recorded, so total never passes the bytes left in the file.
        // The allocation below is thereby bounded by the file's real length and not by what its
        // header claims.
        if (total + size > available)
            return false;
        surface.levelOffsets.push_back(total);
        surface.levelSizes.push_back(size);
        total += size;
        ++surface.levels;
        if (w == 1 && h == 1 && d == 1)
            break;
    }
    // The nothrow form turns a failed allocation into a false return, which the callers already
    // handle, where the plain form would throw through them.
    surface.data.reset(new (std::nothrow) std::uint8_t[total]);
    if (!surface.data)
        return false;
    if (!cube) {
        // A volume is stored level after level in the file as well, so one read puts it in the
        // layout that levelOffsets describes.
        return resource.Read(surface.data.get(), std::int32_t(total)) == std::int32_t(total);
    }
    // The file holds each face with all its levels; the description keeps levels together.
    for (std::uint32_t face = 0; face < 6; ++face) {
        for (std::uint32_t level = 0; level < surface.levels; ++level) {
            const std::uint64_t faceBytes = surface.levelSizes[level] / 6;
            std::uint8_t* out = surface.data.get() + surface.levelOffsets[level] + face * faceBytes;
            if (resource.Read(out, std::int32_t(faceBytes)) != std::int32_t(faceBytes))
                return false;
        }
    }
    return true;
}

} // namespace

// ---- 2-D textures from resources ------------------------------------------------------------

bool DirectX9Texture::LoadTexture2D(ResourceData& resource) {
    if (!resource.isValid())
        return false;
    // Taken from the full resource name, before the extension is cut off for the texture's own
    // name.
    const bool exempt = isQualityExempt(resource.getName());
    std::string baseName = nameOf(resource);
    if (std::size_t dot = baseName.rfind('.'); dot != std::string::npos)
        baseName.erase(dot);
    setName(baseName.c_str());
    kind = static_cast<std::int32_t>(TextureKind::Texture2D);
    switch (resource.getType()) {
    case RESOURCE_CRN:
        return uploadCrn(resource);
    case RESOURCE_DDS: {
        const auto* file = reinterpret_cast<const std::uint8_t*>(resource.data());
        // Absent data is passed on with size 0, so uploadDds refuses and logs it through the same
        // check as a short file.
        return uploadDds(file, file ? std::uint64_t(resource.getSize()) : 0, nameOf(resource));
    }
    default:
        return uploadImage(resource, exempt);
    }
}

bool DirectX9Texture::uploadImage(ResourceData& resource, bool exempt) {
    std::unique_ptr<ImageData> image = openImage(resource);
    // The sizes are signed in the image, so they are tested before the casts below, which would
    // turn a negative one into a huge unsigned size.
    if (!image || image->width <= 0 || image->height <= 0)
        return false;
    const std::uint32_t imageWidth = std::uint32_t(image->width);
    const std::uint32_t imageHeight = std::uint32_t(image->height);
    width = imageWidth;
    height = imageHeight;
    // From here width and height describe the texture to create, perhaps smaller than the image.
    // imageWidth and imageHeight keep the decoded size, which the sampling and the retry limit
    // below still need.
    applyQualityDownscale(width, height, FeatureTable::getInstance().getTextureQuality(), mipmaps,
                          exempt);
    const std::int32_t format = image->format;
    if (format != IMAGE_RGBA && format != IMAGE_RGB && format != IMAGE_BGRA &&
        format != IMAGE_BGR) {
        logger().warning("DirectX9Texture::LoadTexture2D() Image format '%d' not supported\n",
                         format);
        return false;
    }
    const bool hasAlpha = format == IMAGE_RGBA || format == IMAGE_BGRA;
    const bool blueFirst = format == IMAGE_BGR || format == IMAGE_BGRA;
    const std::uint32_t bytesPerPixel = hasAlpha ? 4 : 3;
    if (std::uint64_t(image->size) < std::uint64_t(imageWidth) * imageHeight * bytesPerPixel)
        return false; // a decoder never gives less; kept so the sampling below cannot overrun

    const LoadTarget target = loadTarget();
    IDirect3DDevice9* device = target.device;
    DWORD usage = target.usage;
    // Counts the levels below the top one, not all of them: creation asks for levels + 1, and the
    // fill loop runs from 0 to levels inclusive.
    std::int32_t levels = reducedLevelCount(width, height, mipmaps);
    mipLevels = levels;

    // Must come before CreateTexture, which writes a new pointer over the old one without
    // releasing it.
    release();
    for (;;) {
        // Starts as a failure, so that a skipped first attempt leads into the second one, and a
        // missing device leads straight to the error exit.
        HRESULT hr = D3DERR_INVALIDCALL;
        // The extended device skips the explicit level chain and goes directly to generated
        // mipmaps below.
        if (device && !target.extended) {
            hr = device->CreateTexture(width, height, UINT(levels + 1), usage, D3DFMT_A8R8G8B8,
                                       target.pool, &texture, nullptr);
        }
        if (device && FAILED(hr)) {
            // The second attempt lets the runtime build the smaller levels. Setting levels to 0
            // makes the fill loop write the top level alone. The flag and the zero also stay in
            // force for later rounds with a halved size.
            usage |= D3DUSAGE_AUTOGENMIPMAP;
            levels = 0;
            mipLevels = 0;
            hr = device->CreateTexture(width, height, 0, usage, D3DFMT_A8R8G8B8, target.pool,
                                       &texture, nullptr);
        }
        if (SUCCEEDED(hr))
            break;
        // Half the size while the image is at most twice as wide; a side of one texel (or
        // none, after a large quality divisor) cannot be halved.
        if (!device || width < 2 || height < 2 || imageWidth / width > 2) {
            // Two halvings at most follow from the ratio test when the start is the full size:
            // 1024 is retried at 512 (ratio 1 before halving) and at 256 (ratio 2), and a failure
            // there has ratio 4 and ends the load. A texture already reduced for quality gets
            // fewer retries.
            logger().error("%s - %s", DXGetErrorString(hr), DXGetErrorDescription(hr));
            logger().error("_width:%i   _height:%i   mipmapLevel:%i  originalWidth:%i "
                           "originalHeight:%i name:%s",
                           int(width), int(height), 0, int(imageWidth), int(imageHeight),
                           nameOf(resource));
            return false;
        }
        width /= 2;
        height /= 2;
        logger().error("Reloaded %s - %s", DXGetErrorString(hr), DXGetErrorDescription(hr));
        logger().error("Reloaded _width:%i   _height:%i   mipmapLevel:%i  originalWidth:%i "
                       "originalHeight:%i name:%s",
                       int(width), int(height), 0, int(imageWidth), int(imageHeight),
                       nameOf(resource));
    }

    const std::uint8_t* pixels = image->pixels.get();
    // Each level is sampled from the full decoded image, not from the level above, so the levels
    // do not depend on one another.
    for (std::int32_t level = 0; level <= levels; ++level) {
        D3DLOCKED_RECT locked;
        if (FAILED(texture->LockRect(UINT(level), &locked, nullptr, 0))) {
            logger().error("DirectX9Texture::LoadTexture2D() LockRect failed for '%s'",
                           nameOf(resource));
            return false;
        }
        const std::uint32_t levelWidth = std::max(1u, width >> level);
        const std::uint32_t levelHeight = std::max(1u, height >> level);
        // The step is how many image texels lie between two samples. A 1024-texel row for a level
        // 256 wide gives step 4 and 256 columns, the last one reading texel 1020. The lower limit
        // of 1 also keeps the divisions below from dividing by zero.
        const std::uint32_t stepX = std::max(1u, imageWidth / levelWidth);
        const std::uint32_t stepY = std::max(1u, imageHeight / levelHeight);
        // Point sampling; never more texels than the level holds or the image gives.
        const std::uint32_t columns = std::min(levelWidth, imageWidth / stepX);
        const std::uint32_t rows = std::min(levelHeight, imageHeight / stepY);
        for (std::uint32_t y = 0; y < rows; ++y) {
            // The destination row advances by the locked pitch, which may include padding, while
            // the source rows are packed without any.
            std::uint8_t* out =
                static_cast<std::uint8_t*>(locked.pBits) + std::size_t(y) * locked.Pitch;
            const std::uint8_t* source =
                pixels + std::size_t(y) * stepY * imageWidth * bytesPerPixel;
            for (std::uint32_t x = 0; x < columns; ++x)
                writeTexel(out + x * 4, source + std::size_t(x) * stepX * bytesPerPixel, hasAlpha,
                           blueFirst);
        }
        texture->UnlockRect(UINT(level));
    }
    return true;
}

bool DirectX9Texture::uploadCrn(ResourceData& resource) {
    // The kit's notes belong in the engine's log.
    static const bool hooked = [] {
        // A function-local static is initialized once, so the hook is installed at the first CRN
        // load and not again. The lambda captures nothing, which is what lets it convert to a
        // plain function pointer.
        crn::setLogHook([](const char* line) { logger().writeError(line); });
        return true;
    }();
    (void)hooked;
    const char* content = resource.data();
    std::uint32_t ddsSize = 0;
    void* dds = content
                    ? crn::decompressCrnToDds(content, std::uint32_t(resource.getSize()), &ddsSize)
                    : nullptr;
    if (!dds)
        return false;
    // The CRN file takes the DDS path from here, so its level limit, size fitting and padding are
    // the same as for a DDS file.
    bool result = uploadDds(static_cast<const std::uint8_t*>(dds), ddsSize, nameOf(resource));
    // Freed only after uploadDds has returned, since that call reads straight from this buffer.
    // The memory comes from the CRN library and goes back through its own function, on failure
    // too.
    crn::crnlib_free(dds);
    return result;
}

bool DirectX9Texture::uploadDds(const std::uint8_t* file, std::uint64_t size,
                                const char* resourceName) {
    // The header fields are read at fixed offsets up to byte 87, so this length check has to
    // precede them.
    if (!file || size < kDdsHeaderSize) {
        logger().error("DirectX9Texture::LoadTexture2D() DDS data of '%s' is too short\n",
                       resourceName);
        return false;
    }
    const std::uint32_t headerHeight = little32(file + 12);
    const std::uint32_t headerWidth = little32(file + 16);
    const std::uint32_t mipCount = little32(file + 28);
    kind = static_cast<std::int32_t>(TextureKind::Texture2D);
    std::uint32_t blockBytes = 16;
    D3DFORMAT format;
    // At most four levels are used: a header count of 10 gives 4, and a count of 0 gives 1.
    std::int32_t levels = std::min<std::uint32_t>(mipCount ? mipCount : 1, 4);
    if (!dxtFormat(little32(file + 84), blockBytes, format)) {
        logger().error("DirectX9Texture::LoadTexture2D() '%s' holds no DXT1, DXT3 or DXT5 data\n",
                       resourceName);
        return false;
    }

    const LoadTarget target = loadTarget();
    Renderer* renderer = target.renderer;
    std::uint32_t maxWidth = 0, maxHeight = 0;
    if (renderer)
        renderer->getMaxTextureSize(maxWidth, maxHeight);
    std::uint32_t fittedWidth = headerWidth, fittedHeight = headerHeight;
    // Returns how many of the largest levels to leave out, and lowers the fitted size to match.
    // The skipped count is needed again below, to step over those levels in the file.
    const std::int32_t skipped = fitToMaximum(fittedWidth, fittedHeight, maxWidth, maxHeight);
    if (skipped) {
        // Four levels with one skipped leave three. If the subtraction would leave none, the count
        // is kept, and the length check below decides whether the file really holds that much
        // data.
        if (levels - skipped > 0)
            levels -= skipped;
        logger().error("corrected texture size, skip %i level surface, now size is %ix%i", skipped,
                       int(fittedWidth), int(fittedHeight));
        logger().error("MipMap generated: %i", levels);
    }

    width = fittedWidth;
    height = fittedHeight;
    std::uint32_t textureWidth = fittedWidth, textureHeight = fittedHeight;
    // Reset on each load, so padding from an earlier texture cannot remain when this one needs
    // none.
    addedWidth = addedHeight = 0;
    if (renderer && renderer->padTexturesToPow2()) {
        textureWidth = nextPowerOfTwo(fittedWidth);
        textureHeight = nextPowerOfTwo(fittedHeight);
        // Padding enlarges the texture but not the image: 100x60 placed in 128x64 leaves 28
        // columns and 4 rows. width and height keep the image's own size, and the added sizes
        // record the difference.
        addedWidth = textureWidth - fittedWidth;
        addedHeight = textureHeight - fittedHeight;
        if (addedWidth || addedHeight)
            logger().warning("apply pow2 correction %ix%i -> %ix%i", int(fittedWidth),
                             int(fittedHeight), int(textureWidth), int(textureHeight));
    }

    DWORD usage = target.usage;
    if (renderer && renderer->useAutoMipmaps()) {
        // The runtime makes the smaller levels from the top one, so just that level is taken from
        // the file and the length check below asks for no more.
        usage |= D3DUSAGE_AUTOGENMIPMAP;
        levels = 1;
    }

    // The data of the skipped levels comes first; the file must hold every level read.
    auto halved = [](std::uint32_t side, std::int32_t times) {
        // Shifting a 32-bit value by 32 or more is undefined, and the number of skipped levels is
        // not limited in this function, so such a shift is answered with 0.
        return times < 32 ? side >> times : 0u;
    };
    std::uint64_t offset = kDdsHeaderSize;
    for (std::int32_t level = 0; level < skipped; ++level)
        offset +=
            dxtLevelBytes(halved(headerWidth, level), halved(headerHeight, level), blockBytes);
    // Starts from the offset past the header and the skipped levels, so the sum is a position in
    // the file that can be compared directly with its size. It is 64 bits wide so that large
    // header sizes do not wrap at 32 bits.
    std::uint64_t needed = offset;
    for (std::int32_t level = 0; level < levels; ++level)
        needed += dxtLevelBytes(fittedWidth >> level, fittedHeight >> level, blockBytes);
    if (needed > size) {
        logger().error("DirectX9Texture::LoadTexture2D() '%s' holds %llu bytes, its levels "
                       "need %llu\n",
                       resourceName, static_cast<unsigned long long>(size),
                       static_cast<unsigned long long>(needed));
        return false;
    }

    // Stands after the length check, so a file refused for its size is turned away before the
    // present texture is released.
    release();
    HRESULT hr = target.device
                     ? target.device->CreateTexture(textureWidth, textureHeight, UINT(levels),
                                                    usage, format, target.pool, &texture, nullptr)
                     : D3DERR_INVALIDCALL;
    if (FAILED(hr)) {
        logger().error("Error string:%s description:%s", DXGetErrorString(hr),
                       DXGetErrorDescription(hr));
        logger().error("size:%ix%i _mipMapLevel:%i", int(textureWidth), int(textureHeight), levels);
        return false;
    }
    mipLevels = levels;

    for (std::int32_t level = 0; level < levels; ++level) {
        const std::uint32_t dataWidth = fittedWidth >> level, dataHeight = fittedHeight >> level;
        // DXT data is counted in 4x4 blocks, with partial blocks rounded up. A DXT1 level 256 wide
        // and high has 64 blocks per row, 512 bytes, and 64 rows, 32768 bytes in all; the next
        // level takes 256 bytes by 32 rows, 8192.
        const std::uint32_t rowBytes = ((dataWidth + 3) / 4) * blockBytes;
        const std::uint32_t rows = (dataHeight + 3) / 4;
        // Each level of its own: a level that cannot be locked leaves the next one in place.
        const std::uint8_t* source = file + offset;
        offset += std::uint64_t(rowBytes) * rows;
        D3DLOCKED_RECT locked;
        if (FAILED(texture->LockRect(UINT(level), &locked, nullptr, 0))) {
            logger().error("LockRect failed:%i", level);
            continue;
        }
        // Uses the padded height, whereas rows uses the image's. An image 60 high padded to 64 has
        // 15 block rows of data and 16 locked ones, and copyBlockRows clears the sixteenth so it
        // does not show leftover memory.
        const std::uint32_t lockedRows = (std::max(1u, textureHeight >> level) + 3) / 4;
        copyBlockRows(static_cast<std::uint8_t*>(locked.pBits), std::uint32_t(locked.Pitch),
                      lockedRows, source, rowBytes, std::min(rows, lockedRows));
        texture->UnlockRect(UINT(level));
    }
    width = fittedWidth;
    height = fittedHeight;
    return true;
}

// ---- Raw pixels -----------------------------------------------------------------------------

bool DirectX9Texture::LoadTexture2D(std::uint32_t newWidth, std::uint32_t newHeight,
                                    std::int32_t format, const std::uint8_t* pixels,
                                    bool retainCopy) {
    kind = static_cast<std::int32_t>(TextureKind::Texture2D);
    width = newWidth;
    height = newHeight;
    // Zero stands for an unsupported format and is caught just below, before it can enter the size
    // calculation.
    std::uint32_t bytesPerPixel = format == RAW_PIXELS_BGR     ? 3
                                  : format == RAW_PIXELS_BGRA  ? 4
                                  : format == RAW_PIXELS_ALPHA ? 1
                                                               : 0;
    if (bytesPerPixel == 0) {
        logger().warning("DirectX9Texture::LoadTexture2D() Image format '%d' not supported\n",
                         format);
        return false;
    }
    // Widened before multiplying, because 65536x65536 would already wrap to 0 in 32 bits. The next
    // test rejects empty sizes and anything above the signed 32-bit range.
    const std::uint64_t bytes = std::uint64_t(newWidth) * newHeight * bytesPerPixel;
    if (!pixels || bytes == 0 || bytes > std::uint64_t(INT32_MAX))
        return false;

    const LoadTarget target = loadTarget();
    IDirect3DDevice9* device = target.device;
    DWORD usage = D3DUSAGE_AUTOGENMIPMAP;
    D3DPOOL pool = D3DPOOL_MANAGED;
    // The extended device is tested first, so retainCopy has no effect there and the copy fields
    // stay as they were.
    if (target.extended) {
        usage = D3DUSAGE_AUTOGENMIPMAP | D3DUSAGE_DYNAMIC;
        pool = D3DPOOL_DEFAULT;
    } else if (retainCopy) {
        usage = 0;
        // The re-upload after a reset passes the copy itself.
        if (pixels != pixelCopy.get()) {
            // Reached only when the source is not the stored copy. Resetting with that copy as the
            // source would free the very bytes about to be read.
            pixelCopy.reset(new (std::nothrow) std::uint8_t[bytes]);
            if (!pixelCopy) {
                pixelCopyKept = false;
                return false;
            }
            std::memcpy(pixelCopy.get(), pixels, bytes);
        }
        // Size and format are stored along with the bytes, since the packed copy cannot be
        // interpreted without them.
        copyFormat = format;
        copyWidth = std::int32_t(newWidth);
        copyHeight = newHeight;
        pixelCopyKept = true;
    }

    release();
    HRESULT hr = device ? device->CreateTexture(newWidth, newHeight, 0, usage, D3DFMT_A8R8G8B8,
                                                pool, &texture, nullptr)
                        : D3DERR_INVALIDCALL;
    if (FAILED(hr)) {
        logger().error("DirectX9Texture::LoadTexture2D() Create texture failed\n");
        return false;
    }
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0)))
        return false;
    for (std::uint32_t y = 0; y < newHeight; ++y) {
        std::uint8_t* out =
            static_cast<std::uint8_t*>(locked.pBits) + std::size_t(y) * locked.Pitch;
        const std::uint8_t* in = pixels + std::size_t(y) * newWidth * bytesPerPixel;
        // Four-byte pixels already have the texture's byte order, so the whole row is copied at
        // once. The other two formats must be widened texel by texel.
        if (bytesPerPixel == 4) {
            std::memcpy(out, in, std::size_t(newWidth) * 4);
            continue;
        }
        for (std::uint32_t x = 0; x < newWidth; ++x, out += 4) {
            if (bytesPerPixel == 3) {
                out[0] = in[3 * x];
                out[1] = in[3 * x + 1];
                out[2] = in[3 * x + 2];
                out[3] = 255;
            } else {
                // Alpha-only pixels become white with the given alpha, so a tint multiplied with
                // the texture keeps its colour. The value 128 is stored as 255, 255, 255, 128.
                out[0] = out[1] = out[2] = 255;
                out[3] = in[x];
            }
        }
    }
    texture->UnlockRect(0);
    // Comes after the unlock, because generated levels are derived from the finished top level.
    texture->GenerateMipSubLevels();
    return true;
}

// ---- Volumes and cube maps ------------------------------------------------------------------

bool DirectX9Texture::LoadTexture3D(ResourceData& resource) {
    if (resource.getType() != RESOURCE_DDS)
        return false;
    kind = static_cast<std::int32_t>(TextureKind::Volume);
    DDSSurfaceData surface;
    // A failed read is not reported here. It skips creation below, leaves hr as a failure and so
    // shares the warning and false return with a failed creation.
    bool described = readSurfaceData(resource, surface);
    if (described && (surface.isCubeMap() || surface.depth < 2)) {
        logger().error("DirectX9Texture::LoadTexture3D() '%s' is not a volume texture\n",
                       nameOf(resource));
        return false;
    }
    const LoadTarget target = loadTarget();
    HRESULT hr = D3DERR_INVALIDCALL;
    if (target.device && described) {
        hr = target.device->CreateVolumeTexture(surface.width, surface.height, surface.depth,
                                                surface.levels, target.usage, surface.format,
                                                target.pool, &volumeTexture, nullptr);
    }
    if (FAILED(hr)) {
        logger().warning("DirectX9Texture::LoadCubeMap() Failed to load texture from memory\n");
        return false;
    }
    // Sizes are recomputed for each level, and the slice count shrinks too: a depth of 4 gives 4,
    // 2 and 1 slices. A level that cannot be locked is passed over, and the others still find
    // their data through levelOffsets.
    for (std::uint32_t level = 0; level < surface.levels; ++level) {
        D3DLOCKED_BOX locked;
        if (FAILED(volumeTexture->LockBox(level, &locked, nullptr, 0)))
            continue;
        const std::uint32_t rowBytes = ((surface.levelWidth(level) + 3) / 4) * surface.blockBytes;
        const std::uint32_t rows = (surface.levelHeight(level) + 3) / 4;
        const std::uint8_t* source = surface.data.get() + surface.levelOffsets[level];
        for (std::uint32_t slice = 0; slice < surface.levelDepth(level); ++slice) {
            // The locked memory has its own distance between slices, while the source slices are
            // packed. For an 8x8 DXT1 level a row is 16 bytes and there are 2 rows, so slice 3
            // starts at source byte 96.
            auto* out =
                static_cast<std::uint8_t*>(locked.pBits) + std::size_t(slice) * locked.SlicePitch;
            copyBlockRows(out, std::uint32_t(locked.RowPitch), rows,
                          source + std::size_t(slice) * rowBytes * rows, rowBytes, rows);
        }
        volumeTexture->UnlockBox(level);
    }
    return true;
}

bool DirectX9Texture::LoadCubeMap(ResourceData& resource) {
    if (resource.getType() != RESOURCE_DDS)
        return false;
    kind = static_cast<std::int32_t>(TextureKind::Cube);
    DDSSurfaceData surface;
    bool described = readSurfaceData(resource, surface);
    // Direct3D takes a single edge length for a cube texture, so faces that are not square cannot
    // be represented and are refused before creation.
    if (described && (!surface.isCubeMap() || surface.width != surface.height)) {
        logger().error("DirectX9Texture::LoadCubeMap() '%s' is not a cube map\n", nameOf(resource));
        return false;
    }
    const LoadTarget target = loadTarget();
    HRESULT hr = D3DERR_INVALIDCALL;
    if (target.device && described) {
        hr = target.device->CreateCubeTexture(surface.width, surface.levels, target.usage,
                                              surface.format, target.pool, &cubeTexture, nullptr);
    }
    if (FAILED(hr)) {
        logger().warning("DirectX9Texture::LoadCubeMap() Failed to load texture from memory\n");
        return false;
    }
    for (std::uint32_t level = 0; level < surface.levels; ++level) {
        const std::uint32_t rowBytes = ((surface.levelWidth(level) + 3) / 4) * surface.blockBytes;
        const std::uint32_t rows = (surface.levelHeight(level) + 3) / 4;
        // levelSizes covers all six faces, so one face is a sixth of it, and the division is exact
        // because the size was made by multiplying by 6.
        const std::uint64_t faceBytes = surface.levelSizes[level] / 6;
        for (std::uint32_t face = 0; face < 6; ++face) {
            D3DLOCKED_RECT locked;
            // The enumeration runs from 0 to 5 as +X, -X, +Y, -Y, +Z, -Z, the same order in which
            // DDS stores the faces, so the index converts directly.
            const auto faceType = D3DCUBEMAP_FACES(face);
            // A face that cannot be locked is skipped without disturbing the rest, as each source
            // address is computed from level and face and not carried along.
            if (FAILED(cubeTexture->LockRect(faceType, level, &locked, nullptr, 0)))
                continue;
            copyBlockRows(static_cast<std::uint8_t*>(locked.pBits), std::uint32_t(locked.Pitch),
                          rows, surface.data.get() + surface.levelOffsets[level] + face * faceBytes,
                          rowBytes, rows);
            cubeTexture->UnlockRect(faceType, level);
        }
    }
    return true;
}

} // namespace ruvo
