// grv::MainMenuScreen: the handler of the GUI window "main_menu" (store/gui/main_menu.ui). It
// draws the animated 3-D logo, slides the three main buttons in and runs the player-profile
// dialogs: a new player's name, gender and outfit, choosing and deleting profiles, a new game,
// continuing, the options and leaving, each with its confirmation ("confirmation", from
// store/gui/confirmation.ui). It reaches the front end only through the grv::IMainMenu it is
// given, by queuing requests.
//
// A player's name is shown as typed: it never becomes a format or a key.
//
// Construction, showing, the logo and the frame step are in main_menu_screen.cpp; the events,
// the popups, the profile list and the confirmations in main_menu_screen_events.cpp.
#pragma once

#include "core/vector.h"
#include "gui/menu_handler.h"

#include <cstdint>
#include <string>

namespace ruvo {
class MOModel;
class Sound;
namespace GUI {
class Control;
class MenuManager;
class Window;
} // namespace GUI
} // namespace ruvo

namespace grv {

class IMainMenu;
struct ProfileEntry;

class MainMenuScreen : public ruvo::GUI::MenuHandler {
public:
    // Popup states.
    enum Popup : std::int32_t {
        POPUP_NONE = 0,
        POPUP_EXIT_CONFIRMATION = 1,
        POPUP_NEW_GAME_CONFIRMATION = 2,
        POPUP_SMALL_PLAYER = 3,
        POPUP_PLAYER = 4,
    };
    // Slide states of the main buttons.
    enum Slide : std::int32_t {
        SLIDE_NEW = 0,
        SLIDE_START = 1,
        SLIDE_MOVING = 2,
        SLIDE_END = 3,
        SLIDE_DONE = 4,
    };
    // Blink states of the choice buttons.
    enum Blink : std::int32_t {
        BLINK_IDLE = 0,
        BLINK_START = 1,
        BLINK_ON = 2,
        BLINK_OFF = 3,
        BLINK_DONE = 4,
    };
    static constexpr std::uint32_t kSlideMs = 500;
    static constexpr std::uint32_t kBlinkPhaseMs = 124;
    static constexpr std::int32_t kBlinkFlashes = 3;

    // owner is the front end and gui its GUI manager, which holds "main_menu" and
    // "confirmation"; both kept, not owned. Loads the logo's models and sound and starts the
    // models' "wiggle" looped.
    explicit MainMenuScreen(IMainMenu* owner, ruvo::GUI::MenuManager* gui = nullptr);
    ~MainMenuScreen() override;

    void onShow() override;
    void onHide() override;
    // The logo, in the window's pixels, before the window's controls.
    void render() override;
    void onUpdate(ruvo::GUI::Container* window) override;
    void onEvent(ruvo::GUI::Control* sender, std::int32_t type, std::int32_t a, std::int32_t b,
                 std::int32_t c) override;

    // Kinds 1 to 9: 1 leave the game, 2 new game, 3 delete a profile, 4 play as a profile, 5 the
    // name is taken, 6 no name, 7 no room for a profile, 8 a profile could not be read, 9 a
    // weak device.
    virtual void showConfirmation(std::int32_t kind);
    void showPlayerPopup(bool open);
    void showSmallPlayerPopup(bool open);
    void showGenderPopup(bool open);
    void showCustomizationPopup(bool open);
    // The profile list of "popup-player", one "profile_<hash>" item per profile.
    void fillPlayerList();

    // Read by tests.
    std::int32_t getPopupState() const { return popupState; }
    std::int32_t getConfirmationKind() const { return confirmationKind; }
    std::int32_t getChosenGender() const { return chosenGender; }
    std::int32_t getChosenOutfit() const { return chosenOutfit; }
    std::int32_t getSlideState() const { return slideState; }
    std::uint32_t getSlideStart() const { return slideStart; }
    std::int32_t getBlinkState() const { return blinkState; }
    std::int32_t getBlinkCount() const { return blinkCount; }
    const std::u16string& getEnteredName() const { return enteredName; }
    ruvo::MOModel* getLogo() const { return logo; }
    ruvo::MOModel* getLogoEffects() const { return logoEffects; }
    ruvo::Sound* getLogoSound() const { return logoSound; }
    bool isLogoSoundPlayed() const { return logoSoundPlayed; }

protected:
    // The OK of the leave-game question: the leak report, which ends the process with exit
    // code 0. Tests replace it.
    virtual void endProcess();

    // A control of "main_menu" (its own or one of its popups'), of "confirmation", or null.
    ruvo::GUI::Control* findControl(const char* name) const;
    ruvo::GUI::Control* findConfirmationControl(const char* name) const;
    ruvo::GUI::Window* findWindow(const char* name) const;

    IMainMenu* owner;
    ruvo::MOModel* logo = nullptr; // shared content
    ruvo::MOModel* logoEffects = nullptr;
    float animationSpeed = 1.0f;
    ruvo::Sound* logoSound = nullptr; // shared content
    std::int32_t popupState = POPUP_NONE;
    std::int32_t confirmationKind = 0;
    std::uint32_t profileToDelete = 0;
    std::u16string enteredName;
    std::int32_t chosenGender = 0; // 1 male, 2 female
    std::int32_t chosenOutfit = 0; // 1 to 3
    ProfileEntry* profileToSelect = nullptr;
    bool logoStarted = false;
    bool logoSoundPlayed = false;
    std::uint32_t slideStart = 0; // application time
    std::int32_t slideState = SLIDE_NEW;
    // Fractions of the window: start and end of "new_game", "profile", "continue_game".
    ruvo::Vector2f slidePositions[6];
    std::int32_t blinkState = BLINK_IDLE;
    std::int32_t blinkCount = 0;
    std::uint32_t blinkStamp = 0; // application time
    ruvo::GUI::MenuManager* gui;
    bool escapeTaken = false; // an Escape release was handled since the last frame

private:
    void placeButtons(bool hasProfile);
    void placeSlide(float t);
    void showSlidButtons();
    void stepBlink(std::uint32_t now);
    void stepSlide(std::uint32_t now);
    // The player popup or the small one, with its name entry.
    void showNamePopup(const char* popup, const char* edit, std::int32_t state, bool open);
    // The five buttons under the popups.
    void enableMainButtons(bool enabled);
    // Continue: the player popup closes and the planet menu (lid 1 done) or the first level
    // opens.
    void continueGame();
    void onClick(const std::string& name, ruvo::GUI::Control* sender);
    void onConfirmationOk();
    void createPlayerFrom(const char* editName);
    void createProfile();
    // The five choice buttons checked or not.
    void checkChoiceButtons(bool checked);
    void checkOnly(const char* const* names, std::int32_t count, std::int32_t chosen);
    void setVisible(const char* name, bool visible);
    void setEnabled(const char* name, bool enabled);
};

} // namespace grv
