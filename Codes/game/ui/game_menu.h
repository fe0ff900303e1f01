// grv::GameMenu: the in-game HUD and dialogs of a farm level, as a recording stand-in until the
// HUD itself is built. Every operation the level calls writes one line to the menu's log, the
// operation's name and its arguments as "showGoals(1)" or "showTutorialText($tut_1, true)";
// the few operations whose effects the level relies on have them: the goals popup sets the
// goals statuses, the help screens' closing returns to the pause, the tutorial text sets the
// dialog status, the tutorial dialog remembers and restores the status, the shop remembers its
// mode, the collection choice applies once it has closed. No HUD control is made: the
// operations that hand back a board or a progress bar give none.
//
// The notifications are real: the menu is the level's grv::UINotifications, on a menu manager of
// its own holding "store/gui/game_play.ui" (the window "gameplay" with the window "hud" and the
// HUD's controls by name, without pictures); render updates them (still while the freezing
// tutorial dialog shows) and draws the HUD, resetHud removes them all, and the HUD transforms
// go to the "hud" container, whose world-anchored arrows are projected through them.
//
// The hover hint is real: a grv::Hint (hoverHint) in the window "gameplay", which the level
// fills, places and shows; the hover operations keep the HUD's rest clock and flags, and since
// the stand-in runs no HUD step of its own, setPointerPosition (which the level calls once
// every drawn frame) also runs the HUD's per-frame step of that clock.
//
// The tutorial's dialog is real: the menu holds one grv::CutsceneMenu (getDialog) and hands it
// the tutorial's texts, its opening and closing, its frames (render) and, in the tutorial
// dialog's statuses, the pointer; its next button and skip question answer takeTutorialNext
// and takeSkipConfirmed.
//
// The collection slots before a level are the real grv::Collections screen (collections),
// made and loaded with the menu: in GAME_STATUS_COLLECTIONS_SCREEN it is drawn after the HUD
// and takes every pointer event, and the choice applies once its mode is back to closed.
//
// Tests read the log (getCalls, takeCalls, countCalls), click the dialog's and the collection
// screen's buttons, and work the pointer over the HUD (pointerOverHud, which the pointer
// operations answer when neither the dialog nor the collection screen takes the event).
//
// Adding an operation: declare it below with the HUD's own name and arguments, and in
// game_menu.cpp give it a body that starts with record("name", arguments...) and then does
// the effect the level needs, if any, through controller.
#pragma once

#include "core/matrix.h"
#include "core/vector.h"
#include "ui/notifications.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ruvo::GUI {
class Container;
class MenuManager;
class ProgressBar;
class Window;
} // namespace ruvo::GUI

namespace grv {

class Collections;
class CutsceneMenu;
class GameController;
class GameMenu;
class Hint;
class IGameUICallback;

// The shop screen of the HUD, as a recording stand-in: its operations go to the menu's log
// ("shop.showPanel()").
class ShopUI {
public:
    explicit ShopUI(GameMenu& menu) : menu(menu) {}
    // Shows the open panel and its list again (after the tutorial filled a basket).
    void showPanel();

private:
    GameMenu& menu;
};

class GameMenu : public UINotifications {
public:
    static constexpr const char* kHudLayout = "store/gui/game_play.ui";

    // The log keeps at most this many lines; past it the older half is dropped (a level that
    // runs for hours calls the HUD every frame).
    static constexpr std::size_t kLogLimit = 100000;

    // Both are the level, kept and not owned: the game-status stack the menu reads and sets,
    // and the callback it reports its controls' events to.
    GameMenu(GameController* controller, IGameUICallback* gameUI);
    GameMenu(const GameMenu&) = delete;
    GameMenu& operator=(const GameMenu&) = delete;
    virtual ~GameMenu();

    // Loads the HUD's layouts and the dialog's.
    void load();
    // The frame (not logged: every frame): the notifications, the HUD, then the tutorial
    // dialog while it is active.
    void render();

    // --- The HUD -------------------------------------------------------------------------
    void showHud(bool show);
    // Notifications, boards and goal state cleared and the popups hidden (a restart).
    void resetHud();
    // Icon set 0 to 3 of the transport indicator.
    void setTransportIcons(std::int32_t location);
    // -2 hides the transport path, 1 fades it in, -1 fades it out.
    void setTransportPath(std::int32_t state);
    // The coin and money display's left edge, as a fraction of 1280.
    void setMoneyOffset(float x);
    void setCombometerValue(std::int32_t percent);
    void showCombometer(bool show);
    void updateBuyButtons();
    // The world, view and projection matrices the HUD places its 3-D-anchored controls with.
    void setHudTransform1(const ruvo::Matrix4f& world);
    void setHudTransform2(const ruvo::Matrix4f& view);
    void setHudTransform3(const ruvo::Matrix4f& projection);
    // A progress bar ("well", "storage" or "progress", style 4 to 6) at a world point, kept
    // by the menu until clearBoards.
    ruvo::GUI::ProgressBar* addProgressBar(const char* name, float x, float y, float z,
                                           std::int32_t type);
    // A price board of a building slot or transport (type 0 to 3): a window holding the label
    // "price" and the image "icon", kept by the menu until clearBoards. fixed is set for slot
    // 11, whose board the HUD lays out its own way. Types 0 and 2 are named
    // "board_replace_<index>_<kind>", types 1 and 3 "board_update_<index>_<kind>".
    ruvo::GUI::Window* addBoard(std::int32_t index, std::int32_t kind, float x, float y, float z,
                                std::int32_t type, std::int32_t price, bool fixed);
    // Deletes every board and progress bar.
    void clearBoards();
    const std::vector<std::unique_ptr<ruvo::GUI::Window>>& getBoards() const { return boards; }
    // The first board of that name, or null.
    ruvo::GUI::Window* findBoard(const std::string& name) const;
    // The boards follow the camera zoom (0 to 1). Every frame, so not logged (getBoardsZoom).
    void updateBoards(float zoom);
    void hideDelayedHint();
    // A flying message (the notifications' "+20" and the like) starting at a world point,
    // logged; the notifications' own form below.
    void flyMessage(const ruvo::Vector3f& position, const std::string& text);
    using UINotifications::flyMessage;
    // Forwarded to the shop, which refreshes its lists around the uid.
    void refreshShop(std::int32_t uid);
    void toggleCheatPanel();

    // --- Dialogs -------------------------------------------------------------------------
    void showResults(bool show);
    void showPause(bool show);
    void showOptions(bool show);
    // 0 closes, 1 sell, 2 buy, 3 storage; the mode is remembered (getShopMode).
    void showShop(std::int32_t mode);
    // Nothing when the mode is the one shown. 1 (level start) sets GAME_STATUS_GOALS_SCREEN,
    // 2 (during play) GAME_STATUS_GOALS_PAUSE, 0 hides the popup.
    void showGoals(std::int32_t mode);
    // Closing any of the three help screens sets GAME_STATUS_PAUSE.
    void showHelp(bool show);
    void showHelpAnimals(bool show);
    void showHelpAchieve(bool show);
    void showExitConfirmation(bool show);
    // Also forgets the goals popup's mode, so the popup shows again after the question.
    void showGoalsExitConfirmation(bool show);
    void showRestartConfirmation(bool show);
    void showTutorialRestartConfirmation(bool show);
    void showAchievementsResult();
    // Collection item 1 to 85 won at the level's end.
    void addResultCollectionItem(std::int32_t item);
    void addAchievementResult(std::int32_t index);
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

    // --- Input ---------------------------------------------------------------------------
    // True when the HUD took the event. In GAME_STATUS_COLLECTIONS_SCREEN the collection
    // screen and in GAME_STATUS_TUTORIAL_DIALOG the dialog take every event; in
    // GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ the dialog is asked first.
    bool onPointerMove(std::int32_t x, std::int32_t y);
    bool onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button);
    bool onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button);
    void onResize(std::int32_t width, std::int32_t height);

    // --- The hover hint ------------------------------------------------------------------
    // The rest clock counts the application time the pointer rests while it counts, the
    // bubble is not shown and not suppressed. Times are application time.
    static constexpr std::int32_t kHoverRestMs = 1000;
    static constexpr std::uint32_t kHoverResumeMs = 3000;
    static constexpr std::uint32_t kHoverShownMs = 5000;
    // The pointer the hint follows; then the HUD's frame step of the clock: a pointer that
    // moved restarts the rest and lifts the suppression; a bubble hidden by a click comes
    // back after 3000 ms; a bubble shown for 5000 ms hides and stays away until the pointer
    // moves. Every frame, so not logged (getHoverPointer).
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

    // --- State the level reads -----------------------------------------------------------
    std::int32_t getShopMode() const { return shopMode; }
    std::int32_t getGoalsMode() const { return goalsMode; }
    bool isHoverShown() const { return hoverShown; }
    bool isHoverSuppressed() const { return hoverSuppressed; }
    bool isHoverCounting() const { return hoverCounting; }
    std::int32_t getHoverRest() const { return hoverRest; }
    ruvo::Vector2f getHoverPointer() const { return pointer; }
    float getBoardsZoom() const { return boardsZoom; }

    // --- The log and the switches a test works -------------------------------------------
    const std::vector<std::string>& getCalls() const { return calls; }
    // The lines so far, and forgets them.
    std::vector<std::string> takeCalls();
    // The logged calls of one operation.
    int countCalls(const std::string& name) const;
    // A click on a popup button, by the control's name, with the button's effect:
    // "goals-button-ok" (showGoals(0), GAME_STATUS_COLLECTIONS_SCREEN_OPEN),
    // "goals-button-continue" (showGoals(0), GAME_STATUS_TO_PLAY), "popup-goals-close"
    // (GAME_STATUS_CONFIRM_GOALS_EXIT), "results-button-ok" (showResults(false),
    // GAME_STATUS_ACHIEVES_SCREEN), "results-button-restart" (GAME_STATUS_RESTART written on
    // top as it is), "achievements-popup-close" (the level's quitLevel) and "button-pause"
    // (GAME_STATUS_TO_PAUSE). Logged as "click(name)"; any other name does nothing more.
    void clickButton(const std::string& name);
    // What every pointer operation answers.
    bool pointerOverHud = false;

    CutsceneMenu& getDialog() { return *dialog; }
    ruvo::GUI::MenuManager& getHudManager() { return *hudManager; }

    GameController* controller; // not owned
    IGameUICallback* gameUI;    // not owned
    // The collection slots screen; made with the menu, loaded by load.
    std::unique_ptr<Collections> collections;
    ShopUI shop;
    // The level's pointer-over bubble; made by load, owned by the HUD's window.
    Hint* hoverHint = nullptr;

private:
    friend class ShopUI;

    std::vector<std::unique_ptr<ruvo::GUI::Window>> boards;
    std::vector<std::unique_ptr<ruvo::GUI::ProgressBar>> progressBars;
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
    template <class ToCollections, class ToDialog>
    bool routePointer(ToCollections toCollections, ToDialog toDialog);

    std::vector<std::string> calls;
    std::int32_t goalsMode = 0;
    std::int32_t shopMode = 0;
    // The status the tutorial dialog gives back when it closes.
    std::int32_t savedStatus = 7;
    bool dialogActive = false;
    std::unique_ptr<CutsceneMenu> dialog;
    std::unique_ptr<ruvo::GUI::MenuManager> hudManager;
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
