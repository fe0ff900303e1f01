// grv::ISceneMessage: the front end as a game scene sees it while it loads and runs. Only the
// loading progress is declared so far; the front end's later screens add their slots after it.
#pragma once

#include <cstdint>

namespace grv {

class ISceneMessage {
public:
    // Sets the loading window's progress bar (0 to 100) and presents a frame, so a long load
    // stays visible.
    virtual void setLoadingProgress(std::uint8_t percent) = 0;

protected:
    // Never deleted through this interface: the front end owns itself.
    ~ISceneMessage() = default;
};

} // namespace grv
