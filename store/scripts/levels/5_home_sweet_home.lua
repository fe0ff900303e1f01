-- Level 5, the player's farm: pigs, a butcher to buy and two chickens dropped after a
-- minute. Chickens and pigs are cheaper while "BONUS_DOLLI" is set.
function onInit()
    Profile:setMoneyCount(600)
    Profile:unlockEntity(1)
    Profile:unlockEntity(4)
    Profile:setTransportLevel(1, 1)

    Scene:addBuilding(106, 1, 10)
    Scene:addBuilding(101, 1, 11)
    Scene:addBuilding(130, 1, 1) -- an empty butcher slot
    Scene:addBuilding(111, 1, 2)

    Scene:addCreature(4)
    Scene:addCreature(1)
    Scene:addDropTrigger(60000, 1, 2)

    Scene:sendGlobalEvent("BONUS_DOLLI", 1)

    Profile:addGoal(309, 6) -- pork
    Profile:addGoal(301, 8)

    Scene:setGoldTime(5, 30)
    Scene:setSilverTime(7, 30)
    Scene:setBearChance(0)
    Scene:setMoleChance(0.3)
    Scene:setMoleCountBeginner(2)
    Scene:setMoleCountMature(2)
end
