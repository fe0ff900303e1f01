// grv::LoadingScreen: the handler of the GUI window "loading_window" (layout
// "store/gui/loading.ui"). It does nothing itself: the front-end manager sets the window's
// picture, progress bar and labels and runs its fades.
#pragma once

#include "gui/menu_handler.h"

#include <cstdint>

namespace grv {

class LoadingScreen : public ruvo::GUI::MenuHandler {
public:
    void onShow() override {}
    void onHide() override {}
    void onUpdate(ruvo::GUI::Container*) override {}
    void onEvent(ruvo::GUI::Control*, std::int32_t, std::int32_t, std::int32_t,
                 std::int32_t) override {}
};

} // namespace grv
