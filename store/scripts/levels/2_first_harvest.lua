-- Level 2, the grand farm: eggs into the mixer, and a dryer to buy.
function onInit()
    Profile:setMoneyCount(300)
    Profile:unlockEntity(1)
    Profile:unlockEntity(112) -- the mixer's second level (and its first)

    Scene:addBuilding(106, 1, 10)
    Scene:addBuilding(101, 1, 11)
    Scene:addBuilding(111, 1, 1) -- the mixer, built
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
