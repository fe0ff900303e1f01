// The help pages: the page names, the number and page turners at both ends, the tabs following
// the page, page 31's second label, the picture by the page's name, and the close button.
#include "game/ui/menu_screens_fixture.h"

#include "graphics/texture.h"
#include "gui/button.h"
#include "gui/image.h"
#include "gui/label.h"
#include "resource/locale_manager.h"
#include "ui/help.h"

#include <string>

namespace {

using grv::Help;

// Drives the help popup as a player would, but without mouse input: SetUp opens it in English, the
// helpers look controls up by name and hand their events straight to the help's handler, and the
// tests read back page, tab, texts and visibility. The page is shared state inside a test, so
// later checks build on the page an earlier step left.
class HelpTest : public menutest::MenuScreensTest {
protected:
    void SetUp() override {
        MenuScreensTest::SetUp();
        // A fatal assert in the base SetUp leaves only that function, so without this check the
        // code below would go on to use a menu that may not exist.
        if (HasFatalFailure())
            return;
        ruvo::LocaleManager::getInstance().Load();
        // Set before the popup opens, since the tests compare the labels with English sentences.
        ASSERT_TRUE(ruvo::LocaleManager::getInstance().setLanguage("English"));
        ASSERT_NE(menu->help, nullptr);
        // The close test needs to see the status change from help to pause, so the help status is
        // in place from the start.
        controller.setStatus(grv::GAME_STATUS_HELP);
        open("help");
    }
    ruvo::GUI::Control* find(const char* name) { return control("help", "popup-help", name); }
    // Goes to onEvent directly, so a disabled button still delivers its click. That lets the tests
    // check that the handler itself stops at both ends. A missing control fails the test but
    // returns from this helper only.
    void click(const char* name) {
        ruvo::GUI::Control* sender = find(name);
        ASSERT_NE(sender, nullptr) << name;
        menu->help->onEvent(sender, ruvo::GUI::GUI_EVENT_CLICK, 0, 0, 0);
    }
    // A missing label and a label without text both read as an empty string.
    std::u16string text(const char* name) {
        auto* label = dynamic_cast<ruvo::GUI::Label*>(find(name));
        return label && label->GetText() ? label->GetText() : u"";
    }
    // A control that isn't found counts as not enabled, and likewise as not visible below.
    bool enabled(const char* name) { return find(name) && find(name)->IsEnabled(); }
    bool visible(const char* name) { return find(name) && find(name)->IsVisible(); }
    // "1" for tab-1 only, "23" for two checked, "" for none.
    std::string checkedTabs() {
        std::string out;
        for (const char* tab : {"tab-1", "tab-2", "tab-3"}) {
            auto* button = dynamic_cast<ruvo::GUI::CheckButton*>(find(tab));
            EXPECT_NE(button, nullptr) << tab;
            // Index 4 is the digit after "tab-", so "tab-2" adds '2'.
            if (button && button->checked)
                out += tab[4];
        }
        return out;
    }
};

TEST(HelpPages, ThirtyNinePagesByTheirGroups) {
    // Topics differ in length, so the name can't be computed by a fixed division: page 5 is topic
    // 3's first page and page 8 topic 4's third, which makes page 6 the start of topic 4.
    const std::pair<int, const char*> table[] = {
        {1, "help_page_1_1"},   {2, "help_page_1_2"},   {3, "help_page_2_1"},
        {5, "help_page_3_1"},   {8, "help_page_4_3"},   {15, "help_page_6_5"},
        {20, "help_page_7_5"},  {21, "help_page_8_1"},  {27, "help_page_9_4"},
        {29, "help_page_10_2"}, {30, "help_page_11_1"}, {31, "help_page_11_2"},
        {35, "help_page_13_2"}, {36, "help_page_14_1"}, {39, "help_page_14_4"},
    };
    for (const auto& [page, name] : table)
        EXPECT_STREQ(Help::pageName(page), name) << page;
    // 0 and 40 lie directly outside the range 1 to 39.
    for (int page : {0, -1, 40, 1000})
        EXPECT_EQ(Help::pageName(page), nullptr) << page;
}

TEST_F(HelpTest, TheFirstAndLastPagesAndThePageTurners) {
    // Opening shows page 1 of tab 1.
    EXPECT_EQ(menu->help->getPage(), 1);
    // Tabs count from 0 while pages and control names count from 1: tab 0 is "tab-1".
    EXPECT_EQ(menu->help->getTab(), 0);
    EXPECT_EQ(text("help-number"), u"1/39");
    EXPECT_FALSE(enabled("help-prev"));
    EXPECT_TRUE(enabled("help-next"));
    EXPECT_EQ(checkedTabs(), "1");
    EXPECT_EQ(text("help-description"), u"Help page 1: how the farm works, step 1 of topic 1.");
    auto* image = dynamic_cast<ruvo::GUI::Image*>(find("help-image"));
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->GetTexture(), nullptr);

    // Prev on page 1 stays there.
    click("help-prev");
    EXPECT_EQ(menu->help->getPage(), 1);
    EXPECT_EQ(text("help-number"), u"1/39");

    click("help-next");
    EXPECT_EQ(text("help-number"), u"2/39");
    EXPECT_TRUE(enabled("help-prev"));

    menu->help->showPage(39);
    EXPECT_EQ(text("help-number"), u"39/39");
    EXPECT_TRUE(enabled("help-prev"));
    EXPECT_FALSE(enabled("help-next"));
    EXPECT_EQ(checkedTabs(), "3");
    // Nothing past the last page, nor before the first.
    for (int page : {40, 41, 0, -3}) {
        // Starting from page 39 shows that a bad number is ignored, not clamped: a clamped 0 would
        // land on page 1.
        menu->help->showPage(page);
        EXPECT_EQ(menu->help->getPage(), 39) << page;
        EXPECT_EQ(text("help-number"), u"39/39") << page;
    }
    click("help-next");
    EXPECT_EQ(menu->help->getPage(), 39);
}

TEST_F(HelpTest, TheTabsFollowThePageAndTakeTheirFirstPage) {
    // Paging across a tab's border moves the check, a click does not flip it by itself.
    const std::pair<int, std::string> pages[] = {
        {20, "1"}, {21, "2"}, {29, "2"}, {30, "3"}, {1, "1"},
    };
    // 20/21 and 29/30 are the two borders between tabs; the last step jumps back from the third
    // tab to the first.
    for (const auto& [page, tabs] : pages) {
        menu->help->showPage(page);
        EXPECT_EQ(checkedTabs(), tabs) << page;
    }
    menu->help->showPage(20);
    click("help-next");
    EXPECT_EQ(menu->help->getPage(), 21);
    EXPECT_EQ(checkedTabs(), "2");

    // "tab-1" comes twice because a click on the tab already shown must leave it checked; a plain
    // toggle would give "".
    const std::tuple<const char*, int, int, std::string> tabs[] = {
        {"tab-3", 2, 30, "3"}, {"tab-2", 1, 21, "2"}, {"tab-1", 0, 1, "1"}, {"tab-1", 0, 1, "1"}};
    for (const auto& [tab, index, page, checked] : tabs) {
        click(tab);
        EXPECT_EQ(menu->help->getTab(), index) << tab;
        EXPECT_EQ(menu->help->getPage(), page) << tab;
        EXPECT_EQ(checkedTabs(), checked) << tab;
    }
}

TEST_F(HelpTest, PageThirtyOneUsesTheSecondLabel) {
    menu->help->showPage(31);
    EXPECT_TRUE(visible("help-description2"));
    EXPECT_FALSE(visible("help-description"));
    EXPECT_EQ(text("help-description2"), u"Help page 31: how the farm works, step 2 of topic 11.");
    auto* image = dynamic_cast<ruvo::GUI::Image*>(find("help-image"));
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->GetTexture(), nullptr);
    // The name may be null; the empty string then fails the search below instead of crashing.
    const char* name = image->GetTexture()->getName();
    const std::string picture = name ? name : "";
    EXPECT_NE(picture.find("store/textures/ui/help/help_page_11_2"), std::string::npos) << picture;

    // Either neighbour gives the first label back.
    for (int page : {30, 32}) {
        // Returns to page 31 before each neighbour, so the second label has to be hidden anew both
        // times.
        menu->help->showPage(31);
        menu->help->showPage(page);
        EXPECT_TRUE(visible("help-description")) << page;
        EXPECT_FALSE(visible("help-description2")) << page;
    }
}

TEST_F(HelpTest, TheCloseButtonReturnsToThePauseAndOtherEventsDoNothing) {
    // A page in the middle, where a stray turn in either direction would show.
    menu->help->showPage(12);
    // A hover on the turners and a click on the number change nothing.
    menu->help->onEvent(find("help-next"), ruvo::GUI::GUI_EVENT_ENTER, 0, 0, 0);
    click("help-number");
    menu->help->onEvent(nullptr, ruvo::GUI::GUI_EVENT_CLICK, 0, 0, 0);
    EXPECT_EQ(menu->help->getPage(), 12);
    EXPECT_EQ(controller.getStatus(), grv::GAME_STATUS_HELP);

    click("popup-help-close");
    EXPECT_EQ(controller.getStatus(), grv::GAME_STATUS_PAUSE);
}

} // namespace
