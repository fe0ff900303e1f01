// The run-time library stand-in, the creators, what the Direct3D object answers before any
// device exists, and device creation with its injected failures.
#include "recording_fixture.h"

#include <cstring>

namespace d3d9test {
namespace {

using Direct3DTest = RecordingTest;

TEST_F(Direct3DTest, LibraryFindsBothCreatorsUnlessTheSetupTakesThemAway) {
    struct Case {
        bool library, create9, create9Ex;
    };
    // One round with everything present, then one with each part missing in turn. When the library
    // is missing both creators are still marked present, and neither may be found.
    for (Case c : {Case{true, true, true}, Case{false, true, true}, Case{true, false, true},
                   Case{true, true, false}}) {
        // The setup outlives a round, so all three switches are set every time; otherwise
        // something taken away earlier would stay away.
        session.setup().libraryPresent = c.library;
        session.setup().create9Present = c.create9;
        session.setup().create9ExPresent = c.create9Ex;
        // The name is in capitals here and in small letters at the end of the test, so the lookup
        // must ignore case.
        Library* library = loadLibrary("D3D9.DLL");
        EXPECT_EQ(library != nullptr, c.library);
        auto create9 =
            reinterpret_cast<Direct3DCreate9Function>(getProcAddress(library, "Direct3DCreate9"));
        auto create9Ex = reinterpret_cast<Direct3DCreate9ExFunction>(
            getProcAddress(library, "Direct3DCreate9Ex"));
        EXPECT_EQ(create9 != nullptr, c.library && c.create9);
        EXPECT_EQ(create9Ex != nullptr, c.library && c.create9Ex);
        if (create9) {
            IDirect3D9* object = create9(D3D_SDK_VERSION);
            ASSERT_NE(object, nullptr);
            // A count of 0 shows that the creator returned the only reference and that nothing
            // else keeps the object alive.
            EXPECT_EQ(object->Release(), 0u);
        }
    }
    EXPECT_EQ(loadLibrary("opengl32.dll"), nullptr);
    EXPECT_EQ(getProcAddress(loadLibrary("d3d9.dll"), "Direct3DCreate8"), nullptr);
}

TEST_F(Direct3DTest, CreatorsRefuseOtherVersionsAndInjectedFailures) {
    // The creators accept only D3D_SDK_VERSION. The plain one reports a refusal as null, the
    // extended one as an error code with its output left null.
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
    EXPECT_EQ(Direct3DCreate9Ex(31, &d3d), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d, nullptr);
    // Failures are queued by function name, so the order of these two lines does not matter and
    // neither creator uses up the other's failure.
    session.failNext("Direct3DCreate9Ex", D3DERR_NOTAVAILABLE);
    session.failNext("Direct3DCreate9", E_FAIL);
    EXPECT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
    // Each injected failure is used once.
    ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d), D3D_OK);
    // Refused calls count as well: the wrong version, the injected failure and the successful call
    // make three.
    EXPECT_EQ(session.count("Direct3DCreate9Ex"), 3);
}

TEST_F(Direct3DTest, ReportsTheFixedCapabilitySetForEveryAdapter) {
    ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d), D3D_OK);
    D3DCAPS9 caps{};
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    // The high word tells vertex shaders (FFFE) from pixel shaders (FFFF), and the low word holds
    // major and minor version, so 0200 is 2.0.
    EXPECT_EQ(caps.VertexShaderVersion, 0xFFFE0200u);
    EXPECT_EQ(caps.PixelShaderVersion, 0xFFFF0200u);
    // MIPMAP; neither POW2 nor NONPOW2CONDITIONAL: any texture size is unrestricted.
    EXPECT_EQ(caps.TextureCaps & 0x4102u, 0x4000u);
    EXPECT_EQ(caps.Caps2 & 0x40000000u, 0x40000000u);
    EXPECT_EQ(caps.RasterCaps & 0x6000000u, 0x6000000u);
    EXPECT_EQ(caps.MaxTextureWidth, 4096u);
    EXPECT_EQ(caps.MaxActiveLights, 8u);
    EXPECT_EQ(d3d->GetAdapterCount(), 1u);
    D3DADAPTER_IDENTIFIER9 id;
    ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
    EXPECT_STREQ(id.Description, kAdapterDescription);
    // Adapters are numbered from 0, so with a count of 1 the number 1 is already out of range for
    // both queries.
    EXPECT_EQ(d3d->GetAdapterIdentifier(1, 0, &id), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3DERR_INVALIDCALL);
}

TEST_F(Direct3DTest, AnswersWhatTheSetupInjects) {
    session.setup().adapters = {"Plain adapter", "NVIDIA PerfHUD"};
    session.setup().caps.PixelShaderVersion = D3DPS_VERSION(1, 4);
    session.setup().caps.MaxTextureWidth = 1024;
    ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d), D3D_OK);
    ASSERT_EQ(d3d->GetAdapterCount(), 2u);
    D3DADAPTER_IDENTIFIER9 id;
    ASSERT_EQ(d3d->GetAdapterIdentifier(1, 0, &id), D3D_OK);
    EXPECT_STREQ(id.Description, "NVIDIA PerfHUD");
    D3DCAPS9 caps{};
    // The adapter number and device type in the result come from this call's arguments, while the
    // shader version and texture width come from the injected setup.
    ASSERT_EQ(d3d->GetDeviceCaps(1, D3DDEVTYPE_REF, &caps), D3D_OK);
    EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_REF);
    EXPECT_EQ(caps.AdapterOrdinal, 1u);
    EXPECT_EQ(caps.PixelShaderVersion, 0xFFFF0104u);
    EXPECT_EQ(caps.MaxTextureWidth, 1024u);
}

TEST_F(Direct3DTest, MultisampleChecksFollowTheSupportTable) {
    // The depth format loses 4 samples: the colour check passes, the depth check fails.
    std::erase_if(session.setup().multisample, [](const MultisampleSupport& s) {
        return s.format == D3DFMT_D24S8 && s.type == D3DMULTISAMPLE_4_SAMPLES;
    });
    ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d), D3D_OK);
    struct Case {
        D3DFORMAT format;
        D3DMULTISAMPLE_TYPE type;
        HRESULT result;
        DWORD levels;
    };
    const Case cases[] = {
        {D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, D3D_OK, 1},
        {D3DFMT_X8R8G8B8, D3DMULTISAMPLE_2_SAMPLES, D3D_OK, 1},
        {D3DFMT_X8R8G8B8, D3DMULTISAMPLE_4_SAMPLES, D3D_OK, 1},
        {D3DFMT_X8R8G8B8, D3DMULTISAMPLE_TYPE(8), D3DERR_NOTAVAILABLE, 0},
        {D3DFMT_D24S8, D3DMULTISAMPLE_2_SAMPLES, D3D_OK, 1},
        {D3DFMT_D24S8, D3DMULTISAMPLE_4_SAMPLES, D3DERR_NOTAVAILABLE, 0},
    };
    for (const Case& c : cases) {
        // Starts at a value that no case expects, so both outcomes must write it: 1 level when
        // supported, 0 when refused.
        DWORD levels = 99;
        EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, c.format, 1, c.type, &levels),
                  c.result)
            << c.format << " " << c.type;
        EXPECT_EQ(levels, c.levels);
    }
    // The level count is optional; a null pointer must not change the answer.
    EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 1,
                                              D3DMULTISAMPLE_2_SAMPLES, nullptr),
              D3D_OK);
    // A device cannot be made with what the check refuses.
    D3DPRESENT_PARAMETERS p = windowedParameters();
    p.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
    // The same lack of support is reported differently: the check answers D3DERR_NOTAVAILABLE,
    // while device creation answers D3DERR_INVALIDCALL.
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, kFlags, &p, &device),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device, nullptr);
}

TEST_F(Direct3DTest, CreationFailuresReplayInOrderThenDevicesAreMade) {
    ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d), D3D_OK);
    session.queueResults("CreateDeviceEx", {D3DERR_NOTAVAILABLE});
    // Each name has its own queue, taken in order. The first CreateDevice fails, and the D3D_OK
    // entry lets the second go ahead and make a device. Once a queue is empty, calls behave
    // normally, as the last CreateDeviceEx shows.
    session.queueResults("CreateDevice", {D3DERR_NOTAVAILABLE, D3D_OK});
    D3DPRESENT_PARAMETERS p = windowedParameters();
    // Zero asks for the default number of back buffers; the successful creation below must write 1
    // back into the structure.
    p.BackBufferCount = 0;
    IDirect3DDevice9Ex* ex = nullptr;
    EXPECT_EQ(d3d->CreateDeviceEx(0, D3DDEVTYPE_HAL, nullptr, kFlags, &p, nullptr, &ex),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, kFlags, &p, &device),
              D3DERR_NOTAVAILABLE);
    ASSERT_EQ(
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, kFlags | D3DCREATE_FPU_PRESERVE, &p, &device),
        D3D_OK);
    EXPECT_EQ(p.BackBufferCount, 1u); // filled in, as Direct3D does
    // FPU_PRESERVE contributes 0x02 and kFlags the remaining 0x44, so the flags arrive exactly as
    // passed.
    EXPECT_EQ(recorder().behaviorFlags(), 0x46u);
    EXPECT_FALSE(recorder().isExtended()); // a plain device, though from the extended object
    EXPECT_EQ(session.device(), &recorder());
    ASSERT_EQ(d3d->CreateDeviceEx(0, D3DDEVTYPE_HAL, nullptr, kFlags, &p, nullptr, &ex), D3D_OK);
    EXPECT_TRUE(recording::recordingDevice(ex)->isExtended());
    EXPECT_EQ(ex->Release(), 0u);
    const std::vector<std::string> expected = {"CreateDeviceEx", "CreateDevice", "CreateDevice",
                                               "CreateDeviceEx"};
    std::vector<std::string> names = session.names();
    // The log also holds other calls, such as the creation of the Direct3D object. The prefix test
    // keeps CreateDevice and CreateDeviceEx alike, and the failed attempts are expected among
    // them.
    std::erase_if(names, [](const std::string& n) { return n.rfind("CreateDevice", 0) != 0; });
    EXPECT_EQ(names, expected);
}

TEST_F(Direct3DTest, DeviceCreationChecksItsArguments) {
    ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d), D3D_OK);
    // Each case departs from a valid call in one respect, so its refusal can be traced to that
    // argument.
    struct Case {
        const char* what;
        UINT adapter;
        DWORD flags;
        D3DPRESENT_PARAMETERS parameters;
    };
    D3DPRESENT_PARAMETERS noSize = windowedParameters(0, 48);
    D3DPRESENT_PARAMETERS badDepth = windowedParameters();
    badDepth.AutoDepthStencilFormat = D3DFMT_X8R8G8B8;
    const Case cases[] = {
        {"no adapter 1", 1, kFlags, windowedParameters()},
        {"two vertex processings", 0, kFlags | D3DCREATE_SOFTWARE_VERTEXPROCESSING,
         windowedParameters()},
        {"no vertex processing", 0, D3DCREATE_MULTITHREADED, windowedParameters()},
        {"zero width", 0, kFlags, noSize},
        {"colour depth format", 0, kFlags, badDepth},
    };
    // Copies the case because CreateDevice takes a pointer to parameters it may fill in, and the
    // table itself is const.
    for (Case c : cases) {
        EXPECT_EQ(
            d3d->CreateDevice(c.adapter, D3DDEVTYPE_HAL, nullptr, c.flags, &c.parameters, &device),
            D3DERR_INVALIDCALL)
            << c.what;
        EXPECT_EQ(device, nullptr);
    }
}

TEST_F(Direct3DTest, CallsAreLoggedWithTheirArguments) {
    ASSERT_NO_FATAL_FAILURE(open());
    // Drops the calls made while opening the device, so that the indices below start with the
    // first call of this test.
    session.clearCalls();
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_NOTEQUAL);
    D3DVIEWPORT9 viewport{0, 5, 64, 40, 0.0f, 1.0f};
    device->SetViewport(&viewport);
    device->SetTexture(0, nullptr);
    std::vector<recording::Call> calls = session.calls();
    ASSERT_EQ(calls.size(), 3u);
    // Enumerations are logged as plain numbers: D3DRS_ZFUNC is 23 and D3DCMP_NOTEQUAL is 6.
    EXPECT_EQ(calls[0].text(), "SetRenderState(23, 6)");
    // A structure is logged by its contents, not its address, with the fields in order of
    // declaration and whole floats without a decimal point.
    EXPECT_EQ(calls[1].text(), "SetViewport({0 5 64 40 0 1})");
    EXPECT_EQ(calls[2].text(), "SetTexture(0, null)");
}

} // namespace
} // namespace d3d9test
