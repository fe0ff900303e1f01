// The story's cut-scenes played headless from load to their end on the sample store, as the
// front end would run them: the scene's own drawing each 20 ms frame, seed 1, the avatar grown
// up, and "cutscene-next" clicked whenever a speech is up. The driver writes down what it saw:
// the speeches (speaker and text, each once), the phase after every frame, whether the scene
// ended and whether the letterbox had gone the frame before, and the log of the whole run.
#pragma once

#include "core/logger.h"
#include "frontend/scene_game_brief.h"
#include "game/support/screen_driver.h"
#include "gui/label.h"
#include "profile/profile_manager.h"
#include "resource/locale_manager.h"
#include "ui/brief_menu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace cutscenecatalogue {

using grv::SceneGameBrief;

struct Speech {
    std::int32_t speaker = 0;
    std::u16string text;
    bool operator==(const Speech&) const = default;
};

struct Playback {
    std::vector<Speech> speeches;
    std::vector<std::int32_t> phases; // after each frame
    bool ended = false;               // status 37 reached
    bool letterboxGoneFirst = false;  // ... on the frame after the letterbox went off
    int frames = 0;
    std::string log;
};

// The localised text of a key written without its "$".
inline std::u16string textOf(const char* key) {
    return ruvo::LocaleManager::getInstance().getStringW(key);
}

// The scene's dialog with the "next" presses handed in by the test (also a press that no
// window shows).
class PressedMenu : public grv::BriefMenu {
public:
    using grv::BriefMenu::BriefMenu;
    bool takeNextPressed() override { return std::exchange(pressed, false); }
    bool pressed = false;
};

class CutsceneCatalogueTest : public scenetest::ScreenDriver {
protected:
    void TearDown() override {
        deleteMenus();
        destroyScene();
        scenetest::ScreenDriver::TearDown();
    }

    // The scene loaded with its dialog driven; grown up unless asked otherwise (the grown-up
    // avatar has every clip the catalogue plays).
    template <class Scene = SceneGameBrief> Scene& loaded(std::int32_t id, bool grownUp = true) {
        profile().setUnlockFlag(1, grownUp);
        auto& scene = makeScene<Scene>(id);
        scene.load();
        if (scene.menu)
            useScreen(scene.menu.get(), &scene.menu->getMenuManager(), Route::Screen, false);
        return scene;
    }

    // The window open and settled with its speech in it.
    static bool speechUp(const grv::CutsceneMenu& menu) {
        return menu.getState() == grv::DIALOG_IDLE && menu.isWindowShown() && !menu.isTextPending();
    }

    std::u16string shownText() {
        auto* label = dynamic_cast<ruvo::GUI::Label*>(find("cutscene-text"));
        return label && label->GetText() ? label->GetText() : u"";
    }

    // Frames until the scene leaves status 7 or most frames have passed; a speech up is
    // written down once and its next button clicked (a click shows the rest of a page being
    // written, or turns it). clickWhile says whether to click at all; eachFrame runs after
    // every frame (twice after a click).
    template <class Scene>
    Playback playToEnd(
        Scene& scene, int most, const std::function<bool()>& clickWhile = [] { return true; },
        const std::function<void()>& eachFrame = [] {}) {
        Playback out;
        testsupport::LogCapture capture;
        grv::CutsceneMenu& menu = *scene.menu;
        while (out.frames < most && scene.getStatus() == grv::GAME_STATUS_PLAY) {
            if (clickWhile() && speechUp(menu) && clickable("cutscene-next")) {
                const Speech shown{menu.getActor(), shownText()};
                if (out.speeches.empty() || !(out.speeches.back() == shown))
                    out.speeches.push_back(shown);
                const bool clicked = click("cutscene-next"); // two frames
                out.frames += 2;
                out.phases.push_back(scene.cutscenePhase);
                eachFrame();
                if (!clicked)
                    break;
                continue;
            }
            const bool letterboxOff = menu.getLetterboxState() == grv::LETTERBOX_OFF;
            frame();
            ++out.frames;
            out.phases.push_back(scene.cutscenePhase);
            eachFrame();
            if (scene.getStatus() != grv::GAME_STATUS_PLAY)
                out.letterboxGoneFirst = letterboxOff;
        }
        out.ended = scene.getStatus() == grv::GAME_STATUS_START_GAME_AFTER_CUT_SCENE;
        out.log = capture.text();
        return out;
    }
};

} // namespace cutscenecatalogue
