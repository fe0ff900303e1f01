// The menu manager: attaching to the device and pointer routing.
#include "gui/menu_manager.h"

namespace ruvo::GUI {

MenuManager::MenuManager(DeviceManager* device, std::int32_t width, std::int32_t height)
    : layerWidth(width), layerHeight(height), deviceManager(device) {}

void MenuManager::attachToDevice() {
    attach(deviceManager);
    registerPointerEvents(this);
    registerApplicationEvents(this);
}

// Without an active window nothing takes the pointer.
void MenuManager::onPointerMove(std::int32_t x, std::int32_t y) {
    pointerX = x;
    pointerY = y;
    pointerOverGUI = false;
}

void MenuManager::onPointerUp(std::int32_t, std::int32_t, std::int32_t) {
    pointerOverGUI = false;
}

void MenuManager::onPointerDown(std::int32_t, std::int32_t, std::int32_t) {
    pointerOverGUI = false;
}

} // namespace ruvo::GUI
