// The outfit choice on the screen driver with the sample store: the glyphs and the checked
// button by the avatar's gender and outfit, OK storing the choice (and the language's gender
// variant), the close button storing nothing, and codes outside the table.
#include "ui/customization.h"

#include "sample_screen_fixture.h"

#include "gui/button.h"
#include "profile/profile_manager.h"
#include "resource/locale_manager.h"
#include "resource/resource_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using ruvo::GUI::CheckButton;

// Drives one outfit popup through real clicks and frames. An avatar code packs both choices: code
// / 3 is the gender and code % 3 + 1 the button, so 5 is gender 1, button 3.
class CustomizationTest : public screentest::SampleScreenTest {
protected:
    void SetUp() override {
        SampleScreenTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so it has to be checked
        // here before the screen is built on a half-made fixture.
        if (HasFatalFailure())
            return;
        screen = std::make_unique<grv::Customization>();
        screen->load();
        useScreen(screen.get(), screen->getMenuManager());
        frame();
        ASSERT_EQ(activeWindow(), "customization");
    }
    void TearDown() override {
        screen.reset(); // its own manager, before the device goes
        // The locale manager is shared by the whole process, so a suffix left by OK would
        // otherwise carry over into later tests.
        ruvo::LocaleManager::getInstance().genderSuffix.clear();
        SampleScreenTest::TearDown();
    }

    // The avatar is stored first because the popup takes its gender and checked button from the
    // profile when it is shown.
    void open(std::int32_t avatar) {
        profile().setAvatar(avatar);
        screen->showPopup(true);
        frame();
    }
    // Null when the control is absent or is not a check button.
    CheckButton* button(int k) {
        return dynamic_cast<CheckButton*>(find("button-custom-" + std::to_string(k)));
    }
    // Which of the three is checked, 1..3; 0 for none, -1 for more than one.
    int checkedButton() {
        int found = 0;
        for (int k = 1; k <= 3; ++k)
            if (button(k) && button(k)->checked)
                found = found ? -1 : k;
        return found;
    }
    ruvo::Texture* preview(const char* name) {
        return ruvo::ContentManager::getInstance().LoadTexture2D(
            std::string("store/textures/ui/icons/characters/") + name);
    }

    std::unique_ptr<grv::Customization> screen;
};

TEST_F(CustomizationTest, AFemaleAvatarShowsTheFemaleOutfitsAndOkKeepsIt) {
    open(4);
    ASSERT_TRUE(screen->isShown());
    // Two failed loads would both be null and compare equal, so one picture is first proved to
    // exist.
    ASSERT_NE(preview("female_farmer"), nullptr);
    EXPECT_EQ(button(1)->GetGlyph(), preview("female_farmer"));
    EXPECT_EQ(button(2)->GetGlyph(), preview("female_hawaii"));
    EXPECT_EQ(button(3)->GetGlyph(), preview("female_cowboy"));
    EXPECT_EQ(checkedButton(), 2);
    ASSERT_TRUE(click("button-player-custom-ok"));
    EXPECT_FALSE(screen->isShown());
    EXPECT_FALSE(find("popup-player-customization")->IsVisible());
    EXPECT_EQ(profile().getAvatar(), 4);
    EXPECT_EQ(ruvo::LocaleManager::getInstance().genderSuffix, "female");
}

TEST_F(CustomizationTest, AClickChoosesWithinTheGenderAndOnlyOkStores) {
    struct Case {
        std::int32_t avatar;
        int click;
        std::int32_t stored;
    };
    // The stored code is avatar / 3 * 3 + click - 1. Avatar 5 with click 1 gives 3 + 0 = 3; avatar
    // 1 with click 3 gives 0 + 2 = 2.
    for (const Case& c : {Case{1, 3, 2}, Case{0, 2, 1}, Case{3, 3, 5}, Case{5, 1, 3}}) {
        // The trace number reads as avatar then click: 13 is avatar 1, button 3.
        SCOPED_TRACE(c.avatar * 10 + c.click);
        // Closed: the choice is forgotten.
        open(c.avatar);
        ASSERT_TRUE(click("button-custom-" + std::to_string(c.click)));
        EXPECT_EQ(checkedButton(), c.click);
        ASSERT_TRUE(click("popup-player-customization-close"));
        EXPECT_FALSE(screen->isShown());
        EXPECT_EQ(profile().getAvatar(), c.avatar);

        open(c.avatar);
        // The button is again the one of the stored avatar, which shows that the click before
        // closing left nothing behind.
        EXPECT_EQ(checkedButton(), c.avatar % 3 + 1);
        ASSERT_TRUE(click("button-custom-" + std::to_string(c.click)));
        ASSERT_TRUE(click("button-player-custom-ok"));
        EXPECT_EQ(profile().getAvatar(), c.stored);
        EXPECT_EQ(ruvo::LocaleManager::getInstance().genderSuffix, c.stored >= 3 ? "female" : "");
    }
}

TEST_F(CustomizationTest, AMaleAvatarShowsTheMaleOutfits) {
    open(1);
    EXPECT_EQ(screen->getGender(), 0);
    EXPECT_EQ(button(1)->GetGlyph(), preview("male_farmer"));
    EXPECT_EQ(button(2)->GetGlyph(), preview("male_hawaii"));
    EXPECT_EQ(button(3)->GetGlyph(), preview("male_cowboy"));
    EXPECT_EQ(checkedButton(), 2);
}

TEST_F(CustomizationTest, ACodeOutsideTheTableKeepsTheLastLookAndChecksNothing) {
    // Code 5 leaves gender 1 and the female pictures in the screen, which is what the next opening
    // must keep.
    open(5);
    screen->showPopup(false);
    open(9);
    EXPECT_EQ(screen->getGender(), 1);
    EXPECT_EQ(button(3)->GetGlyph(), preview("female_cowboy"));
    // Taking 9 % 3 + 1 without a range check would have checked button 1.
    EXPECT_EQ(checkedButton(), 0);
    // A click still chooses within the kept gender.
    ASSERT_TRUE(click("button-custom-1"));
    ASSERT_TRUE(click("button-player-custom-ok"));
    // Kept gender 1 with button 1 gives 1 * 3 + 0 = 3.
    EXPECT_EQ(profile().getAvatar(), 3);
}

} // namespace
