// Test helpers that feed SDL events to the window layer and take back the messages it made, so
// key and pointer handling is tested through the same pump the game uses. Header only: the
// device manager's tests use it too.
#pragma once

#include "window/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace windowtest {

// SDL's video with the offscreen driver that ctest selects.
inline void startVideo() {
    ASSERT_TRUE(win::initVideo());
}

inline void pushKey(bool down, SDL_Scancode scancode, SDL_Keycode key, Uint16 mod = KMOD_NONE,
                    Uint32 windowId = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.windowID = windowId;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

inline void pushMotion(int x, int y, Uint32 windowId = 0, Uint32 buttons = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = buttons;
    SDL_PushEvent(&e);
}

inline void pushButton(bool down, Uint8 button, int x, int y, Uint32 windowId = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = windowId;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

inline void pushWheel(int steps, int x, int y, Uint32 windowId = 0, bool flipped = false) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = windowId;
    e.wheel.y = steps;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    SDL_PushEvent(&e);
}

inline void pushWindowEvent(Uint8 event, Uint32 windowId, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.windowID = windowId;
    e.window.data1 = data1;
    e.window.data2 = data2;
    SDL_PushEvent(&e);
}

// Every queued message, up to (not including) the painting that comes once the queue is empty.
inline std::vector<win::MSG> takeMessages() {
    std::vector<win::MSG> messages;
    win::MSG m;
    while (win::PeekMessageA(&m, nullptr, 0, 0, win::PM_NOREMOVE) && m.message != win::WM_PAINT) {
        win::PeekMessageA(&m, nullptr, 0, 0, win::PM_REMOVE);
        messages.push_back(m);
    }
    return messages;
}

// The single message a key event makes.
inline win::MSG keyMessage(bool down, SDL_Scancode scancode, SDL_Keycode key,
                           Uint16 mod = KMOD_NONE) {
    pushKey(down, scancode, key, mod);
    std::vector<win::MSG> messages = takeMessages();
    EXPECT_EQ(messages.size(), 1u);
    return messages.empty() ? win::MSG() : messages.back();
}

} // namespace windowtest
