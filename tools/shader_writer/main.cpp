// shader_writer SOURCE BASE: writes BASE.psb, BASE.vsb and BASE.hlsl from a program source.
#include "shader_writer.h"

#include <cstdio>
#include <fstream>
#include <sstream>

// Reads the source whole, parses it and writes the program files, reporting a failure of either
// step with status 1.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE BASE\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: can't read %s\n", argv[0], argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    tools::ShaderSource source;
    std::string error;
    const std::string path = argv[1];
    // Includes are sought beside the source, whatever the working directory: "fx/glow.txt" gives
    // "fx", and a bare "glow.txt" gives ".".
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    if (!tools::parseShaderSource(text.str(), source, error, folder) ||
        !tools::writeShaderProgram(source, text.str(), argv[2], error)) {
        std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], error.c_str());
        return 1;
    }
    return 0;
}
