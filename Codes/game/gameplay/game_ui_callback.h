// grv::IGameUICallback: what the level's in-game menu asks of the level: it reports the GUI
// events of its controls, which the level turns into game events, and reads the tutorial's
// state and action locks before it lets the player act.
#pragma once

#include <cstdint>

namespace ruvo::GUI {
class Control;
} // namespace ruvo::GUI

namespace grv {

class IGameUICallback {
public:
    // Every GUI event of the menu (ruvo::GUI::EventType), with the values the event carries.
    virtual void onControlEvent(ruvo::GUI::Control* control, std::int32_t type, std::int32_t x,
                                std::int32_t y, std::int32_t extra) = 0;
    virtual bool isTutorialActive() = 0;
    // Action locks 0 to 29; any other index reads as open.
    virtual bool isActionLocked(std::int32_t index) = 0;
    virtual bool isActionAllowed(std::int32_t index) = 0;
    // The player leaves the level.
    virtual void quitLevel() = 0;

protected:
    // Never deleted through this interface: the level owns its menu.
    ~IGameUICallback() = default;
};

} // namespace grv
