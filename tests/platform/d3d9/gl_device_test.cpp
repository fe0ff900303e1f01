// The GL device beyond single pictures: which device the creators make, presenting into the
// game's window and Reset, what is sent to GL again (and what is not), indexed draws with their
// guard, and resources released on another thread.
#include "gl_fixture.h"

#include "d3d9/recording.h"
#include "window/window.h"

#include <cstring>

#include <thread>

namespace d3d9test {
namespace {

using GlBackend = GlTest;
using GlPresent = GlTest;
using GlUploads = GlTest;
using GlIndexed = GlTest;

// Drives a GL device through Direct3D calls and judges it in two ways: by pixels read back from
// the render target, and by the difference between two snapshots of the GL statistics taken around
// draws. The aliases above give one fixture several suite names. A test that binds a buffer or
// texture unbinds and releases it before it ends, because the fixture's teardown expects the
// device's reference count to reach zero and the count of live objects to return to where it
// began.
constexpr DWORD kFlags = D3DCREATE_HARDWARE_VERTEXPROCESSING;

// The layer's notes while it lives.
class NoteCapture {
public:
    // The hook keeps a pointer to this object, so the object must stay where it is for as long as
    // the hook is set. Lines are appended as they come, which is enough for a substring search.
    NoteCapture() {
        setLogHook([this](const char* line) { lines += line; });
    }
    // The destructor's body runs before the members are destroyed, so the hook is gone while the
    // string it appends to still exists.
    ~NoteCapture() { setLogHook(nullptr); }
    std::string lines;
};

// A lock with offset and size zero covers the whole buffer. The copy is bounded by v alone, so v
// must not be larger than the buffer. A failed ASSERT leaves only this helper; the calling test
// goes on.
void fill(IDirect3DVertexBuffer9* buffer, const std::vector<ColorVertex>& v) {
    void* bytes = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &bytes, 0), D3D_OK);
    std::memcpy(bytes, v.data(), v.size() * sizeof(ColorVertex));
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
}

// The buffer is exactly as large as v and comes with one reference, which the caller has to
// release; it is null when creation fails. The check is an EXPECT because ASSERT returns without a
// value and so can't be used in a function that has a result.
IDirect3DVertexBuffer9* vertexBuffer(IDirect3DDevice9* device, const std::vector<ColorVertex>& v) {
    IDirect3DVertexBuffer9* buffer = nullptr;
    EXPECT_EQ(device->CreateVertexBuffer(UINT(v.size() * sizeof(ColorVertex)), D3DUSAGE_WRITEONLY,
                                         0, D3DPOOL_MANAGED, &buffer, nullptr),
              D3D_OK);
    if (buffer)
        fill(buffer, v);
    return buffer;
}

// Corners in strip order: top left, top right, bottom left, bottom right. As a strip they make the
// triangles 0, 1, 2 and 2, 1, 3, which share the diagonal from top right to bottom left.
std::vector<ColorVertex> quadVertices(float left, float top, float right, float bottom,
                                      D3DCOLOR color) {
    return {{left, top, 0.5f, color},
            {right, top, 0.5f, color},
            {left, bottom, 0.5f, color},
            {right, bottom, 0.5f, color}};
}

TEST_F(GlBackend, AGlWindowGetsTheGlDeviceSessionsAndWindowlessDevicesTheRecordingOne) {
    D3DPRESENT_PARAMETERS p = parameters(kWidth, kHeight);
    // The helper fills in the fixture's window. With this cleared and a null focus window passed
    // below, the device has no window at all.
    p.hDeviceWindow = nullptr;
    IDirect3DDevice9* windowless = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, kFlags, &p, &windowless), D3D_OK);
    EXPECT_EQ(glDevice(windowless), nullptr);
    EXPECT_NE(recording::recordingDevice(windowless), nullptr);
    EXPECT_EQ(windowless->Release(), 0u);

    // While this session lives, even a device created on the GL window must be a recording one.
    // The interface and device made under it are released before it goes out of scope.
    recording::Session session;
    IDirect3D9* recorded = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(recorded, nullptr);
    p = parameters(kWidth, kHeight);
    IDirect3DDevice9* onWindow = nullptr;
    ASSERT_EQ(recorded->CreateDevice(0, D3DDEVTYPE_HAL, window, kFlags, &p, &onWindow), D3D_OK);
    EXPECT_EQ(glDevice(onWindow), nullptr);
    EXPECT_NE(recording::recordingDevice(onWindow), nullptr);
    EXPECT_EQ(onWindow->Release(), 0u);
    EXPECT_EQ(recorded->Release(), 0u);
}

TEST_F(GlPresent, PresentsIntoTheWindowAndResetMakesTheBackBufferAtTheNewSize) {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFF0000, 1.0f, 0),
              D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);

    // The window takes the new size before Reset, so that it and the back buffer agree at 80x60.
    // SWP_NOMOVE makes the call ignore the two zeros given as its position.
    win::SetWindowPos(static_cast<win::HWND>(window), nullptr, 0, 0, 80, 60, win::SWP_NOMOVE);
    D3DPRESENT_PARAMETERS p = parameters(80, 60);
    ASSERT_EQ(device->Reset(&p), D3D_OK);
    // pixelSpace scales by the current viewport, so it has to follow Reset: with a projection made
    // for 64x48, x = 70 would lie beyond the right edge and the quad would vanish.
    pixelSpace();
    unlit();
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0),
              D3D_OK);
    begin();
    quad(70, 50, 80, 60, 0xFF00FF00);
    end();
    Image picture = frame();
    ASSERT_EQ(picture.width, 80);
    ASSERT_EQ(picture.height, 60);
    // The quad fills x 70 to 79 and y 50 to 59. Samples on both sides of its top left corner catch
    // a shift of one pixel, and 79, 59 is a pixel that the old 64x48 back buffer did not have.
    EXPECT_TRUE(near(picture.at(0, 0), 0x0000FF));
    EXPECT_TRUE(near(picture.at(69, 49), 0x0000FF));
    EXPECT_TRUE(near(picture.at(70, 50), 0x00FF00));
    EXPECT_TRUE(near(picture.at(79, 59), 0x00FF00));
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

TEST_F(GlUploads, UnchangedStatesAndContentsAreNotSentAgain) {
    startPicture();
    IDirect3DVertexBuffer9* buffer = vertexBuffer(device, quadVertices(4, 4, 28, 44, 0xFFFF0000));
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(device->SetFVF(kColorFvf), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, buffer, 0, sizeof(ColorVertex)), D3D_OK);
    begin();
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    // Taken after the first draw, which still had states and vertices to send, so that the
    // differences below count the repeated draw alone.
    GlStatistics first = gl->statistics();
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    GlStatistics second = gl->statistics();
    EXPECT_EQ(second.glCalls - first.glCalls, 1u) << "only the draw itself";
    EXPECT_EQ(second.bufferUploads, first.bufferUploads);

    // New contents are sent once, at the next draw.
    fill(buffer, quadVertices(4, 4, 28, 44, 0xFF00FF00));
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    EXPECT_EQ(gl->statistics().bufferUploads, second.bufferUploads + 1);

    // A texture's level likewise, and a read-only lock changes nothing.
    IDirect3DTexture9* texture = this->texture(1, 1, {0xFF0000FF});
    ASSERT_NE(texture, nullptr);
    // The vertices carry no texture coordinates. With a single texel that doesn't matter, as any
    // coordinate gives the same colour.
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    // The texture's first upload belongs to the draw above and is left out of the counts that
    // follow.
    GlStatistics textured = gl->statistics();
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    EXPECT_EQ(gl->statistics().textureUploads, textured.textureUploads);
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    *static_cast<std::uint32_t*>(locked.pBits) = 0xFFFFFF00;
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    EXPECT_EQ(gl->statistics().textureUploads, textured.textureUploads + 1);
    end();
    // The old blue texel times the green vertices would give black, so green shows that the new
    // texel was used.
    EXPECT_TRUE(near(frame().at(16, 24), 0x00FF00)) << "green modulated by yellow";

    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
    texture->Release();
    buffer->Release();
}

TEST_F(GlUploads, PartialLocksSendOnlyTheBytesWritten) {
    startPicture();
    std::vector<ColorVertex> both = quadVertices(4, 4, 28, 44, 0xFFFF0000);
    for (const ColorVertex& v : quadVertices(36, 4, 60, 44, 0xFF00FF00))
        both.push_back(v);
    // A vertex is three floats and a colour, 16 bytes, so a quad is 64 bytes and the buffer made
    // below 128.
    const UINT quadBytes = 4 * sizeof(ColorVertex);
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(2 * quadBytes, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0,
                                         D3DPOOL_DEFAULT, &buffer, nullptr),
              D3D_OK);
    fill(buffer, both);
    ASSERT_EQ(device->SetFVF(kColorFvf), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, buffer, 0, sizeof(ColorVertex)), D3D_OK);
    auto rewriteFirstQuad = [&](D3DCOLOR color, DWORD flags) {
        void* bytes = nullptr;
        ASSERT_EQ(buffer->Lock(0, quadBytes, &bytes, flags), D3D_OK);
        const std::vector<ColorVertex> first = quadVertices(4, 4, 28, 44, color);
        std::memcpy(bytes, first.data(), quadBytes);
        ASSERT_EQ(buffer->Unlock(), D3D_OK);
    };
    begin();
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    // The buffer's first upload is over here and stays out of the byte counts.
    const GlStatistics whole = gl->statistics();
    // Only the first quad rewritten: its bytes alone go, the second quad's stay as they were.
    rewriteFirstQuad(0xFF0000FF, 0);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2), D3D_OK);
    const GlStatistics kept = gl->statistics();
    // The rewritten quad and the untouched one are both drawn, yet 64 bytes are allowed for the
    // two draws; sending the whole buffer again would add 128.
    EXPECT_EQ(kept.bufferBytes - whole.bufferBytes, quadBytes);
    end();
    Image picture = frame();
    EXPECT_TRUE(near(picture.at(16, 24), 0x0000FF));
    // The second quad was not in the locked range. Green here means that its bytes in GL survived
    // the partial upload.
    EXPECT_TRUE(near(picture.at(48, 24), 0x00FF00));

    // Discarded: what the lock wrote is all there is, and all that is sent.
    startPicture();
    rewriteFirstQuad(0xFFFFFF00, D3DLOCK_DISCARD);
    begin();
    // After a discarding lock the rest of the buffer has no defined contents, so the second quad
    // is not drawn again.
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    EXPECT_EQ(gl->statistics().bufferBytes - kept.bufferBytes, quadBytes);
    end();
    EXPECT_TRUE(near(frame().at(16, 24), 0xFFFF00));

    ASSERT_EQ(device->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
    buffer->Release();
}

// glClear obeys GL's depth mask, so clearing depth while ZWRITEENABLE is 0 needs the mask on for a
// moment. No state call follows the clear, so nothing but the device's own bookkeeping can turn
// the mask off again for the later draws.
TEST_F(GlUploads, DrawsAfterAClearKeepTheirStatesThoughNoneChanged) {
    startPicture();
    ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_ZWRITEENABLE, 0), D3D_OK);
    begin();
    quad(4, 4, 28, 44, 0xFFFF0000, 0.5f);
    // The clear writes depth whatever the states say; the draws after it still write none.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    quad(36, 4, 60, 44, 0xFF00FF00, 0.3f);
    quad(36, 4, 60, 44, 0xFF0000FF, 0.6f); // behind the green one, which wrote no depth
    end();
    const Image picture = frame();
    // The red quad was drawn before the clear, which names the depth buffer alone and so leaves
    // its colour standing.
    EXPECT_TRUE(near(picture.at(16, 24), 0xFF0000));
    // Had the green quad written its depth of 0.3, the blue one at 0.6 would fail LESSEQUAL and
    // the pixel would stay green. Against the cleared depth of 1.0 it passes.
    EXPECT_TRUE(near(picture.at(48, 24), 0x0000FF));
}

TEST_F(GlIndexed, DrawsFromTheBaseVertexAndLeaveOutIndicesBeyondTheBuffer) {
    NoteCapture notes;
    startPicture();
    std::vector<ColorVertex> vertices = quadVertices(4, 4, 28, 44, 0xFFFF0000);
    for (const ColorVertex& v : quadVertices(36, 4, 60, 44, 0xFF00FF00))
        vertices.push_back(v);
    IDirect3DVertexBuffer9* buffer = vertexBuffer(device, vertices);
    IDirect3DIndexBuffer9* indices = nullptr;
    ASSERT_EQ(
        device->CreateIndexBuffer(12 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr),
        D3D_OK);
    // Two lists of six entries. The first draw reads entries 0 to 5 with base vertex 4, so its
    // highest index, 3, reaches vertex 7, the last of the eight. The second starts at entry 6 with
    // base vertex 0 and meets the 200 in its very last entry.
    const std::uint16_t list[12] = {0, 1, 2, 2, 1, 3, 0, 1, 2, 2, 1, 200};
    void* bytes = nullptr;
    ASSERT_EQ(indices->Lock(0, 0, &bytes, 0), D3D_OK);
    std::memcpy(bytes, list, sizeof list);
    ASSERT_EQ(indices->Unlock(), D3D_OK);
    ASSERT_EQ(device->SetFVF(kColorFvf), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, buffer, 0, sizeof(ColorVertex)), D3D_OK);
    ASSERT_EQ(device->SetIndices(indices), D3D_OK);
    begin();
    // The second quad's vertices through the first quad's indices.
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 0, 2), D3D_OK);
    // Index 200 lies beyond the eight vertices: nothing of this draw may reach GL.
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 6, 2), D3D_OK);
    end();

    Image picture = frame();
    EXPECT_TRUE(near(picture.at(48, 24), 0x00FF00));
    // Red here would mean that the base vertex was ignored and the first quad drawn instead.
    EXPECT_TRUE(near(picture.at(16, 24), 0x000000));
    EXPECT_NE(notes.lines.find("an index beyond the vertex buffer"), std::string::npos);

    ASSERT_EQ(device->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
    ASSERT_EQ(device->SetIndices(nullptr), D3D_OK);
    indices->Release();
    buffer->Release();
}

TEST_F(GlUploads, ResourcesReleasedOnAnotherThreadAreDeletedByTheRenderThread) {
    startPicture();
    IDirect3DVertexBuffer9* buffer = vertexBuffer(device, quadVertices(4, 4, 28, 44, 0xFFFF0000));
    IDirect3DTexture9* texture = this->texture(1, 1, {0xFFFFFFFF});
    ASSERT_NE(buffer, nullptr);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(device->SetFVF(kColorFvf), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, buffer, 0, sizeof(ColorVertex)), D3D_OK);
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    begin();
    // Drawing with both puts them to use in GL before they are released.
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    // Unbinding drops the device's hold on them, so that the releases on the other thread are the
    // last ones and return 0.
    ASSERT_EQ(device->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    // Joined at once, so nothing runs in parallel; what counts is that the last release happens on
    // a thread where the GL context is not current. GL calls need a current context, so the
    // deletion has to wait for the render thread.
    std::thread([&] {
        EXPECT_EQ(buffer->Release(), 0u);
        EXPECT_EQ(texture->Release(), 0u);
    }).join();
    // Their GL names may come back for new objects, which must draw as themselves.
    IDirect3DVertexBuffer9* other = vertexBuffer(device, quadVertices(36, 4, 60, 44, 0xFF00FF00));
    ASSERT_EQ(device->SetStreamSource(0, other, 0, sizeof(ColorVertex)), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    end();
    Image picture = frame();
    EXPECT_TRUE(near(picture.at(16, 24), 0xFF0000));
    // If the device mistook a reused name for the buffer it had bound before, it could skip the
    // set-up this draw needs and the green quad would be missing.
    EXPECT_TRUE(near(picture.at(48, 24), 0x00FF00));
    ASSERT_EQ(device->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
    other->Release();
}

} // namespace
} // namespace d3d9test
