// The profile manager singleton.
#include "profile/profile_manager.h"

namespace grv {

ProfileManager& ProfileManager::getInstance() {
    static ProfileManager* instance = new ProfileManager;
    return *instance;
}

} // namespace grv
