// grv::IHelpAnimalsController: the owner that the animals help tells when it is closed.
#pragma once

namespace grv {

class IHelpAnimalsController {
public:
    virtual void closeHelpAnimals() = 0;

protected:
    ~IHelpAnimalsController() = default;
};

} // namespace grv
