// The planet menu screen: showing (the hover bubble, the buttons by the player's progress, the
// map and farm arrows, the quest, the progress text), the tutorial arrows' steps, hiding, and the
// hover and click events.
#include "frontend/planet_menu_screen.h"

#include "core/string_utils.h"
#include "frontend/front_end_codes.h"
#include "frontend/main_menu.h"
#include "gui/button.h"
#include "gui/container.h"
#include "gui/control.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "profile/profile_manager.h"
#include "ui/hint.h"

#include <charconv>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace grv {

namespace {

// The levels whose state the screen reads.
constexpr std::int32_t kTutorialLid = 2; // the helps and the tutorial arrows
constexpr std::int32_t kMapLid = 3;      // the map's arrow
constexpr std::int32_t kFarmLid = 8;     // the farm's arrow

// Menu commands of the front end.
constexpr std::int32_t kCommandPlayerFarm = 16;
constexpr std::int32_t kCommandWorldMap = 30;

constexpr const char* kQuestPrefix = "quest_";
// Length of kQuestPrefix without its terminator. It bounds the strncmp() tests and is the offset
// of the digits, so it has to change together with the prefix.
constexpr std::size_t kQuestPrefixLength = 6;

// The arrows' names.
constexpr const char* kArrowMap = "arrow_show_map";
constexpr const char* kArrowFarm = "arrow_show_farm";
constexpr const char* kArrowAnimals = "arrow_show_animals";
constexpr const char* kArrowAchieve = "arrow_show_achieve";
constexpr const char* kArrowFirst = "arrow_show_first";

// Quest givers by the lowest lid of their quests, highest first; the player's own quests (8 to
// 12) show the avatar.
struct GiverSkin {
    // questSkinOf() takes the first row whose lowestLid is not above the lid, so the rows have to
    // stay in descending order. Lid 20 gets the trader, 21 to 35 the cook and 13 to 19 the
    // grandpama skin.
    std::int32_t lowestLid;
    const char* skin;
};
constexpr GiverSkin kGiverSkins[] = {
    {81, "button-npc-alien"},     {66, "button-npc-elder"}, {51, "button-npc-confect"},
    {36, "button-npc-mayor"},     {21, "button-npc-cook"},  {20, "button-npc-trader"},
    {13, "button-npc-grandpama"},
};
constexpr std::int32_t kOwnQuestsFrom = 8;
// Indexed directly by the avatar code, so the order matters: 0 to 2 are the male skins, 3 to 5 the
// female ones.
constexpr const char* kAvatarSkins[] = {
    "button-npc-male-farmer",   "button-npc-male-hawaii",   "button-npc-male-cowboy",
    "button-npc-female-farmer", "button-npc-female-hawaii", "button-npc-female-cowboy",
};
constexpr const char* kTutorialSkin = "button-npc-tutorial";

// The progress text: the first rule whose level is there in the state asked.
struct ProgressRule {
    std::int32_t lid;
    // Selects which test progressTextKey() runs for the row: isDone() when true, isOpen() when
    // false.
    bool done; // done, else open
    const char16_t* key;
};
// Scanned from the top and the first match wins, so the furthest progress has to come first. With
// lids 8 and 13 both open the text is $description_35, not $description_34.
constexpr ProgressRule kProgressRules[] = {
    {90, true, u"$description_42"},  {81, false, u"$description_41"},
    {66, false, u"$description_40"}, {51, false, u"$description_39"},
    {36, false, u"$description_38"}, {21, false, u"$description_37"},
    {20, false, u"$description_36"}, {13, false, u"$description_35"},
    {8, false, u"$description_34"},
};
constexpr const char16_t* kProgressFirst = u"$description_33";

// Hover texts by control.
struct HoverText {
    const char* control;
    const char16_t* text;
};
// Quest buttons are absent here because their text is the level's localized name, looked up in
// onHover().
constexpr HoverText kHoverTexts[] = {
    {"map", u"$map_button"},
    {"farm", u"$farm_button"},
    {"help-animals", u"$player_farm_hints_yard"},
    {"help-achieve", u"$player_farm_hints_achievements"},
};

ProfileManager& profile() {
    return ProfileManager::getInstance();
}

// A level missing from the list counts as neither open nor done.
bool isOpen(std::int32_t lid) {
    const LevelRecord* level = profile().findLevelByLid(lid);
    return level && level->isOpen();
}

bool isDone(std::int32_t lid) {
    const LevelRecord* level = profile().findLevelByLid(lid);
    return level && level->isDone();
}

// Both states are asked, so a level that reports itself open and done at once does not count.
bool isOpenNotDone(std::int32_t lid) {
    return isOpen(lid) && !isDone(lid);
}

bool hintsOn() {
    return !profile().getHintsOff();
}

bool is(const char* name, const char* wanted) {
    return std::strcmp(name, wanted) == 0;
}

// The number of "quest_<n>", or -1 for any other name.
std::int32_t questNumber(const char* name) {
    // Any name without the prefix ends here, which lets onClick() pass unknown control names in
    // freely.
    if (std::strncmp(name, kQuestPrefix, kQuestPrefixLength) != 0)
        return -1;
    const char* digits = name + kQuestPrefixLength;
    const char* end = digits + std::strlen(digits);
    std::int32_t number = -1;
    // from_chars() stops at the first character that is no digit, so the whole rest has to be
    // consumed: "quest_1" gives 1, "quest_1a" and "quest_" give -1. "quest_-3" parses but fails
    // the sign test, and a number too large for 32 bits comes back as an error.
    const auto [stop, error] = std::from_chars(digits, end, number);
    return digits != end && error == std::errc() && stop == end && number >= 0 ? number : -1;
}

} // namespace

PlanetMenuScreen::PlanetMenuScreen(IMainMenu* owner_, ruvo::GUI::MenuManager* gui) : owner(owner_) {
    setMenuManager(gui);
}

// The arrows, the bubble and the buttons are the window's: the notifications' own destructor
// lets them be.
PlanetMenuScreen::~PlanetMenuScreen() = default;

// Buttons without an entry give -1. Callers pass that on to the profile and then test the level or
// name they get back for null.
std::int32_t PlanetMenuScreen::getQuestLevel(std::int32_t button) const {
    const auto found = questLevels.find(button);
    return found == questLevels.end() ? -1 : found->second;
}

// Lid 37 gives the mayor skin and lid 5 the tutorial skin. Lid 10 with avatar 3 gives
// "button-npc-female-farmer".
const char* PlanetMenuScreen::questSkinOf(std::int32_t lid, std::int32_t avatar) {
    for (const GiverSkin& giver : kGiverSkins)
        if (lid >= giver.lowestLid)
            return giver.skin;
    // The table has already taken every lid from 13 up, so after this test only 8 to 12 are left
    // for the avatar.
    if (lid < kOwnQuestsFrom)
        return kTutorialSkin;
    // Keeps a bad avatar code from reading outside the array. showQuest() takes the null as "leave
    // the skin alone".
    if (avatar < 0 || avatar >= std::int32_t(std::size(kAvatarSkins)))
        return nullptr;
    return kAvatarSkins[avatar];
}

const char16_t* PlanetMenuScreen::progressTextKey() {
    for (const ProgressRule& rule : kProgressRules)
        if (rule.done ? isDone(rule.lid) : isOpen(rule.lid))
            return rule.key;
    return kProgressFirst;
}

// ---- Controls --------------------------------------------------------------------------------

ruvo::GUI::Control* PlanetMenuScreen::control(const char* name) const {
    // The control is looked up by name on each call and no pointer is kept, so a missing manager,
    // entry or window simply yields null, which the helpers below turn into doing nothing.
    ruvo::GUI::MenuManager* gui = getMenuManager();
    const ruvo::GUI::Scheme::Entry* entry = gui ? gui->findEntry("planet_menu") : nullptr;
    if (!entry || !entry->window)
        return nullptr;
    return entry->window->GetContainer()->FindChild(name);
}

void PlanetMenuScreen::setVisible(const char* name, bool visible) {
    if (ruvo::GUI::Control* found = control(name))
        found->SetVisible(visible);
}

void PlanetMenuScreen::pulse(const char* name) {
    if (ruvo::GUI::Control* found = control(name))
        found->SetEffect(ruvo::GUI::EFFECT_PULSE);
}

void PlanetMenuScreen::arrowAt(const char* name, const char* target, std::int32_t side,
                               const char16_t* text) {
    // An arrow already there under this name is left as it is, so calling this on every onShow()
    // does not pile up duplicates.
    ruvo::GUI::Control* at = control(target);
    if (!at || contains(name))
        return;
    arrowOnWindow(NOTIFY_WINDOW_PLANET, name, text, at, side);
}

// ---- Showing and hiding ----------------------------------------------------------------------

void PlanetMenuScreen::onShow() {
    ProfileManager& player = profile();
    const bool hints = hintsOn();

    // Made once and reused on later visits. If the window cannot be found the pointer stays null,
    // onHover() shows nothing, and the next onShow() tries again.
    if (!hoverHint) {
        if (ruvo::GUI::Window* window = windowOf(NOTIFY_WINDOW_PLANET)) {
            ruvo::GUI::Container* container = window->GetContainer();
            hoverHint = new Hint(container);
            container->AddChild(hoverHint);
            hoverHint->SetVisible(false);
            hoverHint->setLayout(HINT_MEDAL);
            hoverHint->setMedalLayout(HINT_MEDAL_CAPTION);
        }
    }

    // This only arms the sequence; onUpdate() plays it. Testing tutorialArrows keeps a repeated
    // onShow() from throwing a running sequence back to step 0.
    if (isOpenNotDone(kTutorialLid) && hints &&
        !player.isHelpNotificationDone(kTutorialArrowsDoneFlag) && !tutorialArrows) {
        tutorialArrows = true;
        tutorialStep = 0;
    }

    const bool farmShown = player.getUnlockFlag(kFarmUnlockFlag) != 0;
    setVisible("farm", farmShown);
    // The flag is marked together with the pulse, so the button pulses once per profile. With
    // hints off nothing is marked, and the pulse is still due once hints are turned on.
    if (farmShown && hints && !player.isHelpNotificationDone(kFarmPulsedFlag)) {
        pulse("farm");
        player.markHelpShown(kFarmPulsedFlag);
    }

    const bool mapShown = isDone(kTutorialLid);
    setVisible("map", mapShown);
    if (mapShown && hints && !player.isHelpNotificationDone(kMapPulsedFlag)) {
        pulse("map");
        player.markHelpShown(kMapPulsedFlag);
    }

    if (isOpenNotDone(kMapLid) && hints && !player.isHelpNotificationDone(kMapArrowDoneFlag)) {
        // To the right of "map", pointing at it, level with its middle.
        ruvo::GUI::Control* map = control("map");
        // This arrow does not go through arrowAt(), so it needs its own guards for a missing
        // button and for an arrow that is already up.
        if (map && !contains(kArrowMap)) {
            // The arrow is anchored to the button's rectangle on the screen: with top 100 and
            // bottom 160 it sits at the right edge, at height 130.
            const ruvo::Rect at = map->GetAbsoluteRect();
            NotifyControl* arrow = arrowWithHintOnWindow(
                NOTIFY_WINDOW_PLANET, kArrowMap, u"$description_31", SCREEN_SIDE_RIGHT,
                kArrowHintWidth, kArrowHintHeight, at.right, (at.top + at.bottom) / 2.0f);
            // The window arrows of this kind are made unnamed; this one goes by its name.
            if (arrow && arrow->getArrow())
                arrow->getArrow()->SetName(kArrowMap);
        }
    }

    if (isOpenNotDone(kFarmLid) && hints && !player.isHelpNotificationDone(kFarmArrowDoneFlag))
        arrowAt(kArrowFarm, "farm", SCREEN_SIDE_LEFT, u"$description_32");

    // The help buttons depend on lid 2 being open and not on hints. While the tutorial is at step
    // 0, the next onUpdate() hides "help-achieve" again.
    const bool helps = isOpen(kTutorialLid);
    setVisible("help-animals", helps);
    setVisible("help-achieve", helps);

    showQuest();

    // The key goes in as an argument of "%s", so nothing in it can be read as a format.
    if (auto* text = dynamic_cast<ruvo::GUI::Label*>(control("helt-text")))
        text->SetText(u"%s", progressTextKey());
}

void PlanetMenuScreen::showQuest() {
    const std::vector<LevelRecord*> open = profile().getOpenLevels();
    ruvo::GUI::Control* quest = control("quest_1");
    if (open.empty()) {
        // Forgetting the entry makes getQuestLevel(1) return -1, so neither a hover nor a click
        // can reach the level of an earlier visit.
        questLevels.erase(1);
        if (quest)
            quest->SetVisible(false);
        return;
    }
    const LevelRecord& first = *open.front();
    // The index is what the hover text and startQuest() look the level up by; the lid serves only
    // to choose the skin. It is stored even when the button is missing.
    questLevels[1] = first.index;
    if (!quest)
        return;
    quest->SetVisible(true);
    ruvo::GUI::MenuManager* gui = getMenuManager();
    if (const char* skin = questSkinOf(first.lid, profile().getAvatar()))
        quest->SetSkin(gui ? gui->getSkin() : nullptr, skin);
}

void PlanetMenuScreen::onHide() {
    // The two help arrows of the tutorial are not removed here; hideHelpArrows() does that, and
    // the "menu" click calls both.
    remove(kArrowFirst);
    remove(kArrowMap);
    remove(kArrowFarm);
    // Tutorial steps 0 and 2 hide these two texts, and onShow() does not show them again, so
    // leaving in the middle of the tutorial has to restore them here.
    setVisible("help-info", true);
    setVisible("helt-text", true);
    setVisible("farm", false);
    setVisible("map", false);
}

void PlanetMenuScreen::hideHelpArrows() {
    if (!tutorialArrows)
        return;
    remove(kArrowAnimals);
    remove(kArrowAchieve);
    // The profile's flag is left unset on this path; only the last step of stepTutorialArrows()
    // sets it.
    tutorialArrows = false;
    tutorialStep = 0;
}

// ---- The frame -------------------------------------------------------------------------------

void PlanetMenuScreen::onUpdate(ruvo::GUI::Container*) {
    update(true);
    if (tutorialArrows)
        stepTutorialArrows();
}

void PlanetMenuScreen::stepTutorialArrows() {
    // At most one step is taken per frame. Steps 0, 2 and 4 lay out the window and move on at
    // once, steps 1 and 3 wait for a click, and step 5 falls to the default case, which ends the
    // sequence.
    switch (tutorialStep) {
    case 0:
        setVisible("help-animals", true);
        for (const char* hidden : {"help-achieve", "quest_1", "help-info", "helt-text"})
            setVisible(hidden, false);
        pulse("help-animals");
        arrowAt(kArrowAnimals, "help-animals", SCREEN_SIDE_LEFT, nullptr);
        // onClick() sets these whether or not the tutorial runs, so they are cleared here; a help
        // opened earlier would otherwise skip its step.
        animalsHelpOpened = false;
        achieveHelpOpened = false;
        tutorialStep = 1;
        break;
    case 1:
        if (animalsHelpOpened)
            tutorialStep = 2;
        break;
    case 2:
        // The old arrow goes before the next is laid, so only one help is pointed at.
        remove(kArrowAnimals);
        setVisible("help-achieve", true);
        for (const char* hidden : {"quest_1", "help-info", "helt-text"})
            setVisible(hidden, false);
        pulse("help-achieve");
        arrowAt(kArrowAchieve, "help-achieve", SCREEN_SIDE_LEFT, nullptr);
        tutorialStep = 3;
        break;
    case 3:
        if (achieveHelpOpened)
            tutorialStep = 4;
        break;
    case 4:
        remove(kArrowAchieve);
        for (const char* shown : {"quest_1", "help-info", "helt-text"})
            setVisible(shown, true);
        // This arrow outlives the sequence: hideHelpArrows() leaves it alone and onHide() takes it
        // away.
        arrowAt(kArrowFirst, "quest_1", SCREEN_SIDE_RIGHT, u"$description_30");
        tutorialStep = 5;
        break;
    default:
        // Only reaching this point counts as having seen the tutorial; onShow() tests the flag and
        // does not arm the sequence again.
        profile().markHelpShown(kTutorialArrowsDoneFlag);
        tutorialArrows = false;
        break;
    }
}

// ---- Events ----------------------------------------------------------------------------------

void PlanetMenuScreen::onEvent(ruvo::GUI::Control* sender, std::int32_t type, std::int32_t x,
                               std::int32_t y, std::int32_t) {
    // The handlers compare names with strncmp() and strcmp(), which must not be given null, so
    // events without a sender or a name are dropped here.
    const char* name = sender ? sender->GetName() : nullptr;
    if (!name)
        return;
    switch (type) {
    case ruvo::GUI::GUI_EVENT_ENTER:
    case ruvo::GUI::GUI_EVENT_LEAVE:
    case ruvo::GUI::GUI_EVENT_MOVE:
        onHover(name, type, x, y);
        break;
    case ruvo::GUI::GUI_EVENT_CLICK:
        onClick(name);
        break;
    default:
        break;
    }
}

void PlanetMenuScreen::onHover(const char* name, std::int32_t type, std::int32_t x,
                               std::int32_t y) {
    std::u16string text;
    if (std::strncmp(name, kQuestPrefix, kQuestPrefixLength) == 0) {
        // A button without a number or a level passes -1 along and ends with an empty text instead
        // of returning, so a leave event still gets through below.
        const LevelRecord* level = profile().getLevel(getQuestLevel(questNumber(name)));
        if (level && level->localizedName)
            text = ruvo::utf8ToUtf16(*level->localizedName);
    } else {
        const HoverText* hover = nullptr;
        for (const HoverText& entry : kHoverTexts)
            if (is(name, entry.control))
                hover = &entry;
        // Controls without a hover text leave the bubble as it is.
        if (!hover)
            return;
        text = hover->text;
    }
    // An empty text blocks only the enter event. Leaving has to hide the bubble even if the
    // quest's level has gone since it was shown.
    if (!hoverHint || (type == ruvo::GUI::GUI_EVENT_ENTER && text.empty()))
        return;
    const float px = float(x), py = float(y);
    if (type == ruvo::GUI::GUI_EVENT_ENTER)
        hoverHint->showText(px, py, text.c_str());
    else if (type == ruvo::GUI::GUI_EVENT_LEAVE)
        hoverHint->SetVisible(false);
    else if (hoverHint->IsVisible())
        hoverHint->placeAt(px, py);
}

void PlanetMenuScreen::onClick(const char* name) {
    if (!owner)
        return;
    if (is(name, "menu")) {
        // The request is only handed to the owner, so the screen clears up after itself here, the
        // tutorial arrows included.
        owner->setRequest(FRONTEND_REQUEST_MAIN_MENU);
        onHide();
        hideHelpArrows();
    } else if (is(name, "farm")) {
        owner->onMenuCommand(kCommandPlayerFarm, 0);
        remove(kArrowFarm);
    } else if (is(name, "help-animals")) {
        owner->setRequest(FRONTEND_REQUEST_HELP_ANIMALS);
        // Lets tutorial step 1 go on to the achievements help at the next onUpdate().
        animalsHelpOpened = true;
    } else if (is(name, "help-achieve")) {
        owner->setRequest(FRONTEND_REQUEST_HELP_ACHIEVE);
        achieveHelpOpened = true;
    } else if (is(name, "map")) {
        owner->onMenuCommand(kCommandWorldMap, 0);
        remove(kArrowMap);
    } else if (const std::int32_t button = questNumber(name); button >= 0) {
        startQuest(button);
    }
}

void PlanetMenuScreen::startQuest(std::int32_t button) {
    setVisible("debug_list", false);
    ProfileManager& player = profile();
    // The button number leads to a level index and that to a name; a button with no level behind
    // it gives no name and stops here, before the current level is changed.
    const char* levelName = player.getLevelName(getQuestLevel(button));
    if (!levelName)
        return;
    const std::int32_t index = player.setCurrentLevelByName(levelName);
    // A level with no story location listed starts nothing.
    const std::int32_t kind = player.getSceneKind(index);
    // The scene kind itself is the number of the menu command. The owner is not tested here
    // because onClick() has already turned back without one.
    if (kind >= 0)
        owner->onMenuCommand(kind, 0);
}

} // namespace grv
