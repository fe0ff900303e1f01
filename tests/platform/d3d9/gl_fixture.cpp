// The GL test window and device, PNG pictures, and comparison with the expected ones.
#include "gl_fixture.h"

#include "window/window.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace d3d9test {

namespace {

// Gives each GL test its own window and device, helpers that draw in pixel coordinates, and a way
// to judge the result. A test usually calls startPicture, draws between begin and end, and takes
// the picture with frame, which copies the render target through system memory into 0xRRGGBB
// values for near or matchesPicture to compare. Alpha is dropped on the way and takes no part in a
// comparison. The helpers' ASSERTs leave only the helper itself, so a test goes on after one of
// them fails.
const char* kWindowClass = "GlTestWindow";

// __FILE__ is the source path as it was given to the compiler, so the expected pictures are read
// from, and updated in, the source tree and not the build folder.
std::filesystem::path expectedFolder() {
    return std::filesystem::path(__FILE__).parent_path() / "expected";
}

// The largest difference of the three channels, not their sum: 0xFF0000 against 0xFC0102 differs
// by 3, 1 and 2 and gives 3, just within the default tolerance. The top byte is ignored.
int channelDifference(std::uint32_t a, std::uint32_t b) {
    int largest = 0;
    for (int shift : {0, 8, 16})
        largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return largest;
}

// The mask keeps the text to six digits, so 0xFF00FF00 prints as 00FF00.
std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", value & 0xFFFFFF);
    return text;
}

} // namespace

bool writePng(const std::string& path, const Image& image) {
    std::vector<std::uint8_t> rgb;
    for (std::uint32_t p : image.pixels)
        rgb.insert(rgb.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)});
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGB;
    // libpng creates the file but not the folders above it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // A row stride of 0 tells libpng that the rows are packed without padding, which is how rgb
    // was filled.
    return png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

// The image is filled only once the whole file has been decoded, so on failure it keeps what it
// held.
bool readPng(const std::string& path, Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return false;
    // Set between the two libpng calls: it asks for conversion to 8-bit RGB whatever the file
    // holds, and PNG_IMAGE_SIZE below depends on it.
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr))
        return false;
    image.width = int(png.width);
    image.height = int(png.height);
    image.pixels.clear();
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        image.pixels.push_back(std::uint32_t(rgb[i]) << 16 | std::uint32_t(rgb[i + 1]) << 8 |
                               rgb[i + 2]);
    return true;
}

::testing::AssertionResult near(std::uint32_t actual, std::uint32_t expected, int tolerance) {
    if (channelDifference(actual, expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel " << hex(actual) << ", expected " << hex(expected);
}

::testing::AssertionResult matchesPicture(const Image& actual, const std::string& name,
                                          int tolerance) {
    const std::string expectedPath = (expectedFolder() / (name + ".png")).string();
    // The variable's presence counts, not its value. In this mode nothing is compared, and the
    // test passes once the file is written.
    if (std::getenv("GRV_UPDATE_PICTURES")) {
        if (!writePng(expectedPath, actual))
            return ::testing::AssertionFailure() << "cannot write " << expectedPath;
        return ::testing::AssertionSuccess();
    }
    Image expected;
    // Stays empty as long as everything matches; the check after the comparison takes an empty
    // text for success.
    std::string problem;
    if (!readPng(expectedPath, expected)) {
        problem = "no expected picture " + expectedPath;
    } else if (expected.width != actual.width || expected.height != actual.height) {
        problem = "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) +
                  ", expected " + std::to_string(expected.width) + "x" +
                  std::to_string(expected.height);
    } else {
        // The increment sits behind the tolerance test, so it counts each pixel that is off, while
        // the text is set for the first one alone, going row by row from the top.
        int wrong = 0;
        for (int y = 0; y < actual.height; ++y)
            for (int x = 0; x < actual.width; ++x)
                if (channelDifference(actual.at(x, y), expected.at(x, y)) > tolerance &&
                    wrong++ == 0)
                    problem = "first difference at (" + std::to_string(x) + ", " +
                              std::to_string(y) + "): " + hex(actual.at(x, y)) + ", expected " +
                              hex(expected.at(x, y));
        if (wrong)
            problem = std::to_string(wrong) + " pixels differ; " + problem;
    }
    if (problem.empty())
        return ::testing::AssertionSuccess();
    // A missing expected picture, a different size and differing pixels all end here, so the
    // actual picture is there to look at in each case. It goes under the working folder and leaves
    // the expected one alone.
    const std::string actualPath =
        (std::filesystem::current_path() / "gl_pictures" / (name + ".png")).string();
    writePng(actualPath, actual);
    return ::testing::AssertionFailure()
           << name << ": " << problem << " (actual picture in " << actualPath << ")";
}

// ---- The window and device ----

void GlTest::SetUp() {
    // Each step needs the one before it. An ASSERT that fails leaves the later members null, and
    // GoogleTest still calls TearDown, which is why that checks each of them.
    win::WNDCLASSEXA windowClass;
    windowClass.lpfnWndProc = win::DefWindowProcA;
    windowClass.lpszClassName = kWindowClass;
    ASSERT_NE(win::RegisterClassExA(&windowClass), 0);
    window = win::CreateWindowExA(0, kWindowClass, "GL test", win::WS_OVERLAPPED, 0, 0, kWidth,
                                  kHeight, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS p = parameters(kWidth, kHeight);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p,
                                &device),
              D3D_OK);
    // Another view of the same device, without a reference of its own to give back: TearDown
    // releases the device once and expects zero.
    gl = glDevice(device);
    ASSERT_NE(gl, nullptr) << "the device on a GL window is not the GL device";
}

// Goes in the reverse order of SetUp, so the window outlives the device that presents into it. A
// count above zero means that something still holds the device or the interface. The last check
// compares with the number of live objects taken when the fixture was constructed, before SetUp
// ran.
void GlTest::TearDown() {
    if (device) {
        EXPECT_EQ(device->Release(), 0u);
    }
    if (d3d) {
        EXPECT_EQ(d3d->Release(), 0u);
    }
    if (window)
        win::DestroyWindow(static_cast<win::HWND>(window));
    EXPECT_EQ(liveObjectCount(), liveBefore);
}

D3DPRESENT_PARAMETERS GlTest::parameters(UINT width, UINT height) const {
    D3DPRESENT_PARAMETERS p = windowedParameters(width, height);
    p.hDeviceWindow = window;
    return p;
}

void GlTest::pixelSpace() {
    D3DVIEWPORT9 viewport{};
    ASSERT_EQ(device->GetViewport(&viewport), D3D_OK);
    const float w = float(viewport.Width), h = float(viewport.Height);
    D3DMATRIX identity{}, projection{};
    for (int i = 0; i < 4; ++i)
        identity.m[i][i] = 1.0f;
    // Direct3D multiplies row vectors, so the scale is on the diagonal and the offset in the last
    // row. At 64 pixels wide, x = 0 gives -1 - 1/64, half a pixel left of the first pixel's
    // centre, and x = 64 gives 1 - 1/64. Whole coordinates thus fall on pixel edges, and a quad
    // from 4 to 28 fills pixels 4 to 27. The negative y scale makes y grow downwards.
    projection.m[0][0] = 2.0f / w;
    projection.m[1][1] = -2.0f / h;
    projection.m[2][2] = 1.0f;
    projection.m[3][0] = -1.0f - 1.0f / w; // x - 0.5, as the renderer's 2-D mode does
    projection.m[3][1] = 1.0f + 1.0f / h;
    projection.m[3][3] = 1.0f;
    ASSERT_EQ(device->SetTransform(D3DTS_WORLD, &identity), D3D_OK);
    ASSERT_EQ(device->SetTransform(D3DTS_VIEW, &identity), D3D_OK);
    ASSERT_EQ(device->SetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
}

// Direct3D 9 starts with lighting on and counter-clockwise triangles culled. The test vertices
// have no normals, and with lighting on their colours would not come through as given.
void GlTest::unlit() {
    ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, 0), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
}

void GlTest::startPicture(D3DCOLOR background) {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0),
              D3D_OK);
    pixelSpace();
    unlit();
}

void GlTest::texturedQuad(float left, float top, float right, float bottom, float u0, float v0,
                          float u1, float v1, float z) {
    const TexturedVertex strip[4] = {{left, top, z, u0, v0},
                                     {right, top, z, u1, v0},
                                     {left, bottom, z, u0, v1},
                                     {right, bottom, z, u1, v1}};
    // The 2 counts triangles, made from the four corners. In Direct3D 9 a DrawPrimitiveUP call
    // leaves stream 0 unset, so a test that also draws from its own vertex buffer has to bind it
    // again afterwards; the same goes for quad.
    ASSERT_EQ(device->SetFVF(kTexturedFvf), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(TexturedVertex)),
              D3D_OK);
}

void GlTest::quad(float left, float top, float right, float bottom, D3DCOLOR color, float z) {
    const ColorVertex strip[4] = {{left, top, z, color},
                                  {right, top, z, color},
                                  {left, bottom, z, color},
                                  {right, bottom, z, color}};
    ASSERT_EQ(device->SetFVF(kColorFvf), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(ColorVertex)), D3D_OK);
}

// The caller owns the one reference returned, or gets null when creation fails. texels must hold
// at least width * height values, as the copy doesn't check.
IDirect3DTexture9* GlTest::texture(UINT width, UINT height,
                                   const std::vector<std::uint32_t>& texels) {
    IDirect3DTexture9* made = nullptr;
    EXPECT_EQ(device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &made,
                                    nullptr),
              D3D_OK);
    if (!made)
        return nullptr;
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(made->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Row by row, because Pitch, the distance in bytes between rows, may be larger than width * 4.
    for (UINT y = 0; y < height; ++y)
        std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + std::size_t(y) * locked.Pitch,
                    texels.data() + std::size_t(y) * width, width * 4);
    EXPECT_EQ(made->UnlockRect(0), D3D_OK);
    return made;
}

Image readRenderTarget(IDirect3DDevice9* device) {
    Image image;
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* copy = nullptr;
    if (FAILED(device->GetRenderTarget(0, &target)))
        return image;
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    D3DLOCKED_RECT locked{};
    // Each step runs only if the one before it succeeded, and the image is filled after the last,
    // so a failure gives an empty 0x0 image and not a partly filled one. The copy has the target's
    // size and format because GetRenderTargetData requires both to match.
    if (SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                      D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
        SUCCEEDED(device->GetRenderTargetData(target, copy)) &&
        SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        image.width = int(desc.Width);
        image.height = int(desc.Height);
        for (UINT y = 0; y < desc.Height; ++y)
            for (UINT x = 0; x < desc.Width; ++x) {
                std::uint32_t texel;
                std::memcpy(&texel,
                            static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                image.pixels.push_back(texel & 0xFFFFFF);
            }
        copy->UnlockRect();
    }
    // The copy may exist although a later step failed, so it is released here and not inside the
    // block above.
    if (copy)
        copy->Release();
    target->Release();
    return image;
}

// Takes a null device, so cleanup code can call it whether or not one was made. Results are not
// looked at, and unbinding what was never bound does no harm.
void unbindDrawingState(IDirect3DDevice9* device) {
    if (!device)
        return;
    for (DWORD stage = 0; stage < kMaxSamplers; ++stage)
        device->SetTexture(stage, nullptr);
    device->SetVertexDeclaration(nullptr);
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
}

// The same read-back as readRenderTarget, but with each Direct3D result that matters checked by an
// EXPECT, so that a failure shows the step it happened in.
Image GlTest::frame() {
    Image image;
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* copy = nullptr;
    EXPECT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
    if (!target)
        return image;
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    EXPECT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                  D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    if (copy) {
        EXPECT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        image.width = int(desc.Width);
        image.height = int(desc.Height);
        for (UINT y = 0; y < desc.Height; ++y) {
            // Pitch is in bytes and the pointer steps in 32-bit texels, hence the division by 4.
            const auto* row = static_cast<const std::uint32_t*>(locked.pBits) +
                              std::size_t(y) * (locked.Pitch / 4);
            for (UINT x = 0; x < desc.Width; ++x)
                image.pixels.push_back(row[x] & 0xFFFFFF);
        }
        copy->UnlockRect();
        copy->Release();
    }
    // GetRenderTarget added a reference; keeping it would make the checks in TearDown fail.
    target->Release();
    return image;
}

} // namespace d3d9test
