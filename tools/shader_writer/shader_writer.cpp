// The shader writer's parser and program-file encoder.
#include "shader_writer.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace tools {

namespace {

// Splits a shader source into its constant list and two stage texts, then encodes each stage as
// one binary file of constant records followed by code. Integers go out lowest byte first through
// shifts, so the files do not depend on the host's byte order. A failed parse can leave its result
// partly filled, so the result is to be used only after a true return.
void put32(std::string& out, std::int32_t value) {
    const auto v = std::uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(char((v >> shift) & 0xFF));
}

// Takes a decimal number from 0 to 65535 that fills the whole text: "12" passes, while "12x" fails
// because only two of its three characters are used. The conversion throws when there are no
// digits or the value overflows a long; the catch turns both into false. The output is unchanged
// on failure.
bool number(const std::string& text, std::int32_t& out) {
    if (text.empty())
        return false;
    std::size_t used = 0;
    try {
        const long value = std::stol(text, &used, 10);
        if (used != text.size() || value < 0 || value > 0xFFFF)
            return false;
        out = std::int32_t(value);
    } catch (...) {
        return false;
    }
    return true;
}

bool parseConstant(std::istringstream& fields, ShaderConstant& constant, std::string& reason) {
    std::string stage, set, start, count;
    fields >> stage >> set >> constant.name >> start >> count;
    std::string extra;
    // Extraction stops at the first missing field, so an empty count reveals a short line; a
    // successful sixth read reveals a long one.
    if (constant.name.empty() || count.empty() || (fields >> extra)) {
        reason = "expected: constant STAGE SET NAME START COUNT";
        return false;
    }
    if (stage == "vertex")
        constant.kind = 1;
    else if (stage == "pixel")
        constant.kind = 0;
    else {
        reason = "unknown stage '" + stage + "'";
        return false;
    }
    // The position in this list is the number stored in the file ("float" gives 2), so the order
    // is part of the format.
    static const char* const kSets[] = {"bool", "int", "float", "sampler"};
    constant.setIndex = -1;
    for (int i = 0; i < 4; ++i)
        if (set == kSets[i])
            constant.setIndex = i;
    if (constant.setIndex < 0) {
        reason = "unknown register set '" + set + "'";
        return false;
    }
    if (!number(start, constant.startRegister) || !number(count, constant.registerCount)) {
        reason = "bad register numbers";
        return false;
    }
    return true;
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // The file is closed even after a short write, and the close must succeed too, since buffered
    // bytes may reach the disk only then.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

// The code pointer is the parser's mode: null in the constant list, afterwards the stage text
// being filled. No line leads back to the list, so a "constant" line after a stage marker is
// copied as shader text.
bool parseShaderSource(const std::string& text, ShaderSource& out, std::string& error,
                       const std::string& folder) {
    out = ShaderSource{};
    std::istringstream lines(text);
    std::string line;
    std::string* code = nullptr;
    bool sawVertex = false, sawPixel = false;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        // Cutting only the end lets markers match in files with CRLF line ends, yet they must
        // start in the first column. For a blank line the search returns npos, and npos + 1 wraps
        // to 0, giving an empty string.
        const std::string trimmed = line.substr(0, line.find_last_not_of(" \t\r") + 1);
        if (trimmed == "@vertex" || trimmed == "@pixel") {
            bool& seen = trimmed == "@vertex" ? sawVertex : sawPixel;
            if (seen) {
                error = "line " + std::to_string(lineNumber) + ": a second " + trimmed;
                return false;
            }
            seen = true;
            code = trimmed == "@vertex" ? &out.vertexCode : &out.pixelCode;
            continue;
        }
        if (code) {
            // The included text is appended unread, so "@include" or stage markers inside it are
            // not acted on.
            if (trimmed.rfind("@include ", 0) == 0) {
                const std::string file = folder + "/" + trimmed.substr(9);
                std::ifstream in(file, std::ios::binary);
                if (!in) {
                    error = "line " + std::to_string(lineNumber) + ": can't read " + file;
                    return false;
                }
                std::stringstream included;
                included << in.rdbuf();
                *code += included.str();
                continue;
            }
            *code += line + "\n";
            continue;
        }
        std::istringstream fields(line);
        std::string word;
        if (!(fields >> word) || word[0] == '#')
            continue;
        // This reason stands when the first word is not "constant"; parseConstant replaces it on
        // each of its failures.
        std::string reason = "unknown line";
        ShaderConstant constant;
        if (word != "constant" || !parseConstant(fields, constant, reason)) {
            error = "line " + std::to_string(lineNumber) + ": " + reason;
            return false;
        }
        (constant.kind == 1 ? out.vertexConstants : out.pixelConstants).push_back(constant);
    }
    if (!sawVertex || !sawPixel) {
        error = "a program needs both an @vertex and a @pixel text";
        return false;
    }
    return true;
}

// Names are stored by length, without a terminator or padding, so a record after a five-letter
// name starts off a 32-bit boundary. Only the code block is padded.
std::string encodeProgramFile(const std::vector<ShaderConstant>& constants,
                              const std::string& code) {
    std::string out;
    put32(out, std::int32_t(constants.size()));
    for (const ShaderConstant& c : constants) {
        put32(out, c.kind);
        put32(out, c.setIndex);
        put32(out, c.registerCount);
        put32(out, c.startRegister);
        put32(out, std::int32_t(c.name.size()));
        out += c.name;
    }
    std::string block = code;
    // The outer remainder keeps whole words unpadded: 10 bytes get (4 - 2) % 4 = 2 zeros, 8 bytes
    // get 4 % 4 = 0. The length written next includes the zeros.
    block.append((4 - block.size() % 4) % 4, '\0');
    put32(out, std::int32_t(block.size()));
    out += block;
    return out;
}

bool writeShaderProgram(const ShaderSource& source, const std::string& sourceText,
                        const std::string& base, std::string& error) {
    const struct {
        const char* suffix;
        std::string bytes;
    } files[] = {
        {".psb", encodeProgramFile(source.pixelConstants, source.pixelCode)},
        {".vsb", encodeProgramFile(source.vertexConstants, source.vertexCode)},
        {".hlsl", sourceText},
    };
    // The first failure ends the loop, and files written before it stay on disk.
    for (const auto& file : files) {
        if (!writeFile(base + file.suffix, file.bytes)) {
            error = "can't write " + base + file.suffix;
            return false;
        }
    }
    return true;
}

} // namespace tools
