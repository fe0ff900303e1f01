// The character dialog: construction, layouts, speakers, pages, the skip question, events and
// the state machine. The frame's drawing is in cutscene_menu_render.cpp.
#include "ui/cutscene_menu.h"

#include "core/device_manager.h"
#include "core/rect.h"
#include "gui/button.h"
#include "gui/container.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "profile/profile_manager.h"
#include "ui/icon_tables.h"
#include "ui/notifications.h"
#include "ui/popup.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace grv {

using namespace ruvo::GUI;

namespace {

constexpr const char* kCutsceneLayout = "store/gui/game_cutscene.ui";
constexpr const char* kConfirmationLayout = "store/gui/confirmation.ui";
// One name serves twice: findControl looks up the image by it and notifications->contains looks up
// the notification by it, so both must be made with this constant.
constexpr const char* kNextArrow = "help_next_arrow";

// A control without a name matches nothing: null on either side gives false, even when both are
// null.
bool is(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

// s(t) = 3t^2 - 2t^3.
float smoothstep(float t) {
    // The ends are exact and flat: 0 gives 0, 0.5 gives 0.25 * 2 = 0.5 and 1 gives 1, so motion
    // built on it starts and stops softly.
    return t * t * (3.0f - 2.0f * t);
}

float area(const ruvo::Rect& r) {
    return (r.right - r.left) * (r.bottom - r.top);
}

// The name key of a speaker; null for the player and for ids without a name.
const char16_t* speakerNameKey(std::int32_t id) {
    // Id 3 has no entry and falls to the default. Ids 11 and 12 would too, but setActorName
    // handles them before it asks here.
    switch (id) {
    case 1:
        return u"$npc_granddad";
    case 2:
        return u"$npc_grandma";
    case 4:
        return u"$npc_elder";
    case 5:
        return u"$npc_confectioner";
    case 6:
        return u"$npc_mayor";
    case 7:
        return u"$npc_chef";
    case 8:
        return u"$npc_trader";
    case 9:
        return u"$npc_alien";
    case 10:
        return u"$npc_robot";
    default:
        return nullptr;
    }
}

} // namespace

CutsceneMenu::CutsceneMenu(GameController* controller_) : controller(controller_) {
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    // A raw pointer that this class owns: the destructor deletes it after the notifications, which
    // are given the same manager below.
    menuManager = new MenuManager(&device, static_cast<std::int32_t>(device.getWidth()),
                                  static_cast<std::int32_t>(device.getHeight()));
    menuManager->setGameSkin();
    notifications = std::make_unique<UINotifications>();
    notifications->setMenuManager(menuManager);

    // Frames 26 to 38, after the rise. The portrait sinks to 0.951098 at frame 33 and settles at
    // 0.959359, which animate turns into a left of 0.4 * 0.959359 - 0.4, about -0.016.
    static constexpr float kIconTail[] = {0.997899f, 0.992359f, 0.984527f, 0.975549f, 0.966571f,
                                          0.958739f, 0.953200f, 0.951098f, 0.951957f, 0.954006f,
                                          0.956451f, 0.958500f, 0.959359f};
    // Frames 23 to 29. The window dips to 0.867283 at frame 26 and then rests at the 0.912332 used
    // from frame 30 on, so its final size is about 91 % of the factors in animate.
    static constexpr float kWindowTail[] = {0.979263f, 0.933642f, 0.888020f, 0.867283f,
                                            0.874322f, 0.889807f, 0.905293f};
    static constexpr float kOpacityTail[] = {0.999998f, 0.999994f, 0.999986f, 0.999975f,
                                             0.999961f, 0.999943f, 0.999922f, 0.999898f};
    // Each tail must fill the table exactly from its first frame: 26 + 13 = 39 here and 31 + 8 =
    // 39 below. A value added or dropped would shift the loop's indices off the table.
    static_assert(26 + std::size(kIconTail) == kCurveLength);
    static_assert(31 + std::size(kOpacityTail) == kCurveLength);
    for (std::int32_t k = 0; k < kCurveLength; ++k) {
        iconCurve[k] = k <= 25 ? smoothstep(float(k) / 25.0f) : kIconTail[k - 26];
        windowCurve[k] = k <= 22   ? smoothstep(float(k) / 22.0f)
                         : k <= 29 ? kWindowTail[k - 23]
                                   : 0.912332f;
        // The window stays fully transparent up to frame 10, a third of a second at 30 frames per
        // second, then fades in: frame 20 gives smoothstep(0.5) = 0.5.
        opacityCurve[k] = k <= 10   ? 0.0f
                          : k <= 30 ? smoothstep(float(k - 10) / 20.0f)
                                    : kOpacityTail[k - 31];
    }
}

CutsceneMenu::~CutsceneMenu() {
    notifications.reset(); // before the windows holding their controls
    delete menuManager;
}

void CutsceneMenu::load() {
    menuManager->onApplicationInit();
    menuManager->loadMenu(kCutsceneLayout, this);
    menuManager->loadMenu(kConfirmationLayout, this);
    nextPressed = false;
    skipConfirmed = false;
    confirmationShown = false;
}

// --- Finding the layouts' controls ---------------------------------------------------------

Window* CutsceneMenu::findWindow(const char* name) const {
    const Scheme::Entry* entry = menuManager->findEntry(name);
    return entry ? entry->window : nullptr;
}

Control* CutsceneMenu::findControl(const char* windowName, const char* name) const {
    Window* window = findWindow(windowName);
    if (!window)
        return nullptr;
    Container* container = window->GetContainer();
    if (Control* child = container->FindChild(name))
        return child;
    // Popups keep their children in a container of their own, so a direct search misses them. Only
    // one level of popups is entered.
    for (Control* child : container->GetChildren())
        if (auto* inner = dynamic_cast<Popup*>(child))
            if (Control* found = inner->GetContainer()->FindChild(name))
                return found;
    return nullptr;
}

void CutsceneMenu::switchTo(const char* window) {
    if (findWindow(window))
        menuManager->switchMenu(window);
}

Popup* CutsceneMenu::popup() const {
    // The cast gives null both for a missing control and for one of another type, so callers need
    // a single test.
    return dynamic_cast<Popup*>(findControl("cutscene", "cutscene-windows"));
}

Label* CutsceneMenu::textLabel() const {
    return dynamic_cast<Label*>(findControl("cutscene", "cutscene-text"));
}

Image* CutsceneMenu::portrait() const {
    return dynamic_cast<Image*>(findControl("cutscene", "cutscene-icon"));
}

// --- Operations -----------------------------------------------------------------------------

void CutsceneMenu::showDialog(bool show) {
    if (show) {
        if (!notifications->contains(kNextArrow))
            makeNextArrow();
        if (Control* hint = findControl("cutscene", "cutscene-text-skip"))
            hint->SetVisible(false);
        // makeNextArrow leaves the image visible, so it is hidden here on the first opening too.
        // The DIALOG_OPENED case of onUpdate brings it back if nextButtonShown is set.
        setArrowVisible(false);
        dialogMode = CUTSCENE_MODE_TUTORIAL;
        switchTo("cutscene");
        letterboxState = LETTERBOX_OFF;
        // Only a request: onUpdate starts the animation. Until it does, showText sees this state
        // and holds its text back.
        dialogState = DIALOG_OPEN_REQUESTED;
        return;
    }
    dialogMode = CUTSCENE_MODE_NONE;
    letterboxState = LETTERBOX_OFF;
    dialogState = DIALOG_CLOSE_REQUESTED;
    setArrowVisible(false);
}

void CutsceneMenu::showHelperText(const std::u16string& value, bool withNext) {
    actor = 0;
    // Must come before showText, which reads the mode to decide whether the speaker is set at once
    // or slid in.
    dialogMode = CUTSCENE_MODE_TUTORIAL;
    nextActor = 10;
    showText(10, value);
    if (Control* next = findControl("cutscene", "cutscene-next"))
        next->SetVisible(withNext);
    // Kept so that the arrow can follow the button later: if the window is not shown yet,
    // DIALOG_OPENED applies this value.
    nextButtonShown = withNext;
    if (windowShown)
        setArrowVisible(withNext);
}

void CutsceneMenu::startLetterbox() {
    dialogMode = CUTSCENE_MODE_CUTSCENE;
    switchTo("cutscene");
    // A call while the bars are growing or already shown leaves their progress alone, so repeated
    // calls do not restart them.
    if (letterboxState == LETTERBOX_OFF) {
        letterboxState = LETTERBOX_GROWING;
        letterboxProgress = 0.0f;
    }
}

void CutsceneMenu::showCutsceneDialog(bool open) {
    startLetterbox();
    // The state is overwritten just below, which would drop the waiting speaker change, so the new
    // speaker is put in place first.
    if (dialogState == DIALOG_SPEAKER_CHANGE_REQUESTED)
        setActor(nextActor);
    dialogState = open ? DIALOG_OPEN_REQUESTED : DIALOG_CLOSE_REQUESTED;
}

void CutsceneMenu::showText(std::int32_t speaker, const std::u16string& value) {
    const std::u16string speech = value; // value may be pendingText itself
    textPending = false;
    nextPressed = false;
    pendingText = speech;
    shownCount = 0.0f;
    Label* label = textLabel();
    const bool opening = dialogState == DIALOG_OPEN_REQUESTED;
    if (opening) {
        // Shown once the window has opened (state 4).
        pageLength = textLength;
        // DIALOG_OPENED calls showText again with pendingText. The state is idle by then, so that
        // second call takes the paging branch.
        textPending = true;
        textLength = 0;
        pageEnd = 0;
        if (label) {
            label->SetLiteralText(u"");
            label->characterLimit = 0;
        }
    } else if (label) {
        // The limit still holds the count of an earlier page. It is lifted first so that pageFirst
        // measures the text and not a part of it.
        label->characterLimit = -1;
        // The speech may be a "$" key. pageFirst reads the text back from the label, so the pages
        // are cut from what the label holds and not from the key.
        label->SetPlainText(speech.c_str());
        pageFirst(*label);
        label->characterLimit = 0; // until the next render
    } else {
        textLength = 0;
        pageEnd = 0;
        pageLength = 0;
    }
    // A slide-in would replace the open request (state 6) by a speaker change, and the window
    // would never open: while it waits to open, the speaker is set at once.
    if (dialogMode == CUTSCENE_MODE_TUTORIAL || opening)
        setActor(speaker);
    else
        changeActor(speaker);
}

void CutsceneMenu::pageFirst(Label& label) {
    const std::u16string whole = label.GetText() ? label.GetText() : u"";
    const auto length = static_cast<std::int32_t>(whole.size());
    const float boxArea = area(label.GetRect());
    auto fits = [&] { return area(label.GetTextRect()) <= boxArea; };
    // Zero for both textLength and pageEnd marks a speech of one page: onNext finds them equal and
    // reports the speech as done. A box without area also ends here, since no prefix could be made
    // to fit it.
    if (boxArea <= 0.0f || fits()) {
        textLength = 0;
        pageEnd = 0;
        pageLength = length;
        return;
    }
    text = whole;
    textLength = length;
    // Back from the end, blank by blank, until the page fits.
    std::int32_t u = length - 1;
    // With "aaa bbb ccc" the tries are the first 7 characters, "aaa bbb", then the first 3, "aaa".
    // The next search reaches index 0 and breaks off with fitted still false. The blank itself
    // stays out of the page, and pageEnd points at it.
    bool fitted = false;
    while (!fitted) {
        --u;
        while (u > 0 && text[static_cast<std::size_t>(u)] != u' ')
            --u;
        if (u < 1)
            break;
        label.SetLiteralText(text.substr(0, static_cast<std::size_t>(u)).c_str());
        fitted = fits();
    }
    if (!fitted) {
        // No blank before the fitting point: the longest prefix that fits, one character at
        // least, so the page is never empty.
        std::int32_t low = 1;
        // A binary search, which relies on a longer prefix never taking less area. If 6 of 11
        // characters fit, it tries 5, 8, 6 and 7 and keeps u = 6.
        std::int32_t high = length - 1;
        u = 1;
        while (low <= high) {
            const std::int32_t middle = low + (high - low) / 2;
            label.SetLiteralText(text.substr(0, static_cast<std::size_t>(middle)).c_str());
            if (fits()) {
                u = middle;
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
        // The last prefix tried may be one that did not fit, such as the 7 characters in that
        // case, so the label is set once more to the one chosen.
        label.SetLiteralText(text.substr(0, static_cast<std::size_t>(u)).c_str());
    }
    pageEnd = u;
    pageLength = u;
}

void CutsceneMenu::onNext() {
    // Puts the clock at its upper bound, so a running opening or slide-in ends at the next animate
    // step. While nothing is animating, render does not step the clock.
    time = lastTime();
    // A page that no render has drawn yet is only marked as shown, and the click does not turn it.
    // Render sets shownCount to pageLength, so later clicks pass this test.
    if (static_cast<float>(pageLength) > shownCount) {
        shownCount = static_cast<float>(pageLength);
        return;
    }
    // True after the last page, and for a speech of one page, where both are 0.
    if (pageEnd == textLength) {
        nextPressed = true;
        return;
    }
    std::int32_t end = textLength;
    if (textLength - pageEnd > kPageCharacters) {
        // The last blank of the next 140 characters begins the page after; without one the
        // page is those 140 characters.
        std::int32_t blank = pageEnd + kPageCharacters;
        // The index is valid because more than 140 characters remain. With pageEnd 100 and
        // textLength 400 the search starts at 240; a blank at 233 makes a page of 133 characters.
        // Stopping at pageEnd keeps the blank that begins this page from being chosen, which would
        // give an empty page.
        while (blank > pageEnd && text[static_cast<std::size_t>(blank)] != u' ')
            --blank;
        end = blank > pageEnd ? blank : pageEnd + kPageCharacters;
    }
    // The piece comes from text already read back from the label, so it is set literally and not
    // looked up as a key again.
    if (Label* label = textLabel())
        label->SetLiteralText(
            text.substr(static_cast<std::size_t>(pageEnd), static_cast<std::size_t>(end - pageEnd))
                .c_str());
    pageLength = end - pageEnd;
    pageEnd = end;
    shownCount = 0.0f;
}

bool CutsceneMenu::takeNextPressed() {
    // Reading clears the flag, so one press is reported to one caller only. A second poll in the
    // same frame gets false.
    return std::exchange(nextPressed, false);
}

bool CutsceneMenu::takeSkipConfirmed() {
    return std::exchange(skipConfirmed, false);
}

void CutsceneMenu::setWindowLocked(bool locked) {
    if (Popup* window = popup())
        window->setCloseButtonShown(!locked);
}

void CutsceneMenu::openConfirmationWindow() {
    if (Window* window = findWindow("confirmation"))
        window->GetContainer()->SetHandler(this);
    if (auto* box = dynamic_cast<Window*>(findControl("confirmation", "confirmation-window"))) {
        // The box has its own container apart from the window's, so the handler is set on both.
        box->GetContainer()->SetHandler(this);
        box->SetVisible(true);
    }
}

void CutsceneMenu::showSkipConfirmation(bool show) {
    if (show) {
        openConfirmationWindow();
        if (auto* question = dynamic_cast<Label*>(findControl("confirmation", "text-confirmation")))
            question->SetPlainText(dialogMode == CUTSCENE_MODE_TUTORIAL ? u"$tutorial_ask_confirm"
                                                                        : u"$cutscene_skip");
        // While this is set, every render switches the manager to "confirmation", so the question
        // stays in front even if something else switches windows.
        confirmationShown = true;
        return;
    }
    if (Control* box = findControl("confirmation", "confirmation-window"))
        box->SetVisible(false);
    // Stops render from switching to the question, but does not itself switch back to "cutscene".
    // Cancel, showDialog(true) and startLetterbox do that.
    confirmationShown = false;
}

void CutsceneMenu::setTextVisible(bool visible) {
    for (const char* name : {"cutscene-text", "cutscene-actor-name"})
        if (Control* control = findControl("cutscene", name))
            control->SetVisible(visible);
}

void CutsceneMenu::setActorName(std::int32_t id) {
    auto* label = dynamic_cast<Label*>(findControl("cutscene", "cutscene-actor-name"));
    if (!label)
        return;
    if (id == 11 || id == 12) {
        // A name the player typed: never a format or a key.
        label->SetLiteralText(ProfileManager::getInstance().getPlayerName().c_str());
    } else if (const char16_t* key = speakerNameKey(id)) {
        label->SetPlainText(key);
    }
}

std::int32_t CutsceneMenu::portraitOf(std::int32_t speaker) {
    if (speaker != 11)
        return speaker;
    const ProfileManager& profile = ProfileManager::getInstance();
    const std::int32_t avatar = profile.getAvatar();
    // Needs both the flag and a level index other than 0. Avatar 3 then gives 18, and otherwise
    // 12. An avatar outside 0 to 5 falls through to 11 in either case.
    if (profile.getUnlockFlag(1) != 0 && profile.getCurrentLevelIndex() != 0) {
        static constexpr std::int32_t kGrownUp[] = {15, 13, 14, 18, 16, 17};
        if (avatar >= 0 && avatar < 6)
            return kGrownUp[avatar];
    }
    return avatar >= 3 && avatar <= 5 ? 12 : 11;
}

void CutsceneMenu::setActor(std::int32_t id) {
    setActorName(id);
    if (Image* image = portrait())
        image->SetTexture(getNpcCutsceneIcon(portraitOf(id)));
    // Keeps the speaker's id and not the portrait's, so changeActor compares speakers even when
    // the player's picture depends on the profile.
    actor = id;
}

void CutsceneMenu::changeActor(std::int32_t id) {
    if (id == actor)
        return;
    setActorName(id);
    // No speaker counts as current while the portrait is changing. The old picture stays until
    // DIALOG_SPEAKER_SWAP calls setActor with nextActor, which sets this again.
    actor = 0;
    nextActor = id;
    dialogState = DIALOG_SPEAKER_CHANGE_REQUESTED;
}

// --- The tutorial's arrow -------------------------------------------------------------------

void CutsceneMenu::makeNextArrow() {
    Window* window = findWindow("cutscene");
    // Nothing has been appended at this point, so contains stays false and the next
    // showDialog(true) tries again.
    if (!window)
        return;
    Container* container = window->GetContainer();
    auto* arrow = new Image(kNextArrow, container);
    arrow->SetZ(0.0f);
    arrow->set_positioning(POSITIONING_ABSOLUTE);
    arrow->SetWidth(64.0f);
    arrow->SetHeight(64.0f);
    arrow->SetVisible(true);
    arrow->SetImage(UINotifications::kArrowTexture);
    arrow->uvMode = 2; // pointing left, at the button
    arrow->UpdateUV();
    container->AddChild(arrow);
    auto notification = std::make_unique<NotifyControl>(NOTIFY_CONTROL_ARROW, kNextArrow);
    notification->setArrow(arrow);
    notification->setParent(window);
    notification->setTarget(findControl("cutscene", "cutscene-next"));
    notification->setScreenSide(2); // right of the button
    notification->setHintSize(330, 150);
    notification->setLifetime(0);
    notifications->append(std::move(notification));
    arrow->BringToFront();
}

void CutsceneMenu::setArrowVisible(bool visible) {
    if (Control* arrow = findControl("cutscene", kNextArrow))
        arrow->SetVisible(visible);
}

// --- Events and the state machine -----------------------------------------------------------

bool CutsceneMenu::onPointerMove(std::int32_t x, std::int32_t y) {
    menuManager->onPointerMove(x, y);
    return menuManager->isPointerOverGUI();
}

bool CutsceneMenu::onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) {
    menuManager->onPointerUp(x, y, button);
    return menuManager->isPointerOverGUI();
}

bool CutsceneMenu::onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) {
    menuManager->onPointerDown(x, y, button);
    return menuManager->isPointerOverGUI();
}

void CutsceneMenu::onEvent(Control* sender, std::int32_t type, std::int32_t, std::int32_t,
                           std::int32_t) {
    if (type != GUI_EVENT_CLICK || !sender)
        return;
    const char* name = sender->GetName();
    if (is(name, "cutscene-next") || is(name, "cutscene-skip")) {
        onNext();
    } else if (is(name, "cutscene-windows-close")) {
        showSkipConfirmation(true);
    } else if (is(name, "button-ok-confirmation")) {
        skipConfirmed = true; // the question stays up until the owner acts
    } else if (is(name, "button-cancel-confirmation")) {
        // Cleared before the switch has any lasting effect: were it still set, the next render
        // would go straight back to the question.
        confirmationShown = false;
        switchTo("cutscene");
    }
}

// Turns requests and finished animations into the next state, while animate moves the running
// ones. Render calls animate before the manager's render, which runs this, so an animation that
// ends in a frame is handled here in the same frame.
void CutsceneMenu::onUpdate(Container*) {
    notifications->update(true);

    Popup* window = popup();
    Image* image = portrait();
    auto showFrame = [&] {
        if (window)
            window->SetVisible(true);
        if (image)
            image->SetVisible(true);
    };
    switch (dialogState) {
    case DIALOG_CLOSED:
        animating = false;
        if (window)
            window->SetVisible(false);
        if (image)
            image->SetVisible(false);
        if (Label* label = textLabel())
            label->SetLiteralText(u"");
        // Render copies this to the popup's visibility every frame. If it stayed true, the popup
        // hidden above would come back.
        windowShown = false;
        dialogState = DIALOG_IDLE;
        break;
    case DIALOG_OPENED:
        showFrame();
        setTextVisible(true);
        dialogState = DIALOG_IDLE;
        animating = false;
        windowShown = true;
        // The speaker was already set when the text was held back, so passing actor starts no
        // slide.
        if (textPending)
            showText(actor, pendingText);
        if (notifications->contains(kNextArrow))
            setArrowVisible(nextButtonShown);
        break;
    case DIALOG_CLOSE_REQUESTED:
        setTextVisible(false);
        showFrame();
        animating = animateIcon = animateWindow = true;
        // Closing plays the opening curves backward, from lastTime() = 1.3 - 1/30 s, which is
        // frame 38, down to 0, where animate sets DIALOG_CLOSED.
        direction = 1;
        time = lastTime();
        windowShown = true;
        dialogState = DIALOG_CLOSING;
        break;
    case DIALOG_OPEN_REQUESTED:
        setTextVisible(true);
        direction = 0;
        animating = animateIcon = animateWindow = true;
        time = 0.0f;
        windowShown = true;
        setArrowVisible(false);
        dialogState = DIALOG_OPENING;
        break;
    case DIALOG_SPEAKER_CHANGE_REQUESTED:
        setTextVisible(true);
        animating = animateIcon = true;
        // Only the portrait moves when the speaker changes. The popup keeps the size and opacity
        // it has.
        animateWindow = false;
        direction = 1;
        time = lastTime();
        dialogState = DIALOG_SPEAKER_SLIDING_OUT;
        break;
    case DIALOG_SPEAKER_SWAP:
        direction = 0;
        animating = animateIcon = true;
        animateWindow = false;
        time = 0.0f;
        // The picture is swapped at time 0, where the icon curve is 0 and the portrait stands at a
        // left of -0.4, the far end of its slide.
        setActor(nextActor);
        dialogState = DIALOG_SPEAKER_SLIDING_IN;
        break;
    case DIALOG_SPEAKER_CHANGED:
        setTextVisible(true);
        dialogState = DIALOG_IDLE;
        animating = false;
        break;
    default: // idle, opening, closing and sliding: render moves them on
        break;
    }
}

} // namespace grv
