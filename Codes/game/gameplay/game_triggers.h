// grv::GameTriggers: the game's event-condition store. Game code fires game events (a type 0 to
// 21, an int parameter and a value); listeners register named one-shot triggers on one event
// type with a compare operation, and a handler told when the condition first holds. Triggers
// are keyed by the signed MurmurHash3 of their name, which is also the order events visit them.
#pragma once

#include "core/variable.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace grv {

enum TriggerEvent : std::int32_t {
    TRIGGER_EVENT_TIMER = 0,
    TRIGGER_EVENT_COUNT = 1,
    TRIGGER_EVENT_SPAWN = 2,
    TRIGGER_EVENT_COMBO = 3,
    TRIGGER_EVENT_MOLE = 4,
    TRIGGER_EVENT_TARGET_SHOT = 5,
    TRIGGER_EVENT_BEAR_GONE = 6,
    TRIGGER_EVENT_CONTROL = 7,
    TRIGGER_EVENT_TRANSPORT = 8,
    TRIGGER_EVENT_BASKET = 9,
    TRIGGER_EVENT_STORY = 10,
    TRIGGER_EVENT_LEVEL = 11,
    TRIGGER_EVENT_MONEY = 12,
    TRIGGER_EVENT_BUILDING_BOUGHT = 13,
    TRIGGER_EVENT_ITEM_LOST = 14,
    TRIGGER_EVENT_TRANSPORT_UPGRADED = 15,
    TRIGGER_EVENT_LEVEL_RESULT = 16,
    TRIGGER_EVENT_PRODUCTION = 17,
    TRIGGER_EVENT_STORED = 18,
    TRIGGER_EVENT_NO_GRASS = 19,
    TRIGGER_EVENT_WORKSHOP = 20,
    TRIGGER_EVENT_ANIMAL_BOUGHT = 21,
};

// The left operand is the event's side, the right one the trigger's.
enum TriggerOp : std::int32_t {
    TRIGGER_OP_EQUAL = 0,
    TRIGGER_OP_NOT_EQUAL = 1,
    TRIGGER_OP_LESS = 2,
    TRIGGER_OP_GREATER = 3,
    TRIGGER_OP_LESS_EQUAL = 4,
    TRIGGER_OP_GREATER_EQUAL = 5,
    TRIGGER_OP_ALWAYS = 6,
};

class ITriggerHandler;

struct Trigger {
    std::string name;
    std::uint32_t hash = 0;
    std::int32_t eventType = 0;
    std::int32_t op = 0;
    std::int32_t param = 0;
    // For a timer trigger, the game time when it was added.
    ruvo::Variable value;
    // A fired trigger is skipped by every later event until it is re-armed.
    bool fired = false;
    ruvo::Variable firedValue;
    ruvo::Variable firedExtra;
    ITriggerHandler* handler = nullptr;
};

// Told when a trigger fires; it may read the record and clear fired to re-arm it. Handlers are
// never deleted through this interface.
class ITriggerHandler {
public:
    virtual void onTrigger(Trigger& trigger) = 0;

protected:
    ~ITriggerHandler() = default;
};

// One game event as fire received it.
struct GameEvent {
    std::int32_t type = 0;
    std::int32_t parameter = 0;
    ruvo::Variable value;
};

class GameTriggers {
public:
    GameTriggers() = default;
    GameTriggers(const GameTriggers&) = delete;
    GameTriggers& operator=(const GameTriggers&) = delete;
    virtual ~GameTriggers();

    // A new armed trigger, or, when one has the name's hash, that one re-armed and otherwise
    // unchanged. A timer trigger's value is the game time now, whatever value is given.
    virtual Trigger* addTrigger(const std::string& name, int eventType, int op, int param,
                                const ruvo::Variable& value);
    virtual Trigger* findTrigger(const std::string& name);
    virtual bool setTriggerHandler(const std::string& name, ITriggerHandler* handler);
    virtual bool removeTrigger(const std::string& name);
    virtual void clearTriggers();
    // Removes every trigger whose name agrees with the prefix over the shorter of the two
    // lengths: an empty prefix removes all, and "tu" goes with "tut".
    virtual void removeTriggersByPrefix(const std::string& prefix);

    // Hands one game event to every armed trigger of its type, in ascending signed-hash order,
    // calling each matching trigger's handler at once. Handlers may add, re-arm and remove
    // triggers and fire further events while it runs.
    void fire(int eventType, int parameter, const ruvo::Variable& value);

    static bool compareValues(int op, const ruvo::Variable& left, const ruvo::Variable& right);
    static void notifyHandler(Trigger& trigger);

    std::size_t size() const { return triggers.size(); }

    // Tests see every event fire receives, in order, whether or not a trigger listens.
    void setFireObserver(std::function<void(const GameEvent&)> observer) {
        fireObserver = std::move(observer);
    }

private:
    static std::int32_t keyOf(const std::string& name);
    static bool matches(Trigger& trigger, int eventType, int parameter,
                        const ruvo::Variable& value);
    void release(std::map<std::int32_t, std::unique_ptr<Trigger>>::iterator at);

    std::map<std::int32_t, std::unique_ptr<Trigger>> triggers;
    // Records removed while an event is being dispatched are freed once the outermost dispatch
    // is over, so no handler or dispatch is ever left holding a freed record.
    std::vector<std::unique_ptr<Trigger>> retired;
    int dispatchDepth = 0;
    std::function<void(const GameEvent&)> fireObserver;
};

} // namespace grv
