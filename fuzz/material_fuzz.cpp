// Fuzz target: a ".mom" material read from arbitrary bytes while the renderer exists (its
// textures and shader program are made), then bound on a drawn mesh for two frames on the
// recording device, as a model's mesh draws with its material.
#include "animation_harness.h"
#include "draw_harness.h"
#include "fuzz_support.h"
#include "resource/mo_material.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    fuzzsupport::DrawHarness& harness = fuzzsupport::DrawHarness::get();
    fuzzsupport::RunScope scope;
    fuzzsupport::Resource resource =
        fuzzsupport::memoryResource(data, size, "store/models/materials/fuzz.mom");
    ruvo::MOMaterial material;
    material.LoadFromResource(*resource);
    std::unique_ptr<ruvo::MOMesh> mesh(fuzzsupport::triangleMesh());
    for (int frame = 0; frame < 2; ++frame)
        harness.frame([&] { mesh->render(&material); });
    return 0;
}
