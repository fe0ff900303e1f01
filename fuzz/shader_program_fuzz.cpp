// Fuzz target of the ".psb"/".vsb" program files: the constant records and byte-code block
// parsed, then the bytes as both stages of a program, made on the recording device, bound in a
// drawn frame with its constants set, and unbound.
#include "draw_harness.h"
#include "fuzz_support.h"
#include "graphics/win32/directx9/hlsl_program.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<ruvo::ShaderDirectX::ShaderEntry> records;
    std::string code;
    if (ruvo::ShaderDirectX::parseProgramFile(bytes, records, code)) {
        std::size_t registers = 0;
        for (const auto& record : records)
            registers += record.data.size();
        (void)registers;
    }

    // A static object: its folder goes when the process ends.
    static const fuzzsupport::StoreFolder store;
    fuzzsupport::DrawHarness& harness = fuzzsupport::DrawHarness::get();
    store.put("fuzz.psb", data, size);
    store.put("fuzz.vsb", data, size);
    ruvo::ShaderDirectX program(harness.renderer());
    program.loadPixelShader("store/fuzz.hlsl", nullptr, "fuzz");
    program.loadVertexShader("store/fuzz.hlsl", nullptr, "fuzz");
    harness.frame([&] {
        program.bind();
        const ruvo::ShaderDirectX::StandardConstants& standard = program.standard();
        program.setMatrix4(standard.world, ruvo::Matrix4f());
        program.setFloat(standard.time, 1.5f);
        const float palette[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
        program.setFloatRegisters(standard.bones, palette, 12);
        for (const auto& [key, record] : program.getConstants())
            program.setFloatArray(record.name.c_str(), palette, 4);
        program.unbind();
    });
    return 0;
}
