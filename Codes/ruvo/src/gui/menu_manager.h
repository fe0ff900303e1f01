// ruvo::GUI::MenuManager: owns a set of windows loaded from layout files, shows one of them at
// a time, routes pointer and key input to the shown window, draws it each frame in a 2-D pass
// and reloads every layout for a new window size. The application keeps one for the whole
// program, attached to the device for pointer and application events; every game screen makes
// its own for its own layouts and feeds it input itself. Main thread only.
//
// Conventions the game's screens rely on:
// - switchMenu takes effect at the next render: the old window's handler gets onHide, the new
//   one's onShow; the last switch asked for before a frame wins.
// - A layout "store/gui/x.ui" is read from "store/gui/<width>x<height>/x.ui" when that copy
//   exists for the current window size.
// - isPointerOverGUI tells whether the GUI took the last routed pointer event; the handlers'
//   own pointer operations (MenuHandler) return the same kind of answer.
// - The developer overlay is drawn when the file "plowtinkered.jovs" lies in the executable's
//   folder when the manager is made.
#pragma once

#include "core/listener.h"
#include "gui/control.h"
#include "gui/scheme.h"

#include <cstdint>
#include <string>

namespace ruvo {
class DeviceManager;
}

namespace ruvo::GUI {

class Container;
class MenuHandler;
class Window;

// The developer marker file's name.
inline constexpr const char* kDeveloperMarkerFile = "plowtinkered.jovs";
// Where managers look for it: the executable's folder unless a test points elsewhere.
std::string developerMarkerPath();
void setDeveloperMarkerFolder(const std::string& folder); // empty: the executable's folder

// The 2-D layer the windows lie on.
class Layer {
public:
    // Both sides non-zero, else logged and the old size kept.
    void SetSize(std::int32_t width, std::int32_t height);
    std::int32_t getLayerWidth() const { return layerWidth; }
    std::int32_t getLayerHeight() const { return layerHeight; }

protected:
    std::int32_t layerWidth = 0;
    std::int32_t layerHeight = 0;
};

class MenuManager : public IListener, public ParentControl, public Scheme, public Layer {
public:
    // Also makes the GUI the content manager's skin and font loader.
    MenuManager(DeviceManager* device, std::int32_t width, std::int32_t height);
    // The layer size stays 0 until the first GetAreaRect or render.
    explicit MenuManager(DeviceManager* device);
    // Removes its device callbacks; the scheme deletes the windows.
    ~MenuManager() override;

    // Drops whatever it had registered, then takes the pointer events (released, pressed,
    // moved) and the application events (initialised, close) at the end of the device's list.
    void attachToDevice();

    // Reads a layout and registers its window under the window's name; logged when the file
    // is missing. Virtual so that tests can watch what their screens load.
    virtual void loadMenu(const std::string& file, MenuHandler* handler);
    // A window from a layout, renamed and handled by handler, not registered: the caller owns
    // it. Null when the file is missing or cannot be read.
    Window* loadTemplateWindow(const std::string& file, const char* newName, MenuHandler* handler);
    // Shown at the next render; an unknown name is logged and changes nothing.
    void switchMenu(const std::string& name);
    // Null (logged) for an unknown name.
    Window* getWindow(const std::string& name);
    // The frame step: the pending switch, the handler's onUpdate, then the window in 2-D.
    void render();
    // Every registered layout read again for the current window size; the windows keep their
    // state and handlers and take only the new geometry. Stops at the first missing file.
    void reloadInterfaces(std::int32_t width, std::int32_t height);
    // To the shown window's container.
    void onKeyReleased(const KeyEvent& key);
    void onKeyPressed(const KeyEvent& key);
    bool isPointerOverGUI() const { return pointerOverGUI; }
    // The resolution-specific copy of a layout path when it exists, else the path.
    std::string resolvePath(const std::string& path);

    void setOrthoProjection();
    void restoreProjection();

    // IListener.
    void onPointerMove(std::int32_t x, std::int32_t y) override;
    void onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) override;
    // Loads the scheme's skin once the device exists.
    void onApplicationInit() override;
    void onApplicationClose() override {}

    // ParentControl: the current window size; windows on the layer have no 3-D matrices.
    Rect GetAreaRect() override;
    const Matrix4f* GetWorldMatrix() override { return nullptr; }
    const Matrix4f* GetViewMatrix() override { return nullptr; }
    const Matrix4f* GetProjectionMatrix() override { return nullptr; }

    Container* getActive() const { return active; }
    Container* getPending() const { return pending; }
    bool isDeveloper() const { return developer; }
    std::int32_t getPointerX() const { return pointerX; }
    std::int32_t getPointerY() const { return pointerY; }

private:
    DeviceManager& deviceRef() const;
    // The developer overlay: version, frame rate, window size, pointer, quality.
    void drawOverlay();
    void routePointer(std::int32_t type, std::int32_t x, std::int32_t y, std::int32_t button);
    Container* containerOf(const std::string& name);

    Container* active = nullptr; // container parts of registered windows
    Container* pending = nullptr;
    DeviceManager* deviceManager = nullptr; // the device it attaches to
    bool developer = false;
    bool pointerOverGUI = false;
    std::int32_t pointerX = 0;
    std::int32_t pointerY = 0;
};

} // namespace ruvo::GUI
