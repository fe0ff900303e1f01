// ruvo::Renderer: the engine's one render device, which the device manager creates, owns and
// drives. Only the operations the device manager calls are declared so far, in their order among
// the renderer's operations (the rest join them with the renderer itself).
#pragma once

namespace ruvo {

class DeviceManager;

class Renderer {
public:
    explicit Renderer(DeviceManager* owner) : owner(owner) {}
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    virtual ~Renderer() = default;

    // True when the extended Direct3D 9 interface is in use.
    virtual bool isDeviceEx() = 0;
    // Loads the device library and creates its object, before the window exists.
    virtual bool createDirect3D() = 0;
    // Creates the device on the owner's window; false stops the program.
    virtual bool onApplicationInit() = 0;
    // One frame: begin scene, event 5, end scene, present.
    virtual void renderFrame() = 0;
    // Resets the device for the owner's current size and mode.
    virtual int resetDevice() = 0;
    // Writes no file (base and Direct3D 9 alike).
    virtual void saveScreenshot(const char*) {}

    // 2: Direct3D 9, the only back end.
    int getRenderType() const { return renderType; }

protected:
    int renderType = 2;
    DeviceManager* owner;
};

} // namespace ruvo
