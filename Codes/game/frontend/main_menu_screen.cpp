// The main menu screen: construction, showing and hiding, the logo and the frame step (the blink
// of the choice buttons and the slide of the main buttons).
#include "frontend/main_menu_screen.h"

#include "core/device_manager.h"
#include "core/memory_tracker.h"
#include "core/timer.h"
#include "frontend/main_menu.h"
#include "graphics/renderer.h"
#include "gui/button.h"
#include "gui/container.h"
#include "gui/label.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "profile/profile_manager.h"
#include "resource/mo_mesh.h"
#include "resource/resource_manager.h"
#include "sound/sound.h"
#include "ui/popup.h"

#include <algorithm>

namespace grv {

namespace {

// Builds the main menu's look and keeps it moving. The constructor loads the logo's shared models
// and sound, onShow fits the buttons and the profile name to the current profile, render draws the
// logo, and onUpdate advances two small state machines, one for the blink and one for the slide.
// placeButtons works out the slide's start and end points, which stepSlide then uses, so it has to
// run before the first step. Controls are looked up by name at each use, and a missing one is
// skipped.
constexpr const char* kLogoModel = "store/models/logo";
constexpr const char* kLogoAnimations[] = {"store/models/animation/logo_wiggle",
                                           "store/models/animation/logo_start",
                                           "store/models/animation/logo_finish"};
constexpr const char* kLogoEffectsModel = "store/models/logo_effects";
constexpr const char* kLogoEffectsAnimations[] = {"store/models/animation/logo_effects_wiggle",
                                                  "store/models/animation/logo_effects_start",
                                                  "store/models/animation/logo_effects_finish"};
constexpr const char* kLogoSound = "store/sounds/sfx_logo_sound.wav";
constexpr float kLogoSoundVolume = 2.0f;
// The logo sound waits until the logo's "start" has passed this frame.
constexpr std::int32_t kLogoSoundFrame = 15;

// A button's place: left, top, width, height as fractions of the window.
struct Place {
    const char* name;
    float left, top, width, height;
};
// The three buttons stand with equal gaps: new_game ends at 0.21484375 + 0.1640625 = 0.37890625,
// 0.02734375 before continue_game, which ends at 0.59375, again 0.02734375 before profile.
// placeButtons picks these rows by index, so their order matters.
constexpr Place kWithProfile[] = {
    {"continue_game", 0.40625f, 0.6875f, 0.1875f, 0.13194445f},
    {"profile", 0.62109375f, 0.7013889f, 0.1640625f, 0.10416666f},
    {"new_game", 0.21484375f, 0.7013889f, 0.1640625f, 0.10416666f},
};
// Replaces the continue button's height on the squarer windows: at 1024x768 it gives about 78
// pixels where the table's height would give about 101.
constexpr float kSquareContinueHeight = 0.101944446f;
// Without continue_game the two buttons are centred as a pair: new_game ends at 0.484375 and
// profile begins at 0.515625, each 0.015625 from the middle.
constexpr Place kWithoutProfile[] = {
    {"profile", 0.515625f, 0.7013889f, 0.1640625f, 0.10416666f},
    {"new_game", 0.3203125f, 0.7013889f, 0.1640625f, 0.10416666f},
};
// Both side buttons on the squarer windows.
constexpr float kSquareHeight = 0.084166668f;

// The slid buttons, in the order of the slide positions (start and end of each).
constexpr const char* kSlid[] = {"new_game", "profile", "continue_game"};

// Matches two exact sizes, not a ratio: 1600x1200 is also 4:3 but gets the table heights.
bool isSquareWindow(std::int32_t width, std::int32_t height) {
    return (width == 1280 && height == 1024) || (width == 1024 && height == 768);
}

// The array reference fixes the number of animations at three, checked at compile time. A model or
// animation that did not load is skipped, so the model may stay null and its users test for that.
void loadModel(ruvo::MOModel*& model, const char* path, const char* const (&animations)[3]) {
    ruvo::ContentManager& content = ruvo::ContentManager::getInstance();
    model = content.LoadModel(path);
    for (const char* name : animations) {
        ruvo::MOAnimation* animation = content.LoadAnimation(name);
        if (model && animation)
            model->AddAnimation(animation);
    }
}

void playLooped(ruvo::MOModel* model, const char* animation) {
    if (!model)
        return;
    model->playAnimation(animation);
    model->looping = 1;
}

std::uint32_t applicationTime() {
    return ruvo::Timer::getInstance().channels[ruvo::Timer::APPLICATION_TIME].time;
}

} // namespace

// Every pointer loaded here may end up null. The "wiggle" runs until the first onShow replaces it
// with "start".
MainMenuScreen::MainMenuScreen(IMainMenu* owner_, ruvo::GUI::MenuManager* gui_)
    : owner(owner_), gui(gui_) {
    loadModel(logo, kLogoModel, kLogoAnimations);
    loadModel(logoEffects, kLogoEffectsModel, kLogoEffectsAnimations);
    playLooped(logo, "wiggle");
    playLooped(logoEffects, "wiggle");
    logoSound = ruvo::ContentManager::getInstance().LoadSound(kLogoSound);
}

// Nothing is deleted here: the models and the sound belong to the content manager, the front end
// and the GUI manager to the caller.
MainMenuScreen::~MainMenuScreen() = default;

void MainMenuScreen::endProcess() {
    ruvo::reportUnfreedMemory();
}

// ---- Finding controls ------------------------------------------------------------------------

ruvo::GUI::Window* MainMenuScreen::findWindow(const char* name) const {
    // Without a GUI manager every lookup ends in null, and the calls made through setVisible and
    // setEnabled do nothing.
    if (!gui)
        return nullptr;
    const ruvo::GUI::Scheme::Entry* entry = gui->findEntry(name);
    return entry ? entry->window : nullptr;
}

namespace {

// A direct child of the window, else one of a popup's.
ruvo::GUI::Control* findIn(ruvo::GUI::Window* window, const char* name) {
    if (!window)
        return nullptr;
    ruvo::GUI::Container* container = window->GetContainer();
    if (ruvo::GUI::Control* child = container->FindChild(name))
        return child;
    for (ruvo::GUI::Control* child : container->GetChildren())
        if (auto* popup = dynamic_cast<Popup*>(child))
            if (ruvo::GUI::Control* found = popup->GetContainer()->FindChild(name))
                return found;
    return nullptr;
}

} // namespace

ruvo::GUI::Control* MainMenuScreen::findControl(const char* name) const {
    return findIn(findWindow("main_menu"), name);
}

ruvo::GUI::Control* MainMenuScreen::findConfirmationControl(const char* name) const {
    return findIn(findWindow("confirmation"), name);
}

void MainMenuScreen::setVisible(const char* name, bool visible) {
    if (ruvo::GUI::Control* control = findControl(name))
        control->SetVisible(visible);
}

void MainMenuScreen::setEnabled(const char* name, bool enabled) {
    if (ruvo::GUI::Control* control = findControl(name))
        control->SetEnabled(enabled);
}

// ---- Showing ---------------------------------------------------------------------------------

void MainMenuScreen::onShow() {
    if (ruvo::GUI::Window* window = findWindow("main_menu"))
        window->GetContainer()->EnableRenderHook(true);
    // The "start" animation plays once in the life of the screen object; later returns to the menu
    // leave the logo as it is.
    if (!logoStarted) {
        animationSpeed = 1.0f;
        if (logo)
            logo->playAnimation("start");
        if (logoEffects)
            logoEffects->playAnimation("start");
        logoStarted = true;
    }

    // The profile may have been chosen, created or deleted since the last showing, so the panel,
    // the name, the button places and the list are all rebuilt from the manager.
    ProfileManager& profile = ProfileManager::getInstance();
    const bool hasProfile = profile.getCurrentProfile() != nullptr;
    setVisible("profile_panel", hasProfile);
    setVisible("profile_name", hasProfile);
    if (hasProfile)
        if (auto* name = dynamic_cast<ruvo::GUI::Label*>(findControl("profile_name")))
            name->SetLiteralText(profile.getPlayerName().c_str());
    placeButtons(hasProfile);

    fillPlayerList();
    // Zero means nothing chosen yet, which the OK buttons of the gender and outfit popups refuse.
    chosenGender = 0;
    chosenOutfit = 0;

    // The notice is cleared once it has been shown, so the weak-device message does not return
    // with the next showing.
    if (profile.getFrontEndNotice()) {
        showConfirmation(9);
        profile.setFrontEndNotice(false);
    }
}

void MainMenuScreen::placeButtons(bool hasProfile) {
    const ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    const bool square = isSquareWindow(device.getWidth(), device.getHeight());
    const auto place = [this, square](const Place& at, float squareHeight) {
        ruvo::GUI::Control* button = findControl(at.name);
        if (!button)
            return;
        button->set_left(at.left);
        button->set_top(at.top);
        button->SetWidth(at.width);
        button->SetHeight(square ? squareHeight : at.height);
    };
    if (hasProfile) {
        place(kWithProfile[0], kSquareContinueHeight);
        place(kWithProfile[1], kSquareHeight);
        place(kWithProfile[2], kSquareHeight);
    } else {
        for (const Place& at : kWithoutProfile)
            place(at, kSquareHeight);
    }
    // Until the slide is done the buttons stay hidden, and stepSlide shows them once they are
    // placed. On a return to the menu onHide has left SLIDE_END, so they reappear at their end
    // places on the next frame step.
    if (slideState != SLIDE_DONE) {
        for (const char* name : kSlid)
            setVisible(name, false);
    } else {
        setVisible("continue_game", hasProfile);
    }
    // These ends repeat the lefts in the two tables above. A change in one place needs the same
    // change in the other, or the buttons come to rest away from where placeButtons put them.
    const float newGameEnd = hasProfile ? 0.21484375f : 0.3203125f;
    const float profileEnd = hasProfile ? 0.62109375f : 0.515625f;
    // The side buttons start just outside the window: new_game at minus its own width, so its
    // right edge is at 0, and profile at 1.1640625, beyond the right edge at 1.
    slidePositions[0] = {-0.1640625f, 0.7013889f};
    slidePositions[1] = {newGameEnd, 0.7013889f};
    slidePositions[2] = {1.1640625f, 0.7013889f};
    slidePositions[3] = {profileEnd, 0.7013889f};
    if (hasProfile) {
        // The continue button rises from below, a hair left of where it stops.
        slidePositions[4] = {0.4062f, 1.6875f};
        slidePositions[5] = {0.40625f, 0.6875f};
    } else {
        // There is no continue button without a profile. placeSlide still moves the control to
        // these zeros, but it stays hidden.
        slidePositions[4] = {0.0f, 0.0f};
        slidePositions[5] = {0.0f, 0.0f};
    }
}

void MainMenuScreen::onHide() {
    // The screen's own confirmation takes the GUI while a popup waits behind it: the popup
    // stays open for when the menu comes back.
    ruvo::GUI::Container* next = gui ? gui->getPending() : nullptr;
    // showConfirmation makes this object the handler of the confirmation's container before it
    // switches menus, so a pending container with this handler means the screen's own question
    // comes next.
    const bool toOwnWindow = next && next->GetHandler() == this;
    if (popupState == POPUP_PLAYER && !toOwnWindow)
        showPlayerPopup(false);
    // Ends a slide cut short by leaving: the next step jumps to the end places instead of resuming
    // with an old start time.
    slideState = SLIDE_END;
}

// ---- The logo --------------------------------------------------------------------------------

void MainMenuScreen::render() {
    const ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    ruvo::Renderer* renderer = device.getRenderer();
    if (!renderer)
        return;
    const std::int32_t width = device.getWidth();
    const std::int32_t height = device.getHeight();
    // The deep range from -100 to 700 gives the 3-D models room along the depth axis; the flat -1
    // to 1 range is put back at the end for the controls drawn afterwards.
    renderer->setOrtho2DPixel(width, height, -100.0f, 700.0f);
    renderer->pushMatrix();
    renderer->loadIdentity();
    renderer->translate(static_cast<float>(width) / 2.0f, 0.0f, 0.0f);
    if ((width == 1280 && height == 1024) || (width == 1920 && height == 1080))
        renderer->translate(0.0f, 150.0f, 0.0f);

    // The sound starts at the first frame past 15, so at 16 or later, and logoSoundPlayed keeps it
    // to one play in the life of the screen.
    if (!logoSoundPlayed && logoSound && !logoSound->isPlaying() && logo &&
        logo->frameA > kLogoSoundFrame) {
        logoSound->play();
        logoSound->setVolume(kLogoSoundVolume);
        logoSoundPlayed = true;
    }
    // Once the logo's current animation has ended, both models go back to "wiggle" together. The
    // logo alone decides this, so a missing logo leaves the effects as they are.
    if (logo && logo->playing == 0) {
        playLooped(logo, "wiggle");
        playLooped(logoEffects, "wiggle");
        animationSpeed = 1.0f;
    }
    const double step = static_cast<double>(::getFrameSeconds() * animationSpeed);
    // The effects are drawn first and the logo after them. Both advance by the same step, which
    // keeps the two animations in time.
    for (ruvo::MOModel* model : {logoEffects, logo}) {
        if (!model)
            continue;
        model->update(step);
        model->render();
    }

    renderer->popMatrix();
    renderer->applyCamera();
    renderer->setOrtho2DPixel(width, height, -1.0f, 1.0f);
}

// ---- The frame step --------------------------------------------------------------------------

void MainMenuScreen::onUpdate(ruvo::GUI::Container*) {
    // Reopens Escape for this frame; onEvent sets the flag to swallow the second report of one key
    // release.
    escapeTaken = false;
    const std::uint32_t now = applicationTime();
    stepBlink(now);
    stepSlide(now);
}

// A click on OK with nothing chosen sets BLINK_START. Three flashes follow, each a checked and an
// unchecked phase of more than 124 ms, so at least 6 x 125 = 750 ms in all. The last phase is an
// unchecked one, which leaves no button looking chosen. The unsigned difference stays right when
// the clock wraps past zero.
void MainMenuScreen::stepBlink(std::uint32_t now) {
    switch (blinkState) {
    case BLINK_START:
        blinkCount = 0;
        blinkState = BLINK_ON;
        blinkStamp = now;
        break;
    case BLINK_ON:
        checkChoiceButtons(true);
        if (now - blinkStamp > kBlinkPhaseMs) {
            blinkState = BLINK_OFF;
            blinkStamp = now;
        }
        break;
    case BLINK_OFF:
        checkChoiceButtons(false);
        if (now - blinkStamp > kBlinkPhaseMs) {
            ++blinkCount;
            blinkStamp = now;
            blinkState = blinkCount < kBlinkFlashes ? BLINK_ON : BLINK_DONE;
        }
        break;
    default:
        break;
    }
}

void MainMenuScreen::placeSlide(float t) {
    for (std::size_t i = 0; i < std::size(kSlid); ++i) {
        ruvo::GUI::Control* button = findControl(kSlid[i]);
        if (!button)
            continue;
        // Slot i uses the pair 2i and 2i + 1, so kSlid and slidePositions must keep the same
        // order. Halfway, the continue button's top is (1.6875 + 0.6875) / 2 = 1.1875, still below
        // the window.
        const ruvo::Vector2f at =
            ruvo::Vector2f::lerp(slidePositions[2 * i], slidePositions[2 * i + 1], t);
        button->set_left(at.x);
        button->set_top(at.y);
    }
}

void MainMenuScreen::showSlidButtons() {
    setVisible("new_game", true);
    setVisible("profile", true);
    if (ProfileManager::getInstance().getCurrentProfile())
        setVisible("continue_game", true);
}

void MainMenuScreen::stepSlide(std::uint32_t now) {
    switch (slideState) {
    // Lets one frame step pass before the slide begins; the clock starts in SLIDE_START, so time
    // spent before that does not shorten the movement.
    case SLIDE_NEW:
        slideState = SLIDE_START;
        break;
    case SLIDE_START:
        // Places the buttons before showing them; the other way round they would become visible at
        // their final places first.
        placeSlide(0.0f);
        showSlidButtons();
        slideStart = now;
        slideState = SLIDE_MOVING;
        break;
    case SLIDE_MOVING: {
        // 125 ms after the start t is 0.25; a late frame at 600 ms is held to 1, so no button
        // overshoots.
        const float t = std::min(1.0f, static_cast<float>(now - slideStart) / kSlideMs);
        placeSlide(t);
        if (t >= 1.0f)
            slideState = SLIDE_END;
        break;
    }
    // Also entered from onHide and from the clicks on exit and options, so it places and shows the
    // buttons itself instead of relying on SLIDE_MOVING having run.
    case SLIDE_END:
        placeSlide(1.0f);
        showSlidButtons();
        slideState = SLIDE_DONE;
        break;
    default:
        break;
    }
}

} // namespace grv
