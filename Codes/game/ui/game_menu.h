// grv::GameMenu: the in-game HUD of a farm level and its dialogs. The menu is the handler of
// the window "gameplay" (the HUD's controls in its window "hud", the popups and the two hint
// bubbles beside it) on a menu manager of its own, which its notifications share; it is also the
// level's character dialog (its cut-scene base, with a second manager) for the tutorial.
//
// Every frame the manager's render runs updateHud: the board selection and the board hint, the
// hover-hint clock, the elapsed and medal timers, the money, the transport path's fade, the
// boards' and buttons' enabled and sound states, the notifications, the tutorial dialog's step
// and, in the collection status, the collection screen. The pointer goes by the game status: to
// the animal or achievement help, to the collection screen, to the tutorial dialog, else to the
// HUD's manager, whose pointer-over flag is the answer.
//
// Boards are toolkit windows loaded from their templates into "hud" (projected, positioning
// 4): the level writes their "price" label and "icon" image; a board whose template does not
// load is not made. Progress bars go there too. Both live until clearBoards.
//
// Events (game_menu_events.cpp): while the tutorial dialog is active it hears them first; then
// every event goes to the level's onControlEvent, and presses on disabled controls, hovers and
// clicks act by the sender's name: the developer panel, the popups' buttons, the boards' body,
// accept and cancel, the buy buttons, the pause button and the confirmation's answers.
// The dialogs (game_menu_dialogs.cpp) never open the next window themselves: they set a game
// status, and the level's status machine calls the operation that shows it.
//
// Every operation the level calls also writes one line to the menu's log ("showGoals(1)",
// "showTutorialText($tut_1, true)"), which tests read (getCalls, takeCalls, countCalls). Adding
// an operation: declare it below with the HUD's name and arguments, and start its body with
// record("name", arguments...).
//
// Controls are looked up by name where they are used; one a layout lacks is skipped (the
// toolkit logs the missing name once at load). Main thread.
#pragma once

#include "core/matrix.h"
#include "core/vector.h"
#include "ui/cutscene_menu.h"
#include "ui/game_menu_interface.h"
#include "ui/help_controller.h"
#include "ui/notifications.h"
#include "ui/shop_ui.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ruvo::GUI {
class Container;
class Control;
class MenuManager;
class ProgressBar;
class Window;
} // namespace ruvo::GUI

namespace grv {

class Collections;
class GameController;
class Help;
class OptionsMenu;
class HelpAchieve;
class HelpAnimals;
class Hint;
class IGameUICallback;
class PauseUI;

// One board or progress bar of the HUD, in creation order.
struct BoardEntry {
    ruvo::GUI::Control* control = nullptr; // owned by the "hud" container
    float x = 0.0f, y = 0.0f, z = 0.0f;    // where it was made
    // 0 and 2 replace boards, 1 building update board, 3 transport board, 4 storage bar,
    // 5 workshop bar, 6 well bar.
    std::int32_t type = 0;
    bool fixed = false; // not moved by the camera zoom
    std::int32_t price = 0;
    std::int32_t index = 0; // the place, or the transport (1 car, 2 plane)
    std::int32_t kind = 0;  // the building kind, or the transport's level
    std::uint32_t key = 0;  // hash of the board's button prefix "building_set_<i>_<k>"
};

class GameMenu : public IGameMenu,
                 public IHelpController,
                 public CutsceneMenu,
                 public UINotifications {
public:
    static constexpr const char* kHudLayout = "store/gui/game_play.ui";
    static constexpr const char* kShopLayout = "store/gui/game_shop.ui";
    static constexpr const char* kPauseLayout = "store/gui/game_pause.ui";
    static constexpr const char* kOptionsLayout = "store/gui/options.ui";
    static constexpr const char* kHelpLayout = "store/gui/help.ui";
    static constexpr const char* kConfirmationLayout = "store/gui/confirmation.ui";
    static constexpr const char* kReplaceBoardLayout = "store/gui/scene_replace_tmpl.ui";
    static constexpr const char* kUpdateBoardLayout = "store/gui/scene_update_tmpl.ui";
    // How long an opened board keeps its accept and cancel buttons, and how long a board hint
    // waits before it shows (ms, application time).
    static constexpr std::uint32_t kBoardSelectionMs = 5000;
    static constexpr std::uint32_t kBoardHintDelayMs = 1000;
    // An arrow notifyControl makes lives this long (ms).
    static constexpr std::uint32_t kControlArrowMs = 5000;
    // A transport path fades in or out over this long (ms).
    static constexpr float kPathFadeMs = 1000.0f;

    // The log keeps at most this many lines; past it the older half is dropped (a level that
    // runs for hours calls the HUD every frame).
    static constexpr std::size_t kLogLimit = 100000;

    // Both are the level, kept and not owned: the game-status stack the menu reads and sets,
    // and the callback it reports its controls' events to.
    GameMenu(GameController* controller, IGameUICallback* gameUI);
    GameMenu(const GameMenu&) = delete;
    GameMenu& operator=(const GameMenu&) = delete;
    ~GameMenu() override;

    // --- The menu's windows --------------------------------------------------------------
    // The skin, the six layouts, the sub-screens, the two hint bubbles, the dialog.
    void load() override;
    // The HUD's manager (its handlers' updates), the tutorial dialog while it is active, and
    // the help or collection screen of the status.
    void render() override;
    void onShow() override {}
    void onHide() override {}
    // updateHud with the window.
    void onUpdate(ruvo::GUI::Container* window) override;
    // While the tutorial dialog is active the dialog hears the event first and, unless the
    // world runs beside it, alone; then every event goes to the level's onControlEvent.
    void onEvent(ruvo::GUI::Control* sender, std::int32_t type, std::int32_t a, std::int32_t b,
                 std::int32_t c) override;
    // True when the HUD took the event: in the help statuses (15, 16) the help screen, in
    // GAME_STATUS_COLLECTIONS_SCREEN the collection screen and in GAME_STATUS_TUTORIAL_DIALOG
    // the dialog take every event; in GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ the dialog is asked
    // first; otherwise the HUD's manager answers. A release that closed a help screen sets
    // GAME_STATUS_PAUSE.
    bool onPointerMove(std::int32_t x, std::int32_t y) override;
    bool onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) override;
    bool onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void onResize(std::int32_t width, std::int32_t height) override;

    // --- IGameMenu, IHelpController ------------------------------------------------------
    void closeOptions() override;
    void acceptOptions() override;
    ruvo::GUI::Control* findOptionsControl(const char* name) override;
    // Nothing for a window of the dialog's own manager ("cutscene" and its confirmation).
    void updateHud(ruvo::GUI::Container* window) override;
    NotifyControl* notifyControl(std::int32_t kind, const char* name, const char16_t* text,
                                 ruvo::GUI::Control* control, std::int32_t value) override;
    // Closing either help screen sets GAME_STATUS_PAUSE.
    void showHelpAnimals(bool show) override;
    void showHelpAchieve(bool show) override;
    void showHelp(bool show) override;
    ruvo::GUI::Control* findHelpControl(const char* name) override;

    // --- The HUD -------------------------------------------------------------------------
    void showHud(bool show);
    // Notifications, hints and goal state cleared and the popups hidden (a restart).
    void resetHud();
    // Icon set 0 to 3 of the transport indicator (city, player farm, village, grand farm).
    void setTransportIcons(std::int32_t location);
    // -2 hides the transport path, 1 fades it in, -1 fades it out; others only stored.
    void setTransportPath(std::int32_t state);
    // The coin's left edge, as a fraction of the HUD; the money follows the coin.
    void setMoneyOffset(float x);
    void setCombometerValue(std::int32_t percent);
    void showCombometer(bool show);
    // Every offered animal's button enabled, its price as its caption.
    void updateBuyButtons();
    // 0 gold, 1 silver (with that time as "%M:%S"), 2 none.
    void setMedalTimer(std::int32_t medal);
    // The world, view and projection matrices the HUD places its 3-D-anchored controls with.
    void setHudTransform1(const ruvo::Matrix4f& world);
    void setHudTransform2(const ruvo::Matrix4f& view);
    void setHudTransform3(const ruvo::Matrix4f& projection);
    // A progress bar (type 4 storage, 5 workshop, 6 well) in "hud" at a world point; null
    // before the HUD's layout loaded.
    ruvo::GUI::ProgressBar* addProgressBar(const char* name, float x, float y, float z,
                                           std::int32_t type);
    // A board of a building place or transport (type 0 to 3) from its template, with "price",
    // "icon" and its renamed buttons, in "hud" at a world point; fixed boards are not moved by
    // updateBoards. Null for another type or a template that does not load. Types 0 and 2 are
    // "board_replace_<index>_<kind>", types 1 and 3 "board_update_<index>_<kind>".
    ruvo::GUI::Window* addBoard(std::int32_t index, std::int32_t kind, float x, float y, float z,
                                std::int32_t type, std::int32_t price, bool fixed);
    // Removes every board and progress bar from "hud".
    void clearBoards();
    const std::vector<BoardEntry>& getBoards() const { return boards; }
    // The board entry of a key, or null.
    BoardEntry* findBoard(std::uint32_t key);
    // The first board window of that name ("board_replace_3_116"), or null.
    ruvo::GUI::Window* findBoard(const std::string& name) const;
    // Back to the idle look: the icons and price shown, the accept and cancel buttons hidden.
    void resetBoard(BoardEntry& entry);
    // Opened: the icons and price hidden, the accept and cancel buttons shown.
    void openBoard(BoardEntry& entry);
    // The creature kind of a buy button's name ("buy-pig" 4), 0 for any other name.
    static std::int32_t buyButtonKind(const std::string& name);
    // The boards follow the camera zoom (0 to 1).
    void updateBoards(float zoom);
    void hideDelayedHint();
    // A flying message (the notifications' "+20" and the like) starting at a world point,
    // logged; the notifications' own form below.
    void flyMessage(const ruvo::Vector3f& position, const std::string& text);
    using UINotifications::flyMessage;
    // The shop selects the row of the uid (logged).
    void refreshShop(std::int32_t uid);
    // The shop rebuilds its lists and cells (logged as "shop.showPanel()").
    void showShopPanel();
    void toggleCheatPanel();

    // --- Dialogs -------------------------------------------------------------------------
    // Nothing when "popup-results" already shows as asked. Showing fills the time, the medal's
    // clock face and the giver's text and icon, and sets GAME_STATUS_RESULTS_SCREEN.
    void showResults(bool show);
    // "popup-pause" in the window "pause", or back to "gameplay".
    void showPause(bool show);
    // Opening (once) remembers whether the tutorial was on; closing returns to the pause popup.
    void showOptions(bool show);
    // 0 closes (back to "gameplay"), 1 sell, 2 buy, 3 storage: the shop's window with its
    // "mode" property and "shop_window" shown; the mode is remembered (getShopMode).
    void showShop(std::int32_t mode);
    // Nothing when the mode is the one shown. 1 (level start) sets GAME_STATUS_GOALS_SCREEN
    // and fills the goals, the gold time and the giver; 2 (during play) sets
    // GAME_STATUS_GOALS_PAUSE; 0 hides the popup.
    void showGoals(std::int32_t mode);
    // A goal's row "item_<uid>" from its template in the list: count, name and icon (none of
    // them for uid 0). No row when the template does not load.
    void addGoalItem(ruvo::GUI::Control* list, std::int32_t uid, std::int32_t count);
    // The four questions: shown they make this menu the handler of "confirmation" and switch
    // to it; answered (false) they set their closing status: 8 for exit (kind 1) and restart
    // (3), 22 for the goals exit (2, which also forgets the goals popup's mode), 11 for the
    // tutorial restart (5).
    void showExitConfirmation(bool show);
    void showGoalsExitConfirmation(bool show);
    void showRestartConfirmation(bool show);
    void showTutorialRestartConfirmation(bool show);
    void showAchievementsResult();
    void clearAchievementResults();
    // The results' two collection panels hidden, the next one the first.
    void hideResultCollectionItems();
    // Collection item 1 to 85 won at the level's end.
    void addResultCollectionItem(std::int32_t item);
    // A row "item_<index>" in "achievements-list"; none when its template does not load.
    void addAchievementResult(std::int32_t index);
    // The production bubble of a board (index, kind) beside the pointer (x, y), shown 1000 ms
    // later by the HUD's update; nothing for transports, the well, the storage or while the
    // tutorial holds the input.
    void showBoardHint(std::int32_t index, std::int32_t kind, std::int32_t x, std::int32_t y);
    // Opens or closes the collection slots screen; closing with apply sets
    // GAME_STATUS_COLLECTIONS_SCREEN_APPLY.
    void showCollectionsSlots(bool open, bool apply);
    // Once the slots screen has closed (its mode 0): showCollectionsSlots(false, true).
    void updateCollectionsScreen();

    // --- The tutorial dialog -------------------------------------------------------------
    // The dialog's helper text; withNext: GAME_STATUS_TUTORIAL_DIALOG (the world waits for the
    // next button), else GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ.
    void showTutorialText(const std::string& textKey, bool withNext);
    // Opening remembers the status unless it is a tutorial-dialog status; closing puts the
    // remembered status back, unless the level is restarting (then it is forgotten), and
    // takes a skip question down. Then the dialog opens or closes.
    void showTutorialDialog(bool show);
    // The dialog is in use and the status is a tutorial-dialog status.
    bool isDialogActive() const;
    // True once after the next button was pressed, clearing it.
    bool takeTutorialNext();
    // True once after skipping the tutorial was confirmed, clearing it.
    bool takeSkipConfirmed();

    // --- The hover hint ------------------------------------------------------------------
    // The rest clock counts the application time the pointer rests while it counts, the
    // bubble is not shown and not suppressed. Times are application time.
    static constexpr std::int32_t kHoverRestMs = 1000;
    static constexpr std::uint32_t kHoverResumeMs = 3000;
    static constexpr std::uint32_t kHoverShownMs = 5000;
    // The pointer the hint follows; the HUD's update runs the hint's clock: a pointer that
    // moved restarts the rest and lifts the suppression; a bubble hidden by a click comes back
    // after 3000 ms; a bubble shown for 5000 ms hides and stays away until the pointer moves.
    // The level calls it once every drawn frame (not logged).
    void setPointerPosition(float x, float y);
    // Unless counting: the rest starts from 0 and counting begins.
    void enableHoverHint();
    // Not suppressed, rested 1000 ms and not shown.
    bool isHoverHintDue();
    // The level shows the bubble now: no longer suppressed, shown, stamped, at (x, y).
    void scheduleHoverHint(float x, float y);
    // A click: a visible bubble hides until it may come back; otherwise the rest restarts.
    void suspendHoverHint();
    // The rest, shown, suppressed, resume and counting cleared and the bubble hidden.
    void resetHoverHint();
    // The HUD's window "gameplay", holding the hover hint; null when its layout is missing.
    ruvo::GUI::Window* getHudWindow() const;
    // A control directly in "hud", or null.
    ruvo::GUI::Control* findHudControl(const char* name) const;
    // A control of a window of the HUD's manager ("gameplay", "pause", "confirmation", ...):
    // its direct child, or a child of a child window or of a popup's body; null when missing.
    ruvo::GUI::Control* findInWindow(const char* window, const char* name) const;

    // --- State the level reads -----------------------------------------------------------
    std::int32_t getShopMode() const { return shopMode; }
    std::int32_t getGoalsMode() const { return goalsMode; }
    std::int32_t getMedal() const { return medal; }
    std::int32_t getPathState() const { return pathState; }
    bool isHoverShown() const { return hoverShown; }
    bool isHoverSuppressed() const { return hoverSuppressed; }
    bool isHoverCounting() const { return hoverCounting; }
    bool isHoverResuming() const { return hoverResume; }
    std::int32_t getHoverRest() const { return hoverRest; }
    ruvo::Vector2f getHoverPointer() const { return pointer; }
    float getBoardsZoom() const { return boardsZoom; }
    bool isBoardHintPending() const { return boardHintPending; }
    std::uint32_t getSelectedBoard() const { return selectedBoard; }
    std::uint32_t getSelectedStamp() const { return selectedStamp; }
    // 1 exit, 2 goals exit, 3 restart, 5 tutorial restart, 0 none.
    std::int32_t getConfirmKind() const { return confirmKind; }
    std::int32_t getResultItems() const { return resultItems; }
    bool isCheatsShown() const { return cheatsShown; }
    bool isOptionsShown() const { return optionsShown; }
    bool wasTutorialOnAtOptions() const { return tutorialOnAtOptions; }
    std::int32_t getSavedStatus() const { return savedStatus; }

    // --- The log ---------------------------------------------------------------------------
    const std::vector<std::string>& getCalls() const { return calls; }
    // The lines so far, and forgets them.
    std::vector<std::string> takeCalls();
    // The logged calls of one operation.
    int countCalls(const std::string& name) const;

    // The menu's own character dialog (its cut-scene base).
    CutsceneMenu& getDialog() { return *this; }
    ruvo::GUI::MenuManager& getHudManager() { return *hudManager; }
    using UINotifications::clear;
    using UINotifications::update;

    GameController* controller; // not owned
    IGameUICallback* gameUI;    // not owned
    // The collection slots screen and the two help screens; made with the menu, loaded by
    // load.
    std::unique_ptr<Collections> collections;
    std::unique_ptr<HelpAchieve> helpAchieve;
    std::unique_ptr<HelpAnimals> helpAnimals;
    // The level's pointer-over bubble and the board hint; made by load, owned by "gameplay".
    Hint* hoverHint = nullptr;
    Hint* boardHint = nullptr;
    // The windows' handlers, owned by their windows once loaded.
    ShopUI* shopUI = nullptr;
    PauseUI* pauseUI = nullptr;
    OptionsMenu* optionsMenu = nullptr;
    Help* help = nullptr;

private:
    static std::string argumentText(std::int32_t value);
    static std::string argumentText(bool value);
    static std::string argumentText(float value);
    static std::string argumentText(const char* value);
    static std::string argumentText(const std::string& value);
    static std::string argumentText(const ruvo::Matrix4f& value);
    static std::string argumentText(const ruvo::Vector3f& value);
    // The bubble's visibility, when there is one.
    void showHoverHint(bool show);

    template <class... Args> void record(const char* name, const Args&... args) {
        std::string line = name;
        line += '(';
        [[maybe_unused]] const char* separator = "";
        ((line += separator, line += argumentText(args), separator = ", "), ...);
        line += ')';
        keep(std::move(line));
    }
    void keep(std::string line);
    // The "hud" window's container, or null before the layout loaded.
    ruvo::GUI::Container* hudContainer() const;
    ruvo::GUI::Control* findGameplayControl(const char* name) const;
    template <class ToHelp, class ToCollections, class ToDialog, class ToHud>
    bool routePointer(ToHelp toHelp, ToCollections toCollections, ToDialog toDialog, ToHud toHud);
    void emptyAchievementList();
    // The board's idle parts shown and its buttons hidden, or the other way.
    void showBoardParts(BoardEntry& entry, bool idle);
    // The events by type, and the click chains.
    void onDisabledPress(const std::string& name);
    void onBoardEnter(const std::string& name, std::int32_t x, std::int32_t y);
    void onClick(ruvo::GUI::Control* sender, const std::string& name);
    bool clickCheat(ruvo::GUI::Control* sender, const std::string& name);
    bool clickPopupButton(const std::string& name);
    // A board part's click ("<prefix><index>_<kind>_<part>"); true when the name has the prefix.
    bool clickBoard(const std::string& name, bool transport);
    void answerConfirmation(const std::string& name);
    // The confirmation of kind with its question; the answers reach onEvent.
    void openConfirmation(std::int32_t kind, const char16_t* question);
    // The status machine's answer to a closed question: the kind cleared, the status set.
    void closeConfirmation(std::int32_t status);
    // The steps of updateHud.
    void updateBoardSelection(std::uint32_t now);
    void updateHoverClock(std::uint32_t now);
    void updateTimers();
    void updateTransportPath(std::uint32_t now);
    void updateBoardStates();
    void updateButtons();
    // The level clock since the level began (ms).
    std::uint32_t levelTime() const;

    std::vector<BoardEntry> boards;
    std::vector<std::string> calls;
    std::unique_ptr<ruvo::GUI::MenuManager> hudManager;
    std::int32_t goalsMode = 0;
    std::int32_t shopMode = 0;
    // The status the tutorial dialog gives back when it closes.
    std::int32_t savedStatus = 7;
    bool dialogActive = false;
    bool cheatsShown = false;
    std::int32_t confirmKind = 0;
    bool tutorialOnAtOptions = false;
    bool optionsShown = false;
    float pathFadeStart = 0.0f;
    std::int32_t pathState = -2;
    std::int32_t medal = -1;
    std::int32_t resultItems = 1;
    bool boardHintPending = false;
    std::uint32_t boardHintStamp = 0;
    std::uint32_t selectedBoard = 0;
    std::uint32_t selectedStamp = 0;
    // The hover hint.
    bool hoverSuppressed = false;
    bool hoverResume = false;
    bool hoverCounting = false;
    bool hoverShown = false;
    std::int32_t hoverRest = 0;   // ms
    std::uint32_t hoverStamp = 0; // application time
    ruvo::Vector2f lastPointer;
    ruvo::Vector2f pointer;
    float boardsZoom = 0.0f;
};

} // namespace grv
