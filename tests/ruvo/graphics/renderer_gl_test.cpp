// The renderer inside the device manager's own (offscreen) window: the window restyle on the
// recording device, and pictures drawn by the GL device during a frame and read back from the
// back buffer: the clear colour, a billboard, a quad seen through a camera, and a sky box.
#include "core/device_manager.h"
#include "d3d9/recording.h"
#include "gl_fixture.h"
#include "graphics/camera.h"
#include "graphics/win32/directx9/directx9_scene_manager.h"
#include "system/system.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

using namespace d3d9;
using ruvo::DeviceManager;
using ruvo::DirectX9SceneManager;
using Picture = d3d9test::Image;
using d3d9test::near;

// What the running test does at event 4 and inside its one frame.
std::function<void(DirectX9SceneManager&)> onInit;
std::function<void(DirectX9SceneManager&)> onDraw;
DeviceManager* running = nullptr;

DirectX9SceneManager& rendererOf(DeviceManager& device) {
    return *static_cast<DirectX9SceneManager*>(device.getRenderer());
}

void initCallback() {
    if (onInit)
        onInit(rendererOf(*running));
}

void drawCallback() {
    if (onDraw)
        onDraw(rendererOf(*running));
    running->setQuit(true);
}

class RendererDeviceGl : public ::testing::Test {
protected:
    void SetUp() override {
        running = &device;
        onInit = nullptr;
        onDraw = nullptr;
        win::setProcessorCount(1); // single-sampled, so the back buffer reads back directly
        device.addCallback(&initCallback, ruvo::EVENT_APPLICATION_INIT, false);
        device.addCallback(&drawCallback, ruvo::EVENT_APPLICATION_DRAW, false);
    }
    void TearDown() override {
        win::setProcessorCount({});
        onInit = nullptr;
        onDraw = nullptr;
    }

    void run(int width, int height) {
        device.setWidth(width);
        device.setHeight(height);
        ASSERT_TRUE(device.Init());
    }

    DeviceManager device;
};

using RendererWindowGl = RendererDeviceGl;
using RendererGl = RendererDeviceGl;

TEST_F(RendererWindowGl, WindowedWindowTallerThanTheDesktopKeepsItsTopAt32) {
    recording::Session session;
    onInit = [](DirectX9SceneManager&) { running->setQuit(true); };
    run(800, 1000);
    int x = 0, y = 0;
    SDL_GetWindowPosition(win::getSDLWindow(device.getWindow()), &x, &y);
    EXPECT_EQ(x, 1024 / 2 - 800 / 2);
    EXPECT_EQ(y, 32);
    EXPECT_EQ(DWORD(win::GetWindowLongPtrA(device.getWindow(), win::GWL_STYLE)),
              win::WS_CAPTION | win::WS_SYSMENU | win::WS_MINIMIZEBOX);
    EXPECT_EQ(win::GetWindowLongPtrA(device.getWindow(), win::GWL_EXSTYLE), 0);
}

TEST_F(RendererWindowGl, FullScreenWindowIsAPopupAtTheOrigin) {
    recording::Session session;
    ASSERT_TRUE(device.setFullscreen(true));
    onInit = [](DirectX9SceneManager&) { running->setQuit(true); };
    run(640, 480);
    int x = -1, y = -1, w = 0, h = 0;
    SDL_GetWindowPosition(win::getSDLWindow(device.getWindow()), &x, &y);
    SDL_GetWindowSize(win::getSDLWindow(device.getWindow()), &w, &h);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(DWORD(win::GetWindowLongPtrA(device.getWindow(), win::GWL_STYLE)),
              win::WS_POPUP | win::WS_VISIBLE);
    EXPECT_EQ(DWORD(win::GetWindowLongPtrA(device.getWindow(), win::GWL_EXSTYLE)),
              win::WS_EX_APPWINDOW);
}

// A 2 x 2 texture: red, green on the top row, blue, white below.
IDirect3DTexture9* quarters(DirectX9SceneManager& renderer) {
    IDirect3DTexture9* texture = nullptr;
    const bool ex = renderer.isDeviceEx();
    if (FAILED(renderer.getDevice()->CreateTexture(
            2, 2, 1, ex ? D3DUSAGE_DYNAMIC : 0, D3DFMT_A8R8G8B8,
            ex ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &texture, nullptr)))
        return nullptr;
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    const std::uint32_t rows[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};
    for (int y = 0; y < 2; ++y)
        std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, rows[y], 8);
    texture->UnlockRect(0);
    return texture;
}

// Unlit, unculled, textured with point sampling.
void plainTexturing(DirectX9SceneManager& renderer, IDirect3DTexture9* texture) {
    renderer.setRenderState(ruvo::STATE_LIGHTING, 0);
    renderer.setRenderState(ruvo::STATE_CULL_NONE, 1);
    IDirect3DDevice9* d = renderer.getDevice();
    d->SetTexture(0, texture);
    d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
}

TEST_F(RendererGl, FrameClearsToTheClearColour) {
    Picture picture;
    onInit = [](DirectX9SceneManager& r) { r.setClearColor(0xFF336699); };
    onDraw = [&](DirectX9SceneManager& r) { picture = d3d9test::readRenderTarget(r.getDevice()); };
    run(64, 48);
    ASSERT_EQ(picture.width, 64);
    EXPECT_TRUE(near(picture.at(0, 0), 0x336699));
    EXPECT_TRUE(near(picture.at(63, 47), 0x336699));
    ASSERT_TRUE(rendererOf(device).getDevice() != nullptr);
    EXPECT_EQ(recording::recordingDevice(rendererOf(device).getDevice()), nullptr); // GL drew it
}

TEST_F(RendererGl, BillboardFacesTheViewWithItsTextureUpright) {
    Picture picture;
    onDraw = [&](DirectX9SceneManager& r) {
        IDirect3DTexture9* texture = quarters(r);
        ASSERT_NE(texture, nullptr);
        plainTexturing(r, texture);
        r.loadIdentity();
        const ruvo::Matrix4f view;                   // identity: right is x, up is y
        r.drawBillboard({0, 0, 0.5f}, view.m, 1.0f); // clip space: the middle half
        picture = d3d9test::readRenderTarget(r.getDevice());
        r.getDevice()->SetTexture(0, nullptr);
        texture->Release();
    };
    run(64, 48);
    ASSERT_EQ(picture.width, 64);
    EXPECT_TRUE(near(picture.at(20, 15), 0xFF0000)); // top left
    EXPECT_TRUE(near(picture.at(44, 15), 0x00FF00)); // top right
    EXPECT_TRUE(near(picture.at(20, 33), 0x0000FF)); // bottom left
    EXPECT_TRUE(near(picture.at(44, 33), 0xFFFFFF)); // bottom right
    EXPECT_TRUE(near(picture.at(14, 24), 0x000000)); // outside: the clear colour
    EXPECT_TRUE(near(picture.at(32, 10), 0x000000));
}

TEST_F(RendererGl, QuadThroughTheCameraKeepsItsOrientation) {
    Picture picture;
    ruvo::Camera camera(64, 48);
    camera.setPosition({0, 0, 3});
    onInit = [&](DirectX9SceneManager& r) { r.setCamera(&camera); };
    onDraw = [&](DirectX9SceneManager& r) {
        IDirect3DTexture9* texture = quarters(r);
        ASSERT_NE(texture, nullptr);
        plainTexturing(r, texture);
        r.drawQuad(1.0f, 1.0f);
        picture = d3d9test::readRenderTarget(r.getDevice());
        r.getDevice()->SetTexture(0, nullptr);
        texture->Release();
        r.setCamera(nullptr);
    };
    run(64, 48);
    ASSERT_EQ(picture.width, 64);
    // Half a side over a distance of 3 with a 60-degree view: about 14 pixels from the centre.
    EXPECT_TRUE(near(picture.at(24, 16), 0xFF0000));
    EXPECT_TRUE(near(picture.at(40, 16), 0x00FF00));
    EXPECT_TRUE(near(picture.at(24, 32), 0x0000FF));
    EXPECT_TRUE(near(picture.at(40, 32), 0xFFFFFF));
    EXPECT_TRUE(near(picture.at(16, 24), 0x000000));
    EXPECT_TRUE(near(picture.at(32, 8), 0x000000));
}

TEST_F(RendererGl, SplashPixelsLandPixelForPixel) {
    // The window layer hands the splash bitmap over as 0xAARRGGBB rows.
    std::vector<std::uint32_t> splash(8 * 4);
    for (int i = 0; i < 8 * 4; ++i)
        splash[i] = 0xFF000000u | std::uint32_t(i * 8) << 16 | std::uint32_t(255 - i * 8);
    Picture picture;
    onInit = [&](DirectX9SceneManager& r) {
        r.paintPixels(splash.data(), 8 * 4, 8, 4, 10, 5);
        picture = d3d9test::readRenderTarget(r.getDevice());
    };
    run(64, 48);
    ASSERT_EQ(picture.width, 64);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_TRUE(near(picture.at(10 + x, 5 + y), splash[y * 8 + x] & 0xFFFFFF, 0))
                << x << "," << y;
    EXPECT_TRUE(near(picture.at(9, 5), 0x000000, 0));
    EXPECT_TRUE(near(picture.at(18, 8), 0x000000, 0));
    EXPECT_TRUE(near(picture.at(10, 9), 0x000000, 0));
}

// What the splash test's frames saw: the presents that each paint request made.
struct SplashRun {
    DeviceManager* manager = nullptr;
    recording::Session* session = nullptr;
    int frame = 0;
    std::vector<int> presentsPerPaint;

    void paint() {
        const int before = session->count("Present");
        win::InvalidateRect(manager->getWindow(), nullptr, false);
        manager->processMessages(); // the window paints the splash bitmap
        presentsPerPaint.push_back(session->count("Present") - before);
    }
};
SplashRun splashRun;

TEST_F(RendererWindowGl, SplashReachesTheScreenOnlyWhileNoFramesCome) {
    recording::Session session;
    DeviceManager manager;
    splashRun = SplashRun{};
    splashRun.manager = &manager;
    splashRun.session = &session;
    manager.addCallback(
        +[] {
            SplashRun& run = splashRun;
            ++run.frame;
            if (run.frame <= 4) {
                run.paint(); // a repaint between frames that keep coming
            } else if (run.frame == 5) {
                for (int i = 0; i < 3; ++i)
                    run.paint(); // a long load that keeps the messages going
            } else {
                run.manager->setQuit(true);
            }
        },
        ruvo::EVENT_APPLICATION_DRAW, false);
    manager.setWidth(64);
    manager.setHeight(48);
    ASSERT_TRUE(manager.Init());
    // The first paint comes before any frame; then frames keep coming and no paint shows. In
    // the load the first paint still follows a frame; from the second on the splash is shown.
    EXPECT_EQ(splashRun.presentsPerPaint, (std::vector<int>{1, 0, 0, 0, 0, 1, 1}));
    const auto& r = *static_cast<DirectX9SceneManager*>(manager.getRenderer());
    EXPECT_EQ(r.getPresentedFrames(), 6u);
    // The load's frame went on in a new scene after each picture and ended as usual.
    std::vector<std::string> sceneCalls;
    for (const recording::Call& call : session.calls())
        if (call.name == "BeginScene" || call.name == "EndScene" || call.name == "Present")
            sceneCalls.push_back(call.name);
    ASSERT_GE(sceneCalls.size(), 9u);
    EXPECT_EQ(
        std::vector<std::string>(sceneCalls.end() - 9, sceneCalls.end()),
        (std::vector<std::string>{"BeginScene", "EndScene", "Present", "BeginScene", "EndScene",
                                  "Present", "BeginScene", "EndScene", "Present"}));
    splashRun = SplashRun{};
}

TEST_F(RendererGl, SkyBoxSurroundsTheCamera) {
    for (bool inside : {true, false}) {
        SCOPED_TRACE(inside ? "inside" : "outside");
        DeviceManager manager;
        running = &manager;
        manager.addCallback(&initCallback, ruvo::EVENT_APPLICATION_INIT, false);
        manager.addCallback(&drawCallback, ruvo::EVENT_APPLICATION_DRAW, false);
        Picture picture;
        ruvo::Camera camera(64, 48);
        // Inside, looking at a corner: three faces fill the view. Outside: a small box.
        camera.setPosition(inside ? ruvo::Vector3f(0, 0, 0) : ruvo::Vector3f(0, 0, 12));
        camera.setTarget(inside ? ruvo::Vector3f(1, 1, -1) : ruvo::Vector3f(0, 0, 0));
        onInit = [&](DirectX9SceneManager& r) { r.setCamera(&camera); };
        onDraw = [&](DirectX9SceneManager& r) {
            r.setRenderState(ruvo::STATE_LIGHTING, 0);
            r.setRenderState(ruvo::STATE_CULL_NONE, 1);
            r.getDevice()->SetTexture(0, nullptr);
            r.drawSkyBox(1, 1, 1, 0);
            picture = d3d9test::readRenderTarget(r.getDevice());
            r.setCamera(nullptr);
        };
        manager.setWidth(64);
        manager.setHeight(48);
        ASSERT_TRUE(manager.Init());
        ASSERT_EQ(picture.width, 64);
        if (inside) {
            for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 47}, {63, 47}, {32, 24}})
                EXPECT_TRUE(near(picture.at(x, y), 0xFFFFFF)) << x << "," << y;
        } else {
            EXPECT_TRUE(near(picture.at(32, 24), 0xFFFFFF));
            EXPECT_TRUE(near(picture.at(2, 2), 0x000000));
            EXPECT_TRUE(near(picture.at(61, 45), 0x000000));
        }
    }
    running = &device;
}

} // namespace

namespace {

// One colour per cube face, in Direct3D's face order +x, -x, +y, -y, +z, -z.
constexpr std::uint32_t kFaceColours[6] = {0xFF0000, 0x00FFFF, 0x00FF00,
                                           0xFF00FF, 0x0000FF, 0xFFFF00};

IDirect3DCubeTexture9* sixColourCube(DirectX9SceneManager& renderer) {
    IDirect3DCubeTexture9* cube = nullptr;
    const bool ex = renderer.isDeviceEx();
    if (FAILED(renderer.getDevice()->CreateCubeTexture(
            4, 1, ex ? D3DUSAGE_DYNAMIC : 0, D3DFMT_A8R8G8B8,
            ex ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &cube, nullptr)))
        return nullptr;
    for (DWORD face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked{};
        if (FAILED(cube->LockRect(D3DCUBEMAP_FACES(face), 0, &locked, nullptr, 0)))
            continue;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) +
                                                 y * locked.Pitch)[x] =
                    0xFF000000u | kFaceColours[face];
        cube->UnlockRect(D3DCUBEMAP_FACES(face), 0);
    }
    return cube;
}

// A look from the box's centre along one axis: the colours expected in the middle, at the left
// and right edges and at the top of the picture.
struct SkyLook {
    const char* what;
    ruvo::Vector3f direction;
    ruvo::Vector3f up;            // the renderer's up vector for this look
    int centre, left, right, top; // faces
};

// The view is right-handed: looking along +z with +y up, +x lies to the left.
const SkyLook kSkyLooks[] = {
    {"+z", {0, 0, 1}, {0, 1, 0}, 4, 0, 1, 2}, {"-z", {0, 0, -1}, {0, 1, 0}, 5, 1, 0, 2},
    {"+x", {1, 0, 0}, {0, 1, 0}, 0, 5, 4, 2}, {"-x", {-1, 0, 0}, {0, 1, 0}, 1, 4, 5, 2},
    {"+y", {0, 1, 0}, {0, 0, 1}, 2, 1, 0, 4}, {"-y", {0, -1, 0}, {0, 0, 1}, 3, 0, 1, 4},
};

struct SkyRun {
    DeviceManager* manager = nullptr;
    ruvo::Camera* camera = nullptr;
    IDirect3DCubeTexture9* cube = nullptr;
    std::size_t look = 0;
    std::vector<Picture> pictures;
};
SkyRun skyRun;

} // namespace

TEST_F(RendererGl, SkyBoxShowsEachCubeFaceWhereItBelongs) {
    DeviceManager manager;
    ruvo::Camera camera(64, 48);
    camera.setPosition(ruvo::Vector3f(0, 0, 0));
    camera.setFov(120.0f); // wide enough to see the neighbouring faces at the edges
    skyRun = SkyRun{};
    skyRun.manager = &manager;
    skyRun.camera = &camera;
    manager.addCallback(
        +[] {
            auto& r = static_cast<DirectX9SceneManager&>(*skyRun.manager->getRenderer());
            if (!skyRun.cube)
                skyRun.cube = sixColourCube(r);
            const SkyLook& look = kSkyLooks[skyRun.look];
            skyRun.camera->setTarget(look.direction);
            r.upVector = look.up;
            r.setCamera(skyRun.camera);
            r.applyCamera();
            r.setRenderState(ruvo::STATE_LIGHTING, 0);
            r.setRenderState(ruvo::STATE_CULL_NONE, 1);
            r.getDevice()->SetTexture(0, skyRun.cube);
            r.drawSkyBox(1, 1, 1, 0);
            r.getDevice()->SetTexture(0, nullptr);
            skyRun.pictures.push_back(d3d9test::readRenderTarget(r.getDevice()));
            r.upVector = ruvo::Vector3f(0, 1, 0);
            r.setCamera(nullptr);
            if (++skyRun.look == std::size(kSkyLooks)) {
                if (skyRun.cube)
                    skyRun.cube->Release();
                skyRun.cube = nullptr;
                skyRun.manager->setQuit(true);
            }
        },
        ruvo::EVENT_APPLICATION_DRAW, false);
    manager.setWidth(64);
    manager.setHeight(48);
    ASSERT_TRUE(manager.Init());
    ASSERT_EQ(skyRun.pictures.size(), std::size(kSkyLooks));
    for (std::size_t i = 0; i < std::size(kSkyLooks); ++i) {
        const SkyLook& look = kSkyLooks[i];
        const Picture& picture = skyRun.pictures[i];
        SCOPED_TRACE(look.what);
        ASSERT_EQ(picture.width, 64);
        EXPECT_TRUE(near(picture.at(32, 24), kFaceColours[look.centre])) << "centre";
        EXPECT_TRUE(near(picture.at(2, 24), kFaceColours[look.left])) << "left";
        EXPECT_TRUE(near(picture.at(61, 24), kFaceColours[look.right])) << "right";
        EXPECT_TRUE(near(picture.at(32, 2), kFaceColours[look.top])) << "top";
    }
    skyRun = SkyRun{};
    running = &device;
}
