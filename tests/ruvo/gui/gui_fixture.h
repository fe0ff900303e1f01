// What the GUI tests share: the window size of the device manager singleton (which controls
// read), a menu handler that records what it receives, sounds that count their plays, entered
// in the content manager under a test scope, and the application clock's frame delta.
#pragma once

#include "core/device_manager.h"
#include "core/timer.h"
#include "gui/container.h"
#include "gui/control.h"
#include "gui/menu_handler.h"
#include "gui/skin.h"
#include "resource/resource_manager.h"
#include "sound/sound.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

namespace guitest {

// The singleton's window size for the test; 800 x 600 unless asked otherwise.
class ScreenSize {
public:
    explicit ScreenSize(std::int32_t width = 800, std::int32_t height = 600) { set(width, height); }
    ~ScreenSize() { set(0, 0); }
    static void set(std::int32_t width, std::int32_t height) {
        ruvo::DeviceManager::getInstance().setWidth(width);
        ruvo::DeviceManager::getInstance().setHeight(height);
    }
};

struct Event {
    std::string sender; // "(null)" for none
    std::int32_t type = 0;
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t c = 0;
    bool operator==(const Event& o) const {
        return sender == o.sender && type == o.type && a == o.a && b == o.b && c == o.c;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Event& e) {
    return out << "{" << e.sender << ", " << e.type << ", " << e.a << ", " << e.b << ", " << e.c
               << "}";
}

class RecordingHandler : public ruvo::GUI::MenuHandler {
public:
    explicit RecordingHandler(bool deletable = false) : MenuHandler(deletable) {}
    ~RecordingHandler() override {
        if (destroyed)
            *destroyed = true;
    }

    void onUpdate(ruvo::GUI::Container* container) override { updates.push_back(container); }
    void onEvent(ruvo::GUI::Control* sender, std::int32_t type, std::int32_t a, std::int32_t b,
                 std::int32_t c) override {
        const char* name = sender ? sender->GetName() : nullptr;
        events.push_back({sender ? (name ? name : "") : "(null)", type, a, b, c});
    }
    void onShow() override { calls.push_back("show"); }
    void onHide() override { calls.push_back("hide"); }
    void render() override { calls.push_back("render"); }
    void setIntProperty(const char* name, std::int32_t value) override {
        calls.push_back(std::string(name) + "=" + std::to_string(value));
    }

    // Only the events of these types.
    std::vector<Event> of(std::initializer_list<std::int32_t> types) const {
        std::vector<Event> out;
        for (const Event& e : events)
            for (std::int32_t t : types)
                if (e.type == t)
                    out.push_back(e);
        return out;
    }

    std::vector<Event> events;
    std::vector<std::string> calls;
    std::vector<ruvo::GUI::Container*> updates;
    bool* destroyed = nullptr;
};

class CountingSound : public ruvo::EmptySound {
public:
    CountingSound() { ownedByManager = false; }
    void play() override { ++plays; }
    bool isPlaying() override { return playing; }

    int plays = 0;
    bool playing = false;
};

// Content registered under a scope of the test's own, forgotten when the scope ends.
class ContentScope {
public:
    ContentScope() { ruvo::ContentManager::getInstance().pushScope("gui-test"); }
    ~ContentScope() {
        ruvo::ContentManager::getInstance().popScope();
        ruvo::ContentManager::getInstance().releaseSkins();
    }
    // The sound LoadSound (path) gives from now on.
    void addSound(const std::string& path, ruvo::Sound* sound) {
        ruvo::ContentManager::getInstance().setObject(ruvo::stripExtension(path),
                                                      ruvo::CONTENT_SOUND, sound);
    }
};

// The application clock's last frame took ms milliseconds.
inline void frameDelta(std::int32_t ms) {
    ruvo::Timer::getInstance().channels[ruvo::Timer::APPLICATION_TIME].delta = ms;
}

// A parent with a fixed area and no matrices.
class AreaParent : public ruvo::GUI::ParentControl {
public:
    explicit AreaParent(ruvo::Rect area = {0.0f, 0.0f, 800.0f, 600.0f}) : area(area) {}
    ruvo::Rect GetAreaRect() override { return area; }
    const ruvo::Matrix4f* GetWorldMatrix() override { return nullptr; }
    const ruvo::Matrix4f* GetViewMatrix() override { return nullptr; }
    const ruvo::Matrix4f* GetProjectionMatrix() override { return nullptr; }
    ruvo::Rect area;
};

// A skinned control with every state described, so it never hides itself; absolute unless
// told otherwise.
class FullySkinned : public ruvo::GUI::SkinnedControl {
public:
    FullySkinned(const char* name, ruvo::GUI::ParentControl* parent,
                 std::int32_t type = ruvo::GUI::CONTROL_BUTTON)
        : SkinnedControl(type, name, parent, false) {
        for (ruvo::GUI::SkinState& s : element.states)
            s.described = true;
        SetElementsSkin(&element);
        set_positioning(ruvo::GUI::POSITIONING_ABSOLUTE);
    }
    ruvo::GUI::SkinElement element;
};

// Runs the test inside a fresh temporary folder, so relative store paths land there.
class InFolder {
public:
    InFolder() : previous(std::filesystem::current_path()) {
        std::filesystem::current_path(folder.path());
    }
    ~InFolder() { std::filesystem::current_path(previous); }
    const std::string& path() const { return folder.path(); }
    void write(const std::string& relative, const std::string& text) {
        std::filesystem::create_directories(
            std::filesystem::path(folder.path() + "/" + relative).parent_path());
        testsupport::writeFile(folder.path() + "/" + relative, text);
    }
    // A file of the folder the test started in, copied to the same place here.
    void copyFrom(const std::string& relative) {
        write(relative, testsupport::readFile((previous / relative).string()));
    }

private:
    testsupport::TempFolder folder;
    std::filesystem::path previous;
};

// Rect comparison with a readable failure.
inline ::testing::AssertionResult rectIs(const ruvo::Rect& r, float left, float top, float right,
                                         float bottom) {
    auto close = [](float a, float b) { return std::fabs(a - b) <= 1e-4f * (1.0f + std::fabs(b)); };
    if (close(r.left, left) && close(r.top, top) && close(r.right, right) &&
        close(r.bottom, bottom))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom
           << ") instead of (" << left << ", " << top << ", " << right << ", " << bottom << ")";
}

} // namespace guitest
