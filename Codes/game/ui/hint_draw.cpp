// The hint bubble's drawing: the wait, the body, each layout's parts in order, and the storage
// grid of layout 2.
#include "ui/hint.h"

#include "core/device_manager.h"
#include "core/timer.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/panel.h"
#include "profile/profile_manager.h"

#include <cstdint>
#include <iterator>
#include <span>

namespace grv {

using namespace ruvo::GUI;
using P = HintPart;

namespace {

// What each layout draws, in order (layout 2 draws the storage grid instead).
constexpr P kProduction[] = {P::IconBack1, P::IconBack2, P::IconBack3, P::Icon1,  P::Icon2,
                             P::Icon3,     P::Arrow1,    P::Timer1,    P::Label2, P::Caption};
// An icon's back comes before the icon, and a timer before the label written on it, because later
// parts paint over earlier ones. Icon2 and its back are missing since relayout hides Icon2 for
// this layout.
constexpr P kUpgrade[] = {P::IconBack1, P::IconBack3, P::Icon1,  P::Icon3,  P::Arrow1, P::Timer1,
                          P::Arrow2,    P::Timer2,    P::Label2, P::Label3, P::Caption};
constexpr P kAnimal[] = {P::Icon1, P::Icon3, P::Caption, P::Label2, P::Label3};
constexpr P kText[] = {P::Caption, P::Label2};
constexpr P kWell[] = {P::Caption, P::Icon1};
constexpr P kWellTop[] = {P::Caption, P::Label2, P::Icon1};
constexpr P kBoard[] = {P::Caption, P::Arrow2, P::Icon1, P::Icon3, P::Label2};
constexpr P kBoardTwo[] = {P::Caption, P::Arrow1, P::Arrow2, P::Icon1,
                           P::Icon2,   P::Icon3,  P::Label2, P::Label3};
// This layout and kPlain are drawn without the bubble's body, so the small wood leads the list and
// serves as their background.
constexpr P kMedal[] = {P::SmallWood, P::Cup, P::Clock, P::Label2, P::Caption};
constexpr P kPlain[] = {P::SmallWood, P::Caption};
constexpr P kNotice[] = {P::Caption, P::Icon1, P::Round1};
constexpr P kNoticeTwo[] = {P::Caption, P::Icon1, P::Round1, P::Icon3, P::Round2};
constexpr P kCaptionOnly[] = {P::Caption};

// The spans point into the constant arrays above, so they stay valid after the return. An unlisted
// layout gives an empty span, and Draw then adds no parts.
std::span<const P> partsOf(std::int32_t layout) {
    switch (layout) {
    case HINT_PRODUCTION:
        return kProduction;
    case HINT_UPGRADE:
        return kUpgrade;
    case HINT_ANIMAL:
        return kAnimal;
    case HINT_TEXT:
        return kText;
    case HINT_WELL:
        return kWell;
    case HINT_WELL_TOP:
        return kWellTop;
    case HINT_BOARD:
        return kBoard;
    case HINT_BOARD_TWO:
        return kBoardTwo;
    case HINT_MEDAL:
        return kMedal;
    case HINT_PLAIN:
        return kPlain;
    case HINT_NOTICE:
        return kNotice;
    case HINT_NOTICE_TWO:
        return kNoticeTwo;
    case HINT_CAPTION:
    case HINT_TUTORIAL:
    case HINT_ARROW_TEXT:
        return kCaptionOnly;
    default:
        return {};
    }
}

// The 48-pixel tile (column, row) of each stored kind in the storage atlas; 306 and 326 to 328
// show the tile of the kind before them.
struct Tile {
    std::int32_t column;
    std::int32_t row;
};

// Indexed by uid minus 301, so the order must follow the ids. For example 306 is entry 5 and
// repeats the {3, 0} of 305, while 325 to 328 all use {3, 2}.
constexpr Tile kProductTiles[] = {
    {0, 0}, {0, 1}, {2, 0}, {5, 0}, {3, 0}, {3, 0}, {4, 0}, {1, 3}, {1, 0}, {0, 2},
    {4, 1}, {2, 1}, {4, 3}, {1, 1}, {3, 1}, {1, 2}, {2, 2}, {2, 3}, {4, 2}, {3, 3},
    {5, 2}, {5, 3}, {0, 3}, {5, 1}, {3, 2}, {3, 2}, {3, 2}, {3, 2},
}; // 301 to 328
static_assert(std::size(kProductTiles) == 28);
constexpr Tile kBearTile{0, 4};
constexpr std::int32_t kBear = 5;
constexpr float kTile = 48.0f;

} // namespace

// Opacity is handed down again at each draw, so a fade of the bubble reaches its parts. Update
// comes before drawing because place may have moved the part just before. The body's control is
// drawn through body itself.
void Hint::drawPart(Control& p) {
    p.SetOpacity(opacity);
    p.Update();
    if (&p == body.control)
        body.Draw();
    else
        p.Draw();
}

void Hint::Draw() {
    // The delay loses the frame's delta, cut to whole units: 100 less a delta of 16.7 leaves 84.
    // The frame that brings it to zero or below ends the wait and goes on to draw.
    if (appearPending) {
        const auto delta = ruvo::Timer::getInstance().channels[ruvo::Timer::APPLICATION_TIME].delta;
        appearDelay -= static_cast<std::int32_t>(delta);
        if (appearDelay > 0)
            return;
        appearDelay = 0;
        appearPending = false;
    }
    if (!visible)
        return;
    if (layoutType != HINT_MEDAL && layoutType != HINT_PLAIN) {
        drawPart(*body.control);
        Window::Draw();
    }
    if (layoutType == HINT_STORAGE) {
        drawStorage();
        return;
    }
    for (P which : partsOf(layoutType))
        drawPart(*part(which));
}

// Ten columns by five rows of item cells, each cell a share of the storage's capacity.
void Hint::drawStorage() {
    const ruvo::DeviceManager& device = ruvo::DeviceManager::getInstance();
    // The column step is a share of the bubble's width, slightly smaller at 1024 x 768. Lines and
    // item cells use the same step, which keeps them aligned.
    const float step = device.getWidth() == 1024 && device.getHeight() == 768 ? 0.093f : 0.09565f;
    // One line control serves nine positions, so each place must be followed by its draw before
    // the next place overwrites it. The row lines and item cells work the same way.
    for (int i = 1; i <= 9; ++i) {
        place(P::LineV, 0.02f + float(i) * step, 0.02f, 0.011f, 0.96f);
        drawPart(*lineV);
    }
    for (int i = 1; i <= 4; ++i) {
        place(P::LineH, 0.02f, 0.054054f + float(i) * 0.17838f, 0.96f, 0.021f);
        drawPart(*lineH);
    }

    const ProfileManager& profile = ProfileManager::getInstance();
    if (profile.getUsedStorage() == 0)
        return;
    // Both operands are widened before the addition, so the sum of two large 32-bit values cannot
    // overflow.
    const std::int64_t capacity =
        std::int64_t(profile.getStorageRoom()) + std::int64_t(profile.getStorageBonus());
    if (capacity <= 0)
        return; // no capacity to share out: the grid alone
    // Counts filled cells across every kind and doubles as the position of the next one. Cells
    // fill downwards, then to the right: 7 gives column 7 / 5 = 1 and row 7 % 5 = 2.
    std::int32_t drawn = 0;
    const auto cellsOf = [&](std::int32_t uid) -> std::int64_t {
        const std::int64_t v =
            std::int64_t(profile.getItemCount(uid)) * std::int64_t(profile.getItemSize(uid));
        if (v <= 0)
            return 0;
        if (v >= capacity)
            return kStorageCells; // the whole grid, and no overflow below
        // v / capacity x 50, rounded half up.
        const std::int64_t cells = (100 * v + capacity) / (2 * capacity);
        // A stored kind gets at least one cell, however small its share. With a capacity of 200, a
        // volume of 10 gives 1200 / 400 = 3 cells, and a volume of 1 gives 300 / 400 = 0, raised
        // to 1.
        return cells < 1 ? 1 : cells;
    };
    const auto drawItem = [&](std::int32_t uid, const Tile& tile) {
        // Rounding up and the one-cell minimum can make the shares add up to more than the grid
        // holds, so the shared count stops the loop as well. Kinds drawn later are the ones that
        // lose cells.
        for (std::int64_t n = cellsOf(uid); n > 0 && drawn < kStorageCells; --n, ++drawn) {
            place(P::StorageCell, 0.028986f + float(drawn / 5) * step,
                  0.054054f + float(drawn % 5) * 0.17838f, 0.095652f, 0.17838f);
            storageCell->SetImageRegion(storageAtlas, float(tile.column) * kTile,
                                        float(tile.row) * kTile, float(tile.column + 1) * kTile,
                                        float(tile.row + 1) * kTile);
            drawPart(*storageCell);
        }
    };
    for (std::int32_t i = 0; i < std::int32_t(std::size(kProductTiles)) && drawn < kStorageCells;
         ++i)
        drawItem(301 + i, kProductTiles[i]);
    // The bear comes last and takes only cells the products have left.
    if (drawn < kStorageCells)
        drawItem(kBear, kBearTile);
}

} // namespace grv
