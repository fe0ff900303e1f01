// The sample HUD layout: the game's gauge and goals strip made from the game skin by their
// layout class names, with everything they load present in the sample store.
#include "gui/control_factory.h"
#include "gui/image.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "hud_fixture.h"
#include "resource/mo_mesh.h"
#include "ui/combometer.h"
#include "ui/game_controls.h"
#include "ui/goals_panel.h"

#include <gtest/gtest.h>

namespace {

// Adds nothing to the shared fixture but a suite name of its own; the window, the loaded skin and
// the order of release come from HudTest.
class HudLayoutTest : public hudtest::HudTest {};

TEST_F(HudLayoutTest, TheSampleLayoutMakesBothControlsFromTheGameSkinWithoutAComplaint) {
    // The layout names its controls by class, so both creators have to be registered before
    // loadMenu reads it.
    ruvo::GUI::ControlFactory& factory = ruvo::GUI::ControlFactory::instance();
    factory.registerType("GRVGoals", grv::createGoalsPanel);
    factory.registerType("GRVCombometer", grv::createCombometer);
    // Opened before the manager exists, so that complaints from the skin, the start-up and the
    // layout are all caught.
    testsupport::LogCapture log;
    ruvo::GUI::MenuManager manager(&owner(), 1280, 720);
    manager.setGameSkin();
    manager.onApplicationInit();
    manager.loadMenu("store/gui/hud_sample.ui", nullptr);
    ruvo::GUI::Window* window = manager.getWindow("hud_sample");
    ASSERT_NE(window, nullptr);
    ruvo::GUI::Container* c = window->GetContainer();

    // The cast gives null both when there is no such child and when it was made as another class,
    // so the one assertion below covers both.
    auto* combometer = dynamic_cast<grv::Combometer*>(c->FindChild("combometer"));
    ASSERT_NE(combometer, nullptr);
    EXPECT_EQ(combometer->GetOrientation(), 1);
    for (ruvo::GUI::SkinnedControl* part :
         {combometer->GetBodyPart(), combometer->GetScalePart(), combometer->GetUpBodyPart()})
        EXPECT_NE(part->GetCurrentState(), nullptr);
    EXPECT_NE(combometer->GetBodyPart()->GetCurrentState()->font, nullptr);
    EXPECT_NE(combometer->GetGraduation()->GetTexture(), nullptr);

    auto* goals = dynamic_cast<grv::GoalsPanel*>(c->FindChild("goals"));
    ASSERT_NE(goals, nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(goals->GetRowControl(i)->GetCurrentState(), nullptr) << "row " << i;
    EXPECT_NE(goals->GetRowControl(0)->GetCurrentState()->font, nullptr);
    // Every slot's two models came with their clip, started.
    for (int i = 0; i < grv::GoalsPanel::kSlotCount; ++i) {
        // The pointers are asserted because the lines after them read through them. A model
        // without its clip would stop the test here.
        const grv::GoalsPanel::Slot& slot = goals->GetSlot(i);
        for (const ruvo::MOModel* model : {slot.effectModel.get(), slot.checkModel.get()}) {
            ASSERT_NE(model, nullptr);
            EXPECT_GT(model->getMeshCount(), 0);
            ASSERT_NE(model->currentAnimation, nullptr);
            EXPECT_EQ(model->currentAnimation->getAnimationName(), "process");
            EXPECT_EQ(model->playing, 1);
        }
    }
    // A missing resource may leave nothing but a line in the log, so these phrases are searched
    // for in all that was logged up to here.
    for (const char* complaint : {"not found", "Undefined control class", "does not described",
                                  "Can't", "failed", "Not_Found", "does not exist"})
        EXPECT_FALSE(log.contains(complaint)) << complaint << "\n" << log.text();

    // One drawing pass over the loaded window; its picture is not compared here.
    manager.switchMenu("hud_sample");
    manager.render();
}

TEST_F(HudLayoutTest, AGoalsPanelWithoutItsSkinSaysSoAndKeepsItsLooks) {
    // Made directly, without the factory or a layout, so its rows have no look until SetSkin finds
    // one.
    grv::GoalsPanel panel("goals", &screen);
    testsupport::LogCapture log;
    panel.SetSkin(skin, "nowhere");
    // Exactly one message for the whole panel, not one for each of its three rows.
    EXPECT_EQ(log.count("GRV::GoalsPanel::SetSkin() Skin 'nowhere' not found in container\n"), 1)
        << log.text();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(panel.GetRowControl(i)->GetElement(), nullptr) << "row " << i;
    // The rows' looks, never the panel's own body.
    panel.SetSkin(skin, "goals");
    // Still null after a successful SetSkin, as the entry's three elements go to the rows.
    EXPECT_EQ(panel.GetElement(), nullptr);
    ruvo::GUI::SkinControl* entry = skin->FindSkin(ruvo::GUI::CONTROL_PANEL, "goals");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(panel.GetRowControl(0)->GetElement(), entry->GetElement("panel-first"));
    EXPECT_EQ(panel.GetRowControl(1)->GetElement(), entry->GetElement("panel-second"));
    EXPECT_EQ(panel.GetRowControl(2)->GetElement(), entry->GetElement("panel-third"));
    panel.SetSkin(skin, "nowhere"); // an unknown name later leaves them as they are
    EXPECT_EQ(panel.GetRowControl(2)->GetElement(), entry->GetElement("panel-third"));
}

} // namespace
