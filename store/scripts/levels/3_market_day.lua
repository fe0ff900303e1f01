-- Level 3, the village: the first cow, the combometer, an owl and a bear. The tutorial has the
-- player upgrade the mixer on slot 4, so the money covers its 800 coins; the storage has room
-- for a caged bear.
function onInit()
    Profile:setMoneyCount(1000)
    Profile:unlockEntity(1)
    Profile:unlockEntity(2)
    Profile:unlockEntity(112) -- the mixer's second level (and its first)
    Profile:setTransportLevel(1, 1) -- the car

    Scene:addBuilding(106, 1, 10)
    Scene:addBuilding(101, 1, 11) -- the well at level 1
    Scene:addBuilding(111, 1, 4) -- the mixer, built
    Scene:addBuilding(120, 1, 2)
    Scene:addBuilding(115, 1, 2)

    Scene:addCreature(1)
    Scene:addCreature(1)
    Scene:addCreature(2)

    Profile:addGoal(303, 5) -- milk
    Profile:addGoal(302, 5) -- feed

    Scene:setGoldTime(4, 30)
    Scene:setSilverTime(6, 30)
    Scene:setBearChance(0)
    Scene:setMoleChance(0.2)
    Scene:setMoleCountBeginner(3)
end
