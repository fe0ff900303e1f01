// ruvo::StubRenderer: the stand-in back end the device manager runs on until the Direct3D 9
// renderer exists. Its frame begins a scene, raises event 5 and presents; it draws nothing.
#pragma once

#include "graphics/renderer.h"

namespace ruvo {

class StubRenderer : public Renderer {
public:
    explicit StubRenderer(DeviceManager* owner) : Renderer(owner) {}

    bool isDeviceEx() override { return false; }
    bool createDirect3D() override { return true; }
    // False while failInitialisation is set (tests reach the owner's failure path with it).
    bool onApplicationInit() override;
    void renderFrame() override;
    int resetDevice() override { return 0; }

    bool isInScene() const { return inScene; }
    int getPresentCount() const { return presents; }

    static bool failInitialisation;

private:
    void present();

    bool inScene = false;
    int presents = 0;
};

} // namespace ruvo
