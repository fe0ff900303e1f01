// grv::ScenePlanet: the 3-D planet behind the main menu and the planet menu, made once with the
// front end and kept for the program's life. This first form draws nothing; the front end's
// states step it and hand it its input all the same.
#pragma once

#include "frontend/game_scene.h"

namespace grv {

class ISceneMessage;

class ScenePlanet : public IGameScene {
public:
    // owner is the front end; kept, not owned.
    explicit ScenePlanet(ISceneMessage* owner);

    void load() override;
    void update() override;

protected:
    ISceneMessage* owner;
};

} // namespace grv
