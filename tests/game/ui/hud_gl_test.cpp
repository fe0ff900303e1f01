// A picture of the HUD's own controls from the sample layout on the GL device: a goals strip
// of three goals, the last one reached, and a half-full combometer.
#include "game/support/scene_harness.h"
#include "gui/control_factory.h"
#include "gui/menu_manager.h"
#include "gui/skin.h"
#include "gui/window.h"
#include "resource/locale_manager.h"
#include "ui/combometer.h"
#include "ui/game_controls.h"

#include <gtest/gtest.h>

namespace {

// The part of a picture from (left, top), width x height.
d3d9test::Image crop(const d3d9test::Image& picture, int left, int top, int width, int height) {
    d3d9test::Image out;
    out.width = width;
    out.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.pixels.push_back(picture.at(left + x, top + y));
    return out;
}

class HudGl : public scenetest::SceneGlHarness {
protected:
    void TearDown() override {
        drawExtra = nullptr;
        ruvo::ContentManager::getInstance().releaseSkins(); // their atlases are this device's
        SceneGlHarness::TearDown();
    }
};

TEST_F(HudGl, AThreeGoalStripWithOneGoalReachedAndAHalfFullCombometer) {
    ruvo::GUI::ControlFactory& factory = ruvo::GUI::ControlFactory::instance();
    factory.registerType("GRVGoals", grv::createGoalsPanel);
    factory.registerType("GRVCombometer", grv::createCombometer);
    ruvo::LocaleManager::getInstance().Load();
    ASSERT_TRUE(ruvo::LocaleManager::getInstance().setLanguage("English"));
    profile().setStorageLevel(4);
    profile().addGoal(301, 5);
    profile().addGoal(grv::ProfileManager::kMoneyUid, 2000000);
    profile().addGoal(302, 1);
    ASSERT_TRUE(profile().addItem(301));
    ASSERT_TRUE(profile().addItem(301));
    ASSERT_TRUE(profile().addMoney(12500, 6, 0));
    ASSERT_TRUE(profile().addItem(302));

    auto manager = std::make_unique<ruvo::GUI::MenuManager>(&owner(), width, height);
    manager->setGameSkin();
    manager->onApplicationInit();
    manager->loadMenu("store/gui/hud_sample.ui", nullptr);
    ruvo::GUI::Window* window = manager->getWindow("hud_sample");
    ASSERT_NE(window, nullptr);
    auto* combometer =
        dynamic_cast<grv::Combometer*>(window->GetContainer()->FindChild("combometer"));
    ASSERT_NE(combometer, nullptr);
    combometer->SetPercent(50);
    manager->switchMenu("hud_sample");
    renderer->setClearColor(0xFF406080);
    drawExtra = [&] { manager->render(); };
    frames(30); // the first counters' jumps and the check mark's clip are over
    const d3d9test::Image shot = picture();
    drawExtra = nullptr;
    manager.reset();
    ASSERT_EQ(shot.width, 1280);

    // The strip, with room above it for the check mark's sparkles.
    const d3d9test::Image strip = crop(shot, 880, 560, 400, 160);
    EXPECT_TRUE(d3d9test::matchesPicture(strip, "hud_goals_strip"));
    EXPECT_TRUE(d3d9test::near(strip.at(10, 10), 0x406080)); // left of and above the strip
    // The reached goal's check mark over its icon, at the third row's centre.
    EXPECT_TRUE(d3d9test::near(shot.at(1227, 678), 0x40C838, 24));

    // The combometer, its numbers to its left: filled to half its height.
    const d3d9test::Image gauge = crop(shot, 0, 160, 112, 400);
    EXPECT_TRUE(d3d9test::matchesPicture(gauge, "hud_combometer"));
    EXPECT_FALSE(d3d9test::near(shot.at(80, 500), shot.at(80, 260), 24)); // filled, empty
}

} // namespace
