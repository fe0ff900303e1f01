-- Level 6, the village: sweets for the confectioner, from the mixer and a sugar dryer. A dog
-- keeps the bears away.
function onInit()
    Profile:setMoneyCount(1000)
    Profile:unlockEntity(1)
    Profile:unlockEntity(2)
    Profile:unlockEntity(3)
    Profile:unlockEntity(127) -- the confectionery up to its second level
    Profile:setTransportLevel(1, 2) -- the car at level 2
    Profile:setTransportLevel(2, 1)

    Scene:addBuilding(106, 2, 10)
    Scene:addBuilding(101, 2, 11)
    Scene:addBuilding(111, 1, 1)
    Scene:addBuilding(116, 1, 2) -- the dryer
    Scene:addBuilding(126, 1, 3) -- the confectionery
    Scene:addBuilding(120, 1, 4)

    Scene:addCreature(1)
    Scene:addCreature(1)
    Scene:addCreature(2)
    Scene:addCreature(3)

    Profile:addGoal(312, 5) -- sweets
    Profile:addGoal(314, 5)

    Scene:setGoldTime(6, 0)
    Scene:setSilverTime(8, 0)
    Scene:setBearChance(0.1)
    Scene:setMoleChance(0.3)
    Scene:setMoleCountBeginner(3)
    Scene:setMoleCountMature(2)
    Scene:setMoleCountVeteran(1)
end
