// The listener bases: default bodies, registration and removal of callback entries.
#include "core/listener.h"

#include "core/device_manager.h"
#include "core/logger.h"

namespace ruvo {

namespace {

// Hooks objects up to device events by asking the attached DeviceManager for callback entries and
// keeping the returned ids as the handles for removing them. attach has to come first, since the
// register methods return silently without a device. The event handlers here only log an error, so
// a class overrides those it registers for. DeviceMessageListener goes through the DeviceManager
// singleton instead and keeps no id.
void missingDefinition(const char* operation) {
    Logger::getInstance().error("IListener::%s() Virtual method reached. Missing definition\n",
                                operation);
}

} // namespace

IListener::~IListener() {
    // A listener that still holds ids calls into its device here, so the device must outlive it.
    unregisterAll();
}

bool IListener::isEnabled() {
    return true;
}

void IListener::onPointerMove(std::int32_t, std::int32_t) {
    missingDefinition("onPointerMove");
}

void IListener::onPointerUp(std::int32_t, std::int32_t, std::int32_t) {
    missingDefinition("onPointerUp");
}

void IListener::onPointerDown(std::int32_t, std::int32_t, std::int32_t) {
    missingDefinition("onPointerDown");
}

void IListener::onKeyUp(std::int32_t) {
    missingDefinition("onKeyUp");
}

void IListener::onKeyDown(std::int32_t) {
    missingDefinition("onKeyDown");
}

void IListener::onApplicationInit() {
    missingDefinition("onApplicationInit");
}

void IListener::onApplicationDraw() {
    missingDefinition("onApplicationDraw");
}

void IListener::onApplicationClose() {
    missingDefinition("onApplicationClose");
}

void IListener::attach(DeviceManager* newDevice) {
    // The ids belong to the old device and must be removed through it before the pointer changes.
    unregisterAll();
    device = newDevice;
}

void IListener::registerPointerEvents(IListener* target) {
    if (!device)
        return;
    // The ids stay with this object even when target is another one, so destroying this object
    // ends the target's events. A second call overwrites them; call unregisterAll in between.
    upId = device->addListenerCallback(target, EVENT_POINTER_RELEASED, false);
    downId = device->addListenerCallback(target, EVENT_POINTER_PRESSED, false);
    moveId = device->addListenerCallback(target, EVENT_POINTER_MOVED, false);
}

void IListener::registerApplicationEvents(IListener* target) {
    if (!device)
        return;
    initId = device->addListenerCallback(target, EVENT_APPLICATION_INIT, false);
    closeId = device->addListenerCallback(target, EVENT_APPLICATION_CLOSE, false);
}

void IListener::registerDrawEvent(IListener* target, bool front) {
    if (!device)
        return;
    drawId = device->addListenerCallback(target, EVENT_APPLICATION_DRAW, front);
}

void IListener::unregisterAll() {
    std::int32_t* ids[] = {&upId,    &downId, &moveId,      &initId,
                           &closeId, &drawId, &spareIds[0], &spareIds[1]};
    for (std::int32_t* id : ids) {
        // Zero means no entry. Resetting each id makes a repeated call harmless, such as the
        // destructor's after an explicit one.
        if (device && *id != 0)
            device->removeCallback(*id);
        *id = 0;
    }
}

DeviceMessageListener::DeviceMessageListener() {
    DeviceManager::getInstance().addActivityListener(this);
}

DeviceMessageListener::~DeviceMessageListener() {
    DeviceManager::getInstance().removeActivityListener(this);
}

} // namespace ruvo
