// grv::ISceneMessage: the front end as a game scene or a menu sees it: the loading progress of a
// scene being built, menu commands that become front-end requests, opening a story scene, and
// the front end's screen state.
#pragma once

#include <cstdint>

namespace grv {

class ISceneMessage {
public:
    // Sets the loading window's progress bar (0 to 100) and presents a frame, so a long load
    // stays visible.
    virtual void setLoadingProgress(std::uint8_t percent) = 0;
    // A menu command (a scene kind to play or visit, a story, the credits) queued as the request
    // it stands for; the second value is not used.
    virtual void onMenuCommand(std::int32_t command, std::int32_t argument) = 0;
    // Plays story scene 1 to 18.
    virtual void openBrief(std::int32_t story) = 0;
    // The front end's FrontEndState.
    virtual std::int32_t getScreenState() = 0;

protected:
    // Never deleted through this interface: the front end owns itself.
    ~ISceneMessage() = default;
};

} // namespace grv
