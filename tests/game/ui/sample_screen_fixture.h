// A game screen on the screen driver (game/support/screen_driver.h) as the game has it: the
// game's popup class registered and the sample store's English texts.
#pragma once

#include "game/support/screen_driver.h"
#include "gui/control_factory.h"
#include "resource/locale_manager.h"
#include "ui/popup.h"

#include <gtest/gtest.h>

namespace screentest {

class SampleScreenTest : public scenetest::ScreenDriver {
protected:
    void SetUp() override {
        scenetest::ScreenDriver::SetUp();
        if (HasFatalFailure())
            return;
        ruvo::GUI::ControlFactory::instance().registerType("GRVPopup", grv::createPopup);
        ruvo::LocaleManager::getInstance().Load();
        ASSERT_TRUE(ruvo::LocaleManager::getInstance().setLanguage("English"));
    }
};

} // namespace screentest
