// grv::IMainMenu: the front-end manager as its menus see it, one object that is the scenes'
// message sink, the screen manager and the owner of the options screen.
#pragma once

#include "frontend/scene_message.h"
#include "frontend/screen_manager.h"
#include "ui/options_controller.h"

namespace grv {

class IMainMenu : public ISceneMessage, public IScreenManager, public IOptionsController {
protected:
    ~IMainMenu() = default;
};

} // namespace grv
