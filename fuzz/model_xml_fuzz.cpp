// Fuzz target: a XML ".mox" model read from arbitrary bytes (no renderer: meshes keep their
// vertices, no material is bound).
#include "resource/data.h"
#include "resource/mo_mesh.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20))
        return 0;
    char* buffer = new char[size + 1];
    std::memcpy(buffer, data, size);
    buffer[size] = 0;
    ruvo::ResourceData resource("store/models/fuzz.mox", buffer, std::int32_t(size), 0);
    ruvo::MOModel model;
    model.loadFromResource(resource);
    ruvo::MOModel* instance = ruvo::MOModel::createInstance(&model);
    delete instance;
    return 0;
}
