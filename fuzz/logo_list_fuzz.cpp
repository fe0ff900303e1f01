// Fuzz target of the splash's logo list: any bytes as "store/logo.ini", read into logos with the
// fixed last one, then played as the splash plays them (long frames, presses from the input's
// bytes) and drawn in frames on the recording device, until the list ends or a frame limit.
#include "draw_harness.h"
#include "frontend/splash_logo.h"
#include "fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

constexpr int kMostFrames = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    fuzzsupport::DrawHarness& harness = fuzzsupport::DrawHarness::get();
    fuzzsupport::RunScope scope; // the pictures the list names
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<grv::SplashLogo> logos = grv::parseLogoList(text);
    grv::SplashLogo fixed;
    fixed.picture = grv::kFixedLogoPicture;
    fixed.display = grv::kFixedLogoDisplay;
    fixed.fade = grv::kFixedLogoFade;
    logos.push_back(fixed);

    std::uint32_t index = 0;
    for (int frame = 0; frame < kMostFrames && index < logos.size(); ++frame) {
        // Now and then a press skips the logo showing, as the front end's pointer input does.
        if (size > 0 && data[std::size_t(frame) % size] % 7 == 0 && index < logos.size())
            ++index;
        const std::int32_t opacity = grv::advanceSplash(logos, index, 0.25f);
        if (opacity < 0 || opacity > 255)
            std::abort();
        if (index >= logos.size())
            break;
        harness.frame([&] {
            if (index > 0)
                grv::drawSplashPicture(logos[index - 1].picture, 255 - opacity);
            grv::drawSplashPicture(logos[index].picture, opacity);
        });
    }
    return 0;
}
