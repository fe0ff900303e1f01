// Resources: bytes kept per level and face, lock rules, size and pool limits, and reference
// counts down to zero.
#include "recording_fixture.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <thread>

namespace d3d9test {
namespace {

// Fills a locked level with a byte pattern particular to (face, level).
void fillLevel(const D3DLOCKED_RECT& locked, UINT rows, UINT rowBytes, int face, int level) {
    // Steps between rows by Pitch but writes just rowBytes, so padding after a row stays
    // untouched. The value is face * 16 + level + 1: the 1 keeps level 0 of face 0 apart from
    // zeroed memory, and the factor 16 keeps faces apart while a chain has at most 16 levels. Face
    // 5, level 1 gives 82, well inside a byte.
    for (UINT y = 0; y < rows; ++y)
        std::memset(static_cast<std::uint8_t*>(locked.pBits) + std::size_t(y) * locked.Pitch,
                    face * 16 + level + 1, rowBytes);
}

bool levelHolds(const D3DLOCKED_RECT& locked, UINT rows, UINT rowBytes, int face, int level) {
    // Repeats the formula of fillLevel, so the two must change together. The byte is compared as
    // an int; a pattern above 255 would be cut short by memset and could then never match here.
    for (UINT y = 0; y < rows; ++y)
        for (UINT x = 0; x < rowBytes; ++x)
            if (static_cast<const std::uint8_t*>(locked.pBits)[std::size_t(y) * locked.Pitch + x] !=
                face * 16 + level + 1)
                return false;
    return true;
}

// The levels run 64x16, 32x8, 16x4, 8x2, 4x1, 2x1, 1x1. The shorter side reaches 1 first and stays
// there, which is why both sizes below are clamped with std::max.
TEST_F(DeviceTest, TextureLevelsKeepTheirBytes) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(
        device->CreateTexture(64, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
        D3D_OK);
    ASSERT_EQ(texture->GetLevelCount(), 7u); // 64 x 16 down to 1 x 1
    BaseTexture* info = textureOf(texture);
    // Taken before the first lock, so the later checks count the steps made here and do not depend
    // on the value a new texture starts with.
    std::uint64_t version = info->version();
    for (UINT level = 0; level < 7; ++level) {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
        // Four bytes per texel with no padding: level 3 is 8 texels wide and has a pitch of 32,
        // level 6 is 1 texel wide and has a pitch of 4.
        EXPECT_EQ(locked.Pitch, INT(std::max(1u, 64u >> level) * 4));
        fillLevel(locked, std::max(1u, 16u >> level), std::max(1u, 64u >> level) * 4, 0, level);
        ASSERT_EQ(texture->UnlockRect(level), D3D_OK);
    }
    // One step for each of the seven writing lock and unlock pairs.
    EXPECT_EQ(info->version(), version + 7);
    // Reading waits until the whole chain is written. Had two levels shared storage, the later
    // write would have spoiled the earlier pattern, which checking each level straight after its
    // own write would miss.
    for (UINT level = 0; level < 7; ++level) {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        EXPECT_TRUE(levelHolds(locked, std::max(1u, 16u >> level), std::max(1u, 64u >> level) * 4,
                               0, level))
            << "level " << level;
        texture->UnlockRect(level);
    }
    EXPECT_EQ(info->version(), version + 7); // reading changes nothing
    // A rectangle starts where it says.
    D3DLOCKED_RECT whole, part;
    // This lock serves to learn the address of the first texel. It is given back at once because a
    // level takes one lock at a time; the address is later compared but not read through, and the
    // comparison relies on the storage staying in place between locks.
    texture->LockRect(0, &whole, nullptr, D3DLOCK_READONLY);
    texture->UnlockRect(0);
    RECT rect{3, 2, 10, 5};
    ASSERT_EQ(texture->LockRect(0, &part, &rect, 0), D3D_OK);
    // Two rows of 64 * 4 = 256 bytes and three texels of 4 bytes: 524 bytes from the start of the
    // level.
    EXPECT_EQ(static_cast<std::uint8_t*>(part.pBits) - static_cast<std::uint8_t*>(whole.pBits),
              2 * 256 + 3 * 4);
    EXPECT_EQ(texture->LockRect(0, &part, nullptr, 0), D3DERR_INVALIDCALL); // already locked
    // Pairs with the rectangle's lock, which the refused second lock has not disturbed. The next
    // unlock therefore finds nothing locked and is refused.
    texture->UnlockRect(0);
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
    // The left edge lies inside the level and the right edge one texel past its width of 64. Such
    // a rectangle is refused, not clipped.
    RECT outside{60, 0, 65, 1};
    EXPECT_EQ(texture->LockRect(0, &part, &outside, 0), D3DERR_INVALIDCALL);
    // Valid levels are 0 to 6, so 7 is the first one past the end.
    EXPECT_EQ(texture->LockRect(7, &part, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->Release(), 0u);
}

// The compressed formats store blocks of 4 x 4 texels, 8 bytes each for DXT1 and 16 for DXT3 and
// DXT5. Pitch is thus the size of one row of blocks, and a level has a quarter as many such rows
// as texel rows, rounded up.
TEST_F(DeviceTest, BlockFormatsLockRowsOfBlocks) {
    struct Case {
        D3DFORMAT format;
        INT pitch; // 100 texels: 25 blocks
    };
    for (Case c : {Case{D3DFMT_DXT1, 25 * 8}, Case{D3DFMT_DXT3, 25 * 16}, Case{D3DFMT_DXT5, 400}}) {
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(
            device->CreateTexture(100, 60, 2, 0, c.format, D3DPOOL_MANAGED, &texture, nullptr),
            D3D_OK);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        EXPECT_EQ(locked.Pitch, c.pitch);
        texture->UnlockRect(0);
        // Level 0 has 60 texel rows, exactly 15 rows of blocks. Level 1 has 30, and 30 / 4 = 7.5
        // must round up, or the last two texel rows would have no storage.
        EXPECT_EQ(textureOf(texture)->plane(0, 0).rowCount(), 15u);
        EXPECT_EQ(textureOf(texture)->plane(0, 1).rowCount(), 8u); // 30 rows: 8 blocks
        // The left edge, 2, is the one edge that is not a multiple of 4; the other three fit the
        // block grid, so the refusal can be put down to it.
        RECT misaligned{2, 0, 8, 4};
        EXPECT_EQ(texture->LockRect(0, &locked, &misaligned, 0), D3DERR_INVALIDCALL);
        EXPECT_EQ(texture->Release(), 0u);
    }
}

TEST_F(DeviceTest, CubeFacesAndVolumeSlicesKeepTheirBytes) {
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(8, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr),
              D3D_OK);
    // Fills the twelve face and level pairs before reading one back, so that storage shared
    // between faces would show. Face 0 gets the bytes 1 and 2, face 1 gets 17 and 18, and so on up
    // to 81 and 82 for face 5.
    for (int face = 0; face < 6; ++face)
        for (int level = 0; level < 2; ++level) {
            D3DLOCKED_RECT locked;
            ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(face), level, &locked, nullptr, 0), D3D_OK);
            fillLevel(locked, 8 >> level, (8 >> level) * 4, face, level);
            cube->UnlockRect(D3DCUBEMAP_FACES(face), level);
        }
    for (int face = 0; face < 6; ++face)
        for (int level = 0; level < 2; ++level) {
            D3DLOCKED_RECT locked;
            cube->LockRect(D3DCUBEMAP_FACES(face), level, &locked, nullptr, D3DLOCK_READONLY);
            EXPECT_TRUE(levelHolds(locked, 8 >> level, (8 >> level) * 4, face, level))
                << "face " << face << " level " << level;
            cube->UnlockRect(D3DCUBEMAP_FACES(face), level);
        }
    D3DLOCKED_RECT locked;
    // Faces are numbered 0 to 5; the cast forms the first number past them, which must be refused
    // and not used as an index.
    EXPECT_EQ(cube->LockRect(D3DCUBEMAP_FACES(6), 0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(cube->Release(), 0u);

    IDirect3DVolumeTexture9* volume = nullptr;
    ASSERT_EQ(
        device->CreateVolumeTexture(8, 4, 4, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &volume, nullptr),
        D3D_OK);
    // The longest side decides the count: 8, 4, 2, 1 makes four levels, with the height and depth
    // held at 1 once they get there.
    EXPECT_EQ(volume->GetLevelCount(), 4u);
    D3DLOCKED_BOX box;
    ASSERT_EQ(volume->LockBox(0, &box, nullptr, 0), D3D_OK);
    EXPECT_EQ(box.RowPitch, 16);   // two DXT1 blocks
    EXPECT_EQ(box.SlicePitch, 16); // one row of blocks
    // A block covers 4 x 4 texels of a single slice, so depth is not divided: four slices of 16
    // bytes make the 64 bytes filled here.
    std::memset(box.pBits, 0xAB, 16 * 4);
    volume->UnlockBox(0);
    // D3DBOX lists left, top, right, bottom, front and back, so this is the full face of slice 3
    // alone. The returned pointer starts at that slice, 48 bytes in, and index 15 below is byte
    // 63, the last one of the volume.
    D3DBOX lastSlice{0, 0, 8, 4, 3, 4};
    ASSERT_EQ(volume->LockBox(0, &box, &lastSlice, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<std::uint8_t*>(box.pBits)[15], 0xAB);
    volume->UnlockBox(0);
    EXPECT_EQ(volume->Release(), 0u);
}

TEST_F(DeviceTest, OnlyLockableResourcesLock) {
    IDirect3DTexture9* managed = nullptr;
    IDirect3DTexture9* dynamicDefault = nullptr;
    IDirect3DTexture9* staticDefault = nullptr;
    IDirect3DTexture9* target = nullptr;
    IDirect3DSurface9* copy = nullptr;
    IDirect3DSurface9* backBuffer = nullptr;
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(
        device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr),
        D3D_OK);
    ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                    &dynamicDefault, nullptr),
              D3D_OK);
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &staticDefault,
                                    nullptr),
              D3D_OK);
    ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, &target, nullptr),
              D3D_OK);
    ASSERT_EQ(device->CreateOffscreenPlainSurface(64, 48, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy,
                                                  nullptr),
              D3D_OK);
    // Both getters hand out a counted reference, so these two surfaces are released at the end
    // like the objects created above, although the device goes on holding them.
    ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
    ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
    struct Case {
        const char* what;
        std::function<HRESULT(D3DLOCKED_RECT*)> lock;
        std::function<void()> unlock;
        bool lockable;
    };
    // The lambdas capture the raw pointer by value, so they stay valid after the helper returns,
    // but they take no reference: the objects must live until the loop over the cases has
    // finished.
    auto textureCase = [](const char* what, IDirect3DTexture9* t, bool lockable) {
        return Case{what, [t](D3DLOCKED_RECT* r) { return t->LockRect(0, r, nullptr, 0); },
                    [t] { t->UnlockRect(0); }, lockable};
    };
    auto surfaceCase = [](const char* what, IDirect3DSurface9* s, bool lockable) {
        return Case{what, [s](D3DLOCKED_RECT* r) { return s->LockRect(r, nullptr, 0); },
                    [s] { s->UnlockRect(); }, lockable};
    };
    const Case cases[] = {
        textureCase("managed texture", managed, true),
        textureCase("dynamic default texture", dynamicDefault, true),
        textureCase("static default texture", staticDefault, false),
        textureCase("render-target texture", target, false),
        surfaceCase("system-memory surface", copy, true),
        surfaceCase("back buffer", backBuffer, false),
        surfaceCase("depth surface", depth, false),
    };
    for (const Case& c : cases) {
        D3DLOCKED_RECT locked;
        EXPECT_EQ(c.lock(&locked), c.lockable ? D3D_OK : D3DERR_INVALIDCALL) << c.what;
        // Unlocks just where a lock was expected to succeed, so that no resource is still locked
        // when it is released below.
        if (c.lockable)
            c.unlock();
    }
    for (IUnknown* object : std::initializer_list<IUnknown*>{managed, dynamicDefault, staticDefault,
                                                             target, copy, backBuffer, depth})
        object->Release();
}

TEST_F(RecordingTest, TextureSizesStopAtTheInjectedLimits) {
    // The limits go in before open() makes the device. That is why this test builds on
    // RecordingTest: DeviceTest opens its device in SetUp, before the test body could change them.
    session.setup().caps.MaxTextureWidth = 1024;
    session.setup().caps.MaxTextureHeight = 512;
    session.setup().caps.MaxVolumeExtent = 16;
    ASSERT_NO_FATAL_FAILURE(open());
    struct Case {
        UINT width, height;
        HRESULT result;
    };
    // The first case sits exactly on both limits and passes. Each of the others breaks one rule: a
    // width of 2048 over 1024, a height of 1024 over 512, and a width of zero.
    for (Case c : {Case{1024, 512, D3D_OK}, Case{2048, 512, D3DERR_INVALIDCALL},
                   Case{1024, 1024, D3DERR_INVALIDCALL}, Case{0, 4, D3DERR_INVALIDCALL}}) {
        // Starts as null in each round, so that after a refusal there is nothing to release.
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device->CreateTexture(c.width, c.height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                        &texture, nullptr),
                  c.result)
            << c.width << " x " << c.height;
        if (texture)
            texture->Release();
    }
    IDirect3DCubeTexture9* cube = nullptr;
    EXPECT_EQ(
        device->CreateCubeTexture(2048, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr),
        D3DERR_INVALIDCALL);
    IDirect3DVolumeTexture9* volume = nullptr;
    // Width and height are exactly at the extent of 16; the depth of 32 alone goes over it.
    EXPECT_EQ(device->CreateVolumeTexture(16, 16, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                          &volume, nullptr),
              D3DERR_INVALIDCALL);
    // A refusal at every size, as a driver may give, comes from an injected failure.
    session.failNext("CreateTexture", D3DERR_OUTOFVIDEOMEMORY, 2);
    IDirect3DTexture9* texture = nullptr;
    // The injected failure was asked for twice, so it uses itself up on these two sizes, both
    // within the limits. The creation at 256 after the loop then goes through, as it would for a
    // caller that halves its size until one is accepted.
    for (UINT width : {1024u, 512u})
        EXPECT_EQ(device->CreateTexture(width, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                        nullptr),
                  D3DERR_OUTOFVIDEOMEMORY);
    ASSERT_EQ(
        device->CreateTexture(256, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
        D3D_OK);
    texture->Release();
}

TEST_F(RecordingTest, CreationFollowsThePoolAndUsageRules) {
    for (bool extended : {false, true}) {
        // Each round opens its own pair of objects, and open() overwrites the two pointers, so the
        // round must release both before the next one starts.
        ASSERT_NO_FATAL_FAILURE(open(extended));
        IDirect3DTexture9* texture = nullptr;
        IDirect3DVertexBuffer9* buffer = nullptr;
        // The extended device has no managed pool.
        HRESULT managed = extended ? D3DERR_INVALIDCALL : D3D_OK;
        EXPECT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &buffer,
                                             nullptr),
                  managed);
        EXPECT_EQ(
            device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            managed);
        // In the extended round both creations were refused and the pointers are still the nulls
        // set above; in the plain round both objects are released.
        for (IUnknown* object : std::initializer_list<IUnknown*>{texture, buffer})
            if (object)
                object->Release();
        struct Case {
            const char* what;
            DWORD usage;
            D3DFORMAT format;
            D3DPOOL pool;
            UINT levels;
        };
        // Each row breaks one rule and is otherwise ordinary, so a wrong result names the rule.
        // For the last row, 8 x 8 gives the levels 8, 4, 2 and 1, so asking for five is one too
        // many.
        const Case refused[] = {
            {"dynamic managed", D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 1},
            {"managed render target", D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 1},
            {"compressed render target", D3DUSAGE_RENDERTARGET, D3DFMT_DXT1, D3DPOOL_DEFAULT, 1},
            {"automatic mipmaps with levels", D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8,
             D3DPOOL_DEFAULT, 3},
            {"depth format", 0, D3DFMT_D24S8, D3DPOOL_DEFAULT, 1},
            {"too many levels", 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, 5},
        };
        for (const Case& c : refused)
            EXPECT_EQ(
                device->CreateTexture(8, 8, c.levels, c.usage, c.format, c.pool, &texture, nullptr),
                D3DERR_INVALIDCALL)
                << c.what;
        // Zero levels is accepted together with automatic mipmaps, unlike the three levels refused
        // above. A full chain from 256 x 64 would have nine levels, yet the texture reports one.
        ASSERT_EQ(device->CreateTexture(256, 64, 0, D3DUSAGE_AUTOGENMIPMAP | D3DUSAGE_DYNAMIC,
                                        D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
                  D3D_OK);
        EXPECT_EQ(texture->GetLevelCount(), 1u); // generated levels are not visible
        texture->GenerateMipSubLevels();
        texture->Release();
        IDirect3DIndexBuffer9* indices = nullptr;
        EXPECT_EQ(
            device->CreateIndexBuffer(64, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &indices, nullptr),
            D3DERR_INVALIDCALL);
        // The handle's value is null, but its address is not: passing a place for a shared handle
        // is what gets refused, in both modes.
        HANDLE shared = nullptr;
        EXPECT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, &buffer, &shared),
                  D3DERR_INVALIDCALL);
        // The largest 32-bit length is answered as a shortage of memory and not as an invalid
        // call, so callers can tell the two apart.
        EXPECT_EQ(device->CreateVertexBuffer(0xFFFFFFFF, 0, 0, D3DPOOL_DEFAULT, &buffer, nullptr),
                  D3DERR_OUTOFVIDEOMEMORY);
        // A resource holds its device, so a count of zero here also shows that nothing made in
        // this round was left over.
        EXPECT_EQ(device->Release(), 0u);
        EXPECT_EQ(d3d->Release(), 0u);
        // TearDown releases whatever these pointers still hold; without the nulls it would release
        // the last round's objects a second time.
        device = nullptr;
        d3d = nullptr;
    }
}

TEST_F(DeviceTest, BuffersKeepBytesAndLockWithinTheirLength) {
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(196608, 0, 0x142, D3DPOOL_MANAGED, &vertices, nullptr),
              D3D_OK);
    ASSERT_EQ(
        device->CreateIndexBuffer(6144, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr),
        D3D_OK);
    // version() and data() belong to the implementing class and not to the Direct3D interface,
    // hence the cast.
    auto* buffer = dynamic_cast<VertexBuffer*>(vertices);
    void* data = nullptr;
    // The buffer is four runs of 49152 bytes, and this locks the second. Starting away from zero
    // lets the checks below tell an offset that is honoured from one that is ignored.
    ASSERT_EQ(vertices->Lock(49152, 49152, &data, D3DLOCK_NOOVERWRITE), D3D_OK);
    std::memset(data, 0x5A, 49152);
    ASSERT_EQ(vertices->Unlock(), D3D_OK);
    EXPECT_EQ(buffer->version(), 1u);
    // The first byte of the locked run and the one just before it: the write began exactly at the
    // offset, and bytes not yet written read as zero.
    EXPECT_EQ(buffer->data()[49152], 0x5A);
    EXPECT_EQ(buffer->data()[49151], 0);
    ASSERT_EQ(vertices->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK); // 0: the whole buffer
    // Direct3D lets a discarding lock lose the old contents; this one is expected to keep them.
    EXPECT_EQ(static_cast<std::uint8_t*>(data)[49152], 0x5A);
    vertices->Unlock();
    // 196600 + 16 is 196616, 8 bytes past the end of 196608. The refusal leaves the buffer
    // unlocked, so the unlock that follows is refused too.
    EXPECT_EQ(vertices->Lock(196600, 16, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vertices->Unlock(), D3DERR_INVALIDCALL);
    EXPECT_EQ(dynamic_cast<IndexBuffer*>(indices)->indexSize(), 2u);
    EXPECT_EQ(vertices->Release(), 0u);
    EXPECT_EQ(indices->Release(), 0u);
}

TEST_F(DeviceTest, ReferenceCountsReachZero) {
    // Taken with the device already open, so its own surfaces are part of the number and the later
    // comparison sees the texture and its levels alone.
    std::size_t before = liveObjectCount();
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(
        device->CreateTexture(16, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
        D3D_OK);
    // Every resource holds its device.
    EXPECT_EQ(device->AddRef(), 3u);
    // Takes back the reference that was added just to read the count. The 3 was the test's own,
    // the texture's and that one; left in place, it would keep the device from reaching zero in
    // TearDown.
    device->Release();
    // A level's count is its texture's.
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(2, &level), D3D_OK);
    // The test's reference, the one taken through the level and the one added here make 3. When
    // the latter two are given back, the level's Release reports 1, the count it shares with its
    // texture.
    EXPECT_EQ(texture->AddRef(), 3u);
    texture->Release();
    EXPECT_EQ(level->Release(), 1u);
    // A bound texture is held by the device until it is unbound.
    ASSERT_EQ(device->SetTexture(1, texture), D3D_OK);
    // The 1 left over is the binding's. From here on the test owns no reference, so the texture
    // pointer must not be used once the stage is cleared in the next step.
    EXPECT_EQ(texture->Release(), 1u);
    ASSERT_EQ(device->SetTexture(1, nullptr), D3D_OK);
    EXPECT_EQ(liveObjectCount(), before); // the texture and its levels are gone
    // Implicit surfaces: the device keeps one reference and the binding another.
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
    // The reference from GetRenderTarget goes; the device's own and the binding's remain.
    EXPECT_EQ(backBuffer->Release(), 2u);
    EXPECT_EQ(device->SetTexture(kMaxSamplers, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, ResourcesMayBeMadeAndFilledOnAnotherThread) {
    // Zeroed so that a creation which fails on the loader thread leaves a null behind for the main
    // thread to find.
    IDirect3DVertexBuffer9* made[8] = {};
    std::thread loader([&] {
        // Iterates by reference, so the new buffers land in the array itself. On failure the
        // thread just ends, and the null check after the join reports it.
        for (IDirect3DVertexBuffer9*& buffer : made) {
            if (FAILED(device->CreateVertexBuffer(1200, D3DUSAGE_WRITEONLY, 0x102, D3DPOOL_MANAGED,
                                                  &buffer, nullptr)))
                return;
            void* data = nullptr;
            buffer->Lock(0, 0, &data, 0);
            std::memset(data, 7, 1200);
            buffer->Unlock();
        }
    });
    // Keeps the main thread calling the device while the loader may be creating buffers. The value
    // flips between 0 and 1, so consecutive calls always differ.
    for (int i = 0; i < 200; ++i)
        device->SetRenderState(D3DRS_LIGHTING, DWORD(i & 1));
    // The array may be read only after the join; before it, the loader could still be writing to
    // the entries.
    loader.join();
    for (IDirect3DVertexBuffer9* buffer : made) {
        ASSERT_NE(buffer, nullptr);
        // Byte 1199 is the last of 1200, so the fill reached the end of the buffer.
        EXPECT_EQ(dynamic_cast<VertexBuffer*>(buffer)->data()[1199], 7);
        EXPECT_EQ(buffer->Release(), 0u);
    }
}

} // namespace
} // namespace d3d9test
