// A skinned window drawn by the menu manager on the GL device: a panel of the sample skin as the
// window's background, nine-sliced over a larger rect, with its frame kept at its width.
#include "gui/menu_manager.h"
#include "gui/panel.h"
#include "gui/skin.h"
#include "gui/widget.h"
#include "gui/window.h"

#include "core/device_manager.h"
#include "gl_fixture.h"
#include "gl_frame.h"
#include "graphics/renderer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace ruvo::GUI;

TEST(WidgetGl, SkinnedWindowWithASkinnedBackground) {
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    d3d9test::Image picture;
    guitest::runOneFrame(128, 96, [&] {
        ruvo::Renderer& renderer = *device.getRenderer();
        MenuManager manager(&device, 128, 96);
        manager.onApplicationInit(); // the default skin
        Window* window = guitest::shownWindow(manager);
        window->set_positioning(POSITIONING_ABSOLUTE);
        window->SetRect(16, 16, 112, 80);
        auto* background = new Panel("background", window->GetContainer());
        background->SetSkin(manager.getSkin(), "default");
        window->GetContainer()->AddChild(background); // percent rect 0..1 of the whole window
        background->set_positioning(POSITIONING_ABSOLUTE);
        background->SetRect(16, 16, 112, 80);
        renderer.setClearColor(0xFF808080);
        renderer.clear();
        manager.render();
        renderer.flush();
        picture = d3d9test::readRenderTarget(renderer.getDevice());
    });

    ASSERT_EQ(picture.width, 128);
    EXPECT_TRUE(d3d9test::matchesPicture(picture, "gui_skinned_window"));
    const std::uint32_t clear = picture.at(4, 4);
    EXPECT_TRUE(d3d9test::near(clear, 0x808080));
    EXPECT_TRUE(d3d9test::near(picture.at(8, 48), clear)); // left of the window
    // The frame keeps its 3 pixels: the atlas's edge colour, then the blended panel colour.
    EXPECT_TRUE(d3d9test::near(picture.at(17, 48), 0x1E2D4B, 4));
    EXPECT_TRUE(d3d9test::near(picture.at(111, 48), 0x1E2D4B, 4));
    EXPECT_TRUE(d3d9test::near(picture.at(64, 17), 0x1E2D4B, 4));
    const std::uint32_t inside = picture.at(64, 48);
    EXPECT_TRUE(d3d9test::near(picture.at(20, 20), inside));
    EXPECT_TRUE(d3d9test::near(picture.at(108, 76), inside));
    EXPECT_FALSE(d3d9test::near(inside, clear, 8));
    EXPECT_FALSE(d3d9test::near(inside, 0x1E2D4B, 8));
}

} // namespace
