// The particle pass on the recording device: the device's ring and quad indices, quads going
// into the ring 512 at a time over consecutive segments with their lock flags, the blending of
// each group, the states the pass saves and gives back, what draws nothing, the atlases'
// textures (pictures through the content manager, run-time render targets with their clears and
// a device reset) and the stand-alone camera.
#include "d3d9/resources.h"
#include "graphics/particle_device.h"
#include "graphics/particle_manager.h"
#include "graphics/texture.h"
#include "particles/particles.h"
#include "renderer_fixture.h"
#include "resource/resource_manager.h"
#include "support/test_support.h"
#include "texture_writer.h"

#include <cstring>
#include <filesystem>
#include <memory>

namespace renderertest {
namespace {

using namespace d3d9;
using ruvo::MP_Atlas_WRAP;
using ruvo::MP_Device_WRAP;
using ruvo::MP_Emitter;
using ruvo::MP_Manager;
namespace fs = std::filesystem;

// Every case steps its emitter by 100 ms, and the 5000 ms lives keep all particles alive that
// long. At 10000 a second "thousand" reaches its limit of 1000, and "mixed" could emit ten per
// layer but stops at 3 and 2, so it gives five quads in two groups.
const std::string kEffects = R"(<particles version="1">
  <atlas image="dot.png" width="16" height="16">
    <frame name="dot" x="0" y="0" width="16" height="16"/>
  </atlas>
  <emitter name="thousand" duration="5000">
    <layer texture="dot" rate="10000" max="1000" life="5000" speed="10" spread="90" size="0:2"/>
  </emitter>
  <emitter name="mixed" duration="5000">
    <layer texture="dot" additive="1" rate="100" max="3" life="5000"/>
    <layer texture="dot" rate="100" max="2" life="5000"/>
  </emitter>
  <emitter name="quiet" duration="5000"><layer texture="dot" rate="0"/></emitter>
  <emitter name="late" duration="1000" interval="50 100">
    <layer texture="dot" rate="100" life="5000"/>
  </emitter>
</particles>)";

// This file names a picture and no atlas, so the atlas is put together at run time in a render
// target. The emitter could emit ten particles in 100 ms but is held to four.
const std::string kRunTimeEffects = R"(<particles version="1">
  <texture name="t" image="t.png" width="8" height="8"/>
  <emitter name="packed" duration="5000"><layer texture="t" rate="100" max="4" life="5000"/></emitter>
</particles>)";

// The cases drive the kit through a manager and a particle device of their own, and judge the pass
// by the calls and states the recording device kept. The usual order is start, load, run, then
// clearCalls just before pass, so that only the pass's calls are counted.
class ParticleDrawing : public RendererTest {
protected:
    void TearDown() override {
        // A case may have given its renderer up already, hence the null checks. Unbinding the
        // texture ends the device's use of it before the atlases and textures go.
        if (renderer && renderer->getDevice())
            renderer->getDevice()->SetTexture(0, nullptr);
        // The manager goes before the particle device it draws through, and both go before the
        // base class takes the renderer down.
        manager.reset();
        device.reset();
        // The atlases took their textures from the content manager, which no longer deletes
        // them when their scope ends.
        ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
        // The textures must be looked up while the scope is still there; after the pop their keys
        // would no longer find them.
        std::vector<ruvo::IContent*> taken;
        for (const char* key : {"store/textures/particles/dot.", "store/textures/particles/t."})
            if (ruvo::IContent* texture = content.getObject(ruvo::CONTENT_TEXTURE_2D, key))
                taken.push_back(texture);
        if (scoped)
            content.popScope();
        for (ruvo::IContent* texture : taken)
            if (!texture->ownedByManager)
                delete texture;
        // The kit keeps its emitters and atlas changes outside the manager, so deleting the
        // manager does not clear them. Without the reset the next case would begin with this one's
        // effects.
        ptc::reset();
        RendererTest::TearDown();
    }

    // The renderer (extended unless asked), the particle device, and a manager of the test's,
    // in a content scope of the test's.
    void start(bool extended = true) {
        ptc::reset();
        // A case may call start more than once, as the extended and plain loop does. The flag
        // keeps it to one push, which matches the single pop in TearDown.
        if (!scoped)
            ruvo::ContentManager::getInstance().pushScope("particle drawing");
        scoped = true;
        // The choice of device is read while the renderer starts, so it has to be set before
        // startOrFail.
        session.setup().create9ExPresent = extended;
        startOrFail();
        device = std::make_unique<MP_Device_WRAP>(&owner());
        // A fatal failure here returns from start alone; the calling case goes on unless it checks
        // for it.
        ASSERT_TRUE(device->create());
        manager = std::make_unique<MP_Manager>();
        manager->init(1.0f, 0.1f);
    }

    // Loads the effects with every emitter stopped; their atlases are made.
    void load(const std::string& effects = kEffects) {
        // loadFile reports failure as 0. The size passed is the text's length without its
        // terminating null.
        ASSERT_NE(manager->loadFile(effects.data(), std::int32_t(effects.size())), 0);
        manager->stopAll();
        // The kit only queues its atlas changes while loading. This call takes them from the queue
        // and builds the atlas objects that the groups refer to by index.
        manager->refreshAtlases();
    }

    // The emitter of that name running and stepped by ms (its atlas already made).
    std::int32_t run(const char* name, double ms) {
        MP_Emitter* emitter = manager->findEmitter(name);
        // ASSERT_NE cannot be used in a function that returns a value, so a missing emitter is
        // recorded as a failure and 0 is returned.
        EXPECT_NE(emitter, nullptr) << name;
        if (!emitter)
            return 0;
        emitter->setState(MP_Emitter::RUNNING);
        // The kit steps this one emitter by exactly ms. The manager's own update and the game
        // clock take no part, so the particle counts can be foretold.
        ptc::updateEmitter(emitter->getHandle(), ms);
        return emitter->getHandle();
    }

    // The pass inside a scene of its own, as the frame runs it.
    std::int32_t pass() {
        renderer->getDevice()->BeginScene();
        // render returns the number of quads it went through, which can be more than were drawn:
        // it counts them even when there is no buffer to write to.
        const std::int32_t quads = manager->render();
        renderer->getDevice()->EndScene();
        return quads;
    }

    std::vector<std::string> argumentsOf(const std::string& name) const {
        std::vector<std::string> out;
        for (const recording::Call& call : session.calls())
            if (call.name == name)
                out.push_back(call.arguments);
        return out;
    }
    // A lock's arguments without the object: offset, size, flags.
    std::vector<std::string> ringLocks() const {
        // The index buffer's locks are recorded under the same name, so the object in front picks
        // out the ring's. Matching the comma and space as well keeps a longer object text with the
        // same beginning from passing.
        std::vector<std::string> out;
        const std::string ring = objectText(device->getVertexRing());
        for (const std::string& arguments : argumentsOf("Lock"))
            if (arguments.rfind(ring + ", ", 0) == 0)
                out.push_back(arguments.substr(ring.size() + 2));
        return out;
    }
    // Reads the recording buffer's memory directly. A Lock here would add a call to the very list
    // the cases compare.
    const std::uint8_t* ringBytes() const {
        return static_cast<VertexBuffer*>(device->getVertexRing())->data();
    }

    // Members are destroyed in reverse order, so with the device declared first the manager still
    // goes before it, as in TearDown.
    std::unique_ptr<MP_Device_WRAP> device;
    std::unique_ptr<MP_Manager> manager;
    bool scoped = false;
};

TEST_F(ParticleDrawing, TheDeviceMakesItsRingAndWritesTheQuadIndicesOnce) {
    for (bool extended : {true, false}) {
        SCOPED_TRACE(extended ? "extended" : "plain");
        session.clearCalls();
        start(extended);
        auto* ring = static_cast<VertexBuffer*>(device->getVertexRing());
        auto* indices = static_cast<IndexBuffer*>(device->getQuadIndices());
        ASSERT_NE(ring, nullptr);
        ASSERT_NE(indices, nullptr);
        // Four segments of 512 quads, each quad four vertices of 24 bytes: 4 * 512 * 4 * 24 =
        // 196608.
        EXPECT_EQ(ring->length(), 196608u);
        // Position, diffuse colour and one texture coordinate pair: 12 + 4 + 8 = 24 bytes a
        // vertex.
        EXPECT_EQ(ring->fvf(), 0x142u);
        // 512 quads of six 16-bit indices, 512 * 6 * 2 = 6144 bytes. That covers one segment, and
        // the draws reach the others through their base vertex.
        EXPECT_EQ(indices->length(), 6144u);
        EXPECT_EQ(indices->format(), D3DFMT_INDEX16);
        // An extended Direct3D 9 device does not accept the managed pool, so the buffers must be
        // in the default pool there.
        EXPECT_EQ(ring->pool(), extended ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED);
        // Only the index buffer is locked during creation, once and over its whole length. 8192 is
        // D3DLOCK_DISCARD, used on the extended device alone.
        EXPECT_EQ(argumentsOf("Lock"),
                  std::vector<std::string>{objectText(indices) + ", 0, 6144, " +
                                           (extended ? "8192" : "0")});
        const auto* index = reinterpret_cast<const std::uint16_t*>(indices->data());
        // Quad q uses vertices 4q to 4q + 3 as the triangles (0, 1, 2) and (3, 0, 2), so the
        // second quad starts at 4.
        const std::uint16_t firstTwo[12] = {0, 1, 2, 3, 0, 2, 4, 5, 6, 7, 4, 6};
        EXPECT_EQ(std::memcmp(index, firstTwo, sizeof firstTwo), 0);
        const std::uint16_t last[6] = {2044, 2045, 2046, 2047, 2044, 2046};
        // The last quad is number 511: its indices start at 511 * 6 = 3066 and its vertices at 511
        // * 4 = 2044.
        EXPECT_EQ(std::memcmp(index + 3066, last, sizeof last), 0);
        EXPECT_FALSE(device->isLost());

        // create gives back what it held and makes it anew.
        const std::size_t live = liveObjectCount();
        ASSERT_TRUE(device->create());
        // An unchanged object count shows that the second create released the first pair of
        // buffers; a leak would add two.
        EXPECT_EQ(liveObjectCount(), live);
        manager.reset();
        device.reset();
        owner().setRenderer(nullptr);
        // TearDown looks at this pointer before using the device, so it must not keep naming the
        // renderer the owner has just let go.
        renderer = nullptr;
    }
}

TEST_F(ParticleDrawing, FailedBuffersAreLoggedAndNothingIsDrawn) {
    testsupport::LogCapture log;
    // The failures are armed before start because the buffers are made inside it. create still
    // reports success without them, so a missing buffer shows only in the log and as a null
    // pointer.
    session.failNext("CreateVertexBuffer", E_OUTOFMEMORY);
    session.failNext("CreateIndexBuffer", E_OUTOFMEMORY);
    start();
    EXPECT_EQ(device->getVertexRing(), nullptr);
    EXPECT_EQ(device->getQuadIndices(), nullptr);
    EXPECT_TRUE(log.contains("MP_DEvice::InitBuffer() Vertex buffer initialization failed.\n"));
    EXPECT_TRUE(log.contains("MP_DEvice::InitBuffer() Index buffer initialization failed.\n"));
    EXPECT_EQ(session.count("Lock"), 0);

    load();
    run("mixed", 100.0);
    session.clearCalls();
    EXPECT_EQ(pass(), 5); // the quads are counted even though none could be written
    EXPECT_EQ(session.count("Lock"), 0);
    EXPECT_EQ(session.count("DrawIndexedPrimitive"), 0);
}

TEST_F(ParticleDrawing, AThousandQuadsGoOutInTwoDrawsOverConsecutiveSegments) {
    start();
    load();
    const std::int32_t handle = run("thousand", 100.0);
    session.clearCalls();
    // The draw arguments are triangle list, base vertex, lowest index, vertex count, first index
    // and triangle count. 512 quads give 2048 vertices and 1024 triangles; the remaining 488 give
    // 1952 and 976.
    EXPECT_EQ(pass(), 1000);
    // 512 when the 512th quad came, the other 488 at the group's end, a segment further on.
    EXPECT_EQ(argumentsOf("DrawIndexedPrimitive"),
              (std::vector<std::string>{"4, 0, 0, 2048, 0, 1024", "4, 2048, 0, 1952, 0, 976"}));
    // A full segment is locked even for 488 quads. 8192 discards the old contents at the ring's
    // start; 4096 is D3DLOCK_NOOVERWRITE, a promise to leave alone what earlier draws may still be
    // reading.
    EXPECT_EQ(ringLocks(), (std::vector<std::string>{"0, 49152, 8192", "49152, 49152, 4096"}));
    EXPECT_EQ(session.count("Unlock"), 2);
    EXPECT_EQ(argumentsOf("SetFVF"), std::vector<std::string>{"322"});
    // The stream is bound once at offset 0 with a stride of 24. Segments are chosen by the draw's
    // base vertex, so moving on needs no new binding.
    EXPECT_EQ(argumentsOf("SetStreamSource"),
              std::vector<std::string>{"0, " + objectText(device->getVertexRing()) + ", 0, 24"});
    EXPECT_EQ(argumentsOf("SetIndices"),
              std::vector<std::string>{objectText(device->getQuadIndices())});

    // The ring holds the kit's quads corner by corner, with the quad's colour.
    ptc::ParticleGroup group;
    // The emitter has not been stepped since the pass, so asking the kit again yields the same
    // quads in the same order.
    ptc::ParticleQuad quads[2];
    ASSERT_EQ(ptc::firstParticleGroup(handle, &group), ptc::kSuccess);
    ASSERT_EQ(ptc::nextParticleQuad(&quads[0]), ptc::kSuccess);
    // The loop reads quads 1 to 512 into the same slot and leaves number 512 there, the first one
    // of the second segment.
    for (int q = 1; q < 513; ++q)
        ASSERT_EQ(ptc::nextParticleQuad(&quads[1]), ptc::kSuccess);
    const struct {
        const ptc::ParticleQuad& quad;
        std::size_t vertex;
    } written[] = {{quads[0], 0}, {quads[1], 2048}}; // quad 512 opens the second segment
    for (const auto& w : written) {
        for (int c = 0; c < 4; ++c) {
            ruvo::MP_Vertex vertex;
            // Vertex 2048 lies at byte 2048 * 24 = 49152, just where the second lock began.
            std::memcpy(&vertex, ringBytes() + (w.vertex + c) * 24, sizeof vertex);
            const ptc::QuadCorner& corner = w.quad.corners[c];
            EXPECT_EQ(vertex.x, corner.x);
            EXPECT_EQ(vertex.y, corner.y);
            EXPECT_EQ(vertex.z, corner.z);
            EXPECT_EQ(vertex.u, corner.u);
            EXPECT_EQ(vertex.v, corner.v);
            EXPECT_EQ(vertex.colour, w.quad.colour);
        }
    }

    // The next frames go on at segments 2 and 3; after four segments the ring starts again at
    // 0 with a discard.
    session.clearCalls();
    pass();
    pass();
    EXPECT_EQ(ringLocks(), (std::vector<std::string>{"98304, 49152, 4096", "147456, 49152, 4096",
                                                     "0, 49152, 8192", "49152, 49152, 4096"}));
    // The first of these two frames ends in segment 3, whose base vertex is 3 * 2048 = 6144. The
    // next frame is back at base 0.
    EXPECT_EQ(argumentsOf("DrawIndexedPrimitive")[1], "4, 6144, 0, 1952, 0, 976");
    EXPECT_EQ(argumentsOf("DrawIndexedPrimitive")[2], "4, 0, 0, 2048, 0, 1024");
}

TEST_F(ParticleDrawing, ThePlainDeviceLocksTheRingWithoutFlags) {
    start(false);
    load();
    run("thousand", 100.0);
    session.clearCalls();
    EXPECT_EQ(pass(), 1000);
    // The managed ring is not dynamic, and the discard and no-overwrite flags are only for dynamic
    // buffers. The segments advance as on the extended device, but with flags of 0.
    EXPECT_EQ(ringLocks(), (std::vector<std::string>{"0, 49152, 0", "49152, 49152, 0"}));
}

TEST_F(ParticleDrawing, EachGroupSetsItsBlendingBeforeItsDraw) {
    start();
    load();
    run("mixed", 100.0);
    session.clearCalls();
    EXPECT_EQ(pass(), 5);
    // Draws and destination blend changes go into one list, so their order is tested and not just
    // their number. State 20 is the destination blend, with 2 for ONE and 6 for INVSRCALPHA. The
    // three additive quads give 12 vertices and 6 triangles, the two normal ones 8 and 4.
    std::vector<std::string> sequence;
    for (const recording::Call& call : session.calls()) {
        if (call.name == "DrawIndexedPrimitive")
            sequence.push_back(call.arguments);
        else if (call.name == "SetRenderState" &&
                 call.arguments.rfind(std::to_string(D3DRS_DESTBLEND) + ",", 0) == 0)
            sequence.push_back(call.arguments);
    }
    // Additive first (ONE), then normal (INVSRCALPHA), each in a segment of its own.
    EXPECT_EQ(sequence, (std::vector<std::string>{"20, 2", "4, 0, 0, 12, 0, 6", "20, 6",
                                                  "4, 2048, 0, 8, 0, 4"}));
}

TEST_F(ParticleDrawing, ThePassGivesBackWhatItSavedAndLeavesSixStatesAtItsOwn) {
    start();
    load();
    run("mixed", 100.0);
    IDirect3DDevice9* d3d = renderer->getDevice();
    struct Saved {
        D3DRENDERSTATETYPE state;
        DWORD before;
        DWORD during;
    };
    // Each value set beforehand differs from the one the pass uses, so a state that was not put
    // back would show.
    const Saved saved[] = {{D3DRS_SRCBLEND, D3DBLEND_ONE, D3DBLEND_SRCALPHA},
                           {D3DRS_ALPHABLENDENABLE, 0, 1},
                           {D3DRS_LIGHTING, 1, 0},
                           {D3DRS_ZENABLE, 1, 0},
                           {D3DRS_CULLMODE, D3DCULL_CW, D3DCULL_NONE}};
    // These keep the pass's values, so whatever draws next must set them itself. The destination
    // blend ends at INVSRCALPHA because the normal group is drawn after the additive one.
    const Saved kept[] = {{D3DRS_BLENDOP, D3DBLENDOP_SUBTRACT, D3DBLENDOP_ADD},
                          {D3DRS_ZWRITEENABLE, 1, 0},
                          {D3DRS_ALPHAREF, 7, 0},
                          {D3DRS_ALPHATESTENABLE, 1, 0},
                          {D3DRS_ALPHAFUNC, D3DCMP_LESS, D3DCMP_GREATER},
                          {D3DRS_DESTBLEND, D3DBLEND_ZERO, D3DBLEND_INVSRCALPHA}};
    for (const Saved& s : saved)
        d3d->SetRenderState(s.state, s.before);
    for (const Saved& s : kept)
        d3d->SetRenderState(s.state, s.before);
    d3d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    d3d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    const D3DTEXTURESTAGESTATETYPE stages[] = {D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_COLOROP,
                                               D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2, D3DTSS_ALPHAOP};
    // D3DTA_TFACTOR is 3, and the pass writes only 2, 0 and 4 to these stages. It serves as a
    // marker here, even for the two operations, where it is not meant as an argument.
    for (D3DTEXTURESTAGESTATETYPE stage : stages)
        d3d->SetTextureStageState(0, stage, D3DTA_TFACTOR);

    EXPECT_EQ(pass(), 5);
    for (const Saved& s : saved)
        EXPECT_EQ(renderState(s.state), s.before) << s.state;
    for (const Saved& s : kept)
        EXPECT_EQ(renderState(s.state), s.during) << s.state;
    EXPECT_EQ(state().samplerStates[0][D3DSAMP_ADDRESSU], DWORD(D3DTADDRESS_WRAP));
    EXPECT_EQ(state().samplerStates[0][D3DSAMP_ADDRESSV], DWORD(D3DTADDRESS_WRAP));
    for (D3DTEXTURESTAGESTATETYPE stage : stages)
        EXPECT_EQ(stageState(stage), D3DTA_TFACTOR) << stage;

    // During the pass: clamped addressing, texture times vertex colour, linear filters.
    std::vector<std::string> during;
    session.clearCalls();
    pass();
    for (const recording::Call& call : session.calls())
        if (call.name == "SetSamplerState" || call.name == "SetTextureStageState")
            during.push_back(call.name + "(" + call.arguments + ")");
    // Only the opening calls are compared, since the same list later holds the calls that put the
    // saved values back.
    const std::vector<std::string> first(during.begin(), during.begin() + 8);
    // Sampler states 1 and 2 are the U and V addressing, with 3 for clamp. For colour and then
    // alpha, the arguments are texture (2) and diffuse (0), and the operation is modulate (4).
    EXPECT_EQ(first, (std::vector<std::string>{
                         "SetSamplerState(0, 1, 3)", "SetSamplerState(0, 2, 3)",
                         "SetTextureStageState(0, 2, 2)", "SetTextureStageState(0, 3, 0)",
                         "SetTextureStageState(0, 1, 4)", "SetTextureStageState(0, 5, 2)",
                         "SetTextureStageState(0, 6, 0)", "SetTextureStageState(0, 4, 4)"}));
    // The mip, magnification and minification filters follow the stage setup, each set to 2,
    // linear.
    EXPECT_EQ(std::vector<std::string>(during.begin() + 8, during.begin() + 11),
              (std::vector<std::string>{"SetSamplerState(0, 7, 2)", "SetSamplerState(0, 5, 2)",
                                        "SetSamplerState(0, 6, 2)"}));
}

TEST_F(ParticleDrawing, StoppedEmptyOrLeadInEmittersMakeNoDeviceCall) {
    start();
    load();
    run("quiet", 100.0); // nothing to draw
    run("late", 100.0);  // particles, but before its interval
    const std::int32_t stopped = run("mixed", 100.0);
    // The emitter was stepped first, so it does hold particles; its state alone keeps it out of
    // the pass.
    manager->getEmitter(stopped)->setState(MP_Emitter::STOPPED);
    // Makes sure "late" is still outside its interval. Otherwise its particles would be drawn and
    // the case would test something else.
    ASSERT_FALSE(ptc::isInsideInterval(manager->findEmitter("late")->getHandle()));
    session.clearCalls();
    EXPECT_EQ(pass(), 0);
    // With no quads the pass must not even bind its buffers or texture, so an idle manager leaves
    // the device's bindings alone.
    for (const char* call : {"SetTexture", "SetFVF", "SetStreamSource", "SetIndices", "Lock",
                             "DrawIndexedPrimitive", "SetVertexShader"})
        EXPECT_EQ(session.count(call), 0) << call;
}

TEST_F(ParticleDrawing, AGroupNamingAnAtlasTheListDoesNotHoldIsSkippedAndLoggedOnce) {
    start();
    // load is not used here because its refreshAtlases would build the atlas that this case needs
    // to be missing.
    ASSERT_NE(manager->loadFile(kEffects.data(), std::int32_t(kEffects.size())), 0);
    manager->stopAll();
    // The atlas list misses the creation of the file's atlas.
    ptc::AtlasChange change;
    // Each queued change is handed out once. Reading the queue empty here leaves the manager
    // nothing to learn of the atlas from.
    while (ptc::nextAtlasChange(&change) == ptc::kSuccess) {
    }
    run("mixed", 100.0);
    testsupport::LogCapture log;
    session.clearCalls();
    // A skipped group's quads are not counted, unlike those that only lack a buffer.
    EXPECT_EQ(pass(), 0);
    EXPECT_EQ(pass(), 0);
    EXPECT_EQ(session.count("DrawIndexedPrimitive"), 0);
    // Two passes over an emitter with two groups still leave one line, so a broken effect does not
    // fill the log each frame. The message gives the atlas index and then the list's size, both 0.
    EXPECT_EQ(log.count("MP_Manager::render() Emitter 'mixed' names atlas 0 of 0; not drawn\n"), 1)
        << log.text();
}

TEST(ParticleAtlasNames, ThePicturesExtensionGivesWayToTheContentSearch) {
    const struct {
        const char* image;
        const char* texture;
    } cases[] = {{"fire.png", "store/textures/particles/fire."},
                 {"smoke", "store/textures/particles/smoke."},
                 {"a.b.png", "store/textures/particles/a.b."},
                 {"dot.", "store/textures/particles/dot."}};
    // Only the last extension is cut, so "a.b.png" keeps its inner dot. A name without an
    // extension gains a dot, and one that already ends in a dot does not get a second.
    for (const auto& c : cases)
        EXPECT_STREQ(MP_Atlas_WRAP::textureName(c.image).getText(), c.texture) << c.image;
}

TEST_F(ParticleDrawing, APictureAtlasDrawsWithTheLoadedTextureAndHoldsItsOwnReference) {
    testsupport::TempFolder folder;
    const fs::path previous = fs::current_path();
    // Texture names are relative paths, so the working directory has to be the folder that holds
    // the picture while it loads.
    fs::current_path(folder.path());
    fs::create_directories("store/textures/particles");
    tools::PngDescription png;
    png.width = png.height = 16;
    png.pixels.assign(16 * 16 * 4, 0xFF);
    ASSERT_TRUE(tools::writeFileBytes("store/textures/particles/dot.png", tools::encodePng(png)));
    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();

    start();
    load();
    ASSERT_EQ(manager->getAtlasCount(), 1);
    auto* atlas = dynamic_cast<MP_Atlas_WRAP*>(manager->getAtlas(0));
    ASSERT_NE(atlas, nullptr);
    // Asking for the same name again gives the texture the atlas already uses, as the matching
    // handles below show. The atlas has taken it from the manager, hence ownedByManager is false.
    ruvo::Texture* loaded = content.LoadTexture2D("store/textures/particles/dot.", true);
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->ownedByManager);
    ASSERT_NE(loaded->getHandle(), nullptr);
    EXPECT_EQ(atlas->getTexture(), loaded->getHandle());
    // AddRef returns the new count, which makes it a way to read the references. The Release after
    // it restores the balance.
    EXPECT_EQ(loaded->getHandle()->AddRef(), 3u); // the texture's, the atlas's and this one
    loaded->getHandle()->Release();

    run("mixed", 100.0);
    session.clearCalls();
    pass();
    // Both groups use the same atlas, so the texture is bound once for the two draws.
    EXPECT_EQ(argumentsOf("SetTexture"),
              std::vector<std::string>{"0, " + objectText(loaded->getHandle())});

    // Unbinding first keeps the device's own hold on the texture out of the count read below.
    renderer->getDevice()->SetTexture(0, nullptr);
    // The atlas gives up only its own reference. The texture object still holds one, and with the
    // probing AddRef that makes 2.
    atlas->release();
    EXPECT_EQ(atlas->getTexture(), nullptr);
    EXPECT_EQ(loaded->getHandle()->AddRef(), 2u);
    loaded->getHandle()->Release();
    // The temporary folder is removed at the end of the case, and some systems refuse to delete
    // the current directory, so the old one is restored first.
    fs::current_path(previous);
}

TEST_F(ParticleDrawing, AMissingPictureDrawsWithoutTexture) {
    start();
    load(); // no "dot" picture anywhere
    run("mixed", 100.0);
    session.clearCalls();
    EXPECT_EQ(pass(), 5);
    // The null is set explicitly. Without that call the quads would be drawn with whatever texture
    // was bound before.
    EXPECT_EQ(argumentsOf("SetTexture"), std::vector<std::string>{"0, null"});
    EXPECT_EQ(session.count("DrawIndexedPrimitive"), 2);
}

TEST_F(ParticleDrawing, ARunTimeAtlasIsARenderTargetClearedOnceAndAfterADeviceReset) {
    start(false);
    IDirect3DDevice9* d3d = renderer->getDevice();
    // A viewport that does not cover the target is needed here: SetRenderTarget resets the
    // viewport to the full target, and only an odd one shows whether it was put back.
    renderer->setViewport(10, 20, 300, 200);
    D3DVIEWPORT9 before{};
    d3d->GetViewport(&before);
    session.clearCalls();
    load(kRunTimeEffects);
    ASSERT_EQ(manager->getAtlasCount(), 1);
    auto* atlas = dynamic_cast<MP_Atlas_WRAP*>(manager->getAtlas(0));
    ASSERT_NE(atlas, nullptr);
    ASSERT_NE(atlas->getTexture(), nullptr);
    // A 1024 by 1024 texture with one level, usage 1 (render target), format 21 (A8R8G8B8) and
    // pool 0 (default), although the effect's only picture is 8 by 8.
    EXPECT_EQ(argumentsOf("CreateTexture"), std::vector<std::string>{"1024, 1024, 1, 1, 21, 0"});
    std::vector<std::string> clearing;
    for (const recording::Call& call : session.calls())
        if (call.name == "SetRenderTarget" || call.name == "Clear" || call.name == "SetViewport")
            clearing.push_back(call.name);
    // The viewport must come last, because setting the old render target back resets it once more.
    EXPECT_EQ(clearing, (std::vector<std::string>{"SetRenderTarget", "Clear", "SetRenderTarget",
                                                  "SetViewport"}));
    // No rectangles means the whole target; flag 1 clears colour only, here to transparent black.
    EXPECT_EQ(argumentsOf("Clear"), std::vector<std::string>{"0, null, 1, 0, 1, 0"});
    // The frame's viewport and render target are as they were.
    D3DVIEWPORT9 after{};
    d3d->GetViewport(&after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(state().renderTarget, recorder().backBuffer());

    // The kit's clears of a rectangle reach the texture (the rebuild clears all of it).
    session.clearCalls();
    manager->recreateAtlases();
    EXPECT_EQ(argumentsOf("Clear"), std::vector<std::string>{"1, {0 0 1024 1024}, 1, 0, 1, 0"});

    // A device reset gives the render target back empty: the atlas makes it again (a new
    // object, told by the recording device's serials, since an allocator may hand the old
    // address out again) and clears it before it draws.
    run("packed", 100.0);
    const std::string old = objectText(atlas->getTexture());
    session.clearCalls();
    // Direct3D 9 refuses to reset a device while default-pool resources are still held, so the
    // atlas has to let its render target go before the reset and make another after it.
    ASSERT_EQ(renderer->resetDevice(), D3D_OK);
    ASSERT_NE(atlas->getTexture(), nullptr);
    EXPECT_NE(objectText(atlas->getTexture()), old);
    EXPECT_EQ(argumentsOf("CreateTexture"), std::vector<std::string>{"1024, 1024, 1, 1, 21, 0"});
    session.clearCalls();
    EXPECT_EQ(pass(), 4);
    // The clear after a reset waits for the next pass, which is why it is found here after
    // clearCalls. The second pass below finds the atlas already cleared and does not repeat it.
    EXPECT_EQ(argumentsOf("Clear"), std::vector<std::string>{"0, null, 1, 0, 1, 0"});
    EXPECT_EQ(argumentsOf("SetTexture"),
              std::vector<std::string>{"0, " + objectText(atlas->getTexture())});
    session.clearCalls();
    pass();
    EXPECT_EQ(session.count("Clear"), 0);
}

TEST_F(ParticleDrawing, TheDefaultCameraAndTheLostTest) {
    start();
    device->setDefaultCamera();
    D3DVIEWPORT9 viewport{};
    renderer->getDevice()->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 800u);
    EXPECT_EQ(viewport.Height, 600u);
    EXPECT_EQ(viewport.MinZ, 0.0f);
    EXPECT_EQ(viewport.MaxZ, 1.0f);
    const D3DMATRIX& view = state().view;
    // The view adds 840 to z, so the origin lies at depth 840 in front of an eye that looks along
    // +z.
    EXPECT_FLOAT_EQ(view.m[3][2], 840.0f); // the eye 840 units in front of the origin
    EXPECT_FLOAT_EQ(view.m[0][0], 1.0f);
    const D3DMATRIX& projection = state().projection;
    // The vertical field of view is 0.4712389 radians, 27 degrees, which gives a scale of about
    // 4.165. The horizontal scale is 600 / 800 of that, about 3.124, so shapes keep their
    // proportions.
    EXPECT_NEAR(projection.m[1][1], 1.0f / std::tan(0.4712389f / 2.0f), 1e-5);
    EXPECT_NEAR(projection.m[0][0], projection.m[1][1] * 600.0f / 800.0f, 1e-5);
    EXPECT_EQ(projection.m[2][3], 1.0f); // left-handed
    EXPECT_EQ(state().world.m[3][0], 0.0f);

    EXPECT_FALSE(device->isLost());
    recorder().loseDevice(1);
    EXPECT_TRUE(device->isLost());
}

} // namespace
} // namespace renderertest
