// grv::IScreenManager: where menus and scenes queue a front-end request (which screen or scene
// comes next). The front end carries out the request at the start of its next frame; a later
// request replaces one not yet carried out.
#pragma once

#include <cstdint>

namespace grv {

class IScreenManager {
public:
    virtual void setRequest(std::int32_t request) = 0;

protected:
    // Never deleted through this interface: the front end owns itself.
    ~IScreenManager() = default;
};

} // namespace grv
