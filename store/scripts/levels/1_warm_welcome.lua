-- Level 1, the grand farm: the first chickens. The tutorial has the player buy a chicken
-- and refill the well, so the money covers both (a chicken's 100 and the well's 15, and some
-- to spare).
function onInit()
    Profile:setMoneyCount(150)
    Profile:unlockEntity(1) -- chickens in the shop

    Scene:addBuilding(106, 1, 10) -- the storage
    Scene:addBuilding(101, 1, 11) -- the well
    Scene:addBuilding(110, 1, 1) -- an empty mixer slot

    Scene:addCreature(1)
    Scene:addCreature(1)

    Profile:addGoal(301, 3) -- three eggs

    Scene:setGoldTime(3, 0)
    Scene:setSilverTime(5, 0)
    Scene:setBearChance(0)
    Scene:setMoleChance(0)
end
