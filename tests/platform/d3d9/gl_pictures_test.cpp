// Pictures drawn by the GL device, read back and compared with the expected ones: clearing,
// depth, blending, alpha test, fog, stage operations, vertex colours, culling, pixel centres,
// texture addressing, flat shading and lighting with the material colour sources.
#include "gl_fixture.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace d3d9test {
namespace {

using GlClear = GlTest;
using GlFixedFunction = GlTest;
using GlCulling = GlTest;
using GlPixels = GlTest;
using GlTextures = GlTest;
using GlLighting = GlTest;

// D3DCOLOR packs alpha, red, green and blue from the top byte down, while the expected values
// given to near leave alpha out: a target cleared with kRed, 0xFFFF0000, is compared with
// 0xFF0000.
constexpr D3DCOLOR kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
                   kBlack = 0xFF000000;

// Render states are DWORDs, so a state that holds a float takes the float's bit pattern and not
// its converted value: 1.0f is passed as 0x3F800000, not as 1.
DWORD bits(float value) {
    return std::bit_cast<DWORD>(value);
}

// Three clears go from the largest area to the smallest, so each pixel keeps the colour of the
// last clear that reached it. The probes sit on both sides of the borders, where an error of one
// pixel shows.
TEST_F(GlClear, ClearsOnlyTheViewportAndWithTheScissorTestOnlyTheScissorRectangle) {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kRed, 1.0f, 0), D3D_OK);
    // X, Y, Width, Height: this viewport covers columns 8 to 39 and rows 8 to 31. The red clear
    // has to come first, while the viewport does not yet limit it.
    D3DVIEWPORT9 viewport{8, 8, 32, 24, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0), D3D_OK);
    // A RECT holds left, top, right and bottom with the last two exclusive, so this one covers
    // columns 20 to 59 and rows 10 to 39. Together with the viewport it leaves columns 20 to 39
    // and rows 10 to 31 for the blue clear.
    RECT scissor{20, 10, 60, 40};
    ASSERT_EQ(device->SetScissorRect(&scissor), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_SCISSORTESTENABLE, 1), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);

    Image picture = frame();
    EXPECT_TRUE(near(picture.at(0, 0), 0xFF0000));
    EXPECT_TRUE(near(picture.at(8, 8), 0x00FF00));
    // Inside the viewport but one row above the scissor rectangle, so the green of the second
    // clear has to survive the third.
    EXPECT_TRUE(near(picture.at(20, 9), 0x00FF00));
    EXPECT_TRUE(near(picture.at(20, 10), 0x0000FF));
    EXPECT_TRUE(near(picture.at(39, 31), 0x0000FF)); // the corner of both rectangles
    EXPECT_TRUE(near(picture.at(40, 31), 0xFF0000)); // right of the viewport
    EXPECT_TRUE(near(picture.at(39, 32), 0xFF0000)); // below it
    EXPECT_TRUE(matchesPicture(picture, "clear_viewport_scissor"));
}

// Rects from the target's corner that stop short of its far edges clear only themselves (only
// a rect over the whole target may be cleared without the scissor), colour and depth alike.
TEST_F(GlClear, RectsFromTheCornerShortOfTheFarEdgesClearOnlyThemselves) {
    // A rect with two probes: a pixel in its last column and row, and one just past an edge. x2
    // and y2 are exclusive, so {0, 0, 32, 48} ends with column 31 and column 32 is already
    // outside.
    struct Case {
        D3DRECT rect;
        int insideX, insideY, outsideX, outsideY;
    };
    const Case cases[] = {
        {{0, 0, 32, 48}, 31, 47, 32, 0},  // the left half
        {{0, 0, 64, 24}, 63, 23, 0, 24},  // the top half
        {{0, 0, 63, 47}, 62, 46, 63, 47}, // one pixel short of both edges
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rect.x2) + " x " + std::to_string(c.rect.y2));
        // Each case starts again on red, a colour that neither probe expects. Red inside means the
        // colour clear fell short, and red outside means the blue quad was held back there.
        startPicture(kRed);
        ASSERT_EQ(device->Clear(1, &c.rect, D3DCLEAR_TARGET, kGreen, 1.0f, 0), D3D_OK);
        // Depth 0 over the same rect: a far quad over the whole target shows outside it only.
        ASSERT_EQ(device->Clear(1, &c.rect, D3DCLEAR_ZBUFFER, 0, 0.0f, 0), D3D_OK);
        begin();
        // Depth 0.5 fails against the 0 cleared into the rect and passes against the far depth
        // around it. If the depth clear spilled over the rect's edge, the quad would be rejected
        // at the outside probe too.
        quad(0, 0, float(kWidth), float(kHeight), kBlue, 0.5f);
        end();
        Image picture = frame();
        EXPECT_TRUE(near(picture.at(c.insideX, c.insideY), 0x00FF00));
        EXPECT_TRUE(near(picture.at(c.outsideX, c.outsideY), 0x0000FF));
    }
}

// Every shape is placed at a depth where drawing order alone would give another colour than the
// depth test does, so each probe tells the two apart. The render states change between draws,
// which makes the order of the calls part of the test.
TEST_F(GlFixedFunction, DepthTestKeepsTheNearerSurfaceAndHonoursWriteAndEnable) {
    startPicture();
    begin();
    // Depth grows away from the viewer, from 0 to 1. Red at 0.25 is drawn before blue at 0.75 and
    // the two overlap near the top, for example at (30, 8), where blue would win if the later draw
    // simply covered the earlier one.
    const ColorVertex nearer[3] = {{4, 4, 0.25f, kRed}, {40, 4, 0.25f, kRed}, {4, 40, 0.25f, kRed}};
    const ColorVertex farther[3] = {
        {16, 4, 0.75f, kBlue}, {60, 4, 0.75f, kBlue}, {60, 44, 0.75f, kBlue}};
    ASSERT_EQ(device->SetFVF(kColorFvf), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, nearer, sizeof(ColorVertex)), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, farther, sizeof(ColorVertex)), D3D_OK);
    // A band that tests depth but does not write it, then a column behind the band.
    ASSERT_EQ(device->SetRenderState(D3DRS_ZWRITEENABLE, 0), D3D_OK);
    // At 0.5 the band lies between the two triangles: it is rejected over red (0.25) and passes
    // over blue (0.75) and over the background.
    quad(0, 20, 64, 28, kGreen, 0.5f);
    ASSERT_EQ(device->SetRenderState(D3DRS_ZWRITEENABLE, 1), D3D_OK);
    // At (32, 24) neither triangle covers the pixel, so the depth there is still the background's.
    // The column at 0.6 passes only because the green band left no 0.5 behind; with depth writes
    // on, the band would have kept it out and the probe would read green.
    quad(30, 0, 34, 48, 0xFFFF00FF, 0.6f);
    // Without the depth test a far square covers everything.
    ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE), D3D_OK);
    // The square lies over the blue triangle, whose depth of 0.75 would reject 0.9 if the test
    // were still on.
    quad(50, 14, 58, 20, 0xFFFFFF00, 0.9f);
    end();

    Image picture = frame();
    EXPECT_TRUE(near(picture.at(8, 8), 0xFF0000));
    EXPECT_TRUE(near(picture.at(30, 8), 0xFF0000)) << "the nearer red was drawn first";
    EXPECT_TRUE(near(picture.at(50, 10), 0x0000FF));
    EXPECT_TRUE(near(picture.at(10, 24), 0xFF0000)) << "the band lies behind red";
    EXPECT_TRUE(near(picture.at(40, 24), 0x00FF00)) << "the band lies in front of blue";
    EXPECT_TRUE(near(picture.at(32, 24), 0xFF00FF)) << "the band wrote no depth";
    EXPECT_TRUE(near(picture.at(32, 10), 0xFF0000));
    EXPECT_TRUE(near(picture.at(54, 17), 0xFFFF00));
    EXPECT_TRUE(matchesPicture(picture, "depth"));
}

// Two quads over blue, one for each pair of blend factors. The columns between them are drawn by
// neither and have to keep the clear colour.
TEST_F(GlFixedFunction, BlendsWithSourceAlphaAndOneOne) {
    startPicture(kBlue);
    begin();
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA), D3D_OK);
    // Alpha 0x80 is 128/255, about 0.502. Red gives 255 x 0.502 = 128 (0x80), and the blue
    // underneath keeps 255 x 0.498 = 127 (0x7F), hence 0x80007F.
    quad(4, 4, 28, 44, 0x80FF0000);
    ASSERT_EQ(device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE), D3D_OK);
    // With both factors one the colours are simply added: 0x006400 + 0x0000FF = 0x0064FF. The low
    // source alpha of 0x20 must not weaken the green.
    quad(36, 4, 60, 44, 0x20006400);
    end();

    Image picture = frame();
    EXPECT_TRUE(near(picture.at(16, 24), 0x80007F));
    EXPECT_TRUE(near(picture.at(48, 24), 0x0064FF));
    EXPECT_TRUE(near(picture.at(32, 24), 0x0000FF));
    EXPECT_TRUE(matchesPicture(picture, "blend"));
}

// The three alphas lie below, above and exactly at the reference of 0x80, so a comparison that
// also let equal values through would show up as red.
TEST_F(GlFixedFunction, AlphaTestPassesOnlyAlphaAboveTheReference) {
    startPicture();
    begin();
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHATESTENABLE, 1), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHAREF, 0x80), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER), D3D_OK);
    quad(4, 4, 28, 44, 0x40FFFFFF);
    quad(36, 4, 60, 44, 0xC0FFFFFF);
    // This quad spans columns 20 to 43 and so reaches into the areas of both others. Its rejection
    // is checked twice, against the black left by the first quad at (24, 24) and against the white
    // of the second at (40, 24).
    quad(20, 20, 44, 28, 0x80FF0000); // equal to the reference: not greater
    end();

    Image picture = frame();
    EXPECT_TRUE(near(picture.at(10, 10), 0x000000));
    EXPECT_TRUE(near(picture.at(50, 10), 0xFFFFFF));
    EXPECT_TRUE(near(picture.at(40, 24), 0xFFFFFF));
    EXPECT_TRUE(near(picture.at(24, 24), 0x000000));
    EXPECT_TRUE(matchesPicture(picture, "alpha_test"));
}

// The scene is set up with a real perspective projection instead of pixel coordinates, because the
// fog is to be measured in distance from the eye. Both quads are plain red, so the green and blue
// that appear in them come from the white fog alone.
TEST_F(GlFixedFunction, LinearFogBlendsByEyeDistance) {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0),
              D3D_OK);
    unlit();
    // Right-handed perspective, 90 degrees high, looking down -z from the origin.
    const float nearZ = 1.0f, farZ = 100.0f, aspect = float(kWidth) / float(kHeight);
    // The matrix is for row vectors, with the translation in the last row. The -1 in m[2][3] makes
    // w equal to -z, the distance from the eye, and the depth runs from 0 at z = -1 to 1 at z =
    // -100.
    D3DMATRIX projection{};
    projection.m[0][0] = 1.0f / aspect;
    projection.m[1][1] = 1.0f;
    projection.m[2][2] = farZ / (nearZ - farZ);
    projection.m[2][3] = -1.0f;
    projection.m[3][2] = nearZ * farZ / (nearZ - farZ);
    ASSERT_EQ(device->SetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_FOGENABLE, 1), D3D_OK);
    // The linear factor is (end - distance) / (end - start). At distance 6 it is (11 - 6) / 10 =
    // 0.5, and at 3.5 it is 0.75. Fog taken from the depth value instead would leave the quad at
    // distance 6 clear, as its depth is only about 0.84, less than the start of 1.
    ASSERT_EQ(device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_FOGSTART, bits(1.0f)), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_FOGEND, bits(11.0f)), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_FOGCOLOR, kWhite), D3D_OK);
    begin();
    // The aspect is 4/3, so at distance 6 the x range -7 to -1 is divided by 8 and gives -0.875 to
    // -0.125 in clip space, which is columns 4 to 28. The probe at column 16 is the middle of the
    // quad.
    quad(-7, 4, -1, -4, kRed, -6.0f);     // halfway into the fog
    quad(0.5f, 2, 3.5f, -2, kRed, -3.5f); // a quarter of the way
    end();

    Image picture = frame();
    // Half red and half white is 0xFF8080. The nearer quad takes only a quarter of the white, 255
    // x 0.25 = 64, which gives 0xFF4040.
    EXPECT_TRUE(near(picture.at(16, 24), 0xFF8080));
    EXPECT_TRUE(near(picture.at(44, 24), 0xFF4040));
    EXPECT_TRUE(near(picture.at(32, 2), 0x000000)) << "the background is not fogged";
    EXPECT_TRUE(matchesPicture(picture, "fog"));
}

// One texture goes through two stage setups in turn. The second quad shows that the new operation
// and argument replace the old ones and that the factor, although still set, no longer enters the
// result.
TEST_F(GlFixedFunction, TextureFactorAddsToTheTextureOnStageZero) {
    startPicture();
    // The local variable hides the fixture's method of the same name, so the call needs this->.
    IDirect3DTexture9* texture = this->texture(2, 1, {0xFF000080, 0xFF400000});
    ASSERT_NE(texture, nullptr);
    begin();
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF204000), D3D_OK);
    // The quad is 56 pixels wide for two texels, so the border between them falls at 4 + 28 = 32,
    // and columns 31 and 32 are the last of one texel and the first of the other. The sums are
    // 0x000080 + 0x204000 = 0x204080 and 0x400000 + 0x204000 = 0x604000.
    texturedQuad(4, 4, 60, 44, 0, 0, 1, 1);
    // Modulating the texture with the current colour again (the factor no longer counts).
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE), D3D_OK);
    // On stage 0 the current colour is the vertex's diffuse colour. These vertices carry none, so
    // it is white, and modulating with it leaves the texels as they are: 0x000080 and 0x400000.
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT), D3D_OK);
    texturedQuad(4, 40, 60, 44, 0, 0, 1, 1, 0.4f);
    // The device holds its own reference to a texture that is set. Unsetting it first lets the
    // Release below give up the last one held here.
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    end();
    texture->Release();

    Image picture = frame();
    EXPECT_TRUE(near(picture.at(10, 20), 0x204080));
    EXPECT_TRUE(near(picture.at(31, 20), 0x204080));
    EXPECT_TRUE(near(picture.at(32, 20), 0x604000));
    EXPECT_TRUE(near(picture.at(10, 42), 0x000080));
    EXPECT_TRUE(near(picture.at(50, 42), 0x400000));
    EXPECT_TRUE(matchesPicture(picture, "texture_factor"));
}

// Orange has different red and blue bytes, so a device that read the colour's bytes in the wrong
// order would show 0x0080FF instead of 0xFF8000.
TEST_F(GlFixedFunction, VertexColoursAreBgraAndVerticesWithoutOneAreWhite) {
    startPicture();
    begin();
    quad(4, 4, 28, 20, 0xFFFF8000);
    const PlainVertex plain[4] = {{36, 4, 0.5f}, {60, 4, 0.5f}, {36, 20, 0.5f}, {60, 20, 0.5f}};
    ASSERT_EQ(device->SetFVF(D3DFVF_XYZ), D3D_OK);
    // The format set above has a position only. Four vertices in a strip make the two triangles of
    // the quad, and with no colour to read the device must supply white rather than reuse the
    // orange of the draw before.
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, plain, sizeof(PlainVertex)), D3D_OK);
    const ColorVertex shaded[3] = {
        {4, 24, 0.5f, kRed}, {60, 24, 0.5f, kGreen}, {4, 44, 0.5f, kBlue}};
    ASSERT_EQ(device->SetFVF(kColorFvf), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, shaded, sizeof(ColorVertex)), D3D_OK);
    end();

    Image picture = frame();
    EXPECT_TRUE(near(picture.at(16, 12), 0xFF8000));
    EXPECT_TRUE(near(picture.at(48, 12), 0xFFFFFF));
    // Near each corner of the shaded triangle, its corner's colour.
    EXPECT_TRUE(near(picture.at(4, 24), 0xFF0000, 24));
    // The wider tolerance allows for the distance from the corner. At (4, 42) the pixel centre
    // lies at y = 42.5, so blue has weight (42.5 - 24) / 20 = 0.925, which is 236 out of 255 and
    // within 24 of full blue.
    EXPECT_TRUE(near(picture.at(56, 24), 0x00FF00, 24));
    EXPECT_TRUE(near(picture.at(4, 42), 0x0000FF, 24));
    EXPECT_TRUE(matchesPicture(picture, "vertex_colors"));
}

// The same triangle is drawn with both vertex orders under each of the three cull modes. A missing
// triangle leaves the black background, so both the drawn and the removed cases can be checked at
// one pixel each.
TEST_F(GlCulling, EachCullModeRemovesItsWindingOnly) {
    // The position in the table also fixes the place on the screen: the draw loop and the check
    // loop both take the column from i / 2 and the row from i % 2. A new case has to keep the
    // pairs of clockwise and counter-clockwise entries together.
    struct Case {
        DWORD cull;
        bool clockwise;
        bool drawn;
    };
    const Case cases[] = {
        {D3DCULL_NONE, true, true}, {D3DCULL_NONE, false, true}, {D3DCULL_CW, true, false},
        {D3DCULL_CW, false, true},  {D3DCULL_CCW, true, true},   {D3DCULL_CCW, false, false},
    };
    startPicture();
    begin();
    ASSERT_EQ(device->SetFVF(kColorFvf), D3D_OK);
    for (int i = 0; i < 6; ++i) {
        // Columns by cull mode, the clockwise triangle above the counter-clockwise one.
        const float x = 2.0f + 21.0f * float(i / 2), y = 2.0f + 23.0f * float(i % 2);
        // Along the top edge to the right and then down to the left is clockwise on the screen,
        // where y grows downwards. Exchanging the last two vertices turns the winding round while
        // the triangle still covers the same pixels.
        const ColorVertex clockwise[3] = {
            {x, y, 0.5f, kWhite}, {x + 18, y, 0.5f, kWhite}, {x, y + 18, 0.5f, kWhite}};
        const ColorVertex counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
        ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, cases[i].cull), D3D_OK);
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1,
                                          cases[i].clockwise ? clockwise : counter,
                                          sizeof(ColorVertex)),
                  D3D_OK);
    }
    end();

    Image picture = frame();
    for (int i = 0; i < 6; ++i) {
        // Four pixels in from the right-angled corner lies well inside a triangle with legs of 18.
        // The formula has to match the one in the draw loop.
        const int x = 2 + 21 * (i / 2) + 4, y = 2 + 23 * (i % 2) + 4;
        EXPECT_TRUE(near(picture.at(x, y), cases[i].drawn ? 0xFFFFFF : 0x000000))
            << "cull mode " << cases[i].cull << (cases[i].clockwise ? ", clockwise" : ", counter");
    }
    EXPECT_TRUE(matchesPicture(picture, "culling"));
}

// Every pixel of the frame is compared, not just a few probes, so a quad that is one pixel too
// large, too small or shifted is caught on any side.
TEST_F(GlPixels, QuadsAtWholePixelsCoverExactlyThosePixelsAndTexelCentres) {
    startPicture();
    std::vector<std::uint32_t> texels;
    // All 32 texels differ: red rises by 8 while green falls by 8, and blue alternates between 0
    // and 0xC0. A sampling position half a texel off would mix neighbours in a row and turn blue
    // into about 0x60.
    for (std::uint32_t i = 0; i < 32; ++i)
        texels.push_back(0xFF000000 | (i * 8) << 16 | (255 - i * 8) << 8 | (i % 2) * 0xC0);
    IDirect3DTexture9* texture = this->texture(8, 4, texels);
    ASSERT_NE(texture, nullptr);
    begin();
    quad(4, 4, 12, 10, kWhite);
    // Linear filtering reads each texel exactly when pixel centres meet texel centres.
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR), D3D_OK);
    ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR), D3D_OK);
    // Eight by four pixels for eight by four texels, one pixel for each texel, so the expected
    // picture can be read straight from the texels.
    texturedQuad(20, 20, 28, 24, 0, 0, 1, 1);
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    end();
    texture->Release();

    Image picture = frame();
    int wrong = 0;
    for (int y = 0; y < int(kHeight); ++y)
        for (int x = 0; x < int(kWidth); ++x) {
            std::uint32_t expected = 0;
            if (x >= 4 && x < 12 && y >= 4 && y < 10)
                expected = 0xFFFFFF;
            else if (x >= 20 && x < 28 && y >= 20 && y < 24)
                expected = texels[std::size_t(y - 20) * 8 + std::size_t(x - 20)] & 0xFFFFFF;
            // The counter moves only when a pixel does not match, because && evaluates its right
            // side only then. The first four mismatches are reported one by one, and the rest are
            // just counted for the check after the loop.
            if (!near(picture.at(x, y), expected, 1) && wrong++ < 4)
                ADD_FAILURE() << "(" << x << ", " << y
                              << "): " << near(picture.at(x, y), expected).message();
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(matchesPicture(picture, "pixel_exact", 1));
}

// The same texture is drawn with the same coordinates under both address modes, wrapped on the
// left and clamped on the right, so only the sampler state can make the two halves differ.
TEST_F(GlTextures, WrapRepeatsAndClampStretchesTheEdgeTexels) {
    startPicture();
    IDirect3DTexture9* texture = this->texture(2, 2, {kRed, kGreen, kBlue, kWhite});
    ASSERT_NE(texture, nullptr);
    begin();
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    for (DWORD address : {DWORD(D3DTADDRESS_WRAP), DWORD(D3DTADDRESS_CLAMP)}) {
        const float left = address == D3DTADDRESS_WRAP ? 4.0f : 36.0f;
        ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_ADDRESSU, address), D3D_OK);
        ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_ADDRESSV, address), D3D_OK);
        // Coordinates up to 2 over 24 by 40 pixels make each texel 6 wide and 10 high. An offset
        // of (20, 22) is u = 1.67 and v = 1.1: wrapped it reads the right texel of the top row,
        // green, and clamped it reads the bottom right corner, white.
        texturedQuad(left, 4, left + 24, 44, 0, 0, 2, 2);
    }
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    end();
    texture->Release();

    Image picture = frame();
    EXPECT_TRUE(near(picture.at(4 + 2, 4 + 2), 0xFF0000));
    EXPECT_TRUE(near(picture.at(4 + 14, 4 + 2), 0xFF0000)) << "repeated";
    EXPECT_TRUE(near(picture.at(4 + 20, 4 + 22), 0x00FF00)) << "repeated";
    EXPECT_TRUE(near(picture.at(4 + 14, 4 + 34), 0x0000FF)) << "repeated";
    EXPECT_TRUE(near(picture.at(36 + 2, 4 + 2), 0xFF0000));
    EXPECT_TRUE(near(picture.at(36 + 14, 4 + 2), 0x00FF00)) << "the right column stretched";
    EXPECT_TRUE(near(picture.at(36 + 20, 4 + 22), 0xFFFFFF)) << "the corner texel stretched";
    EXPECT_TRUE(near(picture.at(36 + 2, 4 + 34), 0x0000FF)) << "the bottom row stretched";
    EXPECT_TRUE(matchesPicture(picture, "texture_address"));
}

// Each level drawn on its own (point sampling, MAXMIPLEVEL choosing it): an automatically
// mipmapped texture's levels are its top level halved, a box filter whose halves round up, and
// at an odd size the texel the linear resample lands on; levels given by the program stay as
// given.
TEST_F(GlTextures, AutomaticLevelsAreMadeFromTheTopAndGivenLevelsStayAsGiven) {
    startPicture();
    IDirect3DTexture9* automatic = nullptr;
    IDirect3DTexture9* odd = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8,
                                    D3DPOOL_MANAGED, &automatic, nullptr),
              D3D_OK);
    ASSERT_EQ(device->CreateTexture(3, 1, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8,
                                    D3DPOOL_MANAGED, &odd, nullptr),
              D3D_OK);
    // Rows are stepped by the locked pitch, which may be larger than width x 4. A failing ASSERT
    // in here leaves only the lambda, not the test that calls it.
    auto fill = [](IDirect3DTexture9* texture, UINT level, UINT width,
                   const std::vector<std::uint32_t>& texels) {
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
        for (std::size_t i = 0; i < texels.size(); ++i)
            std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + (i / width) * locked.Pitch +
                            (i % width) * 4,
                        &texels[i], 4);
        ASSERT_EQ(texture->UnlockRect(level), D3D_OK);
    };
    // Four blocks: a red ramp, flat green, a blue ramp, and red 0, 1, 1, 2 (rounding up twice).
    fill(automatic, 0, 4,
         {0xFF000000, 0xFF400000, 0xFF00FF00, 0xFF00FF00, 0xFF800000, 0xFFC00000, 0xFF00FF00,
          0xFF00FF00, 0xFF000010, 0xFF000020, 0xFF000000, 0xFF010000, 0xFF000030, 0xFF000040,
          0xFF010000, 0xFF020000});
    automatic->GenerateMipSubLevels();
    // Here nothing asks for the levels to be made; they have to appear all the same. A box over
    // the first two texels alone would give 0x14 instead of the middle texel's 0x28.
    fill(odd, 0, 3, {0xFF000000, 0xFF280000, 0xFF500000});
    IDirect3DTexture9* given = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &given, nullptr),
              D3D_OK);
    fill(given, 0, 4, std::vector<std::uint32_t>(16, 0xFFFFFFFF));
    // The colours of the lower levels have nothing to do with the white top level. If the device
    // built these levels itself, they would come out white.
    fill(given, 1, 2, std::vector<std::uint32_t>(4, 0xFF123456));
    fill(given, 2, 1, {0xFF654321});

    GlDevice* gl = glDevice(device);
    ASSERT_NE(gl, nullptr);
    // The count is taken after all the texels have been written but before the first draw, so the
    // check below expects the uploads to happen with the draws and not at the unlock.
    const std::uint64_t uploadsBefore = gl->statistics().textureUploads;
    begin();
    for (DWORD state : {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MIPFILTER})
        ASSERT_EQ(device->SetSamplerState(0, D3DSAMPLERSTATETYPE(state), D3DTEXF_POINT), D3D_OK);
    // Each quad is 16 pixels wide and so magnifies the texture, which on its own would always
    // select level 0. MAXMIPLEVEL names the most detailed level that may be used, so raising it
    // forces the draw onto exactly that level.
    auto drawLevel = [&](IDirect3DTexture9* texture, DWORD level, float left, float top) {
        ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
        ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, level), D3D_OK);
        texturedQuad(left, top, left + 16, top + 16, 0, 0, 1, 1);
    };
    for (DWORD level = 0; level < 3; ++level) {
        drawLevel(automatic, level, 16.0f * float(level), 0);
        drawLevel(given, level, 16.0f * float(level), 24);
    }
    drawLevel(odd, 1, 48, 0);
    ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 0), D3D_OK);
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    end();
    // Every level of the three is sent by the device: 4 x 4 has 3, 3 x 1 has 2.
    EXPECT_EQ(gl->statistics().textureUploads - uploadsBefore, 3u + 2u + 3u);
    automatic->Release();
    odd->Release();
    given->Release();

    Image picture = frame();
    // A probe in the middle of a texel's area, with its colour and a note for the failure message.
    // The tolerance is 0, since the rounding of the box filter is what is being checked.
    struct Expected {
        int x, y;
        std::uint32_t colour;
        const char* what;
    };
    const Expected expected[] = {
        {2, 2, 0x000000, "the top level as it is"},
        {22, 4, 0x600000, "level 1: the mean of a red ramp"},
        {28, 4, 0x00FF00, "level 1: flat green"},
        {20, 12, 0x000028, "level 1: the mean of a blue ramp"},
        {28, 12, 0x020000, "level 1: 0, 1, 1, 2 rounds to 2"},
        {40, 8, 0x19400A, "level 2: the mean of level 1"},
        {56, 8, 0x280000, "3 x 1 to 1 x 1: the middle texel"},
        {8, 32, 0xFFFFFF, "a given top level"},
        {24, 32, 0x123456, "a given level 1, not the top's mean"},
        {40, 32, 0x654321, "a given level 2"},
    };
    for (const Expected& e : expected)
        EXPECT_TRUE(near(picture.at(e.x, e.y), e.colour, 0)) << e.what;
}

// The left quad is drawn before the first texture changes and the right one after it, so the test
// also shows that a draw already issued keeps the texels it was made with.
TEST_F(GlTextures, SecondStageAddsToTheFirstAndNewTexelsShowOnEitherStage) {
    startPicture();
    // With a single texel, whatever coordinates reach either stage read the same colour, so only
    // the stage operations decide the result.
    IDirect3DTexture9* first = this->texture(1, 1, {0xFF404040});
    IDirect3DTexture9* second = this->texture(1, 1, {0xFF002000});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    begin();
    ASSERT_EQ(device->SetTexture(0, first), D3D_OK);
    ASSERT_EQ(device->SetTexture(1, second), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE), D3D_OK);
    // On stage 1 the current colour is the result of stage 0. The first quad is therefore 0x404040
    // + 0x002000 = 0x406040, and after the texel change the second is 0x800000 + 0x002000 =
    // 0x802000.
    ASSERT_EQ(device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT), D3D_OK);
    texturedQuad(4, 4, 28, 44, 0, 0, 1, 1);
    // The first stage's texel changes after the second stage was set up last.
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(first->LockRect(0, &locked, nullptr, 0), D3D_OK);
    *static_cast<std::uint32_t*>(locked.pBits) = 0xFF800000;
    // GL binds textures to the active unit. The upload must leave the second texture in place on
    // its own unit, or the right quad would lose the 0x20 of green that comes from it.
    ASSERT_EQ(first->UnlockRect(0), D3D_OK);
    texturedQuad(36, 4, 60, 44, 0, 0, 1, 1);
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    ASSERT_EQ(device->SetTexture(1, nullptr), D3D_OK);
    end();
    first->Release();
    second->Release();

    Image picture = frame();
    EXPECT_TRUE(near(picture.at(16, 24), 0x406040));
    EXPECT_TRUE(near(picture.at(48, 24), 0x802000));
}

// Direct3D colours a flat triangle by its first vertex, while GL by default uses the last. With
// GL's default, this strip would show blue and white instead of red and green.
TEST_F(GlFixedFunction, FlatShadingTakesEachTrianglesFirstVertex) {
    startPicture();
    ASSERT_EQ(device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT), D3D_OK);
    begin();
    // The strip's triangles are vertices 0, 1, 2 and 1, 2, 3, split by the line from (60, 4) to
    // (4, 44). All four colours differ, so a wrong choice of vertex shows at once.
    const ColorVertex strip[4] = {
        {4, 4, 0.5f, kRed}, {60, 4, 0.5f, kGreen}, {4, 44, 0.5f, kBlue}, {60, 44, 0.5f, kWhite}};
    ASSERT_EQ(device->SetFVF(kColorFvf), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(ColorVertex)), D3D_OK);
    end();

    Image picture = frame();
    EXPECT_TRUE(near(picture.at(10, 10), 0xFF0000));
    EXPECT_TRUE(near(picture.at(50, 6), 0xFF0000));
    EXPECT_TRUE(near(picture.at(54, 38), 0x00FF00)) << "the second triangle starts at vertex 1";
    EXPECT_TRUE(near(picture.at(10, 42), 0x00FF00));
    EXPECT_TRUE(matchesPicture(picture, "flat_shading", 0));
}

// No light is switched on, so only the emissive and ambient terms are left, and each case changes
// where they come from. The diffuse colour is given values of its own so that it would be noticed
// if it entered the sum.
TEST_F(GlLighting, LitColourIsEmissivePlusAmbientFromTheChosenSources) {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0),
              D3D_OK);
    pixelSpace();
    ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_AMBIENT, 0xFF404040), D3D_OK); // 0.251
    D3DMATERIAL9 material{};
    material.Diffuse = {0.2f, 0.4f, 0.6f, 1.0f};
    material.Ambient = {1.0f, 0.5f, 0.0f, 1.0f};
    material.Emissive = {0.1f, 0.2f, 0.3f, 1.0f};
    ASSERT_EQ(device->SetMaterial(&material), D3D_OK);
    // Added to 0.251 of itself, red reaches 0.8 x 1.251 = 1.0008 and is clamped to 0xFF, while
    // green becomes 0.5 (0x80) and blue 0.25 (0x40).
    const D3DCOLOR vertexColor = 0xFFCC6633; // 0.8, 0.4, 0.2
    struct Case {
        DWORD diffuse, ambient, emissive;
        bool vertexColors;
        std::uint32_t expected;
    };
    const Case cases[] = {
        // E + A x 0.251 from the material: (0.351, 0.326, 0.3).
        {D3DMCS_MATERIAL, D3DMCS_MATERIAL, D3DMCS_MATERIAL, true, 0x59534D},
        // All from the vertex: its colour x 1.251.
        {D3DMCS_COLOR1, D3DMCS_COLOR1, D3DMCS_COLOR1, true, 0xFF8040},
        // Ambient from the vertex: E + 0.251 x colour.
        {D3DMCS_COLOR1, D3DMCS_COLOR1, D3DMCS_MATERIAL, true, 0x4D4D59},
        // Emissive from the vertex: colour + 0.251 x A.
        {D3DMCS_MATERIAL, D3DMCS_MATERIAL, D3DMCS_COLOR1, true, 0xFF8633},
        // No vertex colour: the material stands in.
        {D3DMCS_COLOR1, D3DMCS_COLOR1, D3DMCS_COLOR1, false, 0x59534D},
    };
    begin();
    for (int i = 0; i < 5; ++i) {
        const Case& c = cases[i];
        ASSERT_EQ(device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, c.diffuse), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, c.ambient), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, c.emissive), D3D_OK);
        // Columns are 10 pixels wide and start every 12, from 2 to 50. The check below reads
        // column 7 + 12 x i, the middle of each.
        const float left = 2.0f + 12.0f * float(i);
        if (c.vertexColors) {
            quad(left, 4, left + 10, 44, vertexColor);
        } else {
            const PlainVertex plain[4] = {
                {left, 4, 0.5f}, {left + 10, 4, 0.5f}, {left, 44, 0.5f}, {left + 10, 44, 0.5f}};
            // The earlier columns drew vertices with a colour, so the format without one must be
            // set here. The sources still name the vertex colour, and the expected value is the
            // same as in the first case because the material takes over.
            ASSERT_EQ(device->SetFVF(D3DFVF_XYZ), D3D_OK);
            ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, plain, sizeof(PlainVertex)),
                      D3D_OK);
        }
    }
    end();

    Image picture = frame();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(near(picture.at(7 + 12 * i, 24), cases[i].expected)) << "case " << i;
    EXPECT_TRUE(matchesPicture(picture, "lighting"));
}

// Lit vertices without a colour take one colour, emissive + ambient x ambient material with the
// diffuse alpha, which follows every change of the material and of the ambient; unlit ones are
// white again.
TEST_F(GlLighting, ColourlessLitVerticesFollowEachMaterialAndUnlitOnesAreWhite) {
    startPicture(0xFF000000);
    ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, 1), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_AMBIENT, 0xFF808080), D3D_OK); // 0.502
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA), D3D_OK);
    // The format is set once and serves all five draws, because draw does not set it itself.
    ASSERT_EQ(device->SetFVF(D3DFVF_XYZ), D3D_OK);
    auto draw = [&](float left) {
        const PlainVertex plain[4] = {
            {left, 4, 0.5f}, {left + 10, 4, 0.5f}, {left, 44, 0.5f}, {left + 10, 44, 0.5f}};
        ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, plain, sizeof(PlainVertex)),
                  D3D_OK);
    };
    // The diffuse colour of 0.9 must not appear anywhere, as no light is on; only its alpha
    // counts, through the blending.
    auto material = [&](D3DCOLORVALUE emissive, D3DCOLORVALUE ambient, float alpha) {
        D3DMATERIAL9 m{};
        m.Diffuse = {0.9f, 0.9f, 0.9f, alpha};
        m.Ambient = ambient;
        m.Emissive = emissive;
        ASSERT_EQ(device->SetMaterial(&m), D3D_OK);
    };
    begin();
    material({0.5f, 0, 0, 1}, {0, 0, 0, 1}, 1.0f);
    draw(2); // red: emissive alone
    material({0, 0, 0, 1}, {0, 1, 0, 1}, 1.0f);
    draw(14); // green: ambient x 0.502
    ASSERT_EQ(device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF), D3D_OK);
    // Only the ambient state changes here and no material is set, so a colour remembered from the
    // draw before would stay at 0x80 instead of rising to 0xFF.
    draw(26); // the same material under a full ambient
    material({0, 0, 1, 1}, {0, 0, 0, 1}, 0.5f);
    // Blue at alpha 0.5 over black leaves half of it, 0x80. The alphas inside the emissive and
    // ambient colours are 1 and must not be used in its place.
    draw(38); // blue at half alpha over black
    ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, 0), D3D_OK);
    // The material with half alpha is still set. If its alpha still counted, the white would be
    // blended down to grey.
    draw(50); // unlit: white
    end();

    Image picture = frame();
    EXPECT_TRUE(near(picture.at(7, 24), 0x800000, 1));
    EXPECT_TRUE(near(picture.at(19, 24), 0x008000, 1));
    EXPECT_TRUE(near(picture.at(31, 24), 0x00FF00, 1));
    EXPECT_TRUE(near(picture.at(43, 24), 0x000080, 1));
    EXPECT_TRUE(near(picture.at(55, 24), 0xFFFFFF, 1));
}

} // namespace
} // namespace d3d9test
