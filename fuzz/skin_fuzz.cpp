// Fuzz target of the skin reader (ruvo::GUI::SkinContainer::LoadFromFile): any bytes give a
// container, every entry it keeps can be found again, and every record it marks described has
// the six-record element it belongs to; then the skin is a menu manager's, a window of one
// control per entry it keeps is read with the entries as their skins, and the window is drawn
// in a frame on the recording device and pointed at.
#include "draw_harness.h"
#include "fuzz_support.h"
#include "gui/container.h"
#include "gui/control.h"
#include "gui/menu_manager.h"
#include "gui/skin.h"
#include "gui/window.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// A menu manager whose skin is the one read from the input.
class SkinnedManager : public ruvo::GUI::MenuManager {
public:
    SkinnedManager() : MenuManager(&ruvo::DeviceManager::getInstance(), 1024, 768) {}
    void use(ruvo::GUI::SkinContainer* container) { skin = container; }
};

// The layout class of a skin entry's control type; null for a type no control of its own uses.
const char* classOf(std::int32_t type) {
    switch (type) {
    case ruvo::GUI::CONTROL_WINDOW:
        return "RUVOWindow";
    case ruvo::GUI::CONTROL_BUTTON:
        return "RUVOButton";
    case ruvo::GUI::CONTROL_LABEL:
        return "RUVOLabel";
    case ruvo::GUI::CONTROL_PROGRESS_BAR:
        return "RUVOProgressBar";
    case ruvo::GUI::CONTROL_IMAGE:
        return "RUVOImage";
    case ruvo::GUI::CONTROL_TRACK_BAR:
        return "RUVOTrackBar";
    case ruvo::GUI::CONTROL_CHECK_BOX:
        return "RUVOCheckBox";
    case ruvo::GUI::CONTROL_PANEL:
        return "RUVOPanel";
    case ruvo::GUI::CONTROL_LIST:
        return "RUVOList";
    case ruvo::GUI::CONTROL_CHECK_BUTTON:
        return "RUVOCheckButton";
    case ruvo::GUI::CONTROL_EDIT:
        return "RUVOEdit";
    default:
        return nullptr;
    }
}

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A window of one control per entry (at most 16), each naming its entry as its skin.
std::string layoutOf(ruvo::GUI::SkinContainer& skin) {
    std::string items;
    int count = 0;
    for (const auto& entry : skin.getControls()) {
        const char* type = classOf(entry->GetType());
        if (!type || ++count > 16)
            continue;
        const std::string at = std::to_string(double(count % 4) * 0.25);
        items += std::string("<item><widget class=\"") + type + "\" name=\"c" +
                 std::to_string(count) + "\"><property><rect><x>" + at + "</x><y>" + at +
                 "</y><width>0.3</width><height>0.2</height></rect><skin>" +
                 escaped(entry->GetName()) +
                 "</skin><visible>true</visible></property></widget></item>";
    }
    return "<ui version=\"0.1\"><widget class=\"RUVOWindow\" name=\"skinned\"><property>"
           "<rect><x>0</x><y>0</y><width>1</width><height>1</height></rect>"
           "<visible>true</visible></property>" +
           items + "</widget></ui>";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::quietEngine();
    fuzzsupport::DrawHarness& harness = fuzzsupport::DrawHarness::get(1024, 768);
    static SkinnedManager* manager = new SkinnedManager;
    fuzzsupport::RunScope scope; // the fonts and atlases the skin names
    fuzzsupport::Resource resource = fuzzsupport::memoryResource(data, size, "store/gui/fuzz.moss");
    ruvo::GUI::SkinContainer skin;
    skin.LoadFromFile(*resource);
    for (const auto& entry : skin.getControls()) {
        if (entry->GetName().size() > std::size_t(ruvo::GUI::kSkinNameLimit) ||
            !skin.FindSkin(entry->GetType(), entry->GetName()))
            std::abort();
        for (const auto& [name, element] : entry->GetElements()) {
            if (name.size() > std::size_t(ruvo::GUI::kSkinNameLimit))
                std::abort();
            for (int i = 0; i < ruvo::GUI::kSkinStateCount; ++i)
                if (element->GetState(i) != &element->states[i])
                    std::abort();
            if (element->GetState(ruvo::GUI::kSkinStateCount) || element->GetState(-1))
                std::abort();
        }
    }

    manager->use(&skin);
    const std::string layout = layoutOf(skin);
    fuzzsupport::Resource scheme = fuzzsupport::memoryResource(
        reinterpret_cast<const std::uint8_t*>(layout.data()), layout.size(), "store/gui/fuzz.ui");
    std::unique_ptr<ruvo::GUI::Window> window(manager->loadScheme(*scheme, nullptr, manager));
    if (window) {
        window->SetVisible(true);
        harness.frame(*manager, *window);
        window->GetContainer()->OnPointer(ruvo::GUI::POINTER_MOVE, 300, 200, 0);
        window->GetContainer()->OnPointer(ruvo::GUI::POINTER_DOWN, 300, 200, 1);
        harness.frame(*manager, *window);
    }
    window.reset();
    manager->use(nullptr);
    return 0;
}
