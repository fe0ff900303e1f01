-- Level 2, the grand farm: eggs into the mixer and feed to the market. The tutorial has the
-- player build the mixer on slot 4 (its 400 coins are covered), sell a feed by car and chase
-- away a mole.
function onInit()
    Profile:setMoneyCount(500)
    Profile:unlockEntity(1)
    Profile:unlockEntity(111) -- the mixer
    Profile:setTransportLevel(1, 1) -- the car

    Scene:addBuilding(106, 1, 10)
    Scene:addBuilding(101, 1, 11)
    Scene:addBuilding(110, 1, 4) -- an empty mixer slot
    Scene:addBuilding(115, 1, 2) -- an empty dryer slot

    Scene:addCreature(1)
    Scene:addCreature(1)
    Scene:addCreature(1)

    Profile:addGoal(301, 10)
    Profile:addGoal(302, 4)

    Scene:setGoldTime(4, 0)
    Scene:setSilverTime(6, 0)
    Scene:setBearChance(0)
    Scene:setMoleChance(0)
end
