// grv::IHelpAchieveController: the owner that the achievements help tells when it is closed.
#pragma once

namespace grv {

class IHelpAchieveController {
public:
    virtual void closeHelpAchieve() = 0;

protected:
    ~IHelpAchieveController() = default;
};

} // namespace grv
