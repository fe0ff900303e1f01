// A picture of three hint bubbles on the GL device at 640 x 360: a workshop's production with
// its three icons, the storage grid with two kinds of goods, and a level's gold medal framed by
// the small wood without the wooden body.
#include "ui/hint.h"

#include "game/support/screen_driver.h"
#include "gui/image.h"
#include "platform/d3d9/gl_fixture.h"
#include "resource/locale_manager.h"

#include <gtest/gtest.h>

namespace {

using grv::Hint;
using grv::HintPart;

class HintGl : public scenetest::ScreenGlDriver {
protected:
    HintGl() {
        width = 640;
        height = 360;
    }

    Hint& makeHint(float left, float top, std::int32_t layout) {
        auto* hint = new Hint(root->GetContainer());
        root->GetContainer()->AddChild(hint);
        hint->setLayout(layout);
        hint->set_left(left);
        hint->set_top(top);
        hint->applyVisible(true);
        return *hint;
    }

    scenetest::RecordingScreen screen; // outlives the menus, which tear-down deletes
    ruvo::GUI::Window* root = nullptr;
};

TEST_F(HintGl, ProductionStorageAndMedalBubbles) {
    ruvo::LocaleManager::getInstance().Load();
    ASSERT_TRUE(ruvo::LocaleManager::getInstance().setLanguage("English"));
    root = openMenu("store/gui/hint_sample.ui", "hints", screen);
    ASSERT_NE(root, nullptr);

    Hint& production = makeHint(0.02f, 0.05f, 0);
    production.setIcon1(301);
    production.setIcon2(302);
    production.setIcon3(307);
    production.setText(u"$animal_buy_info_product");
    production.setTime(75000);
    production.set_left(0.02f); // the production layout has a place of its own
    production.set_top(0.05f);

    profile().setStorageLevel(1);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(profile().addItem(301)); // 10 cells
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(profile().addItem(309)); // 15 cells
    Hint& storage = makeHint(0.3f, 0.05f, 2);

    Hint& medal = makeHint(0.65f, 0.05f, 10);
    medal.setText(u"$level_1_warm_welcome");
    medal.setTime(95000);
    medal.setMedalLayout(3);

    const d3d9test::Image shot = picture();
    ASSERT_EQ(shot.width, 640);
    EXPECT_TRUE(d3d9test::matchesPicture(shot, "grv_hint_bubbles"));

    // The production's wooden body: its dark rim at the left edge, its wood inside.
    const ruvo::Rect body = production.GetAbsoluteRect();
    const int middle = int(body.top + (body.bottom - body.top) / 2);
    EXPECT_TRUE(d3d9test::near(shot.at(int(body.left) + 1, middle), 0x5A3A1C, 24));
    // The first storage cell shows the egg's tile, the 11th the pig's (column 2, row 0).
    const ruvo::Rect grid = storage.GetAbsoluteRect();
    const float w = grid.right - grid.left, h = grid.bottom - grid.top;
    const auto cellCentre = [&](int column, int row) {
        return std::pair<int, int>{int(grid.left + (0.028986f + column * 0.09565f + 0.047f) * w),
                                   int(grid.top + (0.054054f + row * 0.17838f + 0.089f) * h)};
    };
    auto [ex, ey] = cellCentre(0, 0);
    EXPECT_TRUE(d3d9test::near(shot.at(ex, ey), 0xF4ECD8, 24));
    auto [px, py] = cellCentre(2, 0);
    EXPECT_TRUE(d3d9test::near(shot.at(px, py), 0xF0A0A0, 24));
    // After the 25 cells: the body's wood, no cell.
    auto [fx, fy] = cellCentre(7, 2);
    EXPECT_FALSE(d3d9test::near(shot.at(fx, fy), 0xF4ECD8, 24));
    EXPECT_FALSE(d3d9test::near(shot.at(fx, fy), 0xF0A0A0, 24));
    // The gold cup.
    const ruvo::Rect cup = medal.part(HintPart::Cup)->GetAbsoluteRect();
    EXPECT_TRUE(d3d9test::near(shot.at(int(cup.left + (cup.right - cup.left) * 0.5f),
                                       int(cup.top + (cup.bottom - cup.top) * 0.3f)),
                               0xF0C030, 40));
    // Around the bubbles, the plain grey of the empty screen.
    EXPECT_TRUE(d3d9test::near(shot.at(320, 300), 0x808080));
}

} // namespace
