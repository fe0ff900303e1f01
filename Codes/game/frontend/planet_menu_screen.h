// grv::PlanetMenuScreen: the handler of the GUI window "planet_menu" (store/gui/planet_menu.ui),
// shown over the turning planet. It offers the next quest ("quest_1", the first open level by
// lid, dressed as its quest giver), the world map, the player's farm and the two helps, shows a
// hover bubble for each and a progress text ("helt-text"), and lays red arrows over the window
// that teach a new player where to click: the tutorial arrows (the animals help, then the
// achievements help, then the quest), the map's and the farm's. Clicks become front-end requests
// and menu commands of its owner.
//
// Once per profile: the tutorial arrows, the pulse of "map" and the pulse of "farm" (help
// notification flags 5, 6 and 7). The map and farm arrows show on every visit until the world
// map and the player's farm set flags 0 and 1 as they load; this screen only reads those. With
// hints off there is no arrow, pulse or tutorial step. A level the list does not have counts as
// neither open nor done.
#pragma once

#include "gui/menu_handler.h"
#include "ui/notifications.h"

#include <cstdint>
#include <map>

namespace ruvo::GUI {
class Container;
class Control;
class MenuManager;
} // namespace ruvo::GUI

namespace grv {

class Hint;
class IMainMenu;

class PlanetMenuScreen : public ruvo::GUI::MenuHandler, public UINotifications {
public:
    // Help notification flags of the profile.
    static constexpr std::int32_t kMapArrowDoneFlag = 0;  // set by the world map's load
    static constexpr std::int32_t kFarmArrowDoneFlag = 1; // set by the player-farm hub's load
    static constexpr std::int32_t kTutorialArrowsDoneFlag = 5;
    static constexpr std::int32_t kMapPulsedFlag = 6;
    static constexpr std::int32_t kFarmPulsedFlag = 7;
    // The profile's unlock byte of the player's farm.
    static constexpr std::int32_t kFarmUnlockFlag = 1;

    // owner is the front end and gui its GUI manager, which holds "planet_menu"; both kept, not
    // owned. Without gui the screen finds no window and shows nothing of its own.
    explicit PlanetMenuScreen(IMainMenu* owner, ruvo::GUI::MenuManager* gui = nullptr);
    ~PlanetMenuScreen() override;

    void onShow() override;
    void onHide() override;
    void onUpdate(ruvo::GUI::Container* window) override;
    void onEvent(ruvo::GUI::Control* sender, std::int32_t type, std::int32_t x, std::int32_t y,
                 std::int32_t c) override;
    // While the tutorial arrows run: their two help arrows go and they stop (they start again on
    // the next visit). The front end calls it on Escape, the "menu" button too.
    virtual void hideHelpArrows();

    // The skin entry of the quest button for a level's lid and the profile's avatar code; null
    // for a lid of the player's own quests (8 to 12) with an avatar code outside 0 to 5.
    static const char* questSkinOf(std::int32_t lid, std::int32_t avatar);
    // The key "helt-text" shows for the levels of the profile as they stand.
    static const char16_t* progressTextKey();

    // Read by tests.
    Hint* getHoverHint() const { return hoverHint; }
    bool isTutorialArrowsRunning() const { return tutorialArrows; }
    std::int32_t getTutorialStep() const { return tutorialStep; }
    bool isAnimalsHelpOpened() const { return animalsHelpOpened; }
    bool isAchieveHelpOpened() const { return achieveHelpOpened; }
    // The level index behind a quest button, or -1.
    std::int32_t getQuestLevel(std::int32_t button) const;

protected:
    IMainMenu* owner;
    // Level indices of the shown quest buttons by button number ("quest_1" is 1).
    std::map<std::int32_t, std::int32_t> questLevels;
    Hint* hoverHint = nullptr; // the window's, made on the first onShow
    bool tutorialArrows = false;
    std::int32_t tutorialStep = 0;
    bool animalsHelpOpened = false;
    bool achieveHelpOpened = false;

private:
    // A direct child of "planet_menu", or null.
    ruvo::GUI::Control* control(const char* name) const;
    void setVisible(const char* name, bool visible);
    void pulse(const char* name);
    // A red arrow beside a control of the window (side 2 right of it, 3 left of it), with a
    // framed text when text is given; nothing when the control is missing.
    void arrowAt(const char* name, const char* target, std::int32_t side, const char16_t* text);
    void showQuest();
    void stepTutorialArrows();
    void onHover(const char* name, std::int32_t type, std::int32_t x, std::int32_t y);
    void onClick(const char* name);
    void startQuest(std::int32_t button);
};

} // namespace grv
