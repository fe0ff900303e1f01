// The planet scene.
#include "frontend/scene_planet.h"

namespace grv {

ScenePlanet::ScenePlanet(ISceneMessage* owner_) : owner(owner_) {}

void ScenePlanet::load() {}

void ScenePlanet::update() {}

} // namespace grv
