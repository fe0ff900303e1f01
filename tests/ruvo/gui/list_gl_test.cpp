// A grid list of skinned panels on the GL device, cut at its edges by its scissor rect, its
// slider drawn over the items.
#include "gui/list.h"
#include "gui/menu_manager.h"
#include "gui/panel.h"
#include "gui/window.h"

#include "gl_fixture.h"
#include "gl_frame.h"
#include "graphics/renderer.h"
#include "text_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace ruvo::GUI;

TEST(ListGl, GridListClippedByItsScissor) {
    guitest::useTestLanguages();
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    d3d9test::Image picture;
    guitest::runOneFrame(200, 140, [&] {
        ruvo::Renderer& renderer = *device.getRenderer();
        MenuManager manager(&device, 200, 140);
        manager.onApplicationInit();
        Window* window = guitest::shownWindow(manager);
        auto* list = new List("goods", window->GetContainer());
        list->set_positioning(POSITIONING_ABSOLUTE);
        list->SetRect(20, 20, 180, 120); // 160 x 100
        list->SetSkin(manager.getSkin(), "ignored");
        list->SetGridLayout();
        list->SetRowHeight(0.6f); // rows of 60: the second is cut at the bottom
        for (int i = 0; i < 7; ++i) {
            auto* item = new Panel(("item" + std::to_string(i)).c_str(), list->GetPartParent());
            item->SetRect(0, 0, 0.25f, 0.6f);
            item->SetSkin(manager.getSkin(), "default");
            list->AddItem(item);
        }
        window->GetContainer()->AddChild(list);
        renderer.setClearColor(0xFF808080);
        renderer.clear();
        manager.render();
        renderer.flush();
        picture = d3d9test::readRenderTarget(renderer.getDevice());
    });
    ASSERT_EQ(picture.width, 200);
    EXPECT_TRUE(d3d9test::matchesPicture(picture, "gui_grid_list"));
    const std::uint32_t clear = 0x808080;
    EXPECT_TRUE(d3d9test::near(picture.at(10, 70), clear));      // left of the list
    EXPECT_TRUE(d3d9test::near(picture.at(40, 130), clear));     // below it: the row is cut
    EXPECT_FALSE(d3d9test::near(picture.at(40, 110), clear, 8)); // the second row, inside
    EXPECT_FALSE(d3d9test::near(picture.at(40, 50), clear, 8));  // the first row
    EXPECT_TRUE(d3d9test::near(picture.at(150, 110), clear));    // after the seventh item
    // The slider lies over the fourth item, not under it.
    EXPECT_FALSE(d3d9test::near(picture.at(160, 60), picture.at(120, 50), 24));
}

} // namespace
