// grv::AchievementsMenu: the menu of the player's own farm hub. Over the farm's window
// "player-farm" ("store/gui/player_farm.ui", its button "exit") the story hub opens one of five
// sub-screens, each with a menu manager of its own:
//   1 the achievements gallery (grv::HelpAchieve), 2 the collections for viewing and 3 the
//   collection exchange (grv::Collections), 4 the animal encyclopedia (grv::HelpAnimals),
//   5 the outfit choice (grv::Customization).
// The character dialog it derives from (grv::CutsceneMenu) shows the farm's help texts; while
// one is up (helpOpen) the dialog alone gets the pointer. The level confirmation is the farm's
// own window "confirmation" in the hub's manager. A sub-screen closed by its own button is
// noticed on the next update, when "exit" comes back. Main thread.
#pragma once

#include "ui/brief_menu.h"

#include <cstdint>

namespace ruvo::GUI {
class MenuManager;
}

namespace grv {

class Collections;
class Customization;
class HelpAchieve;
class HelpAnimals;
class Hint;
class IMainMenu;

enum FarmSubScreen : std::int32_t {
    FARM_SCREEN_NONE = 0,
    FARM_SCREEN_ACHIEVEMENTS = 1,
    FARM_SCREEN_COLLECTION_LIST = 2,
    FARM_SCREEN_COLLECTION_EXCHANGE = 3,
    FARM_SCREEN_ANIMALS = 4,
    FARM_SCREEN_CUSTOMIZATION = 5,
};

class AchievementsMenu : public CutsceneMenu, public IBriefScene {
public:
    // The hover bubble's layout (grv::Hint::setLayout).
    static constexpr std::int32_t kHintLayout = 10;

    // owner is the front end, controller the story scene's status stack; neither is owned.
    // Makes the hub's manager and the four sub-screens (the device must exist).
    AchievementsMenu(IMainMenu* owner, GameController* controller);
    ~AchievementsMenu() override;
    AchievementsMenu(const AchievementsMenu&) = delete;
    AchievementsMenu& operator=(const AchievementsMenu&) = delete;

    void onShow() override;
    void onHide() override {}
    // The farm's window, the four sub-screens, then the dialog on top.
    void render() override;
    // Help notice 1 marked (hints on), the dialog's layouts, the farm's skin, window and
    // confirmation, the sub-screens' layouts (the help screens hidden), the bubble once.
    void load() override;
    // Run by both managers' renders: the dialog's state machine for the dialog's windows; for
    // the farm's, the open sub-screen polled and "exit" shown exactly while none is open.
    void onUpdate(ruvo::GUI::Container* window) override;
    // "exit" leaves the hub (GAME_STATUS_EXIT on top of the status stack) and goes on to the
    // dialog; OK and Cancel answer the level confirmation; the rest is the dialog's.
    void onEvent(ruvo::GUI::Control* sender, std::int32_t type, std::int32_t a, std::int32_t b,
                 std::int32_t c) override;
    // While helpOpen, to the dialog (consumed); else to the farm's manager, then the open
    // sub-screen; consumed when a sub-screen is open or either took it.
    bool onPointerMove(std::int32_t x, std::int32_t y) override;
    bool onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) override;
    bool onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void onResize(std::int32_t width, std::int32_t height) override;

    // The five sub-screens opened or closed; all but the outfit choice hide the bubble.
    void showAchievements(bool open);
    void showCollectionList(bool open);
    void showCollectionExchange(bool open);
    void showAnimals(bool open);
    void showCustomization(bool open);
    // True when no sub-screen is open (Escape is then the caller's); otherwise the open one is
    // closed, or the exchange's item list goes back to the exchange, and false.
    bool closeSubScreen();

    bool isConfirmed() override { return confirmed; }
    bool isConfirmationOpen() override { return confirmationOpen; }
    void showConfirmation(const char* levelKey) override;

    // --- Read by the story hub and tests ------------------------------------------------------
    ruvo::GUI::MenuManager& getFarmManager() { return *farmManager; }
    Collections& getCollections() { return *collections; }
    Customization& getCustomization() { return *customization; }
    HelpAnimals& getHelpAnimals() { return *helpAnimals; }
    HelpAchieve& getHelpAchieve() { return *helpAchieve; }
    Hint* getHint() const { return hint; }
    bool isSubScreenOpen() const { return subScreenOpen; }
    std::int32_t getCurrentSubScreen() const { return currentSubScreen; }

    IMainMenu* owner = nullptr;
    // A help text of the farm is shown in the dialog (set and cleared by the story hub).
    bool helpOpen = false;
    // The building under the pointer, written by the story hub: 0 none, 1 gallery, 2 shop,
    // 3 house, 4 barn, 5 yard.
    std::int32_t hoverCode = 0;

private:
    // The open sub-screen's pointer answer; false with none open.
    template <class Call> bool toSubScreen(Call call);
    // Whether the sub-screen of that code is still open.
    bool isStillOpen(std::int32_t code) const;
    void hideHint();
    void farmSwitchTo(const char* window);

    ruvo::GUI::MenuManager* farmManager = nullptr; // owned
    Hint* hint = nullptr;                          // the window "player-farm"'s
    Collections* collections = nullptr;            // owned
    Customization* customization = nullptr;        // owned
    HelpAnimals* helpAnimals = nullptr;            // owned
    HelpAchieve* helpAchieve = nullptr;            // owned
    bool subScreenOpen = false;
    std::int32_t currentSubScreen = FARM_SCREEN_NONE;
    bool confirmed = false;
    bool confirmationOpen = false;
};

} // namespace grv
