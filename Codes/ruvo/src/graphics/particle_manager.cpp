// The particle manager and the particle pass's device, as far as the kit allows for now.
#include "graphics/particle_manager.h"

#include "core/device_manager.h"

namespace ruvo {

namespace {

MP_Device* g_currentDevice = nullptr;

} // namespace

MP_Manager& MP_Manager::instance() {
    static MP_Manager* manager = new MP_Manager;
    return *manager;
}

void MP_Manager::init(float, float scaleStep) {
    atlasScaleStep = scaleStep;
    initialised = true;
}

std::int32_t MP_Manager::loadFile(const char*, std::int32_t) {
    return 0; // no kit to open the file with
}

void MP_Manager::refreshAtlases() {}

void MP_Manager::stopAll() {}

MP_Device::MP_Device(std::int32_t width, std::int32_t height) : width(width), height(height) {
    g_currentDevice = this;
}

MP_Device::~MP_Device() {
    if (g_currentDevice == this)
        g_currentDevice = nullptr;
}

MP_Device* MP_Device::getCurrent() {
    return g_currentDevice;
}

MP_Device_WRAP::MP_Device_WRAP(DeviceManager* device)
    : MP_Device(device ? device->getWidth() : 0, device ? device->getHeight() : 0) {}

bool MP_Device_WRAP::create() {
    return true;
}

} // namespace ruvo
