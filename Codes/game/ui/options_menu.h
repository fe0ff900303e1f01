// grv::OptionsMenu: the handler of the options popup "popup-options" (window "options") of the
// front end and of the in-game menu: the music and sound volumes with a sound preview, full
// screen, the system cursor, and the hints and tutorial boxes (each showing the negation of its
// profile flag). Every change takes effect at once and the profile is saved after every event
// the screen receives; the popup's close button puts back what the screen found when it
// opened. The owner accepts or closes it and finds its controls.
#pragma once

#include "gui/menu_handler.h"

#include <cstdint>

namespace ruvo {
class Sound;
}

namespace grv {

class IOptionsController;

class OptionsMenu : public ruvo::GUI::MenuHandler {
public:
    static constexpr const char* kPreviewSounds[2] = {"store/sounds/sfx_ok_option_1.wav",
                                                      "store/sounds/sfx_ok_option_2.wav"};

    // owner is kept, not owned. previewOnMusic: the music slider plays the preview too (the
    // in-game menu). deletable: the window owns the screen (the in-game menu's), else the
    // maker does (the front end's). Loads the two preview sounds.
    OptionsMenu(IOptionsController* owner, bool previewOnMusic, bool deletable = false);

    // Remembers the volumes, the cursor and full-screen settings and the two boxes' states,
    // and sets the controls to them.
    void onShow() override;
    // Saves the profile.
    void onHide() override;
    // The full-screen box follows the device.
    void onUpdate(ruvo::GUI::Container* window) override;
    // Track bars set their volume, clicks work their control (first name that matches);
    // whatever the event, the profile is saved afterwards.
    void onEvent(ruvo::GUI::Control* sender, std::int32_t type, std::int32_t a, std::int32_t b,
                 std::int32_t c) override;
    // Hides what only a level offers: the hints and tutorial boxes and their labels.
    virtual void hideGameOptions();

    bool isPreviewOnMusic() const { return previewOnMusic; }

protected:
    IOptionsController* owner;
    float savedSoundVolume = 1.0f;
    float savedMusicVolume = 1.0f;
    bool savedCursor = false;
    bool savedFullscreen = false;
    bool savedHints = true;
    bool savedTutorial = true;
    ruvo::Sound* previewSounds[2] = {nullptr, nullptr}; // the content manager's
    bool previewOnMusic;

private:
    ruvo::GUI::Control* find(const char* name) const;
    void setBox(const char* name, bool checked) const;
    // The first preview sound that is not playing starts; nothing while both play.
    void playPreview();
    // The device's full-screen mode, and the renderer reset for it.
    static void switchFullscreen(bool on);
    // Back to the remembered values.
    void restore();
};

} // namespace grv
