// Fuzz target of the ".cloud" shape loader: any bytes as a cloud file's content, the shape put
// in a cloud library as the planet screen does, a cloud shown in it, morphing and then
// dissolving over a few frames drawn on the recording device.
#include "draw_harness.h"
#include "fuzz_support.h"
#include "graphics/clouds.h"
#include "system/system.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1u << 20)
        return 0;
    fuzzsupport::quietEngine();
    fuzzsupport::DrawHarness& harness = fuzzsupport::DrawHarness::get();
    fuzzsupport::Resource resource = fuzzsupport::memoryResource(data, size, "fuzz.cloud");
    ruvo::CloudShape shape = ruvo::Clouds::readCloud(*resource, "fuzz.cloud", 12.0f, 30.0f);
    win::srand(1); // the same drift and picks on every run of an input
    ruvo::Clouds clouds;
    clouds.shapes.push_back(shape);
    clouds.shapes.push_back(shape);
    auto* cloud = new ruvo::Cloud;
    cloud->shapes = &clouds.shapes;
    cloud->setShape(shape);
    clouds.add(cloud);
    for (int frame = 0; frame < 3; ++frame)
        harness.frame([&] { clouds.draw(); });
    cloud->dissolve(2.0f);
    for (int frame = 0; frame < 2; ++frame)
        harness.frame([&] { clouds.draw(); });
    return 0;
}
