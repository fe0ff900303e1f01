// grv::IGameScene: the small scene interface of the 3-D planet behind the front end's menus. It
// is a listener, so a scene may take device events straight from the device; the front end hands
// it its own input in the menu states and steps it every frame. The pointer operations do
// nothing here (the listener's defaults would log), load and update are every scene's own, and
// the other operations do nothing unless a scene gives them a meaning.
#pragma once

#include "core/listener.h"

#include <cstdint>

namespace grv {

class IGameScene : public ruvo::IListener {
public:
    IGameScene() = default;
    // The listener base takes away every device callback the scene registered.
    ~IGameScene() override = default;

    void onPointerMove(std::int32_t x, std::int32_t y) override;
    void onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) override;

    // Once, after construction.
    virtual void load() = 0;
    // Updates and draws the scene; once a frame while it stands behind the menus.
    virtual void update() = 0;
    virtual void onActivate();
    // Back to the scene's starting view (a scene hands back to the planet menu, the clouds
    // have covered the screen).
    virtual void resetView();
    // Takes away every device callback the scene registered.
    virtual void onDeactivate();
    // The planet menu is entered.
    virtual void onEnter();
    // A key record without its released flag.
    virtual void onKeyReleased(std::uint16_t key, std::int32_t modifier, std::uint16_t character);
    virtual void onKeyPressed(std::uint16_t key, std::int32_t modifier, std::uint16_t character);
    // A meaning of the scene's own; the front end sends none.
    virtual void onCommand(std::int32_t command, std::int32_t argument);
    // While true the planet menu is not drawn and Escape does not leave it.
    virtual bool isBusy();
};

} // namespace grv
