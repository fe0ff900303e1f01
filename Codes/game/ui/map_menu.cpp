// The world-map menu: its layouts and music, the givers' panels, the developer view, the hover
// bubble and the clicks.
#include "ui/map_menu.h"

#include "core/device_manager.h"
#include "core/matrix.h"
#include "core/string_utils.h"
#include "frontend/front_end_codes.h"
#include "frontend/main_menu.h"
#include "gui/button.h"
#include "gui/container.h"
#include "gui/list.h"
#include "gui/menu_manager.h"
#include "gui/panel.h"
#include "gui/window.h"
#include "profile/levels_database.h"
#include "profile/profile_manager.h"
#include "sound/sound.h"
#include "ui/hint.h"
#include "ui/icon_tables.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace grv {

using namespace ruvo::GUI;

namespace {

// Drives the 2-D layer of the world map: it loads two layouts into its own GUI manager and fills
// the window "container" with a button, a panel and a level grid per quest giver. clearMapPanels
// empties that window, buildMapPanel fills it for one giver, and showCheatButtons reworks the
// buttons already built, so it has to follow a rebuild. Events come back through onEvent, where
// the control's name decides what happens; a level button carries its level's index in its name.
// One bubble, made by onShow, serves the hover events, while clicks go to the owner as commands or
// requests.
constexpr const char* kMapLayout = "store/gui/game_map.ui";
constexpr const char* kConfirmationLayout = "store/gui/confirmation.ui";
constexpr const char* kMapWindow = "map";
constexpr const char* kContainerWindow = "container";
constexpr const char* kMusic = "theme1";
// buildMapPanel writes this prefix into the button names, and onEvent and showCheatButtons read
// the number after it. Both sides depend on the same spelling.
constexpr const char* kLevelPrefix = "button-level-";
constexpr const char* kCheatPrefix = "button-cheat-cutscene-";
constexpr std::int32_t kGiverButtonSize = 85;
constexpr std::int32_t kKeyEscape = 27;
// A cut-scene button n asks for story n as command n + 30.
constexpr std::int32_t kStoryCommandBase = 30;
// The player's farm hub.
constexpr std::int32_t kFarmCommand = 11;
// How far the bubble stays from the pointer, and how near an edge it may come before flipping.
constexpr float kHintGap = 20.0f;
constexpr float kHintEdge = 50.0f;
// Levels whose being closed changes a giver's face.
constexpr std::int32_t kGranddadStoryLid = 13;
constexpr std::int32_t kTraderStoryLid = 20;

// What sets one giver's panel apart: the control name's ending, the columns of the grid, the
// screen offset of panel and grid from the giver's spot, and the usual NPC icon, which giverIcon
// may replace.
struct Giver {
    const char* name;
    std::int32_t columns;
    float offsetX;
    float offsetY;
    std::int32_t icon;
};

// Indexed by the giver number, so the rows have to agree with the GIVER_ constants that giverIcon
// and buildMapPanel compare that number with.
const Giver kGivers[MapMenu::kGiverCount] = {
    {"granddad", 3, -130.0f, 0.0f, 501}, {"grandma", 3, 130.0f, 0.0f, 516},
    {"pet", 5, 175.0f, 0.0f, 516},       {"head", 5, -50.0f, 135.0f, 504},
    {"confect", 5, -50.0f, 135.0f, 505}, {"mayor", 5, 50.0f, 135.0f, 506},
    {"chef", 5, 70.0f, 135.0f, 507},     {"trader", 3, 0.0f, 110.0f, 508},
    {"alien", 5, 0.0f, 110.0f, 509},
};

// A null on either side is no match, so an event without a sender or a control without a name
// falls through the comparisons in onEvent.
bool is(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

// The whole number that follows prefix in name; false when name does not start with prefix or
// anything but a number in int32 range follows.
bool numberAfter(const char* name, const char* prefix, std::int32_t& out) {
    const std::size_t n = std::strlen(prefix);
    if (!name || std::strncmp(name, prefix, n) != 0)
        return false;
    const char* digits = name + n;
    // strtol would skip leading blanks and accept a sign, so the first character is tested here:
    // "button-level--3" and "button-level- 3" are refused, and so is a name that ends with the
    // prefix.
    if (*digits < '0' || *digits > '9')
        return false;
    // strtol sets errno on overflow but does not clear it on success. Without this line an error
    // left by an earlier call would refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(digits, &end, 10);
    // Three refusals: a number too large for long, text after the digits as in "12a", and a value
    // above int32, which matters where long has 64 bits. out keeps its old value in each case.
    if (errno != 0 || *end != '\0' || value > INT_MAX)
        return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

// A looser test than numberAfter, for the leave and move events, which need to know that a level
// button is meant but not which one.
bool startsWith(const char* name, const char* prefix) {
    return name && std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

// A story level that exists and is still closed.
bool closedLevel(ProfileManager& profile, std::int32_t lid) {
    const LevelRecord* record = profile.findLevelByLid(lid);
    // A level the profile does not know counts as not closed, so giverIcon then falls back to the
    // giver's usual face.
    return record && !record->isOpen();
}

// The order of the tests is the rule: locked beats any medal, and gold beats silver. An open level
// with neither flag looks new; whether it was finished is not asked here.
const char* levelSkin(const LevelRecord& level) {
    if (!level.isOpen())
        return "button-map-locked";
    if (level.flags & LevelRecord::FLAG_GOLD)
        return "button-map-gold";
    if (!(level.flags & LevelRecord::FLAG_SILVER))
        return "button-map-new";
    return "button-map-silver";
}

float windowWidth() {
    return static_cast<float>(ruvo::DeviceManager::getInstance().getWidth());
}

float windowHeight() {
    return static_cast<float>(ruvo::DeviceManager::getInstance().getHeight());
}

// A control in "container" at the world point, in projected positioning.
void project(Control& control, float x, float y, float z) {
    // Left, top and Z hold world coordinates in this positioning, not screen ones. The matrices
    // given to the container turn them into a place on the screen.
    control.set_positioning(POSITIONING_PROJECTED);
    control.set_left(x);
    control.set_top(y);
    control.SetZ(z);
}

} // namespace

MapMenu::MapMenu(IMainMenu* owner_) : owner(owner_) {
    ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    // The manager takes the device's size at this moment; onResize is empty in this class and
    // passes no later change on.
    menuManager = std::make_unique<MenuManager>(&device, device.getWidth(), device.getHeight());
    menuManager->setGameSkin();
    sounds.LoadSound("store/music/music_home", kMusic);
}

// Defined here because the header only forward-declares MenuManager, and unique_ptr needs the
// complete type to delete it.
MapMenu::~MapMenu() = default;

void MapMenu::load() {
    // The manager is initialised before it reads a layout, and the switch comes last because it
    // names a window that the first layout brings.
    menuManager->onApplicationInit();
    menuManager->loadMenu(kMapLayout, this);
    menuManager->loadMenu(kConfirmationLayout, this);
    menuManager->switchMenu(kMapWindow);
}

void MapMenu::onShow() {
    // The bubble is made once. Without this test another one would be added to the map window each
    // time the menu is shown.
    if (hoverHint)
        return;
    Window* map = mapWindow();
    // Without the map window hoverHint stays null, the hover code does nothing, and the next
    // onShow tries again.
    if (!map)
        return;
    Container* container = map->GetContainer();
    hoverHint = new Hint(container);
    hoverHint->SetVisible(false);
    container->AddChild(hoverHint);
    hoverHint->setLayout(HINT_MEDAL);
}

void MapMenu::render() {
    menuManager->render();
}

bool MapMenu::onPointerMove(std::int32_t x, std::int32_t y) {
    // The manager handles the move first, so the answer about the pointer being over the GUI
    // belongs to the new position.
    menuManager->onPointerMove(x, y);
    return menuManager->isPointerOverGUI();
}

bool MapMenu::onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) {
    menuManager->onPointerUp(x, y, button);
    return menuManager->isPointerOverGUI();
}

bool MapMenu::onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) {
    menuManager->onPointerDown(x, y, button);
    return menuManager->isPointerOverGUI();
}

void MapMenu::playMusic() {
    if (ruvo::Sound* music = sounds.getSound(kMusic))
        music->playLooped();
}

void MapMenu::stopMusic() {
    if (ruvo::Sound* music = sounds.getSound(kMusic))
        music->stop();
}

Window* MapMenu::mapWindow() {
    return menuManager->getWindow(kMapWindow);
}

// Looked up anew on each call, in two steps that may both fail: the window "map", then its child
// "container". Callers have to test for null.
Container* MapMenu::panelContainer() {
    Window* map = mapWindow();
    Control* control = map ? map->GetContainer()->FindChild(kContainerWindow) : nullptr;
    // Only a window holds children.
    auto* window = dynamic_cast<Window*>(control);
    return window ? window->GetContainer() : nullptr;
}

void MapMenu::clearMapPanels() {
    // The bubble hangs in the map window's own container and not in this one, so hoverHint remains
    // valid after the emptying.
    if (Container* container = panelContainer())
        container->RemoveAllChildren();
}

void MapMenu::setMapTransform1(const ruvo::Matrix4f& m) {
    // The matrix goes to the container that holds the panels, not to the single controls. Without
    // the container it is dropped, so it has to be handed over again once there is one.
    if (Container* container = panelContainer())
        container->SetWorldMatrix(m);
}

void MapMenu::setMapTransform2(const ruvo::Matrix4f& m) {
    if (Container* container = panelContainer())
        container->SetViewMatrix(m);
}

void MapMenu::setMapTransform3(const ruvo::Matrix4f& m) {
    if (Container* container = panelContainer())
        container->SetProjectionMatrix(m);
}

std::int32_t MapMenu::giverIcon(std::int32_t giver) {
    if (giver < 0 || giver >= kGiverCount)
        return 0;
    ProfileManager& profile = ProfileManager::getInstance();
    // While story level 13 is closed, granddad's button shows the player's avatar: avatars 0 to 5
    // give icons 510 to 515, so avatar 3 gives 513. Any other avatar gives 0, no icon.
    if (giver == GIVER_GRANDDAD && closedLevel(profile, kGranddadStoryLid)) {
        const std::int32_t avatar = profile.getAvatar();
        return avatar >= 0 && avatar <= 5 ? 510 + avatar : 0;
    }
    // Until level 20 opens, the trader's button shows 501, the icon of granddad's row.
    if (giver == GIVER_TRADER && closedLevel(profile, kTraderStoryLid))
        return 501;
    return kGivers[giver].icon;
}

// Button, panel and list share one world anchor; the screen offsets alone move the grid away from
// the button. Nothing here looks for an earlier build, so a giver built twice without
// clearMapPanels in between gets its controls twice under the same names.
void MapMenu::buildMapPanel(std::int32_t giver, float x, float y, float z,
                            const std::vector<LevelRecord*>& levels) {
    Container* container = panelContainer();
    // No rows to divide the list by without levels.
    if (!container || giver < 0 || giver >= kGiverCount || levels.empty())
        return;
    const Giver& g = kGivers[giver];
    SkinContainer* skin = menuManager->getSkin();

    // 1. The grid.
    const auto count = static_cast<std::int32_t>(levels.size());
    // Division rounded up: 7 levels in 3 columns give (7 + 2) / 3 = 3 rows, the last one partly
    // filled.
    const std::int32_t rows = (count + g.columns - 1) / g.columns;
    // Cells are fractions of the list and fill 0.99 of it together, 0.33 each for three columns.
    // The sum stays under the full width, so rounding cannot push the last column over it.
    const float cellWidth = 0.99f / static_cast<float>(g.columns);
    const float cellHeight = 0.99f / static_cast<float>(rows);
    const auto gridWidth = static_cast<float>(g.columns * kCellPixels);
    const auto gridHeight = static_cast<float>(rows * kCellPixels);
    float offsetX = g.offsetX;
    const float offsetY = g.offsetY;
    // At exactly 1024 x 768 this giver's grid moves another 25 pixels to the left, from -50 to
    // -75. Other sizes keep the table's offset.
    if (giver == GIVER_CONFECT && ruvo::DeviceManager::getInstance().getWidth() == 1024 &&
        ruvo::DeviceManager::getInstance().getHeight() == 768)
        offsetX = -75.0f;

    // 2. The giver's button on the anchor.
    const std::string buttonName = std::string("button-") + g.name;
    auto* giverButton = new Button(buttonName.c_str(), container);
    giverButton->SetFocusable(false);
    project(*giverButton, x, y, z);
    giverButton->SetWidth(static_cast<float>(kGiverButtonSize));
    giverButton->SetHeight(static_cast<float>(kGiverButtonSize));
    giverButton->SetSkin(skin, "button-quests");
    // Icon 0 means none, and the button then keeps its skin alone.
    if (const std::int32_t icon = giverIcon(giver))
        applyNpcButtonIcon(icon, giverButton);
    container->AddChild(giverButton);

    // 3. The panel behind the grid.
    const std::string panelName = "panel_" + std::to_string(giver);
    auto* panel = new Panel(panelName.c_str(), container);
    project(*panel, x, y, z);
    // Ten pixels more than the grid in each direction: three columns of 50 make a grid of 150 and
    // a panel of 160.
    panel->SetWidth(gridWidth + 10.0f);
    panel->SetHeight(gridHeight + 10.0f);
    panel->SetVisible(true);
    panel->SetSkin(skin, "panel-map");
    panel->SetScreenOffset(offsetX - 1.25f, offsetY - 1.25f);
    container->AddChild(panel);

    // 4. The grid's list.
    const std::string listName = "list-" + std::to_string(giver);
    // showCheatButtons finds the list again by this name, "list-" and the giver's number.
    auto* list = new List(listName.c_str(), container);
    list->SetItemsHandler(this);
    list->SetProperty("tablealign", "center");
    project(*list, x, y, z);
    list->SetScreenOffset(offsetX, offsetY);
    list->SetWidth(gridWidth);
    list->SetHeight(gridHeight);
    list->SetVisible(true);
    list->SetGridLayout();
    list->SetColumnWidth(cellWidth);
    list->SetRowHeight(cellHeight);
    container->AddChild(list);

    // 5. A button per level, numbered from 1 in lid order.
    std::int32_t position = 1;
    for (const LevelRecord* level : levels) {
        // A null entry gets no button and uses up no number, though it was counted when the rows
        // were worked out.
        if (!level)
            continue;
        // The name carries the level's index in the profile, the caption its place in this grid. A
        // giver's first level with index 12 is named "button-level-12" and reads "1"; onEvent goes
        // by the name.
        const std::string name = kLevelPrefix + std::to_string(level->index);
        auto* button = new Button(name.c_str(), list->GetContainer());
        button->SetCaptionF(u"%d", position++);
        button->SetWidth(cellWidth);
        button->SetHeight(cellHeight);
        // What the layout reader makes of "sfx": a button's SetProperty does not read it.
        button->SetClickSound("store/sounds/sfx_click");
        button->SetSkin(skin, levelSkin(*level));
        if (!level->isOpen())
            button->SetEnabled(false);
        list->AddItem(button);
    }
}

void MapMenu::showCheatButtons() {
    // The cut-scene buttons lie in "map" beside "container", which every rebuild empties.
    if (Window* map = mapWindow())
        for (std::int32_t n = 1; n <= kCheatButtonCount; ++n) {
            const std::string name = kCheatPrefix + std::to_string(n);
            if (Control* button = map->GetContainer()->FindChild(name.c_str()))
                button->SetVisible(true);
        }
    Container* container = panelContainer();
    if (!container)
        return;
    SkinContainer* skin = menuManager->getSkin();
    for (std::int32_t giver = 0; giver < kGiverCount; ++giver) {
        const std::string listName = "list-" + std::to_string(giver);
        Control* list = container->FindChild(listName.c_str());
        // A giver for whom nothing was built has no list, which is normal here.
        if (!list || !list->HasContainer())
            continue;
        for (Control* item : list->GetContainer()->GetChildren()) {
            auto* button = dynamic_cast<Button*>(item);
            std::int32_t index = 0;
            if (!button || !numberAfter(button->GetName(), kLevelPrefix, index))
                continue;
            // The caption changes from the place in the grid to the level's index plus one: index
            // 12 now reads "13". The addition is unsigned, so even the largest index cannot
            // overflow.
            button->SetCaptionF(u"%u", static_cast<unsigned>(index) + 1u);
            // This enables the button alone; the profile's record stays closed. clickLevel does
            // not ask whether the level is open.
            button->SetEnabled(true);
            button->SetSkin(skin, "button-map-new");
        }
    }
}

// ---- Input ------------------------------------------------------------------------------------

void MapMenu::placeHint(std::int32_t x, std::int32_t y) {
    if (!hoverHint)
        return;
    const ruvo::Rect content = hoverHint->getContentRect();
    const float w = content.right - content.left;
    const float h = content.bottom - content.top;
    const float W = windowWidth();
    const float H = windowHeight();
    const auto px = static_cast<float>(x);
    const auto py = static_cast<float>(y);
    // The bubble goes 20 pixels below the pointer unless its height plus 50 exceeds the room left
    // there. With H = 768, h = 100 and py = 700 only 68 remain, so it flips above, to 700 - 100 -
    // 20 = 580. The line below does the same sideways.
    const float top = h + kHintEdge > H - py ? py - h - kHintGap : py + kHintGap;
    const float left = w + kHintEdge > W - px ? px - w - kHintGap : px + kHintGap;
    // The bubble is placed by fractions of the window, hence the divisions. A window without a
    // size leaves it where it was.
    if (W > 0.0f && H > 0.0f) {
        hoverHint->set_left(left / W);
        hoverHint->set_top(top / H);
    }
}

void MapMenu::showLevelHint(std::int32_t index) {
    if (!hoverHint)
        return;
    const LevelRecord* level = ProfileManager::getInstance().getLevel(index);
    if (!level)
        return;
    hoverHint->applyVisible(true);
    const std::string key = level->localizedName.value_or("");
    // The name is passed as an argument, so a "%" in it is not read as a format directive. A level
    // without a name gives an empty text.
    hoverHint->setText(u"%s", ruvo::toWString(key).c_str());
    hoverHint->setTime(static_cast<std::uint32_t>(level->bestTime));
    // Best time is the starting choice and remains for a level that is done without a medal. Gold
    // is tested before silver, and a level not yet done shows its caption alone.
    std::int32_t medal = HINT_MEDAL_TIME;
    if (level->flags & LevelRecord::FLAG_GOLD)
        medal = HINT_MEDAL_GOLD;
    else if (level->flags & LevelRecord::FLAG_SILVER)
        medal = HINT_MEDAL_SILVER;
    else if (!level->isDone())
        medal = HINT_MEDAL_CAPTION;
    hoverHint->setMedalLayout(medal);
}

void MapMenu::clickLevel(std::int32_t index) {
    ProfileManager& profile = ProfileManager::getInstance();
    // The map's first-visit help stays hidden from now on.
    profile.markHelpShown(2);
    if (const char* name = profile.getLevelName(index))
        profile.setCurrentLevelByName(name);
    // The current level is set before the command goes out, so the owner finds it already chosen
    // when it acts on the command.
    if (owner)
        owner->onMenuCommand(profile.getSceneKind(index), 0);
}

// The meaning of a and b depends on the type: the key code in a for a released key, the pointer's
// position in both for enter and move.
void MapMenu::onEvent(Control* sender, std::int32_t type, std::int32_t a, std::int32_t b,
                      std::int32_t) {
    const char* name = sender ? sender->GetName() : nullptr;
    std::int32_t n = 0;
    switch (type) {
    case GUI_EVENT_KEY_RELEASED:
        if (a == kKeyEscape && owner)
            owner->setRequest(FRONTEND_REQUEST_CLOUDS_TO_PLANET);
        return;
    case GUI_EVENT_ENTER:
        if (numberAfter(name, kLevelPrefix, n)) {
            // The bubble is filled before it is placed, because placeHint measures its content and
            // the name and medal layout decide how large that is.
            showLevelHint(n);
            placeHint(a, b);
        } else if (is(name, "exit") && hoverHint) {
            hoverHint->applyVisible(true);
            if (windowWidth() > 0.0f && windowHeight() > 0.0f) {
                // Placed to the lower right of the pointer without measuring the bubble. The next
                // move event hands the placing to placeHint, which flips it near an edge.
                hoverHint->set_left((static_cast<float>(a) + kHintGap) / windowWidth());
                hoverHint->set_top((static_cast<float>(b) + kHintGap) / windowHeight());
            }
            hoverHint->setMedalLayout(HINT_MEDAL_CAPTION);
            hoverHint->setText(u"%s", u"$globe_button");
        }
        return;
    case GUI_EVENT_LEAVE:
        if ((startsWith(name, kLevelPrefix) || is(name, "exit")) && hoverHint)
            hoverHint->applyVisible(false);
        return;
    case GUI_EVENT_MOVE:
        if ((startsWith(name, kLevelPrefix) || is(name, "exit")) && hoverHint) {
            hoverHint->applyVisible(true);
            placeHint(a, b);
        }
        return;
    case GUI_EVENT_CLICK:
        // Cut-scene button 1 sends command 31 and button 18 sends 48. Neither numbered prefix
        // begins with the other, so the order of these two tests does not matter.
        if (numberAfter(name, kCheatPrefix, n)) {
            if (owner)
                owner->onMenuCommand(n + kStoryCommandBase, 0);
        } else if (numberAfter(name, kLevelPrefix, n)) {
            clickLevel(n);
        } else if (is(name, "farm")) {
            if (owner)
                owner->onMenuCommand(kFarmCommand, 0);
        } else if (is(name, "exit")) {
            if (owner)
                owner->setRequest(FRONTEND_REQUEST_CLOUDS_TO_PLANET);
        }
        return;
    default:
        return;
    }
}

} // namespace grv
