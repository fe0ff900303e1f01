// The animal encyclopedia on the screen driver with the sample store: the pages by the profile's
// help notifications, the selection's picture, texts and bonus, closing with and without an
// owner, the previews' size by the window, their redraw frames (counted as render-target
// switches on the recording device) and the icons that stand in when a target cannot be made.
#include "ui/help_animals.h"

#include "sample_screen_fixture.h"

#include "d3d9/recording.h"
#include "graphics/texture.h"
#include "gui/button.h"
#include "gui/image.h"
#include "gui/label.h"
#include "profile/profile_manager.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "support/test_support.h"
#include "ui/customization.h"
#include "ui/help_achieve.h"
#include "ui/help_achieve_controller.h"
#include "ui/help_animals_controller.h"
#include "ui/icon_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using ruvo::GUI::CheckButton;

class CountingOwner : public grv::IHelpAnimalsController {
public:
    void closeHelpAnimals() override { ++closes; }
    int closes = 0;
};

class GalleryOwner : public grv::IHelpAchieveController {
public:
    void closeHelpAchieve() override {}
};

class HelpAnimalsTest : public screentest::SampleScreenTest {
protected:
    void TearDown() override {
        // The previews and the own managers go before the device; the windows before the
        // screens they call.
        alone.reset();
        outfit.reset();
        deleteMenus();
        owned.reset();
        gallery.reset();
        SampleScreenTest::TearDown();
    }

    // In the driver's manager, as the front end has it, opened.
    void openOwned() {
        owned = openInMenus<grv::HelpAnimals>(&owner, "help-animals");
        ASSERT_EQ(activeWindow(), "help-animals");
    }

    CheckButton* item(int n) {
        return dynamic_cast<CheckButton*>(find("animals-button-item" + std::to_string(n)));
    }
    std::u16string textOf(const std::string& name) {
        auto* label = dynamic_cast<ruvo::GUI::Label*>(find(name));
        return label && label->GetText() ? label->GetText() : u"";
    }
    std::u16string itemLabel(int n) { return textOf("animals-label-item" + std::to_string(n)); }
    ruvo::GUI::Image* image(const char* name) {
        return dynamic_cast<ruvo::GUI::Image*>(find(name));
    }
    // The position in the display order a button carries, or -1 without one.
    static int positionOf(const CheckButton* button) {
        if (!button || button->GetUserDataSize() != sizeof(std::int32_t))
            return -1;
        std::int32_t position = 0;
        std::memcpy(&position, button->GetUserData(), sizeof(position));
        return position;
    }
    // The positions the five buttons carry, -1 for an empty slot.
    std::vector<int> page() {
        std::vector<int> out;
        for (int n = 1; n <= 5; ++n)
            out.push_back(positionOf(item(n)));
        return out;
    }
    void clickOn(const char* name) {
        owned->onEvent(find(name), ruvo::GUI::GUI_EVENT_CLICK, 0, 0, 0);
    }
    int checkedCount() {
        int n = 0;
        for (int i = 1; i <= 5; ++i)
            n += item(i) && item(i)->checked ? 1 : 0;
        return n;
    }
    // Render-target switches in the next frame: two for each preview drawn.
    int switchesInAFrame() {
        const int before = callCount("SetRenderTarget");
        frame();
        return callCount("SetRenderTarget") - before;
    }

    CountingOwner owner;
    std::unique_ptr<grv::HelpAnimals> owned; // outlives the driver's windows
    std::unique_ptr<grv::HelpAnimals> alone;
    GalleryOwner galleryOwner;
    std::unique_ptr<grv::HelpAchieve> gallery;
    std::unique_ptr<grv::Customization> outfit;
};

TEST_F(HelpAnimalsTest, OnlyTheChickenMetGivesOneButtonAndNoPages) {
    openOwned();
    EXPECT_EQ(page(), (std::vector<int>{0, -1, -1, -1, -1}));
    ASSERT_NE(item(1), nullptr);
    EXPECT_TRUE(item(1)->IsEnabled());
    EXPECT_EQ(item(1)->GetGlyph(), owned->getPreview(0));
    EXPECT_EQ(itemLabel(1), u"Chicken");
    for (int n = 2; n <= 5; ++n) {
        SCOPED_TRACE(n);
        ASSERT_NE(item(n), nullptr);
        EXPECT_FALSE(item(n)->IsEnabled());
        EXPECT_EQ(item(n)->GetGlyph(), nullptr);
        EXPECT_EQ(itemLabel(n), u"");
    }
    EXPECT_FALSE(find("animals-button-prev")->IsEnabled());
    EXPECT_FALSE(find("animals-button-next")->IsEnabled());

    // Animals met since join at the next opening, in display order, the others skipped: the cow
    // (notification 11) and the first mole (16).
    profile().markHelpShown(16);
    profile().markHelpShown(11);
    owned->show(true);
    EXPECT_EQ(page(), (std::vector<int>{0, 1, 7, -1, -1}));
    EXPECT_EQ(itemLabel(2), u"Cow");
    EXPECT_EQ(itemLabel(3), u"Mole");
    EXPECT_EQ(itemLabel(4), u"");
    EXPECT_FALSE(find("animals-button-next")->IsEnabled());
}

TEST_F(HelpAnimalsTest, WithHintsOffAllTenArePagedFiveAtATime) {
    profile().setHintsOff(true);
    openOwned();
    EXPECT_EQ(page(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(itemLabel(5), u"Bear");
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(item(n)->GetGlyph(), owned->getPreview(n - 1)) << n;
    // The chicken is selected and only its button checked.
    EXPECT_EQ(owned->getSelectedAnimal(), 1);
    EXPECT_TRUE(item(1)->checked);
    EXPECT_EQ(checkedCount(), 1);

    struct Page {
        int start;
        std::vector<int> positions;
        bool prev;
        bool next;
    };
    const Page pages[] = {{0, {0, 1, 2, 3, 4}, false, true}, {1, {1, 2, 3, 4, 5}, true, true},
                          {2, {2, 3, 4, 5, 6}, true, true},  {3, {3, 4, 5, 6, 7}, true, true},
                          {4, {4, 5, 6, 7, 8}, true, true},  {5, {5, 6, 7, 8, 9}, true, false}};
    for (const Page& p : pages) {
        SCOPED_TRACE(p.start);
        ASSERT_EQ(owned->getPageStart(), p.start);
        EXPECT_EQ(page(), p.positions);
        EXPECT_EQ(find("animals-button-prev")->IsEnabled(), p.prev);
        EXPECT_EQ(find("animals-button-next")->IsEnabled(), p.next);
        if (p.next) {
            ASSERT_TRUE(click("animals-button-next"));
        }
    }
    // The last page stays the last; the chicken, off the page, stays selected with no button
    // checked.
    clickOn("animals-button-next");
    EXPECT_EQ(owned->getPageStart(), 5);
    EXPECT_EQ(itemLabel(5), u"Mole in a Helmet");
    EXPECT_EQ(owned->getSelectedAnimal(), 1);
    EXPECT_EQ(checkedCount(), 0);

    // Back a page: the first mole's button selects it.
    ASSERT_TRUE(click("animals-button-prev"));
    EXPECT_EQ(owned->getPageStart(), 4);
    ASSERT_TRUE(click("animals-button-item4"));
    EXPECT_EQ(owned->getSelectedAnimal(), 9);
    EXPECT_TRUE(item(4)->checked);
    EXPECT_EQ(checkedCount(), 1);

    // The window shown again starts at the first page.
    owned->onShow();
    EXPECT_EQ(owned->getPageStart(), 0);
    EXPECT_EQ(page(), (std::vector<int>{0, 1, 2, 3, 4}));
    clickOn("animals-button-prev");
    EXPECT_EQ(owned->getPageStart(), 0);
}

TEST_F(HelpAnimalsTest, SelectingShowsThePreviewTheTextsAndTheBonus) {
    profile().setHintsOff(true);
    openOwned();
    struct Case {
        int id;
        int position;
        std::u16string head;
        const char* bonus; // null: hidden
    };
    const Case cases[] = {
        {1, 0, u"Chicken", "store/textures/ui/icons/drop/bonus_egg"},
        {2, 1, u"Cow", "store/textures/ui/icons/drop/bonus_nut_paste"},
        {3, 2, u"Dog", "store/textures/ui/icons/drop/bonus_sweater"},
        {4, 3, u"Pig", "store/textures/ui/icons/drop/bonus_egg"},
        {5, 4, u"Bear", nullptr},
        {6, 5, u"Cat", "store/textures/ui/icons/drop/bonus_nut_paste"},
        {7, 6, u"Sheep", "store/textures/ui/icons/drop/bonus_sweater"},
        {9, 7, u"Mole", nullptr},
        {10, 8, u"Mole in a Bucket", nullptr},
        {11, 9, u"Mole in a Helmet", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        owned->select(c.id);
        EXPECT_EQ(owned->getSelectedAnimal(), c.id);
        EXPECT_EQ(image("animals-image-selected")->GetTexture(), owned->getPreview(c.position));
        EXPECT_EQ(textOf("animals-label-head"), c.head);
        EXPECT_FALSE(textOf("animals-label-text").empty());
        EXPECT_NE(textOf("animals-label-text").substr(0, 1), u"$") << "a text key is missing";
        EXPECT_EQ(image("animals-image-bonus")->IsVisible(), c.bonus != nullptr);
        if (c.bonus) {
            EXPECT_EQ(image("animals-image-bonus")->GetTexture(),
                      ruvo::ContentManager::getInstance().LoadTexture2D(c.bonus, false));
        }
        // On the first page the animal's own button, and only it, is checked.
        EXPECT_EQ(checkedCount(), c.position < 5 ? 1 : 0);
        if (c.position < 5) {
            EXPECT_TRUE(item(c.position + 1)->checked);
        }
    }
    // An id outside the table keeps the picture and texts and checks nothing.
    owned->select(8);
    EXPECT_EQ(textOf("animals-label-head"), u"Mole in a Helmet");
    EXPECT_EQ(image("animals-image-selected")->GetTexture(), owned->getPreview(9));
    EXPECT_EQ(checkedCount(), 0);
    frame(); // and nothing to draw for it
}

TEST_F(HelpAnimalsTest, EitherButtonClosesAndTellsTheOwnerOnce) {
    openOwned();
    for (const char* closer : {"animals_ok", "animals-windows-close"}) {
        SCOPED_TRACE(closer);
        owner.closes = 0;
        owned->show(true);
        frame();
        ASSERT_TRUE(owned->isShown());
        ASSERT_TRUE(click(closer));
        EXPECT_FALSE(owned->isShown());
        EXPECT_FALSE(find("animals-windows")->IsVisible());
        EXPECT_EQ(owner.closes, 1);
    }
}

TEST_F(HelpAnimalsTest, WithoutOwnerItShowsItsOwnWindowAndOnlyHides) {
    alone = std::make_unique<grv::HelpAnimals>(nullptr, nullptr);
    ASSERT_NE(alone->getMenuManager(), &menus());
    alone->load();
    useScreen(alone.get(), alone->getMenuManager());
    frame();
    EXPECT_EQ(activeWindow(), "help-animals");
    EXPECT_FALSE(find("animals-windows")->IsVisible());
    alone->show(true);
    frame();
    EXPECT_TRUE(find("animals-windows")->IsVisible());
    ASSERT_TRUE(click("animals_ok"));
    EXPECT_FALSE(alone->isShown());
    EXPECT_FALSE(find("animals-windows")->IsVisible());
    EXPECT_EQ(owner.closes, 0);
}

TEST_F(HelpAnimalsTest, PreviewsAreRedrawnForTwoFramesThenOnlyTheSelectedOne) {
    openOwned(); // load and show: three passes, two of them in the opening frame
    EXPECT_EQ(switchesInAFrame(), 20);
    EXPECT_EQ(switchesInAFrame(), 2);
    EXPECT_EQ(switchesInAFrame(), 2);

    // A device reset gave the first target back empty: all ten again, twice then once.
    owned->getPreview(0)->recreate();
    EXPECT_EQ(switchesInAFrame(), 40);
    EXPECT_EQ(switchesInAFrame(), 20);
    EXPECT_EQ(switchesInAFrame(), 2);

    // A resize asks for the same; the selected one is still drawn while the popup is hidden.
    owned->onResize(width, height);
    EXPECT_EQ(switchesInAFrame(), 40);
    EXPECT_EQ(switchesInAFrame(), 20);
    owned->show(false);
    frame();
    frame();
    EXPECT_EQ(switchesInAFrame(), 2);
}

TEST_F(HelpAnimalsTest, TheMolesWearTheirHatsOnTheHeadTagOnly) {
    profile().setHintsOff(true);
    openOwned();
    frame();
    ruvo::MOModel* mole = owned->getModel(8); // in the bucket
    ruvo::MOModel* bucket = owned->getModel(12);
    ASSERT_NE(mole, nullptr);
    ASSERT_NE(bucket, nullptr);
    ASSERT_NE(mole->getTag("tag_mole_head"), nullptr);
    // The three moles are models of their own, the ground and the hats the content manager's.
    EXPECT_NE(owned->getModel(7), owned->getModel(8));
    EXPECT_NE(owned->getModel(8), owned->getModel(9));
    EXPECT_EQ(owned->getModel(10),
              ruvo::ContentManager::getInstance().LoadModel("store/models/mole_ground"));

    owned->select(10);
    bucket->transform = ruvo::Matrix4f();
    frame();
    EXPECT_FALSE(ruvo::Matrix4f::nearlyEquals(bucket->transform, ruvo::Matrix4f()))
        << "the bucket sits on the head";

    // Without the tag the mole is drawn bare.
    ruvo::MOTag* head = mole->getTag("tag_mole_head");
    mole->tags.erase("tag_mole_head");
    bucket->transform = ruvo::Matrix4f();
    frame();
    EXPECT_TRUE(ruvo::Matrix4f::nearlyEquals(bucket->transform, ruvo::Matrix4f()));
    mole->tags["tag_mole_head"] = head; // the model deletes it
}

TEST_F(HelpAnimalsTest, ATargetThatCannotBeMadeLeavesTheIconsAndDrawsNothing) {
    // The first two are made, the third fails.
    session->failNext("CreateTexture", d3d9::D3D_OK, 2);
    session->failNext("CreateTexture", d3d9::D3DERR_OUTOFVIDEOMEMORY);
    testsupport::LogCapture log;
    profile().setHintsOff(true);
    openOwned();
    EXPECT_EQ(log.count("Failed to create RenderTarget 512x512\n"), 1) << log.text();
    EXPECT_TRUE(owned->hasRenderFailed());
    EXPECT_NE(owned->getPreview(1), nullptr);
    EXPECT_EQ(owned->getPreview(2), nullptr);
    for (int i = 0; i < grv::HelpAnimals::kModelCount; ++i)
        EXPECT_EQ(owned->getModel(i), nullptr) << i;

    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(item(n)->GetGlyph(), grv::getCreatureBigIcon(n)) << n;
    EXPECT_EQ(image("animals-image-selected")->GetTexture(), grv::getCreatureBigIcon(1));
    owned->getPreview(0)->recreate(); // not asked about
    EXPECT_EQ(switchesInAFrame(), 0);
    owned->select(2);
    EXPECT_EQ(image("animals-image-selected")->GetTexture(), grv::getCreatureBigIcon(2));
    EXPECT_EQ(switchesInAFrame(), 0);
    EXPECT_TRUE(owned->getPreview(0)->takeRecreatedFlag());
}

TEST_F(HelpAnimalsTest, TheThreeScreensLoadFromTheSampleWithoutAWarning) {
    const std::string warning = "<li class=\"warning\">";
    const std::string error = "<li class=\"error\">";
    {
        testsupport::LogCapture log;
        openOwned();
        frame();
        // The previews' size is the one warning it gives.
        EXPECT_EQ(log.count(warning), 1) << log.text();
        EXPECT_EQ(log.count(warning + "Animals RT size 512x512\n"), 1) << log.text();
        EXPECT_EQ(log.count(error), 0) << log.text();
    }
    {
        testsupport::LogCapture log;
        gallery = openInMenus<grv::HelpAchieve>(&galleryOwner, "help-achieve");
        EXPECT_EQ(activeWindow(), "help-achieve");
        EXPECT_EQ(log.count(warning) + log.count(error), 0) << log.text();
    }
    {
        testsupport::LogCapture log;
        outfit = std::make_unique<grv::Customization>();
        outfit->load();
        useScreen(outfit.get(), outfit->getMenuManager());
        outfit->showPopup(true);
        frame();
        EXPECT_EQ(activeWindow(), "customization");
        EXPECT_EQ(log.count(warning) + log.count(error), 0) << log.text();
    }
}

class HelpAnimals1024Test : public HelpAnimalsTest {
protected:
    HelpAnimals1024Test() {
        width = 1024;
        height = 768;
    }
};

TEST_F(HelpAnimalsTest, TargetsOf1280WideWindowsAre512) {
    testsupport::LogCapture log;
    openOwned();
    EXPECT_EQ(log.count("Animals RT size 512x512\n"), 1) << log.text();
    for (int i = 0; i < grv::HelpAnimals::kAnimalCount; ++i) {
        ASSERT_NE(owned->getPreview(i), nullptr);
        EXPECT_EQ(owned->getPreview(i)->width, 512u);
        EXPECT_EQ(owned->getPreview(i)->kind, 4);
    }
}

TEST_F(HelpAnimals1024Test, TargetsOf1024WideWindowsAre256) {
    testsupport::LogCapture log;
    openOwned();
    EXPECT_EQ(log.count("Animals RT size 256x256\n"), 1) << log.text();
    EXPECT_EQ(owned->getPreview(0)->width, 256u);
    EXPECT_EQ(owned->getPreview(9)->height, 256u);
}

} // namespace
