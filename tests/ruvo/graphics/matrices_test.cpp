// The world-matrix stack and the other transforms, the camera's view and projection, the two
// orthographic modes, projecting points, and the immediate drawing operations.
#include "renderer_fixture.h"

#include "graphics/camera.h"
#include "support/test_support.h"

#include <cstring>

namespace renderertest {
namespace {

using namespace d3d9;
using ruvo::Matrix4f;
using ruvo::Vector3f;

// Each case starts with a running renderer and reads the transforms back from the recorded device
// state, so the checks see what reached the device and not the renderer's own copy.
class RendererMatrices : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        // A fatal assertion inside startOrFail leaves only that function. The wrapper makes SetUp
        // fail too, and GoogleTest then skips the case body instead of running it without a
        // renderer.
        ASSERT_NO_FATAL_FAILURE(startOrFail());
    }

    // Both types hold sixteen floats row by row, so a plain copy keeps the element order: m[4 *
    // row + column], with the translation in the fourth row.
    static Matrix4f toMatrix(const D3DMATRIX& d) {
        Matrix4f m;
        std::memcpy(m.m, &d, sizeof m.m);
        return m;
    }
    Matrix4f world() { return toMatrix(state().world); }
    Matrix4f view() { return toMatrix(state().view); }
    Matrix4f projection() { return toMatrix(state().projection); }
};

// The tolerance is absolute and applies to each component. Cases whose values go through an
// inverse or several products pass a wider one.
void expectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void expectMatrix(const Matrix4f& actual, const Matrix4f& expected) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], 1e-5f) << "element " << i;
}

TEST_F(RendererMatrices, PopOnAnEmptyStackDoesNothingAndTranslateStartsIdentity) {
    session.clearCalls();
    renderer->popMatrix();
    EXPECT_TRUE(session.calls().empty());
    // With nothing on the stack, translate first needs an entry to work on. It makes an identity,
    // which takes the depth from 0 to 1.
    renderer->translate(1, 2, 3);
    EXPECT_EQ(renderer->getMatrixStackDepth(), 1u);
    expectNear(world().getTranslation(), {1, 2, 3});
}

TEST_F(RendererMatrices, NewTransformsApplyInLocalSpace) {
    renderer->loadIdentity();
    renderer->translate(10, 0, 0);
    renderer->scale(2, 2, 2);
    // The scale acts on the object first, then the earlier translation.
    expectNear(world().transformPoint({1, 0, 0}), {12, 0, 0});
    // The newest transform acts first: (1,0,0) turns to (0,1,0), the scale makes it (0,2,0) and
    // the translation (10,2,0).
    renderer->rotate(90, 0, 0, 1);
    expectNear(world().transformPoint({1, 0, 0}), {10, 2, 0});
    renderer->multiplyMatrix(ruvo::MATRIX_WORLD, Matrix4f::scaling(1, 3, 1).m);
    expectNear(world().transformPoint({0, 1, 0}), {4, 0, 0}); // (0,3,0) turned to (-6,0,0)+10
}

TEST_F(RendererMatrices, RotateTakesDegreesAboutANormalisedAxis) {
    renderer->loadIdentity();
    // The axis is five units long. If it were used without normalising, the matrix would stretch
    // points as well as turn them.
    renderer->rotate(-90, 5, 0, 0);
    const Matrix4f w = world();
    EXPECT_NEAR(w.m[4], 0.0f, 1e-6f);
    EXPECT_NEAR(w.m[5], 0.0f, 1e-6f);
    EXPECT_NEAR(w.m[6], -1.0f, 1e-6f); // +y turns into -z
    EXPECT_NEAR(w.m[7], 0.0f, 1e-6f);
    expectNear(w.transformPoint({0, 1, 0}), {0, 0, -1});
}

TEST_F(RendererMatrices, PushCopiesTheTopAndPopPutsThePreviousBack) {
    renderer->pushMatrix(); // empty: an identity
    EXPECT_EQ(renderer->getMatrixStackDepth(), 1u);
    renderer->translate(1, 0, 0);
    renderer->pushMatrix();
    // This changes only the copy pushed above, giving (1,5,0). The entry below keeps (1,0,0), and
    // the pop has to send that one to the device again.
    renderer->translate(0, 5, 0);
    expectNear(world().getTranslation(), {1, 5, 0});
    renderer->popMatrix();
    expectNear(world().getTranslation(), {1, 0, 0});
    renderer->popMatrix(); // the last one: the device keeps its world transform
    EXPECT_EQ(renderer->getMatrixStackDepth(), 0u);
    expectNear(world().getTranslation(), {1, 0, 0});
}

TEST_F(RendererMatrices, SetAndMultiplyByTypeAndUnknownTypesAreLogged) {
    const Matrix4f t = Matrix4f::scaling(2, 3, 4);
    renderer->setMatrix(ruvo::MATRIX_PROJECTION, t.m);
    expectMatrix(projection(), t);
    renderer->setMatrix(ruvo::MATRIX_VIEW, t.m);
    // The product lands in the view itself: the z scale of 4 times 0.5 gives the 2 expected below.
    renderer->multiplyMatrix(ruvo::MATRIX_VIEW, Matrix4f::scaling(1, 1, 0.5f).m);
    expectMatrix(view(), Matrix4f::scaling(2, 3, 2));
    renderer->setMatrix(ruvo::MATRIX_WORLD, t.m);
    EXPECT_EQ(renderer->getMatrixStackDepth(), 1u);
    expectMatrix(world(), t);
    float read[16];
    renderer->getMatrix(ruvo::MATRIX_WORLD, read);
    // Nothing is computed between setting and reading, so the comparison can be exact to the bit.
    EXPECT_EQ(std::memcmp(read, t.m, sizeof read), 0);
    // The 7 marks the buffer: an unknown type must leave the caller's memory as it was.
    float untouched[16] = {7};
    renderer->getMatrix(3, untouched);
    EXPECT_EQ(untouched[0], 7.0f);

    testsupport::LogCapture log;
    renderer->setMatrix(3, t.m);
    renderer->multiplyMatrix(-1, t.m);
    EXPECT_TRUE(log.contains("DirectX9SceneManager::setMatrix() Unknown matrix type\n"));
    EXPECT_TRUE(log.contains("DirectX9SceneManager::multiplyMatrix() Unknown matrix type\n"));
}

TEST_F(RendererMatrices, CameraViewUsesTheRenderersUpAndResetsTheWorldTop) {
    ruvo::Camera camera(1280, 720);
    camera.setPosition({0, 100, 300});
    camera.setTarget({0, 0, 0});
    camera.setUp({1, 0, 0}); // has no effect
    // The translation makes the first entry and the push a second, so the case can tell a reset of
    // the top from a cleared stack.
    renderer->translate(5, 5, 5);
    renderer->pushMatrix();
    renderer->setCamera(&camera);
    renderer->applyCamera();
    expectMatrix(view(), Matrix4f::lookAtRH({0, 100, 300}, {0, 0, 0}, {0, 1, 0}));
    expectMatrix(projection(),
                 Matrix4f::perspectiveFov(60.0f * 0.017453292f, 1280.0f / 720.0f, 0.1f, 500.0f));
    expectMatrix(world(), Matrix4f());
    EXPECT_EQ(renderer->getMatrixStackDepth(), 2u); // only the top became identity

    // A null camera is allowed and puts identities in both transforms, so positions pass through
    // unchanged.
    renderer->setViewProjection(nullptr);
    expectMatrix(view(), Matrix4f());
    expectMatrix(projection(), Matrix4f());
}

TEST_F(RendererMatrices, PixelOrthoUsesWholeHalvesForOddSizes) {
    renderer->translate(3, 3, 3);
    renderer->setOrtho2DPixel(1281, 721, 0.0f, 1.0f);
    // The view moves by half the true size plus half a pixel, 640.5 + 0.5 = 641 and 360.5 + 0.5 =
    // 361, while the projection's edges come from integer halves, 1281 / 2 = 640 and 721 / 2 =
    // 360.
    expectNear(view().getTranslation(), {-641.0f, -361.0f, 0.0f});
    expectMatrix(projection(), Matrix4f::orthoOffCenter(-640, 640, 360, -360, 0.0f, 1.0f));
    expectMatrix(world(), Matrix4f());
    EXPECT_EQ(renderer->getMatrixStackDepth(), 1u); // the stack is not changed
    EXPECT_EQ(renderState(D3DRS_AMBIENT), 0xFF8C8C8Cu);

    renderer->setOrtho2D(1280, 720, 0.0f, 1.0f);
    // The plain mode moves by exactly half the size, without the extra half pixel of the pixel
    // mode.
    expectNear(view().getTranslation(), {-640.0f, -360.0f, 0.0f});
    expectMatrix(projection(), Matrix4f::ortho(1280, 720, 0.0f, 1.0f));
}

TEST_F(RendererMatrices, ProjectAndUnprojectUseTheDeviceViewportAndTransforms) {
    renderer->setViewport(0, 0, 800, 600);
    renderer->setOrtho2DPixel(800, 600, 0.0f, 1.0f);
    Vector3f screen;
    // In x the view gives 100.5 - 400.5 = -300, the projection -300 / 400 = -0.75, and the
    // viewport (1 - 0.75) * 400 = 100.
    renderer->projectPoint(screen, {100.5f, 50.5f, 0.0f});
    expectNear(screen, {100.0f, 50.0f, 0.0f});
    Vector3f back;
    renderer->unprojectPoint(back, screen);
    expectNear(back, {100.5f, 50.5f, 0.0f}, 1e-3f);
    // A matrix given takes the device's place.
    const Matrix4f moved = Matrix4f::scaling(2, 2, 1);
    // The given matrix stands in for the world transform only. The point doubles to (201, 101),
    // and the view and projection then take off the same half pixel, giving (200.5, 100.5).
    renderer->projectPoint(screen, {100.5f, 50.5f, 0.0f}, &moved);
    expectNear(screen, {200.5f, 100.5f, 0.0f}, 1e-3f);
}

TEST_F(RendererMatrices, ImmediateDrawsGoFromMemoryWithTheirLayouts) {
    float viewMatrix[16];
    std::memcpy(viewMatrix, Matrix4f().m, sizeof viewMatrix);
    renderer->getDevice()->BeginScene();
    session.clearCalls();
    renderer->drawBillboard({1, 2, 3}, viewMatrix, 2.0f);
    renderer->drawQuad(1.0f, 0.5f);
    renderer->drawSkyBox(1, 1, 1, 0);
    renderer->drawFullScreenQuad(800, 600);
    renderer->getDevice()->EndScene();
    // One billboard, one quad, six sky box faces and one full-screen quad make nine draws.
    EXPECT_EQ(session.count("DrawPrimitiveUP"), 9);
    std::vector<std::string> draws;
    for (const recording::Call& call : session.calls())
        if (call.name == "DrawPrimitiveUP" || call.name == "SetFVF")
            draws.push_back(call.text());
    // 258 is position plus one texture coordinate pair, 12 + 8 = 20 bytes. 65810 is position,
    // normal and a three-part texture coordinate, 12 + 12 + 12 = 36 bytes. The stride must agree
    // with the layout or the device reads the vertices askew.
    const std::string textured = "SetFVF(258)", sky = "SetFVF(65810)";
    const std::string strip20 = "DrawPrimitiveUP(5, 2, data, 20)";
    const std::string strip36 = "DrawPrimitiveUP(5, 2, data, 36)";
    EXPECT_EQ(draws, (std::vector<std::string>{textured, strip20, textured, strip20, sky, strip36,
                                               sky, strip36, sky, strip36, sky, strip36, sky,
                                               strip36, sky, strip36, textured, strip20}));
    EXPECT_EQ(renderState(D3DRS_ZENABLE), 0u); // the full-screen quad's states stay
    EXPECT_EQ(renderState(D3DRS_CULLMODE), DWORD(D3DCULL_NONE));
    // The draw sets the device directly, so the renderer's table still says 1 while the device
    // holds 0. Code that trusts the table after this draw would take the depth test to be on.
    EXPECT_EQ(renderer->getRenderState(ruvo::STATE_DEPTH_TEST), 1u); // the table does not follow
}

TEST(BillboardCorners, FollowTheViewsFirstTwoColumns) {
    // A view turned a quarter about y: the quad turns with it.
    const Matrix4f view = Matrix4f::rotationY(1.5707964f);
    // The width of 4 and height of 2 are halved into offsets of 2 along right and 1 along up. The
    // corners come top before bottom and right before left, the order a four-vertex strip needs.
    const ruvo::BillboardCorners c = ruvo::billboardCorners({1, 1, 1}, view.m, 4.0f, 2.0f);
    const Vector3f right{view.m[0], view.m[4], view.m[8]};
    const Vector3f up{view.m[1], view.m[5], view.m[9]};
    expectNear(c.corner[0], Vector3f(1, 1, 1) + right * 2.0f + up);
    expectNear(c.corner[1], Vector3f(1, 1, 1) - right * 2.0f + up);
    expectNear(c.corner[2], Vector3f(1, 1, 1) + right * 2.0f - up);
    expectNear(c.corner[3], Vector3f(1, 1, 1) - right * 2.0f - up);
}

} // namespace
} // namespace renderertest
