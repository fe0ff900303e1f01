// The engine's layer over the particle-effects kit: ruvo::MP_Manager, the singleton that loads
// effect files and owns every emitter, and ruvo::MP_Device with its Direct3D 9 form
// ruvo::MP_Device_WRAP, the render device of the particle pass, one per process. Until the kit
// is in place the manager loads no effect file and holds no emitter, and the device owns no
// buffers; start-up runs through them all the same.
#pragma once

#include <cstdint>

namespace ruvo {

class DeviceManager;

class MP_Manager {
public:
    // Built on first use, kept until the process ends.
    static MP_Manager& instance();

    // kitScale goes to the kit's atlas building; atlasScaleStep is the atlas scale step.
    void init(float kitScale, float atlasScaleStep);
    // The whole content of a ".ptc" file; the kit's file handle, 0 when nothing was opened.
    std::int32_t loadFile(const char* bytes, std::int32_t size);
    // Builds atlases for new emitters and applies the kit's atlas changes.
    void refreshAtlases();
    // Every emitter to state 0 (stopped).
    void stopAll();

    bool isInitialised() const { return initialised; }
    float getAtlasScaleStep() const { return atlasScaleStep; }
    std::int32_t getEmitterCount() const { return emitterCount; }

private:
    MP_Manager() = default;

    std::int32_t emitterCount = 0;
    float atlasScaleStep = 0.01f;
    bool initialised = false;
};

class MP_Device {
public:
    // Takes the window size; becomes the current particle device of the process.
    MP_Device(std::int32_t width, std::int32_t height);
    MP_Device(const MP_Device&) = delete;
    MP_Device& operator=(const MP_Device&) = delete;
    // Clears the current device when it is this one.
    virtual ~MP_Device();

    // Releases what the device held and makes its buffers; true when it can draw.
    virtual bool create() = 0;

    static MP_Device* getCurrent();
    std::int32_t getWidth() const { return width; }
    std::int32_t getHeight() const { return height; }

protected:
    std::int32_t width = 0;
    std::int32_t height = 0;
};

class MP_Device_WRAP : public MP_Device {
public:
    // For the device manager's window and renderer.
    explicit MP_Device_WRAP(DeviceManager* device);

    bool create() override;
};

} // namespace ruvo
