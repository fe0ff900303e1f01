// The main menu on the front end with its own layout and the sample store: the buttons with and
// without a profile and their slide, a new player's name, gender and outfit, the refusals, the
// blink of the choice buttons, Escape by popup state, choosing, continuing and deleting
// profiles, the confirmations, names shown as typed, and the logo.
#include "game/support/front_end_harness.h"

#include "core/murmur_hash.h"
#include "core/timer.h"
#include "graphics/texture.h"
#include "gui/button.h"
#include "gui/edit.h"
#include "gui/label.h"
#include "gui/list.h"
#include "profile/profile_manager.h"
#include "resource/locale_manager.h"
#include "resource/mo_mesh.h"
#include "sound/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using grv::MainMenuScreen;
using ruvo::GUI::CheckButton;
using ruvo::GUI::Control;

// The real screen, whose ending the tests keep from ending the test process.
class TestMainMenu : public MainMenuScreen {
public:
    using MainMenuScreen::MainMenuScreen;
    // Confirming the leave-game question ends up here. Counting the calls lets a test check that
    // asking alone ends nothing (0) and that OK ends the game exactly once (1).
    void endProcess() override { ++endings; }
    int endings = 0;
};

// The recording pieces, but the game's own main menu on its own layout.
class MainMenuFactory : public scenetest::RecordingFrontEndFactory {
public:
    using RecordingFrontEndFactory::RecordingFrontEndFactory;
    std::unique_ptr<MainMenuScreen> makeMainMenu(grv::IMainMenu& owner,
                                                 ruvo::GUI::MenuManager& gui) override {
        auto made = std::make_unique<TestMainMenu>(&owner, &gui);
        // Both raw pointers are taken before the return hands ownership on. They only observe:
        // menu keeps the test type, so that endings can be read, while mainMenu is the pointer the
        // base factory offers.
        menu = made.get();
        mainMenu = made.get();
        return made;
    }
    TestMainMenu* menu = nullptr;
};

// The front end that writes down the requests queued; the first level's request is not
// carried out (the scene hand-over is not the menu's).
class MenuFrontEnd : public scenetest::TestFrontEnd {
public:
    using TestFrontEnd::TestFrontEnd;
    // The request is written down before the filter, so a first-level request shows up in the
    // record although the front end stays on the menu. Requests a test queues itself through front
    // land here too, so they have to be drained before the menu's own are checked.
    void setRequest(std::int32_t request) override {
        requests.push_back(request);
        if (request != grv::FRONTEND_REQUEST_FIRST_LEVEL)
            TestFrontEnd::setRequest(request);
    }
    std::vector<std::int32_t> requests;
};

// Swaps the harness's front end for one with the real menu screen. Tests act by clicks and keys,
// then read the popup state, the confirmation kind and the recorded requests. Most checks of
// requests rely on an earlier takeRequests, so that what is read belongs to the last action alone.
class MainMenuTest : public scenetest::FrontEndHarness {
protected:
    void SetUp() override {
        FrontEndHarness::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure has to
        // be asked for here before building on it.
        if (HasFatalFailure())
            return;
        ruvo::LocaleManager::getInstance().Load(); // the sample texts
        ASSERT_NO_FATAL_FAILURE(startMenu());
    }
    void TearDown() override {
        FrontEndHarness::TearDown();
        // The locale manager is one instance for the whole process and outlives the fixture, so a
        // suffix left set would change the texts of later tests.
        ruvo::LocaleManager::getInstance().genderSuffix.clear(); // a female avatar set it
    }

    // A new front end on the menu's factory, run to the main menu; the weak-device notice the
    // benchmark may raise is put aside so that each test starts on the menu itself.
    void startMenu(bool settle = true) {
        // The harness has already made a front end in its SetUp, and the slide test calls this a
        // second time. The old one is ended first, and then all the pointers to it and its factory
        // are set anew: menuFactory, factory, menuFront and front.
        endFrontEnd();
        auto made = std::make_unique<MainMenuFactory>(log);
        // Taken while made still owns the factory; the move into the front end two lines on leaves
        // made empty.
        menuFactory = made.get();
        factory = made.get();
        auto frontEnd = std::make_unique<MenuFrontEnd>(std::move(made));
        menuFront = frontEnd.get();
        front = std::move(frontEnd);
        grv::startup::setFrontEnd(front.get());
        useScreen(nullptr, front->getMenuManager(), Route::Scene, false);
        ASSERT_NO_FATAL_FAILURE(reachMainMenu());
        // The pointer stays null until the front end has asked the factory for its main menu, so
        // it can be checked only after the run to the menu.
        ASSERT_NE(menuFactory->menu, nullptr);
        menuFront->requests.clear();
        // Without settling, the caller gets the menu with its slide still ahead or under way, and
        // with any notice still up. The slide test needs this to see the first moving frame.
        if (!settle)
            return;
        if (activeWindow() == "confirmation") {
            ASSERT_TRUE(click("button-okone-confirmation"));
        }
        // The slide lasts 500 ms, which is 25 frames of 20 ms; 60 frames leave room for its start
        // and its closing states and still bound the wait. Buttons would otherwise be clicked
        // while they move.
        ASSERT_GE(
            runUntil([&] { return menu().getSlideState() == MainMenuScreen::SLIDE_DONE; }, 60), 0);
        ASSERT_EQ(activeWindow(), "main_menu");
        menuFront->requests.clear();
    }

    TestMainMenu& menu() { return *menuFactory->menu; }
    // Returns what was queued since the last call and leaves the record empty. Called without
    // using the result, it serves to drop the requests of the preparation.
    std::vector<std::int32_t> takeRequests() { return std::exchange(menuFront->requests, {}); }

    // A control that is not found counts as hidden, so a false answer does not prove that the
    // control exists. The same holds for enabled and checked below.
    bool visible(const std::string& name) {
        Control* control = findInWindows(name);
        return control && control->IsVisible();
    }
    bool enabled(const std::string& name) {
        Control* control = findInWindows(name);
        return control && control->IsEnabled();
    }
    // Puts the whole text in at once rather than key by key. The ASSERT leaves only this helper,
    // so the caller carries on after a missing field, with the failure recorded.
    void type(const std::string& edit, const std::u16string& text) {
        auto* field = dynamic_cast<ruvo::GUI::Edit*>(findInWindows(edit));
        ASSERT_NE(field, nullptr) << edit;
        field->SetText(text);
    }
    std::u16string editText(const std::string& edit) {
        auto* field = dynamic_cast<ruvo::GUI::Edit*>(findInWindows(edit));
        // The question mark stands for a missing field, so that it cannot be mistaken for an empty
        // one.
        return field ? field->GetText() : u"?";
    }
    bool checked(const std::string& name) {
        auto* button = dynamic_cast<CheckButton*>(findInWindows(name));
        return button && button->checked;
    }
    std::u16string labelText(const std::string& name) {
        auto* label = dynamic_cast<ruvo::GUI::Label*>(findInWindows(name));
        // A missing label and one with null text both read as empty, which keeps a null pointer
        // from reaching the string's constructor.
        return label && label->GetText() ? label->GetText() : u"";
    }
    // The text the confirmation shows, and its kind.
    std::u16string question() { return labelText("text-confirmation"); }

    // The profiles' list items, in list order.
    std::vector<ruvo::GUI::Window*> listItems() {
        std::vector<ruvo::GUI::Window*> out;
        auto* list = dynamic_cast<ruvo::GUI::List*>(findInWindows("players-list"));
        if (!list)
            return out;
        for (Control* item : list->GetContainer()->GetChildren())
            out.push_back(dynamic_cast<ruvo::GUI::Window*>(item));
        return out;
    }
    // A button of the item of the profile named name.
    Control* itemButton(const std::u16string& name, const char* button) {
        // Items are named by the hash of the profile's name, in decimal. Every item has buttons of
        // the same names, so the right item is found first and the button is looked up inside it.
        // No match gives null, which clickAt reports.
        const std::string item = "profile_" + std::to_string(ruvo::murmurHash(name));
        for (ruvo::GUI::Window* window : listItems())
            if (window && window->GetName() && item == window->GetName())
                return window->GetContainer()->FindChild(button);
        return nullptr;
    }
    // As a player clicks a control by its place (the driver's click finds by name).
    void clickAt(Control* control) {
        ASSERT_NE(control, nullptr);
        // The centre is taken from the absolute rectangle, cut to whole pixels. The move gets a
        // frame of its own before the press, and a frame after the release lets the effects of the
        // click show by the time this returns.
        const ruvo::Vector2f at = control->GetAbsoluteRect().center();
        const auto x = std::int32_t(at.x);
        const auto y = std::int32_t(at.y);
        move(x, y);
        frame();
        press(x, y);
        release(x, y);
        frame();
    }

    // The menu shown anew, as it comes back from another screen (a request for the menu
    // while it is shown changes nothing).
    void reshowMenu() {
        // Going to the options and back makes the menu go through its showing again, which
        // refreshes the list, the shown name and the buttons. Both requests pass through the
        // recording front end, so they are dropped at the end.
        front->setRequest(grv::FRONTEND_REQUEST_OPTIONS);
        frames(2);
        front->setRequest(grv::FRONTEND_REQUEST_MAIN_MENU);
        frames(2);
        takeRequests();
    }
    // Profiles made through the profile manager; the menu is shown again so its list follows.
    void makeProfiles(std::initializer_list<std::u16string> names) {
        // Creating a profile also makes it the current one, so the last name given is the player
        // in force afterwards.
        for (const std::u16string& name : names)
            ASSERT_TRUE(profile().createProfile(name));
        reshowMenu();
    }

    // The road to the gender popup with a name: a first player's small popup, else the player
    // popup.
    void nameNewPlayer(const std::u16string& name) {
        // With a current profile the new-game button asks whether to give up the progress so far,
        // instead of opening a name popup. The profile button is therefore the way in for a second
        // player.
        if (profile().getCurrentProfile()) {
            ASSERT_TRUE(click("profile"));
            type("edit-player-name", name);
            ASSERT_TRUE(click("button-player-create"));
            EXPECT_FALSE(visible("popup-player"));
        } else {
            ASSERT_TRUE(click("new_game"));
            ASSERT_TRUE(visible("popup-player-small"));
            type("edit-player-small-name", name);
            ASSERT_TRUE(click("button-player-small-create"));
            EXPECT_FALSE(visible("popup-player-small"));
        }
        ASSERT_TRUE(visible("popup-player-gender"));
    }

    // Application time of the clock now.
    std::uint32_t appTime() {
        // In milliseconds, and the same clock the menu stamps its slide with, so it can be
        // compared directly with getSlideStart.
        return ruvo::Timer::getInstance().channels[ruvo::Timer::APPLICATION_TIME].time;
    }

    MainMenuFactory* menuFactory = nullptr;
    MenuFrontEnd* menuFront = nullptr;
};

TEST_F(MainMenuTest, WithoutAProfileContinueStaysHiddenAndNewGameOpensTheSmallPopup) {
    EXPECT_FALSE(visible("continue_game"));
    EXPECT_TRUE(visible("new_game"));
    EXPECT_TRUE(visible("profile"));
    EXPECT_FALSE(visible("profile_panel"));
    EXPECT_FALSE(visible("profile_name"));
    Control* newGame = findInWindows("new_game");
    // Without continue between them the two buttons stand closer together. With a profile they
    // come to rest at 0.21484375 and 0.62109375 instead, as the slide test checks.
    EXPECT_FLOAT_EQ(newGame->GetX(), 0.3203125f);
    EXPECT_FLOAT_EQ(findInWindows("profile")->GetX(), 0.515625f);

    ASSERT_TRUE(click("new_game"));
    EXPECT_EQ(menu().getPopupState(), MainMenuScreen::POPUP_SMALL_PLAYER);
    EXPECT_TRUE(visible("popup-player-small"));
    EXPECT_EQ(editText("edit-player-small-name"), u"Farmer");
    // Opening the popup queues a request for the menu although the menu is already shown. It
    // changes nothing on screen, but it is part of what the click is expected to leave in the
    // record.
    EXPECT_EQ(takeRequests(), (std::vector<std::int32_t>{grv::FRONTEND_REQUEST_MAIN_MENU}));
    // Being enabled and being visible are separate: continue is hidden throughout this test, yet
    // it is switched off and on with the others.
    for (const char* name : {"option", "exit", "continue_game", "profile", "new_game"})
        EXPECT_FALSE(enabled(name)) << name;
    EXPECT_TRUE(clickable("button-player-small-create"));

    ASSERT_TRUE(click("popup-player-small-close"));
    EXPECT_EQ(menu().getPopupState(), MainMenuScreen::POPUP_NONE);
    EXPECT_FALSE(visible("popup-player-small"));
    for (const char* name : {"option", "exit", "continue_game", "profile", "new_game"})
        EXPECT_TRUE(enabled(name)) << name;
}

TEST_F(MainMenuTest, EverythingTheMenuNamesIsThere) {
    // Every popup, the list, both outfit sets and every confirmation, without a missing
    // resource, skin, text or control on the way.
    testsupport::LogCapture capture;
    // The capture is already running here, so the messages of the list being rebuilt and of every
    // popup opened below are all searched at the end.
    makeProfiles({u"Ann"});
    ASSERT_TRUE(click("profile"));
    frame();
    ASSERT_EQ(listItems().size(), 1u);
    type("edit-player-name", u"Bob");
    ASSERT_TRUE(click("button-player-create"));
    // The second round clicks the female button right after the outfit popup was closed, so
    // closing that popup has to leave the gender popup within reach.
    for (const char* gender : {"button-player-male", "button-player-female"}) {
        ASSERT_TRUE(click(gender));
        ASSERT_TRUE(click("button-player-gender-ok"));
        for (const char* outfit : {"button-custom-1", "button-custom-2", "button-custom-3"}) {
            auto* button = dynamic_cast<CheckButton*>(findInWindows(outfit));
            ASSERT_NE(button, nullptr);
            EXPECT_NE(button->GetGlyph(), nullptr) << outfit;
        }
        ASSERT_TRUE(click("popup-player-customization-close"));
    }
    // The kinds as the tests here meet them: 1 leave the game, 2 new game, 3 delete a profile, 4
    // play as a profile, 5 name taken, 6 name empty, 7 no room, 8 damaged profile, 9 weak device.
    // A text key without an entry would show as Not_Found in the question.
    for (std::int32_t kind = 1; kind <= 9; ++kind) {
        menu().showConfirmation(kind);
        frame();
        EXPECT_EQ(activeWindow(), "confirmation");
        EXPECT_EQ(question().find(u"Not_Found"), std::u16string::npos) << kind;
    }
    for (const char* missing : {"Can't locate", "not found", "Not_Found", "not exist"})
        EXPECT_FALSE(capture.contains(missing)) << capture.text();
}

TEST_F(MainMenuTest, ANewPlayerIsCreatedWithTheOutfitOfTheChosenGender) {
    struct Case {
        const char* gender;
        const char* outfit;
        std::int32_t avatar;
        const char* picture; // of the first outfit button
    };
    // The avatar code is 0 for male or 3 for female, plus the outfit's place counted from 0. The
    // female third outfit gives 3 + 2 = 5, and the female first gives 3. The first button pictures
    // the farmer of the chosen gender whichever outfit is picked later.
    const Case cases[] = {
        {"button-player-male", "button-custom-1", 0, "male_farmer"},
        {"button-player-male", "button-custom-2", 1, "male_farmer"},
        {"button-player-female", "button-custom-3", 5, "female_farmer"},
        {"button-player-female", "button-custom-1", 3, "female_farmer"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outfit);
        // The names run PlayerA, PlayerB and so on, since a name already in use would be refused.
        // Only the first of them goes through the small popup; after it there is a current
        // profile.
        const std::u16string name = u"Player" + std::u16string(1, char16_t(u'A' + n++));
        ASSERT_NO_FATAL_FAILURE(nameNewPlayer(name));
        ASSERT_TRUE(click(c.gender));
        EXPECT_TRUE(checked(c.gender));
        ASSERT_TRUE(click("button-player-gender-ok"));
        EXPECT_FALSE(visible("popup-player-gender"));
        ASSERT_TRUE(visible("popup-player-customization"));
        auto* first = dynamic_cast<CheckButton*>(findInWindows("button-custom-1"));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(first->GetGlyph(), nullptr);
        // A texture is known by its path without the extension, so the expected path is stripped
        // in the same way before comparing.
        EXPECT_EQ(first->GetGlyph()->getName(),
                  ruvo::stripExtension(std::string("store/textures/ui/icons/characters/") +
                                       c.picture + ".png"));
        ASSERT_TRUE(click(c.outfit));
        EXPECT_TRUE(checked(c.outfit));
        // Drops what the clicks on the way queued, so that the check after OK sees OK's request
        // alone.
        takeRequests();
        ASSERT_TRUE(click("button-player-custom-ok"));

        ASSERT_NE(profile().getCurrentProfile(), nullptr);
        EXPECT_EQ(profile().getPlayerName(), name);
        EXPECT_EQ(profile().getAvatar(), c.avatar);
        EXPECT_TRUE(fs::exists(profile().getCurrentProfile()->path));
        EXPECT_FALSE(visible("popup-player-customization"));
        // The first-level request is recorded but not passed on, so the front end stays on the
        // menu and the next case can start from there.
        EXPECT_EQ(takeRequests(), (std::vector<std::int32_t>{grv::FRONTEND_REQUEST_FIRST_LEVEL}));
        EXPECT_EQ(menu().getPopupState(), MainMenuScreen::POPUP_NONE);
        // Back on the menu the player's name shows and continue is offered.
        reshowMenu();
        EXPECT_EQ(labelText("profile_name"), name);
        EXPECT_TRUE(visible("continue_game"));
        takeRequests();
    }
}

TEST_F(MainMenuTest, RefusedNamesAreAnsweredAndTheDialogStays) {
    struct Case {
        const char* popup;
        const char* edit;
        const char* create;
        std::u16string name;
        std::int32_t kind;
        std::u16string text;
    };
    // The order matters. The first case needs a store without profiles, because only then does new
    // game open the small popup. The second case creates Ann, and the third is refused because her
    // name is taken.
    const Case cases[] = {
        {"popup-player-small", "edit-player-small-name", "button-player-small-create", u"", 6,
         u"Please type your name first."},
        {"popup-player", "edit-player-name", "button-player-create", u"", 6,
         u"Please type your name first."},
        {"popup-player", "edit-player-name", "button-player-create", u"Ann", 5,
         u"A player of that name is already here.\nPlease choose another name."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.popup);
        const bool small = std::string(c.popup) == "popup-player-small";
        if (!small && profile().getProfileCount() == 0)
            makeProfiles({u"Ann"});
        ASSERT_TRUE(click(small ? "new_game" : "profile"));
        // Remembered before the refusal, to show that answering the message brings back the same
        // popup state rather than a fresh one.
        const std::int32_t state = menu().getPopupState();
        type(c.edit, c.name);
        ASSERT_TRUE(click(c.create));
        EXPECT_EQ(menu().getConfirmationKind(), c.kind);
        EXPECT_EQ(activeWindow(), "confirmation");
        EXPECT_EQ(question(), c.text);
        // A refusal is a plain message with a single button. The OK and cancel pair belongs to the
        // questions and must not be clickable here.
        EXPECT_TRUE(clickable("button-okone-confirmation"));
        EXPECT_FALSE(clickable("button-ok-confirmation"));
        EXPECT_FALSE(clickable("button-cancel-confirmation"));
        takeRequests();
        ASSERT_TRUE(click("button-okone-confirmation"));
        EXPECT_EQ(takeRequests(), (std::vector<std::int32_t>{grv::FRONTEND_REQUEST_MAIN_MENU}));
        frame();
        EXPECT_EQ(activeWindow(), "main_menu");
        EXPECT_TRUE(visible(c.popup));
        EXPECT_EQ(menu().getPopupState(), state);
        EXPECT_FALSE(visible("popup-player-gender"));
        EXPECT_TRUE(clickable(c.create));
        // The close buttons are named after their popups, for example popup-player-small-close.
        // Closing leaves the menu's buttons enabled for the next case.
        ASSERT_TRUE(click(std::string(c.popup) + "-close"));
    }
    EXPECT_EQ(profile().getProfileCount(), 1u);

    // An eleventh profile.
    makeProfiles({u"B", u"C", u"D", u"E", u"F", u"G", u"H", u"I", u"J"});
    // Ann and the nine made here fill the ten places. Kim is neither empty nor taken, so only the
    // limit can refuse the name.
    ASSERT_EQ(profile().getProfileCount(), 10u);
    ASSERT_TRUE(click("profile"));
    type("edit-player-name", u"Kim");
    ASSERT_TRUE(click("button-player-create"));
    EXPECT_EQ(menu().getConfirmationKind(), 7);
    EXPECT_EQ(question(), u"There is no room for another player.\nDelete a player first.");
    ASSERT_TRUE(click("button-okone-confirmation"));
    frame();
    EXPECT_TRUE(visible("popup-player"));
    EXPECT_EQ(profile().getProfileCount(), 10u);
}

TEST_F(MainMenuTest, OkWithoutAChoiceFlashesTheChoiceButtonsThreeTimes) {
    ASSERT_NO_FATAL_FAILURE(nameNewPlayer(u"Ann"));
    for (const char* ok : {"button-player-gender-ok", "button-player-custom-ok"}) {
        SCOPED_TRACE(ok);
        // The second round goes on from the gender popup the first one left open. This time a
        // gender is chosen, so that OK leads on to the outfits, and it is the missing outfit that
        // sets off the flashing.
        if (std::string(ok) == "button-player-custom-ok") {
            ASSERT_TRUE(click("button-player-female"));
            ASSERT_TRUE(click("button-player-gender-ok"));
            ASSERT_TRUE(visible("popup-player-customization"));
        }
        // All five flash together in both rounds, those of the popup not shown included.
        const char* choices[] = {"button-custom-1", "button-custom-2", "button-custom-3",
                                 "button-player-male", "button-player-female"};
        ASSERT_TRUE(click(ok));
        frame(); // the first flash
        ASSERT_EQ(menu().getBlinkState(), MainMenuScreen::BLINK_ON);
        // Frame by frame: the five together, on and off, three flashes, each phase past
        // 124 ms, ending unchecked.
        int flashes = 0;
        bool wasOn = false;
        std::uint32_t onSince = 0;
        // With 20 ms frames, a phase past 124 ms takes 7 frames. Three phases on and up to three
        // off come to about 42 frames, so 60 are enough and still stop a blink that does not end.
        for (int i = 0; i < 60 && menu().getBlinkState() != MainMenuScreen::BLINK_DONE; ++i) {
            const bool on = checked(choices[0]);
            for (const char* choice : choices)
                EXPECT_EQ(checked(choice), on) << choice;
            // A flash is counted where the buttons go from off to on. Since wasOn starts false,
            // the one already lit when the loop begins counts as well. Its length is measured
            // where they go off again.
            if (on && !wasOn) {
                ++flashes;
                onSince = appTime();
            }
            if (!on && wasOn) {
                EXPECT_GT(appTime() - onSince, 124u);
            }
            wasOn = on;
            frame();
        }
        EXPECT_EQ(menu().getBlinkState(), MainMenuScreen::BLINK_DONE);
        EXPECT_EQ(flashes, 3);
        for (const char* choice : choices)
            EXPECT_FALSE(checked(choice)) << choice;
        // The flashing checks the buttons only for show: it must not count as choosing an outfit,
        // and no profile may come of it.
        EXPECT_EQ(menu().getChosenOutfit(), 0);
        EXPECT_EQ(profile().getCurrentProfile(), nullptr);
    }
    // The gender chosen in the second round, female, survives the flashing although its button
    // ends unchecked.
    EXPECT_EQ(menu().getChosenGender(), 2);
    EXPECT_TRUE(visible("popup-player-customization"));
}

TEST_F(MainMenuTest, EscapeByThePopupState) {
    makeProfiles({u"Ann"});
    // No popup: the leave-game question.
    keyUp(27);
    frame();
    EXPECT_EQ(menu().getConfirmationKind(), 1);
    EXPECT_EQ(menu().getPopupState(), MainMenuScreen::POPUP_EXIT_CONFIRMATION);
    EXPECT_EQ(activeWindow(), "confirmation");
    // The question open: back to the menu.
    keyUp(27);
    // Read before the next frame, so this is what the key itself queued and not something the
    // front end did later.
    EXPECT_EQ(takeRequests(), (std::vector<std::int32_t>{grv::FRONTEND_REQUEST_MAIN_MENU}));
    EXPECT_EQ(menu().getPopupState(), MainMenuScreen::POPUP_NONE);
    frames(2);
    EXPECT_EQ(activeWindow(), "main_menu");
    // Other keys do nothing.
    keyUp('A');
    EXPECT_TRUE(takeRequests().empty());
    EXPECT_EQ(activeWindow(), "main_menu");

    // The player popup, and the small one: each closed, with the focus in its name entry
    // (whose popup reports the release as well: it counts once).
    for (const char* popup : {"popup-player", "popup-player-small"}) {
        SCOPED_TRACE(popup);
        // The popups are opened directly because Ann is current: a click on new game would ask its
        // question and not show the small popup.
        if (std::string(popup) == "popup-player")
            menu().showPlayerPopup(true);
        else
            menu().showSmallPlayerPopup(true);
        frame();
        ASSERT_TRUE(visible(popup));
        takeRequests();
        keyUp(27);
        EXPECT_FALSE(visible(popup));
        EXPECT_EQ(menu().getPopupState(), MainMenuScreen::POPUP_NONE);
        EXPECT_EQ(takeRequests(), (std::vector<std::int32_t>{grv::FRONTEND_REQUEST_MAIN_MENU}));
        EXPECT_TRUE(enabled("profile"));
        EXPECT_TRUE(enabled("new_game"));
        frame();
        EXPECT_EQ(activeWindow(), "main_menu");
    }
}

TEST_F(MainMenuTest, ChoosingAProfileContinuesByTheFirstLevelOrShowsItBroken) {
    makeProfiles({u"Ann", u"Bob", u"Cid"});
    ASSERT_NE(profile().findLevelByLid(1), nullptr);
    // Ann has played the first level; Bob has not; Cid's file is damaged.
    profile().selectProfile(profile().findProfileByName(u"Ann"));
    // Level records are looked up in the current profile, so Ann has to be selected before the
    // flag is set. It is saved before Bob is selected, so that it can be read back when she is
    // chosen later.
    profile().findLevelByLid(1)->flags |= grv::LevelRecord::FLAG_DONE;
    ASSERT_TRUE(profile().saveProfile());
    profile().selectProfile(profile().findProfileByName(u"Bob"));
    ASSERT_FALSE(profile().findLevelByLid(1)->isDone());
    const std::string cidPath = profile().findProfileByName(u"Cid")->path;
    // The stream is a temporary, so the file is cut, written and closed by the end of this
    // statement, before the menu comes to read it. The three bytes left are not a readable
    // profile.
    std::ofstream(cidPath, std::ios::binary | std::ios::trunc) << "grv";

    struct Case {
        std::u16string name;
        std::vector<std::int32_t> requests; // after OK
        std::int32_t confirmation;          // shown after OK, 0 none
    };
    const Case cases[] = {
        {u"Ann", {grv::FRONTEND_REQUEST_PLANET_MENU}, 0},
        {u"Bob", {grv::FRONTEND_REQUEST_FIRST_LEVEL}, 0},
        {u"Cid", {}, 8},
    };
    for (const Case& c : cases) {
        // Narrows each character by itself, which is good enough for the trace because the names
        // are plain ASCII.
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        // The case before may have left for the planet menu or still have requests on record; this
        // brings the menu back with an empty record.
        reshowMenu();
        ASSERT_TRUE(click("profile"));
        frame(); // the list places its items
        ASSERT_NO_FATAL_FAILURE(clickAt(itemButton(c.name, "button-profile-select")));
        EXPECT_EQ(menu().getConfirmationKind(), 4);
        EXPECT_EQ(question(), u"Play as " + c.name + u"?");
        takeRequests();
        ASSERT_TRUE(click("button-ok-confirmation"));
        EXPECT_EQ(profile().getPlayerName(), c.name);
        // Ann goes on to the planet menu because her first level is done, and Bob to the first
        // level because his is not. Cid queues nothing: the message about the damaged file takes
        // the place of going on.
        EXPECT_EQ(takeRequests(), c.requests);
        if (c.confirmation) {
            EXPECT_EQ(menu().getConfirmationKind(), c.confirmation);
            EXPECT_EQ(question(), u"A player's saved game could not be read and was set aside.");
            // Asking for the flag also clears it. The menu must have done so when it showed the
            // message, or the same damage would be reported again.
            EXPECT_FALSE(profile().takeBrokenProfileFlag()); // taken by the menu
            ASSERT_TRUE(click("button-okone-confirmation"));
        } else {
            EXPECT_FALSE(visible("popup-player"));
        }
    }
    // The damaged file is kept under its own path with .bad added, not thrown away.
    EXPECT_TRUE(fs::exists(cidPath + ".bad"));
}

TEST_F(MainMenuTest, CancellingAProfileQuestionReopensThePlayerPopup) {
    makeProfiles({u"Ann"});
    for (const char* button : {"button-profile-select", "button-profile-delete"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(click("profile"));
        frame();
        ASSERT_NO_FATAL_FAILURE(clickAt(itemButton(u"Ann", button)));
        EXPECT_EQ(activeWindow(), "confirmation");
        takeRequests();
        ASSERT_TRUE(click("button-cancel-confirmation"));
        frame();
        EXPECT_EQ(activeWindow(), "main_menu");
        EXPECT_TRUE(visible("popup-player"));
        EXPECT_EQ(menu().getPopupState(), MainMenuScreen::POPUP_PLAYER);
        EXPECT_EQ(profile().getProfileCount(), 1u);
        // The reopened popup has to be closed, as the next round starts by clicking the profile
        // button on the menu behind it.
        ASSERT_TRUE(click("button-player-cancel"));
        EXPECT_FALSE(visible("popup-player"));
    }
}

TEST_F(MainMenuTest, DeletingAProfileRebuildsTheListOnTheNextShowing) {
    makeProfiles({u"Ann", u"Bob"});
    // The path is copied now, because after the deletion the profile can no longer be found to ask
    // for it.
    const std::string bobPath = profile().findProfileByName(u"Bob")->path;
    ASSERT_TRUE(fs::exists(bobPath));
    ASSERT_TRUE(click("profile"));
    frame();
    ASSERT_EQ(listItems().size(), 2u);
    ASSERT_NO_FATAL_FAILURE(clickAt(itemButton(u"Bob", "button-profile-delete")));
    EXPECT_EQ(menu().getConfirmationKind(), 3);
    EXPECT_EQ(question(), u"Delete this player and all of their progress?");
    takeRequests();
    ASSERT_TRUE(click("button-ok-confirmation"));
    EXPECT_EQ(takeRequests(), (std::vector<std::int32_t>{grv::FRONTEND_REQUEST_MAIN_MENU}));
    EXPECT_EQ(profile().findProfileByName(u"Bob"), nullptr);
    EXPECT_FALSE(fs::exists(bobPath));
    frame();
    EXPECT_EQ(activeWindow(), "main_menu");
    // Fetched anew, since the list was rebuilt when the menu was shown and the items from before
    // may be gone.
    const std::vector<ruvo::GUI::Window*> items = listItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->GetName(),
              "profile_" + std::to_string(ruvo::murmurHash(std::u16string(u"Ann"))));
    // Bob was current: with no profile left current, continue is not offered.
    EXPECT_FALSE(visible("continue_game"));
}

TEST_F(MainMenuTest, TheButtonsSlideInOverHalfASecondAndNotAfterOptions) {
    makeProfiles({u"Ann"});
    // A new screen on a new front end slides; the profile makes continue slide too.
    ASSERT_NO_FATAL_FAILURE(startMenu(false));
    // Stops in the first frame in which the slide moves, so that the starting places can still be
    // seen.
    ASSERT_GE(runUntil([&] { return menu().getSlideState() == MainMenuScreen::SLIDE_MOVING; }, 5),
              0);
    struct At {
        const char* name;
        float startX, startY, endX, endY;
    };
    // New game comes in from the left, profile from the right and continue from below. Only
    // continue changes its height, by one whole unit from 1.6875 to 0.6875.
    const At slid[] = {
        {"new_game", -0.1640625f, 0.7013889f, 0.21484375f, 0.7013889f},
        {"profile", 1.1640625f, 0.7013889f, 0.62109375f, 0.7013889f},
        {"continue_game", 0.4062f, 1.6875f, 0.40625f, 0.6875f},
    };
    // The frame that started the slide placed the buttons at their starts.
    const std::uint32_t start = menu().getSlideStart();
    // No time may have passed since the slide began, or the two jumps below would not land on
    // exactly 250 and 500 ms.
    ASSERT_EQ(appTime(), start);
    for (const At& at : slid) {
        EXPECT_FLOAT_EQ(findInWindows(at.name)->GetX(), at.startX) << at.name;
        EXPECT_FLOAT_EQ(findInWindows(at.name)->GetY(), at.startY) << at.name;
        EXPECT_TRUE(visible(at.name)) << at.name;
    }
    // Half-way at 250 ms (the tick moves on without frames, then one frame).
    advanceTick(250 - kFrameMs);
    frame();
    ASSERT_EQ(appTime() - start, 250u);
    for (const At& at : slid) {
        // Half the time has to give half the way. For new game that is (-0.1640625 + 0.21484375) /
        // 2 = 0.025390625. The sum is rounded, hence the small tolerance.
        EXPECT_NEAR(findInWindows(at.name)->GetX(), (at.startX + at.endX) / 2, 1e-5) << at.name;
        EXPECT_NEAR(findInWindows(at.name)->GetY(), (at.startY + at.endY) / 2, 1e-5) << at.name;
    }
    EXPECT_EQ(menu().getSlideState(), MainMenuScreen::SLIDE_MOVING);
    advanceTick(250 - kFrameMs);
    frame();
    ASSERT_EQ(appTime() - start, 500u);
    // At 500 ms the slide is over but not yet closed; it takes one more frame to get from
    // SLIDE_END to SLIDE_DONE.
    EXPECT_EQ(menu().getSlideState(), MainMenuScreen::SLIDE_END);
    frame();
    EXPECT_EQ(menu().getSlideState(), MainMenuScreen::SLIDE_DONE);
    for (const At& at : slid) {
        EXPECT_FLOAT_EQ(findInWindows(at.name)->GetX(), at.endX) << at.name;
        EXPECT_FLOAT_EQ(findInWindows(at.name)->GetY(), at.endY) << at.name;
    }

    // After the options the buttons stand at once.
    ASSERT_TRUE(click("option"));
    EXPECT_EQ(takeRequests(), (std::vector<std::int32_t>{grv::FRONTEND_REQUEST_OPTIONS}));
    frames(2);
    front->setRequest(grv::FRONTEND_REQUEST_MAIN_MENU);
    frames(2);
    // The same screen is shown a second time here, so the state stays done and the buttons are at
    // their end places without a new slide.
    EXPECT_EQ(menu().getSlideState(), MainMenuScreen::SLIDE_DONE);
    for (const At& at : slid) {
        EXPECT_FLOAT_EQ(findInWindows(at.name)->GetX(), at.endX) << at.name;
        EXPECT_TRUE(visible(at.name)) << at.name;
    }
}

TEST_F(MainMenuTest, TheWeakDeviceNoticeIsShownOnce) {
    // The menu looks at this flag when it is shown, so it takes effect through the reshow that
    // follows. Showing the notice clears it, which is why the second reshow stays on the menu.
    profile().setFrontEndNotice(true);
    reshowMenu();
    EXPECT_EQ(activeWindow(), "confirmation");
    EXPECT_EQ(menu().getConfirmationKind(), 9);
    EXPECT_FALSE(profile().getFrontEndNotice());
    EXPECT_EQ(question(),
              u"This computer is a little slow for the game:\nsome effects are switched off.");
    ASSERT_TRUE(click("button-okone-confirmation"));
    frames(2);
    EXPECT_EQ(activeWindow(), "main_menu");
    reshowMenu();
    EXPECT_EQ(activeWindow(), "main_menu");
}

TEST_F(MainMenuTest, NamesShowAsTyped) {
    // A name from a profile file is text, never a format or a key.
    const std::u16string names[] = {u"%s%n", u"$new_confirm"};
    makeProfiles({names[0], names[1]});
    for (const std::u16string& name : names) {
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        profile().selectProfile(profile().findProfileByName(name));
        reshowMenu();
        EXPECT_EQ(labelText("profile_name"), name);
        ASSERT_TRUE(click("profile"));
        frame();
        auto* select = dynamic_cast<ruvo::GUI::Button*>(itemButton(name, "button-profile-select"));
        ASSERT_NE(select, nullptr);
        ASSERT_NE(select->GetCaption(), nullptr);
        EXPECT_EQ(std::u16string(select->GetCaption()), name);
        ASSERT_NO_FATAL_FAILURE(clickAt(select));
        // The name is put into a translated sentence, the place where a percent sign or a leading
        // dollar could be taken for more than text.
        EXPECT_EQ(question(), u"Play as " + name + u"?");
        ASSERT_TRUE(click("button-cancel-confirmation"));
        frame();
        ASSERT_TRUE(click("button-player-cancel"));
    }
}

TEST_F(MainMenuTest, ARefusedCreationAtTheOutfitStartsNothing) {
    // Two names of one hash: the second is not listed by name, but its file would be the
    // first's.
    const std::u16string taken = u"Farmaozz", twin = u"Farmeqli";
    // The test rests on this collision, so it is checked first: if the hash function changed, the
    // creation would simply succeed and a new pair of names would be needed.
    ASSERT_EQ(ruvo::murmurHash(taken), ruvo::murmurHash(twin));
    makeProfiles({taken});
    // A mark on the first profile. The refused creation picks the male first outfit, code 0, so
    // finding 4 afterwards shows that the existing profile was not written over.
    profile().setAvatar(4);
    ASSERT_TRUE(profile().saveProfile());
    ASSERT_TRUE(click("profile"));
    type("edit-player-name", twin);
    // The name check compares names and lets the twin through, so the refusal comes only at the
    // last OK, when the profile itself is to be created.
    ASSERT_TRUE(click("button-player-create"));
    ASSERT_TRUE(click("button-player-male"));
    ASSERT_TRUE(click("button-player-gender-ok"));
    ASSERT_TRUE(click("button-custom-1"));
    takeRequests();
    ASSERT_TRUE(click("button-player-custom-ok"));
    EXPECT_TRUE(takeRequests().empty());
    EXPECT_EQ(profile().getPlayerName(), taken);
    EXPECT_EQ(profile().getAvatar(), 4);
    EXPECT_EQ(profile().getProfileCount(), 1u);
    EXPECT_FALSE(visible("popup-player-customization"));
    EXPECT_EQ(menu().getConfirmationKind(), 5);
    EXPECT_EQ(activeWindow(), "confirmation");
}

TEST_F(MainMenuTest, NewGameAndLeavingAskFirst) {
    makeProfiles({u"Ann"});
    const grv::LevelRecord* first = profile().findLevelByLid(1);
    ASSERT_NE(first, nullptr);
    // Stands for the progress at stake: cancelling has to keep it, and OK has to clear it.
    profile().findLevelByLid(1)->flags |= grv::LevelRecord::FLAG_DONE;

    ASSERT_TRUE(click("new_game"));
    EXPECT_EQ(menu().getConfirmationKind(), 2);
    EXPECT_EQ(question(), u"Start a new game? Your progress so far will be lost.");
    ASSERT_TRUE(click("button-cancel-confirmation"));
    EXPECT_EQ(takeRequests(), (std::vector<std::int32_t>{grv::FRONTEND_REQUEST_MAIN_MENU}));
    EXPECT_TRUE(profile().findLevelByLid(1)->isDone());
    frame();
    ASSERT_TRUE(click("new_game"));
    ASSERT_TRUE(click("button-ok-confirmation"));
    EXPECT_EQ(takeRequests(), (std::vector<std::int32_t>{grv::FRONTEND_REQUEST_FIRST_LEVEL}));
    EXPECT_FALSE(profile().findLevelByLid(1)->isDone());

    front->setRequest(grv::FRONTEND_REQUEST_MAIN_MENU);
    frames(2);
    ASSERT_TRUE(click("exit"));
    EXPECT_EQ(menu().getConfirmationKind(), 1);
    EXPECT_EQ(question(), u"Do you really want to leave the farm?");
    EXPECT_EQ(menu().endings, 0);
    ASSERT_TRUE(click("button-ok-confirmation"));
    EXPECT_EQ(menu().endings, 1);
}

TEST_F(MainMenuTest, TheLogoStartsOnceAndWigglesAfter) {
    ruvo::MOModel* logo = menu().getLogo();
    ruvo::MOModel* effects = menu().getLogoEffects();
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(effects, nullptr);
    ASSERT_NE(menu().getLogoSound(), nullptr);
    for (ruvo::MOModel* model : {logo, effects})
        for (const char* animation : {"wiggle", "start", "finish"})
            EXPECT_TRUE(model->hasAnimation(animation)) << animation;
    // The first showing started "start" once on both.
    for (ruvo::MOModel* model : {logo, effects}) {
        ASSERT_NE(model->currentAnimation, nullptr);
        EXPECT_EQ(model->currentAnimation->animationName, "start");
        // Not looping, so that "start" can run out and make way for "wiggle", which loops.
        EXPECT_EQ(model->looping, 0);
    }
    // The sound once past frame 15, at volume 2.
    sound().take();
    // Holds the logo's animation frame at the moment the sound was first reported as played; -1
    // means not yet, and also ends in a failure below if 100 frames pass without it.
    std::int32_t frameAtSound = -1;
    for (int i = 0; i < 100 && frameAtSound < 0; ++i) {
        frame();
        if (menu().isLogoSoundPlayed())
            frameAtSound = logo->frameA;
    }
    // The sound is due once the animation is past frame 15. The upper limit leaves a few frames
    // for the animation's steps between two looks at it.
    EXPECT_GT(frameAtSound, 15);
    EXPECT_LT(frameAtSound, 19); // at once
    std::vector<std::string> lines;
    for (const std::string& line : sound().take())
        if (line.find("sfx_logo_sound") != std::string::npos)
            lines.push_back(line);
    // Comparing the whole list also rules out a second play, and fixes the order: the sound is
    // started first and its volume set after.
    EXPECT_EQ(lines, (std::vector<std::string>{"play store/sounds/sfx_logo_sound.wav",
                                               "volume store/sounds/sfx_logo_sound.wav 2"}));
    // When "start" has run out, "wiggle" loops on both.
    ASSERT_GE(runUntil([&] { return logo->currentAnimation->animationName == "wiggle"; }, 100), 0);
    for (ruvo::MOModel* model : {logo, effects}) {
        EXPECT_EQ(model->currentAnimation->animationName, "wiggle");
        EXPECT_EQ(model->looping, 1);
        EXPECT_EQ(model->playing, 1);
    }
    frames(200);
    EXPECT_EQ(logo->currentAnimation->animationName, "wiggle");
    // Showing the menu again starts nothing again, and the sound stays silent.
    reshowMenu();
    frames(60);
    EXPECT_EQ(logo->currentAnimation->animationName, "wiggle");
    // Covers everything since the last take: the rest of "start", the long wiggle and the second
    // showing.
    for (const std::string& line : sound().take())
        EXPECT_EQ(line.find("sfx_logo_sound"), std::string::npos) << line;
}

} // namespace
