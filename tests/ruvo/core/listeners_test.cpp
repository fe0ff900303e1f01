// The listener bases: default bodies, registering and removing callback entries, destruction,
// re-attaching, and activity codes in construction order.
#include "core/listener.h"

#include "core/device_manager.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace ruvo;

namespace {

// Records the name of each call in order of arrival. Key and close events are not overridden and
// would reach the base bodies, which log an error.
class PointerListener : public IListener {
public:
    void onPointerMove(std::int32_t, std::int32_t) override { events.push_back("move"); }
    void onPointerUp(std::int32_t, std::int32_t, std::int32_t) override { events.push_back("up"); }
    void onPointerDown(std::int32_t, std::int32_t, std::int32_t) override {
        events.push_back("down");
    }
    void onApplicationInit() override { events.push_back("init"); }
    void onApplicationDraw() override { events.push_back("draw"); }
    std::vector<std::string> events;
};

// The flag of dispatchPointerButton is true for a release, so this sends move, down, up, the order
// the tests expect in the events.
void sendPointerEvents(DeviceManager& device) {
    device.dispatchPointerMove(1, 2);
    device.dispatchPointerButton(false, BUTTON_LEFT, 1, 2);
    device.dispatchPointerButton(true, BUTTON_LEFT, 1, 2);
}

// Constructing one is enough to receive codes, with no attach or register call. The log is held by
// reference and must outlive the object.
class Activity : public DeviceMessageListener {
public:
    Activity(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void onDeviceMessage(std::int32_t code) override { log.push_back(name + std::to_string(code)); }

private:
    std::vector<std::string>& log;
    std::string name;
};

} // namespace

// The base bodies can be called, so a subclass may override just the events it registers for; one
// it forgets shows up as an error in the log. The listener needs no device for this.
TEST(IListener, DefaultBodiesLogTheirMissingDefinition) {
    IListener listener;
    testsupport::LogCapture log;
    EXPECT_TRUE(listener.isEnabled());
    listener.onPointerMove(1, 2);
    listener.onPointerUp(1, 2, 1);
    listener.onPointerDown(1, 2, 1);
    listener.onKeyUp(65);
    listener.onKeyDown(65);
    listener.onApplicationInit();
    listener.onApplicationDraw();
    listener.onApplicationClose();
    for (const char* name :
         {"onPointerMove", "onPointerUp", "onPointerDown", "onKeyUp", "onKeyDown",
          "onApplicationInit", "onApplicationDraw", "onApplicationClose"})
        EXPECT_EQ(log.count(std::string("<li class=\"error\">IListener::") + name +
                            "() Virtual method reached. Missing definition\n"),
                  1)
            << name;
}

TEST(IListener, RegisteredPointerEventsArriveUntilUnregistered) {
    DeviceManager device;
    PointerListener listener;
    listener.registerPointerEvents(&listener); // detached: nothing happens
    EXPECT_TRUE(device.getCallbacks().empty());

    listener.attach(&device);
    listener.registerPointerEvents(&listener);
    // The entries stand as released, pressed, moved, yet the calls below arrive as move, down, up:
    // the dispatches set the order, not the places in the list.
    ASSERT_EQ(device.getCallbacks().size(), 3u);
    EXPECT_EQ(device.getCallbacks()[0].event, EVENT_POINTER_RELEASED);
    EXPECT_EQ(device.getCallbacks()[1].event, EVENT_POINTER_PRESSED);
    EXPECT_EQ(device.getCallbacks()[2].event, EVENT_POINTER_MOVED);
    sendPointerEvents(device);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"move", "down", "up"}));

    listener.unregisterAll();
    listener.events.clear();
    sendPointerEvents(device);
    EXPECT_TRUE(listener.events.empty());
    EXPECT_TRUE(device.getCallbacks().empty());
}

TEST(IListener, RegisteringTwiceLeavesTheFirstEntriesBehind) {
    DeviceManager device;
    PointerListener listener;
    listener.attach(&device);
    listener.registerPointerEvents(&listener);
    listener.registerPointerEvents(&listener);
    // A listener remembers just its latest entries, so the second registration makes it lose track
    // of the first three. Call unregisterAll before registering again.
    listener.unregisterAll(); // removes the second three only
    EXPECT_EQ(device.getCallbacks().size(), 3u);
    sendPointerEvents(device);
    // The entries left behind still work, and each event arrives once because one set remains.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"move", "down", "up"}));
    // The listener is destroyed before the device and would not remove these three entries itself,
    // so they are dropped while it is still alive.
    device.clearCallbacks();
}

TEST(IListener, ApplicationAndDrawEventsAndTheirPlaces) {
    DeviceManager device;
    PointerListener first, second;
    first.attach(&device);
    second.attach(&device);
    first.registerApplicationEvents(&first);
    first.registerDrawEvent(&first, false);
    // True puts the entry at the front, ahead of everything registered earlier, so second draws
    // before first; false appends it at the end.
    second.registerDrawEvent(&second, true);
    ASSERT_EQ(device.getCallbacks().size(), 4u);
    EXPECT_EQ(device.getCallbacks()[0].event, EVENT_APPLICATION_DRAW); // at the front
    EXPECT_EQ(device.getCallbacks()[1].event, EVENT_APPLICATION_INIT);
    EXPECT_EQ(device.getCallbacks()[2].event, EVENT_APPLICATION_CLOSE);
    device.dispatchApplicationInit();
    device.dispatchApplicationDraw();
    EXPECT_EQ(first.events, (std::vector<std::string>{"init", "draw"}));
    // No init here, as second registered for drawing only.
    EXPECT_EQ(second.events, std::vector<std::string>{"draw"});
}

TEST(IListener, DestructionAndReattachingRemoveTheEntries) {
    DeviceManager device, other;
    auto listener = std::make_unique<PointerListener>();
    listener->attach(&device);
    listener->registerPointerEvents(listener.get());
    listener->registerApplicationEvents(listener.get());
    listener->attach(&other); // leaves nothing behind on the first device
    EXPECT_TRUE(device.getCallbacks().empty());
    listener->registerPointerEvents(listener.get());
    // Three, not five: attaching to another device drops the application entries too and carries
    // nothing over, so each kind of event must be registered again.
    EXPECT_EQ(other.getCallbacks().size(), 3u);
    listener.reset();
    EXPECT_TRUE(other.getCallbacks().empty());
    sendPointerEvents(other); // would reach a dead listener if an entry were left
}

TEST(DeviceMessageListener, CodesArriveInConstructionOrder) {
    // Activity objects are never given a device, so the messages have to go through the shared
    // instance.
    DeviceManager& device = DeviceManager::getInstance();
    std::vector<std::string> log;
    auto first = std::make_unique<Activity>(log, "first");
    Activity second(log, "second");
    device.handleMessage(win::WM_WTSSESSION_CHANGE, win::WTS_SESSION_LOCK, 0);
    EXPECT_TRUE(device.isLocked());
    // Destroying a listener takes it off the list, so the unlock below reaches second alone.
    first.reset();
    device.handleMessage(win::WM_WTSSESSION_CHANGE, win::WTS_SESSION_UNLOCK, 0);
    EXPECT_FALSE(device.isLocked());
    // The device is already unlocked, so a repeated unlock sends no code.
    device.handleMessage(win::WM_WTSSESSION_CHANGE, win::WTS_SESSION_UNLOCK, 0); // no change
    // Locking sends code 1 and unlocking code 2. Both listeners get the 1, in the order they were
    // built.
    EXPECT_EQ(log, (std::vector<std::string>{"first1", "second1", "second2"}));
    // The code reads 0 again after the messages, although 2 was the last one sent, so listeners
    // must take it from their argument.
    EXPECT_EQ(device.getActivityCode(), 0);
}
