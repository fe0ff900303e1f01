// Named game triggers and the dispatch of game events.
#include "gameplay/game_triggers.h"

#include "core/murmur_hash.h"
#include "core/timer.h"

#include <algorithm>
#include <cstring>

namespace grv {

namespace {

// Stores named triggers and tests incoming game events against them. An event enters through fire,
// which walks the armed triggers of its type; matches applies the comparison that belongs to that
// type and records the event's values, and notifyHandler then calls the listener. Since a handler
// may change the map or fire again, fire and release share a depth counter that decides whether a
// removed record is freed at once or parked until the outermost dispatch ends.
std::uint32_t gameTime() {
    return ruvo::Timer::getInstance().channels[ruvo::Timer::GAME_TIME].time;
}

// TRIGGER_OP_ALWAYS would end in the default and give false, so compareValues deals with it before
// calling here.
template <class T> bool holds(int op, const T& left, const T& right) {
    switch (op) {
    case TRIGGER_OP_EQUAL:
        return left == right;
    case TRIGGER_OP_NOT_EQUAL:
        return left != right;
    case TRIGGER_OP_LESS:
        return left < right;
    case TRIGGER_OP_GREATER:
        return left > right;
    case TRIGGER_OP_LESS_EQUAL:
        return left <= right;
    case TRIGGER_OP_GREATER_EQUAL:
        return left >= right;
    default:
        return false;
    }
}

} // namespace

GameTriggers::~GameTriggers() = default;

std::int32_t GameTriggers::keyOf(const std::string& name) {
    // The cast makes hashes from 0x80000000 up negative, which puts them first in the map's order.
    // Names with the same hash share one record.
    return static_cast<std::int32_t>(ruvo::murmurHash(name));
}

Trigger* GameTriggers::addTrigger(const std::string& name, int eventType, int op, int param,
                                  const ruvo::Variable& value) {
    std::int32_t key = keyOf(name);
    auto found = triggers.find(key);
    if (found != triggers.end()) {
        // Re-adding a name re-arms it and changes nothing else.
        found->second->fired = false;
        return found->second.get();
    }
    auto trigger = std::make_unique<Trigger>();
    trigger->name = name;
    trigger->hash = static_cast<std::uint32_t>(key);
    trigger->eventType = eventType;
    trigger->op = op;
    trigger->param = param;
    // matches subtracts this start from the clock, so a timer's param is a length of time, not a
    // moment. Re-adding a name returns earlier, so its timer goes on counting from the first add.
    trigger->value = eventType == TRIGGER_EVENT_TIMER ? ruvo::Variable(gameTime()) : value;
    Trigger* record = trigger.get();
    triggers.emplace(key, std::move(trigger));
    return record;
}

Trigger* GameTriggers::findTrigger(const std::string& name) {
    auto found = triggers.find(keyOf(name));
    return found == triggers.end() ? nullptr : found->second.get();
}

bool GameTriggers::setTriggerHandler(const std::string& name, ITriggerHandler* handler) {
    Trigger* trigger = findTrigger(name);
    if (!trigger)
        return false;
    trigger->handler = handler;
    return true;
}

void GameTriggers::release(std::map<std::int32_t, std::unique_ptr<Trigger>>::iterator at) {
    // During a dispatch the record must outlive its map entry, because fire and the running
    // handler still hold references to it.
    if (dispatchDepth > 0)
        retired.push_back(std::move(at->second));
    triggers.erase(at);
}

bool GameTriggers::removeTrigger(const std::string& name) {
    auto found = triggers.find(keyOf(name));
    if (found == triggers.end())
        return false;
    release(found);
    return true;
}

void GameTriggers::clearTriggers() {
    while (!triggers.empty())
        release(triggers.begin());
}

void GameTriggers::removeTriggersByPrefix(const std::string& prefix) {
    for (auto at = triggers.begin(); at != triggers.end();) {
        const std::string& name = at->second->name;
        std::size_t length = std::min(name.size(), prefix.size());
        // Taken before release, which erases the entry and invalidates its iterator.
        auto next = std::next(at);
        if (name.compare(0, length, prefix, 0, length) == 0)
            release(at);
        at = next;
    }
}

bool GameTriggers::compareValues(int op, const ruvo::Variable& left, const ruvo::Variable& right) {
    // Decided before the types are looked at, so it holds even for values the switch below
    // rejects.
    if (op == TRIGGER_OP_ALWAYS)
        return true;
    if (op < TRIGGER_OP_EQUAL || op > TRIGGER_OP_ALWAYS)
        return false;
    switch (left.getType()) {
    case ruvo::Variable::INT:
        return holds(op, left.getInt(), right.getInt());
    case ruvo::Variable::STRING:
        // The sign of strcmp is compared with 0 by the same operation: "abc" against "abd" gives a
        // negative number, so LESS holds.
        return holds(op, std::strcmp(left.getString().c_str(), right.getString().c_str()), 0);
    default:
        return false;
    }
}

void GameTriggers::notifyHandler(Trigger& trigger) {
    if (trigger.handler)
        trigger.handler->onTrigger(trigger);
}

// Applies the event type's rule; on a match marks the trigger fired and stores its values.
bool GameTriggers::matches(Trigger& trigger, int eventType, int parameter,
                           const ruvo::Variable& value) {
    switch (eventType) {
    case TRIGGER_EVENT_TIMER: {
        std::uint32_t now = gameTime();
        // Unsigned subtraction stays right when the clock wraps: a start of 4294967290 and a time
        // of 5 give 11.
        std::uint32_t elapsed = now - trigger.value.getUInt();
        auto limit = static_cast<std::uint32_t>(trigger.param);
        // A timer knows just these two operations; with any other, even TRIGGER_OP_ALWAYS, it does
        // not fire. Started at 1000 with param 500, GREATER_EQUAL first holds at 1500.
        bool hit = (trigger.op == TRIGGER_OP_LESS_EQUAL && elapsed <= limit) ||
                   (trigger.op == TRIGGER_OP_GREATER_EQUAL && elapsed >= limit);
        if (!hit)
            return false;
        trigger.fired = true;
        trigger.firedValue = ruvo::Variable(now);
        return true;
    }
    case TRIGGER_EVENT_COMBO:
    case TRIGGER_EVENT_LEVEL_RESULT:
    case TRIGGER_EVENT_WORKSHOP:
        // The condition is on the event's parameter; trigger.value plays no part. The event's
        // value goes to firedValue and the parameter to firedExtra, the reverse of the next group.
        if (!compareValues(trigger.op, ruvo::Variable(parameter), ruvo::Variable(trigger.param)))
            return false;
        trigger.fired = true;
        trigger.firedValue = value;
        trigger.firedExtra = ruvo::Variable(parameter);
        return true;
    case TRIGGER_EVENT_TARGET_SHOT:
    case TRIGGER_EVENT_BEAR_GONE:
    case TRIGGER_EVENT_STORY:
    case TRIGGER_EVENT_MONEY:
    case TRIGGER_EVENT_BUILDING_BOUGHT:
    case TRIGGER_EVENT_ITEM_LOST:
    case TRIGGER_EVENT_TRANSPORT_UPGRADED:
    case TRIGGER_EVENT_STORED:
    case TRIGGER_EVENT_NO_GRASS:
        if (!compareValues(trigger.op, ruvo::Variable(parameter), ruvo::Variable(trigger.param)))
            return false;
        trigger.fired = true;
        trigger.firedValue = ruvo::Variable(parameter);
        trigger.firedExtra = value;
        return true;
    case TRIGGER_EVENT_COUNT:
    case TRIGGER_EVENT_SPAWN:
    case TRIGGER_EVENT_MOLE:
    case TRIGGER_EVENT_CONTROL:
    case TRIGGER_EVENT_TRANSPORT:
    case TRIGGER_EVENT_BASKET:
    case TRIGGER_EVENT_LEVEL:
    case TRIGGER_EVENT_PRODUCTION:
    case TRIGGER_EVENT_ANIMAL_BOUGHT:
        // Here the parameter selects and the value is compared: with param 3, value 5 and
        // GREATER_EQUAL, the event (3, 7) fires and (4, 7) does not. firedExtra is left as it was.
        if (parameter != trigger.param || !compareValues(trigger.op, value, trigger.value))
            return false;
        trigger.fired = true;
        trigger.firedValue = value;
        return true;
    default:
        return false;
    }
}

void GameTriggers::fire(int eventType, int parameter, const ruvo::Variable& value) {
    if (fireObserver)
        fireObserver(GameEvent{eventType, parameter, value});
    if (triggers.empty() || eventType < 0 || eventType > TRIGGER_EVENT_ANIMAL_BOUGHT)
        return;
    // No iterator is held across a handler: after each trigger the dispatch goes on from the
    // next larger key present at that moment.
    ++dispatchDepth;
    auto at = triggers.begin();
    while (at != triggers.end()) {
        std::int32_t key = at->first;
        Trigger& trigger = *at->second;
        // matches sets fired before the handler runs, so a nested event skips this trigger, and a
        // handler that clears the flag leaves it armed.
        if (trigger.eventType == eventType && !trigger.fired &&
            matches(trigger, eventType, parameter, value))
            notifyHandler(trigger);
        // With keys 10 and 30, a trigger added under 20 by the handler of 10 is still visited in
        // this pass, but one added under 5 is not.
        at = triggers.upper_bound(key);
    }
    if (--dispatchDepth == 0)
        retired.clear();
}

} // namespace grv
