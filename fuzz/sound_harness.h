// The sound targets' fuzz harness: an OpenAL loopback context made current for the process, so
// the sounds a target makes in it play as fast as the target mixes them.
#pragma once

#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdint>
#include <vector>

namespace fuzzsupport {

class Loopback {
public:
    // Each mix is a quarter second, so a short sound plays through and loops within a few.
    static constexpr ALCint kMixRate = 44100;
    static constexpr int kTickFrames = kMixRate / 4;

    Loopback() {
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
            alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        ALCdevice* made = open && render ? open(nullptr) : nullptr;
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                     ALC_STEREO_SOFT,
                                     ALC_FORMAT_TYPE_SOFT,
                                     ALC_SHORT_SOFT,
                                     ALC_FREQUENCY,
                                     kMixRate,
                                     0};
        ALCcontext* context = made ? alcCreateContext(made, attributes) : nullptr;
        if (context && alcMakeContextCurrent(context))
            device = made;
    }
    void mix() {
        if (device)
            render(device, out.data(), kTickFrames);
    }

private:
    ALCdevice* device = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    std::vector<std::int16_t> out = std::vector<std::int16_t>(std::size_t(kTickFrames) * 2);
};

} // namespace fuzzsupport
