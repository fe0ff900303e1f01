// The engine's render states: what the table keeps and what reaches the device, the defaults,
// texture addressing, material colour, fog, viewport and scissor, and the particle buffers.
#include "renderer_fixture.h"

#include "d3d9/resources.h"
#include "support/test_support.h"

#include <bit>
#include <cstring>

namespace renderertest {
namespace {

using namespace d3d9;

using RendererStates = RendererTest;

// One setRenderState call and the device states it must leave.
struct StateCase {
    int state;
    // These are the raw 32 bits handed to setRenderState. A float state such as the depth bias
    // travels as its bit pattern, so 0.5 goes in as 0x3F000000 and must reach the device
    // unchanged.
    std::uint32_t value;
    // Device states left out of a list are not checked, so an empty list asserts nothing about
    // that side of the device.
    std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> renderStates;
    std::vector<std::pair<D3DTEXTURESTAGESTATETYPE, DWORD>> stageStates;
    // True when getRenderState must read the value back, false when it must read something else.
    bool stored = true;
};

TEST_F(RendererStates, EachStateIsStoredAndMappedOntoTheDevice) {
    startOrFail();
    const DWORD half = std::bit_cast<DWORD>(0.5f);
    // The cases run in order on one renderer, and what one leaves behind stays for the next. State
    // 22 puts 0x40 into the alpha reference before state 21 expects to find it there; with the two
    // swapped, {21, 1} would meet the reference left by creation. An off case placed after its on
    // case, as with 14 and 20, also shows that the call really changes the device.
    const StateCase cases[] = {
        {10, 1, {{D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_SRCBLEND, 5}, {D3DRS_DESTBLEND, 6}}, {}},
        {10, 2, {{D3DRS_ALPHABLENDENABLE, 0}}, {}}, // only 1 is on
        {11, 0, {{D3DRS_ZENABLE, 0}}, {}},
        {12, 0, {{D3DRS_ZWRITEENABLE, 0}}, {}},
        {14, 1, {{D3DRS_LIGHTING, 1}, {D3DRS_AMBIENT, 0xFF000000}, {D3DRS_SHADEMODE, 1}}, {}},
        {14, 0, {{D3DRS_LIGHTING, 0}, {D3DRS_AMBIENT, 0xFF000000}, {D3DRS_SHADEMODE, 1}}, {}},
        {15, 1, {{D3DRS_FOGENABLE, 1}}, {}},
        {16, 3, {{D3DRS_BLENDOP, 3}}, {}},
        {17, half, {{D3DRS_DEPTHBIAS, half}}, {}},
        {18, half, {{D3DRS_SLOPESCALEDEPTHBIAS, half}}, {}},
        {19, 1, {}, {{D3DTSS_COLOROP, D3DTOP_MODULATE}, {D3DTSS_ALPHAOP, D3DTOP_MODULATE}}},
        {19, 0, {}, {{D3DTSS_COLOROP, D3DTOP_DISABLE}, {D3DTSS_ALPHAOP, D3DTOP_DISABLE}}},
        {20,
         1,
         {{D3DRS_LIGHTING, 1},
          {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL},
          {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
          {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL}},
         {}},
        {20,
         0,
         {{D3DRS_LIGHTING, 0},
          {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
          {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1},
          {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_COLOR1}},
         {}},
        {22, 0x40, {{D3DRS_ALPHAREF, 0x40}}, {}},
        {21, 1, {{D3DRS_ALPHAREF, 0x40}, {D3DRS_ALPHATESTENABLE, 1}, {D3DRS_ALPHAFUNC, 5}}, {}},
        {21, 0, {{D3DRS_ALPHATESTENABLE, 0}}, {}},
        {23, 1, {{D3DRS_SCISSORTESTENABLE, 1}}, {}},
        {27, 1, {{D3DRS_CULLMODE, D3DCULL_CW}}, {}},
        {27, 0, {{D3DRS_CULLMODE, D3DCULL_NONE}}, {}},
        {28, 1, {{D3DRS_CULLMODE, D3DCULL_CCW}}, {}},
        {28, 3, {{D3DRS_CULLMODE, D3DCULL_NONE}}, {}},
        {29, 0, {{D3DRS_CULLMODE, D3DCULL_NONE}}, {}},
        // With shader support the added colour leaves the stage modulating.
        {30,
         0xFF203040,
         {},
         {{D3DTSS_COLOROP, D3DTOP_MODULATE},
          {D3DTSS_COLORARG1, D3DTA_TEXTURE},
          {D3DTSS_COLORARG2, D3DTA_CURRENT}},
         false},
        {24, 3, {}, {}, false},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " value " << c.value);
        renderer->setRenderState(c.state, c.value);
        for (auto [which, value] : c.renderStates)
            EXPECT_EQ(renderState(which), value) << "render state " << which;
        for (auto [which, value] : c.stageStates)
            EXPECT_EQ(stageState(which), value) << "stage state " << which;
        // A case marked as not stored needs a value that the table does not already hold for that
        // state, or the EXPECT_NE branch fails for the wrong reason.
        if (c.stored)
            EXPECT_EQ(renderer->getRenderState(c.state), c.value);
        else
            EXPECT_NE(renderer->getRenderState(c.state), c.value);
    }
    // State 20 went through state 14, which the table shows.
    renderer->setRenderState(20, 1);
    // The last case for state 20 passed 0 and switched lighting off, so a 1 here can be traced to
    // the call just made.
    EXPECT_EQ(renderer->getRenderState(14), 1u);
    // Blending takes its operation from the table.
    renderer->setRenderState(16, D3DBLENDOP_MAX);
    // State 16 has already written the operation to the device. Turning blending on must leave it
    // there, which fails if state 10 sets a fixed operation along with its blend factors.
    renderer->setRenderState(10, 1);
    EXPECT_EQ(renderState(D3DRS_BLENDOP), DWORD(D3DBLENDOP_MAX));
}

TEST_F(RendererStates, TexturingAndUnknownNumbersReachNoDevice) {
    startOrFail();
    // Creating the renderer makes device calls of its own. They are dropped here so that the log
    // holds just what the four calls below cause.
    session.clearCalls();
    renderer->setRenderState(13, 0);
    renderer->setRenderState(31, 1);
    renderer->setRenderState(-4, 1);
    renderer->setRenderState(99, 1);
    EXPECT_TRUE(session.calls().empty());
    // State 13 starts at 1, so reading 0 proves that it was stored although the device heard
    // nothing. States 31 and 99 were given 1 and still read 0, so numbers outside the table are
    // dropped on writing and read as 0.
    EXPECT_EQ(renderer->getRenderState(13), 0u);
    EXPECT_EQ(renderer->getRenderState(31), 0u);
    EXPECT_EQ(renderer->getRenderState(99), 0u);
    EXPECT_EQ(renderer->getRenderState(-1), 0u);
}

TEST_F(RendererStates, AddedColourUsesTheTextureFactorWithoutShaders) {
    // The capabilities must be lowered before the renderer starts, because it settles its shader
    // support from what the device reports then.
    session.setup().caps.PixelShaderVersion = D3DPS_VERSION(1, 4);
    startOrFail();
    ASSERT_FALSE(renderer->hasShaderSupport());
    renderer->setRenderState(30, 0xFF203040);
    EXPECT_EQ(stageState(D3DTSS_COLOROP), DWORD(D3DTOP_ADD));
    EXPECT_EQ(stageState(D3DTSS_COLORARG1), D3DTA_TEXTURE);
    EXPECT_EQ(stageState(D3DTSS_COLORARG2), D3DTA_TFACTOR);
    EXPECT_EQ(renderState(D3DRS_TEXTUREFACTOR), 0xFF203040u);
    // Zero means no added colour: the stage goes back from adding the texture factor to modulating
    // with the current colour.
    renderer->setRenderState(30, 0);
    EXPECT_EQ(stageState(D3DTSS_COLOROP), DWORD(D3DTOP_MODULATE));
    EXPECT_EQ(stageState(D3DTSS_COLORARG2), D3DTA_CURRENT);
}

TEST_F(RendererStates, DefaultsAfterCreation) {
    startOrFail();
    const std::pair<int, std::uint32_t> table[] = {{10, 0}, {11, 1}, {12, 1}, {13, 1}, {14, 1},
                                                   {15, 0}, {16, 1}, {17, 0}, {20, 0}};
    for (auto [state, value] : table)
        EXPECT_EQ(renderer->getRenderState(state), value) << state;
    EXPECT_EQ(renderState(D3DRS_CULLMODE), DWORD(D3DCULL_CW));
    EXPECT_EQ(renderState(D3DRS_MULTISAMPLEANTIALIAS), 1u);
    EXPECT_EQ(stageState(D3DTSS_COLORARG1), D3DTA_TEXTURE);
    EXPECT_EQ(stageState(D3DTSS_ALPHAARG2), D3DTA_CURRENT);
}

TEST_F(RendererStates, MaterialColourHasRedInTheLowestByte) {
    startOrFail();
    // Read from the lowest byte up, 0xFF0000FF is red 255, green 0, blue 0, alpha 255. Taken as a
    // Direct3D colour, the same number would be blue.
    renderer->setMaterialColor(0xFF0000FF);
    const D3DMATERIAL9& m = state().material;
    for (const D3DCOLORVALUE& c : {m.Diffuse, m.Ambient, m.Emissive}) {
        EXPECT_FLOAT_EQ(c.r, 1.0f);
        EXPECT_FLOAT_EQ(c.g, 0.0f);
        EXPECT_FLOAT_EQ(c.b, 0.0f);
        EXPECT_FLOAT_EQ(c.a, 1.0f);
    }
    EXPECT_FLOAT_EQ(m.Specular.r + m.Specular.g + m.Specular.b + m.Specular.a, 0.0f);
    EXPECT_FLOAT_EQ(m.Power, 0.0f);
    // Four different bytes tell the channels apart: red 0x10, green 0x20, blue 0x40, alpha 0x80.
    // Green becomes 32 / 255, about 0.125, and alpha 128 / 255, about 0.502.
    renderer->setMaterialColor(0x80402010);
    EXPECT_FLOAT_EQ(state().material.Diffuse.g, 0x20 / 255.0f);
    EXPECT_FLOAT_EQ(state().material.Diffuse.a, 0x80 / 255.0f);
}

TEST_F(RendererStates, FogSetsItsRangeButNotItsSwitch) {
    startOrFail();
    // Unlike the material colour, the fog colour goes to the device with its bytes in the order
    // given. The two distances are stored as float bit patterns.
    renderer->setFog(10.0f, 250.0f, 0xFF8090A0);
    EXPECT_EQ(renderState(D3DRS_FOGCOLOR), 0xFF8090A0u);
    EXPECT_EQ(renderState(D3DRS_FOGTABLEMODE), DWORD(D3DFOG_LINEAR));
    EXPECT_EQ(renderState(D3DRS_FOGSTART), std::bit_cast<DWORD>(10.0f));
    EXPECT_EQ(renderState(D3DRS_FOGEND), std::bit_cast<DWORD>(250.0f));
    // Fog stays off until render state 15 turns it on.
    EXPECT_EQ(renderState(D3DRS_FOGENABLE), 0u);
}

TEST_F(RendererStates, ViewportTakesTopBeforeLeftAndScissorTruncates) {
    startOrFail();
    // The first argument is the top edge, so 55 lands in Y and 10 in X. Unequal values are needed
    // here, since a swap would otherwise go unnoticed.
    renderer->setViewport(55, 10, 640, 400);
    const D3DVIEWPORT9& v = state().viewport;
    EXPECT_EQ(v.X, 10u);
    EXPECT_EQ(v.Y, 55u);
    EXPECT_EQ(v.Width, 640u);
    EXPECT_EQ(v.Height, 400u);
    EXPECT_FLOAT_EQ(v.MinZ, 0.0f);
    EXPECT_FLOAT_EQ(v.MaxZ, 1.0f);
    const ruvo::ViewportRect read = renderer->getViewport();
    EXPECT_EQ(read.x, 10);
    EXPECT_EQ(read.y, 55);

    // The fractions are cut off: 1.9 gives 1 and 100.99 gives 100, where rounding would give 2 and
    // 101.
    renderer->setScissorRect(1.9f, 2.5f, 100.99f, 50.1f);
    EXPECT_EQ(state().scissorRect.left, 1);
    EXPECT_EQ(state().scissorRect.top, 2);
    EXPECT_EQ(state().scissorRect.right, 100);
    EXPECT_EQ(state().scissorRect.bottom, 50);
    const ruvo::ScissorRect none = renderer->getScissorRect();
    EXPECT_EQ(none.left + none.top + none.right + none.bottom, 0);
}

TEST_F(RendererStates, TextureAddressStatesSelectTheSamplerAxis) {
    startOrFail();
    // States 24 and 26 set the U and W axes. V keeps wrapping, which shows that neither these
    // calls nor the one with 27 spill over onto it.
    renderer->setTextureAddress(24, D3DTADDRESS_CLAMP, 0);
    renderer->setTextureAddress(26, D3DTADDRESS_CLAMP, 0);
    renderer->setTextureAddress(27, D3DTADDRESS_CLAMP, 0); // not an address state
    EXPECT_EQ(state().samplerStates[0][D3DSAMP_ADDRESSU], DWORD(D3DTADDRESS_CLAMP));
    EXPECT_EQ(state().samplerStates[0][D3DSAMP_ADDRESSV], DWORD(D3DTADDRESS_WRAP));
    EXPECT_EQ(state().samplerStates[0][D3DSAMP_ADDRESSW], DWORD(D3DTADDRESS_CLAMP));
}

TEST_F(RendererStates, SwitchNineIsTheParticlesSwitch) {
    startOrFail();
    renderer->setSwitch(9, 0);
    EXPECT_FALSE(renderer->areParticlesOn());
    // Any fraction above zero must count as on. Converted to an integer first, 0.25 would become 0
    // and leave the particles off.
    renderer->setSwitchF(9, 0.25f);
    EXPECT_TRUE(renderer->areParticlesOn());
    renderer->setSwitch(8, 0);
    EXPECT_TRUE(renderer->areParticlesOn());
}

TEST_F(RendererStates, SplashPaintingPutsTheFramesStatesBack) {
    startOrFail();
    // These values differ from the ones creation leaves, so a paint that merely reset the defaults
    // would fail the comparisons below.
    renderer->setRenderState(ruvo::STATE_LIGHTING, 0);
    renderer->setRenderState(ruvo::STATE_CULL_COUNTER_CLOCKWISE, 1);
    renderer->setViewport(10, 20, 300, 200);
    renderer->translate(1, 2, 3);
    renderer->getDevice()->SetFVF(0x142);
    // This has to be a copy: state() returns a reference to the live device state, which would
    // change along with the paint and always match itself.
    const DeviceState before = state();
    const std::uint32_t pixels[2 * 2] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    session.clearCalls();
    // The 8 is the length of a row in bytes, two pixels of four bytes each. The paint starts
    // outside a scene, so it must open, close and present its own.
    renderer->paintPixels(pixels, 8, 2, 2, 5, 5);
    EXPECT_EQ(session.count("DrawPrimitiveUP"), 1);
    EXPECT_EQ(session.count("Present"), 1);
    EXPECT_FALSE(recorder().inScene());
    const DeviceState& after = state();
    // Comparing whole arrays also catches a state that the paint touches but this test does not
    // name.
    EXPECT_EQ(std::memcmp(before.renderStates, after.renderStates, sizeof before.renderStates), 0);
    EXPECT_EQ(std::memcmp(before.textureStageStates, after.textureStageStates,
                          sizeof before.textureStageStates),
              0);
    EXPECT_EQ(std::memcmp(before.samplerStates, after.samplerStates, sizeof before.samplerStates),
              0);
    EXPECT_EQ(std::memcmp(&before.world, &after.world, sizeof before.world), 0);
    EXPECT_EQ(std::memcmp(&before.projection, &after.projection, sizeof before.projection), 0);
    EXPECT_EQ(std::memcmp(&before.viewport, &after.viewport, sizeof before.viewport), 0);
    EXPECT_EQ(after.fvf, 0x142u);
    // A texture left bound would be held by the device and hold the device in turn, and the object
    // count at tear-down would not come back to its start.
    EXPECT_EQ(after.textures[0], nullptr);

    // Later paints of a picture of that size draw with the same texture.
    EXPECT_EQ(session.count("CreateTexture"), 1);
    renderer->paintPixels(pixels, 8, 2, 2, 5, 5);
    renderer->paintPixels(pixels, 8, 2, 2, 5, 5);
    // The counts run on since the calls were cleared: one draw from the first paint and two from
    // these.
    EXPECT_EQ(session.count("DrawPrimitiveUP"), 3);
    EXPECT_EQ(session.count("CreateTexture"), 1);
    const std::uint32_t wider[3 * 2] = {};
    // Going from 2 x 2 to 3 x 2 pixels needs a texture of another size, hence the second creation.
    // A row is now 12 bytes long.
    renderer->paintPixels(wider, 12, 3, 2, 5, 5);
    EXPECT_EQ(session.count("CreateTexture"), 2);
}

TEST_F(RendererStates, ParticleBuffersFollowTheDevicePools) {
    for (bool extended : {true, false}) {
        SCOPED_TRACE(extended ? "extended" : "plain");
        // The reported system version decides which kind of device is made, so it must be in place
        // before the renderer starts.
        win::OSVERSIONINFOA version;
        version.dwMajorVersion = extended ? 6 : 5;
        version.dwPlatformId = win::VER_PLATFORM_WIN32_NT;
        win::setVersionInfo(version);
        startOrFail();
        IDirect3DVertexBuffer9* vertices = nullptr;
        IDirect3DIndexBuffer9* indices = nullptr;
        ASSERT_TRUE(renderer->createVertexBuffer(196608, 0, 0x142, ruvo::BUFFER_POOL_MANAGED,
                                                 &vertices, nullptr));
        ASSERT_TRUE(renderer->createIndexBuffer(6144, 0, 101, ruvo::BUFFER_POOL_MANAGED, &indices,
                                                nullptr));
        auto* vb = static_cast<VertexBuffer*>(vertices);
        EXPECT_EQ(vb->length(), 196608u);
        EXPECT_EQ(vb->fvf(), 0x142u);
        // Extended Direct3D 9 devices have no managed pool, so a request for it must end up in the
        // default pool there, with the usage bit 0x200 added to 0x8.
        EXPECT_EQ(vb->pool(), extended ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED);
        EXPECT_EQ(vb->usage(), extended ? 0x208u : 0x8u);
        EXPECT_EQ(static_cast<IndexBuffer*>(indices)->pool(), vb->pool());
        vertices->Release();
        indices->Release();

        // The capture begins after the valid creations, so the messages found in it come from the
        // two bad requests below.
        testsupport::LogCapture log;
        EXPECT_FALSE(renderer->createIndexBuffer(64, 0, 7, 0, &indices, nullptr));
        EXPECT_TRUE(log.contains("INDEX_FORMAT undefined"));
        // An unknown pool is logged but still yields a buffer, whereas an unknown index format
        // yields none. That is why just the vertex buffer is released afterwards.
        ASSERT_TRUE(renderer->createVertexBuffer(64, 0, 0, 9, &vertices, nullptr));
        EXPECT_TRUE(log.contains("VIDEO_MEMORY_POOL undefined"));
        vertices->Release();
        // The renderer of this round has to go before the next round starts another under a
        // different system version.
        owner().setRenderer(nullptr);
    }
}

} // namespace
} // namespace renderertest
