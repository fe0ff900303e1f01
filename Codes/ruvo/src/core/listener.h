// The listener bases through which objects receive device events and activity notices from
// ruvo::DeviceManager. ruvo::IListener offers the pointer, key and application operations with
// logging defaults and keeps the ids of the callback entries it registered, which it removes on
// request and when destroyed. ruvo::DeviceMessageListener receives activity codes; making one
// enters it in the device manager's activity list. Main thread only.
#pragma once

#include <cstdint>

namespace ruvo {

class DeviceManager;

enum ActivityCode : std::int32_t {
    ACTIVITY_DESKTOP_LOCKED = 1,
    ACTIVITY_DESKTOP_UNLOCKED = 2,
    ACTIVITY_FOCUS_GAINED = 3,
    ACTIVITY_FOCUS_LOST = 4,
};

class IListener {
public:
    IListener() = default;
    IListener(const IListener&) = delete;
    IListener& operator=(const IListener&) = delete;
    // Removes all its entries.
    virtual ~IListener();

    virtual bool isEnabled();
    // The defaults write "IListener::<name>() Virtual method reached. Missing definition".
    virtual void onPointerMove(std::int32_t x, std::int32_t y);
    virtual void onPointerUp(std::int32_t x, std::int32_t y, std::int32_t button);
    virtual void onPointerDown(std::int32_t x, std::int32_t y, std::int32_t button);
    // The device manager never calls these two: keys reach plain functions only.
    virtual void onKeyUp(std::int32_t key);
    virtual void onKeyDown(std::int32_t key);
    virtual void onApplicationInit();
    virtual void onApplicationDraw();
    virtual void onApplicationClose();
    // Removes all its entries, then remembers the device.
    virtual void attach(DeviceManager* device);

    // Each does nothing while no device is attached.
    // Events 2, 3 and 1, at the end of the list.
    void registerPointerEvents(IListener* target);
    // Events 4 and 6, at the end of the list.
    void registerApplicationEvents(IListener* target);
    void registerDrawEvent(IListener* target, bool front);
    // Removes every entry whose id it holds; the device stays attached.
    void unregisterAll();

protected:
    DeviceManager* device = nullptr;
    std::int32_t moveId = 0;
    std::int32_t upId = 0;
    std::int32_t downId = 0;
    std::int32_t spareIds[2] = {0, 0}; // never set; removed like the others
    std::int32_t initId = 0;
    std::int32_t closeId = 0;
    std::int32_t drawId = 0;
};

class DeviceMessageListener {
public:
    // Enters the object at the end of the device manager's activity list.
    DeviceMessageListener();
    DeviceMessageListener(const DeviceMessageListener&) = delete;
    DeviceMessageListener& operator=(const DeviceMessageListener&) = delete;
    virtual ~DeviceMessageListener();

    // code: an ActivityCode.
    virtual void onDeviceMessage(std::int32_t code) = 0;
};

} // namespace ruvo
