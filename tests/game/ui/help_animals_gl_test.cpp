// A picture of the animal encyclopedia on the GL device at 640 x 360 with every animal listed
// and the chicken selected: the first page's five live previews, the chicken large with its
// heading, its text and the egg it gives.
#include "ui/help_animals.h"

#include "sample_screen_fixture.h"

#include "gui/image.h"
#include "platform/d3d9/gl_fixture.h"
#include "ui/help_animals_controller.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class NoOwner : public grv::IHelpAnimalsController {
public:
    void closeHelpAnimals() override {}
};

class HelpAnimalsGl : public screentest::SampleScreenGlTest {
protected:
    HelpAnimalsGl() {
        width = 640;
        height = 360;
    }
    void TearDown() override {
        deleteMenus(); // the windows, then the screen with its previews, before the device
        help.reset();
        SampleScreenGlTest::TearDown();
    }

    NoOwner owner;
    std::unique_ptr<grv::HelpAnimals> help;
};

TEST_F(HelpAnimalsGl, TheFirstPageWithTheChickenSelected) {
    profile().setHintsOff(true);
    help = openInMenus<grv::HelpAnimals>(&owner, "help-animals");
    frame();
    ASSERT_EQ(help->getSelectedAnimal(), 1);

    const d3d9test::Image shot = picture();
    ASSERT_EQ(shot.width, 640);
    EXPECT_TRUE(d3d9test::matchesPicture(shot, "grv_help_animals"));

    // The large picture is the chicken's preview: drawn into, so not all one colour.
    auto* selected = dynamic_cast<ruvo::GUI::Image*>(find("animals-image-selected"));
    ASSERT_NE(selected, nullptr);
    const ruvo::Rect at = selected->GetAbsoluteRect();
    const std::uint32_t corner = shot.at(int(at.left) + 2, int(at.top) + 2);
    int differing = 0;
    for (int y = int(at.top); y < int(at.bottom); y += 4)
        for (int x = int(at.left); x < int(at.right); x += 4)
            differing += d3d9test::near(shot.at(x, y), corner, 24) ? 0 : 1;
    EXPECT_GT(differing, 20) << "the chicken is missing from its picture";
}

} // namespace
