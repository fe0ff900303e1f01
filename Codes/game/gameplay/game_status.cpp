// Names, the frozen set and the field-input gate of the game-status codes, in one table so
// the two sets are read side by side (they differ on 24, 28 to 30, 34 and 36 to 38).
#include "gameplay/game_status.h"

namespace grv {

namespace {

// Answers what a status code is called, whether it freezes the world and whether the field takes
// input, all from one constant table. The code itself is the row index, so the rows must stay in
// the order of the enum's values. Each lookup goes through inRange first, and a code outside the
// table gets the answer fixed by its function: no name, not frozen, input open.
struct StatusRow {
    const char* name;
    // GameController pauses both of its clocks while the top status has this flag, so changing it
    // in a row also changes how time is counted.
    bool frozen;     // entity logic, animation and the game clocks stand still
    // Not the opposite of frozen: row 24 is frozen with input open, and row 28 runs with input
    // shut.
    bool fieldInput; // clicks and the pointer reach the field
};

// clang-format off
constexpr StatusRow kStatusRows[GAME_STATUS_COUNT] = {
    // name                                    frozen field input
    {"GAME_STATUS_NONE",                       false, true }, // 0
    {"GAME_STATUS_TO_OPEN",                    false, true }, // 1
    {"GAME_STATUS_TO_BEGIN",                   false, true }, // 2
    {"GAME_STATUS_TO_PLAY",                    false, true }, // 3
    {"GAME_STATUS_TO_FINISH",                  false, true }, // 4
    {"GAME_STATUS_TO_EXIT",                    false, true }, // 5
    {"GAME_STATUS_TO_RESTART",                 false, true }, // 6
    {"GAME_STATUS_PLAY",                       false, true }, // 7
    {"GAME_STATUS_TO_PAUSE",                   false, true }, // 8
    {"GAME_STATUS_PAUSE",                      true,  false}, // 9
    {"GAME_STATUS_UNPAUSE",                    false, true }, // 10
    {"GAME_STATUS_OPTIONS",                    true,  false}, // 11
    {"GAME_STATUS_TO_HELP_ANIMALS",            false, true }, // 12
    {"GAME_STATUS_TO_HELP_ACHIEVE",            false, true }, // 13
    {"GAME_STATUS_HELP",                       true,  false}, // 14
    {"GAME_STATUS_HELP_ANIMALS",               true,  false}, // 15
    {"GAME_STATUS_HELP_ACHIEVE",               true,  false}, // 16
    {"GAME_STATUS_RESULTS_SCREEN",             true,  false}, // 17
    {"GAME_STATUS_ACHIEVES_SCREEN",            true,  false}, // 18
    {"GAME_STATUS_COLLECTIONS_SCREEN_OPEN",    true,  false}, // 19
    {"GAME_STATUS_COLLECTIONS_SCREEN",         true,  false}, // 20
    {"GAME_STATUS_COLLECTIONS_SCREEN_APPLY",   false, true }, // 21
    {"GAME_STATUS_GOALS_SCREEN",               true,  false}, // 22
    {"GAME_STATUS_GOALS_PAUSE",                true,  false}, // 23
    {"GAME_STATUS_GOALS_SCREEN_CONTINUE",      true,  true }, // 24
    {"GAME_STATUS_SHOP_STORAGE",               true,  false}, // 25
    {"GAME_STATUS_SHOP_SELL",                  true,  false}, // 26
    {"GAME_STATUS_SHOP_BUY",                   true,  false}, // 27
    {"GAME_STATUS_SHOP_SELL_CLOSE",            false, false}, // 28
    {"GAME_STATUS_SHOP_BUY_CLOSE",             false, false}, // 29
    {"GAME_STATUS_EXIT",                       false, false}, // 30
    {"GAME_STATUS_RESTART",                    false, true }, // 31
    {"GAME_STATUS_IN_RESTART",                 false, true }, // 32
    {"GAME_STATUS_CONFIRM_GOALS_EXIT",         true,  false}, // 33
    {"GAME_STATUS_CONFIRM_EXIT",               true,  true }, // 34
    {"GAME_STATUS_CONFIRM_RESTART",            true,  false}, // 35
    {"GAME_STATUS_CONFIRM_TUTORIAL_RESTART",   false, false}, // 36
    {"GAME_STATUS_START_GAME_AFTER_CUT_SCENE", false, false}, // 37
    {"GAME_STATUS_TUTORIAL_DIALOG",            true,  true }, // 38
    {"GAME_STATUS_TUTORIAL_DIALOG_NOFREEZ",    false, true }, // 39
};
// clang-format on

bool inRange(std::int32_t code) {
    // Both ends are checked because the code is signed: -1 and 40 are out, 39 is the last row. A
    // row missing from the table would not be noticed here, as the array would still have 40
    // elements, the last one zero-filled with a null name and both flags false.
    return code >= 0 && code < GAME_STATUS_COUNT;
}

} // namespace

const char* getGameStatusName(std::int32_t code) {
    // The name is a string literal, so the caller may keep the pointer and must not free it, but
    // has to be ready for null.
    return inRange(code) ? kStatusRows[code].name : nullptr;
}

bool isWorldFrozen(std::int32_t code) {
    return inRange(code) && kStatusRows[code].frozen;
}

bool isFieldInputOpen(std::int32_t code) {
    // The range test comes first and ends the expression for an unknown code, so the table is not
    // indexed with it: 40 gives true, while 36 reads its row and gives false.
    return !inRange(code) || kStatusRows[code].fieldInput;
}

} // namespace grv
