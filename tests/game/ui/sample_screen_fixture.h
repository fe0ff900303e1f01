// A game screen on the screen driver (game/support/screen_driver.h) as the game has it: the
// game's popup class registered and the sample store's English texts; SampleScreenTest on the
// recording device, SampleScreenGlTest on the GL device.
#pragma once

#include "game/support/screen_driver.h"
#include "gui/control_factory.h"
#include "resource/locale_manager.h"
#include "ui/popup.h"

#include <gtest/gtest.h>

#include <memory>

namespace screentest {

template <class Driver> class SampleScreenOn : public Driver {
protected:
    void SetUp() override {
        Driver::SetUp();
        if (::testing::Test::HasFatalFailure())
            return;
        ruvo::GUI::ControlFactory::instance().registerType("GRVPopup", grv::createPopup);
        ruvo::LocaleManager::getInstance().Load();
        ASSERT_TRUE(ruvo::LocaleManager::getInstance().setLanguage("English"));
    }

    // A screen of the driver's menu manager, as the front end has it: made with its owner,
    // loaded, its window switched to, shown and drawn once.
    template <class Screen, class Owner>
    std::unique_ptr<Screen> openInMenus(Owner* owner, const char* window) {
        auto screen = std::make_unique<Screen>(owner, &this->menus());
        screen->load();
        this->menus().switchMenu(window);
        this->useScreen(screen.get());
        screen->show(true);
        this->frame();
        return screen;
    }
};

// Classes, not aliases, so that their names are the bases' names in the fixtures made on them.
class SampleScreenTest : public SampleScreenOn<scenetest::ScreenDriver> {};
class SampleScreenGlTest : public SampleScreenOn<scenetest::ScreenGlDriver> {};

} // namespace screentest
