// Fuzz target: an XML ".mox" model read from arbitrary bytes (no renderer: meshes keep their
// vertices, no material is bound), and an instance made of it.
#include "fuzz_support.h"
#include "resource/mo_mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    fuzzsupport::Resource resource =
        fuzzsupport::memoryResource(data, size, "store/models/fuzz.mox");
    ruvo::MOModel model;
    model.loadFromResource(*resource);
    delete ruvo::MOModel::createInstance(&model);
    return 0;
}
