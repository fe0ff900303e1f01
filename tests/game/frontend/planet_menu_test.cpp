// The planet menu on the front end with its own layout, the sample store and fixture levels: the
// buttons by the player's progress, the tutorial arrows' six steps and Escape during them, the
// map and farm arrows by level and flag, the quest button (one, for the lowest lid, dressed by
// its giver or the player's outfit), the progress text, the hover bubble, the clicks, the pulses
// once per profile, and levels missing from the list.
#include "game/support/front_end_harness.h"
#include "game/support/level_list.h"

#include "core/timer.h"
#include "gui/button.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/skin.h"
#include "profile/profile_manager.h"
#include "resource/locale_manager.h"
#include "resource/resource_manager.h"
#include "ui/hint.h"
#include "ui/notifications.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using grv::LevelRecord;
using grv::NotifyControl;
using grv::PlanetMenuScreen;
using ruvo::GUI::Control;

constexpr std::int32_t kOpen = LevelRecord::FLAG_OPEN;
constexpr std::int32_t kDone = LevelRecord::FLAG_OPEN | LevelRecord::FLAG_DONE;

// Levels beside the sample's lids 1 to 8: the first of each quest giver's run, one more of the
// player's own quests and of the grandparents', the last level, and a level whose scene the
// game has no location for.
const char kFixtureLevels[] = R"(<levels>
  <level lid="12" name="t_12" localizedName="$level_2_first_harvest" giver="head" scene="scene_village"/>
  <level lid="13" name="t_13" localizedName="$level_3_market_day" giver="grandma" scene="scene_grand_farm"/>
  <level lid="19" name="t_19" localizedName="$level_4_mayors_order" giver="grandma" scene="scene_grand_farm"/>
  <level lid="20" name="t_20" localizedName="$level_5_home_sweet_home" giver="trader" scene="scene_town"/>
  <level lid="21" name="t_21" localizedName="$level_6_sweet_tooth" giver="chef" scene="scene_village"/>
  <level lid="36" name="t_36" localizedName="$level_7_chefs_special" giver="mayor" scene="scene_town"/>
  <level lid="51" name="t_51" localizedName="$level_8_village_fair" giver="confect" scene="scene_village"/>
  <level lid="66" name="t_66" localizedName="$level_1_warm_welcome" giver="head" scene="scene_player_farm"/>
  <level lid="81" name="t_81" localizedName="$level_2_first_harvest" giver="alien" scene="scene_town"/>
  <level lid="90" name="t_90" localizedName="$level_3_market_day" giver="alien" scene="scene_grand_farm"/>
  <level lid="95" name="t_moon" localizedName="$level_4_mayors_order" giver="alien" scene="scene_moon"/>
</levels>)";

// The front end that writes down the requests and menu commands queued; the menu commands (the
// scenes they start are not the planet menu's) are not carried out.
class PlanetFrontEnd : public scenetest::TestFrontEnd {
public:
    using TestFrontEnd::TestFrontEnd;
    void setRequest(std::int32_t request) override {
        requests.push_back(request);
        TestFrontEnd::setRequest(request);
    }
    void onMenuCommand(std::int32_t command, std::int32_t) override { commands.push_back(command); }
    std::vector<std::int32_t> requests;
    std::vector<std::int32_t> commands;
};

// The recording pieces, but the game's own planet menu on its own layout.
class PlanetMenuFactory : public scenetest::RecordingFrontEndFactory {
public:
    using RecordingFrontEndFactory::RecordingFrontEndFactory;
    std::unique_ptr<PlanetMenuScreen> makePlanetMenu(grv::IMainMenu& owner,
                                                     ruvo::GUI::MenuManager& gui) override {
        auto made = std::make_unique<PlanetMenuScreen>(&owner, &gui);
        menu = made.get();
        planetMenu = made.get();
        return made;
    }
    PlanetMenuScreen* menu = nullptr;
};

class PlanetMenuTest : public scenetest::FrontEndHarness {
protected:
    void SetUp() override {
        FrontEndHarness::SetUp();
        if (HasFatalFailure())
            return;
        ruvo::LocaleManager::getInstance().Load();
        ASSERT_TRUE(profile().createProfile(u"Tester"));
        endFrontEnd();
        auto made = std::make_unique<PlanetMenuFactory>(log);
        menuFactory = made.get();
        factory = made.get();
        auto frontEnd = std::make_unique<PlanetFrontEnd>(std::move(made));
        planetFront = frontEnd.get();
        front = std::move(frontEnd);
        grv::startup::setFrontEnd(front.get());
        useScreen(nullptr, front->getMenuManager(), Route::Scene, false);
        ASSERT_NO_FATAL_FAILURE(reachMainMenu());
        ASSERT_NE(menuFactory->menu, nullptr);
        // After the front end's loads of the profile: a new player who has just finished the
        // first level.
        addLevels(kFixtureLevels);
        setLevel(1, kDone);
        setLevel(2, kOpen);
        take();
    }
    void TearDown() override {
        FrontEndHarness::TearDown();
        ruvo::LocaleManager::getInstance().genderSuffix.clear(); // a female avatar set it
    }

    void addLevels(const char* xml) { EXPECT_TRUE(scenetest::addLevels(profile(), xml)); }
    LevelRecord* record(std::int32_t lid) { return profile().findLevelByLid(lid); }
    void setLevel(std::int32_t lid, std::int32_t flags) {
        LevelRecord* level = record(lid);
        ASSERT_NE(level, nullptr) << lid;
        level->flags = flags;
    }
    // Every level closed, then the given ones with their flags.
    void progress(std::initializer_list<std::pair<std::int32_t, std::int32_t>> levels) {
        for (const auto& [name, level] : profile().getLevels())
            level->flags = 0;
        for (const auto& [lid, flags] : levels)
            setLevel(lid, flags);
    }

    PlanetMenuScreen& menu() { return *menuFactory->menu; }
    // The planet menu from the main menu, shown and one frame drawn.
    void visit() {
        if (front->getScreenState() == grv::FRONTEND_STATE_PLANET_MENU) {
            front->setRequest(grv::FRONTEND_REQUEST_MAIN_MENU);
            frame();
        }
        front->setRequest(grv::FRONTEND_REQUEST_PLANET_MENU);
        frame();
        ASSERT_EQ(activeWindow(), "planet_menu");
        take();
    }
    std::pair<std::vector<std::int32_t>, std::vector<std::int32_t>> take() {
        return {std::exchange(planetFront->requests, {}), std::exchange(planetFront->commands, {})};
    }

    Control* control(const std::string& name) {
        const ruvo::GUI::Scheme::Entry* entry = gui().findEntry("planet_menu");
        return entry && entry->window ? entry->window->GetContainer()->FindChild(name.c_str())
                                      : nullptr;
    }
    bool visible(const std::string& name) {
        Control* found = control(name);
        return found && found->IsVisible();
    }
    std::int32_t effect(const std::string& name) {
        Control* found = control(name);
        return found ? found->GetEffect() : -1;
    }
    void clearEffects() {
        for (const char* name : {"farm", "map", "help-animals", "help-achieve"})
            if (Control* found = control(name))
                found->ClearEffect();
    }
    // The shown notifications' names, in order.
    std::vector<std::string> arrows() {
        std::vector<std::string> names;
        for (const auto& shown : menu().getShown())
            names.push_back(shown->getName());
        return names;
    }
    // A click on a control of the planet menu, as the GUI reports it.
    void clickOn(const std::string& name) {
        Control* found = control(name);
        ASSERT_NE(found, nullptr) << name;
        menu().onEvent(found, ruvo::GUI::GUI_EVENT_CLICK, 0, 0, 0);
    }
    ruvo::GUI::SkinElement* buttonLook(const char* skinName) {
        ruvo::GUI::SkinContainer* skin = gui().getSkin();
        ruvo::GUI::SkinControl* entry = skin ? skin->FindSkin(1, skinName) : nullptr;
        return entry ? entry->GetElement("button-body") : nullptr;
    }
    ruvo::GUI::SkinElement* questLook() {
        auto* quest = dynamic_cast<ruvo::GUI::Button*>(control("quest_1"));
        return quest ? quest->GetElement() : nullptr;
    }
    std::u16string localised(const char16_t* key) {
        return ruvo::LocaleManager::getInstance().getStringW(
            std::string(key + 1, key + std::char_traits<char16_t>::length(key)));
    }

    // The animals help opened and closed, then the achievements help, as the tutorial arrows
    // ask; the planet menu is shown again after each.
    void openBothHelps() {
        clickOn("help-animals");
        frame();
        front->closeHelpAnimals();
        frames(2);
        clickOn("help-achieve");
        frame();
        front->closeHelpAchieve();
        frame();
        ASSERT_EQ(activeWindow(), "planet_menu");
    }

    PlanetMenuFactory* menuFactory = nullptr;
    PlanetFrontEnd* planetFront = nullptr;
};

TEST_F(PlanetMenuTest, EverythingTheMenuNamesIsThere) {
    testsupport::LogCapture capture;
    ASSERT_NO_FATAL_FAILURE(visit());
    for (const char* name : {"quest_1", "map", "farm", "help-animals", "help-achieve", "help-info",
                             "helt-text", "menu", "debug_list"})
        EXPECT_NE(control(name), nullptr) << name;
    EXPECT_FALSE(visible("debug_list"));
    for (const char* skin :
         {"button-npc-alien", "button-npc-elder", "button-npc-confect", "button-npc-mayor",
          "button-npc-cook", "button-npc-trader", "button-npc-grandpama", "button-npc-tutorial",
          "button-npc-male-farmer", "button-npc-male-hawaii", "button-npc-male-cowboy",
          "button-npc-female-farmer", "button-npc-female-hawaii", "button-npc-female-cowboy"})
        EXPECT_NE(buttonLook(skin), nullptr) << skin;
    for (const char16_t* key :
         {u"$description_30", u"$description_31", u"$description_32", u"$description_33",
          u"$description_34", u"$description_35", u"$description_36", u"$description_37",
          u"$description_38", u"$description_39", u"$description_40", u"$description_41",
          u"$description_42", u"$map_button", u"$farm_button"})
        EXPECT_EQ(localised(key).rfind(u"Not_Found:", 0), std::u16string::npos)
            << std::string(key, key + std::char_traits<char16_t>::length(key));
    EXPECT_NE(
        ruvo::ContentManager::getInstance().LoadTexture2D(grv::UINotifications::kArrowTexture),
        nullptr);
    EXPECT_FALSE(capture.contains("not found")) << capture.text();
}

// The first visit of a new player with lid 1 done: the animals help, then the achievements help,
// then the quest, each with its arrow; then never again.
TEST_F(PlanetMenuTest, TheTutorialArrowsTakeThePlayerThroughBothHelpsToTheQuest) {
    ASSERT_NO_FATAL_FAILURE(visit());
    // Step 0 ran in the first frame: only the animals help, pulsing, with its arrow.
    EXPECT_TRUE(menu().isTutorialArrowsRunning());
    EXPECT_EQ(menu().getTutorialStep(), 1);
    EXPECT_EQ(arrows(), std::vector<std::string>{"arrow_show_animals"});
    EXPECT_TRUE(visible("help-animals"));
    for (const char* hidden : {"help-achieve", "quest_1", "help-info", "helt-text", "map", "farm"})
        EXPECT_FALSE(visible(hidden)) << hidden;
    EXPECT_EQ(effect("help-animals"), ruvo::GUI::EFFECT_PULSE);
    // Left of the button, pointing at it, without a text.
    const NotifyControl* animals = menu().find("arrow_show_animals");
    ASSERT_NE(animals->getArrow(), nullptr);
    EXPECT_EQ(animals->getHint(), nullptr);
    EXPECT_EQ(animals->getArrow()->uvMode, 0);
    EXPECT_NEAR(animals->getArrow()->GetAbsoluteRect().right,
                control("help-animals")->GetAbsoluteRect().left, 1.0f);
    EXPECT_EQ(animals->getLifetime(), 0u);

    // It waits for the animals help.
    frames(5);
    EXPECT_EQ(menu().getTutorialStep(), 1);
    clickOn("help-animals");
    EXPECT_EQ(take().first, std::vector<std::int32_t>{grv::FRONTEND_REQUEST_HELP_ANIMALS});
    frame();
    EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_HELP_ANIMALS);
    front->closeHelpAnimals();
    frame();
    ASSERT_EQ(activeWindow(), "planet_menu");
    // Steps 1 and 2 in the frames back: the achievements help's turn.
    frame();
    EXPECT_EQ(menu().getTutorialStep(), 3);
    EXPECT_EQ(arrows(), std::vector<std::string>{"arrow_show_achieve"});
    EXPECT_TRUE(visible("help-achieve"));
    EXPECT_EQ(effect("help-achieve"), ruvo::GUI::EFFECT_PULSE);
    for (const char* hidden : {"quest_1", "help-info", "helt-text"})
        EXPECT_FALSE(visible(hidden)) << hidden;

    take();
    clickOn("help-achieve");
    EXPECT_EQ(take().first, std::vector<std::int32_t>{grv::FRONTEND_REQUEST_HELP_ACHIEVE});
    frame();
    front->closeHelpAchieve();
    frames(3);
    // Steps 3, 4 and 5: the quest's arrow with its text, and the arrows are done.
    EXPECT_FALSE(menu().isTutorialArrowsRunning());
    EXPECT_TRUE(profile().isHelpNotificationDone(PlanetMenuScreen::kTutorialArrowsDoneFlag));
    EXPECT_EQ(arrows(), std::vector<std::string>{"arrow_show_first"});
    for (const char* shown : {"quest_1", "help-info", "helt-text", "help-animals", "help-achieve"})
        EXPECT_TRUE(visible(shown)) << shown;
    const NotifyControl* first = menu().find("arrow_show_first");
    ASSERT_NE(first->getHint(), nullptr);
    EXPECT_EQ(first->getHint()->getLayout(), grv::HINT_PLAIN);
    EXPECT_EQ(std::u16string(first->getHint()->getCaption().GetText()),
              localised(u"$description_30"));
    EXPECT_EQ(first->getArrow()->uvMode, 2);
    EXPECT_NEAR(first->getArrow()->GetAbsoluteRect().left,
                control("quest_1")->GetAbsoluteRect().right, 30.0f);

    // The quest's arrow goes with the screen; nothing comes back on the next visit.
    ASSERT_NO_FATAL_FAILURE(visit());
    frames(2);
    EXPECT_FALSE(menu().isTutorialArrowsRunning());
    EXPECT_TRUE(arrows().empty());
    EXPECT_TRUE(visible("quest_1"));
}

TEST_F(PlanetMenuTest, EscapeDuringTheTutorialArrowsRemovesThemAndTheyStartAgainNextVisit) {
    ASSERT_NO_FATAL_FAILURE(visit());
    clickOn("help-animals");
    frame();
    front->closeHelpAnimals();
    frames(2);
    ASSERT_EQ(arrows(), std::vector<std::string>{"arrow_show_achieve"});
    take();

    owner().dispatchKey({1, 27, 0, 0});
    EXPECT_EQ(take().first, std::vector<std::int32_t>{grv::FRONTEND_REQUEST_MAIN_MENU});
    EXPECT_TRUE(arrows().empty());
    EXPECT_FALSE(menu().isTutorialArrowsRunning());
    EXPECT_EQ(menu().getTutorialStep(), 0);
    frame();
    EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_MAIN_MENU);
    EXPECT_FALSE(profile().isHelpNotificationDone(PlanetMenuScreen::kTutorialArrowsDoneFlag));

    front->setRequest(grv::FRONTEND_REQUEST_PLANET_MENU);
    frame();
    EXPECT_EQ(menu().getTutorialStep(), 1);
    EXPECT_EQ(arrows(), std::vector<std::string>{"arrow_show_animals"});
}

TEST_F(PlanetMenuTest, WithHintsOffThereIsNoArrowPulseOrTutorialStep) {
    // Everything a new player is taught: the tutorial (lid 2 open), the map arrow (lid 3), the
    // farm arrow (lid 8) and the farm's pulse; then, with lid 2 done, the map's pulse.
    profile().setUnlockFlag(PlanetMenuScreen::kFarmUnlockFlag, true);
    for (const bool hintsOff : {true, false}) {
        SCOPED_TRACE(hintsOff);
        profile().setHintsOff(hintsOff);
        progress({{1, kDone}, {2, kOpen}, {8, kOpen}});
        ASSERT_NO_FATAL_FAILURE(visit());
        frames(2);
        EXPECT_EQ(menu().isTutorialArrowsRunning(), !hintsOff);
        const std::vector<std::string> taught = {"arrow_show_farm", "arrow_show_animals"};
        EXPECT_EQ(arrows(), hintsOff ? std::vector<std::string>{} : taught);
        EXPECT_EQ(effect("farm"), hintsOff ? ruvo::GUI::EFFECT_NONE : ruvo::GUI::EFFECT_PULSE);
        EXPECT_EQ(effect("help-animals"),
                  hintsOff ? ruvo::GUI::EFFECT_NONE : ruvo::GUI::EFFECT_PULSE);
        clearEffects();
        menu().hideHelpArrows();

        progress({{1, kDone}, {2, kDone}, {3, kOpen}});
        ASSERT_NO_FATAL_FAILURE(visit());
        frames(2);
        const std::vector<std::string> map = {"arrow_show_map"};
        EXPECT_EQ(arrows(), hintsOff ? std::vector<std::string>{} : map);
        EXPECT_EQ(effect("map"), hintsOff ? ruvo::GUI::EFFECT_NONE : ruvo::GUI::EFFECT_PULSE);
        EXPECT_TRUE(visible("map"));
        EXPECT_TRUE(visible("farm"));
        clearEffects();
        menu().hideHelpArrows();
        menu().clear();
    }
}

TEST_F(PlanetMenuTest, TheMapAndFarmArrowsShowByTheirLevelAndTheirDoneFlag) {
    profile().setUnlockFlag(PlanetMenuScreen::kFarmUnlockFlag, true);
    profile().markHelpShown(PlanetMenuScreen::kTutorialArrowsDoneFlag);
    struct Case {
        std::int32_t lid3, lid8;
        bool mapDone, farmDone;
        std::vector<std::string> arrows;
    };
    const Case cases[] = {
        {kOpen, 0, false, false, {"arrow_show_map"}},
        {kDone, 0, false, false, {}},
        {0, 0, false, false, {}},
        {kOpen, kOpen, false, false, {"arrow_show_map", "arrow_show_farm"}},
        {kDone, kOpen, false, false, {"arrow_show_farm"}},
        {kDone, kDone, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arrows.size());
        progress({{1, kDone}, {2, kDone}, {3, c.lid3}, {8, c.lid8}});
        ASSERT_NO_FATAL_FAILURE(visit());
        EXPECT_EQ(arrows(), c.arrows);
    }

    // Both show on every visit until the world map's and the farm's loads set their flags.
    progress({{1, kDone}, {2, kDone}, {3, kOpen}, {8, kOpen}});
    ASSERT_NO_FATAL_FAILURE(visit());
    ASSERT_NO_FATAL_FAILURE(visit());
    EXPECT_EQ(arrows(), (std::vector<std::string>{"arrow_show_map", "arrow_show_farm"}));

    // The map's: right of "map", level with its middle, pointing left, its text to the right.
    const NotifyControl* map = menu().find("arrow_show_map");
    ASSERT_NE(map->getArrow(), nullptr);
    const ruvo::Rect mapRect = control("map")->GetAbsoluteRect();
    const ruvo::Rect arrowRect = map->getArrow()->GetAbsoluteRect();
    EXPECT_EQ(map->getKind(), grv::NOTIFY_SCREEN_ARROW_HINT);
    EXPECT_EQ(map->getScreenSide(), 2);
    EXPECT_STREQ(map->getArrow()->GetName(), "arrow_show_map");
    EXPECT_EQ(map->getArrow()->uvMode, 2);
    EXPECT_NEAR(arrowRect.left, mapRect.right, 1.0f); // the swing has barely begun
    EXPECT_NEAR(arrowRect.top, (mapRect.top + mapRect.bottom) / 2.0f - 32.0f, 0.01f);
    EXPECT_EQ(arrowRect.right - arrowRect.left, 64.0f);
    ASSERT_NE(map->getHint(), nullptr);
    EXPECT_EQ(std::u16string(map->getHint()->getCaption().GetText()),
              localised(u"$description_31"));
    EXPECT_EQ(map->getHintWidth(), 330);
    EXPECT_EQ(map->getHintHeight(), 150);
    // The farm's: left of "farm", pointing right.
    const NotifyControl* farm = menu().find("arrow_show_farm");
    EXPECT_EQ(farm->getKind(), grv::NOTIFY_CONTROL_ARROW);
    EXPECT_EQ(farm->getTarget(), control("farm"));
    EXPECT_EQ(farm->getArrow()->uvMode, 0);
    EXPECT_NEAR(farm->getArrow()->GetAbsoluteRect().left,
                control("farm")->GetAbsoluteRect().left - 64.0f, 1.0f);
    EXPECT_EQ(std::u16string(farm->getHint()->getCaption().GetText()),
              localised(u"$description_32"));

    // Gone with the screen and by their own clicks.
    front->setRequest(grv::FRONTEND_REQUEST_MAIN_MENU);
    frame();
    EXPECT_TRUE(arrows().empty());
    EXPECT_FALSE(visible("map"));
    EXPECT_FALSE(visible("farm"));
    ASSERT_NO_FATAL_FAILURE(visit());
    clickOn("map");
    EXPECT_EQ(arrows(), std::vector<std::string>{"arrow_show_farm"});
    clickOn("farm");
    EXPECT_TRUE(arrows().empty());

    // The screen never sets the two flags; once set, the arrows stay away.
    EXPECT_FALSE(profile().isHelpNotificationDone(PlanetMenuScreen::kMapArrowDoneFlag));
    EXPECT_FALSE(profile().isHelpNotificationDone(PlanetMenuScreen::kFarmArrowDoneFlag));
    profile().markHelpShown(PlanetMenuScreen::kMapArrowDoneFlag);
    ASSERT_NO_FATAL_FAILURE(visit());
    EXPECT_EQ(arrows(), std::vector<std::string>{"arrow_show_farm"});
    profile().markHelpShown(PlanetMenuScreen::kFarmArrowDoneFlag);
    ASSERT_NO_FATAL_FAILURE(visit());
    EXPECT_TRUE(arrows().empty());
}

TEST_F(PlanetMenuTest, TheButtonsFollowThePlayersProgress) {
    struct Case {
        std::vector<std::pair<std::int32_t, std::int32_t>> levels;
        bool farmUnlocked;
        bool map, farm, helps, quest;
    };
    const std::vector<Case> cases = {
        {{{1, kOpen}}, false, false, false, false, true},
        {{{1, kDone}, {2, kOpen}}, false, false, false, true, true},
        {{{1, kDone}, {2, kDone}, {3, kOpen}}, false, true, false, true, true},
        {{{1, kDone}, {2, kDone}, {7, kDone}, {8, kOpen}}, true, true, true, true, true},
        {{{1, kDone}, {2, kDone}}, true, true, true, true, false},
    };
    profile().setHintsOff(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases.data());
        progress({});
        for (const auto& [lid, flags] : c.levels)
            setLevel(lid, flags);
        profile().setUnlockFlag(PlanetMenuScreen::kFarmUnlockFlag, c.farmUnlocked);
        ASSERT_NO_FATAL_FAILURE(visit());
        EXPECT_EQ(visible("map"), c.map);
        EXPECT_EQ(visible("farm"), c.farm);
        EXPECT_EQ(visible("help-animals"), c.helps);
        EXPECT_EQ(visible("help-achieve"), c.helps);
        EXPECT_EQ(visible("quest_1"), c.quest);
        EXPECT_EQ(menu().getQuestLevel(1) >= 0, c.quest);
    }
}

TEST_F(PlanetMenuTest, OfTwoOpenLevelsOnlyTheLowerLidGetsAQuestButton) {
    profile().setHintsOff(true);
    progress({{1, kDone}, {2, kDone}, {21, kOpen}, {3, kOpen}, {12, kOpen}});
    ASSERT_NO_FATAL_FAILURE(visit());
    EXPECT_TRUE(visible("quest_1"));
    EXPECT_EQ(menu().getQuestLevel(1), record(3)->index);
    EXPECT_EQ(menu().getQuestLevel(2), -1);
    EXPECT_EQ(control("quest_2"), nullptr);
    EXPECT_EQ(questLook(), buttonLook("button-npc-tutorial"));
    // A done level is no quest.
    setLevel(3, kDone);
    ASSERT_NO_FATAL_FAILURE(visit());
    EXPECT_EQ(menu().getQuestLevel(1), record(12)->index);
}

TEST_F(PlanetMenuTest, TheQuestButtonIsDressedAsItsGiverOrThePlayersOutfit) {
    profile().setHintsOff(true);
    const char* const avatars[] = {
        "button-npc-male-farmer",   "button-npc-male-hawaii",   "button-npc-male-cowboy",
        "button-npc-female-farmer", "button-npc-female-hawaii", "button-npc-female-cowboy",
    };
    struct Case {
        std::int32_t lid;
        const char* skin; // null: the player's outfit
    };
    const Case cases[] = {
        {1, "button-npc-tutorial"},
        {8, nullptr},
        {12, nullptr},
        {13, "button-npc-grandpama"},
        {19, "button-npc-grandpama"},
        {20, "button-npc-trader"},
        {21, "button-npc-cook"},
        {36, "button-npc-mayor"},
        {51, "button-npc-confect"},
        {66, "button-npc-elder"},
        {81, "button-npc-alien"},
    };
    for (const Case& c : cases) {
        for (std::int32_t avatar = 0; avatar <= 6; ++avatar) {
            SCOPED_TRACE(std::to_string(c.lid) + " " + std::to_string(avatar));
            progress({{c.lid, kOpen}});
            profile().setAvatar(avatar);
            // Another code keeps what the button had.
            auto* quest = dynamic_cast<ruvo::GUI::Button*>(control("quest_1"));
            ASSERT_NE(quest, nullptr);
            quest->SetElementsSkin(buttonLook("button-npc-alien"));
            const char* expected = c.skin       ? c.skin
                                   : avatar < 6 ? avatars[avatar]
                                                : "button-npc-alien";
            EXPECT_STREQ(PlanetMenuScreen::questSkinOf(c.lid, avatar),
                         c.skin || avatar < 6 ? expected : nullptr);
            menu().onShow();
            EXPECT_EQ(questLook(), buttonLook(expected));
        }
    }
}

TEST_F(PlanetMenuTest, TheProgressTextByTheFirstRuleThatApplies) {
    struct Case {
        std::vector<std::pair<std::int32_t, std::int32_t>> levels;
        const char16_t* key;
    };
    const std::vector<Case> cases = {
        {{{1, kOpen}}, u"$description_33"},
        {{{1, kDone}, {2, kOpen}}, u"$description_33"},
        {{{8, kOpen}}, u"$description_34"},
        {{{8, kDone}}, u"$description_34"},
        {{{13, kOpen}, {8, kOpen}}, u"$description_35"},
        {{{20, kOpen}}, u"$description_36"},
        {{{21, kOpen}, {20, kDone}}, u"$description_37"},
        {{{36, kOpen}}, u"$description_38"},
        {{{51, kOpen}}, u"$description_39"},
        {{{66, kOpen}}, u"$description_40"},
        {{{81, kOpen}, {66, kDone}}, u"$description_41"},
        {{{81, kDone}, {90, kOpen}}, u"$description_41"},
        {{{90, kDone}, {81, kDone}}, u"$description_42"},
    };
    profile().setHintsOff(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases.data());
        progress({});
        for (const auto& [lid, flags] : c.levels)
            setLevel(lid, flags);
        EXPECT_EQ(std::u16string(PlanetMenuScreen::progressTextKey()), std::u16string(c.key));
    }
    // The label shows the text.
    progress({{36, kOpen}});
    ASSERT_NO_FATAL_FAILURE(visit());
    auto* text = dynamic_cast<ruvo::GUI::Label*>(control("helt-text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text->GetText()), localised(u"$description_38"));
}

TEST_F(PlanetMenuTest, EachClickQueuesItsRequestOrCommand) {
    profile().setHintsOff(true);
    profile().setUnlockFlag(PlanetMenuScreen::kFarmUnlockFlag, true);
    progress({{1, kDone}, {2, kDone}, {3, kOpen}}); // lid 3 is in the village
    struct Case {
        const char* control;
        std::vector<std::int32_t> requests;
        std::vector<std::int32_t> commands;
    };
    const Case cases[] = {
        {"farm", {}, {16}}, {"help-animals", {22}, {}}, {"help-achieve", {23}, {}},
        {"map", {}, {30}},  {"quest_1", {}, {2}},       {"help-info", {}, {}},
        {"menu", {2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        ASSERT_NO_FATAL_FAILURE(visit());
        profile().setCurrentLevelIndex(-1);
        control("debug_list")->SetVisible(true);
        clickOn(c.control);
        const auto [requests, commands] = take();
        EXPECT_EQ(requests, c.requests);
        EXPECT_EQ(commands, c.commands);
        const bool quest = std::strcmp(c.control, "quest_1") == 0;
        EXPECT_EQ(profile().getCurrentLevelIndex(), quest ? record(3)->index : -1);
        EXPECT_EQ(visible("debug_list"), !quest);
        frame();
    }
    EXPECT_EQ(front->getScreenState(), grv::FRONTEND_STATE_MAIN_MENU);
}

TEST_F(PlanetMenuTest, AQuestWithNoLocationIsMadeCurrentButStartsNothing) {
    profile().setHintsOff(true);
    progress({{1, kDone}, {95, kOpen}});
    ASSERT_NO_FATAL_FAILURE(visit());
    ASSERT_EQ(menu().getQuestLevel(1), record(95)->index);
    clickOn("quest_1");
    EXPECT_EQ(profile().getCurrentLevelIndex(), record(95)->index);
    const auto [requests, commands] = take();
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(commands.empty());
    // A quest button whose level went away, and a name that is no quest button, start nothing.
    progress({});
    ASSERT_NO_FATAL_FAILURE(visit());
    profile().setCurrentLevelIndex(-1);
    clickOn("quest_1");
    Control* other = control("menu");
    const std::string oldName = other->GetName();
    for (const char* name : {"quest_", "quest_x", "quest_2"}) {
        other->SetName(name);
        menu().onEvent(other, ruvo::GUI::GUI_EVENT_CLICK, 0, 0, 0);
    }
    other->SetName(oldName.c_str());
    EXPECT_EQ(profile().getCurrentLevelIndex(), -1);
    EXPECT_EQ(take().second, std::vector<std::int32_t>{});
}

TEST_F(PlanetMenuTest, TheHoverBubbleShowsMovesAndHides) {
    profile().setHintsOff(true);
    profile().setUnlockFlag(PlanetMenuScreen::kFarmUnlockFlag, true);
    progress({{1, kDone}, {2, kDone}, {3, kOpen}});
    ASSERT_NO_FATAL_FAILURE(visit());
    grv::Hint* hint = menu().getHoverHint();
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->IsVisible());
    EXPECT_EQ(hint->getMedalMode(), grv::HINT_MEDAL_CAPTION);

    struct Case {
        const char* control;
        const char16_t* text;
    };
    const Case cases[] = {
        {"map", u"$map_button"},
        {"farm", u"$farm_button"},
        {"quest_1", u"$level_3_market_day"},
        {"help-animals", u"$player_farm_hints_yard"},
        {"help-achieve", u"$player_farm_hints_achievements"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        Control* over = control(c.control);
        menu().onEvent(over, ruvo::GUI::GUI_EVENT_ENTER, 300, 200, 0);
        EXPECT_TRUE(hint->IsVisible());
        EXPECT_EQ(hint->getLayout(), grv::HINT_PLAIN);
        EXPECT_EQ(std::u16string(hint->getCaption().GetText()), localised(c.text));
        EXPECT_TRUE(hint->isAppearPending());
        // The text's corner about 40 pixels right of and below the pointer (the bubble's own
        // placing, within its pixel rounding), then moving with it.
        const ruvo::Rect at = hint->getContentRect();
        EXPECT_NEAR(at.left, 340.0f, 4.0f);
        EXPECT_NEAR(at.top, 240.0f, 4.0f);
        advanceTick(500);
        frame();
        menu().onEvent(over, ruvo::GUI::GUI_EVENT_MOVE, 310, 260, 0);
        EXPECT_NEAR(hint->getContentRect().left, at.left + 10.0f, 0.5f);
        EXPECT_NEAR(hint->getContentRect().top, at.top + 60.0f, 0.5f);
        EXPECT_EQ(hint->getAppearDelay(), 1000);

        menu().onEvent(over, ruvo::GUI::GUI_EVENT_LEAVE, 0, 0, 0);
        EXPECT_FALSE(hint->IsVisible());
        // A move after leaving does not bring it back.
        menu().onEvent(over, ruvo::GUI::GUI_EVENT_MOVE, 320, 260, 0);
        EXPECT_FALSE(hint->IsVisible());
    }
    // Other controls have no bubble; the bubble is made once.
    menu().onEvent(control("menu"), ruvo::GUI::GUI_EVENT_ENTER, 300, 200, 0);
    EXPECT_FALSE(hint->IsVisible());
    ASSERT_NO_FATAL_FAILURE(visit());
    EXPECT_EQ(menu().getHoverHint(), hint);
}

TEST_F(PlanetMenuTest, EachPulseOncePerProfileAndTheFlagsSurviveASave) {
    profile().setUnlockFlag(PlanetMenuScreen::kFarmUnlockFlag, true);
    progress({{1, kDone}, {2, kDone}, {3, kOpen}});
    ASSERT_NO_FATAL_FAILURE(visit());
    EXPECT_EQ(effect("farm"), ruvo::GUI::EFFECT_PULSE);
    EXPECT_EQ(effect("map"), ruvo::GUI::EFFECT_PULSE);
    clearEffects();
    ASSERT_NO_FATAL_FAILURE(visit());
    EXPECT_EQ(effect("farm"), ruvo::GUI::EFFECT_NONE);
    EXPECT_EQ(effect("map"), ruvo::GUI::EFFECT_NONE);

    // The tutorial arrows run through once (lid 2 open again).
    setLevel(2, kOpen);
    ASSERT_NO_FATAL_FAILURE(visit());
    ASSERT_TRUE(menu().isTutorialArrowsRunning());
    ASSERT_NO_FATAL_FAILURE(openBothHelps());
    frames(3);
    ASSERT_FALSE(menu().isTutorialArrowsRunning());

    ASSERT_TRUE(profile().saveProfile());
    ruvo::ContentManager content(false);
    grv::ProfileManager reloaded(content);
    ASSERT_EQ(reloaded.getPlayerName(), u"Tester");
    for (const std::int32_t flag :
         {PlanetMenuScreen::kTutorialArrowsDoneFlag, PlanetMenuScreen::kMapPulsedFlag,
          PlanetMenuScreen::kFarmPulsedFlag})
        EXPECT_TRUE(reloaded.isHelpNotificationDone(flag)) << flag;
    for (const std::int32_t flag :
         {PlanetMenuScreen::kMapArrowDoneFlag, PlanetMenuScreen::kFarmArrowDoneFlag, 8})
        EXPECT_FALSE(reloaded.isHelpNotificationDone(flag)) << flag;
}

// A fixture list or a damaged profile may lack the levels the screen asks about.
TEST_F(PlanetMenuTest, LevelsMissingFromTheListCountAsNeitherOpenNorDone) {
    profile().setUnlockFlag(PlanetMenuScreen::kFarmUnlockFlag, true);
    progress({{1, kDone}, {2, kDone}, {3, kOpen}, {8, kOpen}});
    for (const std::int32_t lid : {2, 3, 8})
        record(lid)->lid = 1000 + lid;
    testsupport::LogCapture capture;
    ASSERT_NO_FATAL_FAILURE(visit());
    frames(2);
    EXPECT_FALSE(menu().isTutorialArrowsRunning());
    EXPECT_TRUE(arrows().empty());
    EXPECT_FALSE(visible("map"));
    EXPECT_FALSE(visible("help-animals"));
    EXPECT_FALSE(visible("help-achieve"));
    EXPECT_EQ(std::u16string(PlanetMenuScreen::progressTextKey()), u"$description_33");
    // The open levels are still quests.
    EXPECT_TRUE(visible("quest_1"));
    EXPECT_FALSE(capture.contains("[FATAL_ERROR]")) << capture.text();
}

// The game as it runs: its own factory, planet and screens. A new player who has finished the
// first level comes to the planet menu and is shown the animals help first.
TEST_F(PlanetMenuTest, InTheGameANewPlayerIsShownTheAnimalsHelpFirst) {
    makeFrontEnd(true);
    front->getLogos().clear();
    ASSERT_GE(runUntilState(grv::FRONTEND_STATE_MAIN_MENU, 400), 0);
    setLevel(1, kDone);
    setLevel(2, kOpen);
    front->setRequest(grv::FRONTEND_REQUEST_PLANET_MENU);
    ASSERT_GE(runUntil([&] { return visible("arrow_show_animals"); }, 400), 0);
    EXPECT_EQ(activeWindow(), "planet_menu");
    EXPECT_TRUE(visible("help-animals"));
    EXPECT_FALSE(visible("quest_1"));
    EXPECT_FALSE(visible("map"));
}

} // namespace
