// Shader programs on the recording device: the program files (written by the shader writer
// into a temporary folder), the cache, the register images the setters upload, binding and
// definitions.
#include "core/logger.h"
#include "graphics/win32/directx9/directx9_texture.h"
#include "graphics/win32/directx9/hlsl_program.h"
#include "renderer_fixture.h"
#include "shader_writer.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

using ruvo::ShaderDirectX;
using tools::ShaderConstant;

// Kind value stored in each program-file record. It picks the register file a setter uploads to,
// whichever of the two files the record came from; a kind that is neither gets no upload.
constexpr int kPixel = 0, kVertex = 1;

// Builds one record for the program-file writer. The set index stays at 2 unless a test passes its
// own, as the sampler test does with 3.
ShaderConstant constant(int kind, const char* name, int start, int count, int set = 2) {
    ShaderConstant c;
    c.kind = kind;
    c.setIndex = set;
    c.startRegister = start;
    c.registerCount = count;
    c.name = name;
    return c;
}

// Each test runs inside its own temporary folder, so relative names like "shaders/water.hlsl"
// resolve there. Tests write the files first, then load, then compare the recorded calls and the
// device's register state.
class ShaderProgramTest : public renderertest::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        // The old directory has to be saved before the switch, since TearDown returns to it.
        here = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
        startOrFail();
    }
    void TearDown() override {
        // Leave the folder before its member is destroyed, which happens after TearDown; Windows
        // does not delete a directory that is some process's current one.
        std::filesystem::current_path(here);
        RendererTest::TearDown();
    }

    static void write(const std::string& path, const std::vector<ShaderConstant>& constants,
                      const std::string& code = "void main() {}") {
        // The path needs a folder part, as all callers give it: the parent is created first, and
        // an existing one is no error.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        testsupport::writeFile(path, tools::encodeProgramFile(constants, code));
    }

    // A program of both stages under shaders/NAME.
    ShaderDirectX* program(const std::string& name, const std::vector<ShaderConstant>& pixel,
                           const std::vector<ShaderConstant>& vertex) {
        // Both files must exist before the load, because a failed load is remembered under its
        // name and writing the files afterwards would not help.
        write("shaders/" + name + ".psb", pixel);
        write("shaders/" + name + ".vsb", vertex);
        return ShaderDirectX::loadProgram("shaders/" + name + ".hlsl", renderer);
    }

    // Argument texts of the recorded calls with this name, in call order and only since the last
    // clearCalls. Pointers appear as the word "data", so the contents are checked through the
    // register state instead.
    std::vector<std::string> arguments(const std::string& call) {
        std::vector<std::string> out;
        for (const d3d9::recording::Call& c : session.calls())
            if (c.name == call)
                out.push_back(c.arguments);
        return out;
    }

    // Points at the four floats of register r in the device state, so [0] to [3] are its
    // components. The index is not checked.
    const float* vertexRegister(int r) { return state().vertexConstantsF[r]; }
    const float* pixelRegister(int r) { return state().pixelConstantsF[r]; }

    testsupport::TempFolder folder{"grv-shaders"};
    std::filesystem::path here;
};

TEST_F(ShaderProgramTest, ProgramFilesAreReadBesideTheHlslName) {
    ShaderDirectX* water =
        program("water", {constant(kPixel, "tint", 3, 1), constant(kVertex, "wave", 20, 2)},
                {constant(kVertex, "mWorld", 0, 4), constant(kVertex, "tint", 9, 1)});
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->getName(), "shaders/water.hlsl");
    EXPECT_NE(water->getPixelShader(), nullptr);
    EXPECT_NE(water->getVertexShader(), nullptr);
    // Four records were written and three are kept: the vertex file's "tint" at register 9 is
    // dropped as a repeat of the pixel file's at register 3.
    ASSERT_EQ(water->getConstants().size(), 3u);
    // The pixel file is read first: its "tint" stays.
    const ShaderDirectX::ShaderEntry* tint = water->findConstant("tint");
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(tint->kind, kPixel);
    EXPECT_EQ(tint->startRegister, 3);
    EXPECT_EQ(tint->key, ShaderDirectX::constantKey("tint"));
    // The image starts zeroed with four floats per register, here one register.
    EXPECT_EQ(tint->data, std::vector<float>(4, 0.0f));
    // A kind-1 record of the pixel file goes to the vertex registers all the same.
    session.clearCalls();
    water->setVector2("wave", {1.5f, 2.5f});
    // Two floats were given, yet both registers of "wave" go up, since a setter sends the
    // constant's full range.
    EXPECT_EQ(arguments("SetVertexShaderConstantF"), std::vector<std::string>{"20, data, 2"});
    EXPECT_EQ(vertexRegister(20)[0], 1.5f);
    EXPECT_EQ(session.count("SetPixelShaderConstantF"), 0);
}

TEST_F(ShaderProgramTest, OnlyTheFirstHlslIsCutAndANameWithoutItStaysWhole) {
    write("shaders/plain.psb", {});
    write("shaders/plain.vsb", {});
    write("shaders/odd.psb", {constant(kPixel, "odd", 0, 1)});
    write("shaders/odd.vsb", {});
    // With no ".hlsl" to cut, ".psb" and ".vsb" are appended to the whole name.
    EXPECT_NE(ShaderDirectX::loadProgram("shaders/plain", renderer), nullptr);
    // Everything from the first ".hlsl" goes.
    ShaderDirectX* odd = ShaderDirectX::loadProgram("shaders/odd.hlsl.hlsl", renderer);
    ASSERT_NE(odd, nullptr);
    EXPECT_NE(odd->findConstant("odd"), nullptr);
}

TEST_F(ShaderProgramTest, ASecondRequestSharesTheProgramWithoutReadingAgain) {
    ShaderDirectX* first = program("shared", {}, {});
    ASSERT_NE(first, nullptr);
    session.clearCalls();
    // With the pixel file gone, a second read would fail, so getting the same pointer back shows
    // the cache answered.
    std::filesystem::remove("shaders/shared.psb");
    EXPECT_EQ(ShaderDirectX::loadProgram("shaders/shared.hlsl", renderer), first);
    EXPECT_EQ(session.count("CreatePixelShader"), 0);
    // The cache is keyed by the exact name.
    testsupport::LogCapture log;
    // The warning shows that a new load was tried. It fails even where the file system ignores
    // case, because shared.psb was removed above.
    EXPECT_EQ(ShaderDirectX::loadProgram("shaders/Shared.hlsl", renderer), nullptr);
    EXPECT_TRUE(log.contains("Could not create a pixel shader object."));
}

TEST_F(ShaderProgramTest, AFailedProgramIsCachedAsAFailure) {
    // Every case has its own name, as a cached failure would otherwise decide the next one. With
    // both files absent the pixel warning is expected, and just once.
    struct Case {
        const char* name;
        bool pixelFile, vertexFile;
        const char* warning;
    } cases[] = {
        {"nothing", false, false, "Could not create a pixel shader object."},
        {"novertex", true, false, "Could not create a vertex shader object."},
        {"nopixel", false, true, "Could not create a pixel shader object."},
    };
    for (const Case& c : cases) {
        if (c.pixelFile)
            write(std::string("shaders/") + c.name + ".psb", {});
        if (c.vertexFile)
            write(std::string("shaders/") + c.name + ".vsb", {});
        const std::string name = std::string("shaders/") + c.name + ".hlsl";
        testsupport::LogCapture log;
        EXPECT_EQ(ShaderDirectX::loadProgram(name, renderer), nullptr) << c.name;
        EXPECT_EQ(log.count(c.warning), 1) << c.name;
        // Files that appear later change nothing: the failure stays.
        write(std::string("shaders/") + c.name + ".psb", {});
        write(std::string("shaders/") + c.name + ".vsb", {});
        session.clearCalls();
        EXPECT_EQ(ShaderDirectX::loadProgram(name, renderer), nullptr) << c.name;
        // Both files are valid by now, so any attempt to load again would create shaders and show
        // up in this sum.
        EXPECT_EQ(session.count("CreatePixelShader") + session.count("CreateVertexShader"), 0);
    }
}

TEST_F(ShaderProgramTest, DamagedFilesReadAsShortFiles) {
    // One record with a one-letter name: 4 bytes of count, 20 of fields and 1 of name end at 25,
    // then 4 bytes of code size and 4 of code make 33.
    const std::string valid = tools::encodeProgramFile({constant(kPixel, "c", 0, 1)}, "code");
    auto withInt = [&](std::size_t at, std::int32_t value) {
        // Works on a copy and overwrites four bytes in little-endian order, leaving the other
        // fields as they were.
        std::string bytes = valid;
        for (int i = 0; i < 4; ++i)
            bytes[at + std::size_t(i)] = char(std::uint32_t(value) >> (8 * i));
        return bytes;
    };
    // Offsets: 0 count, 4 kind, 8 set, 12 registers, 16 start, 20 name length, 24 name,
    // 25 code size, 29 code.
    struct Case {
        // Each case breaks one thing. For example, a code size of 5 at offset 25 asks for one byte
        // more than the 4 that follow, and a cut at 14 ends halfway through the register count.
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"count past the end", withInt(0, 1000)},
        {"negative count", withInt(0, -1)},
        {"name past the end", withInt(20, 500)},
        {"negative name length", withInt(20, -2)},
        {"negative register count", withInt(12, -1)},
        {"oversize register count", withInt(12, 100000)},
        {"negative first register", withInt(16, -4)},
        {"code past the end", withInt(25, 5)},
        {"cut in a record", valid.substr(0, 14)},
        {"no code size", valid.substr(0, 25)},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A fresh name per case keeps cached failures apart, and the vertex file is valid, so only
        // the damaged pixel file can cause the failure.
        const std::string name = "shaders/damaged" + std::to_string(n++);
        testsupport::writeFile(name + ".psb", c.bytes);
        write(name + ".vsb", {});
        testsupport::LogCapture log;
        EXPECT_EQ(ShaderDirectX::loadProgram(name + ".hlsl", renderer), nullptr) << c.what;
        EXPECT_TRUE(log.contains("Could not create a pixel shader object.")) << c.what;
    }
    // The intact file loads.
    testsupport::writeFile("shaders/intact.psb", valid);
    write("shaders/intact.vsb", {});
    EXPECT_NE(ShaderDirectX::loadProgram("shaders/intact.hlsl", renderer), nullptr);
}

TEST_F(ShaderProgramTest, TwoThreadsAskingAtOnceGetOneProgram) {
    write("shaders/both.psb", {constant(kPixel, "c", 0, 1)});
    write("shaders/both.vsb", {});
    // Calls made while the device started are still in the record, so the test compares against
    // this count rather than zero.
    const std::size_t before = session.count("CreatePixelShader");
    std::atomic<bool> go{false};
    ShaderDirectX* seen[2] = {};
    auto ask = [&](int i) {
        // Both threads wait here until the flag is set, which makes their requests overlap as
        // closely as possible.
        while (!go)
            std::this_thread::yield();
        // Each thread writes its own slot, and the slots are read only after both joins, so the
        // array needs no lock.
        seen[i] = ShaderDirectX::loadProgram("shaders/both.hlsl", renderer);
    };
    std::thread a(ask, 0), b(ask, 1);
    go = true;
    a.join();
    b.join();
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(std::size_t(session.count("CreatePixelShader")), before + 1);
}

TEST_F(ShaderProgramTest, SettersWriteOnlyTheirRegistersAndUploadTheWholeConstant) {
    // "bones" covers registers 14 to 223 and so overlaps "two", "three" and "odd" on the device.
    // Each constant has its own image, which is why those are checked through their data.
    ShaderDirectX* p =
        program("regs", {constant(kPixel, "one", 2, 1), constant(kPixel, "none", 7, 0)},
                {constant(kVertex, "four", 10, 4), constant(kVertex, "two", 20, 2),
                 constant(kVertex, "three", 30, 3), constant(kVertex, "odd", 40, 1, 1),
                 constant(kVertex, "bones", 14, 210)});
    ASSERT_NE(p, nullptr);
    // Returns a copy of the image as it is at the time of the call.
    auto data = [&](const char* name) { return p->findConstant(name)->data; };

    session.clearCalls();
    p->setVector3("one", {1, 2, 3});
    EXPECT_EQ(data("one"), (std::vector<float>{1, 2, 3, 0}));
    EXPECT_EQ(arguments("SetPixelShaderConstantF"), std::vector<std::string>{"2, data, 1"});
    p->setFloat("one", 9);
    EXPECT_EQ(data("one"), (std::vector<float>{9, 2, 3, 0})); // the rest keeps its values

    // Three vectors of two into four registers: registers 0 to 2, all four uploaded.
    session.clearCalls();
    const ruvo::Vector2f pairs[3] = {{1, 2}, {3, 4}, {5, 6}};
    p->setVector2Array("four", pairs, 3);
    EXPECT_EQ(data("four"), (std::vector<float>{1, 2, 0, 0, 3, 4, 0, 0, 5, 6, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(arguments("SetVertexShaderConstantF"), std::vector<std::string>{"10, data, 4"});
    // Each pair starts a new register, so the third lands in 10 + 2 = 12.
    EXPECT_EQ(vertexRegister(12)[0], 5.0f);

    // A 3 x 3 matrix leaves each register's fourth float; a 4 x 4 into three registers stops
    // at the third row, as does an array longer than the constant.
    ruvo::Matrix3f m3;
    for (int i = 0; i < 9; ++i)
        m3.m[i] = float(i + 1);
    // Filling with -1 first makes the floats that setMatrix3 skips visible.
    p->setVector4Array("three", std::vector<float>(12, -1.0f).data(), 3);
    p->setMatrix3("three", m3);
    EXPECT_EQ(data("three"), (std::vector<float>{1, 2, 3, -1, 4, 5, 6, -1, 7, 8, 9, -1}));
    ruvo::Matrix4f m4;
    for (int i = 0; i < 16; ++i)
        m4.m[i] = float(100 + i);
    // "two" has two registers, so 8 of the 16 floats are taken: 100 to 107.
    p->setMatrix4("two", m4);
    EXPECT_EQ(data("two"), (std::vector<float>{100, 101, 102, 103, 104, 105, 106, 107}));
    const ruvo::Vector3f many[5] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}};
    p->setVector3Array("two", many, 5);
    // Two of the five vectors fit. 103 and 107 are left from the matrix, since a three-float
    // vector does not touch the fourth float.
    EXPECT_EQ(data("two"), (std::vector<float>{1, 1, 1, 103, 2, 2, 2, 107}));

    // One float per register: the 210 floats of a bone palette need 210 registers.
    std::vector<float> palette(210);
    for (int i = 0; i < 210; ++i)
        palette[std::size_t(i)] = float(i);
    session.clearCalls();
    p->setFloatArray("bones", palette.data(), 210);
    EXPECT_EQ(arguments("SetVertexShaderConstantF"), std::vector<std::string>{"14, data, 210"});
    // Value i goes to the first float of register 14 + i, so the last of the 210 is in register
    // 223.
    EXPECT_EQ(vertexRegister(14 + 209)[0], 209.0f);

    // A constant of no registers takes nothing and uploads nothing; an unknown name neither.
    session.clearCalls();
    p->setVector4("none", std::vector<float>{1, 2, 3, 4}.data());
    p->setFloat("missing", 1);
    p->setInt("none", 5);
    EXPECT_EQ(session.calls().size(), 0u);

    // An integer goes to one integer register as (value, 0, 0, 0), whatever the count.
    p->setInt("four", 7);
    p->setInt("one", 8);
    EXPECT_EQ(arguments("SetVertexShaderConstantI"), std::vector<std::string>{"10, data, 1"});
    EXPECT_EQ(arguments("SetPixelShaderConstantI"), std::vector<std::string>{"2, data, 1"});
    EXPECT_EQ(state().vertexConstantsI[10][0], 7);
    EXPECT_EQ(state().vertexConstantsI[10][1], 0);
    EXPECT_EQ(data("four")[0], 1.0f); // the float image is not touched
}

// Drawing code looks constants up once and sets them through the handle: the same register
// images and uploads as by name; a handle for a name the program lacks is null and sets
// nothing. The engine's own constants are found when the stages load.
TEST_F(ShaderProgramTest, HandlesSetAsNamesDoAndTheStandardConstantsAreFoundAtLoad) {
    ShaderDirectX* p = program(
        "handles", {constant(kPixel, "lightsDiffuse", 0, 1), constant(kPixel, "tint", 4, 1)},
        {constant(kVertex, "mWorld", 0, 4), constant(kVertex, "bones", 14, 210),
         constant(kVertex, "wave", 300 - 60, 2)});
    ASSERT_NE(p, nullptr);
    const ShaderDirectX::StandardConstants& standard = p->standard();
    EXPECT_EQ(standard.world, p->findConstant("mWorld"));
    EXPECT_EQ(standard.bones, p->findConstant("bones"));
    EXPECT_EQ(standard.lightsDiffuse, p->findConstant("lightsDiffuse"));
    EXPECT_EQ(standard.view, nullptr);
    EXPECT_EQ(standard.highlight, nullptr);

    ShaderDirectX::Constant tint = p->getConstant("tint");
    ASSERT_EQ(tint, p->findConstant("tint"));
    const ShaderDirectX::Constant none = p->getConstant("missing");
    EXPECT_EQ(none, nullptr);
    session.clearCalls();
    p->setVector3(tint, {1, 2, 3});
    p->setFloat(tint, 9);
    EXPECT_EQ(tint->data, (std::vector<float>{9, 2, 3, 0}));
    // There is no batching: each setter uploads at once, so two calls give two uploads of the same
    // register.
    EXPECT_EQ(arguments("SetPixelShaderConstantF"),
              (std::vector<std::string>{"4, data, 1", "4, data, 1"}));
    EXPECT_EQ(pixelRegister(4)[0], 9.0f);
    session.clearCalls();
    p->setFloat(none, 1);
    p->setVector4(none, std::vector<float>{1, 2, 3, 4}.data());
    p->setMatrix4(none, ruvo::Matrix4f());
    p->setFloatArray(none, std::vector<float>(4).data(), 4);
    p->setFloatRegisters(none, std::vector<float>(4).data(), 4);
    p->setInt(none, 1);
    EXPECT_EQ(p->bindTexture(none, nullptr), -1);
    EXPECT_EQ(session.calls().size(), 0u);

    // setFloatArray uploads the whole constant, setFloatRegisters only what it wrote; the
    // registers after those keep what the last whole upload sent.
    std::vector<float> palette(210, 5.0f);
    // Fills all registers with 5 first, so the check on register 56 below can tell an untouched
    // register from a written one.
    p->setFloatArray(standard.bones, palette.data(), 210);
    for (int i = 0; i < 42; ++i)
        palette[std::size_t(i)] = float(i);
    session.clearCalls();
    p->setFloatRegisters(standard.bones, palette.data(), 42);
    EXPECT_EQ(arguments("SetVertexShaderConstantF"), std::vector<std::string>{"14, data, 42"});
    EXPECT_EQ(vertexRegister(14 + 41)[0], 41.0f);
    EXPECT_EQ(vertexRegister(14 + 42)[0], 5.0f);
    // The limit must apply before the data is read, as the palette holds only 210 floats while 500
    // are asked for.
    p->setFloatRegisters(standard.bones, palette.data(), 500); // no further than the constant
    EXPECT_EQ(arguments("SetVertexShaderConstantF").back(), "14, data, 210");
}

TEST_F(ShaderProgramTest, OtherKindsAreNeverUploaded) {
    ShaderDirectX* p = program("kinds", {constant(2, "strange", 0, 1)}, {});
    ASSERT_NE(p, nullptr);
    session.clearCalls();
    p->setFloat("strange", 1);
    p->setInt("strange", 1);
    // The image still takes the float; only the upload is left out.
    EXPECT_EQ(p->findConstant("strange")->data[0], 1.0f);
    EXPECT_EQ(session.calls().size(), 0u);
}

TEST_F(ShaderProgramTest, BindUploadsTheMatricesTransposedAndSetsBothStages) {
    ShaderDirectX* p = program("bind", {},
                               {constant(kVertex, "mWorld", 0, 4), constant(kVertex, "mView", 4, 4),
                                constant(kVertex, "mProjection", 8, 4)});
    ASSERT_NE(p, nullptr);
    ruvo::Matrix4f world;
    world.m[12] = 5; // a translation: the last row becomes the last column
    renderer->setMatrix(ruvo::MATRIX_WORLD, world.m);
    ruvo::Matrix4f projection = ruvo::Matrix4f::scaling(2, 3, 4);
    renderer->setMatrix(ruvo::MATRIX_PROJECTION, projection.m);
    p->bind();
    // Element 12 of the matrix arrives as the fourth float of register 0, and register 3 holds the
    // old fourth column, whose first float is 0.
    EXPECT_EQ(vertexRegister(0)[3], 5.0f);
    EXPECT_EQ(vertexRegister(3)[0], 0.0f);
    // The view matrix was not set here, so its diagonal of 1 shows in its second row, register 4 +
    // 1.
    EXPECT_EQ(vertexRegister(5)[1], 1.0f);
    // The y scale of 3 sits in the projection's second row, register 8 + 1.
    EXPECT_EQ(vertexRegister(9)[1], 3.0f);
    EXPECT_EQ(state().pixelShader, p->getPixelShader());
    EXPECT_EQ(state().vertexShader, p->getVertexShader());
    p->unbind();
    EXPECT_EQ(state().pixelShader, nullptr);
    EXPECT_EQ(state().vertexShader, nullptr);
}

TEST_F(ShaderProgramTest, BindTextureUsesTheSamplerRegister) {
    ShaderDirectX* p = program("samplers", {constant(kPixel, "diffuseMap", 3, 1, 3)}, {});
    ASSERT_NE(p, nullptr);
    ruvo::DirectX9Texture texture;
    const std::uint8_t texel[4] = {1, 2, 3, 4};
    ASSERT_TRUE(texture.LoadTexture2D(1, 1, ruvo::RAW_PIXELS_BGRA, texel, false));
    session.clearCalls();
    EXPECT_EQ(p->bindTexture("normalMap", &texture), -1);
    EXPECT_EQ(session.count("SetTexture"), 0);
    // The return value is the constant's start register, which is also the stage the texture is
    // set on; an unknown name gives -1 and sets nothing.
    EXPECT_EQ(p->bindTexture("diffuseMap", &texture), 3);
    EXPECT_EQ(state().textures[3], texture.getHandle());
    // Takes the texture off the stage before the local object goes out of scope.
    recorder().SetTexture(3, nullptr);
}

TEST_F(ShaderProgramTest, DefinesAreKeptInOrder) {
    ShaderDirectX* p = program("defines", {}, {});
    ASSERT_NE(p, nullptr);
    // A define without a value gets "1".
    EXPECT_TRUE(p->addDefine("FOG"));
    EXPECT_TRUE(p->addDefine("LIGHTS", "2"));
    EXPECT_TRUE(p->addDefine("FOG", "0"));
    using Defines = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(p->getDefines(), (Defines{{"FOG", "1"}, {"LIGHTS", "2"}, {"FOG", "0"}}));
    // Removes only the first entry of that name, so the later "FOG" with "0" remains. Names are
    // case-sensitive: "fog" matches nothing.
    EXPECT_TRUE(p->removeDefine("FOG"));
    EXPECT_FALSE(p->removeDefine("fog"));
    EXPECT_EQ(p->getDefines(), (Defines{{"LIGHTS", "2"}, {"FOG", "0"}}));
}

TEST_F(ShaderProgramTest, AProgramLeavesTheCacheWithItsRenderer) {
    ASSERT_NE(program("gone", {}, {}), nullptr);
    owner().setRenderer(nullptr); // deletes the renderer and its programs
    // The old pointer is dangling after the delete and must not be used before startOrFail has run
    // again.
    renderer = nullptr;
    startOrFail();
    session.clearCalls();
    EXPECT_NE(ShaderDirectX::loadProgram("shaders/gone.hlsl", renderer), nullptr);
    // The files are still on disk, so the load succeeds, and one creation shows it came from them
    // and not from a leftover cache entry.
    EXPECT_EQ(session.count("CreatePixelShader"), 1);
}

} // namespace
