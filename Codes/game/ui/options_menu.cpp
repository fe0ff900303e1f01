// The options screen.
#include "ui/options_menu.h"

#include "core/device_manager.h"
#include "frontend/scene_message.h"
#include "graphics/renderer.h"
#include "gui/bars.h"
#include "gui/button.h"
#include "gui/container.h"
#include "gui/control.h"
#include "profile/profile_manager.h"
#include "resource/resource_manager.h"
#include "sound/sound.h"
#include "sound/sound_manager.h"
#include "ui/options_controller.h"

#include <cstring>

namespace grv {

namespace {

// The menu command that opens the credits.
constexpr std::int32_t kCreditsCommand = 49;

} // namespace

// Keeps the owner and asks the content manager for the preview sounds. The controls are not looked
// up here but by name each time they are needed, so the window need not exist yet.
OptionsMenu::OptionsMenu(IOptionsController* owner_, bool previewOnMusic_, bool deletable)
    : MenuHandler(deletable), owner(owner_), previewOnMusic(previewOnMusic_) {
    for (int k = 0; k < 2; ++k)
        previewSounds[k] = ruvo::ContentManager::getInstance().LoadSound(kPreviewSounds[k]);
}

// Null without an owner or when the owner knows no such control; the callers test for it, so a
// window may lack some of the controls.
ruvo::GUI::Control* OptionsMenu::find(const char* name) const {
    return owner ? owner->findOptionsControl(name) : nullptr;
}

// Writes the box's state directly. A missing control, or one that is no check box, is passed over.
void OptionsMenu::setBox(const char* name, bool checked) const {
    if (auto* box = dynamic_cast<ruvo::GUI::CheckBox*>(find(name)))
        box->checked = checked;
}

// Takes the whole snapshot for restore() first and only then sets the controls. Without a sound
// manager the saved volumes keep their earlier values, 1.0 at the start.
void OptionsMenu::onShow() {
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    if (ruvo::SoundManager* sound = device.getSoundManager()) {
        savedSoundVolume = sound->getEffectsVolume();
        savedMusicVolume = sound->getMusicVolume();
    }
    savedCursor = device.isSystemCursor();
    savedFullscreen = device.isFullscreen();
    ProfileManager& profile = ProfileManager::getInstance();
    // The profile stores "off" flags while the boxes show "on", so the value is negated here, and
    // again in restore() and onEvent().
    savedHints = !profile.getHintsOff();
    savedTutorial = !profile.getTutorialOff();

    if (auto* music = dynamic_cast<ruvo::GUI::TrackBar*>(find("options-trackbar-musicvolume")))
        music->SetValue(savedMusicVolume);
    if (auto* sound = dynamic_cast<ruvo::GUI::TrackBar*>(find("options-trackbar-soundvolume")))
        sound->SetValue(savedSoundVolume);
    setBox("options-checkbox-fullscreen", savedFullscreen);
    setBox("options-checkbox-cursor", savedCursor);
    setBox("options-checkbox-hints", savedHints);
    setBox("options-checkbox-tutorial", savedTutorial);
}

void OptionsMenu::onHide() {
    ProfileManager::getInstance().saveProfile();
}

// Full screen can also change while the screen is open by other ways than this box, so the box is
// set from the device at each update.
void OptionsMenu::onUpdate(ruvo::GUI::Container*) {
    setBox("options-checkbox-fullscreen", ruvo::DeviceManager::getInstance().isFullscreen());
}

// Two sounds let a second preview start while the first still plays. A slider sends many changes
// while it is dragged; those that find both sounds busy stay silent.
void OptionsMenu::playPreview() {
    for (ruvo::Sound* sound : previewSounds)
        if (sound && !sound->isPlaying()) {
            sound->play();
            return;
        }
}

// The mode is set before the reset, so that the renderer is reset for the new mode.
void OptionsMenu::switchFullscreen(bool on) {
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    device.setFullscreen(on);
    if (ruvo::Renderer* renderer = device.getRenderer())
        renderer->resetDevice();
}

void OptionsMenu::restore() {
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    if (ruvo::SoundManager* sound = device.getSoundManager()) {
        sound->setEffectsVolume(savedSoundVolume);
        sound->setMusicVolume(savedMusicVolume);
    }
    device.setSystemCursor(savedCursor);
    // Switching resets the renderer, so it is done only when the mode really differs.
    if (device.isFullscreen() != savedFullscreen)
        switchFullscreen(savedFullscreen);
    ProfileManager& profile = ProfileManager::getInstance();
    profile.setHintsOff(!savedHints);
    profile.setTutorialOff(!savedTutorial);
}

// Applies a change as soon as its control reports it. Accepting therefore has nothing left to
// apply and only tells the owner, while closing must undo the changes through restore().
void OptionsMenu::onEvent(ruvo::GUI::Control* sender, std::int32_t type, std::int32_t a,
                          std::int32_t, std::int32_t) {
    // A missing sender or a sender without a name matches none of the names below, and the event
    // only leads to the save at the end.
    const char* name = sender ? sender->GetName() : nullptr;
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    ProfileManager& profile = ProfileManager::getInstance();
    auto is = [name](const char* other) { return name && std::strcmp(name, other) == 0; };
    auto boxChecked = [sender]() {
        auto* box = dynamic_cast<ruvo::GUI::CheckBox*>(sender);
        return box && box->checked;
    };

    if (type == ruvo::GUI::GUI_EVENT_TRACK_BAR_CHANGED) {
        // The event carries the slider's float inside an integer argument; eventFloat() takes it
        // out again.
        const float value = ruvo::GUI::eventFloat(a);
        ruvo::SoundManager* sound = device.getSoundManager();
        if (is("options-trackbar-musicvolume")) {
            if (sound)
                sound->setMusicVolume(value);
            if (previewOnMusic)
                playPreview();
        } else if (is("options-trackbar-soundvolume")) {
            if (sound)
                sound->setEffectsVolume(value);
            playPreview();
        }
    } else if (type == ruvo::GUI::GUI_EVENT_CLICK) {
        if (is("options-button-accept")) {
            if (owner)
                owner->acceptOptions();
        } else if (is("popup-options-close")) {
            // Restores before the owner closes the screen, so the save at the end writes the old
            // hints and tutorial flags. After the owner's call the function uses no member any
            // more; keep it so, as a deletable screen may be gone by then.
            restore();
            if (owner)
                owner->closeOptions();
        } else if (is("options-checkbox-fullscreen")) {
            // The box's own state after the click is the wanted mode. A sender of that name that
            // is no check box counts as unchecked.
            switchFullscreen(boxChecked());
        } else if (is("options-checkbox-cursor")) {
            device.setSystemCursor(boxChecked());
        } else if (is("options-checkbox-hints")) {
            profile.setHintsOff(!boxChecked());
        } else if (is("options-checkbox-tutorial")) {
            profile.setTutorialOff(!boxChecked());
        } else if (is("options-button-credits")) {
            // Only the front end plays the credits; the in-game menu hides the button.
            if (auto* scenes = dynamic_cast<ISceneMessage*>(owner))
                scenes->onMenuCommand(kCreditsCommand, 0);
        }
    }
    // Kept for every event, as the screen always did: the profile's save skips a write whose
    // payload did not change.
    profile.saveProfile();
}

// Labels and boxes are hidden one by one, and names the window does not have are skipped.
void OptionsMenu::hideGameOptions() {
    for (const char* name : {"options-checkbox-hints", "options-checkbox-tutorial",
                             "options-label-hint", "options-label-tutorial"})
        if (ruvo::GUI::Control* control = find(name))
            control->SetVisible(false);
}

} // namespace grv
