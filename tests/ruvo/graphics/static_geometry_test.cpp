// Vertex formats, static geometry, the shared cylinder and sphere, vertex batches and billboard
// quads on the recording device.
#include "graphics/static_geometry.h"
#include "graphics/win32/directx9/directx9_geometry.h"
#include "graphics/win32/directx9/directx9_primitives.h"
#include "graphics/win32/directx9/directx9_vertex_format.h"
#include "renderer_fixture.h"
#include "support/test_support.h"

#include <memory>
#include <vector>

namespace {

using namespace d3d9;

// Drives vertex formats, geometry buffers, shared meshes and batches on a recording device and
// checks which Direct3D 9 calls and device state come out. SetUp starts the renderer, a test acts
// on objects made by or for it, and the recorded calls are then counted or compared as text. The
// call log runs on from start-up, so several tests clear it just before the step they measure.
// Tests that draw do so between BeginScene and EndScene. The billboard test needs no device and
// reads the vertices straight from a plain batch.
class StaticGeometryTest : public renderertest::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        startOrFail();
    }
    // Keeps call order and includes the arguments, so comparing the result with a one-element list
    // checks both that the call came once and what it was given.
    std::vector<std::string> callsNamed(const std::string& name) {
        std::vector<std::string> out;
        for (const recording::Call& call : session.calls())
            if (call.name == name)
                out.push_back(call.text());
        return out;
    }
};

TEST_F(StaticGeometryTest, DeclarationOffsetsAndUsageIndices) {
    struct Case {
        std::vector<int> kinds;
        int stride;
        std::vector<std::pair<int, int>> offsetAndUsageIndex;
    };
    // The stride is the sum of the element sizes: kinds 0, 1 and 7 take 12 + 12 + 8 = 32 bytes.
    // Usage indices count repeats, and kind 15 continues the numbering of kind 7, so 7, 7, 15
    // gives 0, 1, 2, while kind 6 after two of kind 5 starts again at 0.
    const std::vector<Case> cases = {
        {{0, 1, 7}, 32, {{0, 0}, {12, 0}, {24, 0}}},
        {{7, 7, 15}, 32, {{0, 0}, {8, 1}, {16, 2}}},
        {{0, 2, 7}, 24, {{0, 0}, {12, 0}, {16, 0}}}, // a packed colour takes 4 bytes
        {{5, 5, 6}, 36, {{0, 0}, {16, 1}, {32, 0}}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ruvo::VertexFormat> format(renderer->newVertexFormat());
        for (int kind : c.kinds)
            format->addElement(kind);
        format->build();
        format->apply();
        auto* built = static_cast<ruvo::D3DXVertexFormat*>(format.get());
        EXPECT_EQ(built->getStride(), c.stride);
        ASSERT_NE(state().declaration, nullptr);
        const auto& elements = state().declaration->elements();
        // Must stop the test on a mismatch, because the loop below indexes the expected pairs by
        // the declaration's element count.
        ASSERT_EQ(elements.size(), c.kinds.size());
        for (std::size_t i = 0; i < elements.size(); ++i) {
            EXPECT_EQ(elements[i].Offset, c.offsetAndUsageIndex[i].first) << i;
            EXPECT_EQ(elements[i].UsageIndex, c.offsetAndUsageIndex[i].second) << i;
        }
        renderer->getDevice()->SetFVF(D3DFVF_XYZ); // the device lets the declaration go
    }
}

TEST_F(StaticGeometryTest, UnknownElementLeavesTheFormatUnbuilt) {
    testsupport::LogCapture log;
    std::unique_ptr<ruvo::VertexFormat> format(renderer->newVertexFormat());
    format->addElement(0);
    // A valid element comes first, so the test shows that one unknown kind leaves the whole format
    // unbuilt rather than being skipped.
    format->addElement(23);
    format->build();
    // Cleared after build, so the count below covers only what apply sends to the device.
    session.clearCalls();
    format->apply();
    EXPECT_FALSE(static_cast<ruvo::D3DXVertexFormat*>(format.get())->isBuilt());
    EXPECT_EQ(session.count("SetVertexDeclaration"), 0);
    EXPECT_TRUE(log.contains("Unknown vertex element 23"));
}

TEST_F(StaticGeometryTest, BuffersAreReusedForTheSameSizeAndRemadeForAnother) {
    std::unique_ptr<ruvo::StaticGeometry> geometry(renderer->createStaticGeometry());
    // Room for 12 vertices of three floats, the largest count that the calls below pass.
    std::vector<float> vertices(12 * 3, 0.0f);
    session.clearCalls();
    // Both calls need 10 * 12 = 120 bytes, so the second fills the buffer that the first one made.
    EXPECT_TRUE(geometry->setVertexDataFVF(vertices.data(), D3DFVF_XYZ, 12, 10));
    EXPECT_TRUE(geometry->setVertexDataFVF(vertices.data(), D3DFVF_XYZ, 12, 10));
    EXPECT_EQ(session.count("CreateVertexBuffer"), 1);
    // 12 * 12 = 144 bytes no longer matches the 120-byte buffer, which forces a second creation.
    EXPECT_TRUE(geometry->setVertexDataFVF(vertices.data(), D3DFVF_XYZ, 12, 12));
    EXPECT_EQ(session.count("CreateVertexBuffer"), 2);
    EXPECT_EQ(geometry->getVertexBufferSize(), 144u);
    // The first lock creates the index buffer, and the lock for 6 indices makes another, hence two
    // creations in all. Each lock is released before the next one.
    ASSERT_NE(geometry->lockIndices(false, 3), nullptr);
    geometry->unlock();
    ASSERT_NE(geometry->lockIndices(false, 6), nullptr); // larger: made again
    geometry->unlock();
    EXPECT_EQ(session.count("CreateIndexBuffer"), 2);
}

TEST_F(StaticGeometryTest, FailedCreationIsLoggedAndRetried) {
    testsupport::LogCapture log;
    std::unique_ptr<ruvo::StaticGeometry> geometry(renderer->createStaticGeometry());
    std::vector<float> vertices(9, 0.0f);
    // Only the next creation is made to fail, so the same call repeated below can succeed. That
    // proves a failure leaves no state behind that blocks a retry.
    session.failNext("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_FALSE(geometry->setVertexDataFVF(vertices.data(), D3DFVF_XYZ, 12, 3));
    EXPECT_TRUE(log.contains("DirectXGeometry::setVertexData() Failed to create buffer"));
    EXPECT_TRUE(geometry->setVertexDataFVF(vertices.data(), D3DFVF_XYZ, 12, 3));
}

TEST_F(StaticGeometryTest, DrawCountsAndUnbinds) {
    renderer->getDevice()->BeginScene();
    std::vector<float> vertices(12 * 3, 0.0f);
    std::vector<std::uint16_t> indices(9, 0);
    ruvo::DirectXGeometry lines(renderer);
    // 8 vertices as a line list make 8 / 2 = 4 primitives. With no indices set, the draw has to go
    // through DrawPrimitive.
    lines.setVertexDataFVF(vertices.data(), D3DFVF_XYZ, 12, 8);
    ruvo::DirectXGeometry triangles(renderer);
    triangles.setVertexDataFVF(vertices.data(), D3DFVF_XYZ, 12, 4);
    // 9 indices make 9 / 3 = 3 triangles over 4 vertices; the indexed call carries both numbers.
    triangles.setIndiciesData(indices.data(), false, 9);
    session.clearCalls();
    lines.draw(ruvo::PRIMITIVE_LINES);
    triangles.draw(ruvo::PRIMITIVE_TRIANGLE_LIST);
    EXPECT_EQ(callsNamed("DrawPrimitive"), std::vector<std::string>{"DrawPrimitive(2, 0, 4)"});
    EXPECT_EQ(callsNamed("DrawIndexedPrimitive"),
              std::vector<std::string>{"DrawIndexedPrimitive(4, 0, 0, 4, 0, 3)"});
    // After drawing, the stream no longer refers to the geometry's vertex buffer.
    EXPECT_EQ(state().stream.buffer, nullptr);
    renderer->getDevice()->EndScene();
}

TEST_F(StaticGeometryTest, SharedPrimitivesHaveTheirCountsAndScaleAroundTheDraw) {
    renderer->getDevice()->BeginScene();
    std::unique_ptr<ruvo::Cylinder> cylinder(renderer->createCylinder());
    std::unique_ptr<ruvo::Cylinder> second(renderer->createCylinder());
    std::unique_ptr<ruvo::Sphere> sphere(renderer->createSphere());
    // The mesh is reached through the class, not an instance, since all cylinders draw from the
    // same one; spheres have their own.
    const ruvo::SharedMesh* c = ruvo::DirectXCylinder::sharedMesh();
    const ruvo::SharedMesh* s = ruvo::DirectXSphere::sharedMesh();
    ASSERT_TRUE(c && s && c->complete() && s->complete());
    EXPECT_EQ(c->vertexCount, 22);
    EXPECT_EQ(c->indexCount, 120);
    EXPECT_EQ(s->vertexCount, 121);
    EXPECT_EQ(s->indexCount, 220);
    session.clearCalls();
    second->build(0, 0, 0, 0); // complete: nothing to do
    EXPECT_EQ(session.count("CreateVertexBuffer"), 0);

    // The depth is compared after both draws, so whatever a draw pushes for its scale it must also
    // pop. One push left over would shift the transforms of everything drawn later.
    const std::size_t depth = renderer->getMatrixStackDepth();
    cylinder->draw(2.0f, 3);
    sphere->draw(1.0f);
    EXPECT_EQ(renderer->getMatrixStackDepth(), depth);
    // The cylinder is a triangle list, 120 / 3 = 40 primitives. The sphere is a strip, where each
    // index after the first two adds a triangle: 220 - 2 = 218.
    EXPECT_EQ(callsNamed("DrawIndexedPrimitive"),
              (std::vector<std::string>{"DrawIndexedPrimitive(4, 0, 0, 22, 0, 40)",
                                        "DrawIndexedPrimitive(5, 0, 0, 121, 0, 218)"}));
    renderer->getDevice()->EndScene();
}

TEST_F(StaticGeometryTest, BatchDrawsItsTrianglesAndEmpties) {
    renderer->getDevice()->BeginScene();
    std::unique_ptr<ruvo::VertexBatch> batch(renderer->newVertexBatch());
    // The count is set by hand, as only the number of vertices matters here: 12 / 3 = 4 triangles.
    batch->count = 12;
    session.clearCalls();
    batch->flush();
    EXPECT_EQ(session.count("DrawPrimitiveUP"), 1);
    // Matches just the primitive type and count; the remaining arguments are left unchecked.
    EXPECT_NE(callsNamed("DrawPrimitiveUP")[0].find("(4, 4,"), std::string::npos);
    EXPECT_EQ(batch->count, 0);
    renderer->getDevice()->EndScene();
}

TEST(BillboardQuad, GrowsWhenSixOrFewerAreFreeAndWritesTheCorners) {
    // The empty flush keeps the appended vertices in the array, where the test can read them.
    struct Batch : ruvo::VertexBatch {
        void flush() override {}
    } batch;
    ruvo::Matrix4f view; // right = x, up = y
    batch.count = 121;   // 7 free: no growth
    ruvo::appendBillboardQuad({1, 2, 3}, batch, view.m, 0.5f);
    EXPECT_EQ(batch.capacity(), 128);
    EXPECT_EQ(batch.count, 127);
    ruvo::appendBillboardQuad({0, 0, 0}, batch, view.m, 1.0f); // 1 free: grows
    // The capacity grows by itself plus one quad of 6 vertices, 128 + 128 + 6 = 262.
    EXPECT_EQ(batch.capacity(), 128 + 134);
    EXPECT_EQ(batch.count, 133);
    // Points at the first quad, which starts at the initial count of 121. It is taken after the
    // growth, so it refers to the current storage and also shows that growing kept the earlier
    // vertices.
    const ruvo::BatchVertex* q = &batch.vertices[121];
    // Centre (1, 2, 3) with a size of 0.5 reaches 0.5 each way, so x runs from 0.5 to 1.5 and y
    // from 1.5 to 2.5. The two triangles share the lower right and upper left corners, and v is 1
    // at the bottom and 0 at the top.
    const float expected[6][5] = {{0.5f, 1.5f, 3, 0, 1}, {0.5f, 2.5f, 3, 0, 0},
                                  {1.5f, 1.5f, 3, 1, 1}, {1.5f, 1.5f, 3, 1, 1},
                                  {0.5f, 2.5f, 3, 0, 0}, {1.5f, 2.5f, 3, 1, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(q[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(q[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(q[i].z, expected[i][2]) << i;
        EXPECT_EQ(q[i].u, expected[i][3]) << i;
        EXPECT_EQ(q[i].v, expected[i][4]) << i;
    }
}

} // namespace
