// Materials on the recording device: the ".mom" reader (textures through the content manager,
// states, programs made by the shader writer, uniforms), apply's render states and uniforms,
// the diffuse slot, and the pooled chunks that draw through materials.
#include "content_fixture.h"
#include "core/timer.h"
#include "graphics/camera.h"
#include "graphics/lights.h"
#include "graphics/win32/directx9/directx9_geometry_chunk.h"
#include "graphics/win32/directx9/directx9_texture.h"
#include "graphics/win32/directx9/hlsl_program.h"
#include "renderer_fixture.h"
#include "resource/data.h"
#include "resource/mo_material.h"
#include "resource/resource_manager.h"
#include "shader_writer.h"
#include "support/test_support.h"
#include "texture_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

using ruvo::MOMaterial;
using ruvo::Texture;

using contenttest::Resource;

// The default name matters: loaded materials report it as theirs, and the parsing error quotes it.
Resource memory(const std::string& text, const std::string& name = "store/models/materials/t.mom") {
    return contenttest::memory(text, name);
}

// Render states are 32-bit numbers, and a float goes into one as its bit pattern, not converted:
// 2.0f is 0x40000000. memcpy reads the pattern without breaking the aliasing rules.
std::uint32_t bits(float value) {
    std::uint32_t out;
    std::memcpy(&out, &value, 4);
    return out;
}

// The renderer's state and colour calls, in order, on top of the real ones.
class StateLog : public ruvo::DirectX9SceneManager {
public:
    using DirectX9SceneManager::DirectX9SceneManager;
    // Notes the call before passing it on. The depth count keeps out calls that the real
    // setRenderState makes through this same override while it runs.
    void setRenderState(int state, std::uint32_t value) override {
        if (depth == 0) // what the renderer sends itself is its own affair
            calls.push_back({state, value});
        ++depth;
        DirectX9SceneManager::setRenderState(state, value);
        --depth;
    }
    void setMaterialColor(std::uint32_t colour) override {
        // Colour calls share the list under the number -1, so their place among the states can be
        // checked too.
        calls.push_back({-1, colour});
        DirectX9SceneManager::setMaterialColor(colour);
    }
    std::vector<std::pair<int, std::uint32_t>> calls;
    // How many setRenderState calls are running inside one another; 0 outside of them.
    int depth = 0;
};

// SetUp prepares the files but starts no renderer. Each test calls begin() itself, since the
// device's abilities must be chosen before the renderer is created and some tests write their
// programs first.
class MaterialTest : public renderertest::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        // Kept for TearDown. The "store/" paths are relative, so the tests work from inside the
        // temporary folder.
        here = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
        for (const char* name : {"a", "b", "c", "sky", "fog"})
            texture(std::string("store/textures/") + name + ".png");
        writeProgram("store/shaders/lit", {});
    }
    // Undoes things in the reverse order: the test's content goes first, while the renderer's
    // fixture is still up, and that is taken down last.
    void TearDown() override {
        if (scoped)
            content().popScope();
        // The timer is shared by the whole process, so a frame time set here would carry over into
        // later tests.
        Timer().channels[ruvo::Timer::GAME_TIME].delta = 0;
        std::filesystem::current_path(here);
        RendererTest::TearDown();
    }

    static ruvo::ContentManager& content() { return ruvo::ContentManager::getInstance(); }
    static ruvo::Timer& Timer() { return ruvo::Timer::getInstance(); }

    // The renderer (logging its states), with or without shader support; content loaded from
    // now on goes to a scope of the test's own.
    void begin(bool shaders = true) {
        // Pixel shaders 1.4 are too old for the renderer to report shader support. This must be
        // set before it starts.
        if (!shaders)
            session.setup().caps.PixelShaderVersion = d3d9::D3DPS_VERSION(1, 4);
        // log and renderer are the same object; log keeps the type that has the recorded calls.
        log = new StateLog(&owner());
        renderer = log;
        owner().setRenderer(renderer);
        renderer->createDirect3D();
        // A failed assertion leaves this function but not the test. scoped is still false then, so
        // TearDown does not pop a scope that was not pushed.
        ASSERT_TRUE(renderer->onApplicationInit());
        ASSERT_EQ(renderer->hasShaderSupport(), shaders);
        content().pushScope("material test");
        scoped = true;
    }

    // Writes a square RGB picture of one mid-grey value, making its folders as needed.
    static void texture(const std::string& path, std::uint32_t side = 2) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        tools::PngDescription png;
        png.width = png.height = side;
        png.colorType = 2;
        png.pixels = tools::Bytes(std::size_t(side) * side * 3, 0x80);
        const tools::Bytes bytes = tools::encodePng(png);
        testsupport::writeFile(path, std::string(bytes.begin(), bytes.end()));
    }

    using Constants = std::vector<tools::ShaderConstant>;
    // A program is two files, ".psb" for pixels and ".vsb" for vertices, made from one base path.
    // The materials name the same base with ".hlsl", a file that does not exist here.
    static void writeProgram(const std::string& base, const Constants& pixel,
                             const Constants& vertex = {}) {
        std::filesystem::create_directories(std::filesystem::path(base).parent_path());
        testsupport::writeFile(base + ".psb", tools::encodeProgramFile(pixel, "p"));
        testsupport::writeFile(base + ".vsb", tools::encodeProgramFile(vertex, "v"));
    }
    // The start register is where the tests later look for the value. A float register has four
    // parts, so start 5 is read at index 5 * 4.
    static tools::ShaderConstant constant(int kind, const char* name, int start, int count) {
        tools::ShaderConstant c;
        c.kind = kind;
        c.name = name;
        c.startRegister = start;
        c.registerCount = count;
        return c;
    }

    // A failed load is reported but the material is still returned, so callers go on with its
    // defaults.
    std::unique_ptr<MOMaterial> load(const std::string& text) {
        auto material = std::make_unique<MOMaterial>();
        Resource resource = memory(text);
        EXPECT_TRUE(material->LoadFromResource(*resource));
        return material;
    }

    // Asks for what is already in the content manager. Keys keep the dot but not the extension:
    // "store/textures/a.png" is found as "store/textures/a.".
    Texture* loaded(const char* key) {
        return static_cast<Texture*>(content().getObject(ruvo::CONTENT_TEXTURE_2D, key));
    }

    testsupport::TempFolder folder{"grv-materials"};
    std::filesystem::path here;
    StateLog* log = nullptr;
    bool scoped = false;
};

TEST_F(MaterialTest, DefaultsWithAndWithoutShaderSupport) {
    begin(true);
    MOMaterial shaded;
    EXPECT_EQ(shaded.getMaterialName(), "default");
    EXPECT_EQ(shaded.highlight, 1.0f);
    // Four flags added up, each expected to be 1.
    EXPECT_EQ(shaded.depthWrite + shaded.depthTest + shaded.texturing + shaded.textureStage, 4);
    EXPECT_EQ(shaded.blend + shaded.alphaTest + shaded.lighting + shaded.fog, 0);
    EXPECT_EQ(shaded.colour, 0xFFFFFFFFu);
    EXPECT_EQ(shaded.getProgram(), nullptr);
    // The default highlight is taken from the renderer at hand when the material is made: 1 with
    // shader support, 0 with no renderer at all.
    owner().setRenderer(nullptr);
    MOMaterial detached;
    EXPECT_EQ(detached.highlight, 0.0f);
    detached.apply(); // no renderer: nothing to send
    content().popScope();
    // The scope was popped by hand, so TearDown must not pop another.
    scoped = false;
}

TEST_F(MaterialTest, AFileFillsSlotsStatesProgramAndUniforms) {
    // "ghost", "strange" and the other uniforms without a constant here are left out on purpose: a
    // material keeps its uniforms whether or not the program has a place for them.
    writeProgram("store/shaders/water",
                 {constant(0, "wave", 0, 1), constant(0, "diffuseMap", 1, 1)},
                 {constant(1, "mWorld", 0, 4)});
    begin();
    testsupport::LogCapture capture;
    // The file mixes good elements with ones that are skipped: a texture without a name, a second
    // "diffuse", a second "wave" and a uniform pointing at a slot that does not exist.
    auto m = load(R"(<material>
        <texture name="diffuse" src="store/textures/a.png" id="3" wrap="repeat" mipmap="false"/>
        <texture name="normal" src="store/textures/b" type="2D"/>
        <texture src="store/textures/c.png"/>
        <texture name="diffuse" src="store/textures/c.png"/>
        <diffuse r="1"/><blend/><alphatest ref="128"/>
        <depth test="false" write="0" bias="0.5" slopescale="-1.25"/>
        <program filename="store/shaders/water.hlsl">
            <define name="WAVES"/><define name="COUNT" value="3"/>
        </program>
        <uniform name="wave" type="float" value="0.75"/>
        <uniform name="wave" type="int" value="9"/>
        <uniform name="diffuseMap" type="texture" value="diffuse"/>
        <uniform name="time" type="int" value="4"/>
        <uniform name="eyePos"/>
        <uniform name="highlight" type="float"/>
        <uniform name="strange" type="matrix"/>
        <uniform name="ghost" type="texture" value="specular"/>
    </material>)");
    EXPECT_EQ(m->getMaterialName(), "store/models/materials/t.mom");
    // The count goes by elements, including the nameless and the repeated one, while the slots
    // hold just "diffuse" and "normal".
    EXPECT_EQ(m->getTextureCount(), 4);
    EXPECT_EQ(m->getSlots().size(), 2u);
    Texture* a = loaded("store/textures/a.");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(m->getTexture("diffuse"), a); // the first slot of a name stays
    EXPECT_EQ(m->getSlots().at(MOMaterial::slotKey("diffuse")).id, 3);
    EXPECT_FALSE(a->mipmaps);
    EXPECT_EQ(a->address, 0);
    // The element gave no extension and still reaches the same key as "b.png" would.
    EXPECT_EQ(m->getTexture("normal"), loaded("store/textures/b."));
    EXPECT_NE(loaded("store/textures/c."), nullptr); // made, though no slot holds it
    EXPECT_TRUE(capture.contains("Material() Empty name texture skiped"));
    // The element has no attributes; its presence alone turns blending on.
    EXPECT_EQ(m->blend, 1);
    EXPECT_EQ(m->alphaTest, 1);
    EXPECT_EQ(m->alphaRef, 128);
    // "false" and "0" are both understood as off.
    EXPECT_EQ(m->depthTest, 0);
    EXPECT_EQ(m->depthWrite, 0);
    EXPECT_EQ(m->depthBias, 0.5f);
    EXPECT_EQ(m->slopeScale, -1.25f);
    ASSERT_NE(m->getProgram(), nullptr);
    EXPECT_EQ(m->getProgram()->getName(), "store/shaders/water.hlsl");
    using Defines = std::vector<std::pair<std::string, std::string>>;
    // A define without a value gets "1".
    EXPECT_EQ(m->getProgram()->getDefines(), (Defines{{"WAVES", "1"}, {"COUNT", "3"}}));
    const auto& u = m->getUniforms();
    // wave, diffuseMap, time, eyePos, highlight and strange. The second "wave" adds nothing and
    // "ghost" is dropped.
    ASSERT_EQ(u.size(), 6u);
    EXPECT_EQ(u.at("wave").kind, ruvo::UNIFORM_FLOAT);
    // The first uniform of a name stays, so this is 0.75 and not the later 9.
    EXPECT_EQ(u.at("wave").floatValue, 0.75f);
    EXPECT_EQ(u.at("diffuseMap").texture, a);
    // The name decides here, though the element says "int".
    EXPECT_EQ(u.at("time").kind, ruvo::UNIFORM_TIME);
    EXPECT_EQ(u.at("eyePos").kind, ruvo::UNIFORM_EYE_POS);
    EXPECT_EQ(u.at("highlight").kind, ruvo::UNIFORM_HIGHLIGHT);
    // An unknown type does not drop the uniform; it is kept under a kind of its own.
    EXPECT_EQ(u.at("strange").kind, ruvo::UNIFORM_OTHER);
    EXPECT_EQ(u.count("ghost"), 0u);
    EXPECT_TRUE(
        capture.contains("Material() Texture 'specular' did not exist. Uniform not created"));
}

TEST_F(MaterialTest, ThirtyThreeTexturesKeepThirtyTwo) {
    begin();
    std::string text = "<material>";
    for (int i = 0; i < 33; ++i)
        text += "<texture name=\"t" + std::to_string(i) + "\" src=\"store/textures/a\"/>";
    text += "</material>";
    testsupport::LogCapture capture;
    auto m = load(text);
    // All 33 elements name the same picture, so the limit counts elements and not different
    // textures. The one refused is the last, "t32", and the warning comes once.
    EXPECT_EQ(m->getTextureCount(), 32);
    EXPECT_EQ(m->getSlots().size(), 32u);
    EXPECT_EQ(m->getTexture("t32"), nullptr);
    EXPECT_EQ(capture.count("Up to 32 textures per material"), 1);
}

TEST_F(MaterialTest, OneSrcIsOneTextureWhoeverLoadsItFirst) {
    begin();
    // The three spellings "a.png", "a" and "a.jpg" come down to the key "store/textures/a.", so
    // the extension does not lead to another texture.
    auto first = load(R"(<m><texture name="diffuse" src="store/textures/a.png" mipmap="0"/>
                          <texture name="detail" src="store/textures/a"/></m>)");
    auto second = load(R"(<m><texture name="diffuse" src="store/textures/a.jpg" mipmap="1"/></m>)");
    Texture* shared = first->getTexture("diffuse");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(first->getTexture("detail"), shared);
    EXPECT_EQ(second->getTexture("diffuse"), shared);
    EXPECT_FALSE(shared->mipmaps); // the later mip-map setting has no effect
    // A volume or cube texture keys another table.
    auto volume = load(R"(<m><texture name="v" src="store/textures/a.png" type="3D"/>
                           <texture name="c" src="store/textures/sky" type="cubemap"/>
                           <texture name="x" src="store/textures/a.png" type="4D"/></m>)");
    EXPECT_NE(volume->getTexture("v"), shared);
    // The same key as the flat texture's, but in the table for other kinds, so the two do not
    // replace each other.
    EXPECT_EQ(volume->getTexture("v"),
              content().getObject(ruvo::CONTENT_TEXTURE_OTHER, "store/textures/a."));
    EXPECT_NE(volume->getTexture("c"), nullptr);
    EXPECT_EQ(volume->getTexture("x"), nullptr);
    // The element of unknown type has no texture and is still counted.
    EXPECT_EQ(volume->getTextureCount(), 3);
}

TEST_F(MaterialTest, WrapModesAndIdsOfTextureElements) {
    begin();
    // The rows run in order on one shared texture. "repeat" stands before each of the two clamp
    // spellings, so the 1 they expect is a real change. Ids from 0 to 32 are taken; 40 and -1 give
    // a warning and leave 0.
    struct Case {
        const char* attributes;
        std::int32_t address; // the texture's mode afterwards (clamp is a new texture's)
        std::uint16_t id;
        const char* warning;
    } cases[] = {
        {R"(wrap="repeat")", 0, 0, nullptr},
        {R"(wrap="clamp" id="32")", 1, 32, nullptr},
        {R"(wrap="repeat")", 0, 0, nullptr},
        {R"(wrap="clamp_to_edge")", 1, 0, nullptr},
        {R"(wrap="mirror")", 1, 0, "Unknown texture wrap mode 'mirror'"},
        {R"(id="40")", 1, 0, "Material texture id must be between 0 and 32"},
        {R"(id="-1")", 1, 0, "Material texture id must be between 0 and 32"},
    };
    for (const Case& c : cases) {
        testsupport::LogCapture capture;
        auto m = load(std::string("<m><texture name=\"d\" src=\"store/textures/b\" ") +
                      c.attributes + "/></m>");
        // The mode belongs to the shared texture: the last material loaded wins.
        EXPECT_EQ(m->getTexture("d")->address, c.address) << c.attributes;
        EXPECT_EQ(m->getSlots().begin()->second.id, c.id) << c.attributes;
        if (c.warning)
            EXPECT_TRUE(capture.contains(c.warning)) << c.attributes;
        else
            EXPECT_FALSE(capture.contains("WARNING")) << c.attributes << capture.text();
    }
}

TEST_F(MaterialTest, A2DTextureKeepsItsMipLevelsUnlessTheFileTurnsThemOff) {
    // Must be set before begin(), which creates the device.
    session.setup().create9ExPresent = false; // the plain device takes the levels as made
    begin();
    struct Case {
        const char* attribute;
        bool mipmaps;
    } cases[] = {
        {"", true},
        {R"(mipmap="false")", false},
        {R"(mipmap="0")", false},
        {R"(mipmap="often")", true}, // not a boolean: stays on
        {R"(mipmap="true")", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A picture of its own for each case (a shared one keeps its first setting).
        const std::string src = "store/textures/mip" + std::to_string(n++) + ".png";
        texture(src, 64);
        auto m = load("<m><texture name=\"diffuse\" src=\"" + src + "\" " + c.attribute + "/></m>");
        // The number of levels belongs to the Direct3D texture and not to the general one, hence
        // the cast.
        auto* texture = static_cast<ruvo::DirectX9Texture*>(m->getTexture("diffuse"));
        ASSERT_NE(texture, nullptr) << c.attribute;
        EXPECT_EQ(texture->mipmaps, c.mipmaps) << c.attribute;
        // 64 x 64 keeps one level below its top, down to 32 x 32.
        EXPECT_EQ(texture->mipLevels, c.mipmaps ? 1 : 0) << c.attribute;
    }
}

TEST_F(MaterialTest, DepthAttributesThatAreNotBooleansKeepTheirDefault) {
    begin();
    testsupport::LogCapture capture;
    auto m = load(R"(<m><depth test="yes" write="no"/></m>)");
    EXPECT_EQ(m->depthTest, 1);
    // The attribute said "no", yet the value stays 1: a word that cannot be converted is not taken
    // as false.
    EXPECT_EQ(m->depthWrite, 1);
    EXPECT_TRUE(capture.contains("Can not convert depth test 'yes' to bool"));
    EXPECT_TRUE(capture.contains("Can not convert depth write 'no' to bool"));
}

TEST_F(MaterialTest, UnreadableFilesGiveFalseAndTheDefaults) {
    begin();
    struct Case {
        Resource resource;
        const char* message;
    } cases[] = {
        {Resource(new ruvo::ResourceData("store/models/materials/gone.mom")),
         "MOMaterial::LoadFromResource() Can't load material 'store/models/materials/gone.mom'. "
         "File can not be opened"},
        {memory("<m>\n<blend>\n</m>"),
         "MOMaterial::LoadFromResource() Can't load material from file "
         "store/models/materials/t.mom. XML parsing error(3):"},
        {memory("  "), "XML parsing error"},
        {memory("<!-- nothing -->"), "Root node not found"},
    };
    for (Case& c : cases) {
        MOMaterial m;
        // Set beforehand, so the 0 expected below shows that a failed load resets the states and
        // does not simply leave them.
        m.blend = 1;
        testsupport::LogCapture capture;
        EXPECT_FALSE(m.LoadFromResource(*c.resource)) << c.message;
        EXPECT_TRUE(capture.contains(c.message)) << capture.text();
        EXPECT_EQ(m.blend, 0);
        // The file's name is not taken over either.
        EXPECT_EQ(m.getMaterialName(), "default");
    }
}

TEST_F(MaterialTest, WithoutTexturesToMakeTheRestOfTheFileIsNotRead) {
    begin();
    ruvo::ContentManager bare(false); // no texture loader: no texture can be made
    MOMaterial m;
    Resource resource = memory(R"(<m><blend/><texture name="d" src="store/textures/a"/>
                                  <alphatest ref="3"/></m>)");
    // The load still counts as a success, although nothing of the file was used.
    EXPECT_TRUE(m.LoadFromResource(*resource, &bare));
    // Textures are read before the states, whatever their place in the file.
    EXPECT_EQ(m.blend, 0);
    EXPECT_EQ(m.alphaTest, 0);
    EXPECT_EQ(m.getTextureCount(), 0);
}

TEST_F(MaterialTest, ProgramsOnlyWithShaderSupportAndDefinesOnlyOnAProgram) {
    begin(false);
    auto fixed = load(R"(<m><program filename="store/shaders/lit.hlsl"><define name="A"/></program>
                          <uniform name="time"/></m>)");
    // Without shader support the program is not loaded, and a uniform needs a program, so both are
    // missing although the file is sound.
    EXPECT_EQ(fixed->getProgram(), nullptr);
    EXPECT_TRUE(fixed->getUniforms().empty());
}

TEST_F(MaterialTest, AMissingProgramIsLoggedAndItsDefinesSkipped) {
    begin();
    testsupport::LogCapture capture;
    auto m = load(R"(<m><program filename="store/shaders/none.hlsl"><define name="A"/></program>
                      <uniform name="time"/></m>)");
    EXPECT_EQ(m->getProgram(), nullptr);
    EXPECT_TRUE(m->getUniforms().empty());
    EXPECT_TRUE(capture.contains(
        "Material() Failed to load shader. loadShader from file 'store/shaders/none.hlsl' failed"));
    // Asked again, the failure comes from the cache: null again, no new attempt.
    session.clearCalls();
    auto again = load(R"(<m><program filename="store/shaders/none.hlsl"/></m>)");
    EXPECT_EQ(again->getProgram(), nullptr);
    EXPECT_EQ(session.count("CreatePixelShader"), 0);
}

TEST_F(MaterialTest, ApplySendsTheStateBlockInOrder) {
    begin(false);
    MOMaterial m;
    m.depthWrite = 0;
    m.slopeScale = 2.0f;
    m.depthBias = -0.25f;
    m.blend = 1;
    m.alphaTest = 1;
    m.alphaRef = 9;
    m.colour = 0x80112233;
    m.highlight = 2.0f;
    // Drops what the renderer's start logged; from here on the list holds only what apply() sends.
    log->calls.clear();
    m.apply();
    using Calls = std::vector<std::pair<int, std::uint32_t>>;
    // Slope scale (18) and depth bias (17) travel as the bit patterns of their floats. The alpha
    // reference follows as 9 under 22, then the colour, and last the added colour: a highlight of
    // 2 gives 2 x 0x22222222.
    EXPECT_EQ(log->calls, (Calls{{12, 0},
                                 {11, 1},
                                 {18, bits(2.0f)},
                                 {17, bits(-0.25f)},
                                 {10, 1},
                                 {13, 1},
                                 {14, 0},
                                 {15, 0},
                                 {20, 0},
                                 {19, 1},
                                 {21, 1},
                                 {22, 9},
                                 {-1, 0x80112233},
                                 {30, 0x44444444}}));
}

TEST_F(MaterialTest, HighlightWithoutAProgramIsAWholeNumberOfAddedColour) {
    begin(false);
    // The fraction is cut off before the multiplication, so 1.5 adds as much as 1.0: one step of
    // 0x22222222.
    for (auto [highlight, added] : std::vector<std::pair<float, std::uint32_t>>{
             {0.0f, 0}, {1.0f, 0x22222222}, {1.5f, 0x22222222}, {2.0f, 0x44444444}}) {
        MOMaterial m;
        m.highlight = highlight;
        log->calls.clear();
        m.apply();
        // Without a program the added colour is the last thing apply() sends, so the end of the
        // list is enough.
        EXPECT_EQ(log->calls.back(), (std::pair<int, std::uint32_t>{30, added})) << highlight;
    }
}

TEST_F(MaterialTest, TheFixedPathBindsTheDiffuseSlotToStageZero) {
    begin(false);
    // "diffuse" is neither the first element nor the one with the lowest id, so the slot can be
    // chosen only by its name.
    auto m = load(R"(<m><texture name="detail" src="store/textures/a" id="5"/>
                      <texture name="diffuse" src="store/textures/b" id="7"/></m>)");
    Texture* b = m->getTexture("diffuse");
    m->apply();
    EXPECT_EQ(state().textures[0], b->getHandle());
    // Applying rewrote the id from 7 to 0, the stage the texture was bound to.
    EXPECT_EQ(m->getSlots().at(MOMaterial::slotKey("diffuse")).id, 0);
    EXPECT_EQ(m->getFixedDiffuse(), b);
    // Empties the stage by hand, so a texture found there afterwards could come only from the
    // second apply().
    recorder().SetTexture(0, nullptr);
    m->texturing = 0;
    m->apply();
    EXPECT_EQ(state().textures[0], nullptr);
    EXPECT_EQ(m->getFixedDiffuse(), nullptr);
}

TEST_F(MaterialTest, ApplyWithAProgramFeedsTheStandardUniforms) {
    // Register 2 is given twice: "highlight" is a float constant and "diffuseMap" a texture stage,
    // and the two are numbered separately.
    writeProgram("store/shaders/std",
                 {constant(0, "lightsDiffuse", 0, 1), constant(0, "lightsSpecular", 1, 1),
                  constant(0, "highlight", 2, 1), constant(0, "count", 3, 1),
                  constant(0, "time", 4, 1), constant(0, "gain", 5, 1),
                  constant(0, "diffuseMap", 2, 1)},
                 {constant(1, "lightsPosition", 12, 1), constant(1, "viewDirection", 13, 1),
                  constant(1, "eyePos", 14, 1)});
    begin();
    auto m = load(R"(<m><texture name="diffuse" src="store/textures/a"/>
                      <program filename="store/shaders/std.hlsl"/>
                      <uniform name="count" type="int" value="6"/>
                      <uniform name="gain" type="float" value="0.5"/>
                      <uniform name="time"/><uniform name="eyePos"/>
                      <uniform name="diffuseMap" type="texture" value="diffuse"/></m>)");
    ASSERT_NE(m->getProgram(), nullptr);
    ruvo::Lights lights;
    // Added before "a" and filled with other numbers, so taking the first light added would fail
    // the checks below.
    lights.AddLight("b", ruvo::Light(9, 9, 9, 1, 0, 0, 0, 0, 0, 0, 0, 0));
    lights.AddLight("a", ruvo::Light(1, 2, 3, 1, 0.5f, 0.25f, 0.125f, 1, 1, 1, 1, 0.5f));
    ruvo::Camera camera(800, 600);
    // Looking from z = -5 to z = 5 gives the direction 0, 0, 1, while the eye's z is -5.
    camera.setPosition({0, 0, -5});
    camera.setTarget({0, 0, 5});
    renderer->setLights(&lights);
    renderer->setCamera(&camera);
    Timer().channels[ruvo::Timer::GAME_TIME].delta = 16;

    // These point into the recorder's own registers, so they show the newest values after every
    // apply without being fetched again.
    const float* pc = &state().pixelConstantsF[0][0];
    const float* vc = &state().vertexConstantsF[0][0];
    // Values above 2 are sent as 2, while a negative one and NaN are sent as 1.
    for (auto [highlight, sent] : std::vector<std::pair<float, float>>{
             {0.5f, 0.5f}, {3.0f, 2.0f}, {-1.0f, 1.0f}, {NAN, 1.0f}}) {
        m->highlight = highlight;
        m->apply();
        EXPECT_EQ(pc[2 * 4], sent) << highlight;
    }
    // The first light by name, the way the camera looks, the uniforms by kind.
    EXPECT_EQ(vc[12 * 4 + 0], 1.0f);
    EXPECT_EQ(vc[12 * 4 + 2], 3.0f);
    // The second part of the first light's diffuse colour, and below it the light's last value,
    // 0.5, in the fourth part of the specular register.
    EXPECT_EQ(pc[0 * 4 + 1], 0.25f);
    EXPECT_EQ(pc[1 * 4 + 3], 0.5f);
    EXPECT_EQ(vc[13 * 4 + 2], 1.0f);
    EXPECT_EQ(vc[14 * 4 + 2], -5.0f);
    // An "int" uniform goes to the integer registers, which are separate from the float ones.
    EXPECT_EQ(state().pixelConstantsI[3][0], 6);
    EXPECT_EQ(pc[5 * 4], 0.5f);
    EXPECT_EQ(state().textures[2], m->getTexture("diffuse")->getHandle());
    // "time" is sent, then grows by the game-time frame: four applies so far.
    EXPECT_EQ(pc[4 * 4], 48.0f);
    EXPECT_EQ(m->getTime(), 64.0f);
    // Stage 0 is the fixed path's; a program's material leaves the added colour alone.
    EXPECT_EQ(state().textures[0], nullptr);
    log->calls.clear();
    m->apply();
    EXPECT_NE(log->calls.back().first, 30);
    EXPECT_EQ(state().pixelShader, m->getProgram()->getPixelShader());
    // apply() leaves the program bound, so drawing code has to unbind it.
    m->unbindProgram();
    EXPECT_EQ(state().pixelShader, nullptr);
    // Lights and camera are local to this test, so the renderer must let go of them before they
    // are destroyed.
    renderer->setLights(nullptr);
    renderer->setCamera(nullptr);
    // Takes the texture off the device before the test's scope is popped.
    recorder().SetTexture(2, nullptr);
}

// A material finds its uniforms' constants in its program once; loaded again with another
// program, it finds them in that one.
TEST_F(MaterialTest, AReloadedMaterialSetsItsUniformsInItsNewProgram) {
    // The same name at register 5 in one program and 9 in the other, so a place remembered from
    // the first program would show as a value in the wrong register.
    writeProgram("store/shaders/one", {constant(0, "gain", 5, 1)});
    writeProgram("store/shaders/two", {constant(0, "gain", 9, 1)});
    begin();
    // One material for both rounds: the second load has to replace what the first one set up.
    MOMaterial m;
    for (const char* program : {"one", "two"}) {
        Resource resource = memory(std::string("<m><program filename=\"store/shaders/") + program +
                                   ".hlsl\"/><uniform name=\"gain\" type=\"float\" "
                                   "value=\"0.5\"/></m>");
        ASSERT_TRUE(m.LoadFromResource(*resource));
        ASSERT_NE(m.getProgram(), nullptr);
        const float zeros[4] = {};
        // Clears both registers, so a value left by the first round cannot pass for one sent in
        // the second.
        recorder().SetPixelShaderConstantF(5, zeros, 1);
        recorder().SetPixelShaderConstantF(9, zeros, 1);
        m.apply();
        m.unbindProgram();
        const bool first = std::string(program) == "one";
        EXPECT_EQ(state().pixelConstantsF[5][0], first ? 0.5f : 0.0f) << program;
        EXPECT_EQ(state().pixelConstantsF[9][0], first ? 0.0f : 0.5f) << program;
    }
}

TEST_F(MaterialTest, TheDiffuseSlotOfDrawingCode) {
    begin();
    // Declared before the material, so they are destroyed after it.
    ruvo::DirectX9Texture first, second;
    MOMaterial m;
    m.setDiffuseTexture(nullptr); // nothing to remove
    EXPECT_EQ(m.getTextureCount(), 0);
    EXPECT_TRUE(m.getSlots().empty());
    m.setDiffuseTexture(&first);
    m.setDiffuseTexture(&second);
    EXPECT_EQ(m.getTexture("diffuse"), &second);
    // The second texture took over the slot of the first, so the count did not grow.
    EXPECT_EQ(m.getTextureCount(), 1);
    m.setDiffuseTexture(nullptr);
    EXPECT_EQ(m.getTexture("diffuse"), nullptr);
    EXPECT_EQ(m.getTextureCount(), 1); // the count stays
    m.setDiffuseTexture(&first);
    // The slot was removed and is now made anew. The count was still 1 at that moment, and the new
    // slot has id 1.
    EXPECT_EQ(m.getSlots().begin()->second.id, 1);
}

TEST_F(MaterialTest, StatesArePushedAndPoppedAsAWhole) {
    begin();
    MOMaterial m;
    m.blend = 1;
    m.pushState();
    m.blend = 0;
    m.colour = 0x12345678;
    m.popState();
    EXPECT_EQ(m.blend, 1);
    // The colour was at its default when the states were pushed and comes back with the blend
    // flag, so the whole block is saved and not just what had been set.
    EXPECT_EQ(m.colour, 0xFFFFFFFFu);
    m.popState(); // empty: nothing changes
    EXPECT_EQ(m.blend, 1);
    EXPECT_EQ(m.getStateDepth(), 0u);
}

TEST_F(MaterialTest, TheContentManagerSharesMaterialsAndNamesTheirTextures) {
    std::filesystem::create_directories("store/models/materials");
    testsupport::writeFile("store/models/materials/cow.mom",
                           R"(<m><texture name="specular" src="store/textures/b"/>
                              <texture name="diffuse" src="store/textures/a"/></m>)");
    begin();
    MOMaterial* cow = content().LoadMaterial("store/models/materials/cow.mom");
    ASSERT_NE(cow, nullptr);
    EXPECT_EQ(content().LoadMaterial("store/models/materials/cow"), cow);
    // getName gives the key under which the content manager shares the material, without the
    // extension; getMaterialName gives the path of the file that was read.
    EXPECT_STREQ(cow->getName(), "store/models/materials/cow.");
    EXPECT_EQ(cow->getMaterialName(), "store/models/materials/cow.mom");
    EXPECT_EQ(cow->getTexture("diffuse"), loaded("store/textures/a."));
    // A missing file still gives a registered material, at its defaults.
    testsupport::LogCapture capture;
    MOMaterial* ghost = content().LoadMaterial("store/models/materials/ghost.mom");
    ASSERT_NE(ghost, nullptr);
    // The failed load left the default name, while the manager still keeps the material and can
    // hand it out.
    EXPECT_EQ(ghost->getMaterialName(), "default");
    EXPECT_TRUE(capture.contains("Can't load material 'store/models/materials/ghost.mom'"));
}

// ---- Pooled chunks ----

TEST_F(MaterialTest, AnUntexturedChunkDrawsWithoutTheLastTexture) {
    begin(false);
    ruvo::DirectX9Texture texture;
    const std::uint8_t texel[4] = {1, 2, 3, 4};
    ASSERT_TRUE(texture.LoadTexture2D(1, 1, ruvo::RAW_PIXELS_BGRA, texel, false));
    const float vertices[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    renderer->getDevice()->BeginScene();
    // Queues one triangle of bare positions, 12 bytes to a vertex. draw() does not reach the
    // device yet; the recorded calls come from flush() below.
    auto chunk = [&](Texture* diffuse) {
        ruvo::DirectXGeometryChunk* c = renderer->allocChunk();
        c->setVertexData(vertices, d3d9::D3DFVF_XYZ, 12, 3, true);
        c->getMaterial().setDiffuseTexture(diffuse);
        c->draw(ruvo::PRIMITIVE_TRIANGLE_LIST);
    };
    chunk(&texture);
    chunk(nullptr);
    // Leaves out the calls that made the texture and filled the chunks.
    session.clearCalls();
    renderer->flush();
    std::vector<std::string> textures;
    // Keeps the two kinds of call whose order matters. Arguments starting with "0, #" are stage 0
    // with an object, and null has no such mark, so the second chunk is seen to clear the stage
    // before it draws.
    for (const auto& call : session.calls())
        if (call.name == "SetTexture" || call.name == "DrawPrimitive")
            textures.push_back(call.name + (call.arguments.find("0, #") == 0 ? " texture" : ""));
    EXPECT_EQ(textures, (std::vector<std::string>{"SetTexture texture", "DrawPrimitive",
                                                  "SetTexture", "DrawPrimitive"}));
    renderer->getDevice()->EndScene();
}

TEST_F(MaterialTest, ChunksWithAProgramAreNeverMerged) {
    writeProgram("store/shaders/flat", {});
    begin();
    const float vertices[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // Merging is on, so separate draws must come from the programs and not from the setting.
    renderer->setMergeChunks(true);
    renderer->getDevice()->BeginScene();
    // Two plain chunks and two with the same program. Sharing a program does not let the last two
    // be joined.
    for (bool programmed : {false, false, true, true}) {
        ruvo::DirectXGeometryChunk* c = renderer->allocChunk();
        c->setVertexData(vertices, d3d9::D3DFVF_XYZ, 12, 3, true);
        if (programmed) {
            Resource resource = memory(R"(<m><program filename="store/shaders/flat.hlsl"/></m>)");
            c->getMaterial().LoadFromResource(*resource);
            ASSERT_NE(c->getMaterial().getProgram(), nullptr);
        }
        c->draw(ruvo::PRIMITIVE_TRIANGLE_LIST);
    }
    session.clearCalls();
    renderer->flush();
    // One draw for the merged pair and one for each of the other two. Each of those also sets the
    // pixel shader twice, to its own and back, which makes the four below.
    EXPECT_EQ(session.count("DrawPrimitive"), 3);  // the two plain ones as one
    EXPECT_EQ(session.count("SetPixelShader"), 4); // bound and unbound around each
    renderer->getDevice()->EndScene();
    renderer->setMergeChunks(false);
}

} // namespace
