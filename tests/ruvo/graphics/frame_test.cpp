// The frame and its order, the skipped frame, lost-device recovery, the device reset with its
// render targets and read-back surfaces, drawing into a texture and reading a pixel back.
#include "renderer_fixture.h"

#include "graphics/win32/directx9/directx9_texture.h"
#include "support/test_support.h"

#include <algorithm>
#include <memory>
#include <thread>

namespace renderertest {
namespace {

using namespace d3d9;

// Draw callbacks are registered as plain function pointers and cannot carry the fixture with them,
// so the session they read is reached through this pointer, which SetUp sets for each test.
recording::Session* drawing = nullptr;
std::vector<std::size_t> drawnAt; // the call-log length when each draw callback ran

// Notes how many calls the log holds at this moment, which is also the index of the call that will
// follow the draw. frameCalls uses it to put "draw" in front of that call.
void recordDraw() {
    drawnAt.push_back(drawing->calls().size());
}

// Draw callbacks that render a whole frame from inside the first one (as a scene's loading
// does), then note whether the outer frame still draws in a scene.
ruvo::DirectX9SceneManager* nestingRenderer = nullptr;
// How many more frames renderNested may start; at zero it does nothing, which ends the recursion.
int nestedFrames = 0;
std::vector<bool> inSceneAfterNested;
void renderNested() {
    if (nestedFrames == 0 || !nestingRenderer)
        return;
    // Counted down before rendering, because the nested frame runs this callback again. Starting
    // from 2, the outer callback leaves 1, the one inside it leaves 0 and the third returns at
    // once. The scene checks are therefore noted innermost first.
    --nestedFrames;
    nestingRenderer->renderFrame();
    inSceneAfterNested.push_back(drawing->device()->inScene());
}

// Adds to the renderer fixture a draw callback that marks its place in the call log, so a test can
// compare drawing and device calls as one sequence.
class RendererFrame : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        drawing = &session;
        // The positions live outside the fixture and would otherwise carry over from the previous
        // test.
        drawnAt.clear();
        owner().addCallback(&recordDraw, ruvo::EVENT_APPLICATION_DRAW, false);
    }

    // The names of the calls since the log was last cleared, with "draw" where event 5 ran.
    std::vector<std::string> frameCalls() {
        // Clearing the session's log leaves drawnAt alone, so the positions only fit if no frame
        // has drawn before the log was cleared.
        std::vector<std::string> names;
        std::vector<recording::Call> calls = session.calls();
        // Runs one step past the last call so that a draw that came after every logged call is
        // still listed.
        for (std::size_t i = 0; i <= calls.size(); ++i) {
            for (std::size_t at : drawnAt)
                if (at == i)
                    names.push_back("draw");
            if (i < calls.size())
                names.push_back(calls[i].text());
        }
        return names;
    }

    // Reports an NT system of major version 5, on which the renderer makes the plain device
    // instead of the extended one. It must be called before startOrFail, since the device is made
    // there.
    void plainDevice() {
        win::OSVERSIONINFOA version;
        version.dwMajorVersion = 5;
        version.dwPlatformId = win::VER_PLATFORM_WIN32_NT;
        win::setVersionInfo(version);
    }

    std::array<std::uint8_t, 4> pixelAt(std::uint32_t x, std::uint32_t y) {
        // The buffer starts with values no test clears to, so a refused read, which leaves it
        // untouched, can be told from a black pixel.
        std::array<std::uint8_t, 4> out{1, 2, 3, 4};
        renderer->readBackBufferPixels(x, y, 1, 1, out.data());
        return out;
    }
};

TEST_F(RendererFrame, FrameClearsDrawsFlushesThenPresents) {
    startOrFail();
    renderer->setClearColor(0xFF112233);
    session.clearCalls();
    renderer->renderFrame();
    // Colour (flag 1) and depth (flag 2) are cleared by separate calls, and only the first uses
    // the chosen colour. Five calls come before the draw, so drawnAt holds 5 and "draw" lands
    // between the depth clear and the pool's flush.
    const std::vector<std::string> expected = {
        "BeginScene()",
        "SetTransform(2, [1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1])", // no camera: identity view
        "SetTransform(3, [1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1])", // and projection
        "Clear(0, null, 1, " + std::to_string(0xFF112233u) + ", 1, 0)",
        "Clear(0, null, 2, " + std::to_string(0xFF000000u) + ", 1, 0)",
        "draw",
        "SetRenderState(22, 1)", // the pool's flush: no culling, then clockwise again
        "SetRenderState(22, 2)",
        "EndScene()",
        "Present(null, null, null, null)",
    };
    EXPECT_EQ(frameCalls(), expected);
    EXPECT_FALSE(renderer->isInScene());
    EXPECT_FALSE(renderer->isFlushing());
}

TEST_F(RendererFrame, AFrameRenderedInsideAnotherLeavesTheOuterOneDrawingInAScene) {
    startOrFail();
    nestingRenderer = renderer;
    nestedFrames = 2; // the outer frame's callback renders one, whose callback renders another
    inSceneAfterNested.clear();
    // Joins recordDraw on the same event, so every frame, nested or not, runs both callbacks.
    owner().addCallback(&renderNested, ruvo::EVENT_APPLICATION_DRAW, false);
    session.clearCalls();
    renderer->renderFrame();
    // With no renderer set, renderNested returns at once if the event is raised again.
    nestingRenderer = nullptr;
    EXPECT_EQ(inSceneAfterNested, (std::vector<bool>{true, true}));
    // One outer frame and two nested ones make three, with one begin, one end and one present for
    // each.
    EXPECT_EQ(session.count("BeginScene"), 3);
    EXPECT_EQ(session.count("EndScene"), 3);
    EXPECT_EQ(session.count("Present"), 3);
    // Each scene begun is ended before the next begins, and the last frame's end closes all.
    int open = 0;
    // The counts alone would also fit overlapping scenes, so the order is walked too. The
    // expectation macros evaluate their arguments once, which lets the counter change inside them.
    for (const recording::Call& call : session.calls()) {
        if (call.name == "BeginScene")
            EXPECT_EQ(open++, 0) << "a scene begun inside another";
        if (call.name == "EndScene")
            EXPECT_EQ(--open, 0);
    }
    EXPECT_EQ(open, 0);
    EXPECT_FALSE(renderer->isInScene());
    EXPECT_FALSE(recorder().inScene());
}

TEST_F(RendererFrame, SkippedFrameOnlyBeginsEndsAndPresents) {
    startOrFail();
    owner().setSkipFrame(true);
    session.clearCalls();
    renderer->renderFrame();
    EXPECT_EQ(frameCalls(), (std::vector<std::string>{"BeginScene()", "EndScene()",
                                                      "Present(null, null, null, null)"}));
    EXPECT_FALSE(owner().isSkipFrame());
    // The skip lasts for one frame: the second draws again, and the single recorded draw is its
    // own.
    renderer->renderFrame();
    EXPECT_EQ(drawnAt.size(), 1u);
}

TEST_F(RendererFrame, LostDeviceIsPolledResetAndTheNextFrameStartsInAScene) {
    startOrFail();
    recorder().loseDevice(2);
    testsupport::LogCapture log;
    renderer->renderFrame();
    EXPECT_EQ(sleeps, (std::vector<win::DWORD>{500, 500, 500, 2000}));
    EXPECT_EQ(session.count("TestCooperativeLevel"), 4); // lost, lost, not reset, then ok
    EXPECT_EQ(session.count("Reset"), 1);
    EXPECT_TRUE(log.contains("UpdateWindowSize ono reinit graphic system\n"));
    EXPECT_TRUE(log.contains("Reinit to 800x600 1\n"));
    // Recovery leaves a scene already open, so the next frame must not begin another; it only
    // draws and ends the open one.
    EXPECT_TRUE(renderer->isInScene());
    EXPECT_TRUE(recorder().inScene());

    session.clearCalls();
    renderer->renderFrame();
    EXPECT_EQ(session.count("BeginScene"), 0);
    EXPECT_EQ(session.count("EndScene"), 1);
    // Counts both frames: the first had already drawn when the device was found lost.
    EXPECT_EQ(drawnAt.size(), 2u);
}

TEST_F(RendererFrame, DriverErrorIsLoggedAndADeviceBackByItselfEndsTheWait) {
    startOrFail();
    // Present reports the loss once and the first poll a driver error; a later poll finds the
    // device working, so the wait ends without a Reset.
    session.queueResults("Present", {D3DERR_DEVICELOST});
    session.queueResults("TestCooperativeLevel", {D3DERR_DRIVERINTERNALERROR});
    testsupport::LogCapture log;
    renderer->renderFrame();
    EXPECT_TRUE(log.contains("Driver error while device reset\n"));
    EXPECT_EQ(sleeps, (std::vector<win::DWORD>{500, 500, 2000}));
    EXPECT_EQ(session.count("Reset"), 0);
    EXPECT_TRUE(renderer->isInScene());
}

TEST_F(RendererFrame, ResetReleasesAndRemakesRenderTargetsOnThePlainDevice) {
    plainDevice();
    startOrFail();
    ASSERT_FALSE(renderer->isDeviceEx());
    std::unique_ptr<ruvo::Texture> target(renderer->createTexture());
    ASSERT_TRUE(target->GenTexture(64, 32, 4));
    ASSERT_NE(target->getHandle(), nullptr);
    // The flag tells of a remake by a reset, not of the first creation.
    EXPECT_FALSE(target->takeRecreatedFlag());

    session.clearCalls();
    testsupport::LogCapture log;
    // The plain device refuses to reset while a default-pool object lives: the resolved
    // target and the render target must be gone first.
    EXPECT_EQ(renderer->resetDevice(), D3D_OK);
    std::vector<std::string> names;
    for (const recording::Call& call : session.calls())
        if (call.name == "Reset" || call.name == "CreateRenderTarget" ||
            call.name == "CreateTexture")
            names.push_back(call.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Reset", "CreateRenderTarget", "CreateTexture"}));
    EXPECT_EQ(session.count("CreateOffscreenPlainSurface"), 0); // the size stayed
    // Taking the flag also clears it, so the second call returns false.
    EXPECT_TRUE(target->takeRecreatedFlag());
    EXPECT_FALSE(target->takeRecreatedFlag());
    EXPECT_NE(target->getHandle(), nullptr);
    // A Direct3D reset puts render states back to the API's defaults, where culling is
    // counter-clockwise. Reading clockwise here shows that the renderer applied its own states
    // again.
    EXPECT_EQ(renderState(D3DRS_CULLMODE), DWORD(D3DCULL_CW)); // the defaults again
    EXPECT_EQ(renderer->getRenderState(ruvo::STATE_TEXTURING), 1u);
    EXPECT_LT(log.text().find("UpdateWindowSize ono reinit graphic system\n"),
              log.text().find("Reinit to 800x600 1\n"));
}

TEST_F(RendererFrame, FailedResetReturnsItsErrorAndKeepsTargetsReleased) {
    startOrFail();
    std::unique_ptr<ruvo::Texture> target(renderer->createTexture());
    ASSERT_TRUE(target->GenTexture(16, 16, 4));
    session.failNext("Reset", D3DERR_DEVICELOST);
    EXPECT_EQ(renderer->resetDevice(), D3DERR_DEVICELOST);
    // Targets are released before Reset is tried, so a failure leaves them without a handle and,
    // as nothing was remade, without the flag.
    EXPECT_EQ(target->getHandle(), nullptr);
    EXPECT_FALSE(target->takeRecreatedFlag());
    EXPECT_EQ(renderer->resetDevice(), D3D_OK); // a later reset brings them back
    EXPECT_NE(target->getHandle(), nullptr);
}

TEST_F(RendererFrame, ResetToANewSizeRemakesTheCopySurfaceSoReadBackWorks) {
    owner().setWidth(640);
    owner().setHeight(480);
    ASSERT_TRUE(owner().setFullscreen(true));
    startOrFail();
    EXPECT_EQ(renderer->resetDevice(), D3D_OK); // full screen takes the 1024 x 768 desktop
    ASSERT_EQ(recorder().presentParameters().BackBufferWidth, 1024u);
    EXPECT_EQ(recorder().presentParameters().Windowed, 0);
    // One surface from the start at 640 x 480 and one from the reset, because the size changed.
    EXPECT_EQ(session.count("CreateOffscreenPlainSurface"), 2);
    renderer->setClearColor(0xFF0000FF);
    renderer->clearTarget();
    testsupport::LogCapture log;
    // This pixel lies outside the old 640 x 480 area, so it can only be read through a copy
    // surface of the new size.
    EXPECT_EQ(pixelAt(900, 700), (std::array<std::uint8_t, 4>{0, 0, 255, 0}));
    EXPECT_EQ(log.text(), "");
}

TEST_F(RendererFrame, ReadBackTakesOneInnerPixelAsRedGreenBlue) {
    win::setProcessorCount(1); // single-sampled: no resolve
    startOrFail();
    renderer->setClearColor(0xFF336699);
    renderer->clearTarget();
    session.clearCalls();
    // The last pixel of the 800 x 600 buffer. The fourth byte comes back as 0 although the clear
    // colour's alpha is 0xFF.
    EXPECT_EQ(pixelAt(799, 599), (std::array<std::uint8_t, 4>{0x33, 0x66, 0x99, 0}));
    EXPECT_EQ(session.count("StretchRect"), 0);
    // The rectangle may reach past the surface: only its first pixel is read.
    std::array<std::uint8_t, 4> out{};
    // Asks for 50 x 50 pixels with room for only one, so writing more than the first would overrun
    // the buffer.
    renderer->readBackBufferPixels(798, 10, 50, 50, out.data());
    EXPECT_EQ(out, (std::array<std::uint8_t, 4>{0x33, 0x66, 0x99, 0}));

    // Column 0 and row 0 are refused as well as anything from 800 or 600 on, which leaves x from 1
    // to 799 and y from 1 to 599.
    const std::pair<std::uint32_t, std::uint32_t> outside[] = {
        {0, 10}, {10, 0}, {800, 10}, {10, 600}, {5000, 5000}};
    for (auto [x, y] : outside) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        testsupport::LogCapture log;
        EXPECT_EQ(pixelAt(x, y), (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
        EXPECT_TRUE(
            log.contains("DirectX9SceneManager::readBackBufferPixels() Out of screen range\n"));
    }
}

TEST_F(RendererFrame, ReadBackResolvesAMultisampledBackBuffer) {
    startOrFail();
    ASSERT_EQ(recorder().presentParameters().MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
    renderer->setClearColor(0xFF00FF00);
    renderer->clearTarget();
    EXPECT_EQ(pixelAt(400, 300), (std::array<std::uint8_t, 4>{0, 255, 0, 0}));
    // GetRenderTargetData cannot copy from a multisampled surface, so the back buffer is first
    // resolved with one StretchRect.
    EXPECT_EQ(session.count("StretchRect"), 1);

    session.failNext("GetRenderTargetData", D3DERR_INVALIDCALL);
    testsupport::LogCapture log;
    pixelAt(400, 300);
    EXPECT_TRUE(
        log.contains("DirectX9SceneManager::readBackBufferPixels() GetRenderTargetData failed\n"));
}

TEST_F(RendererFrame, RenderTargetTakesTheTextureAndResetBringsTheBackBufferBack) {
    startOrFail();
    std::unique_ptr<ruvo::Texture> plain(renderer->createTexture());
    session.clearCalls();
    renderer->setRenderTarget(plain.get()); // not a render target: nothing happens
    EXPECT_TRUE(session.calls().empty());

    std::unique_ptr<ruvo::Texture> target(renderer->createTexture());
    ASSERT_TRUE(target->GenTexture(128, 64, 4));
    renderer->setRenderTarget(target.get());
    ASSERT_NE(state().renderTarget, nullptr);
    EXPECT_NE(state().renderTarget, recorder().backBuffer());
    // The sizes tell the texture's surfaces from the back buffer's 800 x 600. The depth surface
    // changes along with the target, since Direct3D needs one at least as large as the target.
    EXPECT_EQ(state().renderTarget->desc().Width, 128u);
    ASSERT_NE(state().depthStencil, nullptr);
    EXPECT_EQ(state().depthStencil->desc().Height, 64u);

    renderer->resetRenderTarget();
    EXPECT_EQ(state().renderTarget, recorder().backBuffer());
    EXPECT_EQ(state().depthStencil, recorder().autoDepthStencil());
}

TEST_F(RendererFrame, RenderTargetRegistryListsEachTextureOnce) {
    startOrFail();
    auto* target = static_cast<ruvo::DirectX9Texture*>(renderer->createTexture());
    target->GenTexture(8, 8, 4);
    // Generating again must not add a second entry for the same texture, and deleting it must take
    // the entry out, or the list would keep a pointer to freed memory.
    target->GenTexture(8, 8, 4);
    EXPECT_EQ(std::count(ruvo::DirectX9Texture::renderTargets.begin(),
                         ruvo::DirectX9Texture::renderTargets.end(), target),
              1);
    delete target;
    EXPECT_EQ(std::count(ruvo::DirectX9Texture::renderTargets.begin(),
                         ruvo::DirectX9Texture::renderTargets.end(), target),
              0);
}

TEST_F(RendererFrame, ShaderProgramsFromTwoThreadsAllStayTheRenderers) {
    startOrFail();
    // A lost append would leak its program: the leak check at exit sees it.
    auto make = [this] {
        // A failed assertion returns only from the lambda, so it ends the loop of its own thread
        // and not the test.
        for (int i = 0; i < 500; ++i)
            ASSERT_NE(renderer->createShaderProgram(), nullptr);
    };
    // Both threads append at the same time, 1000 programs in all. The join must come before the
    // test returns, as the lambda uses the fixture and destroying a running std::thread ends the
    // process.
    std::thread other(make);
    make();
    other.join();
}

} // namespace
} // namespace renderertest
