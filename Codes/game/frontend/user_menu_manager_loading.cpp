// The loading window: shown when the splash ends, its progress reported by every scene that
// loads, the picture of what comes next, and its fades before each frame.
//
// A fade runs on the timer's clock from the loading fade start: t = milliseconds since it / 1100,
// complete at t >= 0.99. The first one fades the window in while the front end waits to be built
// behind it; the others fade it out, into the main menu or into a scene that has loaded.
#include "frontend/user_menu_manager.h"

#include "core/timer.h"
#include "frontend/loading_screen.h"
#include "graphics/renderer.h"
#include "gui/bars.h"
#include "gui/container.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "profile/profile_manager.h"

#include <iterator>
#include <string>

namespace grv {

namespace {

constexpr const char* kLoadingLayout = "store/gui/loading.ui";
constexpr const char* kLoadingWindow = "loading_window";
constexpr const char* kBackground = "background";
constexpr const char* kProgressBar = "progressBar";
constexpr const char* kPressKey = "label-presskey";
constexpr const char* kDescriptions[] = {"cutscene1_description", "cutscene3_description",
                                         "cutscene9_description"};
constexpr const char* kFirstPicture = "loading_picture";
constexpr float kFadeComplete = 0.99f;

// The level index whose picture shows before a story scene, by its cut-scene id (8 to 27).
struct StoryPicture {
    std::int32_t cutScene;
    std::int32_t level;
};
constexpr StoryPicture kStoryPictures[] = {
    {8, 0},   {9, 15},  {10, 17}, {11, 19}, {12, 0}, {13, 12}, {14, 35},
    {15, 20}, {16, 49}, {17, 65}, {18, 50}, {19, 0}, {20, 79}, {21, 80},
    {22, 87}, {23, 88}, {24, 89}, {25, 1},  {26, 7}, {27, 89},
};
constexpr std::int32_t kFirstHub = 4;
constexpr std::int32_t kLastHub = 7;

// The picture by level number (level index + 1), and the caption some of them carry (index
// into kDescriptions, -1 none).
struct LevelPicture {
    std::int32_t number;
    const char* picture;
    std::int32_t description;
    const char16_t* text;
};
constexpr LevelPicture kLevelPictures[] = {
    {1, "loading_level_1", 0, u"$cut_scene_1_text_loading"},
    {13, "loading_level_1", 0, u"$cut_scene_1_text_loading"},
    {16, "loading_level_2", -1, nullptr},
    {18, "loading_level_2_5", -1, nullptr},
    {20, "loading_level_3", 1, u"$cut_scene_3_text_loading"},
    {21, "loading_level_6", -1, nullptr},
    {36, "loading_level_5", -1, nullptr},
    {50, "loading_level_7", 2, u"$cut_scene_9_text_loading"},
    {51, "loading_level_9", -1, nullptr},
    {66, "loading_level_8", -1, nullptr},
    {80, "loading_level_12", -1, nullptr},
    {81, "loading_level_13", -1, nullptr},
    {88, "loading_level_12", -1, nullptr},
    {89, "loading_level_14", -1, nullptr},
    {90, "loading_level_15", -1, nullptr},
};
// Level 8 shows the player in the outfit of the profile's avatar code.
constexpr std::int32_t kAvatarLevel = 8;
constexpr const char* kAvatarPictures[] = {
    "loading_level_0_male_farmer",   "loading_level_0_male_hawaii",
    "loading_level_0_male_cowboy",   "loading_level_0_female_farmer",
    "loading_level_0_female_hawaii", "loading_level_0_female_cowboy",
};

// The level index of the picture before a story scene; unknown for an id not tabled.
std::int32_t storyPictureLevel(std::int32_t cutScene, std::int32_t unknown) {
    for (const StoryPicture& entry : kStoryPictures)
        if (entry.cutScene == cutScene)
            return entry.level;
    return unknown;
}

// The level index whose picture shows while the next scene loads.
std::int32_t pictureLevel(std::int32_t cutScene, std::int32_t followUp) {
    if (followUp == UserMenuManager::kFollowUpReplay)
        return storyPictureLevel(cutScene, 0);
    if (followUp >= kFirstHub && followUp <= kLastHub) {
        // As for a replayed story, but 12 and 19, and ids not tabled (-1: the hub opened on
        // its own), picture the second level.
        const std::int32_t level = storyPictureLevel(cutScene, 1);
        return cutScene == 12 || cutScene == 19 ? 1 : level;
    }
    if (followUp == UserMenuManager::kFollowUpCredits)
        return 1;
    return ProfileManager::getInstance().getCurrentLevelIndex();
}

} // namespace

void UserMenuManager::showLoadingWindow() {
    gui->setGameSkin();
    gui->onApplicationInit();
    // The manager owns the handler; the window only names it.
    if (!loadingScreen) {
        loadingScreen = std::make_unique<LoadingScreen>();
        gui->loadMenu(kLoadingLayout, loadingScreen.get());
    }
    setRequest(FRONTEND_REQUEST_LOADING_FIRST);
    setLoadingProgress(0);
}

namespace {

// A child of the loading window, or null (no window yet, or a layout without it).
ruvo::GUI::Control* loadingChild(ruvo::GUI::MenuManager& gui, const char* name) {
    const ruvo::GUI::Scheme::Entry* entry = gui.findEntry(kLoadingWindow);
    return entry && entry->window ? entry->window->GetContainer()->FindChild(name) : nullptr;
}

ruvo::GUI::ProgressBar* loadingBar(ruvo::GUI::MenuManager& gui) {
    return dynamic_cast<ruvo::GUI::ProgressBar*>(loadingChild(gui, kProgressBar));
}

void setOpacity(ruvo::GUI::Control* control, float opacity) {
    if (control)
        control->SetOpacity(opacity);
}

void setShown(ruvo::GUI::Control* control, bool shown) {
    if (!control)
        return;
    if (shown)
        control->Show();
    else
        control->Hide();
}

void setPicture(ruvo::GUI::MenuManager& gui, const char* picture) {
    if (auto* image = dynamic_cast<ruvo::GUI::Image*>(loadingChild(gui, kBackground)))
        image->SetImage((UserMenuManager::kLoadingPictures + std::string(picture)).c_str());
}

} // namespace

void UserMenuManager::setLoadingProgress(std::uint8_t percent) {
    loadingProgress = percent;
    if (ruvo::GUI::ProgressBar* bar = loadingBar(*gui))
        bar->SetPercent(percent);
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    if (ruvo::Renderer* renderer = device.getRenderer())
        renderer->renderFrame();
    device.processMessages();
}

float UserMenuManager::loadingFadeTime() const {
    const std::uint64_t now = ruvo::Timer::getInstance().now();
    return float(now - loadingFadeStart) / kLoadingFadeMs;
}

void UserMenuManager::showLoadingWindowFor(std::int32_t request) {
    switchMenu(kLoadingWindow);
    ruvo::GUI::Control* background = loadingChild(*gui, kBackground);
    ruvo::GUI::ProgressBar* bar = loadingBar(*gui);
    // The first loading window fades in from nothing; later ones cover what they replace.
    const bool first = request == FRONTEND_REQUEST_LOADING_FIRST;
    if (first)
        setPicture(*gui, kFirstPicture);
    setOpacity(background, first ? 0.0f : 1.0f);
    setShown(bar, true);
    setOpacity(bar, first ? 0.0f : 1.0f);
    loadingFadeStart = ruvo::Timer::getInstance().now();
}

void UserMenuManager::showLevelPicture() {
    switchMenu(kLoadingWindow);
    setOpacity(loadingChild(*gui, kBackground), 1.0f);
    ruvo::GUI::ProgressBar* bar = loadingBar(*gui);
    setShown(bar, true);
    setOpacity(bar, 1.0f);
    for (const char* name : kDescriptions)
        setShown(loadingChild(*gui, name), false);

    const std::int32_t number = pictureLevel(cutSceneId, followUpId) + 1;
    if (number == kAvatarLevel) {
        // Another code keeps the picture the window has.
        const std::int32_t avatar = ProfileManager::getInstance().getAvatar();
        if (avatar >= 0 && avatar < std::int32_t(std::size(kAvatarPictures)))
            setPicture(*gui, kAvatarPictures[avatar]);
        return;
    }
    for (const LevelPicture& entry : kLevelPictures) {
        if (entry.number != number)
            continue;
        setPicture(*gui, entry.picture);
        if (entry.description >= 0) {
            ruvo::GUI::Control* label = loadingChild(*gui, kDescriptions[entry.description]);
            if (auto* text = dynamic_cast<ruvo::GUI::Label*>(label))
                text->SetText(entry.text);
            setShown(label, true);
            setOpacity(label, 1.0f);
        }
        return;
    }
    setPicture(*gui, kFirstPicture);
}

void UserMenuManager::updateLoadingWindow() {
    ruvo::GUI::Control* background = loadingChild(*gui, kBackground);
    ruvo::GUI::ProgressBar* bar = loadingBar(*gui);
    ruvo::GUI::Control* pressKey = loadingChild(*gui, kPressKey);
    switch (state) {
    case FRONTEND_STATE_LOADING_FADE_IN: {
        const float t = loadingFadeTime();
        setOpacity(background, t);
        setShown(background, true);
        setOpacity(bar, t);
        setShown(bar, true);
        if (t >= kFadeComplete) {
            state = FRONTEND_STATE_LOADING;
            createFrontEnd();
        }
        break;
    }
    case FRONTEND_STATE_LOADING_TO_MENU: {
        const float t = loadingFadeTime();
        setOpacity(background, 1.0f - t);
        setShown(bar, false);
        if (t >= kFadeComplete)
            setRequest(FRONTEND_REQUEST_MAIN_MENU);
        break;
    }
    case FRONTEND_STATE_SCENE_LOADED_WAIT:
    case FRONTEND_STATE_SCENE_LOADED:
        // A key pressed while the scene loaded does not skip the wait.
        anyInput = false;
        setOpacity(background, 1.0f);
        if (bar)
            bar->SetProgress(1.0f);
        if (state == FRONTEND_STATE_SCENE_LOADED) {
            loadingFadeStart = ruvo::Timer::getInstance().now();
            state = FRONTEND_STATE_LOADING_FADE_OUT;
            setShown(pressKey, false);
        } else {
            setShown(pressKey, true);
            state = FRONTEND_STATE_WAIT_KEY;
        }
        break;
    case FRONTEND_STATE_WAIT_KEY:
        if (anyInput)
            state = FRONTEND_STATE_LOADING_FADE_OUT;
        break;
    case FRONTEND_STATE_LOADING_FADE_OUT: {
        // The fade started when the scene had loaded: after a longer wait the window is gone in
        // this state's first frame.
        const float t = loadingFadeTime();
        setOpacity(background, 1.0f - t);
        setOpacity(bar, 1.0f - t);
        setShown(pressKey, false);
        for (const char* name : kDescriptions)
            setOpacity(loadingChild(*gui, name), 0.5f - t);
        if (t >= kFadeComplete)
            state = FRONTEND_STATE_GAME_SCENE;
        break;
    }
    default:
        break;
    }
}

} // namespace grv
