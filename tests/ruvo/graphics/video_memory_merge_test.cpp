// Chunk merging in the geometry pool on the recording device: fewer draw calls for runs of alike
// chunks, the same triangles reaching the device, and runs broken where a merge would change
// the picture.
#include "graphics/win32/directx9/directx9_geometry_chunk.h"
#include "renderer_fixture.h"

#include <cstdint>
#include <cstring>
#include <sstream>
#include <vector>

namespace {

using namespace d3d9;
using ruvo::DirectXGeometryChunk;

class VideoMemoryMergeTest : public renderertest::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        startOrFail();
        renderer->getDevice()->BeginScene();
    }
    void TearDown() override {
        renderer->getDevice()->EndScene();
        RendererTest::TearDown();
    }

    // count XYZ vertices whose x numbers them from first, not yet drawn.
    DirectXGeometryChunk* addChunk(float first, int count, std::vector<std::uint16_t> indices) {
        std::vector<float> vertices;
        for (int i = 0; i < count; ++i)
            vertices.insert(vertices.end(), {first + float(i), 0.0f, 0.0f});
        DirectXGeometryChunk* chunk = renderer->allocChunk();
        chunk->setVertexData(vertices.data(), D3DFVF_XYZ, 12, count, true);
        if (!indices.empty())
            chunk->setIndexData(indices.data(), false, int(indices.size()), true);
        return chunk;
    }

    struct Frame {
        int draws = 0;
        std::vector<float> corners; // x of every vertex of every primitive drawn, in order
    };

    // Flushes and reads back what each draw call took from the shared buffers.
    Frame flushAndResolve() {
        session.clearCalls();
        renderer->flush();
        Frame frame;
        IDirect3DVertexBuffer9* vb = state().stream.buffer; // the device's references
        IDirect3DIndexBuffer9* ib = state().indices;
        void* vertexData = nullptr;
        void* indexData = nullptr;
        if (!vb || !ib || FAILED(vb->Lock(0, 0, &vertexData, D3DLOCK_READONLY)) ||
            FAILED(ib->Lock(0, 0, &indexData, D3DLOCK_READONLY))) {
            ADD_FAILURE() << "no shared buffers";
            return frame;
        }
        auto x = [&](UINT vertex) {
            float value;
            std::memcpy(&value, static_cast<std::uint8_t*>(vertexData) + vertex * 12, 4);
            return value;
        };
        const auto* indices = static_cast<const std::uint16_t*>(indexData);
        for (const recording::Call& call : session.calls()) {
            if (call.name != "DrawIndexedPrimitive" && call.name != "DrawPrimitive")
                continue;
            std::istringstream in(call.arguments);
            std::vector<UINT> a;
            for (std::string part; std::getline(in, part, ',');)
                a.push_back(UINT(std::stoul(part)));
            if (call.name == "DrawIndexedPrimitive") {
                ++frame.draws; // type, base, min, vertices, start, primitives
                for (UINT i = 0; i < a[5] * 3; ++i)
                    frame.corners.push_back(x(a[1] + indices[a[4] + i]));
            } else if (call.name == "DrawPrimitive") {
                ++frame.draws; // type, start, primitives
                for (UINT i = 0; i < a[2] * (a[0] == D3DPT_TRIANGLELIST ? 3 : 1); ++i)
                    frame.corners.push_back(x(a[1] + i));
            }
        }
        vb->Unlock();
        ib->Unlock();
        return frame;
    }

    // Runs of alike quads and triangles, broken by a blended quad, a moved quad and a strip.
    Frame drawMixedFrame(bool merge) {
        renderer->setMergeChunks(merge);
        const std::vector<std::uint16_t> quad = {0, 1, 2, 2, 1, 3};
        for (int i = 0; i < 4; ++i)
            addChunk(float(i * 10), 4, quad)->draw(ruvo::PRIMITIVE_TRIANGLE_LIST);
        DirectXGeometryChunk* blended = addChunk(100, 4, quad);
        blended->getMaterial().blend = 1;
        blended->draw(ruvo::PRIMITIVE_TRIANGLE_LIST);
        for (int i = 0; i < 2; ++i)
            addChunk(float(200 + i * 10), 3, {})->draw(ruvo::PRIMITIVE_TRIANGLE_LIST);
        renderer->pushMatrix();
        renderer->translate(1, 0, 0);
        addChunk(300, 4, quad)->draw(ruvo::PRIMITIVE_TRIANGLE_LIST);
        renderer->popMatrix();
        addChunk(400, 4, quad)->draw(ruvo::PRIMITIVE_TRIANGLE_LIST);
        addChunk(500, 4, {})->draw(ruvo::PRIMITIVE_TRIANGLE_STRIP);
        addChunk(600, 3, {})->draw(ruvo::PRIMITIVE_TRIANGLE_LIST);
        Frame frame = flushAndResolve();
        renderer->setMergeChunks(false);
        return frame;
    }
};

TEST_F(VideoMemoryMergeTest, MergingIsOffByDefault) {
    EXPECT_FALSE(renderer->isMergingChunks());
}

TEST_F(VideoMemoryMergeTest, MergedFrameDrawsTheSameTrianglesInFewerCalls) {
    const Frame separate = drawMixedFrame(false);
    const Frame merged = drawMixedFrame(true);
    EXPECT_EQ(separate.draws, 11);
    // Quads 0-3, the blended quad, triangles 0-1, the moved quad, the quad after it, the strip
    // and the triangle list after the strip.
    EXPECT_EQ(merged.draws, 7);
    ASSERT_FALSE(separate.corners.empty());
    EXPECT_EQ(merged.corners, separate.corners);
}

TEST_F(VideoMemoryMergeTest, RunStopsWhereRebasedIndicesWouldNotFitSixteenBits) {
    renderer->setMergeChunks(true);
    for (float first : {0.0f, 40000.0f})
        addChunk(first, 40000, {0, 1, 39999})->draw(ruvo::PRIMITIVE_TRIANGLE_LIST);
    addChunk(80000, 3, {0, 1, 2})->draw(ruvo::PRIMITIVE_TRIANGLE_LIST);
    const Frame frame = flushAndResolve();
    EXPECT_EQ(frame.draws, 2); // the small chunk joins the second
    EXPECT_EQ(frame.corners,
              (std::vector<float>{0, 1, 39999, 40000, 40001, 79999, 80000, 80001, 80002}));
}

} // namespace
