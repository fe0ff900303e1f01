// Fuzz target: the constant records and byte-code block of a ".psb"/".vsb" program file.
#include "graphics/win32/directx9/hlsl_program.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<ruvo::ShaderDirectX::ShaderEntry> records;
    std::string code;
    if (ruvo::ShaderDirectX::parseProgramFile(bytes, records, code)) {
        std::size_t registers = 0;
        for (const auto& record : records)
            registers += record.data.size();
        (void)registers;
    }
    return 0;
}
