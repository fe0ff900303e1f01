// grv::IGameHandler: how the profile tells the level being played about every change of money,
// counts, cargo and trips, and asks it before money changes. The level implements it and
// registers itself with the profile, which does not own it.
#pragma once

#include <cstdint>

namespace grv {

class IGameHandler {
public:
    // What a money change pays for, as the profile passes it to isActionAllowed.
    enum ActionKind : std::int32_t {
        ACTION_ANIMAL_BOUGHT = 0,
        ACTION_BUILDING_BOUGHT = 1,
        ACTION_TRANSPORT_UPGRADED = 2,
        ACTION_WATER_PAID = 3,   // a start of the well, the running pump, grass under a pump
        ACTION_GOODS_BOUGHT = 4, // by the plane
        ACTION_GOODS_SOLD = 5,   // by the car
        ACTION_REWARD = 6,       // mole, rescue and combometer rewards, income
    };

    // Transport 1 is the car, 2 the plane.
    virtual void onBasketChanged(std::int32_t transport, std::int32_t uid, std::int32_t count) = 0;
    virtual void onTransportDeparted(std::int32_t transport) = 0;
    virtual void onTransportReturned(std::int32_t transport) = 0;
    // The trip time is over; called before the results are booked.
    virtual void onTransportArrived(std::int32_t transport) = 0;
    virtual void onEntityUnlocked(std::int32_t uid) = 0;
    virtual void spawnEntity(std::int32_t uid) = 0;
    virtual void removeEntity(std::int32_t uid) = 0;
    virtual void onCountChanged(std::int32_t uid, std::int32_t count) = 0;
    // A collection item (1 to 85) awarded at the level's end.
    virtual void onLevelResult(std::int32_t item) = 0;
    virtual void onAchievementEarned(std::int32_t index) = 0;
    virtual void onMoneyChanged(std::int32_t amount) = 0;
    // False refuses the money change.
    virtual bool isActionAllowed(std::int32_t amount, std::int32_t actionKind,
                                 std::int32_t target) = 0;

protected:
    ~IGameHandler() = default;
};

} // namespace grv
