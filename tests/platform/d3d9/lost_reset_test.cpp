// Scenes and draws, the lost / not-reset / ok cycle, Reset on the plain and the extended device,
// clears and read-back through the recording device's memory.
#include "recording_fixture.h"

#include <cstring>
#include <functional>

namespace d3d9test {
namespace {

// Addresses a texel by row pitch rather than width, since rows may be padded, and assumes four
// bytes per pixel, so it fits 32-bit formats only. x and y must lie inside the surface.
DWORD pixel(Surface& surface, int x, int y) {
    DWORD value;
    std::memcpy(&value, surface.plane().data() + y * surface.plane().rowPitch() + x * 4, 4);
    return value;
}

// Asks the device on each call because Reset gives it a new back buffer. A reference taken before
// a Reset should be fetched again afterwards.
Surface& backBufferOf(IDirect3DDevice9* device) {
    return *recording::recordingDevice(device)->backBuffer();
}

TEST_F(DeviceTest, LostDeviceAnswersLostThenNotResetUntilReset) {
    // The 2 covers the two TestCooperativeLevel calls below that answer lost; the third moves on
    // to not-reset. The Present and the refused Reset in between do not use up the count.
    recorder().loseDevice(2);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS p = windowedParameters();
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Reset(&p), D3DERR_DEVICELOST); // not yet
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Asking again changes nothing: the device stays in the not-reset state until a Reset
    // succeeds.
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // A lost device takes draws and clears without complaint.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    // Present keeps reporting lost even while TestCooperativeLevel already says not-reset, so a
    // caller cannot tell from Present when a Reset may work.
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

TEST_F(DeviceTest, InjectedResultsReplayInOrderThenTheDeviceAnswers) {
    // Results are queued per method name, so the cooperative-level answers and the Present answers
    // below drain independently.
    session.queueResults("TestCooperativeLevel",
                         {D3DERR_DRIVERINTERNALERROR, D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET});
    // The D3D_OK in the middle is a queued entry like the others and takes its turn before the
    // last failure.
    session.queueResults("Present", {D3DERR_DEVICELOST, D3D_OK, D3DERR_DEVICELOST});
    // Three queued answers, then two from the device itself. The closing D3D_OK values show that
    // replaying a lost or not-reset code does not put the device into that state.
    const HRESULT tests[] = {D3DERR_DRIVERINTERNALERROR, D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET,
                             D3D_OK, D3D_OK};
    for (HRESULT expected : tests)
        EXPECT_EQ(device->TestCooperativeLevel(), expected);
    const HRESULT presents[] = {D3DERR_DEVICELOST, D3D_OK, D3DERR_DEVICELOST, D3D_OK};
    for (HRESULT expected : presents)
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), expected);
}

TEST_F(DeviceTest, PlainDeviceResetFailsWhileDefaultPoolResourcesLive) {
    IDirect3DTexture9* target = nullptr;
    IDirect3DTexture9* managed = nullptr;
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(device->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, &target, nullptr),
              D3D_OK);
    ASSERT_EQ(
        device->CreateTexture(32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr),
        D3D_OK);
    ASSERT_EQ(device->CreateOffscreenPlainSurface(64, 48, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy,
                                                  nullptr),
              D3D_OK);
    D3DPRESENT_PARAMETERS p = windowedParameters(128, 96);
    // Only the render target in the default pool stands in the way here; the managed texture and
    // the system-memory surface are still alive when the later Reset succeeds.
    EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
    // A refused Reset leaves the device not-reset although it was never lost, so another Reset has
    // to succeed before it is usable again.
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    target->Release();
    // A back buffer still held elsewhere blocks the reset as well.
    IDirect3DSurface9* saved = nullptr;
    // GetRenderTarget adds a reference to the back buffer, which must be released before Reset can
    // replace it.
    device->GetRenderTarget(0, &saved);
    EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
    saved->Release();
    ASSERT_EQ(device->Reset(&p), D3D_OK); // managed and system-memory resources may stay
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    // The new width comes from the parameters of the Reset that succeeded.
    EXPECT_EQ(backBufferOf(device).desc().Width, 128u);
    managed->Release();
    copy->Release();
}

TEST_F(RecordingTest, ExtendedDeviceResetKeepsDefaultPoolResources) {
    // The wrapper is needed because a failed ASSERT inside open() returns only from open(), and
    // the test would go on with no device.
    ASSERT_NO_FATAL_FAILURE(open(true));
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, &target, nullptr),
              D3D_OK);
    IDirect3DSurface9* oldBackBuffer = nullptr;
    // Holds the back buffer across the Reset, together with the live default-pool texture: the two
    // conditions that make a plain device refuse.
    device->GetRenderTarget(0, &oldBackBuffer);
    D3DPRESENT_PARAMETERS p = windowedParameters(80, 60);
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    // The old back buffer lives on for its holder; the device has a new one.
    EXPECT_NE(static_cast<IDirect3DSurface9*>(&backBufferOf(device)), oldBackBuffer);
    // A count of zero means the device dropped its own reference during the Reset and this was the
    // last one.
    EXPECT_EQ(oldBackBuffer->Release(), 0u);
    EXPECT_EQ(target->Release(), 0u);
}

TEST_F(DeviceTest, ResetRestoresDefaultsForTheNewSize) {
    // These values differ from the defaults checked below, so a Reset that left the states alone
    // would be noticed.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    device->SetRenderState(D3DRS_LIGHTING, 0);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    device->SetTexture(0, texture);
    // The scene is left open on purpose: Reset must succeed inside it and close it without an
    // EndScene.
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    D3DPRESENT_PARAMETERS p = windowedParameters(100, 50);
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(state().renderStates[D3DRS_CULLMODE], DWORD(D3DCULL_CCW));
    EXPECT_EQ(state().renderStates[D3DRS_LIGHTING], 1u);
    EXPECT_EQ(state().textureStageStates[0][D3DTSS_COLOROP], DWORD(D3DTOP_MODULATE));
    EXPECT_EQ(state().textures[0], nullptr);
    EXPECT_EQ(state().viewport.Width, 100u);
    EXPECT_FALSE(recorder().inScene());
    EXPECT_EQ(recorder().presentParameters().BackBufferHeight, 50u);
    EXPECT_EQ(texture->Release(), 0u); // the reset gave the binding's reference back
}

TEST_F(DeviceTest, ScenesAndDrawsFollowDirect3DRules) {
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    // Room for exactly four vertices at the 20-byte stride set below, and six 16-bit indices in
    // the next buffer. The limits in the case table follow from these sizes.
    ASSERT_EQ(device->CreateVertexBuffer(4 * 20, 0, 0x102, D3DPOOL_MANAGED, &vertices, nullptr),
              D3D_OK);
    ASSERT_EQ(
        device->CreateIndexBuffer(6 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr),
        D3D_OK);
    device->SetFVF(0x102);
    device->SetStreamSource(0, vertices, 0, 20);
    device->SetIndices(indices);
    // Buffers and vertex format are already bound, so the missing scene is the only reason for
    // this failure.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL); // no scene
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    struct Case {
        const char* what;
        std::function<HRESULT()> draw;
        HRESULT result;
    };
    // A strip of 2 triangles reads 4 vertices: from 0 it ends at vertex 3 and fits, from 1 it
    // needs vertex 4 and fails. A list of 2 reads 6 indices, so starting at 3 runs to index 8 of a
    // buffer ending at 5. Base vertex 1 shifts the range 0 to 3 to 1 to 4, again one too far.
    const Case cases[] = {
        {"strip of 4", [&] { return device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2); }, D3D_OK},
        {"past the end", [&] { return device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2); },
         D3DERR_INVALIDCALL},
        {"indexed list of 2",
         [&] { return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2); }, D3D_OK},
        {"indices past the end",
         [&] { return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 3, 2); },
         D3DERR_INVALIDCALL},
        {"base vertex past the end",
         [&] { return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 4, 0, 2); },
         D3DERR_INVALIDCALL},
        {"unknown type", [&] { return device->DrawPrimitive(D3DPRIMITIVETYPE(9), 0, 1); },
         D3DERR_INVALIDCALL},
        {"nothing to draw", [&] { return device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0); },
         D3D_OK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.draw(), c.result) << c.what;
    // Drawing from memory unbinds stream 0 afterwards.
    const float quad[4][5] = {};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, 20), D3D_OK);
    EXPECT_EQ(state().stream.buffer, nullptr);
    // The same call passed as the first case; it fails now because stream 0 has no buffer.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    // Refused calls are counted too: of the three indexed cases, only one succeeded.
    EXPECT_EQ(session.count("DrawIndexedPrimitive"), 3);
    // The index binding holds a reference that would keep the count below from reaching zero. The
    // vertex buffer needs no such step, as DrawPrimitiveUP already unbound it.
    device->SetIndices(nullptr);
    EXPECT_EQ(vertices->Release(), 0u);
    EXPECT_EQ(indices->Release(), 0u);
}

TEST_F(DeviceTest, ClearFillsTheViewportOrTheScissorRectangle) {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0),
              D3D_OK);
    // Covers rows 24 to 47, so row 23 must keep the black of the first clear while row 24 takes
    // the new colour.
    D3DVIEWPORT9 lower{0, 24, 64, 24, 0.0f, 1.0f};
    device->SetViewport(&lower);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233, 1.0f, 0);
    Surface& back = backBufferOf(device);
    EXPECT_EQ(pixel(back, 0, 23), 0xFF000000u);
    EXPECT_EQ(pixel(back, 63, 24), 0xFF112233u);
    RECT scissor{10, 30, 20, 40};
    device->SetScissorRect(&scissor);
    device->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
    // Right and bottom edges are exclusive. Columns 0 to 14 of this rectangle meet columns 10 to
    // 19 and rows 30 to 39 of the scissor, leaving columns 10 to 14 to be filled; the checks below
    // probe both sides of those edges.
    D3DRECT rect{0, 0, 15, 48};
    device->Clear(1, &rect, D3DCLEAR_TARGET, 0xFFABCDEF, 1.0f, 0);
    EXPECT_EQ(pixel(back, 10, 30), 0xFFABCDEFu);
    EXPECT_EQ(pixel(back, 14, 39), 0xFFABCDEFu);
    EXPECT_EQ(pixel(back, 15, 30), 0xFF112233u); // outside the given rectangle
    EXPECT_EQ(pixel(back, 10, 29), 0xFF112233u); // outside the scissor rectangle
    // The shift drops the low eight bits, leaving the 24-bit depth, where 1.0 is all ones.
    EXPECT_EQ(pixel(*recorder().autoDepthStencil(), 0, 0) >> 8, 0xFFFFFFu);
    // A count of one with no rectangle array is refused.
    EXPECT_EQ(device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

TEST_F(RecordingTest, ReadBackResolvesThenCopiesIntoAMatchingSurface) {
    D3DPRESENT_PARAMETERS p = windowedParameters();
    // Must be set before open(), which creates the back buffer with these parameters.
    p.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
    ASSERT_NO_FATAL_FAILURE(open(false, p));
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0);
    IDirect3DSurface9* backBuffer = nullptr;
    IDirect3DSurface9* resolved = nullptr;
    IDirect3DSurface9* copy = nullptr;
    IDirect3DSurface9* small = nullptr;
    device->GetRenderTarget(0, &backBuffer);
    ASSERT_EQ(device->CreateRenderTarget(64, 48, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0,
                                         &resolved, nullptr),
              D3D_OK);
    ASSERT_EQ(device->CreateOffscreenPlainSurface(64, 48, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy,
                                                  nullptr),
              D3D_OK);
    // Differs from the resolved surface in width only, so the refusal below can come from nothing
    // but the size.
    ASSERT_EQ(device->CreateOffscreenPlainSurface(32, 48, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                  &small, nullptr),
              D3D_OK);
    // A multisampled surface cannot be read back before it is resolved.
    EXPECT_EQ(device->GetRenderTargetData(backBuffer, copy), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->StretchRect(backBuffer, nullptr, resolved, nullptr, D3DTEXF_NONE), D3D_OK);
    EXPECT_EQ(device->GetRenderTargetData(resolved, small), D3DERR_INVALIDCALL); // size mismatch
    ASSERT_EQ(device->GetRenderTargetData(resolved, copy), D3D_OK);
    // A one-pixel rectangle at column 5, row 6. pBits then points straight at that pixel, and no
    // pitch arithmetic is needed.
    RECT one{5, 6, 6, 7};
    D3DLOCKED_RECT locked;
    ASSERT_EQ(copy->LockRect(&locked, &one, D3DLOCK_READONLY), D3D_OK);
    DWORD value;
    std::memcpy(&value, locked.pBits, 4);
    EXPECT_EQ(value, 0xFF204060u);
    copy->UnlockRect();
    // Copies only into render targets.
    EXPECT_EQ(device->StretchRect(resolved, nullptr, copy, nullptr, D3DTEXF_NONE),
              D3DERR_INVALIDCALL);
    // The destination is a render target this time, but a surface cannot be copied onto itself.
    EXPECT_EQ(device->StretchRect(resolved, nullptr, resolved, nullptr, D3DTEXF_NONE),
              D3DERR_INVALIDCALL);
    for (IUnknown* object : std::initializer_list<IUnknown*>{backBuffer, resolved, copy, small})
        object->Release();
}

} // namespace
} // namespace d3d9test
