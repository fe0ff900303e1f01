// The achievements gallery on the screen driver with the sample store: the grid by the earned
// flags (skins, icons, the row height of the 1280 x 1024 window), the detail area by the
// selection, closing through either button with and without an owner, and a screen on a manager
// of its own.
#include "ui/help_achieve.h"

#include "sample_screen_fixture.h"

#include "gui/button.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/list.h"
#include "gui/skin.h"
#include "profile/profile_manager.h"
#include "ui/help_achieve_controller.h"
#include "ui/icon_tables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using ruvo::GUI::CheckButton;

// Counts the calls instead of only noting one, so a test can tell a single notice of closing from
// a repeated one.
class CountingOwner : public grv::IHelpAchieveController {
public:
    void closeHelpAchieve() override { ++closes; }
    int closes = 0;
};

class HelpAchieveTest : public screentest::SampleScreenTest {
protected:
    void TearDown() override {
        alone.reset(); // its own manager, before the device goes
        SampleScreenTest::TearDown();
    }

    // In the driver's manager, as the front end has it.
    void openOwned() {
        owned = openInMenus<grv::HelpAchieve>(&owner, "help-achieve");
        ASSERT_EQ(activeWindow(), "help-achieve");
    }

    // Looks inside the numbered item's own container, because a search by the name "button" alone
    // could not tell the items apart. Gives null when the item, its container or a check button in
    // it is missing.
    CheckButton* button(int i) {
        ruvo::GUI::Control* item = find("achieve_item_" + std::to_string(i));
        return item && item->HasContainer()
                   ? dynamic_cast<CheckButton*>(item->GetContainer()->FindChild("button"))
                   : nullptr;
    }
    // Gives the skin's own element, so callers compare pointers to learn which entry a button
    // wears. It is null for an unknown entry, and two nulls would compare equal, so the tests
    // assert it is not null before relying on it.
    ruvo::GUI::SkinElement* skinBody(const char* entry) {
        ruvo::GUI::SkinControl* skin =
            manager->getSkin()->FindSkin(ruvo::GUI::CONTROL_CHECK_BUTTON, entry);
        return skin ? skin->GetElement("button-body") : nullptr;
    }
    // A missing control, one that is not a label and a label without text all read as an empty
    // string.
    std::u16string textOf(const char* name) {
        auto* label = dynamic_cast<ruvo::GUI::Label*>(find(name));
        return label && label->GetText() ? label->GetText() : u"";
    }
    // A click on the item's button (every item's button is named "button").
    void clickItem(int i) {
        CheckButton* b = button(i);
        ASSERT_NE(b, nullptr);
        // The click goes by screen position, since the name does not pick out one item. The centre
        // is cut to whole pixels.
        const ruvo::Vector2f at = b->GetAbsoluteRect().center();
        const auto x = std::int32_t(at.x);
        const auto y = std::int32_t(at.y);
        owned->onPointerMove(x, y);
        frame();
        owned->onPointerDown(x, y, ruvo::BUTTON_LEFT);
        owned->onPointerUp(x, y, ruvo::BUTTON_LEFT);
        frame();
    }
    // A missing button counts as unchecked, so a result of 1 means exactly one of the 34 is
    // present and checked.
    int checkedCount() {
        int n = 0;
        for (int i = 0; i < 34; ++i)
            n += button(i) && button(i)->checked ? 1 : 0;
        return n;
    }

    // Declared before the screens and so destroyed after them: the pointer handed to the owned
    // screen stays valid for that screen's whole life.
    CountingOwner owner;
    std::unique_ptr<grv::HelpAchieve> owned; // outlives the driver's windows
    std::unique_ptr<grv::HelpAchieve> alone;
};

TEST_F(HelpAchieveTest, NothingEarnedGreysTheWholeGridAndShowsTheFirstDisabled) {
    openOwned();
    ASSERT_NE(skinBody("checkbutton-achieve-disabled"), nullptr);
    auto* list = dynamic_cast<ruvo::GUI::List*>(find("achieve_list"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetContainer()->GetChildren().size(), 34u);
    EXPECT_EQ(list->GetTableAlign(), 2);
    for (int i = 0; i < 34; ++i) {
        SCOPED_TRACE(i);
        CheckButton* b = button(i);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetElement(), skinBody("checkbutton-achieve-disabled"));
        EXPECT_EQ(b->GetGlyph(), grv::getAchievementDisabledIcon(i));
        EXPECT_FLOAT_EQ(find("achieve_item_" + std::to_string(i))->GetHeight(), 0.27921f);
    }
    // No click came before this: opening alone selects item 0, earned or not.
    EXPECT_TRUE(button(0)->checked);
    EXPECT_EQ(checkedCount(), 1);
    auto* icon = dynamic_cast<ruvo::GUI::Image*>(find("achieve_icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetTexture(), grv::getAchievementDisabledIcon(0));
    EXPECT_EQ(textOf("achieve_description_header"), u"Airborne");
    EXPECT_EQ(textOf("achieve_description"), u"The farm's award \"Airborne\".");
}

TEST_F(HelpAchieveTest, AnAchievementEarnedSinceShowsAtTheNextOpening) {
    openOwned();
    // Awarded while the gallery is open, to show that the grid is not updated live; hiding and
    // showing it again brings the new state in.
    profile().awardAchievement(1);
    // Still the grid of the opening.
    EXPECT_EQ(button(1)->GetElement(), skinBody("checkbutton-achieve-disabled"));
    owned->show(false);
    owned->show(true);
    frame();
    ASSERT_NE(skinBody("checkbutton-achieve"), nullptr);
    EXPECT_EQ(button(1)->GetElement(), skinBody("checkbutton-achieve"));
    EXPECT_EQ(button(1)->GetGlyph(), grv::getAchievementIcon(1));
    // The neighbour stays grey, so the refresh follows each item's own flag.
    EXPECT_EQ(button(2)->GetElement(), skinBody("checkbutton-achieve-disabled"));

    // A click on an item selects it: the earned icon, its texts, one button checked.
    clickItem(1);
    EXPECT_EQ(owned->getSelectedAchievement(), 1);
    EXPECT_EQ(dynamic_cast<ruvo::GUI::Image*>(find("achieve_icon"))->GetTexture(),
              grv::getAchievementIcon(1));
    EXPECT_EQ(textOf("achieve_description_header"), u"All In");
    EXPECT_TRUE(button(1)->checked);
    EXPECT_FALSE(button(0)->checked);
    EXPECT_EQ(checkedCount(), 1);
    // Selecting an item is not closing, so the owner hears nothing.
    EXPECT_EQ(owner.closes, 0);

    // Reopening starts again at the first.
    owned->show(true);
    // The popup was not hidden first: show(true) on an open gallery also moves the selection from
    // 1 back to 0.
    EXPECT_EQ(owned->getSelectedAchievement(), 0);
    EXPECT_EQ(checkedCount(), 1);
    EXPECT_TRUE(button(0)->checked);
}

TEST_F(HelpAchieveTest, EitherButtonClosesAndTellsTheOwnerOnce) {
    openOwned();
    for (const char* closer : {"achieve_ok", "achieve-windows-close"}) {
        SCOPED_TRACE(closer);
        // Cleared on each pass, so the second button must also give exactly 1, not a running total
        // of 2.
        owner.closes = 0;
        owned->show(true);
        frame();
        ASSERT_TRUE(owned->isShown());
        ASSERT_TRUE(click(closer));
        EXPECT_FALSE(owned->isShown());
        EXPECT_FALSE(find("achieve-windows")->IsVisible());
        EXPECT_EQ(owner.closes, 1);
    }
}

class HelpAchieve1280x1024Test : public HelpAchieveTest {
protected:
    // Set in the constructor, which the test framework runs before SetUp and the test body.
    HelpAchieve1280x1024Test() { height = 1024; }
};

TEST_F(HelpAchieve1280x1024Test, RowsAreTighter) {
    openOwned();
    // The first and last rows stand for the grid: 0.22921 is 0.05 less than the 0.27921 of the
    // default window.
    for (int i : {0, 33})
        EXPECT_FLOAT_EQ(find("achieve_item_" + std::to_string(i))->GetHeight(), 0.22921f);
}

TEST_F(HelpAchieveTest, WithoutOwnerItShowsItsOwnWindowAndOnlyHides) {
    alone = std::make_unique<grv::HelpAchieve>(nullptr, nullptr);
    // Given no manager, the screen has one other than the driver's, so the driver is pointed at it
    // below.
    ASSERT_NE(alone->getMenuManager(), &menus());
    alone->load();
    useScreen(alone.get(), alone->getMenuManager());
    frame();
    EXPECT_EQ(activeWindow(), "help-achieve");
    // Loading makes the window active but leaves the popup inside it hidden until show(true).
    EXPECT_FALSE(find("achieve-windows")->IsVisible());
    alone->show(true);
    frame();
    ASSERT_TRUE(click("achieve-windows-close"));
    EXPECT_FALSE(alone->isShown());
    EXPECT_FALSE(find("achieve-windows")->IsVisible());
    // The fixture's owner was never passed to this screen, so its count stays 0 while the popup
    // still hides.
    EXPECT_EQ(owner.closes, 0);
}

} // namespace
