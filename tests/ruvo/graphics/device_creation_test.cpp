// Creating the Direct3D object and the device: the call sequence and log lines, the choices made
// from the Windows version, the processor count, the capabilities, the adapters and the
// "noshaders" file, the software retry and the failures.
#include "renderer_fixture.h"

#include "d3d9/dxerr.h"
#include "support/test_support.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace renderertest {
namespace {

using namespace d3d9;

// The names of the calls, in order, that match one of wanted.
std::vector<std::string> callsNamed(const recording::Session& session,
                                    const std::vector<std::string>& wanted) {
    // Repeated calls stay in the list and unlisted ones are dropped, so a comparison checks both
    // the order and the number of the named calls while other device traffic can change freely.
    std::vector<std::string> out;
    for (const recording::Call& call : session.calls())
        if (std::find(wanted.begin(), wanted.end(), call.name) != wanted.end())
            out.push_back(call.name);
    return out;
}

TEST_F(RendererTest, CreationFollowsTheOrderAndLogsTheDevice) {
    testsupport::LogCapture log;
    startOrFail();
    // Direct3DCreate9 and CreateDevice are asked for but missing from the expected list, which
    // proves that the plain path is not touched when the extended one works. The sample check
    // appears twice because the back buffer format and the depth format are each queried.
    EXPECT_EQ(
        callsNamed(session, {"LoadLibrary", "Direct3DCreate9Ex", "Direct3DCreate9", "GetDeviceCaps",
                             "CheckDeviceMultiSampleType", "CreateDeviceEx", "CreateDevice",
                             "CreateRenderTarget", "CreateOffscreenPlainSurface", "Present"}),
        (std::vector<std::string>{"LoadLibrary", "Direct3DCreate9Ex", "GetDeviceCaps",
                                  "CheckDeviceMultiSampleType", "CheckDeviceMultiSampleType",
                                  "CreateDeviceEx", "CreateRenderTarget",
                                  "CreateOffscreenPlainSurface", "Present"}));
    // Fragments in the order they must appear; other text may stand between them. The processing
    // value is decimal and lacks the multithreaded bit: 66 is 0x42, while the device is created
    // with 0x46, which is 0x42 plus 0x04.
    const char* lines[] = {
        "Major version OS:10 - ",
        "Init Direct3DCreate9Ex...",
        "PixelShaderVersion = 2.0",
        "VertexShaderVersion = 2.0",
        "MaxTextureWidth = 4096",
        "TextureCaps NONPOW2:false",
        "TextureCaps POW2:false",
        "TextureCaps MIPMAP:true",
        "Processors = 4\n",
        "Adapter = Grovia OpenGL 2.1 device\n",
        "DeviceManager::InitDirectX() selectedAdapter:0  processing:66 \n",
        "DeviceManager::InitDirectX() d3dpp.BackBufferCount:1\n",
        "DeviceManager::InitDirectX() d3dpp.BackBufferFormat:22\n",
        "DeviceManager::InitDirectX() d3dpp.BackBufferWidth:800\n",
        "DeviceManager::InitDirectX() d3dpp.BackBufferHeight:600\n",
        "DeviceManager::InitDirectX() d3dpp.MultiSampleType:4\n",
        "DeviceManager::InitDirectX() d3dpp.MultiSampleQuality:0\n",
        "DeviceManager::InitDirectX() d3dpp.Windowed:true\n",
        "DeviceManager::onApplicationInit() Shader support: 1\n",
    };
    std::string text = log.text();
    std::size_t at = 0;
    // Each search starts where the previous match began, so a line logged too early counts as
    // missing. The assertion has to end the test, since a failed search would leave no valid
    // position for the next one.
    for (const char* line : lines) {
        std::size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line;
        at = found;
    }
    EXPECT_FALSE(log.contains("Init Direct3DCreate9..."));

    const D3DPRESENT_PARAMETERS& p = recorder().presentParameters();
    EXPECT_EQ(p.BackBufferCount, 1u);
    EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(p.AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_EQ(p.Flags, D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL);
    EXPECT_EQ(p.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    EXPECT_EQ(recorder().behaviorFlags(), 0x46u); // hardware, FPU preserved, multithreaded
    EXPECT_TRUE(recorder().isExtended());
    EXPECT_TRUE(renderer->isDeviceEx());
    // Unrestricted non-power-of-two textures: files keep their own mip levels.
    EXPECT_FALSE(renderer->useAutoMipmaps());
    EXPECT_TRUE(renderer->padTexturesToPow2());
    EXPECT_STREQ(renderer->getAdapterName(), "Grovia OpenGL 2.1 device");
    EXPECT_EQ(renderer->getClearColor(), 0xFF000000u);
    EXPECT_TRUE(renderer->areParticlesOn());
    EXPECT_FALSE(renderer->isInScene()); // the first present comes without a scene
    // Starting from zero shows that the call filled both values, and they must agree with the
    // width in the log above.
    std::uint32_t width = 0, height = 0;
    renderer->getMaxTextureSize(width, height);
    EXPECT_EQ(width, 4096u);
    EXPECT_EQ(height, 4096u);
}

// One row of the table: the machine to simulate, then what the renderer must make of it. The
// defaults describe a machine where everything is available, so a row names only what differs.
// Rows use designated initializers, which must follow the declaration order, so moving a field
// here can stop the table from compiling.
struct CreationCase {
    const char* name;
    DWORD major = 10;
    DWORD platform = win::VER_PLATFORM_WIN32_NT;
    DWORD processors = 4;
    DWORD vertexShader = D3DVS_VERSION(2, 0);
    DWORD pixelShader = D3DPS_VERSION(2, 0);
    DWORD textureCaps = kDeviceCaps.TextureCaps;
    std::vector<std::string> adapters{kAdapterDescription};
    bool noShadersFile = false;
    bool extendedCreatorFails = false;
    bool backBufferTakesSamples = true;
    bool depthTakesSamples = true;
    // Expected.
    bool extended = true;
    // What the renderer reports as its choice, kept apart from what reaches the device. When a
    // format refuses samples the two differ: the renderer still reports 4 while the device gets
    // none.
    int chosenSamples = 4;
    D3DMULTISAMPLE_TYPE presentedSamples = D3DMULTISAMPLE_4_SAMPLES;
    // The highest valid quality is one less than the number of levels offered. The test offers 3
    // levels, so 2 is expected.
    DWORD presentedQuality = 2;
    DWORD flags = 0x46;
    UINT adapter = 0;
    D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
    bool shaders = true;
    bool autoMipmaps = false;
    const char* logLine = "";
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const CreationCase& c, std::ostream* out) {
    *out << c.name;
}

class CreationCases : public RendererTest, public ::testing::WithParamInterface<CreationCase> {};

// Everything about the simulated machine is set before start(), because the interface, samples,
// adapter and processing mode are chosen while it runs.
TEST_P(CreationCases, ChooseInterfaceSamplesAdapterAndShaders) {
    const CreationCase& c = GetParam();
    win::OSVERSIONINFOA version;
    version.dwMajorVersion = c.major;
    version.dwPlatformId = c.platform;
    std::snprintf(version.szCSDVersion, sizeof version.szCSDVersion, "Service Pack 2");
    win::setVersionInfo(version);
    win::setProcessorCount(c.processors);
    recording::Setup& setup = session.setup();
    setup.caps.VertexShaderVersion = c.vertexShader;
    setup.caps.PixelShaderVersion = c.pixelShader;
    setup.caps.TextureCaps = c.textureCaps;
    setup.adapters = c.adapters;
    // The entries already in the setup are removed first, otherwise a row that refuses samples
    // would still find them supported.
    setup.multisample.clear();
    for (D3DMULTISAMPLE_TYPE type : {D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_4_SAMPLES}) {
        // The two formats are registered separately so that a row can refuse just one. Either
        // refusal must end in a device without multisampling.
        if (c.backBufferTakesSamples)
            setup.multisample.push_back({D3DFMT_X8R8G8B8, type, 3});
        if (c.depthTakesSamples)
            setup.multisample.push_back({D3DFMT_D24S8, type, 3});
    }
    if (c.extendedCreatorFails)
        session.failNext("Direct3DCreate9Ex", E_FAIL);
    // The "noshaders" file is looked up in the current folder, so the row that needs it starts the
    // renderer from a temporary one. The old folder is remembered to go back to.
    std::string previous = win::GetCurrentDirectory();
    const testsupport::TempFolder temp("noshaders");
    if (c.noShadersFile) {
        ASSERT_EQ(chdir(temp.path().c_str()), 0);
        testsupport::writeFile("noshaders", "");
    }

    testsupport::LogCapture log;
    const bool started = start();
    // Going back comes before the check of the start, because a failed assertion leaves the
    // function at once and would strand the following tests in a temporary folder.
    if (c.noShadersFile) {
        ASSERT_EQ(chdir(previous.c_str()), 0);
    }
    ASSERT_TRUE(started);
    EXPECT_EQ(renderer->isDeviceEx(), c.extended);
    EXPECT_EQ(recorder().isExtended(), c.extended);
    EXPECT_EQ(renderer->getMultiSampleType(), c.chosenSamples);
    EXPECT_EQ(recorder().presentParameters().MultiSampleType, c.presentedSamples);
    EXPECT_EQ(recorder().presentParameters().MultiSampleQuality, c.presentedQuality);
    EXPECT_EQ(recorder().behaviorFlags(), c.flags);
    EXPECT_EQ(recorder().adapter(), c.adapter);
    EXPECT_EQ(recorder().deviceType(), c.deviceType);
    EXPECT_STREQ(renderer->getAdapterName(), c.adapters[c.adapter].c_str());
    EXPECT_EQ(renderer->hasShaderSupport(), c.shaders);
    EXPECT_EQ(renderer->useAutoMipmaps(), c.autoMipmaps);
    EXPECT_TRUE(log.contains(c.logLine)) << c.logLine;
    // The line tells that the extended interface was tried, not that it was obtained: it is
    // expected from major version 6 on platform 2, the NT family. The row whose extended creator
    // fails therefore still logs it, while version 5 does not.
    EXPECT_EQ(log.contains("Init Direct3DCreate9Ex..."), c.major >= 6 && c.platform == 2);
}

const D3DMULTISAMPLE_TYPE kNone = D3DMULTISAMPLE_NONE;

// The processor count sets the samples: 1 gives none, 2 gives 2, and 4 or 8 give 4. Shader
// versions 0.0 move vertex processing to software, so the flags become 0x26 and the log shows 34,
// which is 0x22 without the multithreaded bit. Automatic mipmaps are expected for conditional
// non-power-of-two support, but not for a plain power-of-two limit. Row names become test names,
// so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, CreationCases,
    ::testing::Values(
        CreationCase{.name = "extended", .logLine = "Major version OS:10 - Service Pack 2"},
        CreationCase{.name = "version5",
                     .major = 5,
                     .extended = false,
                     .logLine = "Init Direct3DCreate9..."},
        CreationCase{.name = "oldPlatform",
                     .platform = win::VER_PLATFORM_WIN32_WINDOWS,
                     .extended = false,
                     .logLine = "GetVersionEx - FAILED"},
        CreationCase{.name = "extendedCreatorFails",
                     .extendedCreatorFails = true,
                     .extended = false,
                     .logLine = "Init Direct3DCreate9..."},
        CreationCase{.name = "oneProcessor",
                     .processors = 1,
                     .chosenSamples = 0,
                     .presentedSamples = kNone,
                     .presentedQuality = 0,
                     .logLine = "Processors = 1\n"},
        CreationCase{.name = "twoProcessors",
                     .processors = 2,
                     .chosenSamples = 2,
                     .presentedSamples = D3DMULTISAMPLE_2_SAMPLES,
                     .logLine = "d3dpp.MultiSampleType:2\n"},
        CreationCase{
            .name = "eightProcessors", .processors = 8, .logLine = "d3dpp.MultiSampleQuality:2\n"},
        CreationCase{.name = "backBufferRefusesSamples",
                     .backBufferTakesSamples = false,
                     .presentedSamples = kNone,
                     .presentedQuality = 0,
                     .logLine = "d3dpp.MultiSampleType:0\n"},
        CreationCase{.name = "onlyDepthRefusesSamples",
                     .depthTakesSamples = false,
                     .presentedSamples = kNone,
                     .presentedQuality = 0,
                     .logLine = "d3dpp.MultiSampleType:0\n"},
        CreationCase{.name = "shaderModel1",
                     .vertexShader = D3DVS_VERSION(1, 1),
                     .pixelShader = D3DPS_VERSION(1, 4),
                     .shaders = false,
                     .logLine = "PixelShaderVersion = 1.4"},
        CreationCase{.name = "noShadersAtAll",
                     .vertexShader = 0xFFFE0000,
                     .pixelShader = 0xFFFF0000,
                     .flags = 0x26,
                     .shaders = false,
                     .autoMipmaps = true,
                     .logLine = "processing:34 \n"},
        CreationCase{.name = "restrictedNonPow2",
                     .textureCaps = D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_NONPOW2CONDITIONAL |
                                    D3DPTEXTURECAPS_MIPMAP,
                     .autoMipmaps = true,
                     .logLine = "TextureCaps NONPOW2:true"},
        CreationCase{.name = "onlyPow2",
                     .textureCaps = D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_MIPMAP,
                     .logLine = "TextureCaps POW2:true"},
        CreationCase{.name = "noshadersFile",
                     .noShadersFile = true,
                     .shaders = false,
                     .logLine = "Shader support: 0\n"},
        CreationCase{.name = "perfHud",
                     .adapters = {kAdapterDescription, "NVIDIA PerfHUD"},
                     .adapter = 1,
                     .deviceType = D3DDEVTYPE_REF,
                     .logLine = "Adapter = NVIDIA PerfHUD\n"}),
    [](const ::testing::TestParamInfo<CreationCase>& info) { return info.param.name; });

TEST_F(RendererTest, RefusedHardwareProcessingIsRetriedInSoftware) {
    // One failure for each creator uses up the whole hardware attempt, extended then plain. The
    // third call is the software attempt, which begins with the extended creator again and
    // succeeds.
    session.failNext("CreateDeviceEx", D3DERR_NOTAVAILABLE);
    session.failNext("CreateDevice", D3DERR_NOTAVAILABLE);
    startOrFail();
    EXPECT_EQ(callsNamed(session, {"CreateDeviceEx", "CreateDevice"}),
              (std::vector<std::string>{"CreateDeviceEx", "CreateDevice", "CreateDeviceEx"}));
    // Against the usual 0x46, the hardware bit 0x40 has given way to the software bit 0x20; the
    // other two bits stay.
    EXPECT_EQ(recorder().behaviorFlags(), 0x26u);
    EXPECT_TRUE(recorder().isExtended());
}

TEST_F(RendererTest, DeviceCreationFailureIsLoggedWithTheErrorTexts) {
    // Two failures for each creator cover the hardware attempt and the software retry, so no
    // attempt is left that could succeed.
    session.failNext("CreateDeviceEx", D3DERR_NOTAVAILABLE, 2);
    session.failNext("CreateDevice", D3DERR_NOTAVAILABLE, 2);
    testsupport::LogCapture log;
    EXPECT_FALSE(start());
    EXPECT_EQ(session.count("CreateDevice"), 2);
    EXPECT_TRUE(log.contains(std::string("DeviceManager::InitDirectX()::DirectX device creation "
                                         "failed. Error (") +
                             DXGetErrorString(D3DERR_NOTAVAILABLE) +
                             "): " + DXGetErrorDescription(D3DERR_NOTAVAILABLE) + "\n"));
    EXPECT_EQ(renderer->getDevice(), nullptr);
}

TEST_F(RendererTest, WithoutTheLibraryNothingIsCreated) {
    session.setup().libraryPresent = false;
    // The steps are called by hand here so that the result of each can be checked: initialization
    // must also refuse after the failed creation, without asking for capabilities.
    renderer = new ruvo::DirectX9SceneManager(&owner());
    owner().setRenderer(renderer);
    EXPECT_FALSE(renderer->createDirect3D());
    EXPECT_FALSE(renderer->onApplicationInit());
    EXPECT_EQ(session.count("GetDeviceCaps"), 0);
    // A nonzero start value makes the zero below prove that the call wrote it.
    std::uint32_t width = 1, height = 1;
    renderer->getMaxTextureSize(width, height);
    EXPECT_EQ(width, 0u);
}

TEST_F(RendererTest, ReadBackSurfaceFailuresStopTheStart) {
    const std::pair<const char*, const char*> cases[] = {
        {"CreateRenderTarget",
         "DirectX9SceneManager::onApplicationInit() Create resolved RenderTarget failed\n"},
        {"CreateOffscreenPlainSurface",
         "DirectX9SceneManager::onApplicationInit() CreateOffscreenPlainSurface failed\n"},
    };
    for (const auto& [call, line] : cases) {
        SCOPED_TRACE(call);
        // The render target is created before the plain surface, so the second round reaches its
        // own failure only because the first one was used up in the round before.
        session.failNext(call, E_OUTOFMEMORY);
        testsupport::LogCapture log;
        EXPECT_FALSE(start());
        EXPECT_TRUE(log.contains(line));
        // The renderer that failed is taken out of the device manager before the next round starts
        // another.
        owner().setRenderer(nullptr);
    }
}

TEST_F(RendererTest, MissingDepthBiasIsOnlyANotice) {
    // Clearing the whole mask removes both depth bias capabilities at once; the start must still
    // succeed and only log the notice.
    session.setup().caps.RasterCaps = 0;
    testsupport::LogCapture log;
    startOrFail();
    EXPECT_TRUE(log.contains("DirectX9SceneManager::onApplicationInit() DEPTHBIAS and "
                             "SLOPESCALEDEPTHBIAS not supported by device\n"));
}

} // namespace
} // namespace renderertest
