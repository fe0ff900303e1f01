// grv::NotifyControl and grv::UINotifications: the short-lived pointers and messages laid over a
// screen. A notification is a red arrow swinging beside a HUD control, a spot of the farm or a
// farm entity, usually with a hint bubble (grv::Hint) beside it; a hint bubble that slides down
// from the top edge of the HUD, waits and slides back up; or a message that rises from a point
// of the farm and fades.
//
// grv::UINotifications keeps the notifications of one screen in two lists: the shown list,
// whose members all live together, and the queue, whose members are shown one at a time in
// queue order (the others wait invisible and do not age). Its owner calls update once a frame;
// finished notifications are deleted there. The arrows and bubbles are ordinary controls of a
// GUI container ("hud" of the window "gameplay", or a screen's window), which owns them: a
// released notification hands them back to the container (RemoveChild), and destroying a
// notification or the lists leaves them where they are.
//
// All times are the application channel of ruvo::Timer (which the game never pauses): now is its
// accumulated milliseconds, the frame delta its last delta. Arrow images point right with UV
// mode 0; mode n turns them n quarter turns clockwise (1 down, 2 left, 3 up).
//
// A kind-4 notification registers with its entity, which tells it when it goes
// (onEntityRemoved); the next update then releases arrow and bubble. Main thread only.
#pragma once

#include "core/vector.h"
#include "world/entity.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ruvo::GUI {
class Container;
class Control;
class Image;
class MenuManager;
class Window;
} // namespace ruvo::GUI

namespace grv {

class Hint;
class UINotifications;

enum NotifyKind : std::int32_t {
    NOTIFY_STILL = 0,             // arrow and bubble laid out once
    NOTIFY_WORLD_ARROW = 1,       // arrow at a projected world point, swinging along x
    NOTIFY_QUEUED_HINT = 2,       // bubble of the queue: slides in, rests, slides out
    NOTIFY_POINT_ARROW = 3,       // arrow at a world point projected every frame
    NOTIFY_ENTITY_ARROW = 4,      // arrow following a farm entity
    NOTIFY_SCREEN_ARROW = 5,      // arrow at screen pixels; its bubble shows while still
    NOTIFY_CONTROL_ARROW = 6,     // arrow beside a control's rect
    NOTIFY_SCREEN_ARROW_HINT = 7, // arrow at screen pixels with a bubble right of it
    NOTIFY_FLY_MESSAGE = 8,       // message window rising from a world point, fading
};

// Slide states of a queued bubble.
enum NotifySlide : std::int32_t {
    SLIDE_RESTING = 0,
    SLIDE_OUT_START = 1,
    SLIDE_OUT = 2,
    SLIDE_IN_START = 3,
    SLIDE_IN = 4,
};

// Window types of the window builders.
enum NotifyWindow : std::int32_t {
    NOTIFY_WINDOW_HUD = 0,      // "hud" of "gameplay"
    NOTIFY_WINDOW_SHOP = 1,     // "shop"
    NOTIFY_WINDOW_PLANET = 2,   // "planet_menu"
    NOTIFY_WINDOW_CUTSCENE = 3, // "cutscene" (arrowOnWindow only)
    NOTIFY_WINDOW_EXCHANGE = 4, // "collections-exchange"
};

// Where an arrow beside a window's control or pixels stands (arrowOnWindow,
// arrowWithHintOnWindow).
enum NotifyScreenSide : std::int32_t {
    SCREEN_SIDE_NONE = 0, // no arrow, the bubble alone
    SCREEN_SIDE_ABOVE = 1,
    SCREEN_SIDE_RIGHT = 2, // right of it, pointing left
    SCREEN_SIDE_LEFT = 3,  // left of it, pointing right
};

// Where a world arrow stands from its point or entity (arrowAtPoint, arrowAtEntity).
enum NotifyAnchorSide : std::int32_t {
    ANCHOR_ABOVE = 0,
    ANCHOR_BELOW = 1,
    ANCHOR_LEFT = 2,
    ANCHOR_RIGHT = 3,
};

// The bubble every arrow with a text is given, pixels.
constexpr std::int32_t kArrowHintWidth = 330;
constexpr std::int32_t kArrowHintHeight = 150;

class NotifyControl : public IEntityRelatedObjects {
public:
    static constexpr std::uint32_t kDefaultLifetime = 2000;
    static constexpr std::uint32_t kProlongedLifetime = 3000;
    static constexpr float kArrowSize = 64.0f;
    static constexpr float kSwing = 50.0f;
    // The most a frame moves the phase on: 9 ms of progress, whatever the frame rate.
    static constexpr float kMostStep = 0.009f;

    // Fields as a new notification has them; startTime is now; kind 2 starts sliding in.
    NotifyControl(std::int32_t kind, std::string name);
    NotifyControl(const NotifyControl&) = delete;
    NotifyControl& operator=(const NotifyControl&) = delete;
    // Lets go of an entity it still holds (the entity would otherwise tell freed memory when
    // it goes); releases nothing else.
    ~NotifyControl() override;

    // One frame; animate is false while the level's freezing tutorial dialog shows.
    void update(bool animate);
    // Visible, and the life starts again when shown; the same for the bubble and the arrow.
    void setVisible(bool value);
    // Once: arrow and then bubble back to the parent's container, off the entity, the linked
    // notification of a queued bubble released too; then finished.
    void release();
    // The life starts again at 3000 ms; a bubble sliding out slides back in from where it is.
    void prolong();
    // The entity is going: the next update releases the notification.
    void onEntityRemoved() override;

    // --- Fields ----------------------------------------------------------------------------
    void setSlideState(std::int32_t value) { slideState = value; }
    void setName(const std::string& value) { name = value; }
    void setKind(std::int32_t value) { kind = value; }
    void setAnchorSide(std::int32_t value) { anchorSide = value; }
    void setFinished(bool value) { finished = value; }
    void setPosition(const ruvo::Vector3f& value) { position = value; }
    void setArrow(ruvo::GUI::Image* value) { arrow = value; }
    void setHint(ruvo::GUI::Window* value) { hint = value; }
    // Registers with the new entity (after leaving an old one); null only leaves.
    void setEntity(Entity* value);
    void setTarget(ruvo::GUI::Control* value) { target = value; }
    void setLinkedName(const std::string& value) { linkedName = value; }
    void setOwner(UINotifications* value) { owner = value; }
    void setStartTime(std::uint32_t value) { startTime = value; }
    void setLifetime(std::uint32_t value) { lifetime = value; }
    void setPhase(float value) { phase = value; }
    // The window whose container holds the arrow and the bubble.
    void setParent(ruvo::GUI::Window* value) { parent = value; }
    void setScreenSide(std::int32_t value) { screenSide = value; }
    void setLowered(std::int32_t value) { lowered = value; }
    void setHintSize(std::int32_t width, std::int32_t height) {
        hintWidth = width;
        hintHeight = height;
    }

    std::int32_t getSlideState() const { return slideState; }
    const std::string& getName() const { return name; }
    std::int32_t getKind() const { return kind; }
    std::int32_t getAnchorSide() const { return anchorSide; }
    bool isFinished() const { return finished; }
    bool isVisible() const { return visible; }
    const ruvo::Vector3f& getPosition() const { return position; }
    ruvo::GUI::Image* getArrow() const { return arrow; }
    // The bubble (for kind 8 the message window), or null.
    ruvo::GUI::Window* getHintWindow() const { return hint; }
    // The bubble as a hint, or null (a message window is none).
    Hint* getHint() const;
    Entity* getEntity() const { return entity; }
    ruvo::GUI::Control* getTarget() const { return target; }
    const std::string& getLinkedName() const { return linkedName; }
    UINotifications* getOwner() const { return owner; }
    std::uint32_t getStartTime() const { return startTime; }
    std::uint32_t getLifetime() const { return lifetime; }
    float getPhase() const { return phase; }
    ruvo::GUI::Window* getParent() const { return parent; }
    std::int32_t getScreenSide() const { return screenSide; }
    std::int32_t getLowered() const { return lowered; }
    std::int32_t getHintWidth() const { return hintWidth; }
    std::int32_t getHintHeight() const { return hintHeight; }

    // The swing offset of a phase: 0, 50, 0 pixels over one cycle.
    static float swingAt(float phase);

private:
    // The linked notification of a queued bubble in the owner's shown list, or null.
    NotifyControl* linked() const;
    void stepWorldArrow();
    void stepQueuedHint();
    void stepAnchoredArrow(float swing, bool animate);
    void stepScreenArrow(float swing, bool animate);
    void stepControlArrow(float swing, bool animate);
    void stepScreenArrowHint(float swing, bool animate);
    void stepFlyMessage();
    // Kind 4's anchor: the entity's position moved to the side chosen.
    ruvo::Vector3f entityAnchor() const;

    std::int32_t slideState = SLIDE_RESTING;
    std::string name;
    std::int32_t kind = NOTIFY_STILL;
    std::int32_t anchorSide = 0;
    bool finished = false;
    bool visible = true;
    ruvo::Vector3f position;
    ruvo::GUI::Image* arrow = nullptr;    // the container's
    ruvo::GUI::Window* hint = nullptr;    // the container's
    Entity* entity = nullptr;             // registered with, not owned
    ruvo::GUI::Control* target = nullptr; // not owned
    std::string linkedName;
    UINotifications* owner = nullptr;
    std::uint32_t startTime = 0;
    std::uint32_t lifetime = kDefaultLifetime;
    float phase = 0.0f;
    ruvo::GUI::Window* parent = nullptr; // not owned
    std::int32_t screenSide = 0;
    std::int32_t lowered = 0;
    std::int32_t hintWidth = 0;
    std::int32_t hintHeight = 0;
};

class UINotifications {
public:
    static constexpr const char* kArrowTexture = "store/textures/ui/hints/arrow_red";
    static constexpr const char* kFlyMessageTemplate = "store/gui/fly_message_tmpl.ui";
    static constexpr const char16_t* kIngredientsText = u"$buildings_no_ingradients_popup";

    UINotifications() = default;
    UINotifications(const UINotifications&) = delete;
    UINotifications& operator=(const UINotifications&) = delete;
    // Deletes the notifications without releasing them: their controls stay with their
    // containers.
    ~UINotifications();

    // The screen's manager, in which the windows are looked up; not owned.
    void setMenuManager(ruvo::GUI::MenuManager* value) { menuManager = value; }
    ruvo::GUI::MenuManager* getMenuManager() const { return menuManager; }

    // Every shown notification, then the queue; finished ones are deleted, and the queue's
    // new first one is shown.
    void update(bool animate);

    // Exact names, first match in list order.
    bool contains(const std::string& name) const { return find(name) != nullptr; }
    bool containsQueued(const std::string& name) const { return findQueued(name) != nullptr; }
    NotifyControl* find(const std::string& name) const;
    NotifyControl* findQueued(const std::string& name) const;
    // Release and delete every notification of the list.
    void clear();
    void clearQueued();
    // Releases and deletes the first shown notification with the name.
    void remove(const std::string& name);
    // Appended as made by hand (constructor and setters); the lists own them.
    NotifyControl* append(std::unique_ptr<NotifyControl> notification);
    NotifyControl* enqueue(std::unique_ptr<NotifyControl> notification);

    // --- Builders (null when nothing is made: a missing window, or as noted) ---------------
    // A queued notice bubble (layout 14) with an achievement's icon and a text.
    NotifyControl* queueIconHint(const std::string& name, const char16_t* text,
                                 std::int32_t achievement);
    // A queued notice bubble (layout 14) with an entity's icon and a text; the linked
    // notification (may be null) waits hidden with an unlimited life and shows with it.
    NotifyControl* queueTextHint(const std::string& name, const char16_t* text,
                                 std::int32_t entityId, NotifyControl* linked);
    // The missing-ingredients bubble: layout 15 with both icons, or 14 with the first; none
    // when both ids are 0.
    NotifyControl* queueIngredientsHint(const std::string& name, std::int32_t entityId1,
                                        std::int32_t entityId2, NotifyControl* linked);
    // A message rising from a world point; none when the template cannot be read.
    NotifyControl* flyMessage(float x, float y, float z, const char16_t* text);
    // An arrow 100 units beside a world point; none when both ids are 0. A null name is empty.
    NotifyControl* arrowInWorld(float x, float y, float z, std::int32_t entityId1,
                                std::int32_t entityId2, const char* name);
    // An arrow at a world point, on the anchor side (0 above, 1 below, 2 left, 3 right), with a
    // framed text when text is given.
    NotifyControl* arrowAtPoint(const std::string& name, const char16_t* text, float x, float y,
                                float z, std::int32_t anchorSide);
    // An arrow following an entity (none for a null entity); lowered 1 puts the arrow below
    // the anchor while a text shows.
    NotifyControl* arrowAtEntity(const std::string& name, const char16_t* text, Entity* entity,
                                 std::int32_t anchorSide, std::int32_t hintWidth,
                                 std::int32_t hintHeight, std::int32_t lowered);
    // An arrow beside a control of a window (screen side 1 above, 2 right, 3 left; 0 no arrow);
    // a framed text only on the planet menu. Stands at its place at once.
    NotifyControl* arrowOnWindow(std::int32_t windowType, const std::string& name,
                                 const char16_t* text, ruvo::GUI::Control* target,
                                 std::int32_t screenSide);
    // An arrow at window pixels (x, y) of a window, with a text.
    NotifyControl* arrowWithHintOnWindow(std::int32_t windowType, const std::string& name,
                                         const char16_t* text, std::int32_t screenSide,
                                         std::int32_t hintWidth, std::int32_t hintHeight, float x,
                                         float y);
    // An arrow and a text at fractions of the window, laid out once.
    NotifyControl* arrowWithHintOnScreen(float x, float y, const char16_t* text);
    // arrowInWorld without the id test, with a tutorial bubble beside it.
    NotifyControl* arrowWithHintInWorld(float x, float y, float z, const char16_t* text);

    // The layout flyMessage reads (kFlyMessageTemplate unless a test gives another file).
    void setFlyMessageTemplate(std::string path) { flyTemplate = std::move(path); }

    // The window of a window type ("hud" inside "gameplay" for 0), or null (logged).
    ruvo::GUI::Window* windowOf(std::int32_t windowType) const;

    const std::vector<std::unique_ptr<NotifyControl>>& getShown() const { return shown; }
    const std::vector<std::unique_ptr<NotifyControl>>& getQueued() const { return queued; }

private:
    // A red arrow image in the window's container, 64 x 64, visible.
    static ruvo::GUI::Image* makeArrow(ruvo::GUI::Window& window, const char* name);
    // An arrow at a world point, placed by projection.
    static ruvo::GUI::Image* makeProjectedArrow(ruvo::GUI::Window& window,
                                                const ruvo::Vector3f& at);
    // A kind-1 arrow beside a world point, in the window.
    static std::unique_ptr<NotifyControl> worldArrow(ruvo::GUI::Window& window, float x, float y,
                                                     float z, const char* name);
    // A framed text (layout 12, pixels) shown at the arrow's top-left corner.
    static Hint* makeHintAtArrow(ruvo::GUI::Window& window, ruvo::GUI::Image& arrow,
                                 const char16_t* text);
    // A bubble in the window's container with a layout and a text.
    static Hint* makeHint(ruvo::GUI::Window& window, std::int32_t layout, const char16_t* text);
    // The queue builders' common steps.
    NotifyControl* queueHint(const std::string& name, Hint* hint, ruvo::GUI::Window& parent,
                             NotifyControl* linked, std::uint32_t lifetime);
    // A kind 3 or 4 arrow projected from at, with a framed text when text is given.
    static std::unique_ptr<NotifyControl>
    anchoredArrow(std::int32_t kind, const std::string& name, const char16_t* text,
                  ruvo::GUI::Window& window, const ruvo::Vector3f& at, std::int32_t anchorSide);
    // Appended to the shown list with its arrow brought to the front.
    NotifyControl* appendInFront(std::unique_ptr<NotifyControl> notification);

    ruvo::GUI::MenuManager* menuManager = nullptr; // not owned
    std::string flyTemplate = kFlyMessageTemplate;
    std::vector<std::unique_ptr<NotifyControl>> shown;
    std::vector<std::unique_ptr<NotifyControl>> queued;
};

} // namespace grv
