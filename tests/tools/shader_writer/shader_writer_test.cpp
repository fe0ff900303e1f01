// The shader writer: the source's constant list and stage texts, the program-file bytes and
// the three files it writes.
#include "shader_writer.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

// Reads four bytes with the lowest first, starting from the highest so that each step shifts the
// earlier ones up: 8, 0, 0, 0 gives 8. The cast to uint8_t keeps a byte above 127 from spreading
// its sign over the higher bits.
std::int32_t int32At(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | std::uint8_t(bytes[at + std::size_t(i)]);
    return std::int32_t(v);
}

// A line starting with # is a comment before the first stage, but part of the text after it, as
// #version needs. Constants of the two stages are mixed here to show that each list keeps its own
// order.
TEST(ShaderWriter, ConstantsGoToTheirStageAndTextsStayAsWritten) {
    tools::ShaderSource source;
    std::string error;
    ASSERT_TRUE(tools::parseShaderSource("# a comment\n"
                                         "constant vertex float mWorld 0 4\n"
                                         "\n"
                                         "constant pixel sampler diffuseMap 2 1\n"
                                         "constant vertex int count 1 1\n"
                                         "@vertex\n"
                                         "#version 110\n"
                                         "void main() {}\n"
                                         "@pixel\n"
                                         "# not a comment here\n",
                                         source, error))
        << error;
    ASSERT_EQ(source.vertexConstants.size(), 2u);
    EXPECT_EQ(source.vertexConstants[0].name, "mWorld");
    // The kind tells the stage: 1 for vertex and 0 for pixel.
    EXPECT_EQ(source.vertexConstants[0].kind, 1);
    // The set index tells the register type: 1 for int, 2 for float and 3 for sampler.
    EXPECT_EQ(source.vertexConstants[0].setIndex, 2);
    EXPECT_EQ(source.vertexConstants[0].registerCount, 4);
    EXPECT_EQ(source.vertexConstants[1].setIndex, 1);
    ASSERT_EQ(source.pixelConstants.size(), 1u);
    EXPECT_EQ(source.pixelConstants[0].kind, 0);
    EXPECT_EQ(source.pixelConstants[0].setIndex, 3);
    EXPECT_EQ(source.pixelConstants[0].startRegister, 2);
    // The text runs from the line after the marker up to the next marker, with its last line break
    // kept.
    EXPECT_EQ(source.vertexCode, "#version 110\nvoid main() {}\n");
    EXPECT_EQ(source.pixelCode, "# not a comment here\n");
}

TEST(ShaderWriter, MalformedSourcesNameTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"constant vertex float a 0\n@vertex\n@pixel\n", "line 1"},
        {"constant geometry float a 0 1\n@vertex\n@pixel\n", "unknown stage"},
        {"constant pixel double a 0 1\n@vertex\n@pixel\n", "unknown register set"},
        {"constant pixel float a -1 1\n@vertex\n@pixel\n", "bad register numbers"},
        {"\nuniform a\n@vertex\n@pixel\n", "line 2: unknown line"},
        {"@vertex\n", "both"},
        {"@vertex\n@pixel\n@vertex\n", "line 3: a second @vertex"},
    };
    for (const Case& c : cases) {
        tools::ShaderSource source;
        std::string error;
        EXPECT_FALSE(tools::parseShaderSource(c.text, source, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    }
}

TEST(ShaderWriter, ProgramFilesHoldTheRecordsThenTheCodeInWholeWords) {
    tools::ShaderConstant c;
    c.kind = 1;
    c.setIndex = 2;
    c.registerCount = 4;
    c.startRegister = 8;
    c.name = "mProjection";
    const std::string bytes = tools::encodeProgramFile({c}, "abcde");
    // The record count takes 4 bytes, the record's five integers 20, the name 11, the code length
    // 4 and the code 8.
    ASSERT_EQ(bytes.size(), 4 + 20 + 11 + 4 + 8u);
    EXPECT_EQ(int32At(bytes, 0), 1);
    EXPECT_EQ(int32At(bytes, 4), 1);
    EXPECT_EQ(int32At(bytes, 8), 2);
    EXPECT_EQ(int32At(bytes, 12), 4);
    EXPECT_EQ(int32At(bytes, 16), 8);
    // The name is stored with its length and no closing zero or padding, so the code length that
    // follows starts at the odd offset 35.
    EXPECT_EQ(int32At(bytes, 20), 11);
    EXPECT_EQ(bytes.substr(24, 11), "mProjection");
    // The stored length is the padded one: 5 characters are filled up with zeros to 8.
    EXPECT_EQ(int32At(bytes, 35), 8);
    // The length is given explicitly, since a plain C string would end at the first zero.
    EXPECT_EQ(bytes.substr(39), std::string("abcde\0\0\0", 8));
}

TEST(ShaderWriter, WritesBothStagesAndTheSource) {
    testsupport::TempFolder folder;
    tools::ShaderSource source;
    std::string error;
    const std::string text = "constant pixel float tint 0 1\n@vertex\nvertex text\n@pixel\npx\n";
    ASSERT_TRUE(tools::parseShaderSource(text, source, error));
    const std::string base = folder.path() + "/flat";
    ASSERT_TRUE(tools::writeShaderProgram(source, text, base, error)) << error;
    // The source is kept as it was written, so the text is passed along with the parsed form.
    EXPECT_EQ(testsupport::readFile(base + ".hlsl"), text);
    EXPECT_EQ(testsupport::readFile(base + ".psb"),
              tools::encodeProgramFile(source.pixelConstants, "px\n"));
    // A stage without constants still gets a file, with an empty record list.
    EXPECT_EQ(testsupport::readFile(base + ".vsb"), tools::encodeProgramFile({}, "vertex text\n"));
    // Unlike the model writer, this one doesn't create missing folders and reports the failure.
    EXPECT_FALSE(tools::writeShaderProgram(source, text, folder.path() + "/no/such/x", error));
    EXPECT_NE(error.find("can't write"), std::string::npos);
}

TEST(ShaderWriter, IncludesBringInTheirFragment) {
    testsupport::TempFolder folder;
    testsupport::writeFile(folder.path() + "/part.glsl",
                           "float half(float x) { return x / 2.0; }\n");
    tools::ShaderSource source;
    std::string error;
    // Fragments are looked up in the folder given as the last argument.
    ASSERT_TRUE(
        tools::parseShaderSource("@vertex\n#version 110\n@include part.glsl\nvoid main() {}\n"
                                 "@pixel\n@include part.glsl\n",
                                 source, error, folder.path()))
        << error;
    // The fragment takes the place of its @include line, so #version stays first.
    EXPECT_EQ(source.vertexCode,
              "#version 110\nfloat half(float x) { return x / 2.0; }\nvoid main() {}\n");
    EXPECT_EQ(source.pixelCode, "float half(float x) { return x / 2.0; }\n");
    EXPECT_FALSE(tools::parseShaderSource("@vertex\n@include none.glsl\n@pixel\n", source, error,
                                          folder.path()));
    // The error names the line of the @include in the source.
    EXPECT_NE(error.find("line 2: can't read"), std::string::npos) << error;
}

} // namespace
