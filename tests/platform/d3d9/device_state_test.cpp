// Direct3D 9's default states, states and transforms read back as set, transforms composing as
// Direct3D composes them, vertex formats and declarations replacing each other, and shader
// registers.
#include "recording_fixture.h"

#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace d3d9test {
namespace {

// Render states are DWORDs, and Direct3D takes float-valued ones as the float's bit pattern. For
// example, 1.0f becomes 0x3F800000, not 1.
DWORD bits(float value) {
    return std::bit_cast<DWORD>(value);
}

// Direct3D multiplies row vectors from the left, so the offsets belong in the fourth row, not the
// fourth column.
D3DMATRIX translation(float x, float y, float z) {
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// The last diagonal element stays 1, because a scaled w would also scale any translation this
// matrix is combined with.
D3DMATRIX scaling(float s) {
    D3DMATRIX m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = s;
    m.m[3][3] = 1.0f;
    return m;
}

// Row vector times matrix.
std::array<float, 3> transformPoint(const D3DMATRIX& m, float x, float y, float z) {
    // The point's w is taken as 1, which is why the fourth row is added unscaled. The resulting w
    // is neither computed nor divided by, so this suits scalings and translations but not a
    // projection.
    std::array<float, 3> out{};
    for (int j = 0; j < 3; ++j)
        out[j] = x * m.m[0][j] + y * m.m[1][j] + z * m.m[2][j] + m.m[3][j];
    return out;
}

TEST_F(DeviceTest, StatesStartAtDirect3DDefaults) {
    struct Case {
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    const Case renderStates[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},
        {D3DRS_ZWRITEENABLE, 1},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_LIGHTING, 1},
        {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_ALPHABLENDENABLE, 0},
        {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO},
        {D3DRS_BLENDOP, D3DBLENDOP_ADD},
        {D3DRS_ALPHATESTENABLE, 0},
        {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
        {D3DRS_ALPHAREF, 0},
        {D3DRS_FOGENABLE, 0},
        {D3DRS_FOGTABLEMODE, D3DFOG_NONE},
        {D3DRS_FOGSTART, bits(0.0f)},
        {D3DRS_FOGEND, bits(1.0f)},
        {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
        {D3DRS_AMBIENT, 0},
        {D3DRS_COLORVERTEX, 1},
        {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
        {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
        {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
        {D3DRS_MULTISAMPLEANTIALIAS, 1},
        {D3DRS_SCISSORTESTENABLE, 0},
        {D3DRS_DEPTHBIAS, 0},
        {D3DRS_SLOPESCALEDEPTHBIAS, 0},
    };
    for (const Case& c : renderStates) {
        // A value that no case expects, so a getter that returns D3D_OK without writing anything
        // fails the comparison.
        DWORD value = 12345;
        ASSERT_EQ(device->GetRenderState(c.state, &value), D3D_OK);
        EXPECT_EQ(value, c.value) << "render state " << c.state;
    }
    // Stage 0 starts out modulating texture with current, while stage 1 starts disabled; a single
    // table of defaults for all stages would therefore fail here.
    struct StageCase {
        DWORD stage;
        D3DTEXTURESTAGESTATETYPE type;
        DWORD value;
    };
    const StageCase stages[] = {
        {0, D3DTSS_COLOROP, D3DTOP_MODULATE}, {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
        {0, D3DTSS_COLORARG2, D3DTA_CURRENT}, {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
        {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE}, {0, D3DTSS_ALPHAARG2, D3DTA_CURRENT},
        {1, D3DTSS_COLOROP, D3DTOP_DISABLE},  {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
        {1, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    };
    for (const StageCase& c : stages) {
        DWORD value = 12345;
        ASSERT_EQ(device->GetTextureStageState(c.stage, c.type, &value), D3D_OK);
        EXPECT_EQ(value, c.value) << "stage " << c.stage << " state " << c.type;
    }
    // Samplers are read straight from the recorded state, so this checks the stored defaults
    // without relying on GetSamplerState.
    for (DWORD sampler : {0u, 1u}) {
        const DWORD* s = state().samplerStates[sampler];
        EXPECT_EQ(s[D3DSAMP_ADDRESSU], D3DTADDRESS_WRAP);
        EXPECT_EQ(s[D3DSAMP_ADDRESSV], D3DTADDRESS_WRAP);
        EXPECT_EQ(s[D3DSAMP_MAGFILTER], D3DTEXF_POINT);
        EXPECT_EQ(s[D3DSAMP_MINFILTER], D3DTEXF_POINT);
        EXPECT_EQ(s[D3DSAMP_MIPFILTER], D3DTEXF_NONE);
        EXPECT_EQ(s[D3DSAMP_MAXANISOTROPY], 1u);
    }
    D3DMATRIX world;
    ASSERT_EQ(device->GetTransform(D3DTS_WORLD, &world), D3D_OK);
    // World and view must start bytewise equal. The two elements below then show that the shared
    // value looks like an identity, since two zeroed matrices would also compare equal.
    EXPECT_EQ(std::memcmp(&world, &state().view, sizeof world), 0);
    EXPECT_EQ(world.m[0][0], 1.0f);
    EXPECT_EQ(world.m[3][0], 0.0f);
    D3DVIEWPORT9 viewport;
    ASSERT_EQ(device->GetViewport(&viewport), D3D_OK);
    EXPECT_EQ(viewport.Width, 64u);
    EXPECT_EQ(viewport.Height, 48u);
    EXPECT_EQ(viewport.MaxZ, 1.0f);
    // Starts nonzero, so the 0 expected below must have been written by the call.
    DWORD fvf = 1;
    ASSERT_EQ(device->GetFVF(&fvf), D3D_OK);
    EXPECT_EQ(fvf, 0u);
}

TEST_F(RecordingTest, DepthTestIsOffWithoutAnAutomaticDepthSurface) {
    // This test uses the base fixture because it has to change the parameters before the device is
    // opened.
    D3DPRESENT_PARAMETERS p = windowedParameters();
    p.EnableAutoDepthStencil = 0;
    ASSERT_NO_FATAL_FAILURE(open(false, p));
    // Starts as 1, the value of D3DZB_TRUE, so that an unwritten result cannot pass for
    // D3DZB_FALSE.
    DWORD value = 1;
    device->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(value, D3DZB_FALSE);
    IDirect3DSurface9* depth = nullptr;
    EXPECT_EQ(device->GetDepthStencilSurface(&depth), D3DERR_NOTFOUND);
    // With no depth surface bound, asking to clear depth is an error and not a silent no-op.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, StatesReadBackAsSetWithinTheirRanges) {
    // The creature pass: read the depth comparison, draw with two others, restore it.
    DWORD saved = 0;
    ASSERT_EQ(device->GetRenderState(D3DRS_ZFUNC, &saved), D3D_OK);
    // The last round sets the saved value, so the loop ends with the comparison restored, and
    // checks the restoring like the other two.
    for (DWORD compare : {DWORD(D3DCMP_NOTEQUAL), DWORD(D3DCMP_LESS), saved}) {
        ASSERT_EQ(device->SetRenderState(D3DRS_ZFUNC, compare), D3D_OK);
        DWORD value = 0;
        device->GetRenderState(D3DRS_ZFUNC, &value);
        EXPECT_EQ(value, compare);
    }
    // Every state gets its own value before any is read back, so two states sharing a slot would
    // show up: state 0 holds 1, state 1 holds 8, state 7 holds 50. Many of these values mean
    // nothing for their state, so SetRenderState must check the state's index but not its value.
    for (DWORD state = 0; state < kRenderStateCount; ++state)
        ASSERT_EQ(device->SetRenderState(D3DRENDERSTATETYPE(state), state * 7 + 1), D3D_OK);
    for (DWORD state = 0; state < kRenderStateCount; ++state) {
        DWORD value = 0;
        device->GetRenderState(D3DRENDERSTATETYPE(state), &value);
        ASSERT_EQ(value, state * 7 + 1);
    }
    // Both values differ from the defaults for stage 1 and sampler 1, which are disable and wrap,
    // so reading back a default would fail.
    ASSERT_EQ(device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD), D3D_OK);
    ASSERT_EQ(device->SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP), D3D_OK);
    DWORD op = 0, address = 0;
    device->GetTextureStageState(1, D3DTSS_COLOROP, &op);
    device->GetSamplerState(1, D3DSAMP_ADDRESSV, &address);
    EXPECT_EQ(op, D3DTOP_ADD);
    EXPECT_EQ(address, D3DTADDRESS_CLAMP);
    // Each limit is a count, so the limit itself is the first index out of range and must be
    // refused.
    EXPECT_EQ(device->SetRenderState(D3DRENDERSTATETYPE(kRenderStateCount), 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetTextureStageState(kMaxTextureStages, D3DTSS_COLOROP, 1),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetSamplerState(kMaxSamplers, D3DSAMP_ADDRESSU, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->GetRenderState(D3DRS_ZFUNC, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, TransformsReadBackExactlyAndMultiplyOnTheLeft) {
    // Most of these fractions, such as 1/3 and 1/5, have no exact binary form. Comparing bytes
    // therefore catches any recalculation or rounding between setting and getting.
    D3DMATRIX odd{};
    for (int i = 0; i < 16; ++i)
        odd.m[i / 4][i % 4] = 1.0f / float(i + 3);
    ASSERT_EQ(device->SetTransform(D3DTS_PROJECTION, &odd), D3D_OK);
    D3DMATRIX back;
    ASSERT_EQ(device->GetTransform(D3DTS_PROJECTION, &back), D3D_OK);
    EXPECT_EQ(std::memcmp(&odd, &back, sizeof odd), 0);

    // View = scale x translation: a point is scaled first, then moved.
    D3DMATRIX move = translation(10, 0, 0);
    D3DMATRIX grow = scaling(2);
    ASSERT_EQ(device->SetTransform(D3DTS_VIEW, &move), D3D_OK);
    // MultiplyTransform puts the new matrix on the left of the stored one. The point (1, 0, 0) is
    // doubled to 2 and then moved by 10 to 12; the opposite order would move it to 11 first and
    // give 22.
    ASSERT_EQ(device->MultiplyTransform(D3DTS_VIEW, &grow), D3D_OK);
    device->GetTransform(D3DTS_VIEW, &back);
    EXPECT_EQ(transformPoint(back, 1, 0, 0), (std::array<float, 3>{12, 0, 0}));

    // The cast lets a number through that the call must refuse by itself, leaving nothing for the
    // compiler to check.
    EXPECT_EQ(device->SetTransform(D3DTRANSFORMSTATETYPE(17), &odd), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->GetTransform(D3DTS_WORLD, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, VertexFormatAndDeclarationReplaceEachOther) {
    // The offsets pack the vertex tightly: position takes bytes 0 to 11, the normal 12 to 23 and
    // the texture coordinates start at 24. The end marker is not counted, so three elements are
    // kept.
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
        {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        D3DDECL_END(),
    };
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    EXPECT_EQ(dynamic_cast<VertexDeclaration*>(declaration)->elements().size(), 3u);

    DWORD fvf = 0;
    ASSERT_EQ(device->SetFVF(0x142), D3D_OK);
    device->GetFVF(&fvf);
    EXPECT_EQ(fvf, 0x142u);
    // Setting a declaration turns the reported format into 0, and setting a format below clears
    // the declaration. Only one of the two describes the vertices at a time.
    ASSERT_EQ(device->SetVertexDeclaration(declaration), D3D_OK);
    device->GetFVF(&fvf);
    EXPECT_EQ(fvf, 0u);
    EXPECT_EQ(state().declaration, declaration);
    ASSERT_EQ(device->SetFVF(0x102), D3D_OK);
    device->GetFVF(&fvf);
    EXPECT_EQ(fvf, 0x102u);
    EXPECT_EQ(state().declaration, nullptr);
    EXPECT_EQ(declaration->Release(), 0u); // the device gave its reference back

    // Both elements claim position with usage index 0. Their offsets differ, so it is the repeated
    // usage that makes the list invalid.
    const D3DVERTEXELEMENT9 twice[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
        D3DDECL_END(),
    };
    EXPECT_EQ(device->CreateVertexDeclaration(twice, &declaration), D3DERR_INVALIDCALL);
    // Fills the whole permitted length without an end marker, so a reader that looks for the
    // marker has to stop at the limit instead of running past the array.
    std::vector<D3DVERTEXELEMENT9> endless(kMaxDeclarationElements,
                                           {0, 0, D3DDECLTYPE_FLOAT1, 0, D3DDECLUSAGE_TEXCOORD, 0});
    // Distinct usage indices keep this list from being refused for a repeated usage, the rule
    // tested just above.
    for (std::size_t i = 0; i < endless.size(); ++i)
        endless[i].UsageIndex = BYTE(i);
    EXPECT_EQ(device->CreateVertexDeclaration(endless.data(), &declaration), D3DERR_INVALIDCALL);
    // The variable still held the released declaration's address before the refused calls, so null
    // here shows that a failed creation clears its output.
    EXPECT_EQ(declaration, nullptr);
}

TEST_F(DeviceTest, FlexibleFormatStrides) {
    // The stride is the sum of the parts: 12 bytes for the position, 12 for a normal, 4 for a
    // diffuse colour and 8 for a plain texture coordinate pair. TEXCOORDSIZE3 raises the pair to
    // three floats, so the last case is 12 + 12 + 12 = 36.
    EXPECT_EQ(fvfStride(D3DFVF_XYZ), 12u);
    EXPECT_EQ(fvfStride(D3DFVF_XYZ | D3DFVF_TEX1), 20u);                  // 0x102
    EXPECT_EQ(fvfStride(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1), 24u); // 0x142
    EXPECT_EQ(fvfStride(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0)),
              36u); // 0x10112, the sky box
}

TEST_F(DeviceTest, ViewportStaysWithinTheTargetAndANewTargetCoversIt) {
    // The target is 64 x 48. Starting at row 8 with 40 rows ends exactly at 48 and is accepted;
    // starting at row 9 ends at 49 and is refused below.
    D3DVIEWPORT9 inside{0, 8, 64, 40, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&inside), D3D_OK);
    D3DVIEWPORT9 back;
    device->GetViewport(&back);
    EXPECT_EQ(back.Y, 8u);
    EXPECT_EQ(back.Height, 40u);
    D3DVIEWPORT9 tooTall{0, 9, 64, 40, 0.0f, 1.0f};
    // The rectangle fits here, so only the depth range, which leaves 0 to 1, can cause the
    // refusal.
    D3DVIEWPORT9 badDepth{0, 0, 64, 48, -1000.0f, 1000.0f};
    EXPECT_EQ(device->SetViewport(&tooTall), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetViewport(&badDepth), D3DERR_INVALIDCALL);

    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(32, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                    D3DPOOL_DEFAULT, &target, nullptr),
              D3D_OK);
    // GetSurfaceLevel and GetRenderTarget each hand out a reference, which the test must release
    // at the end.
    IDirect3DSurface9* level = nullptr;
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &level), D3D_OK);
    ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);
    // Binding a target resets both the viewport and the scissor rectangle to its full size, here
    // 32 x 16, discarding the viewport set earlier.
    ASSERT_EQ(device->SetRenderTarget(0, level), D3D_OK);
    device->GetViewport(&back);
    EXPECT_EQ(back.Width, 32u);
    EXPECT_EQ(back.Height, 16u);
    EXPECT_EQ(state().scissorRect.right, 32);
    // The back buffer has to be bound again before the releases, because the device's hold on the
    // level would otherwise keep the texture's count from reaching 0.
    ASSERT_EQ(device->SetRenderTarget(0, backBuffer), D3D_OK);
    EXPECT_EQ(device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
    backBuffer->Release();
    level->Release();
    EXPECT_EQ(target->Release(), 0u);
}

TEST_F(DeviceTest, ShaderRegistersKeepWhatIsUploaded) {
    const char glsl[] = "void main() { gl_FragColor = vec4(1.0); }";
    IDirect3DPixelShader9* pixel = nullptr;
    IDirect3DVertexShader9* vertex = nullptr;
    // The length passed leaves out the terminating zero of the array, so the stored code compares
    // equal to the plain string.
    ASSERT_EQ(device->CreatePixelShader(glsl, sizeof glsl - 1, &pixel), D3D_OK);
    ASSERT_EQ(device->CreateVertexShader(glsl, sizeof glsl - 1, &vertex), D3D_OK);
    EXPECT_EQ(dynamic_cast<PixelShader*>(pixel)->code(), glsl);
    // The lines below go on using pixel, so they need this refused call to leave the variable as
    // it was.
    EXPECT_EQ(device->CreatePixelShader(glsl, 0, &pixel), D3DERR_INVALIDCALL);
    device->SetPixelShader(pixel);
    device->SetVertexShader(vertex);
    EXPECT_EQ(state().pixelShader, pixel);

    const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const int integers[4] = {9, 0, 0, 0};
    // Registers hold four values each. Two registers from 254 fill 254 and 255, so the eighth
    // value, 8, lands in component 3 of register 255, the last one.
    ASSERT_EQ(device->SetVertexShaderConstantF(254, values, 2), D3D_OK);
    ASSERT_EQ(device->SetPixelShaderConstantF(3, values, 1), D3D_OK);
    ASSERT_EQ(device->SetPixelShaderConstantI(15, integers, 1), D3D_OK);
    EXPECT_EQ(state().vertexConstantsF[255][3], 8.0f);
    EXPECT_EQ(state().pixelConstantsF[3][2], 3.0f);
    EXPECT_EQ(state().pixelConstantsI[15][0], 9);
    // The range is checked as a whole: register 255 exists, but two registers starting there would
    // run one past the end.
    EXPECT_EQ(device->SetVertexShaderConstantF(255, values, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetPixelShaderConstantF(kMaxPixelShaderConstantsF, values, 1),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetVertexShaderConstantI(16, integers, 1), D3DERR_INVALIDCALL);

    // The device holds a reference to each bound shader, so both are unbound first; only then can
    // the test's own Release bring the count to 0.
    device->SetPixelShader(nullptr);
    device->SetVertexShader(nullptr);
    EXPECT_EQ(pixel->Release(), 0u);
    EXPECT_EQ(vertex->Release(), 0u);
}

} // namespace
} // namespace d3d9test
