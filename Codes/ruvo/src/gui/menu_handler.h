// ruvo::GUI::MenuHandler: the base of every game screen and dialog. The window loaded for a
// handler sends it show, hide, per-frame and event calls; the screen forwards its own pointer
// input and window resizes through the rest.
#pragma once

#include <cstdint>

namespace ruvo::GUI {

class Container;
class Control;

class MenuHandler {
public:
    // deletable: a window whose container owns its handler deletes the handler with itself.
    explicit MenuHandler(bool deletable = false) : deletable(deletable) {}
    MenuHandler(const MenuHandler&) = delete;
    MenuHandler& operator=(const MenuHandler&) = delete;
    virtual ~MenuHandler() = default;

    virtual void setIntProperty(const char*, std::int32_t) {}
    virtual void setFloatProperty(const char*, float) {}
    virtual std::int32_t getIntProperty(const char*) { return 0; }
    virtual float getFloatProperty(const char*) { return 0.0f; }
    // Its window became the active one / stopped being active.
    virtual void onShow() {}
    virtual void onHide() {}
    // Before the window's children are drawn, when the window's render hook is on.
    virtual void render() {}
    // The screen loads its layouts here.
    virtual void load() {}
    // Once per frame with the active container, before it is drawn.
    virtual void onUpdate(Container* container) = 0;
    // A GUI event (EventType, container.h). sender is the control concerned; it is null only
    // for key events with nothing focused. The three values by event:
    //   1 to 10 (pointer events): a = x, b = y in window pixels, c = 0.
    //   11, 12 (key released, pressed): a = the virtual-key code, b = the modifier (256 left
    //     Alt, 512 right Alt), c = the character (UTF-16 unit, 0 for none).
    //   13 (track bar changed): a and b carry two floats, the track bar's value and the
    //     pointer's x, as their bits; read them back with eventFloat (container.h). c = 0.
    virtual void onEvent(Control* sender, std::int32_t type, std::int32_t a, std::int32_t b,
                         std::int32_t c) = 0;
    // The screen's own pointer input; true when the screen took the event.
    virtual bool onPointerMove(std::int32_t, std::int32_t) { return false; }
    virtual bool onPointerUp(std::int32_t, std::int32_t, std::int32_t) { return false; }
    virtual bool onPointerDown(std::int32_t, std::int32_t, std::int32_t) { return false; }
    // The window's container scales its children to the new window size.
    virtual void onResize(std::int32_t width, std::int32_t height);

    bool isDeletable() const { return deletable; }
    Container* getWindow() const { return window; }
    void setWindow(Container* value) { window = value; }

protected:
    Container* window = nullptr; // the container part of the handler's window, when set
    bool deletable = false;
};

} // namespace ruvo::GUI
