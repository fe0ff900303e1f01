// The names a screen's notifications hold, for tests of the notices a level shows: the queued
// bubbles in queue order, and the shown notifications (arrows) in list order.
#pragma once

#include "ui/notifications.h"

#include <memory>
#include <string>
#include <vector>

namespace scenetest {

inline std::vector<std::string>
namesOf(const std::vector<std::unique_ptr<grv::NotifyControl>>& list) {
    std::vector<std::string> names;
    for (const std::unique_ptr<grv::NotifyControl>& notice : list)
        if (!notice->isFinished())
            names.push_back(notice->getName());
    return names;
}

inline std::vector<std::string> queuedNotices(const grv::UINotifications& notices) {
    return namesOf(notices.getQueued());
}

inline std::vector<std::string> shownNotices(const grv::UINotifications& notices) {
    return namesOf(notices.getShown());
}

} // namespace scenetest
