// The layer's resources: buffers, surfaces, textures, vertex declarations and shaders. Each keeps
// its contents in memory: what is written through a lock stays until it is overwritten, and a
// version number grows with every change so a back end knows when to upload again.
//
// Locks follow Direct3D 9: a level can be locked once at a time; render targets, depth surfaces
// and default-pool textures that are not dynamic cannot be locked at all.
#pragma once

#include "d3d9/objects.h"

#include <memory>
#include <vector>

namespace d3d9 {

class DeviceCore;
class BaseTexture;

// What a back end keeps beside a resource (its GL objects, say); destroyed with the resource.
struct BackendData {
    virtual ~BackendData() = default;
};

// An explicit resource's tie to its device: one device reference, and, for the default pool,
// a place in the count that the plain device's Reset checks.
class DeviceLink {
public:
    DeviceLink(DeviceCore& device, bool defaultPool);
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;
    ~DeviceLink();
    DeviceCore& device() const { return *owner; }

private:
    DeviceCore* owner;
    bool counted;
};

// The memory image of one level of a texture, cube face, surface or volume, with its lock.
class Plane {
public:
    // containerVersion, when given, grows with this plane's version (a texture's levels).
    Plane(D3DFORMAT format, UINT width, UINT height, UINT depth, bool lockable,
          std::atomic<std::uint64_t>* containerVersion = nullptr);
    Plane(Plane&&) = default;

    D3DFORMAT format() const { return planeFormat; }
    UINT width() const { return planeWidth; }
    UINT height() const { return planeHeight; }
    UINT depth() const { return planeDepth; }
    UINT rowPitch() const { return pitch; }       // bytes of a row of texels (of 4 x 4 blocks)
    UINT slicePitch() const { return slice; }     // bytes of one depth slice
    UINT rowCount() const { return rows; }        // rows of texels (of blocks) in a slice
    std::uint8_t* data() { return bytes.data(); } // rows top-down, slices front to back
    const std::uint8_t* data() const { return bytes.data(); }
    std::size_t size() const { return bytes.size(); }
    bool isLockable() const { return lockable; }
    bool locked() const { return isLocked; }
    std::uint64_t version() const { return planeVersion; }
    // Marks the bytes as changed by someone other than a lock (the device, a back end).
    void touch();

    // A null rectangle or box is the whole plane; block formats lock whole blocks.
    HRESULT lockRect(const RECT* rect, DWORD flags, D3DLOCKED_RECT* locked);
    HRESULT lockBox(const D3DBOX* box, DWORD flags, D3DLOCKED_BOX* locked);
    HRESULT unlock();

private:
    HRESULT lock(const D3DBOX& box, DWORD flags, void** bits);

    D3DFORMAT planeFormat;
    UINT planeWidth, planeHeight, planeDepth;
    UINT pitch, rows, slice;
    bool lockable;
    bool isLocked = false;
    DWORD lockFlags = 0;
    std::uint64_t planeVersion = 0;
    std::atomic<std::uint64_t>* sharedVersion;
    std::vector<std::uint8_t> bytes;
};

template <class Interface> class BufferObject : public Counted<Interface> {
protected:
    DeviceLink link; // first: released last, after the back end's data

public:
    BufferObject(DeviceCore& device, UINT length, DWORD usage, D3DPOOL pool);
    HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override;
    HRESULT Unlock() override;

    DeviceCore& device() const { return link.device(); }
    UINT length() const { return UINT(bytes.size()); }
    DWORD usage() const { return usageFlags; }
    D3DPOOL pool() const { return poolKind; }
    const std::uint8_t* data() const { return bytes.data(); }
    int lockCount() const { return locks; }
    std::uint64_t version() const { return bufferVersion; }
    // The bytes written through locks since the back end last took the contents, and whether
    // a lock discarded the rest meanwhile (what lies outside the range is then undefined).
    std::size_t changedBegin() const { return changeBegin; }
    std::size_t changedEnd() const { return changeEnd; }
    bool restDiscarded() const { return discarded; }
    // The back end has the contents as they are now.
    void markTaken();
    std::unique_ptr<BackendData> backend;

protected:
    DWORD usageFlags;
    D3DPOOL poolKind;
    std::vector<std::uint8_t> bytes;
    int locks = 0;
    bool writing = false;
    std::uint64_t bufferVersion = 0;
    std::size_t changeBegin = 0;
    std::size_t changeEnd = 0;
    bool discarded = false;
};

class VertexBuffer final : public BufferObject<IDirect3DVertexBuffer9> {
public:
    VertexBuffer(DeviceCore& device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
        : BufferObject(device, length, usage, pool), fvfCode(fvf) {}
    DWORD fvf() const { return fvfCode; }

private:
    DWORD fvfCode;
};

class IndexBuffer final : public BufferObject<IDirect3DIndexBuffer9> {
public:
    IndexBuffer(DeviceCore& device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
        : BufferObject(device, length, usage, pool), indexFormat(format) {}
    D3DFORMAT format() const { return indexFormat; }
    UINT indexSize() const { return indexFormat == D3DFMT_INDEX32 ? 4 : 2; }
    // See vouchForIndexRanges.
    bool rangesVouched() const { return vouched; }
    void vouch() { vouched = true; }

private:
    D3DFORMAT indexFormat;
    bool vouched = false;
};

class Surface final : public IDirect3DSurface9, public ObjectBase {
public:
    // A surface of its own (render target, depth stencil, offscreen plain); holds its device.
    static Surface* makeStandalone(DeviceCore& device, const D3DSURFACE_DESC& desc, bool lockable);
    // The device's back buffer or automatic depth surface: the device holds the first
    // reference, and a surface that outlives its device is detached from it.
    static Surface* makeImplicit(DeviceCore& device, const D3DSURFACE_DESC& desc);
    // A level of a texture or a cube face: its reference count is the texture's.
    Surface(IUnknown& container, BaseTexture& texture, const D3DSURFACE_DESC& desc, bool lockable,
            std::atomic<std::uint64_t>* containerVersion);
    ~Surface() override;

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override;
    HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect() override;

    const D3DSURFACE_DESC& desc() const { return description; }
    Plane& plane() { return image; }
    BaseTexture* texture() const { return containerTexture; }
    bool isImplicit() const { return implicitSurface; }
    ULONG refCount() const;
    // Null once an implicit surface has outlived its device.
    DeviceCore* device() const { return owner; }
    void detach() { owner = nullptr; }
    std::unique_ptr<BackendData> backend;

private:
    Surface(DeviceCore& device, const D3DSURFACE_DESC& desc, bool lockable, bool implicit);

    std::unique_ptr<DeviceLink> link; // standalone surfaces only
    DeviceCore* owner;
    IUnknown* container = nullptr;
    BaseTexture* containerTexture = nullptr;
    bool implicitSurface;
    std::atomic<ULONG> refs{1};
    D3DSURFACE_DESC description;
    Plane image;
};

// What the device and back ends read of any texture.
class BaseTexture {
protected:
    DeviceLink link; // first: released last

public:
    BaseTexture(DeviceCore& device, D3DRESOURCETYPE type, D3DFORMAT format, UINT width, UINT height,
                UINT depth, UINT levels, DWORD usage, D3DPOOL pool);
    virtual ~BaseTexture() = default;

    D3DRESOURCETYPE type() const { return resourceType; }
    D3DFORMAT format() const { return textureFormat; }
    UINT width() const { return textureWidth; }
    UINT height() const { return textureHeight; }
    UINT depth() const { return textureDepth; }
    UINT levels() const { return levelCount; }
    UINT faces() const { return resourceType == D3DRTYPE_CUBETEXTURE ? 6 : 1; }
    DWORD usage() const { return usageFlags; }
    D3DPOOL pool() const { return poolKind; }
    bool lockable() const;
    // Grows whenever the bytes of any level change.
    std::uint64_t version() const { return textureVersion.load(); }
    // Level `level` of face `face` (0 to 5 for a cube, 0 otherwise).
    virtual Plane& plane(UINT face, UINT level) = 0;
    // The texture's reference count (its levels share it).
    virtual ULONG references() const = 0;
    DeviceCore& device() const { return link.device(); }
    std::unique_ptr<BackendData> backend;

protected:
    HRESULT lockLevel(UINT face, UINT level, const RECT* rect, DWORD flags, D3DLOCKED_RECT* locked);
    HRESULT unlockLevel(UINT face, UINT level);
    void generateMipSubLevels(IUnknown* self);

    D3DRESOURCETYPE resourceType;
    D3DFORMAT textureFormat;
    UINT textureWidth, textureHeight, textureDepth, levelCount;
    DWORD usageFlags;
    D3DPOOL poolKind;
    std::atomic<std::uint64_t> textureVersion{0};
};

template <class Interface> class TextureObject : public Counted<Interface>, public BaseTexture {
public:
    using BaseTexture::BaseTexture;
    DWORD GetLevelCount() override { return levels(); }
    void GenerateMipSubLevels() override { generateMipSubLevels(this); }
    ULONG references() const override { return this->refCount(); }
};

class Texture final : public TextureObject<IDirect3DTexture9> {
public:
    Texture(DeviceCore& device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
            D3DPOOL pool);
    HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) override;
    HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                     DWORD Flags) override;
    HRESULT UnlockRect(UINT Level) override;
    Plane& plane(UINT face, UINT level) override;
    Surface& surface(UINT level) { return *surfaces[level]; }

private:
    std::vector<std::unique_ptr<Surface>> surfaces;
};

// Faces in Direct3D's order: +X, -X, +Y, -Y, +Z, -Z.
class CubeTexture final : public TextureObject<IDirect3DCubeTexture9> {
public:
    CubeTexture(DeviceCore& device, UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format,
                D3DPOOL pool);
    HRESULT LockRect(D3DCUBEMAP_FACES FaceType, UINT Level, D3DLOCKED_RECT* pLockedRect,
                     const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect(D3DCUBEMAP_FACES FaceType, UINT Level) override;
    Plane& plane(UINT face, UINT level) override;

private:
    std::vector<std::unique_ptr<Surface>> surfaces; // face after face, levels within a face
};

class VolumeTexture final : public TextureObject<IDirect3DVolumeTexture9> {
public:
    VolumeTexture(DeviceCore& device, UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                  D3DFORMAT format, D3DPOOL pool);
    HRESULT LockBox(UINT Level, D3DLOCKED_BOX* pLockedVolume, const D3DBOX* pBox,
                    DWORD Flags) override;
    HRESULT UnlockBox(UINT Level) override;
    Plane& plane(UINT face, UINT level) override;

private:
    std::vector<Plane> volumes;
};

// The texture behind an interface pointer, or null.
BaseTexture* textureOf(IDirect3DBaseTexture9* texture);

class VertexDeclaration final : public Counted<IDirect3DVertexDeclaration9> {
    DeviceLink link;

public:
    // elements end before the end marker.
    VertexDeclaration(DeviceCore& device, std::vector<D3DVERTEXELEMENT9> elements);
    DeviceCore& device() const { return link.device(); }
    const std::vector<D3DVERTEXELEMENT9>& elements() const { return list; }
    std::unique_ptr<BackendData> backend;

private:
    std::vector<D3DVERTEXELEMENT9> list;
};

// The shader's code as given: GLSL text in our shader files.
template <class Interface> class ShaderObject final : public Counted<Interface> {
    DeviceLink link;

public:
    ShaderObject(DeviceCore& device, const void* code, UINT size)
        : link(device, false), source(static_cast<const char*>(code), size) {}
    DeviceCore& device() const { return link.device(); }
    const std::string& code() const { return source; }
    std::unique_ptr<BackendData> backend;

private:
    std::string source;
};
using VertexShader = ShaderObject<IDirect3DVertexShader9>;
using PixelShader = ShaderObject<IDirect3DPixelShader9>;

} // namespace d3d9
