// Buffers, surfaces, textures, declarations and shaders kept in memory, with Direct3D 9's lock
// rules.
#include "d3d9/resources.h"

#include "d3d9/device_core.h"

#include <algorithm>
#include <mutex>

namespace d3d9 {

// Keeps resource contents in plain memory and applies the lock rules to them. Surfaces and texture
// levels store their bytes in a Plane, buffers in their own array, and a write lock raises a
// version number once it is unlocked, so that users can see the change. Methods that lock or
// describe a resource share one order: take the device lock, report through enterCall, return an
// injected failure, then check arguments and act, so invalid calls are logged too. A DeviceLink
// keeps the device referenced while the resource exists and counts it if it is in the default
// pool.
DeviceLink::DeviceLink(DeviceCore& device, bool defaultPool)
    : owner(&device), counted(defaultPool) {
    owner->AddRef();
    if (counted)
        owner->countDefaultPoolResource(+1);
}

DeviceLink::~DeviceLink() {
    // Must come before Release, which may drop the last reference and destroy the device.
    if (counted)
        owner->countDefaultPoolResource(-1);
    owner->Release();
}

// ---- Plane ----

Plane::Plane(D3DFORMAT format, UINT width, UINT height, UINT depth, bool lockable,
             std::atomic<std::uint64_t>* containerVersion)
    : planeFormat(format), planeWidth(width), planeHeight(height), planeDepth(depth),
      pitch(levelRowPitch(format, width)), rows(levelRowCount(format, height)), slice(pitch * rows),
      lockable(lockable), sharedVersion(containerVersion), bytes(std::size_t(slice) * depth) {}

void Plane::touch() {
    ++planeVersion;
    // Texture levels share one counter, so a change to one level is visible from the texture as a
    // whole.
    if (sharedVersion)
        ++*sharedVersion;
}

// Allows one lock at a time per plane and sets the output pointer only on success. The box is
// half-open and must be non-empty and inside the plane.
HRESULT Plane::lock(const D3DBOX& box, DWORD flags, void** bits) {
    if (!lockable || isLocked)
        return D3DERR_INVALIDCALL;
    if (box.Left >= box.Right || box.Right > planeWidth || box.Top >= box.Bottom ||
        box.Bottom > planeHeight || box.Front >= box.Back || box.Back > planeDepth)
        return D3DERR_INVALIDCALL;
    std::size_t offset = std::size_t(box.Front) * slice;
    if (isBlockFormat(planeFormat)) {
        // Block formats are locked in whole 4 x 4 blocks.
        if (box.Left % 4 != 0 || box.Top % 4 != 0)
            return D3DERR_INVALIDCALL;
        // The pitch covers a row of blocks: in a 16-wide DXT1 plane (pitch 32), Left 4 and Top 8
        // give 2 * 32 + 1 * 8 = 72. Right and Bottom need no alignment.
        offset += std::size_t(box.Top / 4) * pitch +
                  std::size_t(box.Left / 4) * elementBytes(planeFormat);
    } else {
        offset += std::size_t(box.Top) * pitch + std::size_t(box.Left) * elementBytes(planeFormat);
    }
    isLocked = true;
    lockFlags = flags;
    *bits = bytes.data() + offset;
    return D3D_OK;
}

HRESULT Plane::lockRect(const RECT* rect, DWORD flags, D3DLOCKED_RECT* locked) {
    if (!locked)
        return D3DERR_INVALIDCALL;
    D3DBOX box{0, 0, planeWidth, planeHeight, 0, 1};
    if (rect) {
        // Checked before the conversion to unsigned, which would turn -1 into 4294967295.
        if (rect->left < 0 || rect->top < 0 || rect->right < 0 || rect->bottom < 0)
            return D3DERR_INVALIDCALL;
        box = {UINT(rect->left), UINT(rect->top), UINT(rect->right), UINT(rect->bottom), 0, 1};
    }
    HRESULT hr = lock(box, flags, &locked->pBits);
    if (SUCCEEDED(hr))
        locked->Pitch = INT(pitch);
    return hr;
}

HRESULT Plane::lockBox(const D3DBOX* box, DWORD flags, D3DLOCKED_BOX* locked) {
    if (!locked)
        return D3DERR_INVALIDCALL;
    D3DBOX whole{0, 0, planeWidth, planeHeight, 0, planeDepth};
    HRESULT hr = lock(box ? *box : whole, flags, &locked->pBits);
    if (SUCCEEDED(hr)) {
        locked->RowPitch = INT(pitch);
        locked->SlicePitch = INT(slice);
    }
    return hr;
}

HRESULT Plane::unlock() {
    if (!isLocked)
        return D3DERR_INVALIDCALL;
    isLocked = false;
    // The version rises here, not in lock(), because the caller writes through the pointer in
    // between.
    if (!(lockFlags & D3DLOCK_READONLY))
        touch();
    return D3D_OK;
}

// ---- Buffers ----

template <class Interface>
BufferObject<Interface>::BufferObject(DeviceCore& device, UINT length, DWORD usage, D3DPOOL pool)
    : link(device, pool == D3DPOOL_DEFAULT), usageFlags(usage), poolKind(pool), bytes(length) {}

template <class Interface>
HRESULT BufferObject<Interface>::Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData,
                                      DWORD Flags) {
    DeviceCore& device = link.device();
    DeviceLock guard(device.mutex());
    if (HRESULT hr = enterCall(device.sink(), "Lock", this, OffsetToLock, SizeToLock, Flags);
        FAILED(hr))
        return hr;
    // Has to precede the subtraction below, which would wrap for an offset past the end. An offset
    // equal to the size passes and gives an empty range when SizeToLock is 0.
    if (!ppbData || OffsetToLock > bytes.size())
        return D3DERR_INVALIDCALL;
    // Size 0 means up to the end: offset 40 in a 100-byte buffer locks 60 bytes.
    std::size_t size = SizeToLock ? SizeToLock : bytes.size() - OffsetToLock;
    if (OffsetToLock + size > bytes.size())
        return D3DERR_INVALIDCALL;
    // Unlike a Plane, a buffer may be locked again while locked; Unlock counts the locks down.
    ++locks;
    if (!(Flags & D3DLOCK_READONLY)) {
        writing = true;
        const std::size_t end = OffsetToLock + size;
        if (Flags & D3DLOCK_DISCARD) {
            // Only what this lock writes is defined from now on.
            discarded = true;
            // Earlier pending changes drop out of the range; the stored bytes themselves are not
            // cleared.
            changeBegin = OffsetToLock;
            changeEnd = end;
        } else if (changeBegin == changeEnd) {
            // Equal ends mean nothing is pending, so the range starts afresh.
            changeBegin = OffsetToLock;
            changeEnd = end;
        } else {
            // One range spans the writes since the last markTaken or discard: 0 to 16 and then 64
            // to 80 become 0 to 80, with the gap included.
            changeBegin = std::min<std::size_t>(changeBegin, OffsetToLock);
            changeEnd = std::max(changeEnd, end);
        }
    }
    *ppbData = bytes.data() + OffsetToLock;
    return D3D_OK;
}

// Makes both ends of the pending range equal, the state Lock treats as empty. The version and the
// lock count stay as they are.
template <class Interface> void BufferObject<Interface>::markTaken() {
    changeBegin = changeEnd = 0;
    discarded = false;
}

template <class Interface> HRESULT BufferObject<Interface>::Unlock() {
    DeviceCore& device = link.device();
    DeviceLock guard(device.mutex());
    if (HRESULT hr = enterCall(device.sink(), "Unlock", this); FAILED(hr))
        return hr;
    if (locks == 0)
        return D3DERR_INVALIDCALL;
    // A write lock with a read-only lock nested in it raises the version once, at the last Unlock.
    if (--locks == 0 && writing) {
        writing = false;
        ++bufferVersion;
    }
    return D3D_OK;
}

// The template's member bodies are in this file, so both variants must be instantiated here for
// other files to link.
template class BufferObject<IDirect3DVertexBuffer9>;
template class BufferObject<IDirect3DIndexBuffer9>;

void vouchForIndexRanges(IDirect3DIndexBuffer9* buffer) {
    if (auto* indices = dynamic_cast<IndexBuffer*>(buffer))
        indices->vouch();
}

// ---- Surfaces ----

Surface::Surface(DeviceCore& device, const D3DSURFACE_DESC& desc, bool lockable, bool implicit)
    : owner(&device), implicitSurface(implicit), description(desc),
      image(desc.Format, desc.Width, desc.Height, 1, lockable) {}

// A texture level holds no link of its own: the texture's link keeps the device and the texture
// owns the surface, so these pointers stay valid. Writes also raise the texture's version through
// containerVersion.
Surface::Surface(IUnknown& container, BaseTexture& texture, const D3DSURFACE_DESC& desc,
                 bool lockable, std::atomic<std::uint64_t>* containerVersion)
    : owner(&texture.device()), container(&container), containerTexture(&texture),
      implicitSurface(false), description(desc),
      image(desc.Format, desc.Width, desc.Height, 1, lockable, containerVersion) {}

Surface* Surface::makeStandalone(DeviceCore& device, const D3DSURFACE_DESC& desc, bool lockable) {
    // The unique_ptr frees the surface if making the link throws; release() then passes it to the
    // caller.
    std::unique_ptr<Surface> surface(new Surface(device, desc, lockable, false));
    surface->link = std::make_unique<DeviceLink>(device, desc.Pool == D3DPOOL_DEFAULT);
    return surface.release();
}

// Gets no DeviceLink, so it does not keep the device alive, and it cannot be locked. The device is
// told of it here and again when it is destroyed.
Surface* Surface::makeImplicit(DeviceCore& device, const D3DSURFACE_DESC& desc) {
    Surface* surface = new Surface(device, desc, false, true);
    device.registerImplicitSurface(surface);
    return surface;
}

Surface::~Surface() {
    if (implicitSurface && owner)
        owner->forgetImplicitSurface(this);
}

ULONG Surface::AddRef() {
    // A texture level has no life of its own, so its references count on the container and keep
    // the whole texture alive.
    return container ? container->AddRef() : refs.fetch_add(1) + 1;
}

ULONG Surface::Release() {
    // This may destroy the texture and this surface with it, so no member may be used afterwards.
    if (container)
        return container->Release();
    ULONG left = refs.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}

ULONG Surface::refCount() const {
    return containerTexture ? containerTexture->references() : refs.load();
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* pDesc) {
    // Comes first because the lock and the sink belong to the device.
    if (!owner)
        return D3DERR_INVALIDCALL;
    DeviceLock guard(owner->mutex());
    if (HRESULT hr = enterCall(owner->sink(), "GetDesc", this); FAILED(hr))
        return hr;
    if (!pDesc)
        return D3DERR_INVALIDCALL;
    *pDesc = description;
    return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
    if (!owner)
        return D3DERR_INVALIDCALL;
    DeviceLock guard(owner->mutex());
    if (HRESULT hr = enterCall(owner->sink(), "LockRect", this, pRect, Flags); FAILED(hr))
        return hr;
    // readSurface runs before the pointer is handed out, and only if the plane can be locked:
    // during an open lock the caller may still be writing to those bytes.
    if ((description.Usage & D3DUSAGE_RENDERTARGET) && image.isLockable() && !image.locked())
        owner->readSurface(*this);
    return image.lockRect(pRect, Flags, pLockedRect);
}

HRESULT Surface::UnlockRect() {
    if (!owner)
        return D3DERR_INVALIDCALL;
    DeviceLock guard(owner->mutex());
    if (HRESULT hr = enterCall(owner->sink(), "UnlockRect", this); FAILED(hr))
        return hr;
    return image.unlock();
}

// ---- Textures ----

BaseTexture::BaseTexture(DeviceCore& device, D3DRESOURCETYPE type, D3DFORMAT format, UINT width,
                         UINT height, UINT depth, UINT levels, DWORD usage, D3DPOOL pool)
    : link(device, pool == D3DPOOL_DEFAULT), resourceType(type), textureFormat(format),
      textureWidth(width), textureHeight(height), textureDepth(depth), levelCount(levels),
      usageFlags(usage), poolKind(pool) {}

// Render targets are refused first, whatever their pool; default-pool textures then need
// D3DUSAGE_DYNAMIC, those in other pools do not.
bool BaseTexture::lockable() const {
    if (usageFlags & D3DUSAGE_RENDERTARGET)
        return false;
    return poolKind != D3DPOOL_DEFAULT || (usageFlags & D3DUSAGE_DYNAMIC);
}

HRESULT BaseTexture::lockLevel(UINT face, UINT level, const RECT* rect, DWORD flags,
                               D3DLOCKED_RECT* locked) {
    // plane() indexes without a check of its own, so this test guards it.
    if (face >= faces() || level >= levelCount)
        return D3DERR_INVALIDCALL;
    return plane(face, level).lockRect(rect, flags, locked);
}

HRESULT BaseTexture::unlockLevel(UINT face, UINT level) {
    if (face >= faces() || level >= levelCount)
        return D3DERR_INVALIDCALL;
    return plane(face, level).unlock();
}

// self serves only as the object shown in the log. With no return value, an injected failure shows
// only as levels not being generated.
void BaseTexture::generateMipSubLevels(IUnknown* self) {
    DeviceCore& owner = device();
    DeviceLock guard(owner.mutex());
    if (FAILED(enterCall(owner.sink(), "GenerateMipSubLevels", self)))
        return;
    owner.generateMipSubLevels(*this);
}

namespace {

// Each level halves the sides but never goes below 1: level 5 of a 64 x 16 texture is 2 x 1, as 16
// >> 5 is 0.
D3DSURFACE_DESC levelDesc(const BaseTexture& texture, UINT level) {
    return {texture.format(),
            D3DRTYPE_SURFACE,
            texture.usage(),
            texture.pool(),
            D3DMULTISAMPLE_NONE,
            0,
            std::max(1u, texture.width() >> level),
            std::max(1u, texture.height() >> level)};
}

} // namespace

Texture::Texture(DeviceCore& device, UINT width, UINT height, UINT levels, DWORD usage,
                 D3DFORMAT format, D3DPOOL pool)
    : TextureObject(device, D3DRTYPE_TEXTURE, format, width, height, 1, levels, usage, pool) {
    for (UINT level = 0; level < levels; ++level)
        surfaces.push_back(std::make_unique<Surface>(*this, *this, levelDesc(*this, level),
                                                     lockable(), &textureVersion));
}

HRESULT Texture::GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) {
    DeviceLock guard(device().mutex());
    if (HRESULT hr = enterCall(device().sink(), "GetSurfaceLevel", this, Level); FAILED(hr))
        return hr;
    if (!ppSurfaceLevel || Level >= levelCount)
        return D3DERR_INVALIDCALL;
    *ppSurfaceLevel = surfaces[Level].get();
    // The surface shares the texture's count, so the reference goes to the texture and the
    // surface's Release gives it back.
    AddRef();
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
    DeviceLock guard(device().mutex());
    if (HRESULT hr = enterCall(device().sink(), "LockRect", this, Level, pRect, Flags); FAILED(hr))
        return hr;
    return lockLevel(0, Level, pRect, Flags, pLockedRect);
}

HRESULT Texture::UnlockRect(UINT Level) {
    DeviceLock guard(device().mutex());
    if (HRESULT hr = enterCall(device().sink(), "UnlockRect", this, Level); FAILED(hr))
        return hr;
    return unlockLevel(0, Level);
}

Plane& Texture::plane(UINT, UINT level) {
    return surfaces[level]->plane();
}

CubeTexture::CubeTexture(DeviceCore& device, UINT edgeLength, UINT levels, DWORD usage,
                         D3DFORMAT format, D3DPOOL pool)
    : TextureObject(device, D3DRTYPE_CUBETEXTURE, format, edgeLength, edgeLength, 1, levels, usage,
                    pool) {
    // Stored face by face, each with its full set of levels; plane() relies on this order.
    for (UINT face = 0; face < 6; ++face)
        for (UINT level = 0; level < levels; ++level)
            surfaces.push_back(std::make_unique<Surface>(*this, *this, levelDesc(*this, level),
                                                         lockable(), &textureVersion));
}

HRESULT CubeTexture::LockRect(D3DCUBEMAP_FACES FaceType, UINT Level, D3DLOCKED_RECT* pLockedRect,
                              const RECT* pRect, DWORD Flags) {
    DeviceLock guard(device().mutex());
    if (HRESULT hr = enterCall(device().sink(), "LockRect", this, FaceType, Level, pRect, Flags);
        FAILED(hr))
        return hr;
    return lockLevel(FaceType, Level, pRect, Flags, pLockedRect);
}

HRESULT CubeTexture::UnlockRect(D3DCUBEMAP_FACES FaceType, UINT Level) {
    DeviceLock guard(device().mutex());
    if (HRESULT hr = enterCall(device().sink(), "UnlockRect", this, FaceType, Level); FAILED(hr))
        return hr;
    return unlockLevel(FaceType, Level);
}

Plane& CubeTexture::plane(UINT face, UINT level) {
    // With 4 levels, face 2 at level 1 is entry 2 * 4 + 1 = 9.
    return surfaces[std::size_t(face) * levelCount + level]->plane();
}

VolumeTexture::VolumeTexture(DeviceCore& device, UINT width, UINT height, UINT depth, UINT levels,
                             DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : TextureObject(device, D3DRTYPE_VOLUMETEXTURE, format, width, height, depth, levels, usage,
                    pool) {
    // Planes are stored by value, so reserving keeps them from being moved as the list grows.
    volumes.reserve(levels);
    for (UINT level = 0; level < levels; ++level)
        volumes.emplace_back(format, std::max(1u, width >> level), std::max(1u, height >> level),
                             std::max(1u, depth >> level), lockable(), &textureVersion);
}

HRESULT VolumeTexture::LockBox(UINT Level, D3DLOCKED_BOX* pLockedVolume, const D3DBOX* pBox,
                               DWORD Flags) {
    DeviceLock guard(device().mutex());
    if (HRESULT hr = enterCall(device().sink(), "LockBox", this, Level, pBox, Flags); FAILED(hr))
        return hr;
    // Checked here because lockLevel can lock only a rectangle of the first slice, while this
    // needs a box.
    if (Level >= levelCount)
        return D3DERR_INVALIDCALL;
    return volumes[Level].lockBox(pBox, Flags, pLockedVolume);
}

HRESULT VolumeTexture::UnlockBox(UINT Level) {
    DeviceLock guard(device().mutex());
    if (HRESULT hr = enterCall(device().sink(), "UnlockBox", this, Level); FAILED(hr))
        return hr;
    return unlockLevel(0, Level);
}

Plane& VolumeTexture::plane(UINT, UINT level) {
    return volumes[level];
}

BaseTexture* textureOf(IDirect3DBaseTexture9* texture) {
    return dynamic_cast<BaseTexture*>(texture);
}

// The false keeps a declaration out of the default-pool count, though it still holds a reference
// on the device.
VertexDeclaration::VertexDeclaration(DeviceCore& device, std::vector<D3DVERTEXELEMENT9> elements)
    : link(device, false), list(std::move(elements)) {}

} // namespace d3d9
