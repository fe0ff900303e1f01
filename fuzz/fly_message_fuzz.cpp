// Fuzz target of the flying message's template ("store/gui/fly_message_tmpl.ui"): the bytes as
// that file, read by the notifications' flyMessage into the HUD of a farm level's first layout,
// then the message's whole flight (its frames on the application clock, the HUD shown by the menu
// manager and drawn in frames on the recording device) and its end; a template that cannot be
// read makes no message.
#include "core/device_manager.h"
#include "core/timer.h"
#include "draw_harness.h"
#include "fuzz_support.h"
#include "gui/menu_manager.h"
#include "gui/window.h"
#include "ui/notifications.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

// The HUD a message flies over: the window "gameplay" with the window "hud".
constexpr char kHud[] = R"(<ui version="0.1"><widget class="RUVOWindow" name="gameplay">
<property><rect><x>0</x><y>0</y><width>1</width><height>1</height></rect>
<visible>true</visible></property><item><widget class="RUVOWindow" name="hud"><property>
<rect><x>0</x><y>0</y><width>1</width><height>1</height></rect><visible>true</visible>
</property></widget></item></widget></ui>)";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    fuzzsupport::DrawHarness& harness = fuzzsupport::DrawHarness::get(1280, 720);
    // A static object: its folder goes when the process ends.
    static const fuzzsupport::StoreFolder store;
    static const bool ready = [] {
        std::filesystem::create_directories(store.path("gui"));
        store.put("gui/game_play.ui", reinterpret_cast<const std::uint8_t*>(kHud), sizeof kHud - 1);
        fuzzsupport::gameScreen(1280, 720);
        return true;
    }();
    (void)ready;
    store.put("gui/fly_message_tmpl.ui", data, size);

    auto manager =
        std::make_unique<ruvo::GUI::MenuManager>(&ruvo::DeviceManager::getInstance(), 1280, 720);
    manager->loadMenu("store/gui/game_play.ui", nullptr);
    ruvo::GUI::Window* gameplay = manager->getWindow("gameplay");
    if (!gameplay)
        std::abort();
    manager->switchMenu("gameplay");
    {
        grv::UINotifications notifications;
        notifications.setMenuManager(manager.get());
        const bool made = notifications.flyMessage(10.0f, 20.0f, 30.0f, u"+%s 20") != nullptr;
        ruvo::TimerChannel& clock =
            ruvo::Timer::getInstance().channels[ruvo::Timer::APPLICATION_TIME];
        for (int frame = 0; frame < 60 && !notifications.getShown().empty(); ++frame) {
            clock.time += 20;
            clock.delta = 20;
            notifications.update(true);
            harness.frame([&] { manager->render(); });
        }
        if (made && !notifications.getShown().empty())
            std::abort(); // a message ends after a second
        notifications.flyMessage(0.0f, 0.0f, 0.0f, u"+50");
        notifications.clear();
    }
    return 0;
}
