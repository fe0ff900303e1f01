-- Level 3, the town: the first cow, the car to the market and the first moles. Slot 2 offers
-- the player a bakery or a dryer: the first kind given stands there, the second is only
-- listed for buying.
function onInit()
    Profile:setMoneyCount(500)
    Profile:unlockEntity(1)
    Profile:unlockEntity(2)
    Profile:setTransportLevel(1, 1) -- the car

    Scene:addBuilding(106, 1, 10)
    Scene:addBuilding(101, 2, 11) -- the well at level 2
    Scene:addBuilding(111, 1, 1)
    Scene:addBuilding(120, 1, 2)
    Scene:addBuilding(115, 1, 2)

    Scene:addCreature(1)
    Scene:addCreature(1)
    Scene:addCreature(2)

    Profile:addGoal(303, 5) -- milk
    Profile:addGoal(400, 1000) -- money

    Scene:setGoldTime(4, 30)
    Scene:setSilverTime(6, 30)
    Scene:setBearChance(0)
    Scene:setMoleChance(0.2)
    Scene:setMoleCountBeginner(3)
end
