-- The animals' AI: every creature on the field runs its own copy of this script, so the globals
-- below the tables are that one creature's own. The game calls init once when the creature
-- joins the level, process when it has nothing to do (action 0), tick every sixth step with the
-- game milliseconds since the last tick and whether no tutorial runs, and click when the player
-- clicks it (bears only).
--
-- The grazers (chicken, cow, pig, sheep) walk to the nearest grass tuft, eat it for a moment and
-- drop their product; the dog and the cat stroll about; a bear roams between the field's corners
-- and stands still while it is boxed. A grazer that meets its partner kind (a chicken a pig, a
-- sheep a cow, a cow a sheep) shows the hearts and drops a special product next.

local CHICKEN, COW, DOG, PIG, BEAR, CAT, SHEEP = 1, 2, 3, 4, 5, 6, 7

-- Action codes of the game.
local IDLE, WALK, HOLD, EAT, DROP, CAPTURED = 0, 1, 3, 5, 10, 12

local NAMES = { "chicken", "cow", "dog", "pig", "bear", "cat", "sheep" }
-- Walking speeds, in hundreds of units a second.
local SPEEDS = { 1.5, 1.0, 1.8, 1.1, 1.3, 1.6, 1.0 }
-- What each kind drops; 8 drops nothing.
local PRODUCTS = { [CHICKEN] = 301, [COW] = 303, [PIG] = 309, [SHEEP] = 305 }
local GRAZERS = { [CHICKEN] = true, [COW] = true, [PIG] = true, [SHEEP] = true }
-- The partner whose company makes the next drop special, and that product.
local BONUSES = {
    [CHICKEN] = { partner = PIG, product = 326 },
    [SHEEP] = { partner = COW, product = 327 },
    [COW] = { partner = SHEEP, product = 328 },
}
local CLIPS = { "walk", "idle", "eat", "drop", "appearance", "sleep" }

local MEAL_MS = 1500       -- eating near the tuft this long ends the meal
local FOOD_REACH = 120     -- nearer than this to the tuft counts as at it
local BONUS_REACH = 250    -- the partner must be this near
local BONUS_PAUSE_MS = 20000

-- This creature's own state.
local kind = 0
local meal = 0
local sinceBonus = BONUS_PAUSE_MS

local function walkTo(creature, point)
    creature:goTo(point)
    if creature:getAction() == WALK then
        creature:playAnim("walk", true, 0)
    else
        creature:playAnim("idle", true, 0)
    end
end

function init(creature)
    kind = creature:getType()
    local name = NAMES[kind] or "chicken"
    creature:loadModel("store/models/" .. name .. ".mob")
    for _, clip in ipairs(CLIPS) do
        creature:loadAnimation("store/models/animation/" .. name .. "_" .. clip .. ".mobsa")
    end
    if kind == BEAR then
        creature:loadAnimation("store/models/animation/bear_fear_2.mobsa")
    end
    creature:loadSound3D("store/sounds/sfx_animal_die_1.wav", "s1")
    creature:loadSound3D("store/sounds/sfx_animal_die_2.wav", "s2")
    creature:setSpeed(SPEEDS[kind] or 1.0)
    creature:setItemType(PRODUCTS[kind] or 8)
end

function process(creature)
    if kind == BEAR then
        walkTo(creature, creature:getMapPoint(creature:rand() % 4 + 1))
        return
    end
    if GRAZERS[kind] and creature:findFood() then
        meal = 0
        creature:setAction(EAT)
        creature:playAnim("walk", true, 0)
        return
    end
    walkTo(creature, creature:randomViewPoint())
end

-- A bear stands still in its box and goes on roaming once it breaks out; a caught one is on
-- its way to the storage and is left to fly there.
local function answerBox(creature)
    if creature:getAction() == CAPTURED then
        return
    end
    if creature:availableEvent("bearNormal") then
        creature:clearAllEvent()
        creature:setAction(IDLE)
    elseif creature:availableEvent("bearInBox") or creature:availableEvent("bearInBoxNoAction")
        or creature:availableEvent("bearInBoxNoMove") then
        creature:clearAllEvent()
        creature:setAction(HOLD)
        creature:playAnim("fear_2", true, 0)
    end
end

local function eat(creature, ms)
    local at = creature:getPosition()
    if at:distance(at, creature:getFoodPosition()) >= FOOD_REACH then
        return
    end
    meal = meal + ms
    if meal >= MEAL_MS then
        meal = 0
        creature:ateFood()
        creature:setAction(DROP)
        creature:playAnim("drop", true, 1)
    end
end

local function seekPartner(creature)
    local bonus = BONUSES[kind]
    if not bonus or sinceBonus < BONUS_PAUSE_MS then
        return
    end
    local found, partner, distance = creature:findBonuseCreature(bonus.partner)
    if found and distance < BONUS_REACH then
        sinceBonus = 0
        creature:heartCommand(1, partner:getPosition())
        creature:setItemType(bonus.product)
    end
end

function tick(creature, ms, calm)
    sinceBonus = sinceBonus + ms
    if kind == BEAR then
        answerBox(creature)
        return
    end
    local action = creature:getAction()
    if action == EAT then
        eat(creature, ms)
    elseif action == IDLE or action == WALK then
        -- Not while eating: the search takes over the creature's target.
        seekPartner(creature)
    end
end

-- The bear's box answers the clicks; the script only hears of them through its events.
function click(creature, ms)
end
