// Fuzz target of the layout reader (ruvo::GUI::Scheme::loadScheme and loadSchemeTemplate): any
// bytes give a window or nothing, and a window it gives is a tree that can be walked, drawn in a
// frame on the recording device as the menu manager draws its window, pointed at and deleted. The
// game's own control classes are registered, as the game does at start-up, so their layout
// properties are read too.
#include "core/device_manager.h"
#include "draw_harness.h"
#include "fuzz_support.h"
#include "gui/container.h"
#include "gui/menu_manager.h"
#include "gui/window.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Every control below the window, counted; the walk stays within the tree.
std::size_t walk(ruvo::GUI::Container* container, int depth) {
    if (depth > 10000)
        std::abort();
    std::size_t count = 0;
    for (ruvo::GUI::Control* child : container->GetChildren()) {
        ++count;
        if (child->HasContainer() && child->GetContainer())
            count += walk(child->GetContainer(), depth + 1);
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    fuzzsupport::DrawHarness& harness = fuzzsupport::DrawHarness::get(1024, 768);
    static ruvo::GUI::MenuManager* manager = [] {
        fuzzsupport::gameScreen(1024, 768);
        return new ruvo::GUI::MenuManager(&ruvo::DeviceManager::getInstance(), 1024, 768);
    }();
    fuzzsupport::Resource resource = fuzzsupport::memoryResource(data, size, "store/gui/fuzz.ui");
    std::unique_ptr<ruvo::GUI::Window> window(manager->loadScheme(*resource, nullptr, manager));
    if (window) {
        walk(window->GetContainer(), 0);
        window->SetVisible(true);
        harness.frame(*manager, *window);
        window->GetContainer()->OnPointer(ruvo::GUI::POINTER_MOVE, 100, 100, 0);
        window->GetContainer()->OnPointer(ruvo::GUI::POINTER_DOWN, 100, 100, 1);
        window->GetContainer()->OnPointer(ruvo::GUI::POINTER_UP, 100, 100, 1);
    }
    fuzzsupport::Resource again = fuzzsupport::memoryResource(data, size, "store/gui/fuzz.ui");
    std::unique_ptr<ruvo::GUI::Window> copy(manager->loadSchemeTemplate(*again));
    if (copy && copy->GetParent())
        std::abort();
    return 0;
}
