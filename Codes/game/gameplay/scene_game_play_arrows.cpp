// The tutorial's named arrows: beside a control of the HUD or the shop, on a price board, or
// following an entity or a spot of the farm; and the fading of the tutorial spotlight. A name
// already shown is never made twice, and a target that cannot be found shows nothing.
#include "gameplay/scene_game_play.h"

#include "core/string_utils.h"
#include "gui/container.h"
#include "gui/control.h"
#include "gui/window.h"
#include "ui/game_menu.h"
#include "ui/notifications.h"
#include "world/building.h"
#include "world/creature.h"
#include "world/item.h"
#include "world/mole.h"
#include "world/shooting.h"

namespace grv {

namespace {

// Turns a numeric target code into a place on the screen or in the world and hangs a named arrow
// there. showArrow tries the fixed codes first: controls in windows, then boards, then three spots
// of the farm. Whatever is left goes to arrowTarget, which looks for an entity answering to that
// code. The arrows live in gameMenu under their names, so hideArrow and isArrowShown need just the
// name that was given to showArrow. While there is no gameMenu, no arrow is made and isArrowShown
// answers false.
constexpr std::int32_t kFieldCentre = 1000;
constexpr std::int32_t kCarStand = 200;
constexpr std::int32_t kPlaneStand = 205;
constexpr std::int32_t kFirstMoleCode = 10; // 10 to 12: the moles by grade
constexpr std::int32_t kOwlCode = 13;
constexpr std::int32_t kAshberryCode = 17;
// These two are compared with Shooting::kind, a numbering separate from the target codes 13 and 17
// that select them.
constexpr std::int32_t kOwlKind = 8;
constexpr std::int32_t kAshberryKind = 3;

// A control anchor: the code, the window type, the control (inside list when given) and the
// side its arrow stands on. Boards have no arrow.
struct ControlAnchor {
    std::int32_t code;
    std::int32_t window;
    // When set, the control is searched for inside this one, so "item_302" resolves to the entry
    // of the selling list and not to a namesake elsewhere in the window.
    const char* list;
    const char* control;
    std::int32_t side;
};

// The first row with a matching code decides, so a second row with the same code would have no
// effect.
constexpr ControlAnchor kControlAnchors[] = {
    {1010, NOTIFY_WINDOW_HUD, nullptr, "buy-chicken", SCREEN_SIDE_RIGHT},
    {1011, NOTIFY_WINDOW_HUD, nullptr, "buy-pig", SCREEN_SIDE_RIGHT},
    {1020, NOTIFY_WINDOW_HUD, nullptr, "combometer", SCREEN_SIDE_RIGHT},
    {1021, NOTIFY_WINDOW_HUD, nullptr, "timer", SCREEN_SIDE_RIGHT},
    {1032, NOTIFY_WINDOW_HUD, nullptr, "transport-path", SCREEN_SIDE_LEFT},
    {1030, NOTIFY_WINDOW_SHOP, nullptr, "shop_window-close", SCREEN_SIDE_LEFT},
    {1031, NOTIFY_WINDOW_SHOP, nullptr, "button_shop_buy", SCREEN_SIDE_LEFT},
    {1040, NOTIFY_WINDOW_SHOP, "shop_list_sell", "item_302", SCREEN_SIDE_RIGHT},
    {1041, NOTIFY_WINDOW_SHOP, nullptr, "shop_list_sell", SCREEN_SIDE_RIGHT},
    {1042, NOTIFY_WINDOW_SHOP, "shop_list_buy", "item_308", SCREEN_SIDE_RIGHT},
};

constexpr struct {
    std::int32_t code;
    const char* board;
} kBoardAnchors[] = {
    {1300, "board_update_4_112"},
    {1301, "board_replace_4_110"},
    {1302, "board_replace_4_131"},
};

// The first control of that name in the container or any container below it.
ruvo::GUI::Control* findNamed(ruvo::GUI::Container& container, const char* name) {
    // A match found by FindChild here wins over a deeper one. After that, each child's whole
    // subtree is searched before the next child's.
    if (ruvo::GUI::Control* child = container.FindChild(name))
        return child;
    for (ruvo::GUI::Control* child : container.GetChildren())
        if (child->HasContainer())
            if (ruvo::GUI::Control* found = findNamed(*child->GetContainer(), name))
                return found;
    return nullptr;
}

} // namespace

void SceneGamePlay::showArrow(const std::string& name, const char* textKey, std::int32_t target,
                              std::int32_t width, std::int32_t height, bool) {
    if (!gameMenu || gameMenu->contains(name))
        return;
    // bubble points into text, so text has to stay alive until the arrow call has been made. A
    // null textKey gives a null bubble rather than an empty string.
    const std::u16string text = textKey ? ruvo::utf8ToUtf16(textKey) : std::u16string();
    const char16_t* bubble = textKey ? text.c_str() : nullptr;

    for (const ControlAnchor& anchor : kControlAnchors) {
        if (anchor.code != target)
            continue;
        ruvo::GUI::Window* window = gameMenu->windowOf(anchor.window);
        ruvo::GUI::Control* control =
            window ? findNamed(*window->GetContainer(), anchor.list ? anchor.list : anchor.control)
                   : nullptr;
        if (control && anchor.list)
            control = control->HasContainer() ? findNamed(*control->GetContainer(), anchor.control)
                                              : nullptr;
        // A matched code ends the search even when its control is missing. Falling through would
        // pass a code such as 1010 to arrowTarget as if it named an entity.
        if (!control)
            return;
        const ruvo::Rect rect = control->GetAbsoluteRect();
        // The arrow is put on the edge named by side, at mid-height: with left 100, right 180, top
        // 40 and bottom 80, a right-hand arrow goes to 180, 60.
        const float x = anchor.side == SCREEN_SIDE_LEFT ? rect.left : rect.right;
        gameMenu->arrowWithHintOnWindow(anchor.window, name, bubble, anchor.side, width, height, x,
                                        (rect.top + rect.bottom) / 2.0f);
        return;
    }
    for (const auto& anchor : kBoardAnchors) {
        if (anchor.code != target)
            continue;
        if (ruvo::GUI::Window* board = gameMenu->findBoard(anchor.board)) {
            const ruvo::Rect rect = board->GetAbsoluteRect();
            // A board gets its hint at the top right corner, with no side given.
            gameMenu->arrowWithHintOnWindow(NOTIFY_WINDOW_HUD, name, bubble, SCREEN_SIDE_NONE,
                                            width, height, rect.right, rect.top);
        }
        return;
    }

    // Spots of the farm.
    const ruvo::Vector3f* spot = nullptr;
    // Declared outside the branches because spot may point to it until the arrow is made.
    const ruvo::Vector3f centre{0.0f, 0.0f, 0.0f};
    if (target == kFieldCentre)
        spot = &centre;
    else if (target == kCarStand)
        spot = &standPositions[0];
    else if (target == kPlaneStand)
        spot = &standPositions[1];
    if (spot) {
        // arrowAtPoint takes no size, so the hint is sized afterwards, provided an arrow came
        // back.
        if (NotifyControl* arrow =
                gameMenu->arrowAtPoint(name, bubble, spot->x, spot->y, spot->z, ANCHOR_ABOVE))
            arrow->setHintSize(width, height);
        return;
    }
    if (Entity* entity = arrowTarget(target))
        gameMenu->arrowAtEntity(name, bubble, entity, ANCHOR_ABOVE, width, height, 0);
}

// The result stays owned by the level's lists, and null means no match. Moles are tested first,
// then the two shooting targets, and the remaining codes are sorted by entityCategory.
Entity* SceneGamePlay::arrowTarget(std::int32_t code) const {
    if (code >= kFirstMoleCode && code < kFirstMoleCode + Mole::kKinds) {
        for (const std::unique_ptr<Entity>& critter : critters)
            if (critter->getType() == ENTITY_MOLE && !critter->isRemoved()) {
                // The type test above is what makes this static_cast valid.
                const auto& mole = static_cast<const Mole&>(*critter);
                // The code's distance from the first mole code is the grade, so code 11 looks for
                // an active mole of kind 1.
                if (mole.kind == code - kFirstMoleCode && mole.isActive())
                    return critter.get();
            }
        return nullptr;
    }
    if (code == kOwlCode || code == kAshberryCode) {
        const std::int32_t kind = code == kOwlCode ? kOwlKind : kAshberryKind;
        for (const std::unique_ptr<Entity>& critter : critters)
            if (const auto* target = dynamic_cast<const Shooting*>(critter.get()))
                if (target->kind == kind && !target->isRemoved())
                    return critter.get();
        return nullptr;
    }
    switch (entityCategory(code)) {
    case ENTITY_CREATURE:
        for (const std::unique_ptr<Creature>& creature : creatures)
            if (creature->kind == code && !creature->isRemoved())
                return creature.get();
        return nullptr;
    case ENTITY_BUILDING:
        // A building is named by a multiple of five: 110 is looked up, while 111 finds nothing.
        return code % 5 == 0 ? findBuildingOfKind(code) : nullptr;
    case ENTITY_ITEM:
        for (const std::unique_ptr<Item>& item : items)
            if (item->uid == code && !item->isRemoved())
                return item.get();
        return nullptr;
    default:
        return nullptr;
    }
}

void SceneGamePlay::hideArrow(const std::string& name) {
    if (gameMenu)
        gameMenu->remove(name);
}

bool SceneGamePlay::isArrowShown(const std::string& name) {
    return gameMenu && gameMenu->contains(name);
}

void SceneGamePlay::hideAllArrows() {
    // Done outside the menu test, so the spotlight fades even when there is no menu to clear.
    fadeSpotlight();
    if (gameMenu)
        gameMenu->clear();
}

void SceneGamePlay::fadeSpotlight() {
    // Only a spotlight that is showing: one already fading goes on from where it is.
    if (spotState >= 1 && spotState <= 5)
        hideSpotlight();
}

} // namespace grv
