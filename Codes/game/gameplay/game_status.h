// grv::GameStatus: the 40 game-status codes a 3-D scene can be in, their names, and which of them
// freeze the world (entity logic, animation and the game clocks stand still).
#pragma once

#include <cstdint>

namespace grv {

enum GameStatus : std::int32_t {
    GAME_STATUS_NONE = 0,
    GAME_STATUS_TO_OPEN = 1,
    GAME_STATUS_TO_BEGIN = 2,
    GAME_STATUS_TO_PLAY = 3,
    GAME_STATUS_TO_FINISH = 4,
    GAME_STATUS_TO_EXIT = 5,
    GAME_STATUS_TO_RESTART = 6,
    GAME_STATUS_PLAY = 7,
    GAME_STATUS_TO_PAUSE = 8,
    GAME_STATUS_PAUSE = 9,
    GAME_STATUS_UNPAUSE = 10,
    GAME_STATUS_OPTIONS = 11,
    GAME_STATUS_TO_HELP_ANIMALS = 12,
    GAME_STATUS_TO_HELP_ACHIEVE = 13,
    GAME_STATUS_HELP = 14,
    GAME_STATUS_HELP_ANIMALS = 15,
    GAME_STATUS_HELP_ACHIEVE = 16,
    GAME_STATUS_RESULTS_SCREEN = 17,
    GAME_STATUS_ACHIEVES_SCREEN = 18,
    GAME_STATUS_COLLECTIONS_SCREEN_OPEN = 19,
    GAME_STATUS_COLLECTIONS_SCREEN = 20,
    GAME_STATUS_COLLECTIONS_SCREEN_APPLY = 21,
    GAME_STATUS_GOALS_SCREEN = 22,
    GAME_STATUS_GOALS_PAUSE = 23,
    GAME_STATUS_GOALS_SCREEN_CONTINUE = 24,
    GAME_STATUS_SHOP_STORAGE = 25,
    GAME_STATUS_SHOP_SELL = 26,
    GAME_STATUS_SHOP_BUY = 27,
    GAME_STATUS_SHOP_SELL_CLOSE = 28,
    GAME_STATUS_SHOP_BUY_CLOSE = 29,
    GAME_STATUS_EXIT = 30,
    GAME_STATUS_RESTART = 31,
    GAME_STATUS_IN_RESTART = 32,
    GAME_STATUS_CONFIRM_GOALS_EXIT = 33,
    GAME_STATUS_CONFIRM_EXIT = 34,
    GAME_STATUS_CONFIRM_RESTART = 35,
    GAME_STATUS_CONFIRM_TUTORIAL_RESTART = 36,
    GAME_STATUS_START_GAME_AFTER_CUT_SCENE = 37,
    GAME_STATUS_TUTORIAL_DIALOG = 38,
    GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ = 39,
    GAME_STATUS_COUNT = 40
};

// The code's identifier ("GAME_STATUS_PLAY"); null for a code outside 0 to 39.
const char* getGameStatusName(std::int32_t code);

// True for 9, 11, 14 to 20, 22 to 27, 33 to 35 and 38.
bool isWorldFrozen(std::int32_t code);

// The field-input gate: false for 9, 11, 14 to 20, 22, 23, 25 to 30, 33, 35, 36 and 37, true
// for every other code.
bool isFieldInputOpen(std::int32_t code);

} // namespace grv
