-- The animals' AI: every creature on the field runs its own copy of this script. The game calls
-- init once when the creature joins the level, process when it has nothing to do, tick every
-- few frames and click when the player clicks it. These bodies leave every animal standing.

function init(creature)
end

function process(creature)
end

function tick(creature, ms, calm)
end

function click(creature, ms)
end
