// A watcher for entity tests: registered with an entity (addRelatedObject), it writes its name
// to a log when the entity is deleted. Keep it alive longer than the entity it watches (a
// fixture member), so the entity never tells a watcher that is gone.
#pragma once

#include "world/entity.h"

#include <string>
#include <utility>
#include <vector>

namespace scenetest {

class Farewell : public grv::IEntityRelatedObjects {
public:
    Farewell(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void onEntityRemoved() override { log.push_back(name); }

private:
    std::vector<std::string>& log;
    std::string name;
};

} // namespace scenetest
