// The achievements gallery.
#include "ui/help_achieve.h"

#include "core/device_manager.h"
#include "gui/button.h"
#include "gui/container.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/list.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "profile/profile_manager.h"
#include "ui/help_achieve_controller.h"
#include "ui/icon_tables.h"
#include "ui/key_tables.h"
#include "ui/popup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace grv {

namespace {

using ruvo::GUI::CheckButton;
using ruvo::GUI::Control;
using ruvo::GUI::MenuManager;

const char kLayout[] = "store/gui/help_achieve.ui";
const char kWindow[] = "help-achieve";
const char kPopup[] = "achieve-windows";
const char kItemPrefix[] = "achieve_item_";
// Without the terminating null, so that strncmp compares just the prefix and the number starts
// right at this offset.
constexpr std::size_t kItemPrefixLength = sizeof(kItemPrefix) - 1;

constexpr float kAcross = 0.19184f;
constexpr float kDown = 0.27921f;
// The grid's rows are tighter on the one 5:4 window the layout was tuned for.
constexpr float kDown1280x1024 = 0.22921f;
// The inset on both sides and the size fill the item exactly: 2 * 0.0461 + 0.9078 = 1, which
// centres the button.
constexpr float kButtonInset = 0.0461f;
constexpr float kButtonSize = 0.9078f;

// Asked of the profile at every call and not cached, so a rebuilt grid shows the current state.
bool earned(std::int32_t n) {
    return ProfileManager::getInstance().isAchievementEarned(n);
}

ruvo::Texture* iconOf(std::int32_t n) {
    return earned(n) ? getAchievementIcon(n) : getAchievementDisabledIcon(n);
}

// The number in the name is the only link from a grid item back to its achievement: onEvent parses
// it out again and select finds the item by it. The text before it must stay equal to kItemPrefix.
std::string itemName(std::int32_t n) {
    char name[32];
    std::snprintf(name, sizeof(name), "achieve_item_%d", static_cast<int>(n));
    return name;
}

} // namespace

// Without a manager it makes one of the window's size; ownsManager then tells the destructor to
// delete it. A manager passed in is left alone.
HelpAchieve::HelpAchieve(IHelpAchieveController* owner_, MenuManager* manager)
    : owner(owner_), menuManager(manager) {
    if (!menuManager) {
        ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
        menuManager = new MenuManager(&device, device.getWidth(), device.getHeight());
        menuManager->setGameSkin();
        ownsManager = true;
    }
}

HelpAchieve::~HelpAchieve() {
    if (ownsManager)
        delete menuManager;
}

void HelpAchieve::render() {
    menuManager->render();
}

// Without an owner nobody else starts the manager or switches to the window, so both happen here.
// The layout has to be loaded before buildList, which looks for the list inside it.
void HelpAchieve::load() {
    if (!owner)
        menuManager->onApplicationInit();
    menuManager->loadMenu(kLayout, this);
    buildList();
    if (!owner)
        menuManager->switchMenu(kWindow);
}

void HelpAchieve::onUpdate(ruvo::GUI::Container*) {}

Control* HelpAchieve::popup() const {
    return findPopup(*menuManager, kWindow, kPopup);
}

Control* HelpAchieve::findInPopup(const char* name) const {
    return grv::findInPopup(*menuManager, kWindow, kPopup, name);
}

void HelpAchieve::buildList() {
    auto* list = dynamic_cast<ruvo::GUI::List*>(findInPopup("achieve_list"));
    if (!list)
        return;
    // Emptied first, or every opening would add the whole set of items again under the same names.
    list->DeleteAll();
    list->SetItemsHandler(this);
    const ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    // Only this exact window size takes the tighter rows; the value goes to both the list's row
    // height and each item's height, which have to agree.
    const float down =
        device.getWidth() == 1280 && device.getHeight() == 1024 ? kDown1280x1024 : kDown;
    // The spacings are those of a grid: the toolkit's list starts as a column.
    list->SetGridLayout();
    list->SetColumnWidth(kAcross);
    list->SetRowHeight(down);
    // The toolkit has no setter for the alignment: "center" is 2.
    list->SetProperty("tablealign", "center");
    ruvo::GUI::SkinContainer* skin = menuManager->getSkin();
    for (std::int32_t i = 0; i < ProfileManager::kAchievementCount; ++i) {
        // The item is created under the list's part parent, and is added to the list only at the
        // end, once its button is in place.
        auto* item = new ruvo::GUI::Window(itemName(i).c_str(), list->GetPartParent());
        item->SetVisible(true);
        item->SetWidth(kAcross);
        item->SetHeight(down);
        item->SetLimited(true); // the button's fractions are the item's
        item->GetContainer()->SetHandler(this);
        // Every button has the same name, so it says nothing about the achievement; select reaches
        // it through its item, and onEvent goes by the item's name.
        auto* button = new CheckButton("button", item->GetContainer());
        button->SetRect(kButtonInset, kButtonInset, kButtonInset + kButtonSize,
                        kButtonInset + kButtonSize);
        // Read once, so that skin and icon cannot disagree.
        const bool got = earned(i);
        button->SetSkin(skin, got ? "checkbutton-achieve" : "checkbutton-achieve-disabled");
        button->SetGlyphTexture(got ? getAchievementIcon(i) : getAchievementDisabledIcon(i));
        item->GetContainer()->AddChild(button);
        list->AddItem(item);
    }
}

// A number out of range changes nothing, which also covers whatever number onEvent parses from a
// name.
void HelpAchieve::select(std::int32_t n) {
    if (n < 0 || n >= ProfileManager::kAchievementCount)
        return;
    if (auto* icon = dynamic_cast<ruvo::GUI::Image*>(findInPopup("achieve_icon")))
        icon->SetTexture(iconOf(n));
    // The key goes in as an argument, not as the format, so a percent sign in it would do no harm.
    if (auto* header = dynamic_cast<ruvo::GUI::Label*>(findInPopup("achieve_description_header")))
        header->SetText(u"%s", achievementNameKey(n).c_str());
    if (auto* text = dynamic_cast<ruvo::GUI::Label*>(findInPopup("achieve_description")))
        text->SetText(u"%s", achievementDescriptionKey(n).c_str());
    if (Control* list = findInPopup("achieve_list")) {
        // Null when the item, its container or the button is missing, so the callers just skip
        // that step.
        auto buttonOf = [list](std::int32_t k) -> CheckButton* {
            Control* item = list->GetContainer()->FindChild(itemName(k).c_str());
            return item && item->HasContainer()
                       ? dynamic_cast<CheckButton*>(item->GetContainer()->FindChild("button"))
                       : nullptr;
        };
        // The old button is cleared before the new one is set. When n is already selected both are
        // the same button, and the other order would leave it unchecked.
        if (CheckButton* last = buttonOf(selectedAchievement))
            last->checked = false;
        if (CheckButton* next = buttonOf(n))
            next->checked = true;
    }
    // Changed only now, because the lookup above still needed the previous number.
    selectedAchievement = n;
}

// The grid must be rebuilt before the selection: select marks a button, and the rebuild replaces
// them all. Hiding this way does not tell the owner; close does.
void HelpAchieve::show(bool open) {
    if (open) {
        buildList();
        select(0);
    }
    shown = open;
    if (Control* popup = this->popup())
        popup->SetVisible(open);
}

// The way out for the popup's own buttons: it hides the popup first and then tells the owner, if
// there is one.
void HelpAchieve::close() {
    shown = false;
    if (Control* popup = this->popup())
        popup->SetVisible(false);
    if (owner)
        owner->closeHelpAchieve();
}

void HelpAchieve::onEvent(Control* sender, std::int32_t type, std::int32_t, std::int32_t,
                          std::int32_t) {
    if (type != ruvo::GUI::GUI_EVENT_CLICK || !sender || !sender->GetName())
        return;
    // The two closing buttons are matched whole, grid items by prefix: "achieve_item_12" leaves
    // "12" and selects achievement 12.
    const char* name = sender->GetName();
    if (std::strcmp(name, "achieve_ok") == 0 || std::strcmp(name, "achieve-windows-close") == 0)
        close();
    else if (std::strncmp(name, kItemPrefix, kItemPrefixLength) == 0)
        select(static_cast<std::int32_t>(std::strtol(name + kItemPrefixLength, nullptr, 10)));
}

// The manager gets the move first, so the answer is for the new position. The result tells the
// caller whether the pointer is over the GUI; the other two pointer methods work alike.
bool HelpAchieve::onPointerMove(std::int32_t x, std::int32_t y) {
    menuManager->onPointerMove(x, y);
    return menuManager->isPointerOverGUI();
}

bool HelpAchieve::onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button) {
    menuManager->onPointerUp(x, y, button);
    return menuManager->isPointerOverGUI();
}

bool HelpAchieve::onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button) {
    menuManager->onPointerDown(x, y, button);
    return menuManager->isPointerOverGUI();
}

} // namespace grv
