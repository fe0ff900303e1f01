// grv::CutsceneMenu: the character dialog. A popup ("cutscene-windows" of the window
// "cutscene", "store/gui/game_cutscene.ui") with the speaker's name, one page of text and a next
// button, the speaker's portrait beside it, a skip button, and a close button that asks whether
// to skip ("confirmation", "store/gui/confirmation.ui"). The dialog keeps a menu manager of its
// own; its owner forwards render and pointer input and polls takeNextPressed and
// takeSkipConfirmed every frame.
//
// Two modes: in the cut-scene mode black letterbox bars grow in from the top and bottom edges
// and a new speaker's portrait slides out and in; when a subclass lets the bars retract, the
// screen fades to black and stays black (nothing lowers the fade) until the owner destroys the
// dialog. In the tutorial mode (the robot speaking) there are no bars, a speaker is set at once,
// and a red arrow points at the next button.
//
// The window opens and closes in 1.3 s along three fixed easing curves of 39 frames, stepped by
// the last delta of the application time channel. A speech longer than the label is cut into
// pages at blanks: the first page is the longest that fits the label, later pages are at most
// 140 characters; a run without blanks is cut where the page is full, so every page holds a
// character and the speech always ends.
//
// Speaker ids: 1 granddad, 2 grandma, 4 elder, 5 confectioner, 6 mayor, 7 chef, 8 trader,
// 9 alien, 10 robot, 11 and 12 the player (whose name is shown as typed); any other id leaves
// the name as it was. Main thread.
#pragma once

#include "gui/menu_handler.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ruvo::GUI {
class Container;
class Control;
class Image;
class Label;
class MenuManager;
class Window;
} // namespace ruvo::GUI

namespace grv {

class GameController;
class Popup;
class UINotifications;

enum CutsceneDialogMode : std::int32_t {
    CUTSCENE_MODE_NONE = 0,
    CUTSCENE_MODE_CUTSCENE = 1,
    CUTSCENE_MODE_TUTORIAL = 2,
};

enum CutsceneDialogState : std::int32_t {
    DIALOG_IDLE = 0,
    DIALOG_OPENING = 1,
    DIALOG_CLOSING = 2,
    DIALOG_CLOSED = 3,
    DIALOG_OPENED = 4,
    DIALOG_CLOSE_REQUESTED = 5,
    DIALOG_OPEN_REQUESTED = 6,
    DIALOG_SPEAKER_CHANGE_REQUESTED = 7,
    DIALOG_SPEAKER_SLIDING_OUT = 8,
    DIALOG_SPEAKER_SWAP = 9,
    DIALOG_SPEAKER_SLIDING_IN = 10,
    DIALOG_SPEAKER_CHANGED = 11,
};

enum LetterboxState : std::int32_t {
    LETTERBOX_OFF = 0,
    LETTERBOX_SHOWN = 1,
    LETTERBOX_GROWING = 2,
    LETTERBOX_RETRACTING = 3,
};

class CutsceneMenu : public ruvo::GUI::MenuHandler {
public:
    static constexpr std::int32_t kCurveLength = 39;
    static constexpr float kFramesPerSecond = 30.0f;
    static constexpr float kDuration = 1.3f;
    // The page length after the first page.
    static constexpr std::int32_t kPageCharacters = 140;

    // controller: the owner's status stack (null for the front end's dialog), not owned. Makes
    // the dialog's menu manager at the device's size, on the game skin.
    explicit CutsceneMenu(GameController* controller = nullptr);
    ~CutsceneMenu() override;

    void onShow() override {}
    void onHide() override {}
    // The frame: the popup's visibility and animation, the page drawn, the letterbox bars, the
    // confirmation kept in front, the manager's window, then the fade over everything.
    void render() override;
    // The skin, both layouts; the next, skip and confirmation flags cleared.
    void load() override;
    // The state machine (run by the manager's render, before the window is drawn).
    void onUpdate(ruvo::GUI::Container* window) override;
    // Clicks on "cutscene-next", "cutscene-skip", "cutscene-windows-close" and the
    // confirmation's OK and Cancel; nothing else.
    void onEvent(ruvo::GUI::Control* sender, std::int32_t type, std::int32_t a, std::int32_t b,
                 std::int32_t c) override;
    // To the manager; true when its GUI took the pointer.
    bool onPointerMove(std::int32_t x, std::int32_t y) override;
    bool onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) override;
    bool onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) override;

    // The tutorial dialog opens (its arrow made once) or closes.
    virtual void showDialog(bool show);
    // The robot's text in the tutorial mode, with or without the next button and its arrow.
    virtual void showHelperText(const std::u16string& text, bool withNext);
    // The cut-scene mode on "cutscene"; bars that are off start growing in.
    void startLetterbox();
    // Letterbox, then the window opens or closes; a speaker change not yet begun is done at once.
    void showCutsceneDialog(bool open);
    // A speech (text or "$" key) of a speaker: paged now, or when the window has opened if it is
    // opening; the speaker set at once in the tutorial mode, else slid in.
    void showText(std::int32_t speaker, const std::u16string& text);
    virtual bool takeNextPressed();
    bool takeSkipConfirmed();
    virtual bool isWindowShown() const { return windowShown; }
    bool isConfirmationShown() const { return confirmationShown; }
    // A locked dialog has no close button, so it cannot be skipped.
    virtual void setWindowLocked(bool locked);
    void showSkipConfirmation(bool show);
    void setTextVisible(bool visible);
    // The speaker's name into "cutscene-actor-name"; ids without a name leave it.
    void setActorName(std::int32_t id);
    // Name and portrait at once.
    void setActor(std::int32_t id);
    // Unless id is the speaker already: the name now, the portrait after it slid out.
    void changeActor(std::int32_t id);

    // The portrait id of a speaker: the player (11) by the profile's avatar, grown up once the
    // second feature flag is set outside the first level.
    static std::int32_t portraitOf(std::int32_t speaker);

    // --- Read by owners and tests -------------------------------------------------------------
    ruvo::GUI::MenuManager& getMenuManager() { return *menuManager; }
    GameController* getController() const { return controller; }
    std::int32_t getMode() const { return dialogMode; }
    std::int32_t getState() const { return dialogState; }
    std::int32_t getLetterboxState() const { return letterboxState; }
    float getLetterboxProgress() const { return letterboxProgress; }
    float getFadeAlpha() const { return fadeAlpha; }
    float getTime() const { return time; }
    bool isAnimating() const { return animating; }
    std::int32_t getActor() const { return actor; }
    std::int32_t getNextActor() const { return nextActor; }
    std::int32_t getPageLength() const { return pageLength; }
    std::int32_t getPageEnd() const { return pageEnd; }
    std::int32_t getTextLength() const { return textLength; }
    bool isTextPending() const { return textPending; }
    const std::u16string& getSpeech() const { return text; }
    const std::array<float, kCurveLength>& getIconCurve() const { return iconCurve; }
    const std::array<float, kCurveLength>& getWindowCurve() const { return windowCurve; }
    const std::array<float, kCurveLength>& getOpacityCurve() const { return opacityCurve; }
    // The dialog's own notifications: the tutorial's arrow at the next button.
    UINotifications& getNotifications() { return *notifications; }

protected:
    // The registered window of that name, or null (not logged: a missing layout was).
    ruvo::GUI::Window* findWindow(const char* name) const;
    // A control of a window: its direct child, else a child of a popup among its children.
    ruvo::GUI::Control* findControl(const char* window, const char* name) const;
    // The manager switched to the window when it is there.
    void switchTo(const char* window);
    // The confirmation's window and its popup handled by this dialog, the popup shown.
    void openConfirmationWindow();

    Popup* popup() const;
    ruvo::GUI::Label* textLabel() const;
    ruvo::GUI::Image* portrait() const;

    std::int32_t dialogMode = CUTSCENE_MODE_NONE;
    std::int32_t dialogState = DIALOG_IDLE;
    float fadeAlpha = 0.0f;
    std::u16string pendingText;
    float shownCount = 0.0f;
    std::int32_t pageLength = 0;
    bool nextPressed = false;
    bool skipConfirmed = false;
    std::int32_t actor = 0;
    std::int32_t nextActor = 0;
    bool animating = false;
    bool animateIcon = false;
    bool animateWindow = false;
    std::int32_t direction = 0; // 0 forward, 1 backward
    float framesPerSecond = kFramesPerSecond;
    float frameTime = 1.0f / kFramesPerSecond;
    float duration = kDuration;
    float time = 0.0f; // within [0, duration - frameTime]
    std::int32_t lowerFrame = 0;
    std::int32_t upperFrame = 0;
    std::array<float, kCurveLength> iconCurve{};
    std::array<float, kCurveLength> windowCurve{};
    std::array<float, kCurveLength> opacityCurve{};
    std::int32_t letterboxState = LETTERBOX_OFF;
    float letterboxProgress = 0.0f;
    bool confirmationShown = false;
    bool windowShown = false;
    std::u16string text; // the whole speech while it is paged
    std::int32_t textLength = 0;
    std::int32_t pageEnd = 0;
    bool textPending = false;
    GameController* controller = nullptr;
    ruvo::GUI::MenuManager* menuManager = nullptr; // owned
    std::unique_ptr<UINotifications> notifications;
    bool nextButtonShown = false;

private:
    // One render's animation step, dt seconds of application time.
    void animate(float dt);
    // The bars' step and drawing, dt seconds of application time.
    void drawLetterbox(float dt);
    void drawFade();
    // "cutscene-next" and "cutscene-skip": the next page, or the speech is done.
    void onNext();
    // The first page of text in the label (the whole text when it fits).
    void pageFirst(ruvo::GUI::Label& label);
    void makeNextArrow();
    void setArrowVisible(bool visible);
    // The upper bound of time.
    float lastTime() const { return duration - frameTime; }
};

} // namespace grv
