// A profile listener that writes every call it gets, in order, as one short line ("count 301
// 2", "money 10", "allowed -15 4 0"), and can refuse money changes or run a hook inside a call.
#pragma once

#include "gameplay/game_handler.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace profiletest {

class RecordingListener : public grv::IGameHandler {
public:
    void onBasketChanged(std::int32_t transport, std::int32_t uid, std::int32_t count) override {
        add("basket " + n(transport) + " " + n(uid) + " " + n(count));
    }
    void onTransportDeparted(std::int32_t transport) override { add("departed " + n(transport)); }
    void onTransportReturned(std::int32_t transport) override { add("returned " + n(transport)); }
    void onTransportArrived(std::int32_t transport) override { add("arrived " + n(transport)); }
    void onEntityUnlocked(std::int32_t uid) override { add("unlocked " + n(uid)); }
    void spawnEntity(std::int32_t uid) override { add("spawn " + n(uid)); }
    void removeEntity(std::int32_t uid) override { add("remove " + n(uid)); }
    void onCountChanged(std::int32_t uid, std::int32_t count) override {
        add("count " + n(uid) + " " + n(count));
    }
    void onLevelResult(std::int32_t item) override { add("result " + n(item)); }
    void onAchievementEarned(std::int32_t index) override { add("achievement " + n(index)); }
    void onMoneyChanged(std::int32_t amount) override { add("money " + n(amount)); }
    bool isActionAllowed(std::int32_t amount, std::int32_t actionKind,
                         std::int32_t target) override {
        add("allowed " + n(amount) + " " + n(actionKind) + " " + n(target));
        return allow;
    }

    // The calls so far, and forgets them.
    std::vector<std::string> take() {
        std::vector<std::string> result;
        result.swap(calls);
        return result;
    }

    std::vector<std::string> calls;
    bool allow = true;
    // Runs after each call is written down (the level reading the profile in between).
    std::function<void(const std::string&)> hook;

private:
    static std::string n(std::int32_t value) { return std::to_string(value); }
    void add(const std::string& call) {
        calls.push_back(call);
        if (hook)
            hook(call);
    }
};

} // namespace profiletest
