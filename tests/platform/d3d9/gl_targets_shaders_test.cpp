// The GL device's compressed, cube and render-target textures, read-back, multisampling,
// StretchRect, GLSL shader programs and resources made on another thread.
#include "gl_fixture.h"

#include <cstring>
#include <thread>

namespace d3d9test {
namespace {

using GlReadBack = GlTest;
using GlMultisample = GlTest;
using GlShaders = GlTest;
using GlThreads = GlTest;

constexpr D3DCOLOR kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// Collects the log lines written during its lifetime. The hook captures this, so it has to be
// removed before lines is destroyed, and a copy of the object would not receive anything.
// Afterwards no hook is set, whatever was there before.
struct Notes {
    std::string lines;
    Notes() {
        setLogHook([this](const char* line) { lines += line; });
    }
    ~Notes() { setLogHook(nullptr); }
};

// A pixel-space shader pair: vc[0] scales and vc[1] offsets pixel positions into clip space,
// the colour is pc[2] times the texture on s0 (or pc[2] alone).
const char* const kVertexShader = "uniform vec4 vc[8];\n"
                                  "attribute vec4 a_position;\n"
                                  "attribute vec2 a_texcoord0;\n"
                                  "varying vec2 uv;\n"
                                  "void main() {\n"
                                  "    gl_Position = vec4(a_position.xy * vc[0].xy + vc[1].xy,"
                                  " a_position.z, 1.0);\n"
                                  "    uv = a_texcoord0;\n"
                                  "}\n";
const char* const kPixelShader = "uniform vec4 pc[4];\n"
                                 "varying vec2 uv;\n"
                                 "void main() { gl_FragColor = pc[2]; }\n";

// A 16 x 16 render-target texture: drawn into over a blue clear without depth, then shown on
// the back buffer at 32 x 32.
class TargetTest : public GlTest {
protected:
    // Runs after a failed test as well, and tests of this fixture that do not call makeTarget
    // leave the pointers null, hence the check. The references are given up before the base class
    // takes its own things down.
    void TearDown() override {
        for (IUnknown* made : {static_cast<IUnknown*>(level), static_cast<IUnknown*>(backBuffer),
                               static_cast<IUnknown*>(depth), static_cast<IUnknown*>(target)})
            if (made)
                made->Release();
        GlTest::TearDown();
    }
    // The target, and the back buffer and depth surface to come back to.
    void makeTarget() {
        ASSERT_EQ(device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                        D3DPOOL_DEFAULT, &target, nullptr),
                  D3D_OK);
        // GetSurfaceLevel, GetRenderTarget and GetDepthStencilSurface each add a reference for the
        // caller; TearDown releases them.
        ASSERT_EQ(target->GetSurfaceLevel(0, &level), D3D_OK);
        ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
        ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
    }
    // Setting the target also resets the viewport to its 16 x 16 size. Without a depth surface
    // there is nothing to test against, so the depth test goes off until showTarget turns it on
    // again. A failing ASSERT returns only from this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void drawIntoTarget() {
        ASSERT_EQ(device->SetRenderTarget(0, level), D3D_OK);
        ASSERT_EQ(device->SetDepthStencilSurface(nullptr), D3D_OK);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE), D3D_OK);
    }
    // Back on the back buffer, the target drawn over its top left 32 x 32 pixels.
    void showTarget() {
        // The target must stop being drawn into before it is read as a texture, so the back buffer
        // is put back first. That also brings back the back buffer's viewport.
        ASSERT_EQ(device->SetRenderTarget(0, backBuffer), D3D_OK);
        ASSERT_EQ(device->SetDepthStencilSurface(depth), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE), D3D_OK);
        startPicture();
        begin();
        // The texture stays set on stage 0 when this returns; the tests unset it after reading the
        // picture. Each texel covers 2 x 2 pixels, so a probe at (28, 4) reads texel (14, 2).
        ASSERT_EQ(device->SetTexture(0, target), D3D_OK);
        texturedQuad(0, 0, 32, 32, 0, 0, 1, 1);
        end();
    }

    IDirect3DTexture9* target = nullptr;
    IDirect3DSurface9* level = nullptr;
    IDirect3DSurface9* backBuffer = nullptr;
    IDirect3DSurface9* depth = nullptr;
};

using GlTextureKinds = TargetTest;

class ShaderTest : public TargetTest {
protected:
    // Returns null when the program is refused and leaves the result in last, which the next
    // creation overwrites. Check it before making anything else.
    IDirect3DVertexShader9* vertexShader(const char* text) {
        IDirect3DVertexShader9* shader = nullptr;
        // The length counts the closing zero as well as the text.
        last = device->CreateVertexShader(text, UINT(std::strlen(text) + 1), &shader);
        return shader;
    }
    IDirect3DPixelShader9* pixelShader(const char* text) {
        IDirect3DPixelShader9* shader = nullptr;
        last = device->CreatePixelShader(text, UINT(std::strlen(text) + 1), &shader);
        return shader;
    }
    // A position and one texture coordinate, as the programs above read them.
    IDirect3DVertexDeclaration9* positionAndUv() {
        // Three floats of position take 12 bytes, so the texture coordinate begins at offset 12.
        // This is the layout of the TexturedVertex strips drawn with it.
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
            {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
            D3DDECL_END()};
        IDirect3DVertexDeclaration9* declaration = nullptr;
        last = device->CreateVertexDeclaration(elements, &declaration);
        return declaration;
    }
    // vc[0..1] for pixel coordinates over the back buffer, with Direct3D's half-pixel offset.
    void pixelConstants() {
        const float w = float(kWidth), h = float(kHeight);
        // The first four floats are the scale, with y turned over, and the last four the offset.
        // For x = 8 at a width of 64 this gives 8/32 - 1 - 1/64, which is 7.5 on the screen.
        // Direct3D 9 has its pixel centres at whole numbers, so column 8 is the first one covered.
        const float c[8] = {2.0f / w, -2.0f / h, 0, 0, -1.0f - 1.0f / w, 1.0f + 1.0f / h, 0, 0};
        ASSERT_EQ(device->SetVertexShaderConstantF(0, c, 2), D3D_OK);
    }
    // The result of the latest creation through the helpers above.
    HRESULT last = D3D_OK;
};

TEST_F(GlTextureKinds, Dxt1TextureMatchesItsDecodedColours) {
    // One block, four rows: colour 0, colour 1, and the two thirds between them.
    const std::uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF};
    IDirect3DTexture9* dxt = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &dxt, nullptr),
              D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(dxt->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // A 4 x 4 level is a single block of 8 bytes, so one copy fills it and no pitch has to be
    // followed.
    std::memcpy(locked.pBits, block, sizeof block);
    ASSERT_EQ(dxt->UnlockRect(0), D3D_OK);
    startPicture();
    begin();
    ASSERT_EQ(device->SetTexture(0, dxt), D3D_OK);
    // Sixteen pixels for four texels, so each row of the block is 4 pixels high and the probes at
    // y = 2, 6, 10 and 14 stand in the middle of its four rows.
    texturedQuad(0, 0, 16, 16, 0, 0, 1, 1);
    end();
    Image picture = frame();
    EXPECT_TRUE(near(picture.at(8, 2), 0xFF0000));
    EXPECT_TRUE(near(picture.at(8, 6), 0x0000FF));
    // Two thirds red and one third blue: 255 x 2/3 = 170 (0xAA) and 255 / 3 = 85 (0x55), and the
    // row below the other way round. The tolerance leaves room for decoders that round the thirds
    // differently.
    EXPECT_TRUE(near(picture.at(8, 10), 0xAA0055, 4));
    EXPECT_TRUE(near(picture.at(8, 14), 0x5500AA, 4));
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    dxt->Release();
}

// GL counts rows from the bottom and Direct3D from the top, so a target can easily come out upside
// down. The picture differs from top to bottom and from left to right, which makes a flip in
// either direction visible.
TEST_F(GlTextureKinds, RenderTargetTextureIsDrawnUpright) {
    ASSERT_NO_FATAL_FAILURE(makeTarget());
    ASSERT_NO_FATAL_FAILURE(drawIntoTarget());
    // Called with the target already set, because the quads below are given in its 16 x 16 pixels
    // and not in those of the back buffer.
    pixelSpace();
    unlit();
    begin();
    quad(0, 0, 16, 8, kRed); // the top half
    quad(0, 8, 8, 16, kGreen);
    end();
    ASSERT_NO_FATAL_FAILURE(showTarget());
    Image picture = frame();
    EXPECT_TRUE(near(picture.at(4, 4), 0xFF0000));
    EXPECT_TRUE(near(picture.at(28, 4), 0xFF0000));
    // (4, 28) on the back buffer is texel (2, 14) of the target, in the green quad at the lower
    // left. (28, 28) is texel (14, 14), which nothing was drawn over, so it shows the blue clear.
    EXPECT_TRUE(near(picture.at(4, 28), 0x00FF00));
    EXPECT_TRUE(near(picture.at(28, 28), 0x0000FF));
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
}

// Each face has a colour of its own, and eight small squares are drawn, one for each direction.
// The first six point along the axes and tell the faces apart; the last two lean to different
// corners of +X and tell its orientation.
TEST_F(GlTextureKinds, EachCubeFaceLiesWhereItsDirectionPoints) {
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr),
              D3D_OK);
    const D3DCOLOR faces[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                               0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    // The faces are numbered +X, -X, +Y, -Y, +Z, -Z, the same order as the first six directions
    // below, so one index serves the colours and the checks.
    for (DWORD face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(face), 0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                reinterpret_cast<D3DCOLOR*>(static_cast<std::uint8_t*>(locked.pBits) +
                                            y * locked.Pitch)[x] = faces[face];
        if (face == 0) // +X: its top left texel white, to show the face's orientation
            static_cast<D3DCOLOR*>(locked.pBits)[0] = 0xFFFFFFFF;
        ASSERT_EQ(cube->UnlockRect(D3DCUBEMAP_FACES(face), 0), D3D_OK);
    }
    struct CubeVertex {
        float x, y, z, u, v, w;
    };
    startPicture();
    begin();
    ASSERT_EQ(device->SetTexture(0, cube), D3D_OK);
    // Without TEXCOORDSIZE3 a texture coordinate has two floats. The third is needed for the
    // direction and brings the vertex to 24 bytes, the size of CubeVertex.
    ASSERT_EQ(device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0)), D3D_OK);
    // On the +X face u runs against z and v against y. The direction (1, 0.5, 0.5) gives u = v =
    // (1 - 0.5) / 2 = 0.25, the white top left texel, and (1, -0.5, -0.5) gives 0.75 for both, the
    // red one at the bottom right.
    const float directions[8][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0},       {0, -1, 0},
                                    {0, 0, 1}, {0, 0, -1}, {1, 0.5f, 0.5f}, {1, -0.5f, -0.5f}};
    for (int i = 0; i < 8; ++i) {
        const float left = float(i * 8), d0 = directions[i][0], d1 = directions[i][1],
                    d2 = directions[i][2];
        // All four corners carry the same direction, so nothing is interpolated across the square
        // and all of it shows a single texel.
        const CubeVertex strip[4] = {{left, 0, 0.5f, d0, d1, d2},
                                     {left + 8, 0, 0.5f, d0, d1, d2},
                                     {left, 8, 0.5f, d0, d1, d2},
                                     {left + 8, 8, 0.5f, d0, d1, d2}};
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(CubeVertex)),
                  D3D_OK);
    }
    end();
    Image picture = frame();
    // Face 0 is left out: its axis points at the spot where all four texels meet, and one of them
    // is white, so the colour there is not settled.
    for (int face = 1; face < 6; ++face)
        EXPECT_TRUE(near(picture.at(face * 8 + 4, 4), faces[face] & 0xFFFFFF)) << "face " << face;
    EXPECT_TRUE(near(picture.at(6 * 8 + 4, 4), 0xFFFFFF)) << "up and towards +z: top left";
    EXPECT_TRUE(near(picture.at(7 * 8 + 4, 4), 0xFF0000)) << "down and towards -z";
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    cube->Release();
}

// Only the top row is red. GL hands pixels over from the bottom row up, and a copy not turned over
// would have blue in its first row.
TEST_F(GlReadBack, RenderTargetDataComesTopDownAndNeedsTheSameSize) {
    startPicture(kBlue);
    begin();
    quad(0, 0, 64, 1, kRed);
    end();
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* copy = nullptr;
    IDirect3DSurface9* small = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
    ASSERT_EQ(device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_X8R8G8B8,
                                                  D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    ASSERT_EQ(device->CreateOffscreenPlainSurface(kWidth, kHeight / 2, D3DFMT_X8R8G8B8,
                                                  D3DPOOL_SYSTEMMEM, &small, nullptr),
              D3D_OK);
    // The copy never scales: a surface of half the height is refused, while one of the target's
    // own size and format is accepted.
    EXPECT_EQ(device->GetRenderTargetData(target, small), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* rows = static_cast<const std::uint8_t*>(locked.pBits);
    // The top byte of an X8R8G8B8 pixel has no defined meaning, so it is masked off before the
    // comparison.
    EXPECT_TRUE(near(reinterpret_cast<const D3DCOLOR*>(rows)[10] & 0xFFFFFF, 0xFF0000));
    EXPECT_TRUE(
        near(reinterpret_cast<const D3DCOLOR*>(rows + locked.Pitch)[10] & 0xFFFFFF, 0x0000FF));
    copy->UnlockRect();
    small->Release();
    copy->Release();
    target->Release();
}

// Locking this surface has to bring back what the GPU put there, and here that comes from a
// StretchRect and not from a draw. The picture is halved on the way, so the rows read are not the
// rows drawn.
TEST_F(GlReadBack, LockableRenderTargetLocksWhatWasDrawnAndStretchRectScales) {
    IDirect3DSurface9* lockable = nullptr;
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(device->CreateRenderTarget(kWidth / 2, kHeight / 2, D3DFMT_X8R8G8B8,
                                         D3DMULTISAMPLE_NONE, 0, 1, &lockable, nullptr),
              D3D_OK);
    ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
    startPicture(kGreen);
    begin();
    quad(0, 0, 64, 24, kRed);
    end();
    // Null rects stand for the whole surfaces, so 64 x 48 is reduced to 32 x 24. The red rows 0 to
    // 23 become rows 0 to 11: row 2 must be red and row 20 green.
    ASSERT_EQ(device->StretchRect(backBuffer, nullptr, lockable, nullptr, D3DTEXF_POINT), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(lockable->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* rows = static_cast<const std::uint8_t*>(locked.pBits);
    EXPECT_TRUE(
        near(reinterpret_cast<const D3DCOLOR*>(rows + 2 * locked.Pitch)[4] & 0xFFFFFF, 0xFF0000));
    EXPECT_TRUE(
        near(reinterpret_cast<const D3DCOLOR*>(rows + 20 * locked.Pitch)[4] & 0xFFFFFF, 0x00FF00));
    lockable->UnlockRect();
    backBuffer->Release();
    lockable->Release();
}

// Two frames go through the same surfaces. The first checks that the edge is really smoothed and
// the second that neither the resolve nor the present spoiled the surfaces for later drawing.
TEST_F(GlMultisample, AMultisampledFrameIsResolvedByStretchRectAndPresented) {
    D3DPRESENT_PARAMETERS p = parameters(kWidth, kHeight);
    p.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
    // Reset comes before any surface is fetched, since it fails while references to the old back
    // buffer or to other default-pool resources are held. It also returns the states to their
    // defaults, so startPicture has to follow it.
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    startPicture();
    begin();
    const ColorVertex triangle[3] = {
        {0, 0, 0.5f, 0xFFFFFFFF}, {64, 0, 0.5f, 0xFFFFFFFF}, {0, 48, 0.5f, 0xFFFFFFFF}};
    ASSERT_EQ(device->SetFVF(kColorFvf), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ColorVertex)),
              D3D_OK);
    end();
    IDirect3DSurface9* backBuffer = nullptr;
    IDirect3DSurface9* resolved = nullptr;
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
    ASSERT_EQ(device->CreateRenderTarget(kWidth, kHeight, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0,
                                         0, &resolved, nullptr),
              D3D_OK);
    ASSERT_EQ(device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_X8R8G8B8,
                                                  D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    EXPECT_EQ(device->GetRenderTargetData(backBuffer, copy), D3DERR_INVALIDCALL)
        << "a multisampled surface is resolved first";
    // Same size and no filter: the samples of each pixel are averaged into the plain surface,
    // which can then be read back.
    ASSERT_EQ(device->StretchRect(backBuffer, nullptr, resolved, nullptr, D3DTEXF_NONE), D3D_OK);
    ASSERT_EQ(device->GetRenderTargetData(resolved, copy), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    int partial = 0;
    for (UINT y = 0; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x) {
            D3DCOLOR c = reinterpret_cast<const D3DCOLOR*>(
                static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch)[x];
            std::uint32_t red = (c >> 16) & 0xFF;
            // White on black makes the red byte a measure of coverage. With four samples an edge
            // pixel comes out near 64, 128 or 191, while without multisampling each pixel would be
            // 0 or 255 and the count would stay at 0.
            partial += red > 16 && red < 240;
        }
    const D3DCOLOR inside = static_cast<const D3DCOLOR*>(locked.pBits)[2];
    copy->UnlockRect();
    EXPECT_TRUE(near(inside & 0xFFFFFF, 0xFFFFFF));
    EXPECT_GT(partial, 16) << "the diagonal edge is blended";
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

    // The next frame draws into the same surfaces after the resolve and the present.
    startPicture(0xFF0000FF);
    begin();
    const ColorVertex red[3] = {
        {0, 0, 0.5f, 0xFFFF0000}, {64, 0, 0.5f, 0xFFFF0000}, {0, 48, 0.5f, 0xFFFF0000}};
    ASSERT_EQ(device->SetFVF(kColorFvf), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, red, sizeof(ColorVertex)), D3D_OK);
    end();
    // The back buffer pointer from the first frame is used again after Present, and the resolve
    // must replace the old white picture in the same target.
    ASSERT_EQ(device->StretchRect(backBuffer, nullptr, resolved, nullptr, D3DTEXF_NONE), D3D_OK);
    ASSERT_EQ(device->GetRenderTargetData(resolved, copy), D3D_OK);
    ASSERT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* rows = static_cast<const std::uint8_t*>(locked.pBits);
    // The third pixel of the top row is inside the triangle. The second probe, two pixels in from
    // the bottom right corner, is far on the other side of the diagonal and shows the clear
    // colour.
    const D3DCOLOR drawn = reinterpret_cast<const D3DCOLOR*>(rows)[2];
    const D3DCOLOR cleared =
        reinterpret_cast<const D3DCOLOR*>(rows + (kHeight - 2) * locked.Pitch)[kWidth - 2];
    copy->UnlockRect();
    EXPECT_TRUE(near(drawn & 0xFFFFFF, 0xFF0000));
    EXPECT_TRUE(near(cleared & 0xFFFFFF, 0x0000FF));
    // Scaled down, the copy goes through the resolved one.
    IDirect3DSurface9* small = nullptr;
    IDirect3DSurface9* smallCopy = nullptr;
    ASSERT_EQ(device->CreateRenderTarget(kWidth / 2, kHeight / 2, D3DFMT_X8R8G8B8,
                                         D3DMULTISAMPLE_NONE, 0, 0, &small, nullptr),
              D3D_OK);
    ASSERT_EQ(device->CreateOffscreenPlainSurface(kWidth / 2, kHeight / 2, D3DFMT_X8R8G8B8,
                                                  D3DPOOL_SYSTEMMEM, &smallCopy, nullptr),
              D3D_OK);
    // The size changes and the samples have to be resolved in the same call. The result goes to a
    // plain target, so it can be read back like the others.
    ASSERT_EQ(device->StretchRect(backBuffer, nullptr, small, nullptr, D3DTEXF_LINEAR), D3D_OK);
    ASSERT_EQ(device->GetRenderTargetData(small, smallCopy), D3D_OK);
    ASSERT_EQ(smallCopy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* smallRows = static_cast<const std::uint8_t*>(locked.pBits);
    const D3DCOLOR smallDrawn = reinterpret_cast<const D3DCOLOR*>(smallRows)[1];
    // Row 22 and column 30 of the 32 x 24 copy. Both probes keep clear of the diagonal, so the
    // linear filter has nothing to blend there but equal pixels.
    const D3DCOLOR smallCleared = reinterpret_cast<const D3DCOLOR*>(
        smallRows + (kHeight / 2 - 2) * locked.Pitch)[kWidth / 2 - 2];
    smallCopy->UnlockRect();
    EXPECT_TRUE(near(smallDrawn & 0xFFFFFF, 0xFF0000, 8));
    EXPECT_TRUE(near(smallCleared & 0xFFFFFF, 0x0000FF, 8));
    smallCopy->Release();
    small->Release();
    // Presenting again shows that the scaled copy left the multisampled back buffer usable.
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    copy->Release();
    resolved->Release();
    backBuffer->Release();
}

using GlShaderPrograms = ShaderTest;

TEST_F(GlShaderPrograms, VertexAndPixelConstantsDrawAKnownPicture) {
    IDirect3DVertexShader9* vs = vertexShader(kVertexShader);
    IDirect3DPixelShader9* ps = pixelShader(kPixelShader);
    ASSERT_NE(vs, nullptr);
    ASSERT_NE(ps, nullptr);
    IDirect3DVertexDeclaration9* declaration = positionAndUv();
    // last now holds only the declaration's result. The two shaders made before it were checked
    // through their pointers.
    ASSERT_EQ(last, D3D_OK);
    startPicture();
    begin();
    ASSERT_EQ(device->SetVertexShader(vs), D3D_OK);
    ASSERT_EQ(device->SetPixelShader(ps), D3D_OK);
    ASSERT_EQ(device->SetVertexDeclaration(declaration), D3D_OK);
    // Fills vc[0] and vc[1], so the strips below can be given in pixels. The fixed pipeline's
    // matrices do not reach this vertex shader.
    pixelConstants();
    auto draw = [&](float left, float right, const float(&color)[4]) {
        ASSERT_EQ(device->SetPixelShaderConstantF(2, color, 1), D3D_OK);
        const TexturedVertex strip[4] = {{left, 8, 0.5f, 0, 0},
                                         {right, 8, 0.5f, 1, 0},
                                         {left, 40, 0.5f, 0, 1},
                                         {right, 40, 0.5f, 1, 1}};
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(TexturedVertex)),
                  D3D_OK);
    };
    // Columns 8 to 23 and rows 8 to 39 are covered. The checks read the last pixels inside and the
    // first ones outside, which holds only if program draws follow the same pixel rule as the
    // fixed pipeline.
    draw(8, 24, {1, 0, 0, 1});
    draw(40, 56, {0, 0.5f, 1, 1});
    // Back to the fixed pipeline.
    ASSERT_EQ(device->SetVertexShader(nullptr), D3D_OK);
    ASSERT_EQ(device->SetPixelShader(nullptr), D3D_OK);
    pixelSpace();
    quad(28, 20, 36, 28, kGreen);
    end();
    Image picture = frame();
    EXPECT_TRUE(near(picture.at(8, 8), 0xFF0000));
    EXPECT_TRUE(near(picture.at(23, 39), 0xFF0000));
    EXPECT_TRUE(near(picture.at(7, 8), 0x000000)) << "edges land on Direct3D's pixels";
    EXPECT_TRUE(near(picture.at(24, 8), 0x000000));
    EXPECT_TRUE(near(picture.at(8, 40), 0x000000));
    // Green of 0.5 becomes 128 (0x80). The second strip has a colour of its own, which shows that
    // the constant set between the two draws reached the second one.
    EXPECT_TRUE(near(picture.at(48, 24), 0x0080FF));
    EXPECT_TRUE(near(picture.at(32, 24), 0x00FF00));
    // The declaration is unset before its reference is given up.
    ASSERT_EQ(device->SetVertexDeclaration(nullptr), D3D_OK);
    declaration->Release();
    vs->Release();
    ps->Release();
}

// A program's draw lands within the viewport of the target it draws into (a new target
// resets the viewport to its size), and the fixed pipeline after it within the back buffer's.
TEST_F(GlShaderPrograms, AProgramDrawsWithinANewTargetsViewportAndTheFixedPipelineAfterIt) {
    IDirect3DVertexShader9* vs = vertexShader(kVertexShader);
    IDirect3DPixelShader9* ps = pixelShader(kPixelShader);
    ASSERT_NE(vs, nullptr);
    ASSERT_NE(ps, nullptr);
    IDirect3DVertexDeclaration9* declaration = positionAndUv();
    ASSERT_EQ(last, D3D_OK);
    ASSERT_NO_FATAL_FAILURE(makeTarget());

    // A fixed-pipeline draw first, so GL's viewport is the back buffer's.
    startPicture();
    begin();
    // This square does not appear in the final picture, as showTarget clears the back buffer again
    // before drawing.
    quad(0, 0, 4, 4, kGreen);
    end();
    // The left half of clip space, red, into the target.
    ASSERT_NO_FATAL_FAILURE(drawIntoTarget());
    begin();
    ASSERT_EQ(device->SetVertexShader(vs), D3D_OK);
    ASSERT_EQ(device->SetPixelShader(ps), D3D_OK);
    ASSERT_EQ(device->SetVertexDeclaration(declaration), D3D_OK);
    // A scale of 1 and an offset of 0 pass the positions through as clip coordinates, so where
    // they land depends on the viewport alone.
    const float clip[8] = {1, 1, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(device->SetVertexShaderConstantF(0, clip, 2), D3D_OK);
    const float red[4] = {1, 0, 0, 1};
    ASSERT_EQ(device->SetPixelShaderConstantF(2, red, 1), D3D_OK);
    // x from -1 to 0 is the left half of the viewport: 8 of the target's 16 columns, shown as
    // columns 0 to 15. Under a viewport still 64 wide the same half would be 32 columns, the whole
    // target, and the probe at (20, 16) would be red.
    const TexturedVertex strip[4] = {
        {-1, 1, 0.5f, 0, 0}, {0, 1, 0.5f, 1, 0}, {-1, -1, 0.5f, 0, 1}, {0, -1, 0.5f, 1, 1}};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(TexturedVertex)),
              D3D_OK);
    end();
    ASSERT_EQ(device->SetVertexShader(nullptr), D3D_OK);
    ASSERT_EQ(device->SetPixelShader(nullptr), D3D_OK);
    // Both shaders and the declaration go back to none here, because showTarget draws its textured
    // quad with the fixed pipeline.
    ASSERT_EQ(device->SetVertexDeclaration(nullptr), D3D_OK);
    ASSERT_NO_FATAL_FAILURE(showTarget());
    Image picture = frame();
    EXPECT_TRUE(near(picture.at(4, 16), 0xFF0000));
    EXPECT_TRUE(near(picture.at(12, 16), 0xFF0000));
    EXPECT_TRUE(near(picture.at(20, 16), 0x0000FF)) << "the program drew past the target's half";
    EXPECT_TRUE(near(picture.at(28, 28), 0x0000FF));
    // The target is shown 32 pixels wide, so column 40 lies outside it and has to stay black.
    EXPECT_TRUE(near(picture.at(40, 16), 0x000000));
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    declaration->Release();
    vs->Release();
    ps->Release();
}

// A draw sends GL only the run of registers from the first that changed to the last: the
// whole arrays once, then nothing while nothing changes; every draw still sees all of them.
TEST_F(GlShaderPrograms, OnlyTheChangedRunOfRegistersIsSent) {
    IDirect3DVertexShader9* vs = vertexShader(kVertexShader);
    IDirect3DPixelShader9* ps = pixelShader("uniform vec4 pc[8];\n"
                                            "void main() { gl_FragColor = pc[1] + pc[5]; }\n");
    ASSERT_NE(vs, nullptr);
    ASSERT_NE(ps, nullptr);
    GlDevice* gl = glDevice(device);
    ASSERT_NE(gl, nullptr);
    startPicture();
    begin();
    ASSERT_EQ(device->SetVertexShader(vs), D3D_OK);
    ASSERT_EQ(device->SetPixelShader(ps), D3D_OK);
    ASSERT_EQ(device->SetFVF(kTexturedFvf), D3D_OK);
    // Set before the first draw, so these two registers go out with the whole arrays and do not
    // add to the later counts.
    pixelConstants();
    auto set = [&](UINT r, float red, float green, float blue) {
        const float c[4] = {red, green, blue, 1};
        ASSERT_EQ(device->SetPixelShaderConstantF(r, c, 1), D3D_OK);
    };
    // Registers sent by a draw at columns left..left + 8.
    auto draw = [&](float left) {
        // The counter keeps growing, so what one draw sent is the difference taken around it.
        const std::uint64_t before = gl->statistics().constantRegisters;
        const TexturedVertex strip[4] = {{left, 8, 0.5f, 0, 0},
                                         {left + 8, 8, 0.5f, 1, 0},
                                         {left, 40, 0.5f, 0, 1},
                                         {left + 8, 40, 0.5f, 1, 1}};
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile
        // in a lambda that returns one.
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(TexturedVertex)),
                  D3D_OK);
        return gl->statistics().constantRegisters - before;
    };
    set(1, 1, 0, 0);
    set(5, 0, 0, 0.5f);
    EXPECT_EQ(draw(0), 256u + 32u); // both float arrays whole
    set(5, 0, 0.5f, 0);
    // The colour still needs pc[1], which is not sent again. The expected 0xFF8000 is its red plus
    // the new half green, so GL must have kept the earlier value.
    EXPECT_EQ(draw(16), 1u); // pc[5] alone
    EXPECT_EQ(draw(32), 0u);
    set(2, 0, 0, 0); // unchanged values send nothing
    set(1, 0, 0, 1);
    set(6, 1, 0, 0); // read by no draw: pc[1] to pc[6] go as one run
    // The first changed register is 1 and the last is 6, so 6 - 1 + 1 = 6 go out, those in between
    // included. pc[5] keeps its half green, and with the blue now in pc[1] the sum is 0x0080FF.
    EXPECT_EQ(draw(48), 6u);
    ASSERT_EQ(device->SetVertexShader(nullptr), D3D_OK);
    ASSERT_EQ(device->SetPixelShader(nullptr), D3D_OK);
    end();
    Image picture = frame();
    EXPECT_TRUE(near(picture.at(4, 24), 0xFF0080));
    EXPECT_TRUE(near(picture.at(20, 24), 0xFF8000));
    EXPECT_TRUE(near(picture.at(36, 24), 0xFF8000));
    EXPECT_TRUE(near(picture.at(52, 24), 0x0080FF));
    vs->Release();
    ps->Release();
}

// There are two ways to fail. A program that does not compile is refused when it is created, while
// a pair that does not fit together is found out only when it is drawn, where the device notes it
// and uses the fixed pipeline instead.
TEST_F(GlShaderPrograms, ACompileFailureFailsTheCreateCallAndALinkFailureDrawsWithoutIt) {
    // Declared first, so that it listens from the first creation to the end of the test.
    Notes notes;
    EXPECT_EQ(pixelShader("void main() { gl_FragColor = undefinedThing; }"), nullptr);
    EXPECT_EQ(last, D3DERR_INVALIDCALL);
    EXPECT_EQ(vertexShader("this is not GLSL"), nullptr);
    EXPECT_EQ(last, D3DERR_INVALIDCALL);
    EXPECT_NE(notes.lines.find("does not compile"), std::string::npos) << notes.lines;
    // Each compiles alone, but the pixel shader reads a varying the vertex shader never writes.
    IDirect3DVertexShader9* vs = vertexShader("void main() { gl_Position = gl_Vertex; }");
    IDirect3DPixelShader9* ps =
        pixelShader("varying vec4 missing;\nvoid main() { gl_FragColor = missing; }");
    ASSERT_NE(vs, nullptr);
    ASSERT_NE(ps, nullptr);
    startPicture();
    begin();
    ASSERT_EQ(device->SetVertexShader(vs), D3D_OK);
    ASSERT_EQ(device->SetPixelShader(ps), D3D_OK);
    quad(8, 8, 24, 24, kGreen);
    // A second draw with the same pair, so that the check below can show that the link failure is
    // not logged for every draw.
    quad(32, 8, 48, 24, kGreen);
    end();
    std::size_t first = notes.lines.find("do not link");
    ASSERT_NE(first, std::string::npos) << notes.lines;
    // The search starts one character after the first hit, so it finds only a second note.
    EXPECT_EQ(notes.lines.find("do not link", first + 1), std::string::npos) << "noted once";
    Image picture = frame();
    EXPECT_TRUE(near(picture.at(16, 16), 0x00FF00)) << "drawn by the fixed pipeline";
    ASSERT_EQ(device->SetVertexShader(nullptr), D3D_OK);
    ASSERT_EQ(device->SetPixelShader(nullptr), D3D_OK);
    vs->Release();
    ps->Release();
}

// One thread makes the resources, the main thread draws with them, and another thread releases
// them. The joins keep these phases apart, so the shared pointers are never touched by two threads
// at once.
TEST_F(GlThreads, BuffersTexturesAndShadersMadeOnAnotherThreadDrawOnTheMainOne) {
    IDirect3DVertexBuffer9* buffer = nullptr;
    IDirect3DTexture9* red = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    HRESULT broken = D3D_OK;
    // Everything is captured by reference, so the thread must be joined before the locals are
    // read. A failing ASSERT ends only the thread's function, and the main thread notices it by ps
    // still being null.
    std::thread preload([&] {
        const TexturedVertex strip[4] = {
            {8, 8, 0.5f, 0, 0}, {40, 8, 0.5f, 1, 0}, {8, 40, 0.5f, 0, 1}, {40, 40, 0.5f, 1, 1}};
        ASSERT_EQ(device->CreateVertexBuffer(sizeof strip, 0, kTexturedFvf, D3DPOOL_MANAGED,
                                             &buffer, nullptr),
                  D3D_OK);
        void* bytes = nullptr;
        ASSERT_EQ(buffer->Lock(0, 0, &bytes, 0), D3D_OK);
        // The strip lives on the thread's stack, so its bytes have to be in the buffer before the
        // thread ends.
        std::memcpy(bytes, strip, sizeof strip);
        ASSERT_EQ(buffer->Unlock(), D3D_OK);
        red = texture(2, 2, {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000});
        const char* text =
            "uniform sampler2D s0;\n"
            "uniform vec4 pc[1];\n"
            "void main() { gl_FragColor = texture2D(s0, gl_TexCoord[0].xy) + pc[0]; }\n";
        // Here the length leaves out the closing zero, unlike in the ShaderTest helpers, and the
        // program must compile all the same.
        ASSERT_EQ(device->CreatePixelShader(text, UINT(std::strlen(text)), &ps), D3D_OK);
        IDirect3DPixelShader9* bad = nullptr;
        broken = device->CreatePixelShader("nonsense", 8, &bad);
    });
    preload.join();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(broken, D3DERR_INVALIDCALL) << "the compile result is known off the render thread";
    startPicture();
    begin();
    ASSERT_EQ(device->SetTexture(0, red), D3D_OK);
    ASSERT_EQ(device->SetFVF(kTexturedFvf), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, buffer, 0, sizeof(TexturedVertex)), D3D_OK);
    // The first draw takes its vertices from the buffer and uses the fixed pipeline, so buffer and
    // texture are checked before the shader comes in.
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    // No vertex shader is set, so the fixed vertex stage fills gl_TexCoord[0] for this program.
    // Its colour is the red texel plus the blue constant, 0xFF00FF.
    ASSERT_EQ(device->SetPixelShader(ps), D3D_OK);
    const float blue[4] = {0, 0, 1, 0};
    ASSERT_EQ(device->SetPixelShaderConstantF(0, blue, 1), D3D_OK);
    texturedQuad(48, 8, 60, 40, 0, 0, 1, 1);
    end();
    Image picture = frame();
    EXPECT_TRUE(near(picture.at(20, 20), 0xFF0000));
    EXPECT_TRUE(near(picture.at(54, 20), 0xFF00FF)) << "texture plus the pixel constant";
    ASSERT_EQ(device->SetPixelShader(nullptr), D3D_OK);
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    // The shader, the texture and the buffer are all unset first, so that the device no longer
    // uses them when the other thread releases them.
    ASSERT_EQ(device->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
    // Released on another thread: the render thread deletes the GL objects.
    std::thread([&] {
        ps->Release();
        red->Release();
        buffer->Release();
    }).join();
    // No picture is compared here. The point is that the device can still draw a frame after the
    // releases on the other thread.
    begin();
    quad(0, 0, 4, 4, kGreen);
    end();
}

} // namespace
} // namespace d3d9test
