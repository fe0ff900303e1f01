// The notifications of a screen: the shown list and the queue, their frame, look-ups and
// removal, and the builders.
#include "ui/notifications.h"

#include "core/device_manager.h"
#include "core/logger.h"
#include "core/rect.h"
#include "gui/container.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "ui/hint.h"

#include <utility>

namespace grv {

using ruvo::GUI::Container;
using ruvo::GUI::Image;
using ruvo::GUI::Window;

namespace {

// Keeps a screen's notifications in two owning lists, those shown together and a queue that shows
// its head, and builds the controls they steer. A builder finds the parent window, hangs an arrow
// or a hint in its container, hands both to a NotifyControl and moves that into a list; the caller
// gets a borrowed pointer, or null when the window is missing. update advances both lists, drops
// what has finished and brings up the next in the queue. Removal takes an entry out of its list
// before releasing it.
ruvo::Logger& logger() {
    return ruvo::Logger::getInstance();
}

float screenWidth() {
    return float(ruvo::DeviceManager::getInstance().getWidth());
}

float screenHeight() {
    return float(ruvo::DeviceManager::getInstance().getHeight());
}

// The first notification of a list with the name.
NotifyControl* firstNamed(const std::vector<std::unique_ptr<NotifyControl>>& list,
                          const std::string& name) {
    // Names need not be unique, since adding tests for none: the oldest match wins. Notifications
    // made without a name share the empty one.
    for (const std::unique_ptr<NotifyControl>& notification : list)
        if (notification->getName() == name)
            return notification.get();
    return nullptr;
}

void releaseAll(std::vector<std::unique_ptr<NotifyControl>>& list) {
    // Taken out first: a release may look its partner up in the lists.
    std::vector<std::unique_ptr<NotifyControl>> gone = std::move(list);
    // From here on the member list is empty, so a look-up made during a release finds none of the
    // entries that are going.
    list.clear();
    // Each entry is released before the first one is destroyed, which happens when gone leaves its
    // scope. Entries that refer to one another therefore still exist during the loop.
    for (std::unique_ptr<NotifyControl>& notification : gone)
        notification->release();
}

// Setting the field alone leaves the image's texture coordinates as they were; UpdateUV works them
// out for the new mode.
void setUvMode(Image& image, std::int32_t mode) {
    image.uvMode = mode;
    image.UpdateUV();
}

// The arrow's UV mode for a screen side: 1 up, 2 left, 3 right.
std::int32_t uvModeForSide(std::int32_t side) {
    // Side 3 has no case of its own: it gets mode 0 together with any value that is not 1 or 2.
    return side == 1 ? 3 : side == 2 ? 2 : 0;
}

// The HUD is missing here on purpose of windowOf, which handles it apart because it lies inside
// another window. Null for an unknown type ends in windowOf's error message.
const char* windowName(std::int32_t type) {
    switch (type) {
    case NOTIFY_WINDOW_SHOP:
        return "shop";
    case NOTIFY_WINDOW_PLANET:
        return "planet_menu";
    case NOTIFY_WINDOW_CUTSCENE:
        return "cutscene";
    case NOTIFY_WINDOW_EXCHANGE:
        return "collections-exchange";
    default:
        return nullptr;
    }
}

} // namespace

UINotifications::~UINotifications() = default;

// --- The frame ------------------------------------------------------------------------------

void UINotifications::update(bool animate) {
    // The index moves on only when the entry stays, because an erase shifts the next one into the
    // same place: with b gone from a, b, c, c is at 1 and is updated next. An index also survives
    // a list that grows during an update, which an iterator would not.
    for (std::size_t i = 0; i < shown.size();) {
        shown[i]->update(animate);
        if (shown[i]->isFinished())
            shown.erase(shown.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
    for (std::size_t i = 0; i < queued.size();) {
        // Waiting entries are updated along with the head, so one of them may finish before its
        // turn comes.
        queued[i]->update(animate);
        if (!queued[i]->isFinished()) {
            ++i;
            continue;
        }
        queued.erase(queued.begin() + std::ptrdiff_t(i));
        // After the head has gone, this shows its successor. When an entry further back has
        // finished, the head is visible already and the call merely repeats that.
        if (!queued.empty())
            queued.front()->setVisible(true);
    }
}

// --- Look-ups and removal -------------------------------------------------------------------

NotifyControl* UINotifications::find(const std::string& name) const {
    // Searches the shown list alone; a notification that was queued is found through findQueued.
    return firstNamed(shown, name);
}

NotifyControl* UINotifications::findQueued(const std::string& name) const {
    return firstNamed(queued, name);
}

void UINotifications::clear() {
    // The queue is left as it is; a screen that wants both lists empty has to call clearQueued
    // too.
    releaseAll(shown);
}

void UINotifications::clearQueued() {
    releaseAll(queued);
}

void UINotifications::remove(const std::string& name) {
    for (auto it = shown.begin(); it != shown.end(); ++it)
        if ((*it)->getName() == name) {
            // Moved out and erased before the release, for the same reason as in releaseAll: the
            // release may search the lists. The erase makes the iterator invalid, so the loop has
            // to end here, and a second notification of that name stays.
            std::unique_ptr<NotifyControl> gone = std::move(*it);
            shown.erase(it);
            gone->release();
            return;
        }
}

NotifyControl* UINotifications::append(std::unique_ptr<NotifyControl> notification) {
    shown.push_back(std::move(notification));
    // The list keeps ownership. The pointer stays good while the list grows, since only the
    // unique_ptr is moved, and ends when update, remove or clear drops the entry.
    return shown.back().get();
}

NotifyControl* UINotifications::enqueue(std::unique_ptr<NotifyControl> notification) {
    // Visibility is not touched here; queueHint has to settle it beforehand, while it can still
    // see whether the queue was empty.
    queued.push_back(std::move(notification));
    return queued.back().get();
}

// --- Builders' parts ------------------------------------------------------------------------

Window* UINotifications::windowOf(std::int32_t type) const {
    // Without a menu manager the answer is null and nothing is logged, unlike a window that cannot
    // be found.
    if (!menuManager)
        return nullptr;
    // The HUD is no entry of its own: it is a child of the window "gameplay", so it takes two
    // look-ups, and a child of that name that is not a window counts as missing.
    if (type == NOTIFY_WINDOW_HUD) {
        const ruvo::GUI::Scheme::Entry* entry = menuManager->findEntry("gameplay");
        Window* hud = nullptr;
        if (entry && entry->window)
            hud = dynamic_cast<Window*>(entry->window->GetContainer()->FindChild("hud"));
        if (!hud)
            logger().error("UINotifications: no window 'hud' in 'gameplay'\n");
        return hud;
    }
    const char* name = windowName(type);
    const ruvo::GUI::Scheme::Entry* entry = name ? menuManager->findEntry(name) : nullptr;
    // An unknown type and a window that is not loaded meet here and give the same message, with
    // the type's number.
    if (!entry || !entry->window) {
        logger().error("UINotifications: no window of type %d\n", type);
        return nullptr;
    }
    return entry->window;
}

Image* UINotifications::makeArrow(Window& window, const char* name) {
    Container* container = window.GetContainer();
    auto* arrow = new Image(name, container);
    arrow->SetImage(kArrowTexture);
    // Pixels, which suits absolute and projected arrows. arrowWithHintOnScreen places by fractions
    // and therefore sets the size again.
    arrow->SetWidth(NotifyControl::kArrowSize);
    arrow->SetHeight(NotifyControl::kArrowSize);
    arrow->SetVisible(true);
    container->AddChild(arrow);
    return arrow;
}

// Makes the hint, adds it to the window and fills it. Where it stands and how it is positioned is
// left to the caller.
Hint* UINotifications::makeHint(Window& window, std::int32_t layout, const char16_t* text) {
    Container* container = window.GetContainer();
    auto* hint = new Hint(container);
    container->AddChild(hint);
    hint->setLayout(layout);
    // The text as an argument: a "%" in it is no directive ("$" keys are still localised).
    if (text)
        hint->setText(u"%s", text);
    return hint;
}

Image* UINotifications::makeProjectedArrow(Window& window, const ruvo::Vector3f& at) {
    Image* arrow = makeArrow(window, nullptr);
    arrow->set_positioning(ruvo::GUI::POSITIONING_PROJECTED);
    // In projected positioning these three are world coordinates, as in the map menu's panels.
    arrow->set_left(at.x);
    arrow->set_top(at.y);
    arrow->SetZ(at.z);
    return arrow;
}

Hint* UINotifications::makeHintAtArrow(Window& window, Image& arrow, const char16_t* text) {
    Hint* hint = makeHint(window, HINT_PLAIN, text);
    // The arrow must already be in its container and in place, because its rectangle is read once,
    // here. The hint starts at the arrow's upper left corner and is not tied to it by this
    // function.
    const ruvo::Rect a = arrow.GetAbsoluteRect();
    hint->set_positioning(ruvo::GUI::POSITIONING_ABSOLUTE);
    hint->set_left(a.left);
    hint->set_top(a.top);
    hint->SetVisible(true);
    return hint;
}

std::unique_ptr<NotifyControl> UINotifications::worldArrow(Window& window, float x, float y,
                                                           float z, const char* name) {
    // 100 units to the side of the point, pointing at it.
    const ruvo::Vector3f at{x > 0.0f ? x - 100.0f : x + 100.0f, y, z};
    Image* arrow = makeProjectedArrow(window, at);
    // A point at x = 250 puts the arrow at 150 with the mode the image starts with. A point at x =
    // -40 puts it at 60, on the other side, so the mode is changed to make it face the point. Zero
    // counts with the negative side.
    if (x <= 0.0f)
        setUvMode(*arrow, 2);
    // A std::string must not be made from null, so a missing name becomes an empty one.
    auto notification = std::make_unique<NotifyControl>(NOTIFY_WORLD_ARROW, name ? name : "");
    notification->setArrow(arrow);
    notification->setParent(&window);
    // This is the arrow's shifted place, not the point it marks; arrowWithHintInWorld measures its
    // hint's place from it.
    notification->setPosition(at);
    return notification;
}

std::unique_ptr<NotifyControl>
UINotifications::anchoredArrow(std::int32_t kind, const std::string& name, const char16_t* text,
                               Window& window, const ruvo::Vector3f& at, std::int32_t anchorSide) {
    // The part shared by point and entity arrows. What the arrow is bound to, a position or an
    // entity, is set by the caller afterwards.
    Image* arrow = makeProjectedArrow(window, at);
    auto notification = std::make_unique<NotifyControl>(kind, name);
    notification->setArrow(arrow);
    notification->setParent(&window);
    notification->setAnchorSide(anchorSide);
    notification->setLifetime(0);
    if (text)
        notification->setHint(makeHintAtArrow(window, *arrow, text));
    return notification;
}

NotifyControl* UINotifications::appendInFront(std::unique_ptr<NotifyControl> notification) {
    // The argument is empty after the move, so the arrow is reached through the returned pointer.
    // A notification built for screen side 0 has no arrow and nothing to raise.
    NotifyControl* made = append(std::move(notification));
    if (made->getArrow())
        made->getArrow()->BringToFront();
    return made;
}

NotifyControl* UINotifications::queueHint(const std::string& name, Hint* hint, Window& parent,
                                          NotifyControl* linked, std::uint32_t lifetime) {
    hint->set_positioning(ruvo::GUI::POSITIONING_PERCENTS);
    // Places are fractions here: a hint 0.25 wide starts at 0.75 and so ends at the right edge.
    hint->set_left(1.0f - hint->GetWidth());
    hint->set_top(0.0f);
    auto notification = std::make_unique<NotifyControl>(NOTIFY_QUEUED_HINT, name);
    notification->setHint(hint);
    notification->setParent(&parent);
    notification->setLifetime(lifetime);
    notification->setOwner(this);
    // Has to be read before this entry joins the queue. The first one is visible at once; later
    // ones stay hidden until update brings them to the head.
    notification->setVisible(queued.empty());
    if (linked) {
        // The partner is remembered by name, not by pointer, so nothing dangles if it is removed
        // in the meantime. It is hidden as soon as this hint is queued, even if the hint itself
        // still has to wait for its turn.
        notification->setLinkedName(linked->getName());
        linked->setLifetime(0);
        linked->setVisible(false);
    }
    return enqueue(std::move(notification));
}

// --- Builders -------------------------------------------------------------------------------

NotifyControl* UINotifications::queueIconHint(const std::string& name, const char16_t* text,
                                              std::int32_t achievement) {
    // Asked for before anything is made, so a missing window leaves no half-built control behind.
    Window* parent = windowOf(NOTIFY_WINDOW_HUD);
    if (!parent)
        return nullptr;
    Hint* hint = makeHint(*parent, HINT_NOTICE, text);
    hint->setAchievementIcon(achievement);
    return queueHint(name, hint, *parent, nullptr, NotifyControl::kProlongedLifetime);
}

NotifyControl* UINotifications::queueTextHint(const std::string& name, const char16_t* text,
                                              std::int32_t entityId, NotifyControl* linked) {
    Window* parent = windowOf(NOTIFY_WINDOW_HUD);
    if (!parent)
        return nullptr;
    Hint* hint = makeHint(*parent, HINT_NOTICE, text);
    hint->setIcon1(entityId);
    return queueHint(name, hint, *parent, linked, NotifyControl::kProlongedLifetime);
}

NotifyControl* UINotifications::queueIngredientsHint(const std::string& name,
                                                     std::int32_t entityId1, std::int32_t entityId2,
                                                     NotifyControl* linked) {
    // Id 0 stands for no ingredient; with two of them there is nothing to show.
    if (entityId1 == 0 && entityId2 == 0)
        return nullptr;
    Window* parent = windowOf(NOTIFY_WINDOW_HUD);
    if (!parent)
        return nullptr;
    // The layout with two pictures is taken only when both ids are set, and its second picture is
    // icon 3, not icon 2.
    const bool both = entityId1 != 0 && entityId2 != 0;
    Hint* hint = makeHint(*parent, both ? HINT_NOTICE_TWO : HINT_NOTICE, kIngredientsText);
    hint->setIcon1(entityId1);
    if (both)
        hint->setIcon3(entityId2);
    // Uses the default lifetime, where the text and achievement hints use the prolonged one.
    return queueHint(name, hint, *parent, linked, NotifyControl::kDefaultLifetime);
}

NotifyControl* UINotifications::flyMessage(float x, float y, float z, const char16_t* text) {
    // windowOf also gives null when there is no menu manager, which is why menuManager is used
    // below without a test of its own.
    Window* parent = windowOf(NOTIFY_WINDOW_HUD);
    if (!parent)
        return nullptr;
    // The manager has logged a template it could not read.
    Window* message = menuManager->loadTemplateWindow(flyTemplate, "message", nullptr);
    if (!message)
        return nullptr;
    Container* container = parent->GetContainer();
    // The template's window is loaded apart from the HUD, so it is joined to it in both
    // directions: the parent is set here, and the child is added below.
    message->SetParent(container);
    // A template without a label "count" is accepted and simply shows no text. A null text becomes
    // an empty one, because "%s" needs a string.
    if (auto* count = dynamic_cast<ruvo::GUI::Label*>(message->GetContainer()->FindChild("count")))
        count->SetText(u"%s", text ? text : u"");
    container->AddChild(message);
    auto notification = std::make_unique<NotifyControl>(NOTIFY_FLY_MESSAGE, "");
    // The message window takes the hint's place in the notification, which has no arrow here.
    notification->setHint(message);
    notification->setParent(parent);
    notification->setPosition({x, y, z});
    notification->setLifetime(0);
    return append(std::move(notification));
}

NotifyControl* UINotifications::arrowInWorld(float x, float y, float z, std::int32_t entityId1,
                                             std::int32_t entityId2, const char* name) {
    // The ids decide whether there is an arrow at all: two zeros give none.
    if (entityId1 == 0 && entityId2 == 0)
        return nullptr;
    Window* parent = windowOf(NOTIFY_WINDOW_HUD);
    if (!parent)
        return nullptr;
    return append(worldArrow(*parent, x, y, z, name));
}

NotifyControl* UINotifications::arrowAtPoint(const std::string& name, const char16_t* text, float x,
                                             float y, float z, std::int32_t anchorSide) {
    Window* parent = windowOf(NOTIFY_WINDOW_HUD);
    if (!parent)
        return nullptr;
    std::unique_ptr<NotifyControl> notification =
        anchoredArrow(NOTIFY_POINT_ARROW, name, text, *parent, {x, y, z}, anchorSide);
    // anchoredArrow has placed the arrow but not told the notification where; an entity arrow gets
    // its entity at this step instead.
    notification->setPosition({x, y, z});
    return appendInFront(std::move(notification));
}

NotifyControl* UINotifications::arrowAtEntity(const std::string& name, const char16_t* text,
                                              Entity* entity, std::int32_t anchorSide,
                                              std::int32_t hintWidth, std::int32_t hintHeight,
                                              std::int32_t lowered) {
    if (!entity)
        return nullptr;
    Window* parent = windowOf(NOTIFY_WINDOW_HUD);
    if (!parent)
        return nullptr;
    // The arrow starts 200 units above the entity: one at z = 50 gets its arrow at 250. This is
    // the place at the moment of building, so the entity itself is handed over as well.
    const ruvo::Vector3f p = entity->getPosition();
    std::unique_ptr<NotifyControl> notification = anchoredArrow(
        NOTIFY_ENTITY_ARROW, name, text, *parent, {p.x, p.y, p.z + 200.0f}, anchorSide);
    // No test for null is needed, since anchoredArrow gives each notification an arrow.
    setUvMode(*notification->getArrow(), 1);
    notification->setEntity(entity);
    notification->setHintSize(hintWidth, hintHeight);
    notification->setLowered(lowered);
    return appendInFront(std::move(notification));
}

NotifyControl* UINotifications::arrowOnWindow(std::int32_t windowType, const std::string& name,
                                              const char16_t* text, ruvo::GUI::Control* target,
                                              std::int32_t screenSide) {
    Window* parent = windowOf(windowType);
    if (!parent)
        return nullptr;
    auto notification = std::make_unique<NotifyControl>(NOTIFY_CONTROL_ARROW, name);
    notification->setParent(parent);
    notification->setTarget(target);
    notification->setScreenSide(screenSide);
    notification->setHintSize(330, 150);
    notification->setLifetime(0);
    // Side 0 asks for no arrow; the notification is still made and added to the list.
    if (screenSide != 0) {
        Image* arrow = makeArrow(*parent, name.c_str());
        arrow->SetZ(0.0f);
        arrow->set_positioning(ruvo::GUI::POSITIONING_ABSOLUTE);
        setUvMode(*arrow, uvModeForSide(screenSide));
        notification->setArrow(arrow);
    }
    // Of the windows, the planet menu alone gets a hint here; with another type the text is not
    // shown.
    if (windowType == NOTIFY_WINDOW_PLANET && text) {
        Hint* hint = makeHint(*parent, HINT_PLAIN, text);
        hint->SetVisible(true);
        hint->set_positioning(ruvo::GUI::POSITIONING_ABSOLUTE);
        notification->setHint(hint);
    }
    // At its place at once, before the first frame draws it.
    notification->update(false);
    return appendInFront(std::move(notification));
}

NotifyControl* UINotifications::arrowWithHintOnWindow(std::int32_t windowType,
                                                      const std::string& name, const char16_t* text,
                                                      std::int32_t screenSide,
                                                      std::int32_t hintWidth,
                                                      std::int32_t hintHeight, float x, float y) {
    Window* parent = windowOf(windowType);
    if (!parent)
        return nullptr;
    const bool planet = windowType == NOTIFY_WINDOW_PLANET;
    auto notification = std::make_unique<NotifyControl>(
        planet ? NOTIFY_SCREEN_ARROW_HINT : NOTIFY_SCREEN_ARROW, name);
    notification->setParent(parent);
    notification->setPosition({x, y, 0.0f});
    notification->setScreenSide(screenSide);
    notification->setHintSize(hintWidth, hintHeight);
    notification->setLifetime(0);
    if (screenSide != 0) {
        Image* arrow = makeArrow(*parent, nullptr);
        arrow->set_positioning(ruvo::GUI::POSITIONING_ABSOLUTE);
        // For side 3 the arrow begins 64 pixels left of x, for the others at x itself: x = 500
        // gives 436 or 500. In height it begins 32 pixels above y.
        arrow->set_left(screenSide == 3 ? x - 64.0f : x);
        arrow->set_top(y - 32.0f);
        arrow->SetZ(0.0f);
        setUvMode(*arrow, uvModeForSide(screenSide));
        notification->setArrow(arrow);
    }
    // The hint gets a layout but no place. Position, side and size were left with the notification
    // above.
    if (text) {
        Hint* hint = makeHint(*parent, planet ? HINT_PLAIN : HINT_TUTORIAL, text);
        hint->SetVisible(true);
        hint->set_positioning(ruvo::GUI::POSITIONING_ABSOLUTE);
        notification->setHint(hint);
    }
    return appendInFront(std::move(notification));
}

NotifyControl* UINotifications::arrowWithHintOnScreen(float x, float y, const char16_t* text) {
    Window* parent = windowOf(NOTIFY_WINDOW_HUD);
    if (!parent)
        return nullptr;
    const float w = screenWidth(), h = screenHeight();
    // Tested before the divisions below, and before any control is made.
    if (w <= 0.0f || h <= 0.0f)
        return nullptr;
    Image* arrow = makeArrow(*parent, nullptr);
    arrow->set_positioning(ruvo::GUI::POSITIONING_PERCENTS);
    // makeArrow has set pixels, while this positioning counts in fractions of the screen, so the
    // size is converted: 100 pixels on a screen 1000 wide are 0.1.
    arrow->SetWidth(NotifyControl::kArrowSize / w);
    arrow->SetHeight(NotifyControl::kArrowSize / h);
    // The arrow stands 100 pixels from the point, towards the middle of the screen. With w = 1000,
    // x = 0.8 gives 0.7 and x = 0.2 gives 0.3; exactly 0.5 goes to the right.
    arrow->set_left(x > 0.5f ? x - 100.0f / w : x + 100.0f / w);
    arrow->set_top(y);
    setUvMode(*arrow, 1);
    Hint* hint = makeHint(*parent, HINT_ARROW_TEXT, text);
    hint->set_positioning(ruvo::GUI::POSITIONING_PERCENTS);
    // Measured from the arrow and not from the point, so the arrow must have been placed first: an
    // arrow at 0.7 on that screen puts the hint at 0.8.
    hint->set_left(arrow->GetX() + 100.0f / w);
    hint->set_top(y - 0.08f);
    auto notification = std::make_unique<NotifyControl>(NOTIFY_STILL, "");
    notification->setArrow(arrow);
    notification->setHint(hint);
    notification->setParent(parent);
    // Here the position is the point that was asked for, unlike in worldArrow, which keeps the
    // arrow's place.
    notification->setPosition({x, y, 0.0f});
    return append(std::move(notification));
}

NotifyControl* UINotifications::arrowWithHintInWorld(float x, float y, float z,
                                                     const char16_t* text) {
    Window* parent = windowOf(NOTIFY_WINDOW_HUD);
    if (!parent)
        return nullptr;
    std::unique_ptr<NotifyControl> notification = worldArrow(*parent, x, y, z, nullptr);
    Hint* hint = makeHint(*parent, HINT_TUTORIAL, text);
    hint->set_positioning(ruvo::GUI::POSITIONING_PROJECTED);
    // Counted in world units from the arrow's place, always towards larger x: a point at 250 has
    // its arrow at 150 and the hint at 150 + 80 + 330 = 560. For a point at -40 they are at 60 and
    // 470.
    hint->set_left(notification->getPosition().x + 80.0f + 330.0f);
    hint->set_top(y);
    hint->SetZ(z);
    notification->setHint(hint);
    return append(std::move(notification));
}

} // namespace grv
