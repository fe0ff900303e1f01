// The per-frame geometry pool on the recording device: shared buffer sizes, stream binding,
// captured matrices, draw calls, frames with more chunks than one block holds, 32-bit indices
// and buffer failures.
#include "graphics/win32/directx9/directx9_geometry_chunk.h"
#include "renderer_fixture.h"
#include "support/test_support.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace d3d9;
using ruvo::DirectXGeometryChunk;

// The tests queue chunks through the renderer, call flush() and compare the device calls that the
// session recorded, mostly as text with exact arguments. Queuing and drawing are separate steps:
// what a chunk holds is fixed beforehand, while buffers are sized, locked, bound and drawn from in
// flush(). SetUp() opens the scene and TearDown() closes it, so a test body runs inside one scene.
// The shared buffers outlive a flush, so the order of frames within a test matters, and
// session.clearCalls() marks where counting starts.
class VideoMemoryTest : public renderertest::RendererTest {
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

    // A chunk of count vertices of stride bytes and the given 16-bit indices, drawn as type.
    DirectXGeometryChunk* addChunk(int stride, int count, std::vector<std::uint16_t> indices = {},
                                   int type = ruvo::PRIMITIVE_TRIANGLE_LIST) {
        std::vector<std::uint8_t> vertices(std::size_t(stride * count), 0x11);
        DirectXGeometryChunk* chunk = renderer->allocChunk();
        // The final true makes the chunk copy the bytes. It is needed because the local vector is
        // gone before the flush reads the geometry.
        chunk->setVertexData(vertices.data(), D3DFVF_XYZ | D3DFVF_TEX1, stride, count, true);
        if (!indices.empty())
            chunk->setIndexData(indices.data(), false, int(indices.size()), true);
        // draw() only queues the chunk with its type and the current matrices; the draw call
        // reaches the device in flush().
        chunk->draw(type);
        return chunk;
    }

    // The first argument of every call of that name.
    std::vector<std::string> firstArguments(const std::string& name) {
        std::vector<std::string> out;
        // When a call has a single argument there is no comma, find() returns npos and substr()
        // keeps the whole text.
        for (const recording::Call& call : session.calls())
            if (call.name == name)
                out.push_back(call.arguments.substr(0, call.arguments.find(',')));
        return out;
    }
    std::vector<std::string> callsNamed(const std::string& name) {
        std::vector<std::string> out;
        for (const recording::Call& call : session.calls())
            if (call.name == name)
                out.push_back(call.text());
        return out;
    }
};

// Two triangles sharing the edge 1-2. The highest index is 3, so a chunk needs at least four
// vertices; six 16-bit indices take 12 bytes.
const std::vector<std::uint16_t> kQuadIndices = {0, 1, 2, 2, 1, 3};

ruvo::Matrix4f moveBy(float x, float y, float z) {
    ruvo::Matrix4f m;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

// The exact list of names proves that an empty frame creates, locks and binds nothing, which is
// also why the capacity stays 0.
TEST_F(VideoMemoryTest, EmptyFrameOnlyTogglesCulling) {
    session.clearCalls();
    renderer->flush();
    EXPECT_EQ(session.names(), (std::vector<std::string>{"SetRenderState", "SetRenderState"}));
    EXPECT_EQ(renderState(D3DRS_CULLMODE), DWORD(D3DCULL_CW));
    EXPECT_EQ(renderer->getVertexCapacity(), 0u);
}

TEST_F(VideoMemoryTest, SharedBuffersGrowToTheFrameAndAreKeptWhenLargeEnough) {
    session.clearCalls();
    addChunk(20, 4, kQuadIndices);
    renderer->flush();
    // 4 vertices x 20 bytes = 80, and 6 indices x 2 bytes = 12: the buffers get exactly the size
    // of the frame.
    EXPECT_EQ(firstArguments("CreateVertexBuffer"), std::vector<std::string>{"80"});
    EXPECT_EQ(firstArguments("CreateIndexBuffer"), std::vector<std::string>{"12"});

    session.clearCalls();
    addChunk(20, 4, kQuadIndices);
    addChunk(20, 4, kQuadIndices);
    renderer->flush();
    EXPECT_EQ(firstArguments("CreateVertexBuffer"), std::vector<std::string>{"160"});
    EXPECT_EQ(firstArguments("CreateIndexBuffer"), std::vector<std::string>{"24"});
    // The second chunk starts after the first in both buffers.
    EXPECT_EQ(callsNamed("DrawIndexedPrimitive").back(), "DrawIndexedPrimitive(4, 4, 0, 4, 6, 2)");

    session.clearCalls();
    addChunk(20, 4, kQuadIndices);
    renderer->flush();
    EXPECT_EQ(session.count("CreateVertexBuffer"), 0);
    EXPECT_EQ(session.count("CreateIndexBuffer"), 0);
    EXPECT_EQ(renderer->getVertexCapacity(), 160u);
    EXPECT_EQ(renderer->getIndexCapacity(), 24u);
    // The lighter frame locks only what it fills of the larger buffers (discarding the rest).
    std::vector<std::string> locks;
    for (const std::string& call : callsNamed("Lock"))
        locks.push_back(call.substr(call.find(", ") + 2)); // after the buffer
    // Offset, size and flags of each lock: 80 of the 160 vertex bytes and 12 of the 24 index
    // bytes, with 8192 being D3DLOCK_DISCARD.
    EXPECT_EQ(locks, (std::vector<std::string>{"0, 80, 8192)", "0, 12, 8192)"}));
}

TEST_F(VideoMemoryTest, IndicesBeyondTheChunksOwnVerticesSkipTheChunk) {
    testsupport::LogCapture log;
    addChunk(20, 4, {0, 1, 2, 2, 1, 4}); // vertex 4 is the next chunk's
    addChunk(20, 4, kQuadIndices);
    session.clearCalls();
    renderer->flush();
    // The skipped chunk still keeps its place in both buffers, so the good one draws from base
    // vertex 4 and start index 6.
    EXPECT_EQ(callsNamed("DrawIndexedPrimitive"),
              std::vector<std::string>{"DrawIndexedPrimitive(4, 4, 0, 4, 6, 2)"});
    EXPECT_EQ(log.count("DirectXGeometryChunk::upload() Index 4 beyond the chunk's 4 vertices; "
                        "chunk skipped\n"),
              1);
}

TEST_F(VideoMemoryTest, FrameWithoutIndicesMakesA1024ByteIndexBuffer) {
    session.clearCalls();
    addChunk(20, 4, {}, ruvo::PRIMITIVE_TRIANGLE_STRIP);
    renderer->flush();
    EXPECT_EQ(firstArguments("CreateIndexBuffer"), std::vector<std::string>{"1024"});
    // Type 5 is a triangle strip, where 4 vertices give 4 - 2 = 2 triangles.
    EXPECT_EQ(callsNamed("DrawPrimitive"), std::vector<std::string>{"DrawPrimitive(5, 0, 2)"});
}

TEST_F(VideoMemoryTest, PrimitiveCountsFollowTheType) {
    // Zeros stay within the range check for any chunk that has vertices; only the number of
    // indices matters here.
    std::vector<std::uint16_t> indices(54, 0);
    struct Case {
        int type;
        int vertices;
        std::vector<std::uint16_t> indices;
        std::string draw;
    };
    // The last number is the primitive count: 54 / 3 = 18 triangles, 8 / 2 = 4 lines, 3 points,
    // and 5 - 2 = 3 triangles in the fan. Each case is flushed as its own frame, so the start
    // positions are 0.
    const std::vector<Case> cases = {
        {ruvo::PRIMITIVE_TRIANGLE_LIST, 4, indices, "DrawIndexedPrimitive(4, 0, 0, 4, 0, 18)"},
        {ruvo::PRIMITIVE_LINES, 8, {}, "DrawPrimitive(2, 0, 4)"},
        {ruvo::PRIMITIVE_POINTS, 3, {}, "DrawPrimitive(1, 0, 3)"},
        {ruvo::PRIMITIVE_TRIANGLE_FAN, 5, {}, "DrawPrimitive(6, 0, 3)"},
    };
    for (const Case& c : cases) {
        session.clearCalls();
        addChunk(12, c.vertices, c.indices, c.type);
        renderer->flush();
        const std::string name = c.indices.empty() ? "DrawPrimitive" : "DrawIndexedPrimitive";
        EXPECT_EQ(callsNamed(name), std::vector<std::string>{c.draw}) << c.type;
    }
    session.clearCalls();
    addChunk(12, 3, {}, 7); // no such type
    renderer->flush();
    EXPECT_EQ(session.count("DrawPrimitive"), 0);
}

TEST_F(VideoMemoryTest, StreamIsReboundOnlyWhenTheStrideChanges) {
    addChunk(20, 3);
    addChunk(20, 3);
    addChunk(36, 3);
    session.clearCalls();
    renderer->flush();
    // One bind for the first chunk and one for the step from 20 to 36 bytes; the second chunk
    // reuses the first binding.
    EXPECT_EQ(callsNamed("SetStreamSource").size(), 2u);
    EXPECT_EQ(session.count("DrawPrimitive"), 3);
    EXPECT_EQ(session.count("Unlock"), 2); // both buffers, once
}

TEST_F(VideoMemoryTest, ChunkKeepsTheMatricesOfItsDraw) {
    const ruvo::Matrix4f moved = moveBy(1, 2, 3);
    renderer->setMatrix(ruvo::MATRIX_WORLD, moved.m);
    addChunk(20, 3);
    // Both matrices change after the draw, so the values read below can only come from what the
    // chunk captured. The flush leaves them set on the renderer.
    renderer->loadIdentity();
    renderer->setMatrix(ruvo::MATRIX_VIEW, moveBy(5, 5, 5).m);
    renderer->flush();
    float world[16], view[16];
    renderer->getMatrix(ruvo::MATRIX_WORLD, world);
    renderer->getMatrix(ruvo::MATRIX_VIEW, view);
    EXPECT_EQ(world[12], 1.0f);
    EXPECT_EQ(world[14], 3.0f);
    EXPECT_EQ(view[12], 0.0f); // the view of the chunk's draw: identity
}

TEST_F(VideoMemoryTest, ChunkWithoutCopyReadsTheCallersMemoryAtTheFlush) {
    std::vector<float> vertices(9, 0.0f);
    DirectXGeometryChunk* chunk = renderer->allocChunk();
    chunk->setVertexData(vertices.data(), D3DFVF_XYZ, 12, 3, false);
    chunk->draw(ruvo::PRIMITIVE_TRIANGLE_LIST);
    // Written after draw(), so 7 reaches the buffer only if the flush reads the caller's memory.
    // Such memory must stay alive and in place until then.
    vertices[0] = 7.0f;
    session.clearCalls();
    renderer->flush();
    ASSERT_EQ(session.count("DrawPrimitive"), 1);
    IDirect3DVertexBuffer9* buffer = state().stream.buffer;
    ASSERT_NE(buffer, nullptr);
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<float*>(data)[0], 7.0f);
    buffer->Unlock();
}

TEST_F(VideoMemoryTest, OverFullFrameGrowsThePoolAndDrawsEveryChunk) {
    // Ten chunks more than two blocks hold, so the pool has to pass a block boundary twice within
    // one frame, yet the growth is logged once.
    constexpr int kChunks = ruvo::VideoMemory::kChunksPerBlock * 2 + 10;
    std::vector<DirectXGeometryChunk*> taken;
    testsupport::LogCapture log;
    for (int i = 0; i < kChunks; ++i)
        taken.push_back(addChunk(12, 3));
    EXPECT_EQ(renderer->getChunkCount(), kChunks);
    // Every chunk handed out is its own and still holds what it was given.
    EXPECT_EQ(std::set<DirectXGeometryChunk*>(taken.begin(), taken.end()).size(), taken.size());
    // The first chunk was handed out before the pool grew; growth that moved or reset chunks would
    // break this pointer.
    EXPECT_EQ(taken.front()->getVertexCount(), 3);
    EXPECT_EQ(log.count("the pool grows"), 1);
    session.clearCalls();
    renderer->flush();
    EXPECT_EQ(session.count("DrawPrimitive"), kChunks);
    EXPECT_EQ(renderer->getChunkCount(), 0);
}

TEST_F(VideoMemoryTest, ThirtyTwoBitIndicesAreNarrowedOrTheChunkSkipped) {
    testsupport::LogCapture log;
    const std::uint32_t small[] = {0, 1, 2};
    // 70000 is above 65535, the largest 16-bit value, so this chunk cannot be narrowed.
    const std::uint32_t large[] = {0, 1, 70000};
    for (const std::uint32_t* indices : {small, large}) {
        std::vector<float> vertices(9, 0.0f);
        DirectXGeometryChunk* chunk = renderer->allocChunk();
        chunk->setVertexData(vertices.data(), D3DFVF_XYZ, 12, 3, true);
        chunk->setIndexData(indices, true, 3, true);
        chunk->draw(ruvo::PRIMITIVE_TRIANGLE_LIST);
    }
    session.clearCalls();
    renderer->flush();
    // 2 chunks x 3 indices x 2 bytes = 12: the size is counted in narrowed indices and includes
    // the chunk that is then skipped.
    EXPECT_EQ(firstArguments("CreateIndexBuffer"), std::vector<std::string>{"12"});
    EXPECT_EQ(callsNamed("DrawIndexedPrimitive"),
              std::vector<std::string>{"DrawIndexedPrimitive(4, 0, 0, 3, 0, 1)"});
    EXPECT_EQ(log.count("does not fit 16 bits"), 1);
}

TEST_F(VideoMemoryTest, FailedBufferCreationDropsTheFrameAndLogsOnce) {
    testsupport::LogCapture log;
    session.failNext("CreateVertexBuffer", D3DERR_OUTOFVIDEOMEMORY, 2);
    for (int frame = 0; frame < 2; ++frame) {
        addChunk(20, 3);
        renderer->flush();
        // The queue is emptied even when no buffer could be made, so dropped chunks do not pile up
        // into the next frame.
        EXPECT_EQ(renderer->getChunkCount(), 0);
    }
    EXPECT_EQ(session.count("DrawPrimitive"), 0);
    EXPECT_EQ(log.count("pooled geometry is dropped"), 1);
    // The failing path must restore culling as a normal flush does.
    EXPECT_EQ(renderState(D3DRS_CULLMODE), DWORD(D3DCULL_CW));
    // Both planned failures are used up, so creation succeeds now: an earlier failure must not
    // disable the pool.
    addChunk(20, 3);
    renderer->flush();
    EXPECT_EQ(session.count("DrawPrimitive"), 1);
}

TEST_F(VideoMemoryTest, FailedLockDropsTheFrame) {
    addChunk(20, 3);
    renderer->flush(); // makes the buffers
    session.failNext("Lock", D3DERR_INVALIDCALL);
    // Clearing the recorded calls leaves the planned failure armed. The buffers already exist, so
    // it hits the lock of the next frame.
    session.clearCalls();
    addChunk(20, 3);
    renderer->flush();
    EXPECT_EQ(session.count("DrawPrimitive"), 0);
    addChunk(20, 3);
    renderer->flush();
    // The calls were not cleared in between, so this one draw belongs to the last frame, and the
    // failed frame added none.
    EXPECT_EQ(session.count("DrawPrimitive"), 1);
}

} // namespace
