// The shader writer: a readable program source becomes the pair of program files the engine
// reads ("NAME.psb" for the pixel stage, "NAME.vsb" for the vertex stage), and the source
// itself is shipped as "NAME.hlsl", the name materials give.
//
// A source starts with its constant list, one line each, "#" starting a comment line:
//   constant STAGE SET NAME START COUNT
// STAGE is "vertex" or "pixel" (the register file and the file the record goes to), SET is
// "bool", "int", "float" or "sampler" (the set index stored in the record), START the first
// register (a sampler's stage) and COUNT the number of registers. Then come the GLSL texts of
// the stages, each after a line "@vertex" or "@pixel", kept as they are: they read the
// constants as the register arrays vc[] and pc[] and the samplers as s0 to s7. Inside a stage
// text a line "@include FILE" stands for the text of FILE (a GLSL fragment beside the source),
// so programs share their common parts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct ShaderConstant {
    std::int32_t kind = 0; // 0 pixel-shader registers, 1 vertex-shader registers
    std::int32_t setIndex = 2;
    std::int32_t registerCount = 0;
    std::int32_t startRegister = 0;
    std::string name;
};

struct ShaderSource {
    std::vector<ShaderConstant> vertexConstants;
    std::vector<ShaderConstant> pixelConstants;
    std::string vertexCode;
    std::string pixelCode;
};

// False with a reason (naming the line) for a malformed source or an include that cannot be
// read; includes are read from folder.
bool parseShaderSource(const std::string& text, ShaderSource& out, std::string& error,
                       const std::string& folder = ".");

// One program file: the constant records, then the code as the byte-code block, padded with
// zeros to whole 32-bit words.
std::string encodeProgramFile(const std::vector<ShaderConstant>& constants,
                              const std::string& code);

// Writes base + ".psb", ".vsb" and ".hlsl" (sourceText as it is); false with a reason when a
// file cannot be written.
bool writeShaderProgram(const ShaderSource& source, const std::string& sourceText,
                        const std::string& base, std::string& error);

} // namespace tools
