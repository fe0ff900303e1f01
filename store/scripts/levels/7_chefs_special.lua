-- Level 7, the village: sausages for the chef, with sheep and a cat on the farm and a cow
-- brought in after two minutes; an active winter collection (effect 13) brings one more cow.
-- The tutorial has the player buy sugar by plane.
function onInit()
    Profile:setMoneyCount(1500)
    Profile:unlockEntity(1)
    Profile:unlockEntity(2)
    Profile:unlockEntity(4)
    Profile:unlockEntity(6)
    Profile:unlockEntity(7)
    Profile:unlockEntity(157) -- the sausage maker up to its second level
    Profile:unlockEntity(308) -- sugar, on offer by plane
    Profile:setTransportLevel(1, 2)
    Profile:setTransportLevel(2, 2)

    Scene:addBuilding(106, 2, 10)
    Scene:addBuilding(101, 3, 11) -- the well at level 3
    Scene:addBuilding(131, 1, 1) -- the butcher
    Scene:addBuilding(155, 1, 2) -- an empty sausage maker slot
    Scene:addBuilding(111, 2, 3)
    Scene:addBuilding(145, 1, 4) -- an empty spinning mill slot
    Scene:addBuilding(160, 1, 4)

    Scene:addCreature(4)
    Scene:addCreature(4)
    Scene:addCreature(7)
    Scene:addCreature(6)
    Scene:addDropTrigger(120000, 2, 1)
    if Scene:isCollectionEffectActive(13) then
        Scene:addCreature(2)
    end

    Profile:addGoal(316, 4) -- sausages
    Profile:addGoal(305, 6) -- wool

    Scene:setGoldTime(6, 30)
    Scene:setSilverTime(9, 0)
    Scene:setBearChance(0.15)
    Scene:setMoleChance(0.4)
    Scene:setMoleCountBeginner(2)
    Scene:setMoleCountMature(3)
    Scene:setMoleCountVeteran(2)
end
