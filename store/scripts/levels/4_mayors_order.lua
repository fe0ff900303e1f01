-- Level 4, the town: bread for the mayor, with the plane for supplies and the first bear. The
-- tutorial has the player buy a pig (400 coins) beside the chickens, whose first special
-- product comes from the animals' own script.
function onInit()
    Profile:setMoneyCount(800)
    Profile:unlockEntity(1)
    Profile:unlockEntity(2)
    Profile:unlockEntity(122) -- the bakery up to its second level
    Profile:setTransportLevel(1, 1)
    Profile:setTransportLevel(2, 1) -- the plane

    Scene:addBuilding(106, 2, 10) -- the storage at level 2
    Scene:addBuilding(101, 2, 11)
    Scene:addBuilding(111, 2, 1) -- the mixer at level 2
    Scene:addBuilding(121, 1, 2) -- the bakery
    Scene:addBuilding(115, 1, 3)

    Scene:addCreature(1)
    Scene:addCreature(1)
    Scene:addCreature(1)
    Scene:addCreature(2)
    -- Grass on the field from the start: the chicken beside the pig lays its special egg
    -- after a meal, while the tutorial still keeps the ground closed.
    for tuft = 1, 12 do
        Scene:addItem(401)
    end

    Profile:addGoal(307, 5) -- bread
    Profile:addGoal(303, 10)

    Scene:setGoldTime(5, 0)
    Scene:setSilverTime(7, 0)
    Scene:setBearChance(0.05)
    Scene:setMoleChance(0.3)
    Scene:setMoleCountBeginner(4)
    Scene:setMoleCountMature(1)
end
