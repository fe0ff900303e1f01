-- Level 8, the player's farm: everything for the village fair. Goods lie on the field from
-- the start, and the storage bonus is shared with the animal scripts through a global event.
function onInit()
    Profile:setMoneyCount(2000)
    for _, kind in ipairs({1, 2, 3, 4, 6, 7}) do
        Profile:unlockEntity(kind)
    end
    Profile:unlockEntity(113) -- the mixer up to its third level
    Profile:unlockEntity(147) -- the spinning mill up to its second level
    Profile:setTransportLevel(1, 3)
    Profile:setTransportLevel(2, 2)
    Profile:setItemCount(301, 5)

    Scene:addBuilding(106, 3, 10) -- the storage at level 3
    Scene:addBuilding(101, 3, 11)
    Scene:addBuilding(111, 2, 1)
    Scene:addBuilding(121, 1, 2)
    Scene:addBuilding(126, 1, 3)
    Scene:addBuilding(146, 1, 4) -- the spinning mill
    Scene:addBuilding(150, 1, 5) -- an empty cheese dairy slot
    Scene:addBuilding(135, 1, 5)
    Scene:addBuilding(165, 1, 6) -- an empty weaving mill slot

    for _ = 1, 3 do
        Scene:addCreature(1)
    end
    Scene:addCreature(2)
    Scene:addCreature(3)
    Scene:addCreature(7)
    Scene:addCreature(7)
    Scene:addDropTrigger(90000, 4, 2)
    Scene:addDropTrigger(180000, 5, 1) -- a bear

    Scene:addItem(303)
    Scene:addItem(305)

    Scene:sendGlobalEvent("fair_stalls", 3, "fair_started", 0)

    Profile:addGoal(307, 8)
    Profile:addGoal(312, 6)
    Profile:addGoal(319, 3) -- cloth
    Profile:addGoal(400, 5000)

    Scene:setGoldTime(8, 0)
    Scene:setSilverTime(11, 0)
    Scene:setBearChance(0.2)
    Scene:setMoleChance(0.5)
    Scene:setMoleCountBeginner(3)
    Scene:setMoleCountMature(3)
    Scene:setMoleCountVeteran(3)
end
