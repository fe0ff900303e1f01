// Which device the creators make: the recording device while a test's recording session is
// open; otherwise the GL device on a window of the window layer that has a GL context, and the
// recording device (drawing nothing) for a device without such a window.
#include "d3d9/gl_device.h"
#include "d3d9/recording.h"

#include "window/window.h"

namespace d3d9 {

namespace {

DeviceCore* makeDevice(const DeviceCore::Creation& creation) {
    // Direct3D presents into the device window, else into the focus window.
    HWND target = creation.parameters.hDeviceWindow ? creation.parameters.hDeviceWindow
                                                    : creation.focusWindow;
    SDL_Window* window = win::getSDLWindow(static_cast<win::HWND>(target));
    if (!window)
        return new recording::RecordingDevice(creation);
    return GlDevice::create(creation, window); // null when the window has no usable GL
}

} // namespace

Backend selectBackend() {
    Backend recordingBackend = recording::backend();
    if (recordingBackend.sink) // a session is open
        return recordingBackend;
    return {Profile{}, makeDevice, nullptr, true, true, true};
}

} // namespace d3d9
