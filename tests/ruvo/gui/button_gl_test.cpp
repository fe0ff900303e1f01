// Buttons with a caption and a glyph in their idle, hover and pressed states, drawn from the
// sample skin on the GL device.
#include "gui/button.h"
#include "gui/font.h"
#include "gui/menu_manager.h"
#include "gui/skin.h"
#include "gui/window.h"

#include "gl_fixture.h"
#include "gl_frame.h"
#include "graphics/renderer.h"
#include "resource/resource_manager.h"
#include "text_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace ruvo::GUI;

TEST(ButtonGl, CaptionAndGlyphInIdleHoverAndPressedStates) {
    guitest::useTestLanguages();
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    d3d9test::Image picture;
    guitest::runOneFrame(384, 128, [&] {
        ruvo::Renderer& renderer = *device.getRenderer();
        MenuManager manager(&device, 384, 128);
        manager.onApplicationInit(); // the default skin and its font
        Window* window = guitest::shownWindow(manager);
        const std::int32_t states[3] = {STATE_IDLE, STATE_HOVER, STATE_PRESSED};
        for (int i = 0; i < 3; ++i) {
            auto* button = new Button(("b" + std::to_string(i)).c_str(), window->GetContainer());
            button->set_positioning(POSITIONING_ABSOLUTE);
            button->SetRect(12.0f + 124.0f * i, 24, 124.0f + 124.0f * i, 104);
            button->SetSkin(manager.getSkin(), "default");
            button->SetGlyph("store/textures/ui/sample_icon");
            button->SetProperty("glyphScale", "0.5");
            button->SetPadding(0.5f, 0.0f, 0.0f, 0.0f); // the caption right of the glyph
            button->SetCaptionF(u"%s", u"OK");
            button->SetState(states[i]);
            window->GetContainer()->AddChild(button);
        }
        // Readable in this small window: 64 / 16 x 128 / 768.
        manager.getSkin()->GetDefaultFont()->SetSize(64);
        renderer.setClearColor(0xFF303030);
        renderer.clear();
        manager.render();
        // The window switch reset the states: set them again for the picture.
        for (int i = 0; i < 3; ++i)
            window->GetContainer()->GetChildren()[i]->SetState(states[i]);
        renderer.flush();
        renderer.clear();
        manager.render();
        renderer.flush();
        picture = d3d9test::readRenderTarget(renderer.getDevice());
    });
    ASSERT_EQ(picture.width, 384);
    EXPECT_TRUE(d3d9test::matchesPicture(picture, "gui_buttons"));
    // Three different bodies, the same glyph in each.
    const std::uint32_t idle = picture.at(20, 90);
    const std::uint32_t hover = picture.at(144, 90);
    const std::uint32_t pressed = picture.at(268, 90);
    EXPECT_FALSE(d3d9test::near(idle, hover, 8));
    EXPECT_FALSE(d3d9test::near(idle, pressed, 8));
    EXPECT_TRUE(d3d9test::near(picture.at(4, 4), 0x303030));
}

} // namespace
