// Stand-ins that write down what a scene tells the world, one short line each, in order:
// FrontEndRecorder is the front end as a scene or a menu sees it (the whole grv::IMainMenu:
// "progress 40", "command 3 0", "brief 5", "request 20", "closeOptions", "acceptOptions",
// "findOptionsControl name", which finds nothing; the screen state it answers is screenState);
// MessageOnlyRecorder is a front end that takes no requests; EventRecorder watches the game events
// fired into a grv::GameTriggers
// ("1 301 i:2": type, parameter, value with its kind).
#pragma once

#include "core/variable.h"
#include "frontend/main_menu.h"
#include "frontend/scene_message.h"
#include "frontend/screen_manager.h"
#include "gameplay/game_triggers.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace scenetest {

// The scene-message half of both recorders, on the interface they are.
template <class Interface> class MessageRecorderOf : public Interface {
public:
    virtual ~MessageRecorderOf() = default;

    void setLoadingProgress(std::uint8_t percent) override {
        calls.push_back("progress " + std::to_string(int(percent)));
        progress.push_back(percent);
        if (onProgress)
            onProgress(percent);
    }

    void onMenuCommand(std::int32_t command, std::int32_t argument) override {
        calls.push_back("command " + std::to_string(command) + " " + std::to_string(argument));
    }
    void openBrief(std::int32_t story) override {
        calls.push_back("brief " + std::to_string(story));
    }
    std::int32_t getScreenState() override { return screenState; }

    // The lines so far, and forgets them.
    std::vector<std::string> take() {
        std::vector<std::string> lines;
        lines.swap(calls);
        return lines;
    }

    std::vector<std::string> calls;
    std::vector<int> progress;
    // A scene runs in the front end's game-scene state.
    std::int32_t screenState = 13;
    // Runs after each progress call (the game's front end draws a frame there).
    std::function<void(std::uint8_t)> onProgress;
};

using MessageOnlyRecorder = MessageRecorderOf<grv::ISceneMessage>;

class FrontEndRecorder : public MessageRecorderOf<grv::IMainMenu> {
public:
    void setRequest(std::int32_t request) override {
        calls.push_back("request " + std::to_string(request));
        requests.push_back(request);
    }
    void closeOptions() override { calls.push_back("closeOptions"); }
    void acceptOptions() override { calls.push_back("acceptOptions"); }
    ruvo::GUI::Control* findOptionsControl(const char* name) override {
        calls.push_back(std::string("findOptionsControl ") + (name ? name : "null"));
        return nullptr;
    }

    std::vector<std::int32_t> requests;
};

// A value as "i:2", "u:2", "f:0.5", "b:1", "s:text", "-" for none, or "t:<type>" otherwise.
inline std::string variableText(const ruvo::Variable& value) {
    char text[64];
    switch (value.getType()) {
    case ruvo::Variable::EMPTY:
        return "-";
    case ruvo::Variable::INT:
        return "i:" + std::to_string(value.getInt());
    case ruvo::Variable::UINT:
        return "u:" + std::to_string(value.getUInt());
    case ruvo::Variable::FLOAT:
        std::snprintf(text, sizeof text, "f:%g", value.getFloat());
        return text;
    case ruvo::Variable::BOOL:
        return value.getBool() ? "b:1" : "b:0";
    case ruvo::Variable::STRING:
        return "s:" + value.getString();
    default:
        return "t:" + std::to_string(value.getType());
    }
}

class EventRecorder {
public:
    // From now on every event fired into triggers is written down, until stop or until the
    // triggers end. Triggers that outlive the recorder must be stopped first (the harness's
    // scene, which owns its triggers, ends before the harness's recorder).
    void watch(grv::GameTriggers& triggers) {
        stop();
        watched = &triggers;
        triggers.setFireObserver([this](const grv::GameEvent& event) {
            events.push_back(event);
            lines.push_back(std::to_string(event.type) + " " + std::to_string(event.parameter) +
                            " " + variableText(event.value));
        });
    }
    void stop() {
        if (watched)
            watched->setFireObserver({});
        watched = nullptr;
    }
    // The events of one type, as lines.
    std::vector<std::string> ofType(std::int32_t type) const {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < events.size(); ++i)
            if (events[i].type == type)
                out.push_back(lines[i]);
        return out;
    }
    std::vector<std::string> take() {
        events.clear();
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }

    std::vector<grv::GameEvent> events;
    std::vector<std::string> lines;

private:
    grv::GameTriggers* watched = nullptr;
};

} // namespace scenetest
