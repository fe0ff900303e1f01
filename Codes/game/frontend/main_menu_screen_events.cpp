// The main menu screen's events: Escape by the popup state, the clicks of the menu, its popups,
// its profile list and its confirmations; opening and closing the popups; the profile list.
#include "frontend/main_menu.h"
#include "frontend/main_menu_screen.h"

#include "core/string_utils.h"
#include "frontend/front_end_codes.h"
#include "gui/button.h"
#include "gui/container.h"
#include "gui/edit.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/list.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "profile/profile_manager.h"

#include <cstring>
#include <utility>

namespace grv {

namespace {

// Turns key releases and clicks into popup changes, profile operations and requests queued with
// the front end. Clicks from the menu, its popups, the profile rows and the confirmation window
// all reach onClick, which tells them apart by control name. A new player passes through the name,
// gender and outfit popups, with enteredName, chosenGender and chosenOutfit carrying the choices
// to createProfile. A question remembers its kind in confirmationKind, and the OK and Cancel
// clicks act on that value, while popupState decides what Escape does.
constexpr std::uint16_t kKeyEscape = 27;
constexpr const char* kProfileTemplate = "store/gui/profile_element_tmpl.ui";
constexpr float kProfileColumnSpacing = 0.94363f;
constexpr float kProfileRowSpacing = 0.18384f;
constexpr std::int32_t kTableAlignCentre = 2;

// The five main buttons that a popup disables.
constexpr const char* kMainButtons[] = {"option", "exit", "continue_game", "profile", "new_game"};
// A button's position plus one is the value kept in chosenGender: 1 male, 2 female. The outfit
// buttons below follow the same rule.
constexpr const char* kGenderButtons[] = {"button-player-male", "button-player-female"};
constexpr const char* kOutfitButtons[] = {"button-custom-1", "button-custom-2", "button-custom-3"};
// Runs parallel to kOutfitButtons: the second button shows the second picture, so both arrays must
// keep the same order and length.
constexpr const char* kOutfitPictures[] = {"farmer", "hawaii", "cowboy"};
constexpr const char* kPicturesFolder = "store/textures/ui/icons/characters/";

// What each confirmation says and whether it asks (OK and Cancel) or tells (a single OK).
struct Confirmation {
    const char16_t* text;
    bool asks;
};
// Row kind - 1 belongs to a kind, so kind 4, playing as a profile, is the fourth row. Rows cannot
// be reordered without changing the kinds tested in onClick and onConfirmationOk.
constexpr Confirmation kConfirmations[] = {
    {u"$final_exit_confirm", true},
    {u"$new_confirm", true},
    {u"$profile_delete_confirm", true},
    {u"$profile_select_confirm", true},
    {u"$same_name_note", false},
    {u"$empty_name", false},
    {u"$profiles_max", false},
    {u"$corrupted_file", false},
    {u"$low_device", false},
};
constexpr std::int32_t kSelectConfirmation = 4;

// The name hash a profile item's buttons carry, 0 without one.
std::uint32_t hashOf(ruvo::GUI::Control* control) {
    std::uint32_t hash = 0;
    if (control && control->GetUserData() && control->GetUserDataSize() == sizeof hash)
        std::memcpy(&hash, control->GetUserData(), sizeof hash);
    return hash;
}

bool is(const std::string& name, const char* known) {
    return name == known;
}

} // namespace

// ---- Events ----------------------------------------------------------------------------------

void MainMenuScreen::onEvent(ruvo::GUI::Control* sender, std::int32_t type, std::int32_t a,
                             std::int32_t, std::int32_t) {
    if (type == ruvo::GUI::GUI_EVENT_KEY_RELEASED) {
        // With the focus inside a popup, the popup's container and the window's both report
        // the one release: it counts once a frame.
        if (a != kKeyEscape || escapeTaken)
            return;
        escapeTaken = true;
        // Kinds from 3 up leave popupState alone, so Escape on a delete question asked from the
        // player popup takes the POPUP_PLAYER branch: the popup closes and the main menu is
        // requested.
        switch (popupState) {
        case POPUP_NONE:
            showConfirmation(1);
            break;
        case POPUP_EXIT_CONFIRMATION:
        case POPUP_NEW_GAME_CONFIRMATION:
            owner->setRequest(FRONTEND_REQUEST_MAIN_MENU);
            popupState = POPUP_NONE;
            break;
        case POPUP_SMALL_PLAYER:
            showSmallPlayerPopup(false);
            showPlayerPopup(false);
            owner->setRequest(FRONTEND_REQUEST_MAIN_MENU);
            popupState = POPUP_NONE;
            break;
        case POPUP_PLAYER:
            showPlayerPopup(false);
            owner->setRequest(FRONTEND_REQUEST_MAIN_MENU);
            popupState = POPUP_NONE;
            break;
        default:
            break;
        }
        return;
    }
    // The name is tested for null before it becomes a std::string, which cannot be built from a
    // null pointer.
    if (type != ruvo::GUI::GUI_EVENT_CLICK || !sender || !sender->GetName())
        return;
    onClick(sender->GetName(), sender);
}

void MainMenuScreen::onClick(const std::string& name, ruvo::GUI::Control* sender) {
    ProfileManager& profile = ProfileManager::getInstance();
    if (is(name, "exit")) {
        showConfirmation(1);
        // Finishes a slide still under way, so the next frame step puts the buttons at their end
        // places.
        slideState = SLIDE_END;
    } else if (is(name, "option")) {
        owner->setRequest(FRONTEND_REQUEST_OPTIONS);
        slideState = SLIDE_END;
    } else if (is(name, "continue_game")) {
        continueGame();
    } else if (is(name, "profile")) {
        showPlayerPopup(true);
    } else if (is(name, "new_game")) {
        // With a current profile a new game wipes its progress, so it is asked first; without one
        // there is nothing to lose and the small popup asks for a name.
        if (profile.getCurrentProfile())
            showConfirmation(2);
        else
            showSmallPlayerPopup(true);
    } else if (is(name, "button-cancel-confirmation")) {
        if (confirmationKind == 1 || confirmationKind == 2)
            owner->setRequest(FRONTEND_REQUEST_MAIN_MENU);
        else if (confirmationKind == 3 || confirmationKind == 4)
            showPlayerPopup(true);
    } else if (is(name, "button-ok-confirmation")) {
        onConfirmationOk();
    } else if (is(name, "button-okone-confirmation")) {
        if (confirmationKind >= 5 && confirmationKind <= 9)
            owner->setRequest(FRONTEND_REQUEST_MAIN_MENU);
    } else if (is(name, "button-profile-select")) {
        // The entry is looked up before the question is shown, because the text of kind 4 includes
        // its name. An unknown hash gives null: the question then has an empty name, and OK just
        // returns to the main menu.
        profileToSelect = profile.findProfileByHash(hashOf(sender));
        showConfirmation(4);
    } else if (is(name, "button-profile-delete")) {
        // The hash is kept here, not the entry, so the deletion does not depend on a pointer into
        // the profile list.
        profileToDelete = hashOf(sender);
        showConfirmation(3);
    } else if (is(name, "button-player-create")) {
        createPlayerFrom("edit-player-name");
    } else if (is(name, "button-player-small-create")) {
        createPlayerFrom("edit-player-small-name");
    } else if (is(name, "button-player-male") || is(name, "button-player-female")) {
        // Checks the chosen button and unchecks the other, which makes the two check buttons act
        // as one choice.
        chosenGender = is(name, "button-player-male") ? 1 : 2;
        checkOnly(kGenderButtons, 2, chosenGender);
    } else if (is(name, "button-player-gender-ok")) {
        // With nothing chosen the popup stays open and the buttons blink, starting at the next
        // frame step.
        if (chosenGender == 0) {
            blinkState = BLINK_START;
        } else {
            // Closing comes first because it enables the main buttons and opening disables them
            // again; in the other order they would stay clickable under the popup. Closing also
            // leaves chosenGender alone, which the outfit popup needs for its pictures.
            showGenderPopup(false);
            showCustomizationPopup(true);
        }
    } else if (is(name, "popup-player-gender-close")) {
        showGenderPopup(false);
        // Going back leads to the full player popup, even when the name was entered in the small
        // one.
        showPlayerPopup(true);
    } else if (is(name, "button-custom-1") || is(name, "button-custom-2") ||
               is(name, "button-custom-3")) {
        // The last character of the name is the choice: "button-custom-2" gives '2' - '0' = 2.
        // Names must keep a single digit at the end.
        chosenOutfit = name.back() - '0';
        checkOnly(kOutfitButtons, 3, chosenOutfit);
    } else if (is(name, "button-player-custom-ok")) {
        if (chosenOutfit == 0)
            blinkState = BLINK_START;
        else
            createProfile();
    } else if (is(name, "popup-player-customization-close")) {
        showCustomizationPopup(false);
        // Opening the gender popup clears the earlier choice, so the gender has to be picked
        // again.
        showGenderPopup(true);
    } else if (is(name, "button-player-select")) {
        // The popup is not closed here: onHide closes it when a window that is not this screen's
        // own takes over.
        owner->setRequest(FRONTEND_REQUEST_PLANET_MENU);
    } else if (is(name, "button-player-cancel") || is(name, "popup-player-close")) {
        showPlayerPopup(false);
    } else if (is(name, "popup-player-small-close")) {
        showSmallPlayerPopup(false);
    }
}

// Serves the four kinds that ask. The kinds that merely tell have a button of their own, handled
// in onClick.
void MainMenuScreen::onConfirmationOk() {
    ProfileManager& profile = ProfileManager::getInstance();
    switch (confirmationKind) {
    case 1:
        endProcess();
        break;
    case 2:
        // The progress is reset before the level is requested, so the first level starts from the
        // cleared state.
        profile.resetGameProgress();
        owner->setRequest(FRONTEND_REQUEST_FIRST_LEVEL);
        break;
    case 3:
        if (profileToSelect && profileToSelect->hash == profileToDelete)
            profileToSelect = nullptr; // its entry goes with it
        profile.deleteProfile(profileToDelete);
        owner->setRequest(FRONTEND_REQUEST_MAIN_MENU);
        break;
    case 4: {
        // Takes the pointer and clears the member in one step, so no later confirmation can act on
        // an entry from an earlier question.
        ProfileEntry* chosen = std::exchange(profileToSelect, nullptr);
        if (!chosen) {
            owner->setRequest(FRONTEND_REQUEST_MAIN_MENU);
            break;
        }
        profile.selectProfile(chosen);
        // Asked after the selection, since it reports whether a profile could not be read; in that
        // case notice 8 appears and no level is requested.
        if (profile.takeBrokenProfileFlag())
            showConfirmation(8);
        else
            continueGame();
        break;
    }
    default:
        break;
    }
}

void MainMenuScreen::continueGame() {
    showPlayerPopup(false);
    // A missing record counts as not done, so a profile without one starts at the first level
    // instead of the planet menu.
    const LevelRecord* first = ProfileManager::getInstance().findLevelByLid(1);
    owner->setRequest(first && first->isDone() ? FRONTEND_REQUEST_PLANET_MENU
                                               : FRONTEND_REQUEST_FIRST_LEVEL);
}

// Checks in the order empty, no room, taken, and the first failure decides the message: with the
// list full, a taken name reports kind 7 and not 5. A missing edit counts as an empty name. On a
// failure the name popup is not closed and no profile is made; that waits until the outfit is
// chosen.
void MainMenuScreen::createPlayerFrom(const char* editName) {
    auto* edit = dynamic_cast<ruvo::GUI::Edit*>(findControl(editName));
    const std::u16string name = edit ? edit->GetText() : std::u16string();
    if (name.empty()) {
        showConfirmation(6);
        return;
    }
    enteredName = name;
    ProfileManager& profile = ProfileManager::getInstance();
    if (profile.getProfileCount() >= MultiProfile::kMaxProfiles) {
        showConfirmation(7);
        return;
    }
    if (profile.findProfileByName(enteredName)) {
        showConfirmation(5);
        return;
    }
    // The popup that supplied the name is closed before the gender popup opens, since closing
    // enables the main buttons and opening disables them.
    if (std::strcmp(editName, "edit-player-name") == 0)
        showPlayerPopup(false);
    else
        showSmallPlayerPopup(false);
    showGenderPopup(true);
}

void MainMenuScreen::createProfile() {
    ProfileManager& profile = ProfileManager::getInstance();
    showCustomizationPopup(false);
    // A name another profile's hash already holds is refused here: nothing starts for it.
    if (!profile.createProfile(enteredName)) {
        showConfirmation(5);
        return;
    }
    // Avatars are numbered 0 to 2 for the male outfits and 3 to 5 for the female ones. A female
    // with outfit 2 gets 3 + 2 - 1 = 4. chosenOutfit must be at least 1 here, which onClick has
    // checked. After a refused creation this is not reached, so the avatar stays unchanged.
    const std::int32_t firstOutfit = chosenGender == 2 ? 3 : 0;
    profile.setAvatar(firstOutfit + chosenOutfit - 1);
    owner->setRequest(FRONTEND_REQUEST_FIRST_LEVEL);
}

// ---- Choice buttons --------------------------------------------------------------------------

void MainMenuScreen::checkOnly(const char* const* names, std::int32_t count, std::int32_t chosen) {
    for (std::int32_t i = 0; i < count; ++i)
        if (auto* button = dynamic_cast<ruvo::GUI::CheckButton*>(findControl(names[i])))
            button->checked = i + 1 == chosen;
}

// Covers both groups, whichever popup is open, so one blink serves the gender and the outfit step
// alike.
void MainMenuScreen::checkChoiceButtons(bool checked) {
    for (const char* name : kOutfitButtons)
        if (auto* button = dynamic_cast<ruvo::GUI::CheckButton*>(findControl(name)))
            button->checked = checked;
    for (const char* name : kGenderButtons)
        if (auto* button = dynamic_cast<ruvo::GUI::CheckButton*>(findControl(name)))
            button->checked = checked;
}

// ---- Popups ----------------------------------------------------------------------------------

void MainMenuScreen::enableMainButtons(bool enabled) {
    for (const char* name : kMainButtons)
        setEnabled(name, enabled);
}

void MainMenuScreen::showNamePopup(const char* popup, const char* edit, std::int32_t state,
                                   bool open) {
    // Closing does not look at which popup is open: popupState becomes POPUP_NONE even if the
    // other name popup had set it. Callers such as continueGame can therefore close a popup that
    // was never opened.
    if (!open) {
        popupState = POPUP_NONE;
        enableMainButtons(true);
        setVisible(popup, false);
        return;
    }
    popupState = state;
    // The window takes the focus first and the entry after it, so that typing goes to the entry.
    // The text is set anew on each opening, and a name typed earlier is lost.
    if (ruvo::GUI::Control* window = findControl(popup))
        window->Focus();
    // The name entry starts from the localised default name, focused.
    if (auto* entry = dynamic_cast<ruvo::GUI::Edit*>(findControl(edit))) {
        entry->SetText(u"$default_name_entry");
        entry->Focus();
    }
    // The popup is part of the main menu, so when it is reopened from a confirmation the menu
    // itself has to come back.
    owner->setRequest(FRONTEND_REQUEST_MAIN_MENU);
    enableMainButtons(false);
    setVisible(popup, true);
}

void MainMenuScreen::showPlayerPopup(bool open) {
    showNamePopup("popup-player", "edit-player-name", POPUP_PLAYER, open);
}

void MainMenuScreen::showSmallPlayerPopup(bool open) {
    showNamePopup("popup-player-small", "edit-player-small-name", POPUP_SMALL_PLAYER, open);
}

void MainMenuScreen::showGenderPopup(bool open) {
    if (open) {
        chosenGender = 0;
        checkOnly(kGenderButtons, 2, 0);
    }
    enableMainButtons(!open);
    setVisible("popup-player-gender", open);
}

// Needs chosenGender to be set already, as it selects the pictures: for a female the second button
// gets the folder path followed by "female_hawaii". Any value other than 2 gives the male set.
void MainMenuScreen::showCustomizationPopup(bool open) {
    if (open) {
        chosenOutfit = 0;
        checkOnly(kOutfitButtons, 3, 0);
        const char* gender = chosenGender == 2 ? "female_" : "male_";
        for (std::size_t i = 0; i < std::size(kOutfitButtons); ++i)
            if (auto* button =
                    dynamic_cast<ruvo::GUI::CheckButton*>(findControl(kOutfitButtons[i])))
                button->SetGlyph(
                    (std::string(kPicturesFolder) + gender + kOutfitPictures[i]).c_str());
    }
    enableMainButtons(!open);
    setVisible("popup-player-customization", open);
}

// ---- The profile list ------------------------------------------------------------------------

void MainMenuScreen::fillPlayerList() {
    auto* list = dynamic_cast<ruvo::GUI::List*>(findControl("players-list"));
    if (!list || !gui)
        return;
    // The list is emptied first, so calling this at each showing does not add profiles twice.
    list->Clear();
    list->SetItemsHandler(this);
    list->SetGridLayout();
    list->SetTableAlign(kTableAlignCentre);
    list->SetColumnWidth(kProfileColumnSpacing);
    list->SetRowHeight(kProfileRowSpacing);
    for (const ProfileEntry& entry : ProfileManager::getInstance().getProfiles()) {
        // The hash makes the row's name unique among different hashes: 1234 gives "profile_1234".
        const std::string itemName = ruvo::strprintf("profile_%u", entry.hash);
        ruvo::GUI::Window* item = gui->loadTemplateWindow(kProfileTemplate, itemName.c_str(), this);
        if (!item)
            continue;
        ruvo::GUI::Container* buttons = item->GetContainer();
        // The caption is set as literal text, so a name containing a $ or a percent sign is
        // neither translated nor formatted.
        if (auto* select =
                dynamic_cast<ruvo::GUI::Button*>(buttons->FindChild("button-profile-select")))
            select->GetCaptionRecord().SetLiteralText(entry.name.c_str());
        // The buttons have the same names in every row; the attached hash is what tells onClick,
        // through hashOf, which profile was meant.
        for (const char* name : {"button-profile-select", "button-profile-delete"})
            if (ruvo::GUI::Control* button = buttons->FindChild(name))
                button->SetUserData(&entry.hash, sizeof entry.hash);
        item->SetParent(list->GetContainer());
        list->AddItem(item);
    }
}

// ---- Confirmations ---------------------------------------------------------------------------

void MainMenuScreen::showConfirmation(std::int32_t kind) {
    if (kind < 1 || kind > static_cast<std::int32_t>(std::size(kConfirmations)))
        return;
    const Confirmation& shown = kConfirmations[kind - 1];
    // The handler must be set before the menu is switched: clicks in the window then arrive here,
    // and onHide recognises the window as the screen's own and keeps the player popup open.
    if (ruvo::GUI::Window* window = findWindow("confirmation"))
        window->GetContainer()->SetHandler(this);
    auto* box = dynamic_cast<ruvo::GUI::Window*>(findConfirmationControl("confirmation-window"));
    if (box)
        box->GetContainer()->SetHandler(this);
    confirmationKind = kind;
    // The other kinds leave popupState as it is. A question raised from the player popup keeps
    // POPUP_PLAYER, so the popup is still known to be open when the menu returns.
    if (kind == 1)
        popupState = POPUP_EXIT_CONFIRMATION;
    else if (kind == 2)
        popupState = POPUP_NEW_GAME_CONFIRMATION;
    // A question shows OK and Cancel, a notice the single OK. All three are set each time, because
    // the window still has the buttons of the kind shown before.
    for (const auto& [name, visible] : {std::pair{"button-ok-confirmation", shown.asks},
                                        std::pair{"button-cancel-confirmation", shown.asks},
                                        std::pair{"button-okone-confirmation", !shown.asks}})
        if (ruvo::GUI::Control* button = findConfirmationControl(name))
            button->SetVisible(visible);
    if (auto* text =
            dynamic_cast<ruvo::GUI::Label*>(findConfirmationControl("text-confirmation"))) {
        if (kind == kSelectConfirmation)
            // The name goes in as typed; only the question's own keys are translated.
            text->SetTextWithLiteralsF(shown.text,
                                       profileToSelect ? profileToSelect->name.c_str() : u"");
        else
            text->SetPlainText(shown.text);
    }
    if (box)
        box->SetVisible(true);
    // Comes last, when the handler, buttons and text are ready, so the window never opens with the
    // contents of an earlier question.
    if (gui)
        gui->switchMenu("confirmation");
}

} // namespace grv
