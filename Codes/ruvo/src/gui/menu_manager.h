// ruvo::GUI::MenuManager: owns the windows loaded from layout files and shows one at a time,
// routing pointer and key input to it. The application keeps one for the whole program, made
// for the window size, attached to the device for pointer and application events and stored in
// the device manager. For now it holds no windows: pointer events find no active window, so the
// GUI never takes the pointer.
#pragma once

#include "core/listener.h"
#include "gui/scheme.h"

#include <cstdint>

namespace ruvo {
class DeviceManager;
}

namespace ruvo::GUI {

class MenuManager : public IListener, public Scheme {
public:
    MenuManager(DeviceManager* device, std::int32_t width, std::int32_t height);
    // Removes its device callbacks.
    ~MenuManager() override = default;

    // Drops whatever it had registered, then takes the pointer events (released, pressed,
    // moved) and the application events (initialised, close) at the end of the device's list.
    void attachToDevice();

    // The last routed pointer event was taken by the GUI.
    bool isPointerOverGUI() const { return pointerOverGUI; }
    std::int32_t getLayerWidth() const { return layerWidth; }
    std::int32_t getLayerHeight() const { return layerHeight; }

    void onPointerMove(std::int32_t x, std::int32_t y) override;
    void onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) override;
    // Loads the skin once the device exists; the skin files come with the skins.
    void onApplicationInit() override {}
    void onApplicationClose() override {}

private:
    std::int32_t layerWidth = 0;
    std::int32_t layerHeight = 0;
    DeviceManager* deviceManager = nullptr; // the device it attaches to
    bool pointerOverGUI = false;
    std::int32_t pointerX = 0;
    std::int32_t pointerY = 0;
};

} // namespace ruvo::GUI
